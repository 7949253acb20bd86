// Control block StopRamp of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct StopRampState {};

void StopRamp_init(StopRampState* st);
void StopRamp_step(const MardoSignalRecord* plantSubState, const MardoSignalRecord* plantState, const MardoSignalRecord* resPwr8, const MardoSignalRecord* pvSpnt, const MardoSignalRecord* rtSpntA, const MardoSignalRecord* batSpnt, const MardoSignalRecord* rtSpntB, const MardoSignalRecord* frqCtrl, const MardoSignalRecord* vtgCtrl, const MardoSignalRecord* resPwr9, std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoParameters* P, float* out15, float* out16, float* out17, float* out18, float* out19, MardoSignalRecord* out20, MardoSignalRecord* out21, MardoSignalRecord* out22, MardoSignalRecord* out23, MardoSignalRecord* out24, MardoSignalRecord* out25, MardoSignalRecord* out26, MardoSignalRecord* out27, StopRampState* st);

}  // namespace korva::mardo
