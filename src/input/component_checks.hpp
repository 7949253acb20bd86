// Number checks of component models, and the withdrawn routines.
//
// Component models pass the node, branch and subsystem numbers they receive
// from the case code through these checks before indexing the network
// arrays. A bad number is reported on the console and ends the run through
// the abort reporter under the caller's routine name (mode 0).
//
// DISCONTINUED stands in for component routines that are no longer
// supported; CDC is the old two-node branch-current measurement.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// The subsystem number: 1 to the number of subsystems in use.
void CHKSUBSYS(std::string_view name, int32 ss);
// The subsystem, then the node: 1 to BusCount(ss).
void CHKZERONODE(std::string_view name, int32 node, int32 ss);
// The subsystem, then the branch: 1 to BranchCount(ss).
void CHKZEROBR(std::string_view name, int32 branch, int32 ss);
// The subsystem, then that the branch is switched.
void CHKZEROSS(std::string_view name, int32 branch, int32 ss);
// Reports that the routine is withdrawn and ends the run.
[[noreturn]] void DISCONTINUED(std::string_view name);
// The current of the branch joining node1 and node2 of subsystem ss (node1
// = node2: the branch from that node to ground), signed from node2 to
// node1. No joining branch ends the run; parallel ones are warned about in
// the first step of a run from data files.
f64 CDC(int32 node1, int32 node2, int32 ss);

}  // namespace korva
