// First-order lag G/(1 + sT) on two STOR slots.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// G/(1 + sT) of x (2 STOR: +1 G x - y of the previous step, +2 the output y;
// NEXC advances by 2). The read-data step starts at the steady state G x.
// Time constants above 5 DELT use the trapezoidal rule, shorter ones the
// exact step for an input held over the step, and below 1e-20 the output is
// G x.
f64 REAL_POLE(f64 G, f64 T, f64 x);

}  // namespace korva
