// Control block SyncRamp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SyncRampState {};

void SyncRamp_init(SyncRampState* st);
void SyncRamp_step(const MardoSignalRecord* plantSubState, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* inA, const MardoSignalRecord* inB, MardoSignalRecord* outA, MardoSignalRecord* outB, SyncRampState* st);

}  // namespace korva::mardo
