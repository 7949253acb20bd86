// Services of other subsystems that the photovoltaic array calls. Each has a
// default definition in seams_components.cpp that behaves as the owning
// routine is to behave; the owner replaces it.
#pragma once

#include "storage/rt_array.hpp"

namespace korva::compseam {

// First-order lag G/(1 + sT) on two STOR slots (NEXC advances by 2).
f64 REAL_POLE(f64 G, f64 T, f64 x);

}  // namespace korva::compseam
