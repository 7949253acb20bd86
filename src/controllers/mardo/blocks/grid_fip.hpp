// Control block GridFip of the Mardo model: the grid feed-in limitation, the
// upper active-power limit record at the POI.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// The block keeps no state that reaches an output.
struct GridFipState {};

void GridFip_init(GridFipState* st);
void GridFip_step(std::int32_t ena, std::int32_t enaB, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* fipSpnt, GridFipState* st);

}  // namespace korva::mardo
