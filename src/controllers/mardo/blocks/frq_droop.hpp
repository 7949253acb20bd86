// Control block FrqDroop of the Mardo model: the active-power setpoint as a
// function of the POI frequency along a droop curve, with action delay,
// reset rules, frozen base power and the POI limits.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqDroopState {
  float MppFrozen;
  float HoldMaxA, HoldMinA, HoldMaxB, HoldMinB, HoldMaxC;
  float PwrBase;
  float TrackAtStart;
  float SpntHoldA, SpntHoldB;
  float FiltOut;
  float FrqUsed;
  float MppFrozenPrev, HoldMaxAPrev, HoldMinAPrev, HoldMaxBPrev, HoldMinBPrev, HoldMaxCPrev, PwrBasePrev;
  float PvSpntPrev;
  float TrackAtStartPrev, PoiSpntExtPrev, SpntHoldAPrev, SpntHoldBPrev;
  float RateOut;
  float FiltState;
  std::uint32_t ResetTimer;
  std::uint32_t DelayTimer;
  std::uint8_t FiltReset;
  std::uint8_t ResetChartStarted;
  std::uint8_t ResetBranch;  // 1 reset mode 6, 2 other modes
  std::uint8_t ResetState;   // 0 to 5
  std::uint8_t Reset6State;  // 0 to 3
  std::uint8_t DelayChartStarted;
  std::uint8_t DelayState;   // 1 acting, 2 in band, 3 delaying
  std::uint8_t ActiveLineA[3], ActiveLineB[3];
  std::uint8_t Active;
  std::uint8_t ActiveLateA, ActiveLateB;
  std::uint8_t Latched;
  std::uint8_t RecoveryRamp;
  std::uint8_t Reset6Block;
  std::uint8_t LatchedPrev, ActivePrev, ActiveLateAPrev, ActiveLateBPrev;
  std::uint8_t HoldSelB, HoldSelA;
  std::uint8_t TrackExt;
  std::uint8_t FiltEnabled;
};

void FrqDroop_init(FrqDroopState* st);
void FrqDroop_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* frt, const MardoParameters* P, const MardoSignals* S, float resUp, float resLo, float aprPwrMpp, std::uint8_t aprResActive, float frq, const MardoSignalRecord* aprPwrAtSpnt, const MardoSignalRecord* poiLimRecB, float poiPwrAtLim, std::uint16_t* active, std::uint16_t* underFrq, std::uint16_t* recovRamp, MardoSignalRecord* spntA, MardoSignalRecord* spntB, std::uint8_t* curveOk, const MardoConstData* cd, FrqDroopState* st);
void FrqDroop_update(const MardoSignals* S, const MardoSignalRecord* batSched, FrqDroopState* st);
// Restarts a chart whose stored state is out of range; returns whether it did.
bool FrqDroop_check(FrqDroopState* st);

// The per-unit droop curve of a step (steps 1, 2 and 9 of the block): the
// breakpoints as offsets from the nominal frequency (trailing points
// extended) and the values. mpp and auxB are the reserve block's MPP power
// and the external reserve value.
void FrqDroop_curve(const MardoParameters* P, const MardoSignals* S, float aprPwrMpp, float* x, float* y);

}  // namespace korva::mardo
