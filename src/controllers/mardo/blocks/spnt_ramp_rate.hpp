// Control block SpntRampRate of the Mardo model: the rise and fall rate
// limits of the four setpoints that leave the model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SpntRampRateState {
  float PvNomPrev, PvRtOut, BatAtOut, BatRtOut, PvAtOut, BatNomPrev, BatHybNomPrev, PvRtNomPrev;
};

void SpntRampRate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec, const MardoSignalRecord* in3, const MardoSignalRecord* in4, const MardoSignalRecord* in5, const MardoSignalRecord* in6, const MardoSignals* S, std::uint16_t droopActive, const MardoParameters* P, MardoSignalRecord* out10, MardoSignalRecord* out11, MardoSignalRecord* out12, MardoSignalRecord* out13, SpntRampRateState* st);

}  // namespace korva::mardo
