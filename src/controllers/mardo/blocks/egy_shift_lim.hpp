// Control block EgyShiftLim of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftLimState {};

void EgyShiftLim_init(EgyShiftLimState* st);
void EgyShiftLim_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* shift8, const MardoSignalRecord* shift10, const MardoSignalRecord* shift11, const MardoSignalRecord* soc9, const std::int32_t* soc11, const std::int32_t* soc12, const MardoSignalRecord* plantState, MardoSignalRecord* out10, EgyShiftLimState* st);

}  // namespace korva::mardo
