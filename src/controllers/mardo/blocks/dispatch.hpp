// Control block Dispatch of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DispatchState {
  float RefPv;        // shares captured at the last transition start
  float RefBat;
  float TrkPv;        // running values of the transition offsets
  float TrkBat;
  float Ramp[3];      // battery upward and downward limits, battery nominal reactive power
  float PrevRamp3;
  float InvRampTm;
  float PrevRampTm;
  float InvHeadroom;
  float PrevHeadroom;
  float PrevSplit;
  std::int32_t PrevMode;
  std::uint8_t PrevPvPresent;
  std::uint8_t PrevBatPresent;
  std::uint8_t PrevStby;
  std::uint8_t PrevCmp;
  std::uint8_t RampActive;
  std::uint8_t FirstTrack;
  std::uint8_t FirstMode;
  std::uint8_t FirstSplit;
  std::uint8_t FirstPresence;
  std::uint8_t FirstRef;
};

void Dispatch_init(DispatchState* st);
void Dispatch_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* rtCmd, std::uint8_t stbyActive, float batRtAvailPos, float batRtAvailNeg, float pvRtAvail, float* rtSpnt, DispatchState* st);

}  // namespace korva::mardo
