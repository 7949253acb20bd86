// Control block BatPwrAtCtrl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct BatPwrAtCtrlState {};

void BatPwrAtCtrl_init(BatPwrAtCtrlState* st);
void BatPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t opMode, std::int32_t frt, float spnt, float meas, float batPwrNom, const MardoSignalRecord* frqCtrlPrev, std::int32_t hybOnly, std::uint8_t stbyActive, float batDisLim, float batChrLim, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float* out15, float* out16, const MardoConstData* cd, BatPwrAtCtrlState* st);

}  // namespace korva::mardo
