// Logic, timer and signal functions for case code and meters. Most of them
// watch a signal for zero crossings and report, besides the logic result, the
// time from the crossing (found by linear interpolation between the previous
// and the present sample) to the present time TIME, 0 to DELT.
//
// Every call takes a fixed count of slots at the running storage pointers:
// k slots of STOR are STOR(NEXC + 1 .. NEXC + k), then NEXC advances by k;
// k slots of STORF (STORI) are STORF(NSTORF .. NSTORF + k - 1), then NSTORF
// (NSTORI) advances by k. Two-value outputs `out` hold out[0] = the value,
// out[1] = the event time.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Switch-on pulse of the given width, started by an upward crossing of x
// while enable is non-zero (1 STOR, 2 STORF). Obsolete form: prints a notice.
f64 SONON3(f64 x, f64 width, int32 enable, f64& t);
void KORVA_SONON(f64 a, f64 b, f64 width, int32 enable, f64* out);

// Latch turned on by an upward crossing of xon and off by one of xoff
// (2 STOR, 1 STORF). Obsolete form: prints a notice.
f64 BINON3(f64 xon, f64 xoff, int32 enable, f64& t);
void KORVA_BINON(f64 a1, f64 a2, f64 b1, f64 b2, int32 enable, f64* out);

// Total harmonic distortion of h[1..n-1] against the fundamental h[0];
// p receives the per-unit (percent >= 1: percent) harmonic magnitudes.
f64 HARM_THD(int32 n, int32 percent, const f64* h, f64* p);

// Zero-crossing detector: +1 upward, -1 downward, 0 none (1 STOR).
int32 ZCD_FLAG(f64 x);
void KORVA_ZCD(f64 x, f64* out);
// Obsolete form of KORVA_ZCD: prints a notice.
int32 IZCD1(f64 x, f64& t);

// 1 while a pulse started (and restarted) by trigger > 0 lasts (2 STOR).
int32 PULSE_LEVEL(int32 trigger, f64 width);
// 1 when a = b = 0 or both a > 0 and b > 0.
int32 LOGIC_EQV(int32 a, int32 b);
// 1 for width after each rising edge of the trigger (3 STOR).
int32 PULSE_EDGE(int32 trigger, f64 width);
// Clocked set-reset flip-flop with asynchronous preset and clear (2 STOR).
void FLIPFLOP_SR(int32 S, int32 R, int32 PRE, int32 CLR, int32 CLK, int32& Q, int32& QN);
// 1 once the enable has been on for the period (1 STOR).
int32 ON_TIMER(int32 enable, f64 period);
// The larger of a x b and c x d.
int32 MAX_PRODUCT(int32 a, int32 b, int32 c, int32 d);
// First-order lag of x with time constant T, limited to [lo, hi] (2 STOR).
f64 LAG_LIMITED(f64 x, f64 T, f64 lo, f64 hi);
// Output turned on dOn after on > 0 and off dOff after off > 0 (1 STORI, 1 STORF).
void DELAY_SWITCH(int32 on, int32 off, f64 dOn, f64 dOff, int32 init, int32& out);
// Exclusive-or of a > 0 and b > 0, signed +1 when a opened it, -1 when b did (3 STOR).
void XOR_INTERP(f64 a, f64 b, f64& out);

}  // namespace korva
