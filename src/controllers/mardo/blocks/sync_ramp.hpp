// Control block SyncRamp of the Mardo model: the load power added to the two
// power-sharing setpoints, ramped when a separation with a separately
// synchronised hybrid section begins.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SyncRampState {
  float Rate;
  float Out;         // last output
  float LimState;    // limiter value
  float TargetPrev;
  std::uint32_t Timer;
  std::uint8_t Started;
  std::uint8_t RampState;  // 1 idle, 2 ramping
  std::uint8_t Code16Prev;
};

void SyncRamp_init(SyncRampState* st);
void SyncRamp_step(const MardoSignalRecord* plantSubState, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* inA, const MardoSignalRecord* inB, MardoSignalRecord* outA, MardoSignalRecord* outB, SyncRampState* st);
// Restarts the chart when its stored state is out of range; returns whether it did.
bool SyncRamp_check(SyncRampState* st);

}  // namespace korva::mardo
