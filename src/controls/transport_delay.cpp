#include "controls/transport_delay.hpp"

#include <cmath>

#include "controls/slots.hpp"

namespace korva {
namespace {

// N0 from T/DELT: truncated (after adding `bias`) in the interpolating mode,
// rounded halves away from zero otherwise; within the 32-bit range.
int32 samples(bool interpolating, f64 ratio, f64 bias) {
  const f64 q = interpolating ? std::trunc(ratio + bias) : std::round(ratio);
  if (!(q == q)) return 0;
  if (q >= 2147483647.0) return 2147483647;
  if (q <= -2147483647.0) return -2147483647;
  return static_cast<int32>(q);
}

// Ring size of N samples.
inline std::int64_t ring_size(int32 N, bool interpolating) {
  return N >= 1 ? (interpolating ? std::int64_t{N} + 1 : N) : 1;
}

// The ring index kept in a slot, forced into first..last.
inline int32 ring_slot(int32 w, int32 first, int32 last) { return w >= first && w <= last ? w : first; }

// One step of the ring at STORF s (clock) .. s + M. The clock a is the time of
// the next sample (plain) or the time left to it (interpolating); w is the
// index of the oldest sample, the one written next.
void delay_step(int32 s, int32 M, f64 dt, bool interpolating, f64& a, int32& w, int32& count, f64 input,
                f64& output) {
  auto& F = g_stor.STORF;
  const int32 first = s + 1, last = s + M;
  w = ring_slot(w, first, last);
  const int32 next = w + 1 > last ? first : w + 1;
  const bool delaying = dt >= 0.5 * g_run.DELT;
  if (!interpolating) {
    output = delaying ? F(w) : input;
    if (g_run.TIME >= a) {
      F(w) = input;
      ++count;
      w = next;
      a += dt;
    }
  } else {
    output = delaying ? (F(w) * a + (dt - a) * F(next)) / dt : input;
    if (a <= 0.0) {
      F(w) = input;
      ++count;
      w = next;
      a += dt;
    }
    a -= g_run.DELT;
  }
}

}  // namespace

void TDELAY_INIT(int32 mode, int32 maximum, int32 initial_flag, f64 delay, f64 initial) {
  const int32 rf = take_slots(Pool::RTCF, 2, "TDELAY_INIT");
  const int32 ri = take_slots(Pool::RTCI, 2, "TDELAY_INIT");
  const int32 rl = take_slots(Pool::RTCL, 1, "TDELAY_INIT");
  const bool interpolating = mode > 0;
  // 2e-15 lifts ratios such as 0.3/0.1 = 2.9999999999999996 to the whole
  // number before truncation.
  const int32 N0 = samples(interpolating, delay / g_run.DELT, 2e-15);
  const int32 N = N0 < maximum ? N0 : maximum;
  g_stor.RTCF(rf) = N >= 1 ? delay / N : 0.0;
  g_stor.RTCF(rf + 1) = initial;
  g_stor.RTCI(ri) = N;
  g_stor.RTCI(ri + 1) = initial_flag;
  g_stor.RTCL(rl) = to_logical(interpolating);
}

void TDELAY(f64 input, f64& output) {
  const int32 rf = take_slots(Pool::RTCF, 2, "TDELAY");
  const int32 ri = take_slots(Pool::RTCI, 2, "TDELAY");
  const int32 rl = take_slots(Pool::RTCL, 1, "TDELAY");
  const f64 dt = g_stor.RTCF(rf), initial = g_stor.RTCF(rf + 1);
  const int32 N = g_stor.RTCI(ri), initial_flag = g_stor.RTCI(ri + 1);
  const bool interpolating = is_true(g_stor.RTCL(rl));
  const std::int64_t ring = ring_size(N, interpolating);
  const int32 s = take_slots(Pool::STORF, 1 + ring, "TDELAY");
  const auto M = static_cast<int32>(ring);  // the take checked it
  const int32 i = take_slots(Pool::STORI, 2, "TDELAY");
  auto& F = g_stor.STORF;
  int32& w = g_stor.STORI(i);
  int32& count = g_stor.STORI(i + 1);
  if (g_run.ReadDataPass) {
    F(s) = dt;
    w = s + 1;
    count = 1;
    const f64 fill = initial_flag == 0 ? input : initial;
    for (int32 k = s + 1; k <= s + M; ++k) F(k) = fill;
  }
  // The plain clock is the time of the next sample, from the count taken.
  f64 a = interpolating ? F(s) : count * dt;
  delay_step(s, M, dt, interpolating, a, w, count, input, output);
  F(s) = a;
}

void TDELAY2_INIT(int32 mode, int32 maximum, f64 delay) {
  const int32 rf = take_slots(Pool::RTCF, 1, "TDELAY2_INIT");
  const int32 ri = take_slots(Pool::RTCI, 1, "TDELAY2_INIT");
  const int32 rl = take_slots(Pool::RTCL, 1, "TDELAY2_INIT");
  const bool interpolating = mode > 0;
  const int32 N0 = samples(interpolating, delay / g_run.DELT, 0.0);
  const int32 N = N0 < maximum ? N0 : maximum;
  g_stor.RTCF(rf) = N >= 1 ? delay / N : 0.0;
  g_stor.RTCI(ri) = N;
  g_stor.RTCL(rl) = to_logical(interpolating);
}

void TDELAY2(f64 input, f64& output) {
  const int32 rf = take_slots(Pool::RTCF, 1, "TDELAY2");
  const int32 ri = take_slots(Pool::RTCI, 1, "TDELAY2");
  const int32 rl = take_slots(Pool::RTCL, 1, "TDELAY2");
  const f64 dt = g_stor.RTCF(rf);
  const int32 N = g_stor.RTCI(ri);
  const bool interpolating = is_true(g_stor.RTCL(rl));
  const std::int64_t ring = ring_size(N, interpolating);
  const int32 s = take_slots(Pool::STORF, 1 + ring, "TDELAY2");
  const auto M = static_cast<int32>(ring);  // the take checked it
  const int32 i = take_slots(Pool::STORI, 1, "TDELAY2");
  auto& F = g_stor.STORF;
  int32& w = g_stor.STORI(i);
  if (g_run.ReadDataPass) {
    F(s) = dt;
    w = s + 1;
  }
  f64 a = F(s);
  int32 count = 0;
  delay_step(s, M, dt, interpolating, a, w, count, input, output);
  F(s) = a;
}

}  // namespace korva
