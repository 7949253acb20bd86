// Control block PwrRtCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_rt_ctrl.hpp"

namespace korva::mardo {

void PwrRtCtrl_init(PwrRtCtrlState* st) {}
void PwrRtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t vtgCtrlMode, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float nom, const MardoSignalRecord* vtgCtrlPrev, float lim10, float lim11, std::uint8_t stbyActive, float batSpnt, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, std::uint8_t* out19, MardoSignalRecord* out20, MardoSignalRecord* out21, float* out22, const MardoConstData* cd, PwrRtCtrlState* st) {}

}  // namespace korva::mardo
