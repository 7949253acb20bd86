// Control block CosPhiP: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/cos_phi_p.hpp"

namespace korva::mardo {

void CosPhiP_init(CosPhiPState* st) {}
void CosPhiP_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, std::int32_t hold, MardoSignalRecord* out7, const MardoConstData* cd, CosPhiPState* st) {}

}  // namespace korva::mardo
