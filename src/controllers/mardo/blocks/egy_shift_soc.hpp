// Control block EgyShiftSoc of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftSocState {};

void EgyShiftSoc_init(EgyShiftSocState* st);
void EgyShiftSoc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* out4, MardoSignalRecord* out5, EgyShiftSocState* st);

}  // namespace korva::mardo
