// Control block EgyShiftSoc of the Mardo model: the hybrid inverters' charge
// and discharge limits of the energy shift, permitted by the state of charge.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftSocState {
  float WaitTime, WaitIncrement;
  std::int32_t LatchedMode;
  std::uint8_t WaitFirst, LatchFirst;
  std::uint8_t ChartActive, ChartState;  // 1 on, 2 off
  std::uint8_t ChrState, DisState;       // 1 blocked, 2 allowed
  std::uint8_t PrevStartPhase, PrevModeIs1, PrevModeIs0;
};

void EgyShiftSoc_init(EgyShiftSocState* st);
// Restarts the chart when a restored state left it out of range.
bool EgyShiftSoc_check(EgyShiftSocState* st);
void EgyShiftSoc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* out4, MardoSignalRecord* out5, EgyShiftSocState* st);

}  // namespace korva::mardo
