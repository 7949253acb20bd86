// Control block PwrRt of the Mardo model: the reactive-power mode selection
// and the function enables.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrRtState {
  float InvCountInv;   // 1 / (PwrRtSelIn + InvAvailC), refreshed when the sum changes
  float InvCountPrev;  // the sum of the previous step
  std::uint8_t RelayLt1, RelayLt2;
  std::uint8_t RelayLe1, RelayLe2;
  std::uint8_t RelayGt1, RelayGt2;
  std::uint8_t RelayGe1, RelayGe2;
};

void PwrRt_step(std::int32_t grpEnaA, std::int32_t grpEnaB, std::int32_t grpEnaC, const MardoParameters* P, const MardoSignals* S, PwrRtOutputs* out, const MardoConstData* cd, PwrRtState* st);

}  // namespace korva::mardo
