// Control block GenRpp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GenRppState {};

void GenRpp_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, const MardoConstData* cd, GenRppState* st);

}  // namespace korva::mardo
