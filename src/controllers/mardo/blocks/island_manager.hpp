// Control block IslandManager of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct IslandManagerState {};

void IslandManager_init(IslandManagerState* st);
void IslandManager_step(std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoSignalRecord* resPwrPrev, const std::int32_t* egyMode, const MardoSignalRecord* egy5, const MardoSignalRecord* egy6, const MardoParameters* P, MardoSignalRecord* plantState, MardoSignalRecord* plantSubState, MardoSignalRecord* out11, std::uint8_t* syncCondGood, const MardoConstData* cd, IslandManagerState* st);

}  // namespace korva::mardo
