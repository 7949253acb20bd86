// Voltage sources on network branches, their set-up conversions and a few
// small helpers kept with them.
//
// The per-step sources drive the series source EBR of branches with
// sinusoidal or DC voltages. PVSRC_1P and PVSRC_3P keep a source record so
// that the network solution can evaluate the source again at an instant
// inside a step. Every routine takes its storage slots at the current
// pointers and advances them by its fixed footprint on every call.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Three-phase source on three branches. A negative branch number inverts
// that branch; a negative subsystem number selects line-to-line voltages;
// a negative w ramps the magnitude up over three periods. w in rad/s, phase
// in radians. One STOR slot.
void ESYS1(int32 ss, int32 bA, int32 bB, int32 bC, f64 E, f64 w, f64 phase);
// Three-phase source with ramp time Tr; w in rad/s, phase in radians.
void EBR3P2(int32 ss, int32 bA, int32 bB, int32 bC, f64 E, f64 w, f64 phase, f64 Tr);
// Single-phase source with ramp time Tr; dc non-zero for a DC source.
void EBR1P2(int32 ss, int32 br, f64 E, f64 w, f64 phase, f64 Tr, int32 dc);
// Single-phase source with a source record ("1PVSRC"); w in rad/s.
void PVSRC_1P(int32 ss, int32 br, f64 Tr, bool ac, f64 E, f64 w, f64 phase);
// The entry through which the case calls PVSRC_1P ("1PVSRC_ENT").
void PVSRC_1P_ENT(int32 ss, int32 br, f64 Tr, bool ac, f64 E, f64 w, f64 phase);
// Three single-phase sources 120 degrees apart, phase B lagging ("3PVSRC").
void PVSRC_3P(int32 ss, int32 bA, int32 bB, int32 bC, f64 Tr, bool ac, f64 E, f64 w, f64 phase);

// Internal voltage of a single-phase source behind an impedance from its
// terminal voltage (RMS for AC) and the power it delivers; writes the four
// reals magnitude, w, angle, last at NRTCF.
void ACSRC_EMF(int32 mode, int32 hasZ, int32 ztype, f64 V, f64 f, f64 phase, f64 R, f64 L, f64 X2, f64 P, f64 Q,
               f64 last);
// Three-phase form: V line-to-line RMS, P and Q three-phase powers.
void ACSRC3_EMF(int32 ztype, f64 V, f64 f, f64 phase, f64 R, f64 L, f64 X2, f64 P, f64 Q, f64 vscale, f64 sscale,
                f64 last);
// R-L values of a three-phase source impedance and of its parallel part.
void SOURCE3R(int32 form, int32 par, f64 a1, f64 a2, f64 b1, f64 b2, f64 f, f64& R, f64& L, f64& Rp, f64& Lp);

// Linear interpolation between two points, held outside them.
f64 RAMP_2PT(f64 x, f64 x1, f64 y1, f64 x2, f64 y2);
// Angle advanced by w (rad/s) since its last call, kept in 0..2 pi.
f64 ANGLE_STEP(f64 w);
// Advances the phase of a three-phase set by about 2 pi f DELT.
void ROT3PH_STEP(f64 a, f64 b, f64 c, f64& an, f64& bn, f64& cn, f64 f);
// Sample and hold with the given period.
f64 SAMPLE_HOLD(f64 period, f64 x);
// PI block with its integral and output held within lo..hi.
f64 PI_LIMITED(f64 Kp, f64 T, f64 lo, f64 hi, f64 y0, f64 e);

}  // namespace korva
