// Control block VtgCtrl of the Mardo model: the black-start voltage ramp, the
// POI voltage PI controller with its switch to reactive control at the
// reactive limits, and the transition ramps of its two outputs.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_pi.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct VtgCtrlState {
  PiCtrlState Pi;
  MrdRtFrtHold Frt;
  MrdStbyRamps Lim;
  MrdFilterState VtgFilt, RtFilt;
  MrdRtCmdState Cmd;
  MrdTransRamp BlackStr;
  MrdTransRamp Trans[2];  // outputs for plant states 2 and 3
  float BlackStrPub;      // published black-start percentage
  float OutPrev;
  float PiOut;
  float InvVArScal, VArScalPrev;
  float TmCmd, TmCmdInc;
  std::int32_t InvAvailCPrev, InvAvailBPrev;
  std::uint8_t FirstTmCmd;
  std::uint8_t ChartInit, Chart;  // 1 at upper reactive limit, 2 voltage mode, 3 at lower limit
  std::uint8_t OffPrev, Sub12Prev, Sub15Prev, State2Prev, StartPhasePrev, OpMode2Prev;
};

void VtgCtrl_init(VtgCtrlState* st);
// Restarts the mode chart and the three ramps when a restored state left one
// of them out of range.
bool VtgCtrl_check(VtgCtrlState* st);
void VtgCtrl_step(std::int32_t ena, std::int32_t vtgCtrlMode, std::int32_t enaDroop, std::int32_t enaCosPhiP, std::int32_t enaFixCosPhi, std::int32_t enaRpm, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt, const MardoParameters* P, const MardoSignalRecord* rtCtrlPrev, float lim13, float lim14, std::uint8_t stbyPrev, const MardoSignalRecord* holdRec, const MardoSignalRecord* rtCtrl21, float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, MardoSignalRecord* out21, MardoSignalRecord* out22, MardoSignalRecord* out23, std::uint8_t* out24, const MardoConstData* cd, VtgCtrlState* st);

}  // namespace korva::mardo
