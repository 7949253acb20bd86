// Control block FrqDroop of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqDroopState {};

void FrqDroop_init(FrqDroopState* st);
void FrqDroop_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* frt, const MardoParameters* P, const MardoSignals* S, float resUp, float resLo, float aprPwrMpp, std::uint8_t aprResActive, float frq, const MardoSignalRecord* aprPwrAtSpnt, const MardoSignalRecord* poiLimRecB, float poiPwrAtLim, std::uint16_t* active, std::uint16_t* underFrq, std::uint16_t* recovRamp, MardoSignalRecord* spntA, MardoSignalRecord* spntB, std::uint8_t* curveOk, const MardoConstData* cd, FrqDroopState* st);
void FrqDroop_update(const MardoSignals* S, const MardoSignalRecord* batSched, FrqDroopState* st);

}  // namespace korva::mardo
