// Measurements on the network solution: the voltage and current of one
// branch, the smoothed three-phase active and reactive power through three
// branches or between node pairs, the three-phase voltage from the spread
// of three node voltages, and the single-phase power meter.
//
// Called from output code they see the solution of the present step. A
// ground node (0) counts as 0 V everywhere.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Voltage across branch br of subsystem ss: from-node minus to-node. No slots.
f64 BR_VOLTAGE(int32 ss, int32 br);
// Current of branch br of subsystem ss. No slots.
f64 BR_CBR(int32 ss, int32 br);

// Smoothed three-phase active and reactive power through branches a, b, c
// (only their magnitudes address the branches; a negative a negates the
// power and swaps the measuring end). The voltages are taken at the
// from-nodes when a > 0 and endflag is 0 or a < 0 and endflag is not 0,
// otherwise at the to-nodes. 3 STOR: +1, +2 the lag, +3 the unsmoothed
// power of the step.
f64 P3PH3(int32 ss, int32 b1, int32 b2, int32 b3, f64 T, int32 endflag);
f64 Q3PH3(int32 ss, int32 b1, int32 b2, int32 b3, f64 T, int32 endflag);
// P3PH3 and then Q3PH3 on the same branches and end (their 6 STOR in that
// order), reading the branches once.
void PQ3PH3(int32 ss, int32 b1, int32 b2, int32 b3, f64 T, int32 endflag, f64& P, f64& Q);

// 0.7407 (max - min) of three node voltages, smoothed (2 STOR).
f64 VRECT3PH(int32 ss, int32 na, int32 nb, int32 nc, f64 T);

// Smoothed three-phase power from the voltages of nodes na, nb, nc and the
// currents towards ma, mb, mc (any of them 0: the negated currents to
// ground). 2 STOR. A measured node of 0 ends the run (messages 421, 420).
f64 P3PH2(int32 ss, int32 na, int32 nb, int32 nc, int32 ma, int32 mb, int32 mc, f64 T);
f64 Q3PH2(int32 ss, int32 na, int32 nb, int32 nc, int32 ma, int32 mb, int32 mc, f64 T);

// Single-phase active and reactive power from a node voltage and a branch
// current (negated for a negative branch number): P in STORF+0, Q in
// STORF+1. 13 STOR, 2 STORF.
void PQVI1PH(int32 ss, int32 node, int32 branch, f64 T);

}  // namespace korva
