// Control block Efr: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/efr.hpp"

namespace korva::mardo {

void Efr_init(EfrState* st) {}
void Efr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float socPc, float frq, MardoSignalRecord* pwr, std::uint8_t* socMgmtInDb, std::uint8_t* restoreSoc, EfrState* st) {}

}  // namespace korva::mardo
