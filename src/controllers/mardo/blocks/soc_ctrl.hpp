// Control block SocCtrl of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SocCtrlState {};

void SocCtrl_init(SocCtrlState* st);
void SocCtrl_step(std::int32_t ena, std::int32_t enaShift, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, float resUp, float resLo, MardoSignalRecord* out9, MardoSignalRecord* out10, std::int32_t* io11, std::int32_t* io12, SocCtrlState* st);

}  // namespace korva::mardo
