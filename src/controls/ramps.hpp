// Ramp characteristic and sawtooth generator, each with a set-up routine of
// the dynamics-begin chain.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up: Y1 up to X1, linear to Y2 at X2, Y2 beyond (5 RTCF).
void RAMP(f64 X1, f64 X2, f64 Y1, f64 Y2);
// The ramp of the input (the set-up's 5 RTCF).
void RAMP_STEP(f64 input, f64& output);
// Set-up of a sawtooth between minimum and maximum (2 RTCF).
void SAWTOOTH(f64 maximum, f64 minimum);
// One step of the sawtooth, one period up and down in 1/frequency seconds;
// starts at the middle, rising (1 STORF output, 1 STORI direction, 2 RTCF).
void SAWTOOTH_STEP(f64 frequency, f64& output);

}  // namespace korva
