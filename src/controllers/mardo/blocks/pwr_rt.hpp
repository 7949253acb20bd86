// Control block PwrRt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrRtState {};

void PwrRt_step(std::int32_t grpEnaA, std::int32_t grpEnaB, std::int32_t grpEnaC, const MardoParameters* P, const MardoSignals* S, PwrRtOutputs* out, const MardoConstData* cd, PwrRtState* st);

}  // namespace korva::mardo
