// Control block PwrRtCtrl of the Mardo model: the closed loop on the plant's
// reactive power (pilot part plus a PI correction in percent).
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_pi.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrRtCtrlState {
  PiCtrlState Pi;
  MrdRtFrtHold Frt;
  MrdStbyRamps Lim;
  MrdFilterState Filt;
  MrdRtCmdState Cmd;
  float OutPrev;
  float PiOut;
  float InvVArScal, VArScalPrev;
  float TmCmd, TmCmdInc;
  float TmStep, TmStepInc;
  float GainPrev;
  float SpntPrevA, SpntPrevB;
  std::int32_t InvAvailCPrev, InvAvailBPrev;
  std::uint8_t FirstTmCmd;
  std::uint8_t ChartInit, Chart;  // 1 at upper limit, 2 normal, 3 at lower limit
  std::uint8_t CgfPrev, Sub15Prev, StartPhasePrev, OpMode2Prev;
  std::uint8_t StepLatch, DelayedHold;
  std::uint8_t StepRiseHist[100];
};

void PwrRtCtrl_init(PwrRtCtrlState* st);
// Restarts the setpoint-switch chart when a restored state left it out of range.
bool PwrRtCtrl_check(PwrRtCtrlState* st);
void PwrRtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t vtgCtrlMode, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float nom, const MardoSignalRecord* vtgCtrlPrev, float lim10, float lim11, std::uint8_t stbyActive, float batSpnt, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, std::uint8_t* out19, MardoSignalRecord* out20, MardoSignalRecord* out21, std::int32_t* out22, const MardoConstData* cd, PwrRtCtrlState* st, bool measHeld = false);

}  // namespace korva::mardo
