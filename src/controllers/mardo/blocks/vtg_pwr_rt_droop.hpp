// Control block VtgPwrRtDroop of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct VtgPwrRtDroopState {
  float InvPwrRtNom;   // 1 / |GridService.PwrRtNomPoi|
  float PrevPwrRtNom;  // the key value it was computed from
  MrdFilterState RefFilter;
  MrdFilterState VtgFilter;
};

void VtgPwrRtDroop_init(VtgPwrRtDroopState* st);
void VtgPwrRtDroop_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, MardoSignalRecord* out6, float* vtgRef, const MardoConstData* cd, VtgPwrRtDroopState* st);

}  // namespace korva::mardo
