// Signal generators: the triangle and rectangle generator (whole and as a
// set-up with a step routine), impulse sources and the harmonic function
// generator. Output pairs are (value, time since the value changed).
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Triangle (mode 1) or rectangle (mode 2) between min and max at freq Hz,
// starting at phase degrees, high for duty percent of the period (STORF 6:
// time in the period, period, high time, rising and falling slopes, the
// frequency last accepted; STORL 1: high-part flag).
void SIGNAL_GEN(int32 mode, int32 interp, f64 phase, f64 freq, f64 duty, f64 max, f64 min, f64* out);
// Set-up of the split generator (RTCF 4: phase in (0, 360], duty, max, min).
void E_XSGEN(int32 mode, f64 phase, f64 duty, f64 max, f64 min);
// Its step: mode 2 is the pulse, a rectangle with interpolation on.
void E_XSGEN_STEP(int32 mode, f64 freq, f64* out);

// Set-up of the impulse source (RTCF 4: impulse value, next instant, first
// instant, period).
void IMPULSE(int32 area, f64 first, f64 height, f64 freq);
// One impulse per step when the next instant has come (STORI 1: count).
void IMPULSE_STEP(f64* out);
// Impulse train with the period read at each impulse (STORI 1: count; STORF
// 2: impulse value, next instant).
void PULSE_TRAIN(int32 area, int32 interp, f64 first, f64 height, f64 period, f64* out);

// Harmonic function generator: N = 1 sine, 2 square wave, N >= 3 a band of
// harmonics from M F; ramped over K periods, on for K + L periods from T0
// (11 STOR).
f64 SGEN11(int32 N, f64 A, f64 F, int32 M, int32 K, int32 L, f64 T0);

}  // namespace korva
