// Control block CosPhiP of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct CosPhiPState {
  MrdFilterState Filter;
};

void CosPhiP_init(CosPhiPState* st);
void CosPhiP_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, std::int32_t hold, MardoSignalRecord* out7, const MardoConstData* cd, CosPhiPState* st);

}  // namespace korva::mardo
