// Control block EgyMngmt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/egy_mngmt.hpp"

namespace korva::mardo {

void EgyMngmt_init(EgyMngmtState* st) {}
void EgyMngmt_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, std::int32_t* modeInOut, MardoSignalRecord* out5, MardoSignalRecord* out6, EgyMngmtState* st) {}

}  // namespace korva::mardo
