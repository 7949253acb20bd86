// Control block PwrRtCtrl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrRtCtrlState {};

void PwrRtCtrl_init(PwrRtCtrlState* st);
void PwrRtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t vtgCtrlMode, std::int32_t opMode, std::int32_t frt, float spnt, float feedback, float nom, const MardoSignalRecord* vtgCtrlPrev, float lim10, float lim11, std::uint8_t stbyActive, float batSpnt, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, std::uint8_t* out19, MardoSignalRecord* out20, MardoSignalRecord* out21, float* out22, const MardoConstData* cd, PwrRtCtrlState* st);

}  // namespace korva::mardo
