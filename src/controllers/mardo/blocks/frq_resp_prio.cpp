// Control block FrqRespPrio: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frq_resp_prio.hpp"

namespace korva::mardo {

void FrqRespPrio_init(FrqRespPrioState* st) {}
void FrqRespPrio_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* spntUp, const MardoSignalRecord* spntLo, std::uint16_t droopActive, std::uint16_t recovRamp, const MardoSignalRecord* frqRespPwr, float poiPwrAtLim, MardoSignalRecord* out9, MardoSignalRecord* out10, FrqRespPrioState* st) {}

}  // namespace korva::mardo
