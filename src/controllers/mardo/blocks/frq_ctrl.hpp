// Control block FrqCtrl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqCtrlState {};

void FrqCtrl_init(FrqCtrlState* st);
void FrqCtrl_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt, const MardoParameters* P, float batSpntPrev, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, const MardoConstData* cd, FrqCtrlState* st);

}  // namespace korva::mardo
