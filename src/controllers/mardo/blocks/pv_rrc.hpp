// Control block PvRrc of the Mardo model: PV ramps smoothed with the battery.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvRrcState {
  float OffsetPrev;
  float OutPrev;
  float LoadPrev;
  float RampRef;
  float OutRamp;
  float BandPrev;
  std::int32_t OpModeMem;
  std::uint8_t FirstRamp, FirstOpMode;
  std::uint8_t MeasChartOn, MeasChartState, MeasCnt, MeasValid;
  std::uint8_t OpMode4Prev, NotMode2Prev;
};

void PvRrc_init(PvRrcState* st);
// Restarts the measurement chart when a restored state left it out of range.
bool PvRrc_check(PvRrcState* st);
void PvRrc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, float resUp, float resLo, const MardoSignalRecord* rampRec, std::uint16_t droopActive, const MardoSignalRecord* shiftLim, std::int32_t schedPrev, const MardoSignalRecord* plantState, MardoSignalRecord* out11, PvRrcState* st);

}  // namespace korva::mardo
