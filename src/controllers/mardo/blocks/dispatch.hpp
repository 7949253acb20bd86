// Control block Dispatch of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct DispatchState {};

void Dispatch_init(DispatchState* st);
void Dispatch_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* rtCmd, std::uint8_t stbyActive, float batRtAvailPos, float batRtAvailNeg, float pvRtAvail, float* rtSpnt, DispatchState* st);

}  // namespace korva::mardo
