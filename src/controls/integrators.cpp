/*
 * Advances limited integrals step by step, alone or inside PI and PID blocks, with the state held
 * between calls in slots that a block takes first. INTEG_RESET, PI_CTRL and PI_ANTIWIND share
 * integrate, which forms the new integral and leaves storing it to the caller. The _LR blocks
 * evaluate only when eval is 1 and cover the skipped steps through the step count of
 * decimated_coefficient. Anti-windup takes two forms: the PI blocks that have it write the saved
 * state back after limiting, while PID_CTRL stores its new integral only when the output lies
 * inside the limits.
 */
#include "controls/integrators.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "controls/linear_blocks.hpp"
#include "controls/slots.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {
namespace {

inline f64 time_constant(f64 T) { return std::fabs(T) < 1e-20 ? 1.0 : T; }
// HI is applied first, so LO wins if the limits are crossed.
inline f64 clamp(f64 LO, f64 HI, f64 y) { return std::max(LO, std::min(HI, y)); }

// Steps 1 to 3 of the resettable integrator on the slots at s: the new
// integral (Y0 in the read-data step, where the stored input and T are set).
f64 integrate(int32 s, int32 interp, f64 Y0, f64 Tp, f64 x, f64 tx) {
  auto& F = g_stor.STORF;
  if (g_run.ReadDataPass) {
    F(s) = x;
    F(s + 2) = Tp;
    return Y0;
  }
  const f64 DELT = g_run.DELT;
  // The two weights add up to DELT. With interp 1, DELT 50 and tx 20, the old input counts for 30
  // and the new one for 20. The old part is divided by the T of its own step, so a change of T
  // does not rescale it.
  const f64 wn = interp == 1 ? tx : DELT / 2.0;
  const f64 wo = interp == 1 ? DELT - tx : DELT / 2.0;
  return F(s + 1) + wn * x / Tp + wo * F(s) / F(s + 2);
}

// The decimated evaluation's step count n and its coefficient, recomputed
// when T moved by 1e-10 or more or n changed. counter, Tc, k and nc are the
// block's slots of the call counter, the T and n of the coefficient and the
// coefficient; coef(n) computes it.
template <typename Coef>
f64 decimated_coefficient(f64& counter, f64& Tc, f64& k, f64& nc, f64 T, Coef coef) {
  // The counter holds the skipped calls: three of them give n = 4.
  const f64 n = counter + 1.0;
  if (std::fabs(T - Tc) >= 1e-10 || n != nc) {
    k = coef(n);
    Tc = T;
    nc = n;
  }
  counter = 0.0;
  return k;
}

// Limits a PI output y to LO..HI (HI first); true where it was limited.
bool output_limited(f64& y, f64 LO, f64 HI) {
  if (y >= HI) {
    y = HI;
    return true;
  }
  if (y <= LO) {
    y = LO;
    return true;
  }
  return false;
}

// Half the span n DELT over T, to be multiplied by the sum of the old and new input. With n = 4,
// DELT = 50e-6 and T = 0.01 it is 0.01.
f64 integ_lr_coef(f64 T, f64 n) { return std::fabs(T) < 1e-20 ? 0.0 : n * g_run.DELT * 0.5 / T; }

}  // namespace

f64 INTEG_RESET(int32 interp, int32 rmode, int32 renable, f64 Y0, f64 T, f64 R, f64 LO, f64 HI, const f64* rst,
                const f64* in) {
  const int32 s = take_slots(Pool::STORF, 3, "INTEG_RESET");
  auto& F = g_stor.STORF;
  const f64 Tp = time_constant(T);
  const f64 x = in[0], tx = in[1];
  const f64 previous = g_run.ReadDataPass ? x : F(s);
  f64 y = integrate(s, interp, Y0, Tp, x, tx);
  if (renable == 1 && logic_true(rst[0])) {
    const f64 tr = rst[1];
    if (rmode != 1) {
      y = R;
    } else if (interp == 1) {
      // The integral restarts from R at tr before TIME. If the input changed after the reset, the
      // old input counts for tr - tx and the new one for tx; otherwise the new one counts for all
      // of tr.
      y = tx <= tr ? R + (previous * (tr - tx) + x * tx) / Tp : R + x * tr / Tp;
    } else {
      // Trapezoidal integral from the reset instant, the input there
      // interpolated between the two steps.
      y = R + (x + x - (x - previous) * tr / g_run.DELT) * 0.5 * tr / Tp;
    }
  }
  y = clamp(LO, HI, y);
  F(s) = x;
  // Stored after limiting, so the integral cannot wind up beyond LO or HI.
  F(s + 1) = y;
  F(s + 2) = Tp;
  return y;
}

f64 PI_CTRL(int32 interp, f64 KP, f64 T, f64 LO, f64 HI, f64 Y0, const f64* in) {
  const int32 s = take_slots(Pool::STORF, 3, "PI_CTRL");
  auto& F = g_stor.STORF;
  const f64 Tp = time_constant(T);
  const f64 z = clamp(LO, HI, integrate(s, interp, Y0, Tp, in[0], in[1]));
  F(s) = in[0];
  F(s + 1) = z;
  F(s + 2) = Tp;
  return LIMITER(LO, HI, z + KP * in[0]);
}

f64 PI_ANTIWIND(int32 interp, f64 KP, f64 T, f64 LO, f64 HI, f64 Y0, const f64* in) {
  const int32 s = take_slots(Pool::STORF, 3, "PI_ANTIWIND");
  auto& F = g_stor.STORF;
  // Saved before integrate, which overwrites the stored input in the read-data step.
  const f64 old_input = F(s), old_integral = F(s + 1);
  const f64 Tp = time_constant(T);
  const f64 z = clamp(-1e20, 1e20, integrate(s, interp, Y0, Tp, in[0], in[1]));
  f64 y = KP * in[0] + z;
  F(s) = in[0];
  F(s + 1) = z;
  F(s + 2) = Tp;
  // At a limit, input and integral go back to their values before this step, so a lasting limit
  // freezes the integral. T keeps its new value.
  if (output_limited(y, LO, HI)) {
    F(s) = old_input;
    F(s + 1) = old_integral;
  }
  return y;
}

f64 INTEGRATOR(f64 Y0, f64 LO, f64 HI, f64 T, f64 x) {
  const int32 s = take_slots(Pool::STOR, 3, "INTEGRATOR");
  auto& S = g_nodes.STOR;
  const f64 Tp = time_constant(T);
  f64 y;
  if (g_run.ReadDataPass) {
    S(s + 3) = g_run.DELT / 2.0;
    y = Y0;
    S(s + 1) = S(s + 3) * x / Tp;
  } else {
    // Slot +1 keeps the last input's half-step area, already divided by the T of that step. With
    // DELT 0.1, T 1 and x going from 2 to 3, the integral grows by 0.1 + 0.15.
    const f64 h = S(s + 3) * x / Tp;
    y = S(s + 2) + S(s + 1) + h;
    S(s + 1) = h;
  }
  y = clamp(LO, HI, y);
  S(s + 2) = y;
  return y;
}

f64 INTEG_LR(f64 R, f64 LO, f64 HI, f64 T, f64 x, int32 reset, int32 eval) {
  const int32 s = take_slots(Pool::STOR, 8, "INTEG_LR");
  auto& S = g_nodes.STOR;
  if (eval == 1) {
    // Needed on a reset too, because the call also clears the step counter.
    const f64 k =
        decimated_coefficient(S(s + 6), S(s + 3), S(s + 4), S(s + 7), T, [T](f64 n) { return integ_lr_coef(T, n); });
    const f64 y = clamp(LO, HI, reset == 1 ? R : k * (S(s + 1) + x) + S(s + 2));
    S(s + 1) = x;
    S(s + 2) = y;
    return y;
  }
  return skip_evaluation(s, x, R, reset);
}

namespace {

// The proportional part of the decimated PI blocks: new in an evaluation
// call, else the stored one (slot +9).
inline f64 proportional(int32 s, f64 KP, f64 x, int32 eval) {
  f64& P = g_nodes.STOR(s + 9);
  if (eval == 1) P = KP * x;
  return P;
}

}  // namespace

f64 PI_LR(f64 KP, f64 T, f64 LO, f64 HI, f64 R, f64 x, int32 reset, int32 eval) {
  const int32 s = take_slots(Pool::STOR, 9, "PI_LR");
  auto& S = g_nodes.STOR;
  const f64 P = proportional(s, KP, x, eval);
  if (eval == 1) {
    const f64 k =
        decimated_coefficient(S(s + 6), S(s + 3), S(s + 4), S(s + 7), T, [T](f64 n) { return integ_lr_coef(T, n); });
    // A reset stores R - P so that adding P gives R again: P = 0.3 and R = 0.8 store 0.5.
    S(s + 2) = clamp(LO, HI, reset == 1 ? R - P : k * (S(s + 1) + x) + S(s + 2));
    S(s + 1) = x;
  } else {
    S(s + 6) += 1.0;
    if (reset == 1) {
      S(s + 1) = x;
      S(s + 2) = R - P;
    }
  }
  return LIMITER(LO, HI, P + S(s + 2));
}

f64 PI_AW_LR(f64 KP, f64 T, f64 LO, f64 HI, f64 R, f64 x, int32 reset, int32 eval) {
  const int32 s = take_slots(Pool::STOR, 9, "PI_AW_LR");
  auto& S = g_nodes.STOR;
  const f64 P = proportional(s, KP, x, eval);
  // Must come before the old values are saved: if the output is then limited, the restore below
  // returns to this integral and not to the one before the reset.
  if (reset == 1 || g_run.ReadDataPass) S(s + 2) = R - P;
  const f64 old_input = S(s + 1), old_integral = S(s + 2);
  if (eval == 1) {
    const f64 k =
        decimated_coefficient(S(s + 6), S(s + 3), S(s + 4), S(s + 7), T, [T](f64 n) { return integ_lr_coef(T, n); });
    S(s + 2) = clamp(-1e20, 1e20, reset == 1 ? R - P : k * (old_input + x) + old_integral);
    S(s + 1) = x;
  } else {
    S(s + 6) += 1.0;
    if (reset == 1) S(s + 1) = x;
  }
  f64 y = P + S(s + 2);
  if (output_limited(y, LO, HI)) {
    S(s + 1) = old_input;
    S(s + 2) = old_integral;
  }
  return y;
}

f64 PID_CTRL(f64 KP, f64 KI, f64 KD, f64 TD, f64 LO, f64 HI, f64 R, f64 e, int32 reset) {
  const int32 s = take_slots(Pool::STORF, 5, "PID_CTRL");
  auto& F = g_stor.STORF;
  const f64 DELT = g_run.DELT;
  // A trial value, stored below only if the output stays inside the limits.
  const f64 Ip = F(s) + DELT / 2.0 * (KI * e + F(s + 1));
  f64 D;
  if (std::fabs(TD) <= DBL_MIN) {
    D = (KD * e - F(s + 4)) / DELT;
    // Kept current so that the filter has a derivative to continue from if TD becomes nonzero.
    F(s + 3) = (e - F(s + 2)) / DELT;
  } else {
    const f64 a = std::exp(-DELT / TD);
    F(s + 3) = F(s + 3) * a + (e - F(s + 2)) * (1.0 - a) / DELT;
    D = F(s + 3) * KD;
  }
  f64 y = KP * e + Ip + D;
  if (y >= HI) {
    y = HI;
  } else if (y <= LO) {
    y = LO;
  } else {
    F(s) = Ip;
    F(s + 1) = KI * e;
  }
  F(s + 2) = e;
  F(s + 4) = KD * e;
  // Runs after y is formed, so R enters the output from the next call on. The read-data step has
  // no branch of its own here; the integral's start value also comes through reset.
  if (reset != 0) {
    const char* outside = "Initial/Reset value is outside the specified limits.";
    if (R > HI) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, 1, outside);
      F(s) = HI;
    } else if (R < LO) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, 1, outside);
      F(s) = LO;
    } else {
      F(s) = R;
    }
    for (int32 k = 1; k <= 4; ++k) F(s + k) = 0.0;
  }
  return y;
}

}  // namespace korva
