// Linear single-input blocks, delays and the hard limiter. Time constants
// of magnitude up to 5 DELT use the exact step for an input held over the
// step, longer ones the trapezoidal rule; the decimated forms (_LR,
// LEADLAG_LIM) compute only in calls whose evaluation flag is 1, over the
// n DELT since their last evaluation, and keep their coefficients until the
// time constant moves by 1e-10 or n changes.
#pragma once

#include <cmath>

#include "controls/real_pole.hpp"
#include "controls/slots.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// HI when x > HI, otherwise max(LO, x), which takes the number of the two:
// a NaN input gives LO.
inline f64 LIMITER(f64 LO, f64 HI, f64 x) {
  if (x > HI) return HI;
  return LO > x || x != x ? LO : x;
}

// sT/(1 + sT) of x (2 STOR: lag state, input minus lag state).
f64 WASHOUT(f64 T, f64 x);
// G (1 + s TN)/(1 + s TD) of x (2 STOR: derivative state, lag state).
f64 LEAD_LAG(f64 TN, f64 TD, f64 G, f64 x);
// Backward difference of G x (1 STOR); 0 in the read-data step.
f64 DERIVATIVE(f64 G, f64 x);
// Delay T with K = min(N, T/DELT rounded) samples, at least 1, taken every
// T/K (K + 2 STOR: next sampling instant, index of the oldest sample, ring).
f64 DELAY_LINE(f64 T, int32 N, f64 x);
// The same with linear interpolation between the two oldest samples
// (K + 3 STOR: time to the next sample, index of the oldest, ring of K + 1).
f64 DELAY_INTERP(f64 T, int32 N, f64 x);
// Second-order filter b''/W^2 + 2 C b'/W + b = G x by the two-step backward
// formula; sel picks the output (1 or other b, 2 a, 3 e, 4 a + b, 5 b + e,
// 6 a + e, 7 b - a, 8 b - e, 9 a - e) (5 STOR).
f64 SECOND_ORDER(int32 sel, f64 G, f64 Z, f64 W, f64 x);
// Rise and fall limited at RU and RD per second, fixed in the read-data
// step (3 STOR).
f64 SLEW_LIMIT(f64 RU, f64 RD, f64 x);
// Decimated G s/(1 + sT) with reset (8 STOR).
f64 DERIV_LAG_LR(f64 G, f64 T, f64 x, f64 R, int32 reset, int32 eval);
// Decimated G (1 + s TN)/(1 + s TD) with reset (8 STOR).
f64 LEAD_LAG_LR(f64 TN, f64 TD, f64 G, f64 x, f64 R, int32 reset, int32 eval);
// REAL_POLE_LR (below) of gain 1 evaluated in every call, without reset or limits
// (the meters' and the frequency trackers' smoothing): its steps for that
// case alone, with the same slots and the same values. With G = 1 the state
// is the output: 1/G and G times the state are exact. Inline, so that a
// meter that takes it for a known case steps it in place.
[[gnu::always_inline]] inline f64 unit_pole_every_call(f64 T, f64 x) {
  const int32 i = take_slots(Pool::STORI, 2, "REAL_POLE_LR");
  const int32 f = take_slots(Pool::STORF, 5, "REAL_POLE_LR");
  f64* const F = &g_stor.STORF(f);
  int32* const I = &g_stor.STORI(i);
  // The calls since the last evaluation (here always one), and the
  // coefficient made again when T moves by 1e-10 or that count changes.
  const int32 n = I[0] + 1;
  I[0] = 0;
  if (std::fabs(T - F[2]) >= 1e-10 || n != I[1]) {
    F[2] = T;
    I[1] = n;
    F[3] = std::fabs(T) < 1e-20 ? 0.0 : std::exp(-(n * g_run.DELT) / T);
  }
  const f64 e = F[3];
  const f64 s = g_run.ReadDataPass ? x : F[1] * e + (1.0 - e) * x;
  F[1] = s;
  F[0] = x;
  F[4] = s;
  return s;
}
// REAL_POLE_LR below for any arguments.
f64 real_pole_lr_limited(int32 reset, int32 eval, int32 lim, f64 G, f64 T, f64 x, f64 R, f64 LO, f64 HI);
// Decimated G/(1 + sT) with reset and optional limits (2 STORI: call
// counter, n of the coefficient; 5 STORF: input at the last evaluation,
// state s = output / G, T of the coefficient, coefficient, output). Inline,
// so that a caller's lag of gain 1 evaluated in every call without reset or
// limits steps in place.
inline f64 REAL_POLE_LR(int32 reset, int32 eval, int32 lim, f64 G, f64 T, f64 x, f64 R, f64 LO, f64 HI) {
  if (reset == 0 && eval == 1 && lim == 0 && G == 1.0) return unit_pole_every_call(T, x);
  return real_pole_lr_limited(reset, eval, lim, G, T, x, R, LO, HI);
}
// Decimated G sT/(1 + sT), slots as REAL_POLE_LR.
f64 WASHOUT_LR(int32 reset, int32 eval, int32 lim, f64 G, f64 T, f64 x, f64 R, f64 LO, f64 HI);
// Decimated G (1 + s TN)/(1 + s TD) with limits (2 STORI; 6 STORF: input,
// state, TD of the coefficients, e, c, output).
f64 LEADLAG_LIM(int32 reset, int32 eval, int32 lim, f64 TN, f64 TD, f64 G, f64 x, f64 R, f64 LO, f64 HI);

}  // namespace korva
