#include "controls/sampler_blocks.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "controls/slots.hpp"
#include "platform/cpu.hpp"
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

// The clocked samplers (mode 0) of S[0] .. (5 n slots) after the read-data
// step, four at a time: a value whose interval stays (|F - S[4]| not above
// 1e-6) and whose next instant is not reached (TIME - (S[0] + S[3]) not
// above -1e-6 DELT) only takes its input into S[1] and gives its held value;
// each test is the one sample_step makes, lane by lane, on the same values.
// A group of four (or the pair left after them) where any value rederives
// or samples takes each value of it through sample_step, as does a last
// single value. A value's input is read before its output is written.
[[gnu::target("avx2")]] void clocked_samples_avx2(f64* const S, int32 n, const f64* x, f64* y, f64 F, f64 DELT,
                                                  f64 TIME) {
  const __m256d vF = _mm256_set1_pd(F), tol = _mm256_set1_pd(1e-6), now = _mm256_set1_pd(TIME);
  const __m256d early = _mm256_set1_pd(-1e-6 * DELT);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  int32 k = 0;
  for (; k + 4 <= n; k += 4) {
    f64* const s = S + 5 * k;
    // The interval and frequency of each value are neighbours: the lanes
    // hold values 0, 2, 1, 3 of the group in all three words.
    const __m256d ab = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(s + 3)), _mm_loadu_pd(s + 8), 1);
    const __m256d cd = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(s + 13)), _mm_loadu_pd(s + 18), 1);
    const __m256d interval = _mm256_unpacklo_pd(ab, cd), freq = _mm256_unpackhi_pd(ab, cd);
    const __m256d last = _mm256_set_pd(s[15], s[5], s[10], s[0]);
    const __m256d rederive = _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(vF, freq), magnitude), tol, _CMP_GT_OQ);
    const __m256d due = _mm256_cmp_pd(_mm256_sub_pd(now, _mm256_add_pd(last, interval)), early, _CMP_GT_OQ);
    if (_mm256_movemask_pd(_mm256_or_pd(rederive, due)) == 0) {
      const f64 x0 = x[k], x1 = x[k + 1], x2 = x[k + 2], x3 = x[k + 3];
      s[1] = x0, s[6] = x1, s[11] = x2, s[16] = x3;
      y[k] = s[2], y[k + 1] = s[7], y[k + 2] = s[12], y[k + 3] = s[17];
    } else {
      for (int32 j = k; j < k + 4; ++j) y[j] = sample_step(S + 5 * j, x[j], F, 0, 0.0, 0, DELT, TIME, false);
    }
  }
  if (k + 2 <= n) {
    // A pair left: the same tests in two lanes.
    f64* const s = S + 5 * k;
    const __m128d a = _mm_loadu_pd(s + 3), b = _mm_loadu_pd(s + 8);
    const __m128d interval = _mm_unpacklo_pd(a, b), freq = _mm_unpackhi_pd(a, b);
    const __m128d last = _mm_set_pd(s[5], s[0]);
    const __m128d rederive = _mm_cmpgt_pd(_mm_and_pd(_mm_sub_pd(_mm256_castpd256_pd128(vF), freq),
                                                     _mm256_castpd256_pd128(magnitude)),
                                          _mm256_castpd256_pd128(tol));
    const __m128d due = _mm_cmpgt_pd(_mm_sub_pd(_mm256_castpd256_pd128(now), _mm_add_pd(last, interval)),
                                     _mm256_castpd256_pd128(early));
    if (_mm_movemask_pd(_mm_or_pd(rederive, due)) == 0) {
      const f64 x0 = x[k], x1 = x[k + 1];
      s[1] = x0, s[6] = x1;
      y[k] = s[2], y[k + 1] = s[7];
    } else {
      for (int32 j = k; j < k + 2; ++j) y[j] = sample_step(S + 5 * j, x[j], F, 0, 0.0, 0, DELT, TIME, false);
    }
    k += 2;
  }
  if (k < n) y[k] = sample_step(S + 5 * k, x[k], F, 0, 0.0, 0, DELT, TIME, false);
}

// Whether the arrays x and y of n values are one or lie apart, and apart
// from the block's slots S[0] .. S[5 n - 1]: then the four-at-a-time form
// reads and writes what the value-by-value loop does.
bool arrays_apart(const f64* S, int32 n, const f64* x, const f64* y) {
  const auto at = [](const f64* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const std::uintptr_t len = static_cast<std::uintptr_t>(n) * sizeof(f64), slots = 5 * len;
  const auto apart = [](std::uintptr_t a, std::uintptr_t la, std::uintptr_t b, std::uintptr_t lb) {
    return a + la <= b || b + lb <= a;
  };
  return (x == y || apart(at(x), len, at(y), len)) && apart(at(x), len, at(S), slots) &&
         apart(at(y), len, at(S), slots);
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
  if (mode == 0 && !first && kAvx2 && arrays_apart(S, n, x, y)) return clocked_samples_avx2(S, n, x, y, F, DELT, TIME);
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
