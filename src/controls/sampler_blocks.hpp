// The sample-and-hold, the table lookup and the peak detector.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Sample and hold of x: mode 0 on its own clock at F Hz (the sample at a
// step that passes the instant interpolated back to it), any other mode
// when trigger > 0, interpolated back by the trigger time TT. 5 STOR: +1
// last sampling instant, +2 input of the previous step, +3 held value, +4
// interval, +5 the frequency of the interval.
f64 SAMPLER(f64 x, f64 F, int32 trigger, f64 TT, int32 mode);
// The sample and hold of x[0] .. x[n - 1] into y[0] .. y[n - 1], all with
// the same F, trigger, TT and mode: the slots, values and messages of n
// single calls in order, the 5 n slots taken at once after the first step.
void SAMPLERS(int32 n, const f64* x, f64* y, f64 F, int32 trigger, f64 TT, int32 mode);
// Linear interpolation in the table of n points X(1..n) ascending, Y(1..n),
// extrapolating the end segments; one point gives Y(1). n < 1 ends the run.
f64 TABLE_LOOKUP(int32 n, const f64* X, const f64* Y, f64 xq);
// The magnitude of x at the first step after each of its maxima, detection
// then blocked for three steps; P0 the expected peak (4 STOR).
f64 PEAK_DETECT(f64 x, f64 P0);

}  // namespace korva
