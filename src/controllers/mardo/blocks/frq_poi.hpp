// Control block FrqPoi of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqPoiState {};

void FrqPoi_init(FrqPoiState* st);
float FrqPoi_step(const MardoParameters* P, float frq, const MardoSignalRecord* holdRec, const MardoConstData* cd, FrqPoiState* st);

}  // namespace korva::mardo
