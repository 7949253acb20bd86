// Control block IslandManager of the Mardo model: plant state, transition
// sequences (sub-state codes), grid-forming power flag, synchronisation check.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct IslandManagerState {
  float AutoStableTm, AutoStableDt;
  float SyncGoodTm, SyncGoodDt;
  float DeadBusTm, DeadBusDt;
  std::int32_t MinTransTm;
  std::int32_t PlantStateVal;
  std::int32_t SubStateVal;
  std::int32_t SubStatePrev;
  std::uint32_t GridStatePrev;
  std::uint32_t StateTimer;
  std::uint8_t ChartStarted;
  std::uint8_t TopState;  // 1 plant state 2, 2 plant state 1, 3 plant state 3, 4 plant state 0
  std::uint8_t GenSubState, InvSubState, NoFormerSubState, GridSubState;
  std::uint8_t GfPwrOk;
  std::uint8_t DeadBusPrev;
  std::uint8_t AutoRaw;
  std::uint8_t AutoDeb;
};

void IslandManager_init(IslandManagerState* st);
void IslandManager_step(std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoSignalRecord* resPwrPrev, const std::int32_t* egyMode, const MardoSignalRecord* egy5, const MardoSignalRecord* egy6, const MardoParameters* P, MardoSignalRecord* plantState, MardoSignalRecord* plantSubState, MardoSignalRecord* out11, std::uint8_t* syncCondGood, const MardoConstData* cd, IslandManagerState* st);
// Restarts the chart when a stored state is out of its range; returns whether it did.
bool IslandManager_check(IslandManagerState* st);

}  // namespace korva::mardo
