// Control block DS3 of the Mardo model: a battery setpoint along a trajectory
// of power over frequency (nothing between the two triggers, a linear rise to
// full discharge below the under-frequency trigger and to full charge above
// the over-frequency trigger), rate-limited and held while the frequency
// droop is active without priority for the frequency response.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DS3State {
  float PwrPrev;  // previous output value
  float PwrRamp;  // rate limiter output
};

void DS3_init(DS3State* st);
void DS3_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, const MardoSignalRecord* rampRec, const MardoSignalRecord* syncAPrev, const MardoSignalRecord* syncBPrev, float pv16Prev, float pv17Prev, float batDisLimPrev, float batChrLimPrev, std::uint16_t droopActive, MardoSignalRecord* ds3Pwr, MardoSignalRecord* out15, DS3State* st);

}  // namespace korva::mardo
