// Control block SocCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/soc_ctrl.hpp"

namespace korva::mardo {

void SocCtrl_init(SocCtrlState* st) {}
void SocCtrl_step(std::int32_t ena, std::int32_t enaShift, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, float resUp, float resLo, MardoSignalRecord* out9, MardoSignalRecord* out10, std::int32_t* io11, std::int32_t* io12, SocCtrlState* st) {}

}  // namespace korva::mardo
