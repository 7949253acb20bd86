// Loops of ideal branches: the short-circuit test that the node merging of
// ideal voltage sources calls when an ideal branch closes a loop.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Returns when no loop of ideal branches of subsystem ss holds a branch with
// a source voltage; otherwise reports the source and ends the run.
void SCTEST(int32 ss);

}  // namespace korva
