// RMS meters. The window meters share one sampling and window mechanism;
// the correlation meters share one step; they differ in what they sample.
#include "controls/rms_meters.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "controls/slots.hpp"
#include "input/component_checks.hpp"
#include "input/snapshot_io.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

inline f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

std::string number_text(f64 v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The first-step checks of a window: f = 0 or N < 1 make the window size a
// division by zero.
void check_window(const char* routine, int32 N, f64 f) {
  const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
  bool bad = false;
  if (N < 1) {
    COMP_MESSAGE(id1, id2, 2, 1, std::string(routine) + " - Samples per period must be at least 1 (N = " +
                                      std::to_string(N) + ").");
    bad = true;
  }
  if (f == 0.0 || f != f) {
    COMP_MESSAGE(id1, id2, 2, 1, std::string(routine) + " - Frequency must not be zero (f = " + number_text(f) + ").");
    bad = true;
  }
  if (bad) ABNORMAL_END(routine, 0);
}

// Sample spacing and window length of N samples per period of f.
void window_size(int32 N, f64 f, f64& spacing, int32& M) {
  const f64 DELT = g_run.DELT;
  if (DELT * f * N < 1.0) {
    spacing = 1.0 / (N * f);
    M = N;
  } else {
    spacing = DELT;
    // A period shorter than half a step would round to an empty window.
    M = std::max(1, round_int(1.0 / (DELT * f)));
  }
}

// The read-data pass of a window meter with its STORI at I: checks N and
// f, fixes M in STORI +1 and returns the sample spacing.
[[gnu::noinline, gnu::cold]] f64 window_setup(const char* routine, int32 N, f64 f, int32 I) {
  check_window(routine, N, f);
  f64 spacing = 0.0;
  int32 m;
  window_size(N, f, spacing, m);
  g_stor.STORI(I + 1) = m;
  return spacing;
}

// The first step of a run from a snapshot: the window's sample count and
// newest index that the snapshot restored index the window, so a damaged
// file must not reach it. M is 1 to N whatever the frequency (see
// window_size), the index 0 (no sample yet) to M.
[[gnu::noinline, gnu::cold]] void window_restored(const char* routine, int32 N, int32 I) {
  const int32 index = g_stor.STORI(I), M = g_stor.STORI(I + 1);
  if (M < 1 || M > std::max(N, 1))
    snap::restored_state_damaged(routine, "!STORI:", I + 1, M,
                                 "its window's sample count, 1 to " + std::to_string(std::max(N, 1)));
  if (index < 0 || index > M)
    snap::restored_state_damaged(routine, "!STORI:", I, index,
                                 "the index of its newest sample, 0 to " + std::to_string(M));
}

// The window of M samples at STORF F + 5 .. and the running mean, full of
// X0^2 (the read-data pass).
[[gnu::noinline, gnu::cold]] void window_fill(int32 F, int32 M, f64 X0) {
  for (int32 k = 4; k <= 4 + M; ++k) g_stor.STORF(F + k) = X0 * X0;
}

// The root of a mean above 0, as std::sqrt gives it, without the library
// call that std::sqrt keeps for a negative argument.
inline f64 root_of_positive(f64 x) { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x))); }

// One step of a window meter on the present quantity q; `square` squares
// the interpolated value (the one-signal meter interpolates x itself).
// kFirst: the first step of a run, which sets the window up in the
// read-data pass and checks a restored one otherwise; the other steps take
// the form without either.
template <bool kFirst>
[[gnu::always_inline]] inline void window_body(const char* routine, int32 N, f64 f, f64 q, bool square, f64 G, f64 X0,
                                               f64& y) {
  const bool first = kFirst && g_run.ReadDataPass;
  const int32 I = take_slots(Pool::STORI, 2, routine);
  const f64 spacing = first ? window_setup(routine, N, f, I) : 0.0;
  if (kFirst && g_run.FirstStep && !first) window_restored(routine, N, I);
  // SI[0] the newest index, SI[1] M, fixed in the first step and carried by
  // the snapshot.
  int32* const SI = &g_stor.STORI(I);
  const int32 M = SI[1];
  const int32 F = take_slots(Pool::STORF, std::int64_t{M} + 5, routine);
  // SF[k] is STORF +k: the spacing, the next instant, the quantity of the
  // previous step, the last sample, the running mean, the window.
  f64* const SF = &g_stor.STORF(F);
  if (first) SF[0] = spacing;
  const f64 TIME = g_run.TIME;
  bool sampled = false;
  int32 index = SI[0];
  if (TIME >= SF[1]) {
    const f64 ts = SF[1];
    const f64 w = (TIME - ts) / g_run.DELT;
    SF[1] = ts + SF[0];
    index = index + 1;
    if (index > M) index -= M;
    SI[0] = index;
    SF[3] = q + w * (SF[2] - q);
    sampled = true;
  }
  SF[2] = q;
  if (first && M >= 0) window_fill(F, M, X0);
  f64 mean = SF[4];
  if (sampled) {
    const f64 z = SF[3];
    const f64 s_new = square ? z * z : z;
    f64& slot = SF[4 + index];
    mean = (M * mean - slot + s_new) / M;
    slot = s_new;
    SF[4] = mean;
  }
  y = mean > 0.0 ? root_of_positive(mean) * G : 0.0;
}

[[gnu::noinline, gnu::cold]] void window_step_first(const char* routine, int32 N, f64 f, f64 q, bool square, f64 G,
                                                   f64 X0, f64& y) {
  window_body<true>(routine, N, f, q, square, G, X0, y);
}

[[gnu::always_inline]] inline void window_step(const char* routine, int32 N, f64 f, f64 q, bool square, f64 G, f64 X0,
                                                f64& y) {
  if (g_run.FirstStep || g_run.ReadDataPass) return window_step_first(routine, N, f, q, square, G, X0, y);
  window_body<false>(routine, N, f, q, square, G, X0, y);
}

// One step of a correlation meter on x; n is the footprint (10 or 11).
f64 crms_step(const char* routine, int32 n, f64 x, f64 T_out, f64 f, f64 T_in) {
  const int32 s = take_slots(Pool::STOR, n, routine);
  auto& S = g_nodes.STOR;
  if (g_run.ReadDataPass) {
    if (f == 0.0 || f != f) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                   std::string(routine) + " - Frequency must not be zero (f = " + number_text(f) + ").");
      ABNORMAL_END(routine, 0);
    }
    // The sign of the reference starts at +1 in a fresh run.
    if (S(s + 3) == 0.0) S(s + 3) = 1.0;
  }
  const f64 DELT = g_run.DELT, TIME = g_run.TIME;
  const f64 a_in = DELT / std::max(DELT, T_in);
  const f64 a_out = DELT / std::max(DELT, T_out);
  const f64 u = S(s + 10);
  const f64 u_new = u + a_in * (x - u);
  f64 t0 = S(s + 2), sigma = S(s + 3);
  f64 Axs = S(s + 4), Ass = S(s + 5), Bxs = S(s + 6), Bss = S(s + 7);
  if ((u_new >= 0.0) != (u >= 0.0) && TIME > t0 + (1.0 / f) * 0.4166666666666667) {
    sigma = -sigma;
    t0 = TIME;
    Axs = Bxs;
    Ass = Bss;
    Bxs = Bss = 0.0;
  }
  const f64 r = sigma * std::sin(6.283185307179586 * f * (TIME - t0));
  Axs = (Axs + x * r) * 0.995;
  Ass = (Ass + r * r) * 0.995;
  Bxs = (Bxs + x * r) * 0.995;
  Bss = (Bss + r * r) * 0.995;
  f64 est = S(s + 8);
  if (Ass >= 0.001) est = Axs / Ass * 0.707106781186548;
  f64 y = S(s + 9);
  if (TIME >= (1.0 / f) * 0.08333333333333333)
    y = y + a_out * (est - y);
  else
    y = 0.0;
  S(s + 1) = x;
  S(s + 2) = t0;
  S(s + 3) = sigma;
  S(s + 4) = Axs;
  S(s + 5) = Ass;
  S(s + 6) = Bxs;
  S(s + 7) = Bss;
  S(s + 8) = est;
  S(s + 9) = y;
  S(s + 10) = u_new;
  if (n == 11) S(s + 11) = x;
  return std::fabs(y);
}

}  // namespace

void RMS1PH_WIN(int32 N, f64 f, f64 x, f64 G, f64 X0, f64& y) { window_step("RMS1PH_WIN", N, f, x, true, G, X0, y); }

void RMS3PH_WIN(int32 N, f64 xa, f64 xb, f64 xc, f64 f, f64 G, f64 X0, f64& y) {
  const f64 s = (xa * xa + xb * xb + xc * xc) * 0.333333333333333;
  window_step("RMS3PH_WIN", N, f, s, false, G, X0, y);
}

void RMS3PH_VLL(int32 N, int32 ss, int32 na, int32 nb, int32 nc, f64 f, f64 G, f64 X0, f64& y) {
  const ColumnMajor<f64> V = column_major(g_nodes.NodeVoltage);
  auto v = [&V, ss](int32 n) { return n == 0 ? 0.0 : V(n, ss); };
  const f64 va = v(na), vb = v(nb), vc = v(nc);
  const f64 ab = va - vb, bc = vb - vc, ca = vc - va;
  const f64 s = (ab * ab + bc * bc + ca * ca) * 0.333333333333333;
  window_step("RMS3PH_VLL", N, f, s, false, G, X0, y);
}

f64 CRMS11(int32 ss, int32 br, f64 T_out, f64 f, f64 T_in) {
  if (g_run.ReadDataPass) CHKZEROBR("CRMS11      ", br, ss);
  return crms_step("CRMS11", 11, g_branch.CBR(br, ss), T_out, f, T_in);
}

f64 CRMS_NODES(int32 ss, int32 na, int32 nb, f64 T_out, f64 f, f64 T_in) {
  return crms_step("CRMS_NODES", 10, node_v(na, ss) - node_v(nb, ss), T_out, f, T_in);
}

f64 CRMS_CDC(int32 ss, int32 na, int32 nb, f64 T_out, f64 f, f64 T_in) {
  return crms_step("CRMS_CDC", 10, CDC(na, nb, ss), T_out, f, T_in);
}

f64 CRMS_SIGNAL(f64 x, f64 T_out, f64 f, f64 T_in) { return crms_step("CRMS_SIGNAL", 10, x, T_out, f, T_in); }

f64 RMS_RECUR(f64 x, f64 T) {
  const int32 s = take_slots(Pool::STOR, 3, "RMS_RECUR");
  const f64 a = g_run.DELT / std::max(g_run.DELT, T);
  const f64 yp = g_nodes.STOR(s + 1);
  const f64 y = (std::sqrt(yp * yp + 4.0 * (1.0 + a) * a * x * x) + yp) * 0.5 / (1.0 + a);
  g_nodes.STOR(s + 1) = y;
  return y;
}

f64 RMS3_INST(f64 a, f64 b, f64 c) { return std::sqrt((a * a + b * b + c * c) * 0.333333333333333); }

void WIN_CLOCK(int32 N, f64 f, f64& s, int32& M, int32& j) {
  const int32 I = take_slots(Pool::STORI, 2, "WIN_CLOCK");
  const int32 F = take_slots(Pool::STORF, 2, "WIN_CLOCK");
  auto& SI = g_stor.STORI;
  auto& SF = g_stor.STORF;
  if (g_run.ReadDataPass) {
    check_window("WIN_CLOCK", N, f);
    f64 spacing;
    int32 m;
    window_size(N, f, spacing, m);
    SF(F) = spacing;
    SI(I + 1) = m;
  }
  M = SI(I + 1);
  const f64 TIME = g_run.TIME;
  if (TIME >= SF(F + 1)) {
    s = (TIME - SF(F + 1)) / g_run.DELT;
    SF(F + 1) = SF(F + 1) + SF(F);
    int32 k = SI(I) + 1;
    if (k > M) k -= M;
    SI(I) = k;
    j = k;
  } else {
    j = 0;
    s = 0.0;
  }
}

void WIN_SAMPLE(int32 j, f64 s, f64 x, f64& z) {
  const int32 F = take_slots(Pool::STORF, 2, "WIN_SAMPLE");
  auto& SF = g_stor.STORF;
  if (j != 0) {
    z = (SF(F) - x) * s + x;
    SF(F + 1) = z;
  } else {
    z = SF(F + 1);
  }
  SF(F) = x;
}

}  // namespace korva
