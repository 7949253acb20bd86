// Control block PvRrc of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvRrcState {};

void PvRrc_init(PvRrcState* st);
void PvRrc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, float resUp, float resLo, const MardoSignalRecord* rampRec, std::uint16_t droopActive, const MardoSignalRecord* shiftLim, float schedPrev, const MardoSignalRecord* plantState, MardoSignalRecord* out11, PvRrcState* st);

}  // namespace korva::mardo
