// Control block FixCosPhi: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/fix_cos_phi.hpp"

namespace korva::mardo {

void FixCosPhi_init(FixCosPhiState* st) {}
void FixCosPhi_step(std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::int32_t hold, MardoSignalRecord* out7, float* cosPhiMeas, const MardoConstData* cd, FixCosPhiState* st) {}

}  // namespace korva::mardo
