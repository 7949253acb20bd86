#include "controls/sampler_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

// One step of the sample and hold whose slots are S[0] .. S[4]: S[k] is slot
// +(k + 1): the last sampling instant, the input of the previous step, the
// held value, the interval, its frequency. Returns the held value.
inline f64 sample_step(f64* const S, f64 x, f64 F, int32 trigger, f64 TT, int32 mode, f64 DELT, f64 TIME,
                       bool first) {
  if (first) {
    S[1] = x;
    S[2] = x;
  }
  if (mode == 0) {
    const bool rederived = first || std::fabs(F - S[4]) > 1e-6;
    if (rederived) {
      S[3] = F >= 1e-10 ? std::max(DELT, 1.0 / F) : 1e10;
      S[4] = F;
    }
    const f64 next = S[0] + S[3];
    if (TIME - next > -1e-6 * DELT) {
      S[2] = rederived ? x : x + std::max(0.0, (TIME - next) / DELT) * (S[1] - x);
      S[0] = next;
    }
  } else if (trigger > 0) {
    S[2] = (TT >= 0.0 && TT < DELT) ? x + (TT / DELT) * (S[1] - x) : x;
  }
  S[1] = x;
  return S[2];
}

}  // namespace

f64 SAMPLER(f64 x, f64 F, int32 trigger, f64 TT, int32 mode) {
  f64* const S = &g_nodes.STOR(take_slots(Pool::STOR, 5, "SAMPLER") + 1);
  return sample_step(S, x, F, trigger, TT, mode, g_run.DELT, g_run.TIME, g_run.ReadDataPass);
}

void SAMPLERS(int32 n, const f64* x, f64* y, f64 F, int32 trigger, f64 TT, int32 mode) {
  if (n <= 0) return;
  // The first step takes value by value, so that a pool too small ends the
  // run at the same value with the same message as n single calls.
  if (g_run.FirstStep) {
    for (int32 k = 0; k < n; ++k) y[k] = SAMPLER(x[k], F, trigger, TT, mode);
    return;
  }
  f64* const S = &g_nodes.STOR(take_slots(Pool::STOR, 5 * static_cast<std::int64_t>(n), "SAMPLER") + 1);
  const f64 DELT = g_run.DELT, TIME = g_run.TIME;
  const bool first = g_run.ReadDataPass;
  for (int32 k = 0; k < n; ++k) y[k] = sample_step(S + 5 * k, x[k], F, trigger, TT, mode, DELT, TIME, first);
}

f64 TABLE_LOOKUP(int32 n, const f64* X, const f64* Y, f64 xq) {
  if (n < 1) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                 "TABLE_LOOKUP - The table must have at least one point (n = " + std::to_string(n) + ").");
    ABNORMAL_END("TABLE_LOOKUP", 0);
  }
  if (n == 1) return Y[0];
  // Points k and k + 1 (one-based) of the segment that holds xq.
  int32 k = n - 1;
  for (int32 j = 1; j <= n - 1; ++j) {
    if (X[j] >= xq) {
      k = j;
      break;
    }
  }
  const f64 x1 = X[k - 1], x2 = X[k], y1 = Y[k - 1], y2 = Y[k];
  if (x2 - x1 < 1e-20) return xq > X[n - 1] ? y2 : y1;
  return y1 + (xq - x1) * (y2 - y1) / (x2 - x1);
}

f64 PEAK_DETECT(f64 x, f64 P0) {
  const int32 s = take_slots(Pool::STOR, 4, "PEAK_DETECT");
  auto& S = g_nodes.STOR;
  if (g_run.ReadDataPass) {
    S(s + 1) = 2.0 * P0;
    S(s + 2) = P0;
    S(s + 3) = x > 0.9 * P0 ? 0.005 : 0.0;
    S(s + 4) = 1.0;
  }
  const f64 m = std::fabs(x);
  if (S(s + 3) <= g_run.TIME) {
    if (m > S(s + 1)) {
      S(s + 4) = 0.0;
    } else if (S(s + 4) <= 0.5) {
      S(s + 2) = m;
      S(s + 3) = g_run.TIME + 3.0 * g_run.DELT;
      S(s + 4) = 1.0;
    }
  }
  S(s + 1) = m;
  return S(s + 2);
}

}  // namespace korva
