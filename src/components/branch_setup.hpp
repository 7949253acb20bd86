// Series R-L-C branches with their trapezoidal companion values, and the
// fixed three-phase R, L and C loads built on them.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Makes branch br of subsystem ss a series R-L-C branch (R ohm, L henry,
// C microfarad; absent parts given by the flags) and corrects GM by the
// change of its conductance (time-zero form of GM). Called at time zero.
void BR_RLC_SET(int32 br, int32 ss, bool hasR, bool hasL, bool hasC, f64 R, f64 L, f64 C);
inline void BR_RLC_SETE(int32 br, int32 ss, bool hasR, bool hasL, bool hasC, f64 R, f64 L, f64 C) {
  BR_RLC_SET(br, ss, hasR, hasL, hasC, R, L, C);
}

// Three-phase loads on branches b1, b2, b3 (MW / MVAr and kV).
void LOAD_R3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 P, f64 V);
void LOAD_L3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 Q, f64 V, f64 f);
void LOAD_C3PH(int32 ss, int32 b1, int32 b2, int32 b3, bool delta, f64 Q, f64 V, f64 f);

}  // namespace korva
