// Run-time branch changes and interpolated logic functions called by the
// case's module code. Each call takes a fixed count of storage slots at the
// running storage pointers (NSTORF, NEXC) and advances them.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Branch br takes one element following `value`: kind 0 resistance (ohm),
// 1 inductance (H), 2 capacitance (uF), 3 inductance keeping its flux and
// 4 capacitance taking up the charge difference (correction in CCBR of br2).
void VAR_RLC_BR(int32 kind, int32 ss, int32 br, int32 br2, f64 value, f64 E);
// The same for kinds 0, 1, 2 with the correction injected as node currents.
void VAR_RLC_INJ(int32 br, int32 ss, int32 kind, f64& out, f64 value, f64 E);
// Branch br becomes a series R-L-C branch (C in uF).
void VAR_RLC_BR2(int32 br, int32 ss, int32 hasR, int32 hasL, int32 hasC, f64 R, f64 L, f64 C);
// Marks br as a source branch; mode > 2 also defers br2 to a model.
void SET_SRCBR(int32 mode, int32 ss, int32 br, int32 br2);
// Holds the input of the first step in which both enables are positive.
void LATCH_VALUE(f64 in, int32 en1, int32 en2, f64& out);

}  // namespace korva
