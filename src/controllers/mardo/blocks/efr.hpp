// Control block Efr of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct EfrState {};

void Efr_init(EfrState* st);
void Efr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float socPc, float frq, MardoSignalRecord* pwr, std::uint8_t* socMgmtInDb, std::uint8_t* restoreSoc, EfrState* st);

}  // namespace korva::mardo
