// Seams of the source and branch-power components: the measurement blocks
// they use, held here until their
// owners provide them. The defaults follow the behaviour those routines are
// to have, so that the components can be run and checked on their own.
#pragma once

#include <string_view>

#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/rt_array.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {

// Network and storage arrays are the storage subsystem's (g_branch, g_solve,
// g_nodes, g_switch, g_stor, g_ptrs); InterpTime and SNAP_IIISNP are the run
// control's (g_run), NumSubsystems and CurCompRec the network's (g_netctl),
// the component identity the message reporters' (g_msg).

namespace cseam {
// Voltage across a branch from the last solution.
f64 BR_VOLTAGE(int32 ss, int32 br);
// Smoothed three-phase active and reactive power through three branches;
// three STOR slots each.
f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
}  // namespace cseam

}  // namespace korva
