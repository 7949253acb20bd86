// Control block PwrRtSpnt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_rt_spnt.hpp"

namespace korva::mardo {

void PwrRtSpnt_init(PwrRtSpntState* st) {}
void PwrRtSpnt_step(std::int32_t vtgCtrlMode, std::int32_t enaPwrAtLim, std::int32_t enaVtgLim, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::int32_t hold, std::uint16_t droopActive, const MardoSignalRecord* fixCosPhi, const MardoSignalRecord* extSpnt, const MardoSignalRecord* cosPhiP, const MardoSignalRecord* vtgDroop, const MardoSignalRecord* pwrAtCurve, const MardoSignalRecord* modeRec, std::int32_t frt, MardoSignalRecord* out16, float* out17, float* out18, float* out19, float* out20, const MardoConstData* cd, PwrRtSpntState* st) {}

}  // namespace korva::mardo
