// Control block FrqCtrl of the Mardo model: the island frequency controller
// of the grid-forming batteries.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_pi.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqCtrlState {
  PiCtrlState Pi;
  float PwrHist[20];  // the last 20 values of PwrOut, oldest first
  float PiOut;
  float FiltOut;
  float ScaleInv;     // 1 / |Dispatch.GriFormWSptScal|
  float ScaleCached;
  float FfHold;
  float PwrOut;
  float FiltState;
  std::int32_t FrtPrev;
  std::uint8_t FiltReset;
  std::uint8_t HistFill;
  std::uint8_t NoFrtPrev;
  std::uint8_t StartPhasePrev;
  std::uint8_t StandbyPrev;
  std::uint8_t FrtHold;
  std::uint8_t FiltEnabled;
};

void FrqCtrl_init(FrqCtrlState* st);
void FrqCtrl_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt, const MardoParameters* P, float batSpntPrev, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, const MardoConstData* cd, FrqCtrlState* st);

}  // namespace korva::mardo
