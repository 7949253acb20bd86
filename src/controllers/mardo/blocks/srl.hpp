// Control block Srl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SrlState {};

void Srl_step(std::int32_t ena, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, MardoSignalRecord* out5, MardoSignalRecord* out6, MardoSignalRecord* out7, MardoSignalRecord* out8, MardoSignalRecord* out9, SrlState* st);

}  // namespace korva::mardo
