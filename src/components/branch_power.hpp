// Three-phase branch power for the case's meters, and a wall-clock throttle.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Three-phase active and reactive power through branches b1..b3, plus
// b4..b6 when none of them is 0, smoothed with time constant T. The
// measuring end is chosen once at time zero: the to-nodes when the three
// from-nodes of the first set are all ground. done is set to 1.
void PQ3PH_BR(int32 ss, int32 b1, int32 b2, int32 b3, int32 b4, int32 b5, int32 b6, int32& done, f64 T, f64& P,
              f64& Q);

// True (-1) when more than interval has passed on the time-of-day clock
// since its last true answer, when the clock went back, at every fifth of
// the run's steps and in the last step.
logical CLOCK_DUE(f64 interval);

// CLOCK_DUE with the clock reading s (the time of day as hhmmss.sss read as
// a number) given by the caller.
logical clock_due_at(f64 interval, f64 s);

struct ClockDueState {
  f64 LastReading = 0.0;
  char Date[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char Time[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};
inline ClockDueState g_clockdue;

}  // namespace korva
