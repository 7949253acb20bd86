// Services of other subsystems that the timed breakers, filters, switches,
// photovoltaic array and sequence-impedance sources call. Each has a default
// definition in seams_components.cpp that behaves as the owning routine is
// to behave; the owner replaces it.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::compseam {

// Subsystem and branch number check of a component (ends the run under name).
void CHKZEROBR(std::string_view name, int32 br, int32 ss);
// Node and subsystem number check of a component (ends the run under name).
void CHKZERONODE(std::string_view name, int32 node, int32 ss);
// Reports a discontinued component and ends the run under name.
[[noreturn]] void DISCONTINUED(std::string_view name);
// First-order lag G/(1 + sT) on two STOR slots (NEXC advances by 2).
f64 REAL_POLE(f64 G, f64 T, f64 x);

}  // namespace korva::compseam
