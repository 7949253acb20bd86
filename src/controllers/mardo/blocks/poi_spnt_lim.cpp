// Control block PoiSpntLim: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/poi_spnt_lim.hpp"

namespace korva::mardo {

void PoiSpntLim_init(PoiSpntLimState* st) {}
void PoiSpntLim_step(std::int32_t enaA, const MardoSignalRecord* fipRamp, const MardoSignalRecord* peakRamp, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec, MardoSignalRecord* out8, MardoSignalRecord* limRecB, float* pwrAtLim, float* out11, float* out12, const MardoConstData* cd, PoiSpntLimState* st) {}
void PoiSpntLim_update(std::uint16_t droopActive, PoiSpntLimState* st) {}

}  // namespace korva::mardo
