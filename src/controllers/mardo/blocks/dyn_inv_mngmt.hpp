// Control block DynInvMngmt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DynInvMngmtState {};

void DynInvMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* dynInvRec, DynInvMngmtState* st);

}  // namespace korva::mardo
