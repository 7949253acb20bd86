// Control block EgyShift of the Mardo model: PV surplus into the battery and
// back when PV falls below the request.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftState {
  std::int32_t LatchedMode;
  std::uint8_t FirstStep;
  std::uint8_t ChartActive, ChartState;  // 1 charge, 2 discharge, 3 idle
  std::uint8_t PvChartActive, PvChartState, PvConfirmCount, PvValid;
  std::uint8_t PrevStartPhase, PrevModeIs1, PrevModeIs0;
};

void EgyShift_init(EgyShiftState* st);
// Restarts the charts when a restored state left them out of range.
bool EgyShift_check(EgyShiftState* st);
void EgyShift_step(std::int32_t rrcEna, std::int32_t ena, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoParameters* P, float resUp, float resLo, MardoSignalRecord* out8, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, EgyShiftState* st);

}  // namespace korva::mardo
