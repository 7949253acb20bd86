// Measurements on network branches: the voltage across a branch and the
// smoothed three-phase active and reactive power through three branches.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Voltage across branch br of subsystem ss from the last solution (ground 0).
f64 BR_VOLTAGE(int32 ss, int32 br);
// Smoothed three-phase active and reactive power through three branches;
// three STOR slots each.
f64 P3PH3(int32 ss, int32 b1, int32 b2, int32 b3, f64 T, int32 endflag);
f64 Q3PH3(int32 ss, int32 b1, int32 b2, int32 b3, f64 T, int32 endflag);

}  // namespace korva
