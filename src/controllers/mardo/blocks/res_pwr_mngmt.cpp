// Control block ResPwrMngmt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/res_pwr_mngmt.hpp"

namespace korva::mardo {

void ResPwrMngmt_init(ResPwrMngmtState* st) {}
void ResPwrMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genSpnt, MardoSignalRecord* resPwrSpnt, MardoSignalRecord* out8, MardoSignalRecord* out9, std::uint8_t* flag10, std::uint8_t* flag11, MardoSignalRecord* out12, ResPwrMngmtState* st) {}

}  // namespace korva::mardo
