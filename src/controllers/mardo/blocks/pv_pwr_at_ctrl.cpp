// Control block PvPwrAtCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pv_pwr_at_ctrl.hpp"

namespace korva::mardo {

void PvPwrAtCtrl_init(PvPwrAtCtrlState* st) {}
float PvPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float pvNom, const MardoConstData* cd, PvPwrAtCtrlState* st) { return 0; }

}  // namespace korva::mardo
