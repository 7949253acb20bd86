// Control block SyncRamp: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/sync_ramp.hpp"

namespace korva::mardo {

void SyncRamp_init(SyncRampState* st) {}
void SyncRamp_step(const MardoSignalRecord* plantSubState, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* inA, const MardoSignalRecord* inB, MardoSignalRecord* outA, MardoSignalRecord* outB, SyncRampState* st) {}

}  // namespace korva::mardo
