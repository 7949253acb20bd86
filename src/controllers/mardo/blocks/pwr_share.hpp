// Control block PwrShare of the Mardo model: the excess of the upper over the
// lower POI setpoint moved onto the frequency-response reserves.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

void PwrShare_step(float resUp, float resLo, const MardoSignalRecord* prioA, const MardoSignalRecord* prioB, std::uint16_t droopActive, std::uint16_t underFrq, const MardoSignals* S, float* shareUp, float* shareLo, MardoSignalRecord* out10, MardoSignalRecord* out11);

}  // namespace korva::mardo
