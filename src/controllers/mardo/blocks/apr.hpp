// Control block Apr of the Mardo model: the PV power reserve below the
// estimated maximum-power-point power.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct AprState {
  float FiltOut;
  float TmAcc;  // time the estimate has been above the threshold, s
  float TmInc;
  float FiltY;
  std::uint8_t FiltReset;
  std::uint8_t FiltOn;
};

void Apr_init(AprState* st);
void Apr_step(std::int32_t ena, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* holdRec, const MardoSignalRecord* poiLimUp, float* aprPwrMpp, std::uint8_t* aprResActive, MardoSignalRecord* aprPwrAtSpnt, const MardoConstData* cd, AprState* st);

}  // namespace korva::mardo
