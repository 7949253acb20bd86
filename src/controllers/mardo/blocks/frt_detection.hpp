// Control block FrtDetection of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrtDetectionState {};

void FrtDetection_init(FrtDetectionState* st);
void FrtDetection_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoParameters* P, std::int32_t ena, const MardoSignals* S, MardoSignalRecord* frt, const MardoConstData* cd, FrtDetectionState* st);

}  // namespace korva::mardo
