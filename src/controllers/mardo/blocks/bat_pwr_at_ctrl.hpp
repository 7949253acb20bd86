// Control block BatPwrAtCtrl of the Mardo model: the closed loop on the
// battery inverters' active power (pilot part plus a PI correction).
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_pi.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct BatPwrAtCtrlState {
  PiCtrlState Pi;
  float UpperHist[20], LowerHist[20], OutHist[20];
  float LimRl[2];  // rate-limited discharge and charge limits
  float InvWSptScal;
  float PiOut;
  float MeasFilt;
  float SpntNetPrev;
  float SpntPrevA;
  float GainPrev;
  float SpntPrevB, SpntPrevC;
  float UpperHeld;
  float UpperPrev;
  float DisLimPrev;
  float OutPrev;
  float LowerHeld;
  float LowerPrev;
  float OutHeld;
  float WSptScalPrev;
  float TmOvr, TmOvrInc;
  float TmStep, TmStepInc;
  float TmCmd, TmCmdInc;
  float TmSpnt, TmSpntInc;
  float MeasFiltPrev;
  std::int32_t InvAvailBPrev;
  std::int32_t GridOpCmdPrev;
  std::uint8_t FirstTmCmd, FirstTmSpnt, FirstFilt, FirstUpperHist, FirstLowerHist, FirstOutHist;
  std::uint8_t OvrRiseHist[100];
  std::uint8_t StartPhasePrev;
  std::uint8_t BelowPrev, AbovePrev;
  std::uint8_t StepLatchRun, StepLatchPrev;
  std::uint8_t CmdAPrev, CmdBPrev;
  std::uint8_t OvrLatchRun, OvrLatchPrev;
  std::uint8_t FrtOffPrev1, FrtOffPrev2, FrtOffPrev3;
  std::uint8_t HoldLimPrev;
  std::uint8_t AtDisLimPrev;
  std::uint8_t SysStatePrev;
  std::uint8_t State15Prev;
  std::uint8_t RateLatch, OvrLatch, StepLatch, OvrPulse;
  std::uint8_t FrtHold2, FrtHold1, FrtHold3;
  std::uint8_t OpMode2Prev;
  std::uint8_t FiltActive;
};

void BatPwrAtCtrl_init(BatPwrAtCtrlState* st);
void BatPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t opMode, std::int32_t frt, float spnt, float meas, float batPwrNom, const MardoSignalRecord* frqCtrlPrev, std::int32_t hybOnly, std::uint8_t stbyActive, float batDisLim, float batChrLim, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float* out15, std::uint32_t* out16, const MardoConstData* cd, BatPwrAtCtrlState* st, bool measHeld = false);

}  // namespace korva::mardo
