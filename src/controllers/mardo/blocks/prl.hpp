// Control block Prl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PrlState {};

void Prl_init(PrlState* st);
void Prl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint16_t droopActive, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, const MardoConstData* cd, PrlState* st);

}  // namespace korva::mardo
