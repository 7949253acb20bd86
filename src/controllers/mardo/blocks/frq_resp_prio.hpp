// Control block FrqRespPrio of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqRespPrioState {};

void FrqRespPrio_init(FrqRespPrioState* st);
void FrqRespPrio_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* spntUp, const MardoSignalRecord* spntLo, std::uint16_t droopActive, std::uint16_t recovRamp, const MardoSignalRecord* frqRespPwr, float poiPwrAtLim, MardoSignalRecord* out9, MardoSignalRecord* out10, FrqRespPrioState* st);

}  // namespace korva::mardo
