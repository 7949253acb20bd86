// Control block PoiPwrAtSpnt of the Mardo model: the upper and lower POI
// active-power setpoints shaped by a rate limiter or a filter, with restarts
// at the actual power.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PoiPwrAtSpntState {
  float ActHistUp[20], ActHistLo[20];
  float RampUp, RampLo;
  float InvSlowStopTm;
  float RateTmLo, RateTmUp;
  float FiltLo, FiltUp;
  float ActHeldUp, ActPrevUp;
  float SpntUpPrev, SpntUpPrevB;
  float PvGainPrev, BatGainPrev;
  float SpntUpThrPrev;
  float OutUpPrev;
  float SpntLoPrev;
  float ActHeldLo, ActPrevLo;
  float SpntLoPrevB;
  float SpntLoThrPrev;
  float OutLoPrev;
  float OutUpPrev2, OutLoPrev2;
  float NomPvBatPrev, GenNomPrev;
  float SlowStopTmPrev;
  float OutUpPrev3, OutLoPrev3;
  float FiltMemLo, FiltMemUp;
  std::uint32_t InvAvailCPrev, InvAvailBPrev;
  std::uint32_t OpModeEffPrev, OpModeEffPrevB;
  std::uint16_t RecovPrev, RecovPrev2, ActivePrev, ActivePrev2, ActSelPrevA, ActSelPrevA2, ActSelPrevB, ActSelPrevB2,
      ActSelPrevC;
  std::uint8_t FiltResetLo, FiltResetUp;
  std::uint8_t FirstHistUp, FirstHistLo, FirstOpModeA, FirstOpModeB;
  std::uint8_t RateTmLoInit, RateTmUpInit;
  std::uint8_t FrtOffPrevUp, BelowUpPrev, StartPhasePrev, OpMode4Prev, CtrlActivePrev, FrtOffPrevLo, AboveLoPrev;
  std::uint8_t ActExtLo, ActExtUp;
  std::uint8_t FrtHoldLo, FrtHoldUp;
  std::uint8_t SlowStopLatch, ActiveExt, RecovExt, DroopEndLatch;
  std::uint8_t FiltActiveLo, FiltActiveUp;
};

void PoiPwrAtSpnt_init(PoiPwrAtSpntState* st);
void PoiPwrAtSpnt_step(std::uint16_t recovRamp, std::uint16_t droopActive, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* plantState, const MardoSignalRecord* droopSpntA, const MardoSignalRecord* droopSpntB, const MardoSignalRecord* holdRec, const MardoSignalRecord* frt, MardoSignalRecord* spntUp, MardoSignalRecord* spntLo, const MardoConstData* cd, PoiPwrAtSpntState* st);

}  // namespace korva::mardo
