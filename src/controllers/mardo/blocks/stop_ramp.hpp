// Control block StopRamp of the Mardo model: the operating-mode stop ramps of
// seven setpoint channels and the inverters' run flag.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
// HeldIn: 0 to 6 the last valid channel inputs, 7 to 11 the inputs of
// channels 2 to 6 frozen in operating mode 2, 12 to 16 the last valid
// external values StopRampInA to StopRampInE, 17 the last valid PV minimum
// of the safe mode; 18 to 21 spare.
struct StopRampState {
  float OutPrev[7];
  float Rate[7];
  float RampOut[7];
  float HeldIn[22];
  float TargetPrev[6];  // targets of channels 0 and 2 to 6 of the previous step
  float PvBatNomPrev, PvBatRtNomPrev, GenNomPrev;
  std::int32_t OpModeMem, OpModeEffPrev;
  std::uint8_t FirstOpModeMem, FirstOpModeEff;
  std::uint8_t FirstTarget[6];
  std::uint8_t Ramping[7];
  std::uint8_t StartPhasePrev, SafeLoadPrev, ModeChangedPrev;
};

void StopRamp_init(StopRampState* st);
void StopRamp_step(const MardoSignalRecord* plantSubState, const MardoSignalRecord* plantState, const MardoSignalRecord* resPwr8, const MardoSignalRecord* pvSpnt, const MardoSignalRecord* rtSpntA, const MardoSignalRecord* batSpnt, const MardoSignalRecord* rtSpntB, const MardoSignalRecord* frqCtrl, const MardoSignalRecord* vtgCtrl, const MardoSignalRecord* resPwr9, std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoParameters* P, float* out15, float* out16, float* out17, float* out18, float* out19, MardoSignalRecord* out20, MardoSignalRecord* out21, MardoSignalRecord* out22, MardoSignalRecord* out23, MardoSignalRecord* out24, MardoSignalRecord* out25, MardoSignalRecord* out26, MardoSignalRecord* out27, StopRampState* st);

}  // namespace korva::mardo
