/*
 * Stores a three-piece linear characteristic in a set-up, evaluates it in a step that reads the
 * same slots, and offers a stateless comparison.
 */
#include "controls/transfer_char.hpp"

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {

void TXFER_FUNC(f64 X1, f64 Y1, f64 X2, f64 Y2, f64 below, f64 above) {
  const int32 r = take_slots(Pool::RTCF, 7, "TXFER_FUNC");
  auto& C = g_stor.RTCF;
  C(r) = X1;
  C(r + 1) = Y1;
  C(r + 2) = X2;
  C(r + 3) = Y2;
  C(r + 4) = below;
  C(r + 5) = above;
  // Equal thresholds make a jump: the middle piece is empty, Y1 holds at the threshold and the
  // upper line starts from Y2 just above it.
  C(r + 6) = X2 > X1 ? (Y2 - Y1) / (X2 - X1) : 0.0;
  if (X1 > X2) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Upper threshold cannot be less than lower threshold.");
    ABNORMAL_END("TXFER_FUNC", 0);
  }
}

void TXFER_STEP(f64 input, f64& output) {
  const int32 r = take_slots(Pool::RTCF, 7, "TXFER_STEP");
  auto& C = g_stor.RTCF;
  const f64 X1 = C(r), Y1 = C(r + 1), X2 = C(r + 2), Y2 = C(r + 3);
  if (input <= X1)
    output = Y1 - (X1 - input) * C(r + 4);
  else if (input < X2)
    output = Y1 + C(r + 6) * (input - X1);
  else
    output = Y2 + C(r + 5) * (input - X2);
}

void REL_COMPARE(int32 mode, f64 a, f64 b, int32& result) {
  bool holds = false;
  switch (mode) {
    case 1: holds = a < b; break;
    case 2: holds = a <= b; break;
    case 3: holds = a > b; break;
    case 4: holds = a >= b; break;
    // Unknown modes give 0, as does a NaN operand in any mode.
    default: break;
  }
  result = holds ? 1 : 0;
}

}  // namespace korva
