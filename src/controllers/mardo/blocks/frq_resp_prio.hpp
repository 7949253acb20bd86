// Control block FrqRespPrio of the Mardo model: the frequency-service power
// on top of the POI setpoints, bounded by the POI limits, and its share with
// the frequency droop.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqRespPrioState {
  float Delta;                // power added to both setpoints
  float Base;                 // service power frozen when the droop became active
  std::uint8_t ChartStarted;
  std::uint8_t TopState;      // 1 Freeze, 2 Suppress
  std::uint8_t FreezeSub;     // 1 Follow, 2 Frozen, 3 Recovery
  std::uint8_t SuppressSub;   // 1 Follow, 2 Suppressed
};

void FrqRespPrio_init(FrqRespPrioState* st);
void FrqRespPrio_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* spntUp, const MardoSignalRecord* spntLo, std::uint16_t droopActive, std::uint16_t recovRamp, const MardoSignalRecord* frqRespPwr, float poiPwrAtLim, MardoSignalRecord* out9, MardoSignalRecord* out10, FrqRespPrioState* st);
// Restarts the chart when its stored state is out of range; returns whether it did.
bool FrqRespPrio_check(FrqRespPrioState* st);

}  // namespace korva::mardo
