// Piecewise-linear transfer characteristic and the relational test.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up: a line of slope `below` up to (X1, Y1), the straight line to
// (X2, Y2), a line of slope `above` beyond (7 RTCF).
void TXFER_FUNC(f64 X1, f64 Y1, f64 X2, f64 Y2, f64 below, f64 above);
// The characteristic of the input (the set-up's 7 RTCF).
void TXFER_STEP(f64 input, f64& output);
// 1 when a < b (mode 1), a <= b (2), a > b (3), a >= b (4); else 0.
void REL_COMPARE(int32 mode, f64 a, f64 b, int32& result);

}  // namespace korva
