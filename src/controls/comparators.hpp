// Comparators and crossing detectors: they turn the comparison of real
// signals into logic signals and report when, inside the step, the
// comparison changed. Outputs are pairs out[0] = value, out[1] = time since
// the event (0 with interpolation off or without an event). Nothing is
// reported in the read-data step; the monitored differences are only kept.
#pragma once

#include "controls/crossing.hpp"
#include "controls/slots.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// A against B (1 STORF: A - B of the previous step). Level mode (mode not 1):
// V1 while A > B, else V3. Pulse mode (mode 1): V1 in the step of a rising
// crossing, V3 in that of a falling one, V2 otherwise. The crossing time is
// given only with interp = 1. Inline: the case's modules call it some three
// hundred times a step, most of them in the profiles' selection chains.
inline void COMPARATOR(int32 interp, int32 mode, f64 A, f64 B, f64 V1, f64 V2, f64 V3, f64* out) {
  const int32 s = take_slots(Pool::STORF, 1, "COMPARATOR");
  f64 t = 0.0;
  const int32 c = crossing_rule(g_stor.STORF(s), A - B, t);
  if (mode != 1) {
    // The level test is strict: A = B gives V3 even in the step in which
    // A - B rose to exactly zero.
    out[0] = A > B ? V1 : V3;
    out[1] = c != 0 && interp == 1 ? t : 0.0;
  } else if (c != 0) {
    out[0] = c == 1 ? V1 : V3;
    out[1] = interp == 1 ? t : 0.0;
  } else {
    out[0] = V2;
    out[1] = 0.0;
  }
}
// The level test of COMPARATOR with interpolation off (mode 0, interp 0)
// for comparators whose STORF slots a module takes as one block: `monitor`
// is the comparator's slot and keeps A - B, as COMPARATOR keeps it; the
// result is the level, A > B.
inline bool COMPARATOR_LEVEL(f64& monitor, f64 A, f64 B) {
  monitor = A - B;
  return A > B;
}
// Crossings of x through zero: (1, t) rising, (-1, t) falling, else (0, 0)
// (1 STORF).
void ZERO_CROSS(f64 x, f64* out);
// Switch with a band from B to A (A > B): 1 - L0 from x >= A on, L0 from
// x <= B on, held in between; with B >= A a plain comparator against B
// (1 STORI state, 2 STORF: x - max(A, B), x - B).
void HYST_COMP(int32 L0, int32 interp, f64 x, f64 A, f64 B, f64* out);
// Crossing of x through a moving threshold L, its time refined from the
// recent slope of x and the band levels P, Q (4 STORF: L, x, x of the step
// before, x - L). Also the inner block of CROSS_PULSE and CROSS_HYST.
void CROSS_EXTRAP(f64 x, f64 L, f64 P, f64 Q, f64* out);
// A pulse of length TH started by a crossing of x through L while enabled
// (2 STORF: level, end of the pulse; then CROSS_EXTRAP's 4).
void CROSS_PULSE(int32 enable, f64 TH, f64 P, f64 Q, f64 x, f64 L, f64* out);
// Latch set by an upward crossing of x1 through L1 and cleared by a downward
// crossing of x2 through L2 (1 STORF level; then 4 + 4 for two CROSS_EXTRAP).
void CROSS_HYST(int32 enable, f64 P, f64 Q, f64 x1, f64 L1, f64 L2, f64 x2, f64* out);

}  // namespace korva
