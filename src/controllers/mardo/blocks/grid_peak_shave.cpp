// Control block GridPeakShave: -Trshld, at least -PwrAtNomPoi, valid only in
// grid connection; disabled it is -PwrAtNomPoi.
#include "controllers/mardo/blocks/grid_peak_shave.hpp"

#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void GridPeakShave_step(std::int32_t enaA, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S,
                        const MardoParameters* P, MardoSignalRecord* peakSpnt, GridPeakShaveState* st) {
  (void)S;
  (void)st;
  const float nom = enaA != 0 ? -P->f(kP_GridService_PwrAtNomPoi) : 0.0f;
  const float thr = -P->f(kP_GridPeakShave_Trshld);
  const float v = (ena == 0 || nom > thr) ? nom : thr;
  const std::uint32_t status = plantState->i() == kPlantGrid ? kStatusValid : kStatusInactive;
  *peakSpnt = mrd_RecordF(status, kKindFloat, v);
}

}  // namespace korva::mardo
