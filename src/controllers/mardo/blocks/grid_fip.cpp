// Control block GridFip: the feed-in limit, valid only in grid connection;
// disabled it is the nominal POI power (no limitation).
#include "controllers/mardo/blocks/grid_fip.hpp"

#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void GridFip_init(GridFipState* st) { (void)st; }

void GridFip_step(std::int32_t ena, std::int32_t enaB, const MardoSignalRecord* plantState, const MardoSignals* S,
                  const MardoParameters* P, MardoSignalRecord* fipSpnt, GridFipState* st) {
  (void)st;
  float v;
  if (ena == 0) {
    v = enaB != 0 ? P->f(kP_GridService_PwrAtNomPoi) : 0.0f;
  } else if (P->i(kP_GridFip_GridReleaseAllPv) != 0) {
    v = S->PvPwrAtNom.f();
  } else {
    const float ofs = P->f(kP_GridFip_SpntOfsAbs), gen = S->GenPwrAtMeas.f();
    switch (P->i(kP_GridFip_FipMode)) {
      case 0: v = ofs - gen + P->f(kP_GridFip_PwrAtFeedInMax); break;
      case 1: v = ofs - gen - P->f(kP_GridFip_PwrAtGridMinLoad); break;
      default: v = 0.0f; break;
    }
  }
  const std::uint32_t status = plantState->i() == kPlantGrid ? kStatusValid : kStatusInactive;
  *fipSpnt = mrd_RecordF(status, kKindFloat, v);
}

}  // namespace korva::mardo
