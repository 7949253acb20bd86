// Control block PvPwrAtCtrl of the Mardo model: the closed loop on the PV
// inverters' active power (pilot part plus a PI correction).
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_pi.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvPwrAtCtrlState {
  PiCtrlState Pi;
  float UpperHist[20], LowerHist[20], OutHist[20];
  float PiOut, MeasFilt, UpperPrev, UpperHeld, LowerPrev, LowerHeld, OutHeld, OutPrev, SpntNetPrev, SpntPrevA,
      GainPrev, SpntPrevB, SpntPrevC, TmStep, TmStepInc, TmOvr, TmOvrInc, TmSpnt, TmSpntInc, MeasFiltPrev;
  std::int32_t InvAvailCPrev;
  std::uint8_t FirstTmSpnt, FirstFilt, FirstUpperHist, FirstLowerHist, FirstOutHist;
  std::uint8_t OvrRiseHist[100];
  std::uint8_t FrtOffPrev1, FrtOffPrev2, FrtOffPrev3, StartPhasePrev, AbovePrev, BelowPrev, StepLatchRun,
      StepLatchPrev, OpMode01Prev, OvrLatchRun, OvrLatchPrev, StepLatch, OvrLatch, OvrPulse, OpMode2Prev, FrtHold3,
      FrtHold2, FrtHold1, FiltActive;
};

void PvPwrAtCtrl_init(PvPwrAtCtrlState* st);
float PvPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float pvNom, const MardoConstData* cd, PvPwrAtCtrlState* st, bool measHeld = false);

}  // namespace korva::mardo
