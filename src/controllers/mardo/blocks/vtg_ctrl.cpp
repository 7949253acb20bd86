// Control block VtgCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/vtg_ctrl.hpp"

namespace korva::mardo {

void VtgCtrl_init(VtgCtrlState* st) {}
void VtgCtrl_step(std::int32_t ena, std::int32_t vtgCtrlMode, std::int32_t enaDroop, std::int32_t enaCosPhiP, std::int32_t enaFixCosPhi, std::int32_t enaRpm, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt, const MardoParameters* P, const MardoSignalRecord* rtCtrlPrev, float lim13, float lim14, std::uint8_t stbyPrev, const MardoSignalRecord* holdRec, const MardoSignalRecord* rtCtrl21, float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, MardoSignalRecord* out21, MardoSignalRecord* out22, MardoSignalRecord* out23, std::uint8_t* out24, const MardoConstData* cd, VtgCtrlState* st) {}

}  // namespace korva::mardo
