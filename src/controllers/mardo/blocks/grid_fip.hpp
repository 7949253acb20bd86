// Control block GridFip of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GridFipState {};

void GridFip_init(GridFipState* st);
void GridFip_step(std::int32_t ena, std::int32_t enaB, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* fipSpnt, GridFipState* st);

}  // namespace korva::mardo
