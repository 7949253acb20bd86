// Control block EgyMngmt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EgyMngmtState {};

void EgyMngmt_init(EgyMngmtState* st);
void EgyMngmt_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, std::int32_t* modeInOut, MardoSignalRecord* out5, MardoSignalRecord* out6, EgyMngmtState* st);

}  // namespace korva::mardo
