// RMS meters: the sliding-window meters over one period of a given
// frequency, the correlation meters of the fundamental, the recursive and
// instantaneous RMS, and the sampling clock and sampler of the windows.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Sliding-window RMS over one period of f: N samples per period (one per
// step when N DELT f >= 1, then M = NINT(1/(DELT f))), interpolated back to
// the sample instants. The window starts full of X0^2; y = G sqrt(mean).
// Footprint 2 STORI (+0 newest index, +1 M), M + 5 STORF (+0 spacing, +1
// next instant, +2 the quantity of the previous step, +3 the last sample,
// +4 the running mean, +5.. the window). f = 0 or N < 1 in the first step
// ends the run.
void RMS1PH_WIN(int32 N, f64 f, f64 x, f64 G, f64 X0, f64& y);
// Mean of the three squares.
void RMS3PH_WIN(int32 N, f64 xa, f64 xb, f64 xc, f64 f, f64 G, f64 X0, f64& y);
// Line-to-line RMS of three node voltages (node 0: 0 V).
void RMS3PH_VLL(int32 N, int32 ss, int32 na, int32 nb, int32 nc, f64 f, f64 G, f64 X0, f64& y);

// RMS of the fundamental by correlation with a sine restarted at the zero
// crossings of the pre-filtered signal (lag T_in), smoothed by T_out. 10
// STOR (CRMS11 11). f = 0 in the first step ends the run.
f64 CRMS11(int32 ss, int32 br, f64 T_out, f64 f, f64 T_in);
f64 CRMS_NODES(int32 ss, int32 na, int32 nb, f64 T_out, f64 f, f64 T_in);
f64 CRMS_CDC(int32 ss, int32 na, int32 nb, f64 T_out, f64 f, f64 T_in);
f64 CRMS_SIGNAL(f64 x, f64 T_out, f64 f, f64 T_in);

// Recursive RMS estimate over about T (3 STOR).
f64 RMS_RECUR(f64 x, f64 T);
// sqrt((a^2 + b^2 + c^2) / 3). No slots.
f64 RMS3_INST(f64 a, f64 b, f64 c);

// The sampling clock of the windows: on a sample step j is the window index
// (1..M) and s the sample's position back within the step, else j = 0 and
// s = 0. 2 STORI, 2 STORF. f = 0 or N < 1 in the first step ends the run.
void WIN_CLOCK(int32 N, f64 f, f64& s, int32& M, int32& j);
// The sample of x at position s when j is not 0, else the last one (2 STORF).
void WIN_SAMPLE(int32 j, f64 s, f64 x, f64& z);

}  // namespace korva
