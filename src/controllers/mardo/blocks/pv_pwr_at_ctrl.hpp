// Control block PvPwrAtCtrl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PvPwrAtCtrlState {};

void PvPwrAtCtrl_init(PvPwrAtCtrlState* st);
float PvPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float pvNom, const MardoConstData* cd, PvPwrAtCtrlState* st);

}  // namespace korva::mardo
