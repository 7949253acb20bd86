// Control block PwrRtSpnt of the Mardo model: the POI reactive-power setpoint,
// the sum of the setpoint functions bounded by the power-factor, external,
// nominal, voltage-dependent, apparent-power and active-power-dependent
// limits and shaped by the reactive setpoint ramp.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the reactive setpoint ramp and filter.
struct PwrRtRampState {
  std::uint32_t PrevModeCode;  // the mode code word of the previous step
  float TrackHist[20];  // oldest first
  float SlowStopInv;
  float PrevSlowStopTm;
  MrdFilterState Filter;
  float RateOut;
  float HeldPreFrt;
  float PrevTrack;
  float PrevGain;
  float PrevQnomUnits;
  float PrevGenPwrAtNom;
  std::uint32_t PrevVcFlag;
  std::uint32_t PrevInvAvailC;
  std::uint32_t PrevInvAvailB;
  std::uint32_t PrevCtrlOn;
  std::uint8_t FirstRun;
  std::uint8_t PrevFrtZero;
  std::uint8_t PrevState2;
  std::uint8_t PrevLeave;
  std::uint8_t PrevOpMode4;
  std::uint8_t PrevStartPhase2;
  std::uint8_t FrtLatch;
  std::uint8_t ChangeLatch;
  std::uint8_t SlowStopLatch;
};

// State of the block in the model work area (zero-filled at initialisation).
struct PwrRtSpntState {
  PwrRtRampState PwrRtRamp;
  MrdFilterState PwrRtVtgLim_Filter;
  MrdFilterState PwrRtPwrAtLim_Filter;
  MrdFilterState PoiPwrAtFilter;
  std::uint16_t PrevDroopActive;
  // The sum of the setpoint functions and the value the limits left of it
  // (step 12), for the wrapper's report of a setpoint beyond the limits.
  float Requested, Bounded;
};

void PwrRtSpnt_init(PwrRtSpntState* st);
void PwrRtSpnt_step(std::int32_t vtgCtrlMode, std::int32_t enaPwrAtLim, std::int32_t enaVtgLim, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::int32_t hold, std::uint16_t droopActive, const MardoSignalRecord* fixCosPhi, const MardoSignalRecord* extSpnt, const MardoSignalRecord* cosPhiP, const MardoSignalRecord* vtgDroop, const MardoSignalRecord* pwrAtCurve, const MardoSignalRecord* modeRec, std::int32_t frt, MardoSignalRecord* out16, float* out17, float* out18, float* out19, float* out20, const MardoConstData* cd, PwrRtSpntState* st);

void PwrRtVtgLim_init(MrdFilterState* st);
void PwrRtVtgLim_step(std::int32_t ena, const MardoParameters* P, const MardoSignals* S, std::int32_t hold, float* out, const MardoConstData* cd, MrdFilterState* st);
void PwrRtPwrAtLim_init(MrdFilterState* st);
void PwrRtPwrAtLim_step(const MardoParameters* P, std::int32_t vtgCtrlMode, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, float* up, float* lo, const MardoConstData* cd, MrdFilterState* st);
void PwrRtRamp_init(PwrRtRampState* st);
float PwrRtRamp_step(std::int32_t vtgCtrlMode, const MardoParameters* P, const MardoSignals* S, float y, const MardoSignalRecord* plantState, std::int32_t hold, const MardoSignalRecord* modeRec, std::int32_t frt, const MardoConstData* cd, PwrRtRampState* st);

}  // namespace korva::mardo
