// Control block PwrShare of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

void PwrShare_step(float resUp, float resLo, const MardoSignalRecord* prioA, const MardoSignalRecord* prioB, std::uint16_t droopActive, std::uint16_t underFrq, const MardoSignals* S, MardoSignalRecord* out8, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11);

}  // namespace korva::mardo
