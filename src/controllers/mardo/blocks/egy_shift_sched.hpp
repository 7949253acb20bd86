// Control block EgyShiftSched of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftSchedState {};

void EgyShiftSched_init(EgyShiftSchedState* st, std::uint8_t* trig);
void EgyShiftSched_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, float pvSpntPrev, float batSpntPrev, float batDisLim, float batChrLim, std::int32_t frt, const MardoSpntBundle* bundle, const MardoSignalRecord* schedBat, std::int32_t ena, float* unitSpnt, std::int32_t* out14, const MardoConstData* cd, EgyShiftSchedState* st, std::uint8_t* trig);

}  // namespace korva::mardo
