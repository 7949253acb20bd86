// Control block EgyMngmt of the Mardo model: the battery autonomy and the
// wish for inverter-led operation, both read by the island manager.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyMngmtState {
  std::int32_t PrevDom;        // EgyDomDesired as stored for the next step
  std::int32_t PrevIslStateA;  // IslStateA of the previous step
  std::uint8_t Started;        // the first step has run
};

void EgyMngmt_init(EgyMngmtState* st);
// The autonomy in seconds of energy E over the load (the bound lo when the
// load is below it or NaN, at least 1): 0 when negative or NaN.
float EgyMngmt_autonomy(float E, float lo, float load);
// An autonomy capped at cap, rounded down and taken modulo 2^32.
std::uint32_t EgyMngmt_capSeconds(float A, std::uint32_t cap);
void EgyMngmt_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, std::int32_t* modeInOut, MardoSignalRecord* out5, MardoSignalRecord* out6, EgyMngmtState* st);

}  // namespace korva::mardo
