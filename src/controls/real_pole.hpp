// First-order lag G/(1 + sT) on two STOR slots.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// G/(1 + sT) of x on the STOR slots NEXC+1 and NEXC+2 (NEXC advances by 2).
f64 REAL_POLE(f64 G, f64 T, f64 x);

}  // namespace korva
