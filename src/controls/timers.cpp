/*
 * Runs delays, a one-shot, a delayed switch and trigger pulses as small state machines, advanced
 * once per call. State and deadlines live in storage slots, and slots are taken before any branch
 * so that the blocks that follow keep their positions. Most deadlines are absolute times compared
 * with TIME, but the on/off delay counts down a remaining time by DELT. Where interpolation
 * applies, the second output carries the time since the output changed within the step.
 */
#include "controls/timers.hpp"

#include <algorithm>

#include "controls/crossing.hpp"
#include "controls/slots.hpp"

namespace korva {

void ON_DELAY(int32 interp, f64 T, const f64* in, f64* out) {
  const int32 f = take_slots(Pool::STORF, 1, "ON_DELAY");
  const int32 i = take_slots(Pool::STORI, 1, "ON_DELAY");
  f64& end = g_stor.STORF(f);
  int32& s = g_stor.STORI(i);
  const f64 x = in[0], tx = in[1], TIME = g_run.TIME;
  const bool on = logic_true(x);
  out[0] = 0.0;
  out[1] = 0.0;
  if (s == 0 && on) {
    // With interpolation the delay runs from the input's true edge: T = 0.1, TIME = 1.0 and tx =
    // 0.00002 end it at 1.09998.
    end = interp == 1 ? TIME + T - tx : TIME + T;
    s = 1;
  }
  // Not an else branch: a delay that starts in this call is tested at once, so T = 0 switches
  // without losing a step. Losing the input while timing drops the delay, and the next rise starts
  // a full one.
  if (s == 1) {
    if (!on) {
      s = 0;
    } else if (TIME >= end) {
      out[0] = x;
      out[1] = TIME - end;
      s = 2;
    }
  } else if (s == 2) {
    out[0] = x;
    if (!on) {
      s = 0;
      out[1] = tx;
    }
  }
  if (interp != 1) out[1] = 0.0;
}

void ONOFF_DELAY(int32 init, f64 TON, f64 TOFF, const f64* in, f64* out) {
  const int32 i = take_slots(Pool::STORI, 1, "ONOFF_DELAY");
  const int32 f = take_slots(Pool::STORF, 2, "ONOFF_DELAY");
  int32& s = g_stor.STORI(i);
  f64& remaining = g_stor.STORF(f);
  f64& t_event = g_stor.STORF(f + 1);
  if (g_run.ReadDataPass) {
    if (init == 0) s = 0;
    else if (init == 1) s = 2;
  }
  const bool on = logic_true(in[0]);
  const f64 tx = in[1], DELT = g_run.DELT;
  switch (s) {
    case 0:
      out[0] = out[1] = 0.0;
      if (on) {
        t_event = tx;
        remaining = TON;
        // The edge may lie a whole delay or more back within the step; the output then changes in
        // this same call.
        if (tx >= TON) {
          out[0] = 1.0;
          out[1] = tx - TON;
          s = 2;
        } else {
          s = 1;
        }
      }
      break;
    case 1:  // timing on: the input is not looked at
      remaining -= DELT;
      if (remaining < 0.0) {
        s = 2;
        out[0] = 1.0;
        // The edge came t_event before the countdown began, so this is the time since the delay
        // ran out. TON = 0.00012, DELT = 0.00005 and tx = 0.00002 leave -0.00003 after three steps
        // and give 0.00005.
        out[1] = t_event - remaining;
      } else {
        out[0] = out[1] = 0.0;
      }
      break;
    case 2:
      out[0] = 1.0;
      out[1] = 0.0;
      if (!on) {
        t_event = tx;
        remaining = TOFF;
        if (tx >= TOFF) {
          s = 0;
          out[0] = 0.0;
          out[1] = tx - TOFF;
        } else {
          s = 3;
        }
      }
      break;
    case 3:  // timing off
      remaining -= DELT;
      if (remaining < 0.0) {
        s = 0;
        out[0] = 0.0;
        out[1] = t_event - remaining;
      } else {
        out[0] = 1.0;
        out[1] = 0.0;
      }
      break;
    default:
      out[1] = 0.0;
      break;
  }
}

void MONOSTABLE(int32 interp, f64 W, const f64* in, f64* out) {
  const int32 s = take_slots(Pool::STORF, 4, "MONOSTABLE");
  auto& F = g_stor.STORF;
  f64& end = F(s + 1);
  // A far-off end makes the idle block repeat its previous output instead of reporting an expired
  // pulse.
  if (g_run.ReadDataPass) end = 1e6;
  const f64 width = std::max(W, 0.0);
  const f64 TIME = g_run.TIME, DELT = g_run.DELT;
  f64 tc = 0.0;
  const bool trigger = crossing_rule(F(s + 3), in[0] - 0.5, tc) == 1;
  const f64 previous = F(s);
  if (interp == 1) {
    const f64 tx = in[1];
    f64 value = previous, time = 0.0;
    if (trigger) {
      value = 1.0;
      time = tx;
      // Counted from the edge itself. A new trigger during a pulse moves the end and so lengthens
      // it; a width of 0 gives no pulse.
      end = TIME - tx + width;
    }
    // The small margin counts a step that meets the end, but for rounding, as already past it.
    if (TIME <= end - 1e-4 * DELT) {
      out[0] = value;
      out[1] = time;
    } else {
      out[0] = 0.0;
      out[1] = std::max(0.0, TIME - end);
      end = 1e6;
    }
  } else {
    if (trigger) end = TIME + width;
    out[0] = TIME <= end - 1e-4 * DELT ? (trigger ? 1.0 : previous) : 0.0;
    out[1] = 0.0;
  }
  F(s) = out[0];
}

f64 DELAY_SWITCH(f64 D, f64 M, f64 a, f64 b, f64 A, f64 B) {
  const int32 s = take_slots(Pool::STOR, 3, "DELAY_SWITCH");
  auto& S = g_nodes.STOR;
  f64& instant = S(s + 1);
  f64& end_min = S(s + 2);
  f64& armed = S(s + 3);
  const f64 TIME = g_run.TIME;
  // At most two passes: arming starts the tests again once.
  for (int pass = 0; pass < 2; ++pass) {
    if (TIME < instant) return A;
    // Between instant and end_min the comparison is not looked at, so B holds for at least M;
    // during the delay too, a > b does not cancel the switch. With D = 0.1 and M = 0.5, arming at
    // 1.0 gives A until 1.1 and B until at least 1.6.
    if (TIME < end_min) break;
    if (a > b) {
      armed = 0.0;
      return A;
    }
    if (armed != 0.0) break;
    armed = 1.0;
    instant = TIME + D;
    end_min = instant + M;
  }
  // Renewed on each call that returns B, so a change of M acts on the minimum time already
  // running.
  end_min = instant + M;
  return B;
}

namespace {

logical trig_pulse(int32 enable, int32 force, int32 limit, int32 value, f64 duration, const char* name) {
  const int32 i = take_slots(Pool::STORI, 1, name);
  const int32 s = take_slots(Pool::STOR, 3, name);
  auto& S = g_nodes.STOR;
  int32& state = g_stor.STORI(i);
  int32 trigger = 0;
  logical result = kFalse;
  // While a pulse runs the conditions are ignored and the result is false. The trigger thus falls
  // back to 0, so a condition still true after the pulse starts another one.
  if (state == 0) {
    const bool cmp = enable >= 1 && value < limit;
    trigger = cmp ? 1 : 0;
    result = to_logical(cmp);
    if (force > 0 && value >= 1) {
      trigger = 1;
      result = kTrue;
    }
  }
  f64 t = 0.0;
  const f64 TIME = g_run.TIME;
  f64 level = S(s + 2);
  if (crossing_rule(S(s + 1), static_cast<f64>(trigger) - 0.5, t) == 1) {
    level = 1.0;
    S(s + 3) = TIME + duration;
  }
  // Tested after the start, so a duration of 0 or less ends the pulse in the call that triggered
  // it.
  if (S(s + 3) <= TIME) level = 0.0;
  S(s + 2) = level;
  state = level != 0.0 ? 1 : 0;
  return result;
}

}  // namespace

logical TRIG_PULSE(int32 enable, int32 force, int32 limit, int32 value, f64 duration) {
  return trig_pulse(enable, force, limit, value, duration, "TRIG_PULSE");
}

void TRIG_SETUP(int32 limit) {
  const int32 r = take_slots(Pool::RTCI, 1, "TRIG_SETUP");
  g_stor.RTCI(r) = limit;
}

void TRIG_PULSE_R(int32 enable, int32 force, int32 value, logical& result, f64 duration) {
  const int32 r = take_slots(Pool::RTCI, 1, "TRIG_PULSE_R");
  result = trig_pulse(enable, force, g_stor.RTCI(r), value, duration, "TRIG_PULSE_R");
}

}  // namespace korva
