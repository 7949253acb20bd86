/*
 * ENVMON_SETUP packs the curve choice, counts, margin and curve points into the run-time
 * configuration, and ENVMON_STEP reads them back by the same offsets, so the two layouts must
 * change together. Each phase keeps an armed flag in STORI and a start time and its last curve
 * values in STORF. While a phase is armed, the enabled curves are evaluated at the elapsed time,
 * compared with the signal's magnitude and copied out with both signs.
 */
#include "components/envelope.hpp"

#include <cmath>

#include "network/net_arrays.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
// Two-value curve (t1, u1).
inline f64 curve2(f64 t, f64 t1, f64 u1) { return t <= t1 ? u1 * t / t1 : u1; }
}  // namespace

// With points (1, 2) and (3, 6), t = 0.5 gives 1, t = 2 gives 4 and t = 5 holds 6.
f64 ENV_CURVE(f64 t, f64 t1, f64 u1, f64 t2, f64 u2) {
  if (t <= t1) return u1 * t / t1;
  if (t >= t2) return u2;
  return u1 + (u2 - u1) * (t - t1) / (t2 - t1);
}

void ENVMON_SETUP(int32 type, int32 n2p, int32 n4p, f64 margin, const f64* A, const f64* B, const f64* C) {
  const int32 l = g_ptrs.NRTCL, q = g_ptrs.NRTCI, p = g_ptrs.NRTCF;
  // Types 2 and 3 can enable both the four fixed curves and the user curves; type 6 uses just the
  // first point of A.
  if (type >= 2 && type <= 5) g_stor.RTCL(l) = kTrue;
  if (type < 4 && n2p + n4p > 0) g_stor.RTCL(l + 1) = kTrue;
  if (type == 6) g_stor.RTCL(l + 2) = kTrue;
  g_stor.RTCI(q) = n2p;
  g_stor.RTCI(q + 1) = n4p;
  g_stor.RTCF(p) = margin;
  for (int32 k = 0; k < 16; ++k) g_stor.RTCF(p + 1 + k) = A[k];
  for (int32 k = 0; k < 8; ++k) g_stor.RTCF(p + 17 + k) = B[k];
  for (int32 k = 0; k < 16; ++k) g_stor.RTCF(p + 25 + k) = C[k];
  g_ptrs.NRTCL = l + 3;
  g_ptrs.NRTCI = q + 2;
  g_ptrs.NRTCF = p + 41;
}

// The table sizes bound the user curves: at most four of each kind are
// evaluated, whatever the configured counts say.
void ENVMON_STEP(int32 m, int32, const int32* state, const f64* x, int32* flag1, int32* flag2, int32* flag3,
                 f64* env1, f64* env2, f64* env3) {
  const int32 l = g_ptrs.NRTCL, q = g_ptrs.NRTCI, p = g_ptrs.NRTCF, si = g_ptrs.NSTORI, sf = g_ptrs.NSTORF;
  const bool setA = is_true(g_stor.RTCL(l)), setB = is_true(g_stor.RTCL(l + 1)), setC = is_true(g_stor.RTCL(l + 2));
  const int32 n2p = std::min(std::max(g_stor.RTCI(q), 0), 4), n4p = std::min(std::max(g_stor.RTCI(q + 1), 0), 4);
  const f64 margin = g_stor.RTCF(p);
  const f64* A = &g_stor.RTCF(p + 1);
  const f64* B = &g_stor.RTCF(p + 17);
  const f64* C = &g_stor.RTCF(p + 25);
  int32* flags[3] = {flag1, flag2, flag3};
  f64* envs[3] = {env1, env2, env3};
  const f64 TIME = g_run.TIME;
  for (int32 ph = 0; ph < 3; ++ph) {
    int32& armed = g_stor.STORI(si + ph);
    f64& tev = g_stor.STORF(sf + ph);
    f64* val = m > 0 ? &g_stor.STORF(sf + 3 + ph * m) : nullptr;
    // Staying at state 2 does not restart the clock, and states other than 0 and 2 leave the watch
    // as it is.
    if (state[ph] == 2 && armed == 0) {
      armed = 1;
      // Starting one step back makes the first elapsed time DELT instead of zero.
      tev = TIME - g_run.DELT;
    } else if (state[ph] == 0) {
      armed = 0;
      tev = 0.0;
      for (int32 r = 0; r < m; ++r) val[r] = 0.0;
    }
    for (int32 r = 0; r < m; ++r) flags[ph][r] = 0;
    if (armed != 0) {
      const f64 t = TIME - tev;
      int32 row = 0;
      // Rows fill in the order A, B, C, so a row's curve depends on what is enabled; curves beyond
      // m rows are dropped.
      auto put = [&](f64 v) {
        if (row >= m) return;
        val[row] = v;
        if (std::fabs(x[ph]) > v + margin) flags[ph][row] = 1;
        ++row;
      };
      if (setA)
        for (int32 c = 0; c < 4; ++c) put(ENV_CURVE(t, A[4 * c], A[4 * c + 1], A[4 * c + 2], A[4 * c + 3]));
      if (setB) {
        for (int32 c = 0; c < n2p; ++c) put(curve2(t, B[2 * c], B[2 * c + 1]));
        for (int32 c = 0; c < n4p; ++c) put(ENV_CURVE(t, C[4 * c], C[4 * c + 1], C[4 * c + 2], C[4 * c + 3]));
      }
      if (setC) put(curve2(t, A[0], A[1]));
    }
    for (int32 r = 0; r < m; ++r) {
      envs[ph][r] = val[r];
      envs[ph][m + r] = -val[r];
    }
  }
  g_ptrs.NRTCL = l + 3;
  g_ptrs.NRTCI = q + 2;
  g_ptrs.NRTCF = p + 41;
  g_ptrs.NSTORI = si + 3;
  // The block length depends on m, so m must stay the same from step to step.
  g_ptrs.NSTORF = sf + 3 + 3 * m;
}

}  // namespace korva
