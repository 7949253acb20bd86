// Control block DynInvMngmt of the Mardo model: the inverter power that must
// stay available, as percentages of the generator, grid-forming battery and
// grid powers by plant state, ramped at fixed rates.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DynInvMngmtState {
  float OutPrev;     // previous output value
  float RampOut;     // ramped requirement
  float BatReqPrev;  // battery share of the previous step
};

void DynInvMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* dynInvRec, DynInvMngmtState* st);

}  // namespace korva::mardo
