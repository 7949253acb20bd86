// Control block EgyShift of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftState {};

void EgyShift_init(EgyShiftState* st);
void EgyShift_step(std::int32_t ena, std::int32_t enaSoc, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoParameters* P, float resUp, float resLo, MardoSignalRecord* out8, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, EgyShiftState* st);

}  // namespace korva::mardo
