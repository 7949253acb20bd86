// Control block InvStby of the Mardo model: the battery inverters may go to
// standby once the battery setpoint (or both battery setpoints) has been
// zero for Dispatch.TmToStby seconds in the island with generators or
// grid-connected, the enhanced frequency response off; the flag is released
// 0.5 s after the condition ends.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct InvStbyState {
  float CondTm;     // time the standby condition has held
  float CondDt;     // its increment
  float ReleaseTm;  // time since the standby time was last reached
  float ReleaseDt;  // its increment
  std::uint8_t FirstStep;  // set by InvStby_init
  std::uint8_t PwrRtZero;  // the reactive-power controller's ramps at zero
  std::uint8_t VtgZero;    // the voltage controller's ramps at zero
};

void InvStby_init(InvStbyState* st);
void InvStby_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, float batSpnt, float rtSpnt, float batSpntPrev, std::uint8_t* out7, std::uint8_t* stbyActive, InvStbyState* st);
void InvStby_update(std::uint8_t rtCtrlFlag, std::uint8_t vtgCtrlFlag, InvStbyState* st);

}  // namespace korva::mardo
