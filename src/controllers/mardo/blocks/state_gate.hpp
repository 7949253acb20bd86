// Control block StateGate of the Mardo model: the hold flag of the reactive
// and frequency filters, formed from the island manager's records.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct StateGateState {
  std::uint8_t StateGateFlag;  // the previous step was in the start phase (1 after init)
};

void StateGate_init(StateGateState* st);
std::int32_t StateGate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignalRecord* frt, const MardoSignalRecord* startPhase, StateGateState* st);

}  // namespace korva::mardo
