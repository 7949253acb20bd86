// Control block Ffr: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/ffr.hpp"

namespace korva::mardo {

void Ffr_init(FfrState* st) {}
void Ffr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint8_t* restoreSoc, FfrState2* state2, MardoSignalRecord* pwr, FfrState* st) {}

}  // namespace korva::mardo
