// Control block FrqPoiComp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqPoiCompState {};

float FrqPoiComp_step(const MardoSignals* S, const MardoParameters* P, FrqPoiCompState* st);

}  // namespace korva::mardo
