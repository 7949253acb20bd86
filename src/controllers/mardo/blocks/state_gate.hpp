// Control block StateGate of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct StateGateState {};

void StateGate_init(StateGateState* st);
std::int32_t StateGate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignalRecord* frt, const MardoSignalRecord* startPhase, StateGateState* st);

}  // namespace korva::mardo
