// Control block FrqPoiComp of the Mardo model: the POI frequency less the part
// that follows the plant's own active-power change.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqPoiCompState {
  float InvPwrNom;     // 1 / |GridService.PwrAtNomPoi|
  float PwrNomCached;  // the nominal power the reciprocal was computed for
  float PwrPuPrev;     // per-unit POI power of the previous step
};

float FrqPoiComp_step(const MardoSignals* S, const MardoParameters* P, FrqPoiCompState* st);

}  // namespace korva::mardo
