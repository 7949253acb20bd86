// Control block DS3 of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DS3State {};

void DS3_init(DS3State* st);
void DS3_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, const MardoSignalRecord* rampRec, const MardoSignalRecord* syncAPrev, const MardoSignalRecord* syncBPrev, float pv16Prev, float pv17Prev, float batDisLimPrev, float batChrLimPrev, std::uint16_t droopActive, MardoSignalRecord* ds3Pwr, MardoSignalRecord* out15, DS3State* st);

}  // namespace korva::mardo
