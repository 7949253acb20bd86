// Control block PwrRt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_rt.hpp"

namespace korva::mardo {

void PwrRt_step(std::int32_t grpEnaA, std::int32_t grpEnaB, std::int32_t grpEnaC, const MardoParameters* P, const MardoSignals* S, PwrRtOutputs* out, const MardoConstData* cd, PwrRtState* st) {}

}  // namespace korva::mardo
