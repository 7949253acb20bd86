// Control block PwrAtSpntRamp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrAtSpntRampState {};

void PwrAtSpntRamp_init(PwrAtSpntRampState* st);
float PwrAtSpntRamp_step(const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint16_t recovRamp, std::uint16_t droopActive, float batDisLimPrev, float batChrLimPrev, const MardoSignalRecord* holdRec, const MardoConstData* cd, PwrAtSpntRampState* st);

}  // namespace korva::mardo
