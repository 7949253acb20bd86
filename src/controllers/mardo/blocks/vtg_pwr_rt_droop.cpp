// Control block VtgPwrRtDroop: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/vtg_pwr_rt_droop.hpp"

namespace korva::mardo {

void VtgPwrRtDroop_init(VtgPwrRtDroopState* st) {}
void VtgPwrRtDroop_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, MardoSignalRecord* out6, float* vtgRef, const MardoConstData* cd, VtgPwrRtDroopState* st) {}

}  // namespace korva::mardo
