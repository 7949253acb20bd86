// Transport delay: the input as it was a fixed time T earlier, from a ring
// of at most `maximum` samples taken every dt = T/N (N = T/DELT rounded, or
// truncated in the interpolating mode, and at most the maximum). The set-up
// routine of the dynamics-begin chain writes the run-time constants that the
// n-th step routine call reads.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up (2 RTCF: dt, initial value; 2 RTCI: N, initial flag; 1 RTCL:
// interpolating). mode > 0 interpolates; initial flag 0 fills the ring with
// the first input, other values with the initial value.
void TDELAY_INIT(int32 mode, int32 maximum, int32 initial_flag, f64 delay, f64 initial);
// Step (1 + M STORF: sampling clock, ring of M = N, N + 1 interpolating, or
// 1; 2 STORI: absolute STORF index of the oldest sample, samples taken;
// the set-up's RTC slots).
void TDELAY(f64 input, f64& output);
// The same delay without an initial value: the ring starts as its slots are
// (1 RTCF, 1 RTCI, 1 RTCL).
void TDELAY2_INIT(int32 mode, int32 maximum, f64 delay);
// Step of the second form (1 + M STORF, 1 STORI, the set-up's RTC slots).
void TDELAY2(f64 input, f64& output);

}  // namespace korva
