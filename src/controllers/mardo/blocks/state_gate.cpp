// Control block StateGate: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/state_gate.hpp"

namespace korva::mardo {

void StateGate_init(StateGateState* st) {}
std::int32_t StateGate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignalRecord* frt, const MardoSignalRecord* startPhase, StateGateState* st) { return 0; }

}  // namespace korva::mardo
