// The argument-driven induction machine: its constant block in the
// run-time configuration arrays (IMC_SETUP_LL with a line-to-line rated
// voltage, IMC_SETUP_PH with a line-to-neutral one and a rotor-leakage
// saturation option), the saturation factor of its curves, and its step,
// which drives the machine's stator and rotor phase branches as deferred
// branches with constant conductances.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Slots of the constant block and of the state blocks.
inline constexpr int32 kImcConstants = 67;
inline constexpr int32 kImcStorLL = 77;
inline constexpr int32 kImcStorPH = 78;

// m: rotor windings less one (0..3); S (MVA); V (kV, line to line); wb
// (rad/s); J (s); D; a turns ratio; Rsn, k: terminal R-C branches (per unit,
// time steps); R(1..5), X(1..12); leakage curve x, y and magnetising curve
// x, y (10 values each).
void IMC_SETUP_LL(int32 m, f64 S, f64 V, f64 wb, f64 J, f64 D, f64 a, f64 Rsn, f64 k, const f64* R, const f64* X,
                  const f64* lx, const f64* ly, const f64* mx, const f64* my);
// The same with V line to neutral; option 2 saturates the leakage of rotor
// winding 2 as well.
void IMC_SETUP_PH(int32 m, int32 option, f64 S, f64 V, f64 wb, f64 J, f64 D, f64 a, f64 Rsn, f64 k, const f64* R,
                  const f64* X, const f64* lx, const f64* ly, const f64* mx, const f64* my);

// Saturation factor at current x of the curve at RTCF(NRTCF + offset)
// (23 magnetising, 43 leakage); checks the curve in the read-data pass.
void IMC_SATFACT(f64 x, f64& factor, int32 offset);

// One step. Stator branches sa..sc and their R-C branches ca..cc; rotor
// branches ra..rc and their R-C branches qa..qc (0 = none); speed imposed
// unless mode is 0; Tl load torque.
void IMC_STEP_LL(int32 ss, int32 sa, int32 sb, int32 sc, int32 ca, int32 cb, int32 cc, int32 ra, int32 rb, int32 rc,
                 int32 qa, int32 qb, int32 qc, f64 speed, int32 mode, f64 Tl);
// The same for IMC_SETUP_PH; rotor_option 1 keeps the common part of the
// rotor injections.
void IMC_STEP_PH(int32 ss, int32 sa, int32 sb, int32 sc, int32 ca, int32 cb, int32 cc, int32 ra, int32 rb, int32 rc,
                 int32 qa, int32 qb, int32 qc, f64 speed, int32 mode, f64 Tl, int32 rotor_option);

}  // namespace korva
