// Fixed series R-C branch in trapezoidal companion form, shared by the
// machine and compensator models and a saturable transformer variant.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Makes branch br of subsystem ss a series R-C branch: R in ohm, C in
// microfarads (below 1e-12 no capacitor). R <= 0 takes the branch out instead
// (deferred, GEQ 0). Acts only in the read-data pass; appends one kind-9 row
// of the harmonic solution table. Writes no GM entry and leaves MXINV alone.
void RC_COMPANION(int32 ss, int32 br, f64 R, f64 C);

}  // namespace korva
