// Control block Srl of the Mardo model: the reserve band, a symmetric power
// band from the battery's available powers within which an external
// reference is followed with gradient limits.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SrlState {
  float Ramp;  // gradient limiter output
};

void Srl_step(std::int32_t ena, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, MardoSignalRecord* out5, MardoSignalRecord* out6, MardoSignalRecord* out7, MardoSignalRecord* out8, MardoSignalRecord* out9, SrlState* st);

}  // namespace korva::mardo
