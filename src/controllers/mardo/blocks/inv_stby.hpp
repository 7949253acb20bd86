// Control block InvStby of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct InvStbyState {};

void InvStby_init(InvStbyState* st);
void InvStby_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, float batSpnt, float rtSpnt, float batSpntPrev, std::uint8_t* out7, std::uint8_t* stbyActive, InvStbyState* st);
void InvStby_update(std::uint8_t rtCtrlFlag, std::uint8_t vtgCtrlFlag, InvStbyState* st);

}  // namespace korva::mardo
