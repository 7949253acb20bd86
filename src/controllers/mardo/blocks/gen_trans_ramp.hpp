// Control block GenTransRamp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GenTransRampState {};

void GenTransRamp_init(GenTransRampState* st);
void GenTransRamp_step(const MardoSignalRecord* srcA, const MardoSignalRecord* srcB, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genTransRec, GenTransRampState* st);

}  // namespace korva::mardo
