// Control block FrqCtrl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frq_ctrl.hpp"

namespace korva::mardo {

void FrqCtrl_init(FrqCtrlState* st) {}
void FrqCtrl_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt, const MardoParameters* P, float batSpntPrev, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, const MardoConstData* cd, FrqCtrlState* st) {}

}  // namespace korva::mardo
