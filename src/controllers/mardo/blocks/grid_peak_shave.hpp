// Control block GridPeakShave of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GridPeakShaveState {};

void GridPeakShave_step(std::int32_t enaA, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* peakSpnt, GridPeakShaveState* st);

}  // namespace korva::mardo
