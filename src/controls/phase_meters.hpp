// Phase-angle meters and phase-locked loops of three-phase and
// single-phase signals, and the angle helpers that go with them.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Phase of a three-phase set against a reference angle turning at f (Hz):
// out = atan2 of the lagged quadrature and direct projections (degrees
// when deg is 1). start 1 starts the reference at -pi/2, otherwise at 0.
// 11 STORF (+0 the reference angle, then the q lag and the d lag), 4 STORI.
void PLL3PH(int32 deg, int32 start, f64 va, f64 vb, f64 vc, f64 T, f64 f, f64& out);

// Three-phase PLL on the arc sine of the normalised error (3 STOR: angle,
// integral, 1/VB). Frequency in Hz, angle in rad, error in degrees.
void PLL_ASIN(f64 va, f64 vb, f64 vc, f64 KP, f64 KI, f64 VB, f64 F0, f64& freq, f64& angle, f64& err);
// Three-phase PLL on the two-argument arc tangent of the error, less the
// offset; up to TIME TC the angle is also corrected directly (3 STOR).
void PLL_ATAN2(f64 va, f64 vb, f64 vc, f64 KP, f64 KI, f64 VB, f64 F0, f64 offset, f64 TC, f64& angle, f64& err,
               f64& freq);
// Run-time constants 1/T (1 when T <= 1e-20) and 2 pi F (2 RTCF).
void OMEGA_SETUP(f64 T, f64 F);
// Angles 2 to 6 each 60 degrees (pi/3) behind the one before, kept positive;
// with deg not 0 the first is converted from radians to degrees first.
void SIX_ANGLES(int32 deg, f64* angles);
// Angle between a falling zero crossing of x1 and a rising one of x2, in
// degrees at frequency F, once per arming (2 STORF, 4 STORI, 2 STOR).
void PHASE_MEAS(f64 x1, f64 x2, f64& angle, int32 enable, f64 F, int32& done);
// Valve states of a six-pulse bridge from firing crossings, and angle sums
// (6 STORF, 6 STORI, 6 STOR).
void BRIDGE_LOGIC(const f64* signals, const f64* times, f64 level, f64 F, f64& sum, f64& mean, f64& minimum);

// Phase of x against the reference A sin(phi deg + w TIME) from their zero
// crossings, in rad (10 STOR).
f64 ZC_PHASE(f64 x, f64 phi, f64 w, f64 A);
// Power-factor angle of a three-phase set (rad); V and I their RMS values.
f64 PF_ANGLE3(f64 va, f64 vb, f64 vc, f64 ia, f64 ib, f64 ic, f64& V, f64& I);

}  // namespace korva
