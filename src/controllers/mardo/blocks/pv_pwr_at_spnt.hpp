// Control block PvPwrAtSpnt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvPwrAtSpntState {};

void PvPwrAtSpnt_init(PvPwrAtSpntState* st);
void PvPwrAtSpnt_step(float big, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, const MardoSignalRecord* shareB, const MardoSignalRecord* shareA, const MardoSignalRecord* frt, float resUp, float resLo, const MardoSpntBundle* bundle, MardoSignalRecord* out12, MardoSignalRecord* out13, MardoSignalRecord* pvSched, MardoSignalRecord* batSched, float* out16, float* out17, std::uint8_t* byte18, std::uint8_t* byte19, float* batDisLim, float* batChrLim, float* out22, const MardoConstData* cd, PvPwrAtSpntState* st);

}  // namespace korva::mardo
