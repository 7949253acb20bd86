/*
 * Evaluates a limited linear ramp and a triangular wave from constants held in RTCF. Each set-up
 * routine checks its limits and stores them, and its step routine reads them back in the same slot
 * order, so a set-up must run before its step. Only the wave keeps state between steps: its value
 * and its direction.
 */
#include "controls/ramps.hpp"

#include <cmath>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {

void RAMP(f64 X1, f64 X2, f64 Y1, f64 Y2) {
  const int32 r = take_slots(Pool::RTCF, 5, "RAMP");
  const bool bad = X1 >= X2;
  if (bad)
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Start of ramp should be less than saturating input");
  if (std::fabs(Y1 - Y2) < 1e-20)
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Outputs at the begining and at the end of ramp are the same.");
  // Ending the run waits until here so that the equal-outputs warning is still given; past it X1 <
  // X2, so the slope's divisor is positive.
  if (bad) ABNORMAL_END("RAMP", 0);
  auto& C = g_stor.RTCF;
  C(r) = X1;
  C(r + 1) = X2;
  C(r + 2) = Y1;
  C(r + 3) = Y2;
  C(r + 4) = (Y2 - Y1) / (X2 - X1);
}

void RAMP_STEP(f64 input, f64& output) {
  const int32 r = take_slots(Pool::RTCF, 5, "RAMP_STEP");
  auto& C = g_stor.RTCF;
  const f64 X1 = C(r), X2 = C(r + 1), Y1 = C(r + 2), Y2 = C(r + 3), slope = C(r + 4);
  // A NaN input fails both tests and gives Y2.
  if (input <= X1)
    output = Y1;
  else if (input <= X2)
    output = Y1 + slope * (input - X1);
  else
    output = Y2;
}

void SAWTOOTH(f64 maximum, f64 minimum) {
  const int32 r = take_slots(Pool::RTCF, 2, "SAWTOOTH");
  if (minimum >= maximum) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Maximum must be greater than minimum");
    ABNORMAL_END("SAWTOOTH", 0);
  }
  g_stor.RTCF(r) = maximum;
  g_stor.RTCF(r + 1) = minimum;
}

void SAWTOOTH_STEP(f64 frequency, f64& output) {
  const int32 s = take_slots(Pool::STORF, 1, "SAWTOOTH_STEP");
  const int32 i = take_slots(Pool::STORI, 1, "SAWTOOTH_STEP");
  const int32 r = take_slots(Pool::RTCF, 2, "SAWTOOTH_STEP");
  const f64 hi = g_stor.RTCF(r), lo = g_stor.RTCF(r + 1);
  f64& y = g_stor.STORF(s);
  int32& dir = g_stor.STORI(i);
  if (g_run.ReadDataPass) {
    dir = 1;
    y = (hi + lo) / 2.0;
  } else {
    // A period covers the range twice, hence the 2: limits 1 and -1 at 50 Hz with DELT 0.001 move
    // v by 0.2.
    f64 v = y + dir * 2.0 * (hi - lo) * frequency * g_run.DELT;
    // Reflecting the overshoot instead of clipping it keeps the period: 1.1 becomes 0.9, now
    // falling.
    if (v > hi) {
      dir = -1;
      v = 2.0 * hi - v;
    }
    if (v < lo) {
      dir = 1;
      v = 2.0 * lo - v;
    }
    y = v;
  }
  output = y;
}

}  // namespace korva
