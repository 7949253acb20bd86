// Control block BatPwrAtCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/bat_pwr_at_ctrl.hpp"

namespace korva::mardo {

void BatPwrAtCtrl_init(BatPwrAtCtrlState* st) {}
void BatPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t opMode, std::int32_t frt, float spnt, float meas, float batPwrNom, const MardoSignalRecord* frqCtrlPrev, std::int32_t hybOnly, std::uint8_t stbyActive, float batDisLim, float batChrLim, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float* out15, float* out16, const MardoConstData* cd, BatPwrAtCtrlState* st) {}

}  // namespace korva::mardo
