// Control block PwrAtPwrRtCurve: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_at_pwr_rt_curve.hpp"

namespace korva::mardo {

void PwrAtPwrRtCurve_init(PwrAtPwrRtCurveState* st) {}
void PwrAtPwrRtCurve_step(const MardoParameters* P, std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, MardoSignalRecord* out7, const MardoConstData* cd, PwrAtPwrRtCurveState* st) {}

}  // namespace korva::mardo
