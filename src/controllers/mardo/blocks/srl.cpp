// Control block Srl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/srl.hpp"

namespace korva::mardo {

void Srl_step(std::int32_t ena, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, MardoSignalRecord* out5, MardoSignalRecord* out6, MardoSignalRecord* out7, MardoSignalRecord* out8, MardoSignalRecord* out9, SrlState* st) {}

}  // namespace korva::mardo
