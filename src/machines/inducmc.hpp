// The data-file induction machine: one routine per machine and step that in
// the read-data pass reads the machine's six data records, sets up its STOR
// record (140 slots) and STORF damping record (11 slots) and enters its
// constant damping conductances into GM, and in every step integrates the
// machine in rotor d-q-0 axes and injects its currents at Norton buses.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Slots of the machine's records.
inline constexpr int32 kInducmcStor = 140;
inline constexpr int32 kInducmcStorf = 11;

// ss: subsystem; a, b, c: stator nodes; nn: star point; ra, rb, rc: rotor
// nodes (0 = not connected); speed (per unit); mode 0 torque given, 1 speed
// given (also the initial speed), other values speed given; Tm load torque;
// N rotor circuits besides the rotor winding (0..3).
void INDUCMC(int32 ss, int32 a, int32 b, int32 c, int32 nn, int32 ra, int32 rb, int32 rc, f64 speed, int32 mode,
             f64 Tm, int32 N);

// Saturation factor at current I of curve 1 (magnetising, slots 86..105 of
// the current record) or any other curve value (stator leakage, 110..129).
// Checks the curve in the read-data pass.
void IMC_SATCURVE(f64 I, f64& factor, int32 curve);

}  // namespace korva
