// Logic gates, flip-flops and the shift register on logic pairs (value,
// time since its change), carrying the time of each change through.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// AND (kind 0), OR (1) or toggle (2) of n inputs, 1 to 9; in holds the nine
// values, then the nine times (10 STORI: output state, the rounded inputs of
// the previous step). More than nine inputs are refused in the first step.
void LOGIC_GATE(int32 kind, int32 n, const f64* in, f64* out);
// Clocked flip-flop: clock mode 0 falling edge, 1 rising edge, 2 clock high;
// kind 0 to 3 selects the set/reset table (4 STORI: Q, clock, S, R of the
// previous step).
void FLIP_FLOP(int32 initial, int32 clock_mode, int32 kind, int32 interp, const f64* S, const f64* R, const f64* C,
               f64* out);
// Keeps the constants of an FF_STEP (4 RTCI).
void FF_SETUP(int32 clock_mode, int32 kind, int32 interp, int32 initial);
// FLIP_FLOP with the constants of its FF_SETUP (4 STORI, 4 RTCI).
void FF_STEP(const f64* S, const f64* R, const f64* C, f64* out);
// Shift register of n stages clocked as FLIP_FLOP; out ends holding the
// last stage (4 STORI per stage: Q, clock, data, 0).
void SHIFT_REG(int32 n, int32 clock_mode, int32 interp, int32 pattern, const f64* C, const f64* D, f64* out);

}  // namespace korva
