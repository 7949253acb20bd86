// Main's GridSource and FaultBlock values (case/main_values.hpp) and the
// footprint and the output-begin chain of the case-modules test case's top.
#pragma once

#include "case/contract.hpp"
#include "case/main_values.hpp"
#include "case/modules.hpp"

namespace korva::casetest {

// The top, the module Load: one run-time control (not used), four nodes
// (the three load nodes and GridSource's measured node a, whose voltage it
// writes) and three branches of its one subsystem.
inline constexpr ModuleFootprint kLoad{.name = "Load", .CX = 1, .nodes = 4, .subsystems = 1, .branches = {3}};

// The top's output-begin chain: its own count, then the modules' in pass
// order.
inline void load_dsout_begin(const GridSourceParams& gs, const FaultBlockParams& fb) {
  enter_output_begin(kLoad);
  InvFbDummy_DSOUT_BEGIN();
  DPS_Dummy_DSOUT_BEGIN();
  DPS_Dummy_DSOUT_BEGIN();
  GridSource_DSOUT_BEGIN(gs);
  FaultBlock_DSOUT_BEGIN(fb);
}

using korva::fb_from;
using korva::gs_from;
using korva::kMainFb;
using korva::kMainGs;

}  // namespace korva::casetest
