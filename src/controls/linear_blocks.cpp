/*
 * Evaluates lags, lead-lags, derivatives, delays, a second-order filter and a slew limiter one
 * time step at a time on state kept in storage slots. Slots are taken anew on each call, STOR
 * counted from base + 1 and STORI and STORF from the base itself, so the blocks must be called in
 * the same order in each step. The blocks without an eval flag seed their state in the read-data
 * step. Those with one compute only when it is 1, with an exponential decay over the steps since
 * the last evaluation.
 */
#include "controls/linear_blocks.hpp"

#include <cmath>

#include "controls/slots.hpp"

namespace korva {
namespace {

// Samples of a delay: min(N, T/DELT rounded), at least 1.
int32 delay_samples(f64 T, int32 N) {
  const f64 q = std::round(T / g_run.DELT);
  // The range is tested before the cast, since converting a larger double to int32 is undefined. T
  // = 1e-3 with DELT = 50e-6 asks for 20 samples; N = 8 cuts that to 8, which delay_ring then
  // spaces 125e-6 apart.
  int32 K = q >= 2147483647.0 ? 2147483647 : q <= 1.0 ? 1 : static_cast<int32>(q);
  if (N < K) K = N;
  return K < 1 ? 1 : K;
}

// The ring index kept at slot `at`, forced into first..last.
inline int32 ring_index(f64 at, int32 first, int32 last) {
  // A value outside the ring, or a NaN, fails the test and gives first, so the index cannot reach
  // another block's slots.
  const int32 k = at >= first && at <= last ? static_cast<int32>(at) : first;
  return k;
}

// The slots of a delay of K = delay_samples(T, N) samples h = T / K apart:
// s + 1 the sampling clock, s + 2 the ring index, then the ring first..last
// of K + extra samples, all x in the first pass.
struct DelayRing {
  int32 s, first, last;
  f64 h;
};
DelayRing delay_ring(f64 T, int32 N, int32 extra, const char* routine, f64 x) {
  // K is worked out again on each call, so T and N must stay the same during a run for the ring to
  // keep its bounds.
  const int32 K = delay_samples(T, N);
  const int32 s = take_slots(Pool::STOR, std::int64_t{K} + 2 + extra, routine);
  auto& S = g_nodes.STOR;
  const DelayRing d{s, s + 3, s + K + 2 + extra, T / K};
  if (g_run.ReadDataPass) {
    S(s + 1) = d.h;
    S(s + 2) = d.first;
    for (int32 k = d.first; k <= d.last; ++k) S(k) = x;
  }
  return d;
}

// Lag state update of REAL_POLE's steps 2 to 4 with gain 1: d_prev is the
// stored input minus state, y the state.
inline f64 lag_step(f64 T, f64 u, f64 d_prev, f64 y) {
  const f64 DELT = g_run.DELT, aT = std::fabs(T);
  // Long time constants use the trapezoidal rule solved for the new state: with T = 10 DELT, a is
  // 0.05 and a unit step from rest gives 0.05 / 1.05. Shorter ones hold u over the step and decay
  // exactly, so T = DELT covers 63 percent of the gap.
  if (aT > 5.0 * DELT) {
    const f64 a = 0.5 * DELT / T;
    return ((d_prev + u) * a + y) / (1.0 + a);
  }
  if (aT >= 1e-20) return y + (u - y) * (1.0 - std::exp(-DELT / T));
  return u;
}

// n of a decimated evaluation from the call counter, which it clears.
inline int32 evaluation_steps(int32& counter) {
  const int32 n = counter + 1;
  counter = 0;
  return n;
}

// Whether the coefficients of time constant T and step count n must be
// computed again against those kept (Tc, nc); they are then updated.
// The step count is kept as a real slot or an integer one (N: f64, int32).
template <class N>
inline bool coefficients_stale(f64& Tc, N& nc, f64 T, N n) {
  // The new T and n are recorded here, so a caller that gets true must compute its coefficients in
  // the same call.
  if (std::fabs(T - Tc) >= 1e-10 || n != nc) {
    Tc = T;
    nc = n;
    return true;
  }
  return false;
}

}  // namespace

f64 WASHOUT(f64 T, f64 x) {
  const int32 s = take_slots(Pool::STOR, 2, "WASHOUT");
  auto& S = g_nodes.STOR;
  if (g_run.ReadDataPass) {
    S(s + 1) = x;
    S(s + 2) = 0.0;
  }
  const f64 l = lag_step(T, x, S(s + 2), S(s + 1));
  S(s + 1) = l;
  // The output also serves as the stored input minus state that lag_step needs next time.
  S(s + 2) = x - l;
  return x - l;
}

f64 LEAD_LAG(f64 TN, f64 TD, f64 G, f64 x) {
  const int32 b = take_slots(Pool::STOR, 2, "LEAD_LAG");
  auto& S = g_nodes.STOR;
  f64& q = S(b + 1);
  f64& s = S(b + 2);
  const f64 u = G * x, DELT = g_run.DELT, aT = std::fabs(TD);
  if (g_run.ReadDataPass) {
    q = 0.0;
    // The output is a direct part TN/TD u plus this lagged part. Starting at the steady value
    // makes the first output u: TN = 2, TD = 4 and u = 8 give 4 + 4.
    s = aT < 1e-20 ? u : u * (1.0 - TN / TD);
  }
  f64 y;
  if (aT > 5.0 * DELT) {
    const f64 v = TN * u / TD;
    const f64 qn = (u - s - v) / TD;
    // The output uses the state before it is advanced, the same one that qn was formed from.
    y = s + v;
    s = s + DELT / 2.0 * (q + qn);
    q = qn;
  } else if (aT >= 1e-20) {
    const f64 w = (1.0 - TN / TD) * u;
    s = s + (w - s) * (1.0 - std::exp(-DELT / TD));
    y = s + TN * u / TD;
    q = (w - s) / TD;
  } else {
    // Without a lag, s holds the previous u, and the lead becomes a difference over one step.
    y = u + (u - s) * TN / DELT;
    q = u;
    s = u;
  }
  return y;
}

f64 DERIVATIVE(f64 G, f64 x) {
  const int32 s = take_slots(Pool::STOR, 1, "DERIVATIVE");
  f64& prev = g_nodes.STOR(s + 1);
  // The gain comes before the difference, so a change of G also appears in the output.
  const f64 u = G * x;
  if (g_run.ReadDataPass) prev = u;
  const f64 y = (u - prev) / g_run.DELT;
  prev = u;
  return y;
}

f64 DELAY_LINE(f64 T, int32 N, f64 x) {
  const DelayRing d = delay_ring(T, N, 0, "DELAY_LINE", x);
  auto& S = g_nodes.STOR;
  const int32 s = d.s, first = d.first, last = d.last;
  const f64 h = d.h;
  int32 w = ring_index(S(s + 2), first, last);
  // The oldest sample is read before x can replace it. Between sampling instants w stands still
  // and the output holds.
  const f64 y = S(w);
  if (g_run.TIME >= S(s + 1)) {
    // Advanced by h rather than set from TIME, so that lateness of one sample does not shift the
    // later ones.
    S(s + 1) += h;
    S(w) = x;
    w = w + 1 > last ? first : w + 1;
  }
  S(s + 2) = w;
  return y;
}

f64 DELAY_INTERP(f64 T, int32 N, f64 x) {
  const DelayRing d = delay_ring(T, N, 1, "DELAY_INTERP", x);
  auto& S = g_nodes.STOR;
  const int32 s = d.s, first = d.first, last = d.last;
  const f64 h = d.h;
  f64 r = S(s + 1);
  int32 w = ring_index(S(s + 2), first, last);
  const int32 next = w + 1 > last ? first : w + 1;
  // r is the time left to the next sample. With h = 4 DELT and r = DELT, the oldest sample weighs
  // 1/4 and its successor 3/4; needing both is why the ring has one extra sample.
  const f64 y = (S(w) * r + (h - r) * S(next)) / h;
  if (r <= 0.0) {
    r += h;
    S(w) = x;
    w = next;
  }
  S(s + 1) = r - g_run.DELT;
  S(s + 2) = w;
  return y;
}

f64 SECOND_ORDER(int32 sel, f64 G, f64 Z, f64 W, f64 x) {
  const int32 s = take_slots(Pool::STOR, 5, "SECOND_ORDER");
  auto& S = g_nodes.STOR;
  f64& a_prev = S(s + 1);
  f64& a = S(s + 2);
  f64& b = S(s + 3);
  f64& b_prev = S(s + 4);
  f64& C = S(s + 5);
  const f64 DELT = g_run.DELT, aW = std::fabs(W);
  if (g_run.ReadDataPass) {
    a = 0.0;
    a_prev = 0.0;
    b = G * x;
    b_prev = 0.0;
    // Set in the read-data step only, so later changes of Z do nothing and those of W act only
    // through the state updates. Z = 0.7 with DELT W = 0.01 gives 0.71.
    C = (std::fabs(Z) <= 1.0 ? Z : 0.5 / std::fabs(Z)) + DELT * aW;
  }
  const f64 e = G * x - 2.0 * C * a - b;
  f64 y;
  switch (sel) {
    case 2: y = a; break;
    case 3: y = e; break;
    case 4: y = a + b; break;
    case 5: y = b + e; break;
    case 6: y = a + e; break;
    case 7: y = b - a; break;
    case 8: y = b - e; break;
    case 9: y = a - e; break;
    default: y = b; break;
  }
  // Both updates start from the present values: a integrates W e, and b integrates W a. bn must
  // use a before it is overwritten.
  const f64 an = 1.333333 * a - 0.3333333 * a_prev + 0.6666667 * DELT * aW * e;
  const f64 bn = 1.333333 * b - 0.333333 * b_prev + 0.6666667 * DELT * aW * a;
  a_prev = a;
  a = an;
  b_prev = b;
  b = bn;
  return y;
}

f64 SLEW_LIMIT(f64 RU, f64 RD, f64 x) {
  const int32 s = take_slots(Pool::STOR, 3, "SLEW_LIMIT");
  auto& S = g_nodes.STOR;
  f64& y = S(s + 3);
  if (g_run.ReadDataPass) {
    // The rates become steps per call once, so later changes of RU and RD have no effect. RU = 10
    // and DELT = 0.01 allow a rise of 0.1 a step.
    S(s + 1) = RU * g_run.DELT;
    S(s + 2) = RD * g_run.DELT;
    y = x;
    return y;
  }
  const f64 up = S(s + 1), down = S(s + 2);
  const f64 d = x - y;
  if (d < 0.0 && std::fabs(d) > down)
    y -= down;
  else if (d >= 0.0 && d > up)
    y += up;
  else
    y = x;
  return y;
}

namespace {

// e and c of DERIV_LAG_LR and LEAD_LAG_LR on slots +4, +5 for T and n.
void lag_lr_coefficients(int32 s, f64 T, f64 n) {
  auto& S = g_nodes.STOR;
  if (!coefficients_stale(S(s + 3), S(s + 7), T, n)) return;
  const f64 DELT = g_run.DELT;
  // Keeps the divisor at DELT or more in magnitude, so T = 0 needs no branch.
  const f64 Tpp = std::fabs(T) >= DELT ? T : DELT;
  const f64 c = 1.0 / Tpp;
  S(s + 5) = c;
  S(s + 4) = std::exp(-n * DELT * c);
}

}  // namespace

f64 DERIV_LAG_LR(f64 G, f64 T, f64 x, f64 R, int32 reset, int32 eval) {
  const int32 s = take_slots(Pool::STOR, 8, "DERIV_LAG_LR");
  auto& S = g_nodes.STOR;
  if (eval == 1) {
    const f64 n = S(s + 6) + 1.0;
    S(s + 6) = 0.0;
    lag_lr_coefficients(s, T, n);
    const f64 e = S(s + 4), c = S(s + 5);
    // A change of x adds G/T times that change, and the sum then decays over the n steps.
    const f64 y = reset == 1 ? R : (c * G * (x - S(s + 1)) + S(s + 2)) * e;
    S(s + 1) = x;
    S(s + 2) = y;
    return y;
  }
  return skip_evaluation(s, x, R, reset);
}

f64 LEAD_LAG_LR(f64 TN, f64 TD, f64 G, f64 x, f64 R, int32 reset, int32 eval) {
  const int32 s = take_slots(Pool::STOR, 8, "LEAD_LAG_LR");
  auto& S = g_nodes.STOR;
  if (eval == 1) {
    const f64 n = S(s + 6) + 1.0;
    S(s + 6) = 0.0;
    lag_lr_coefficients(s, TD, n);
    const f64 e = S(s + 4), c = S(s + 5);
    if (reset == 1) {
      S(s + 2) = R;
      // This is the input that would hold the output at R, so an x equal to R / G keeps it there
      // at the next evaluation.
      S(s + 1) = std::fabs(G) < 1e-10 ? 0.0 : R / G;
    } else {
      S(s + 2) = (G * TN * c * (x - S(s + 1)) + S(s + 2)) * e + (1.0 - e) * G * x;
      S(s + 1) = x;
    }
    return S(s + 2);
  }
  return skip_evaluation(s, x, R, reset);
}

namespace {

enum class LagKind { Pole, Washout, LeadLag };

// The three decimated lags with limits. Slots: STORI +0 call counter, +1 n
// of the coefficients; STORF +0 input at the last evaluation, +1 state,
// +2 time constant of the coefficients, +3 e, then (lead-lag) +4 c, and the
// output last.
template <LagKind kind>
f64 limited_lag(int32 reset, int32 eval, int32 lim, f64 TN, f64 T, f64 G, f64 x, f64 R, f64 LO, f64 HI,
                const char* name) {
  constexpr int32 nf = kind == LagKind::LeadLag ? 6 : 5;
  const int32 i = take_slots(Pool::STORI, 2, name);
  const int32 f = take_slots(Pool::STORF, nf, name);
  auto& F = g_stor.STORF;
  auto& I = g_stor.STORI;
  f64& s = F(f + 1);
  f64& out = F(f + nf - 1);
  // The state is kept without the gain while R and the limits apply to the output, so they are
  // divided by G; a G of about zero gives a zero state.
  const f64 invG = std::fabs(G) <= 1e-38 ? 0.0 : 1.0 / G;
  const bool first = g_run.ReadDataPass;
  // The stored input is left alone here, so the next evaluation sees the whole change of x since
  // the last one.
  if (eval != 1) {
    if (reset != 0) {
      s = invG * (lim != 0 ? LIMITER(LO, HI, R) : R);
      out = G * s;
    } else if (first) {
      if constexpr (kind == LagKind::Washout) {
        out = G * (lim != 0 ? LIMITER(LO, HI, 0.0) * invG : 0.0);
      } else {
        s = invG * (lim != 0 ? LIMITER(LO, HI, G * x) : G * x);
        out = G * s;
      }
    }
    I(i) += 1;
    return out;
  }
  const int32 n = evaluation_steps(I(i));
  if (coefficients_stale(F(f + 2), I(i + 1), T, n)) {
    const f64 span = n * g_run.DELT;
    if constexpr (kind == LagKind::LeadLag) {
      if (std::fabs(T) >= 1e-20) {
        F(f + 3) = std::exp(-span / T);
        F(f + 4) = F(f + 3) / T;
      } else {
        F(f + 3) = 0.0;
        // With T about zero the lead term becomes TN times the mean slope of x over the span.
        F(f + 4) = 1.0 / span;
      }
    } else {
      F(f + 3) = std::fabs(T) < 1e-20 ? 0.0 : std::exp(-span / T);
    }
  }
  const f64 e = F(f + 3);
  if (reset != 0) {
    s = invG * R;
  } else if (first) {
    s = kind == LagKind::Washout ? 0.0 : invG * G * x;
  } else if constexpr (kind == LagKind::Pole) {
    s = s * e + (1.0 - e) * x;
  } else if constexpr (kind == LagKind::Washout) {
    s = (x - F(f) + s) * e;
  } else {
    s = s * e + (1.0 - e) * x + F(f + 4) * TN * (x - F(f));
  }
  // Limiting the state itself, not just the output, keeps it from winding up.
  if (lim != 0) s = invG * LIMITER(LO, HI, G * s);
  F(f) = x;
  out = G * s;
  return out;
}

}  // namespace

f64 real_pole_lr_limited(int32 reset, int32 eval, int32 lim, f64 G, f64 T, f64 x, f64 R, f64 LO, f64 HI) {
  return limited_lag<LagKind::Pole>(reset, eval, lim, 0.0, T, G, x, R, LO, HI, "REAL_POLE_LR");
}

f64 WASHOUT_LR(int32 reset, int32 eval, int32 lim, f64 G, f64 T, f64 x, f64 R, f64 LO, f64 HI) {
  return limited_lag<LagKind::Washout>(reset, eval, lim, 0.0, T, G, x, R, LO, HI, "WASHOUT_LR");
}

f64 LEADLAG_LIM(int32 reset, int32 eval, int32 lim, f64 TN, f64 TD, f64 G, f64 x, f64 R, f64 LO, f64 HI) {
  return limited_lag<LagKind::LeadLag>(reset, eval, lim, TN, TD, G, x, R, LO, HI, "LEADLAG_LIM");
}

}  // namespace korva
