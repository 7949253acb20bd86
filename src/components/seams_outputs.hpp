// Seams of the breaker, source and branch-power components: the network and
// storage state and the network routines they use, held here until their
// owners (storage, network solution, source records, measurement blocks)
// provide them. The defaults follow the behaviour those routines are to have,
// so that the components can be run and checked on their own.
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
// control's (g_run), NumSubsystems and CurCompRec the run frame's (rf::), the
// component identity the message reporters' (g_msg).

namespace cseam {
// Switched-branch interface.
void SWBR_INIT(int32 ss, int32 br, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name);
void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold);
void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold);
// Subsystem and branch number check; ends the run under name when invalid.
void CHKZEROBR(std::string_view name, int32 br, int32 ss);
// Voltage of the source record at CurCompRec into EBR of its branch.
void SRC_EBR();
// Voltage across a branch from the last solution.
f64 BR_VOLTAGE(int32 ss, int32 br);
// Smoothed three-phase active and reactive power through three branches;
// three STOR slots each.
f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
}  // namespace cseam

}  // namespace korva
