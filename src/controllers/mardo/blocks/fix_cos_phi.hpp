// Control block FixCosPhi of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FixCosPhiState {
  MrdFilterState PoiFilter;
  MrdFilterState GenFilter;
};

void FixCosPhi_init(FixCosPhiState* st);
void FixCosPhi_step(std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::int32_t hold, MardoSignalRecord* out7, float* cosPhiMeas, const MardoConstData* cd, FixCosPhiState* st);

}  // namespace korva::mardo
