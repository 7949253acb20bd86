// Control block GenTransRamp: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/gen_trans_ramp.hpp"

namespace korva::mardo {

void GenTransRamp_init(GenTransRampState* st) {}
void GenTransRamp_step(const MardoSignalRecord* srcA, const MardoSignalRecord* srcB, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genTransRec, GenTransRampState* st) {}

}  // namespace korva::mardo
