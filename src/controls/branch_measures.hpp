// Measurements on the network solution: the voltage and current of one
// branch, the smoothed three-phase active and reactive power through three
// branches or between node pairs, the three-phase voltage from the spread
// of three node voltages, and the single-phase power meter.
//
// Called from output code they see the solution of the present step. A
// ground node (0) counts as 0 V everywhere.
#pragma once

#include <cstdlib>

#include "controls/real_pole.hpp"
#include "controls/slots.hpp"
#include "run/run_state.hpp"
#include "storage/rt_array.hpp"
#include "storage/storage.hpp"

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

namespace pq3ph3_detail {
// The voltages at the measuring end and the currents of branches |a|, |b|,
// |c| of a three-phase power block.
struct ThreePhases {
  f64 va, vb, vc, ia, ib, ic;
};

inline ThreePhases three_phases(int32 ss, int32 a, int32 b, int32 c, int32 flag) {
  const int32 aa = std::abs(a), ab = std::abs(b), ac = std::abs(c);
  const bool from = (a >= 0 && flag == 0) || (a < 0 && flag != 0);
  // The subsystem's columns of the end nodes, node voltages and currents.
  const ColumnMajor<int32> ends = column_major(from ? g_branch.IEF : g_branch.IET);
  const ColumnMajor<f64> V = column_major(g_nodes.NodeVoltage), C = column_major(g_branch.CBR);
  auto v = [&V, ss](int32 n) { return n == 0 ? 0.0 : V(n, ss); };
  return {v(ends(aa, ss)), v(ends(ab, ss)), v(ends(ac, ss)), C(aa, ss), C(ab, ss), C(ac, ss)};
}

// The active or reactive power of the phases (negated for a < 0).
inline f64 phase_power(bool reactive, const ThreePhases& x, int32 a) {
  const f64 p = reactive ? ((x.vb - x.vc) * x.ia + (x.vc - x.va) * x.ib + (x.va - x.vb) * x.ic) * 0.577350269189626
                         : x.va * x.ia + x.vb * x.ib + x.vc * x.ic;
  return a < 0 ? -p : p;
}

}  // namespace pq3ph3_detail

// PQ3PH3 in any pass but the read-data pass, inline so that the power
// blocks built on it step it in place.
[[gnu::always_inline]] inline void pq3ph3_step(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag, f64& P,
                                               f64& Q) {
  using namespace pq3ph3_detail;
  const ThreePhases x = three_phases(ss, a, b, c, endflag);
  const f64 p = phase_power(false, x, a), q = phase_power(true, x, a);
  // The two lags REAL_POLE(1.0, T, p) and REAL_POLE(1.0, T, q) of P3PH3 and
  // Q3PH3, each followed by its power slot, stepped here as REAL_POLE steps
  // them: their one time constant gives them one coefficient.
  const int32 sp = take_slots(Pool::STOR, 2, "REAL_POLE");
  take_slots(Pool::STOR, 1, "P3PH3");
  const int32 sq = take_slots(Pool::STOR, 2, "REAL_POLE");
  take_slots(Pool::STOR, 1, "Q3PH3");
  // Each block's +1 (input less output of the last step), +2 (output), +3.
  f64* const LP = &g_nodes.STOR(sp + 1);
  f64* const LQ = &g_nodes.STOR(sq + 1);
  const LagStep lag(T, g_run.DELT);
  const f64 y = lag.next(LP[0], LP[1], p), z = lag.next(LQ[0], LQ[1], q);
  LP[0] = p - y;
  LP[1] = y;
  LP[2] = p;
  LQ[0] = q - z;
  LQ[1] = z;
  LQ[2] = q;
  P = y;
  Q = z;
}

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
