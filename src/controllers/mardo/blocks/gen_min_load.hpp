// Control block GenMinLoad of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GenMinLoadState {};

void GenMinLoad_init(GenMinLoadState* st);
void GenMinLoad_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, std::uint8_t* genRefUnderLoad, MardoSignalRecord* genMinLoadRec, GenMinLoadState* st);

}  // namespace korva::mardo
