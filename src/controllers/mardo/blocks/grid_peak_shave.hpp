// Control block GridPeakShave of the Mardo model: peak shaving, the lower
// active-power limit record at the POI.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// The block keeps no state.
struct GridPeakShaveState {};

void GridPeakShave_step(std::int32_t enaA, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* peakSpnt, GridPeakShaveState* st);

}  // namespace korva::mardo
