/*
 * Turns sampled signals into switching levels and event times. Each block takes its slots on entry
 * and passes its differences through crossing_rule, which compares them with the last step's, so a
 * skipped step would leave old values there. CROSS_PULSE and CROSS_HYST take their own slots
 * before calling CROSS_EXTRAP, and changing that order would shift the storage.
 */
#include "controls/comparators.hpp"

#include <algorithm>
#include <cmath>

namespace korva {

void ZERO_CROSS(f64 x, f64* out) {
  const int32 s = take_slots(Pool::STORF, 1, "ZERO_CROSS");
  f64 t = 0.0;
  const int32 c = crossing_rule(g_stor.STORF(s), x, t);
  out[0] = static_cast<f64>(c);
  out[1] = t;
}

void HYST_COMP(int32 L0, int32 interp, f64 x, f64 A, f64 B, f64* out) {
  const int32 i = take_slots(Pool::STORI, 1, "HYST_COMP");
  const int32 s = take_slots(Pool::STORF, 2, "HYST_COMP");
  const f64 H = std::max(A, B);
  f64 t1 = 0.0, t2 = 0.0;
  const int32 c1 = crossing_rule(g_stor.STORF(s), x - H, t1);
  const int32 c2 = crossing_rule(g_stor.STORF(s + 1), x - B, t2);
  int32& state = g_stor.STORI(i);
  if (g_run.ReadDataPass) state = L0;
  const f64 time1 = interp == 1 && c1 != 0 ? t1 : 0.0;
  f64 time = 0.0;
  // With A = 5, B = 2 and L0 = 0, x = 5 gives 1, x = 3 keeps it and x = 2 gives 0. In the band the
  // time stays 0, even when x has just fallen through A.
  if (B >= A) {
    state = x < B ? L0 : 1 - L0;
    time = time1;
  } else if (x >= A) {
    state = 1 - L0;
    time = time1;
  } else if (x <= B) {
    state = L0;
    time = interp == 1 && c2 != 0 ? t2 : 0.0;
  }
  out[0] = static_cast<f64>(state);
  out[1] = time;
}

void CROSS_EXTRAP(f64 x, f64 L, f64 P, f64 Q, f64* out) {
  const int32 s = take_slots(Pool::STORF, 4, "CROSS_EXTRAP");
  auto& F = g_stor.STORF;
  f64 t = 0.0;
  const int32 c = crossing_rule(F(s + 3), x - L, t);
  const f64 L0 = F(s), x1 = F(s + 1), x2 = F(s + 2);
  F(s) = L;
  F(s + 1) = x;
  F(s + 2) = x1;
  out[0] = static_cast<f64>(c);
  out[1] = t;
  if (g_run.ReadDataPass) return;  // no crossing in the read-data step

  const f64 e = 2.0 * x1 - x2;  // x extrapolated from the two steps before
  const f64 W = std::fabs(P - Q);
  const bool in_band = W - std::fabs(e - x) >= 0.01 * W;
  const bool u_rejected = P < e && x1 > L0 && !in_band;
  const bool U = P < e && !u_rejected;
  const bool D = u_rejected ? e < Q : e < Q && !(L0 > x1 && !in_band);
  if (!U && !D) return;
  if ((U && !D && x > L) || (D && !U && x < L)) {
    out[0] = 0.0;
    out[1] = 0.0;
    return;
  }
  // The slope of the extrapolated line is undefined when x1 = x2; the plain
  // crossing result stands then, as it does for a time that is not finite.
  if (x1 == x2) return;
  const f64 DELT = g_run.DELT;
  const f64 tb = DELT + ((U ? x1 - P : x1 - Q) * DELT) / (x1 - x2);
  // Both slope and r are negated rates, of x and of L. With DELT = 1, x2 = 6, x1 = 8, P = 9, Q =
  // -9, x = 1 and L = L0 = 5, tb is 0.5, slope 16 and tau 0.25.
  const f64 slope = D ? (Q - x) / tb : (P - x) / tb;
  const f64 r = (L0 - L) / DELT;
  const f64 tau = (x - L) / (r - slope);
  if (!std::isfinite(tau)) return;
  out[0] = 1.0;
  out[1] = tau;
}

void CROSS_PULSE(int32 enable, f64 TH, f64 P, f64 Q, f64 x, f64 L, f64* out) {
  const int32 s = take_slots(Pool::STORF, 2, "CROSS_PULSE");
  f64 r[2];
  CROSS_EXTRAP(x, L, P, Q, r);
  auto& F = g_stor.STORF;
  const f64 DELT = g_run.DELT, TIME = g_run.TIME;
  f64 time = 0.0;
  if (round_int(r[0]) == 1) {
    if (enable != 0 && !g_run.ReadDataPass) {
      time = std::max(1e-5 * DELT, r[1]);
      F(s) = 1.0;
      // The small margin keeps rounding from ending the pulse early: with TH = 3 DELT the level is
      // still 1 three steps after the start and drops in the fourth.
      F(s + 1) = TIME + 1e-6 * DELT + TH;
    }
  }
  if (F(s + 1) < TIME) F(s) = 0.0;
  out[0] = F(s);
  out[1] = time;
}

void CROSS_HYST(int32 enable, f64 P, f64 Q, f64 x1, f64 L1, f64 L2, f64 x2, f64* out) {
  const int32 s = take_slots(Pool::STORF, 1, "CROSS_HYST");
  f64& level = g_stor.STORF(s);
  if (g_run.ReadDataPass && x1 > L1) level = 1.0;
  f64 r1[2], r2[2];
  CROSS_EXTRAP(x1, L1, P, Q, r1);
  // Negating the signal and threshold makes a fall of x2 look like a rise; the band levels
  // therefore change sign and places.
  CROSS_EXTRAP(-x2, -L2, -Q, -P, r2);
  const f64 floor = 1e-5 * g_run.DELT;
  f64 time = 0.0;
  if (enable == 0) {
    level = 0.0;
  } else if (round_int(r2[0]) == 1) {
    level = 0.0;
    time = std::max(r2[1], floor);
  } else if (round_int(r1[0]) == 1) {
    level = 1.0;
    time = std::max(r1[1], floor);
  }
  out[0] = level;
  out[1] = time;
}

}  // namespace korva
