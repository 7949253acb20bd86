// Control block PvPwrAtSpnt of the Mardo model: the PV active-power setpoint,
// the battery setpoint and the battery's power bounds.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvPwrAtSpntState {
  float CloudSpnt;
  float EgyDisNeed, EgyChrNeed;  // energy needed to ramp the present bound to zero
  float PvRrcPrev;
  float ChrMaxPrev, DisMaxPrev, ChrFromPvPrev, DisBatPrev;  // the four watched keys
  float PoiUpPrev;
  float BatLoOutPrev, BatUpOutPrev;  // outputs 21 and 20 of the previous step
  float BatLoPrev, BatUpPrev;
  float EsRamp;
  float BatLoRl, BatUpRl;  // capacity-ramp limiters
  float CloudTm;
  float DisBoundAtStart, ChrBoundAtStart;
  float BatSpnt;  // the battery setpoint of the previous step (step 21)
  std::uint32_t InvAvailCPrev, InvAvailBPrev;
  std::uint32_t DispatchCnt;
  std::uint8_t FirstStep;
  std::uint8_t MeasChartOn, MeasChartState, MeasCnt;
  std::uint8_t DispChartOn, DispChartState;
  std::uint8_t CloudChartOn, CloudChartState;
  std::uint8_t CapChartOn, CapChartState, CapSubState;
  std::uint8_t MeasValid, PvMeasDispatch;
  std::uint8_t NoBatShiftPrev, StartPhasePrev, OpMode4Prev, SocNegPrev, ReqZeroPrev;
};

void PvPwrAtSpnt_init(PvPwrAtSpntState* st);
void PvPwrAtSpnt_step(float big, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, float shareLo, float shareUp, const MardoSignalRecord* frt, float resUp, float resLo, const MardoSpntBundle* bundle, MardoSignalRecord* out12, MardoSignalRecord* out13, MardoSignalRecord* pvSched, MardoSignalRecord* batSched, float* out16, float* out17, std::uint8_t* byte18, std::uint8_t* byte19, float* batDisLim, float* batChrLim, float* out22, const MardoConstData* cd, PvPwrAtSpntState* st);
// Restarts a chart whose stored state is out of range; returns whether it did.
bool PvPwrAtSpnt_check(PvPwrAtSpntState* st);

}  // namespace korva::mardo
