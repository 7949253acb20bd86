// Control block EgyShiftLim of the Mardo model: the energy-shift and SOC
// setpoints merged and moved inside a window that opens at a fixed rate.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftLimState {
  float PrevChrMaxPc, PrevDisMaxPc, PrevChrFromPvLimPc, PrevDisBatLimPc;
  float LastOut, LastBase;
  float UpperLim, LowerLim;
  std::int32_t PrevMode, PrevSocMode;
  std::uint8_t UpperFirst, LowerFirst, PrevActive;
  std::uint8_t PrevMode3, PrevMode4, PrevMode1, PrevMode2, PrevMode0, PrevMode5;
  std::uint8_t PrevStartPhase;
};

void EgyShiftLim_init(EgyShiftLimState* st);
void EgyShiftLim_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* shift8, const MardoSignalRecord* shift10, const MardoSignalRecord* shift11, const MardoSignalRecord* soc9, const std::int32_t* soc11, const std::int32_t* soc12, const MardoSignalRecord* plantState, MardoSignalRecord* out10, EgyShiftLimState* st);

}  // namespace korva::mardo
