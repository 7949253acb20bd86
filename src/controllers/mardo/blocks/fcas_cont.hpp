// Control block FCASCont of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FCASContState {};

void FCASCont_init(FCASContState* st);
void FCASCont_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, MardoSignalRecord* fcasPwrAt, FCASContState* st);

}  // namespace korva::mardo
