// Control block Ffr of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FfrState {};

void Ffr_init(FfrState* st);
void Ffr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint8_t* restoreSoc, FfrState2* state2, MardoSignalRecord* pwr, FfrState* st);

}  // namespace korva::mardo
