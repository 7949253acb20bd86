/*
 * Keeps a bounded integer count and a slope-limited copy of a signal from step to step. COUNTER
 * stores the limits and wrap flag that COUNTER_STEP later reads from the same pool, so set-up and
 * step calls must follow the same order.
 */
#include "controls/counters.hpp"

#include <cmath>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {

void COUNTER(int32 lower, int32 upper, int32 wrap) {
  const int32 r = take_slots(Pool::RTCI, 3, "COUNTER");
  g_stor.RTCI(r) = lower;
  g_stor.RTCI(r + 1) = upper;
  g_stor.RTCI(r + 2) = wrap;
  if (lower >= upper) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Lower value must be less than upper value.");
    ABNORMAL_END("COUNTER", 0);
  }
}

void COUNTER_STEP(int32 input, int32 reset, int32 reset_value, int32& output) {
  const int32 i = take_slots(Pool::STORI, 1, "COUNTER_STEP");
  const int32 r = take_slots(Pool::RTCI, 3, "COUNTER_STEP");
  const int32 lo = g_stor.RTCI(r), hi = g_stor.RTCI(r + 1), wrap = g_stor.RTCI(r + 2);
  int32& count = g_stor.STORI(i);
  if (g_run.ReadDataPass) count = reset_value;
  // 64-bit sums: a count at the end of the 32-bit range does not overflow.
  const long long n = count;
  if (input >= 1) {
    // With limits 0 and 3, counting up from 3 gives 0 when wrapping and stays at 3 otherwise.
    count = n + 1 <= hi ? static_cast<int32>(n + 1) : (wrap == 0 ? hi : lo);
  } else if (input < 0) {
    count = n - 1 >= lo ? static_cast<int32>(n - 1) : (wrap == 0 ? lo : hi);
  }
  // Applied after counting, so a reset overrides the input of the same step.
  if (reset != 0) {
    int32 v = reset_value < lo ? lo : reset_value;
    if (v > hi) v = hi;
    count = v;
  }
  output = count;
}

void RATE_LIMIT(f64 rise, f64 fall, f64 input, f64& output) {
  const int32 s = take_slots(Pool::STORF, 1, "RATE_LIMIT");
  f64& prev = g_stor.STORF(s);
  const f64 up = std::fabs(rise) * g_run.DELT, down = std::fabs(fall) * g_run.DELT;
  // Starting from the input itself makes the first output equal to it. Later, with rise = 100 and
  // DELT = 0.01, an output of 2 moves to 3 for an input of 5.
  const f64 p = g_run.ReadDataPass ? input : prev;
  const f64 d = input - p;
  if (d < 0.0)
    output = down >= std::fabs(d) ? input : p - down;
  else
    output = up >= d ? input : p + up;
  prev = output;
}

}  // namespace korva
