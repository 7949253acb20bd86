// Control block PoiPwrAtSpnt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PoiPwrAtSpntState {};

void PoiPwrAtSpnt_init(PoiPwrAtSpntState* st);
void PoiPwrAtSpnt_step(std::uint16_t recovRamp, std::uint16_t droopActive, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* plantState, const MardoSignalRecord* droopSpntA, const MardoSignalRecord* droopSpntB, const MardoSignalRecord* holdRec, const MardoSignalRecord* frt, MardoSignalRecord* spntUp, MardoSignalRecord* spntLo, const MardoConstData* cd, PoiPwrAtSpntState* st);

}  // namespace korva::mardo
