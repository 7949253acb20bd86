// Control block PwrAtSpntRamp of the Mardo model: the external active-power
// setpoint shaped into a battery power request.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrAtSpntRampState {
  float FiltOut;
  float ExtHeld;  // request of the previous step
  float RampOut;
  float FiltMem;
  std::uint16_t ActiveDelay[3];  // droop-active flag of the last three steps, oldest first
  std::uint16_t RecovPrev, RecovPrev2, ActivePrev, ActivePrev2, ActiveDelayPrev;
  std::uint8_t FiltReset, RunPrevA, RunPrevB, ShiftLatch, ActiveExt, RecovExt, FiltActive;
};

void PwrAtSpntRamp_init(PwrAtSpntRampState* st);
float PwrAtSpntRamp_step(const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint16_t recovRamp, std::uint16_t droopActive, float batDisLimPrev, float batChrLimPrev, const MardoSignalRecord* holdRec, const MardoConstData* cd, PwrAtSpntRampState* st);

}  // namespace korva::mardo
