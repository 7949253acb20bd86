// Surge generators: the trapezoidal surge, the double-exponential surge and
// the surge with a power-law front. Set-up routines keep the run-time
// constants in RTC slots; the step routines read them and TIME.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// 0 up to X1, a rise to Y at X2, Y up to X3, a fall to 0 at X4 (RTCL 3, RTCF 9).
void SURGE(f64 X1, f64 X2, f64 X3, f64 X4, f64 Y);
void SURGE_STEP(f64 input, f64& output);
// A k (exp(-alpha t) - exp(-beta t)) from the start time, t in microseconds
// (RTCF 5: alpha, beta, k, A, start). type -2: front and tail times P1, P2;
// -1: alpha P1 and beta P2; 1 to 7: built-in shapes; other: no output.
void SURGE_IEEE1(int32 type, int32 front, f64 P1, f64 P2, f64 A, f64 start);
void SURGE_IEEE1_STEP(f64& output);
// Power-law front of steepness S and a double-exponential tail (RTCF 9).
void SURGE2(f64 S, f64 T2, f64 T1, f64 P, f64 start);
void SURGE2_STEP(f64& output);

}  // namespace korva
