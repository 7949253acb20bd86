// Timers and pulse blocks on logic pairs (in[0] value, in[1] time since its
// change): pick-up and drop-out delays, the one-shot, the delayed switch
// and the trigger pulses.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Pick-up delay T; the output is the input value itself once it has been
// true for T (1 STORF end of the delay, 1 STORI state 0 idle, 1 timing, 2 on).
void ON_DELAY(int32 interp, f64 T, const f64* in, f64* out);
// Separate pick-up TON and drop-out TOFF delays, always interpolating; the
// output changes exactly one delay after the input did (1 STORI state,
// 2 STORF: remaining time, time of the input event). init 0 starts off,
// 1 on, other values keep the stored state.
void ONOFF_DELAY(int32 init, f64 TON, f64 TOFF, const f64* in, f64* out);
// Retriggerable one-shot of width W started by a rising input (4 STORF).
void MONOSTABLE(int32 interp, f64 W, const f64* in, f64* out);
// A from the start, B a delay D after a <= b is found, for at least M, A
// again when a > b (3 STOR: switching instant, end of the minimum time,
// armed flag). The integer on/off delay of the same name is in
// network/logic_interp.hpp.
f64 DELAY_SWITCH(f64 D, f64 M, f64 a, f64 b, f64 A, f64 B);
// Trigger pulse of the given duration on the rising edge of (enable >= 1 and
// value < limit) or (force > 0 and value >= 1); returns that comparison as
// a logical (1 STORI pulse state, 3 STOR).
logical TRIG_PULSE(int32 enable, int32 force, int32 limit, int32 value, f64 duration);
// Keeps the limit of a TRIG_PULSE_R (1 RTCI).
void TRIG_SETUP(int32 limit);
// TRIG_PULSE with the limit of its TRIG_SETUP; the logical goes to result
// (1 STORI, 3 STOR, 1 RTCI).
void TRIG_PULSE_R(int32 enable, int32 force, int32 value, logical& result, f64 duration);

}  // namespace korva
