// Control block PwrAtPwrRtCurve of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PwrAtPwrRtCurveState {
  MrdFilterState Filter;
};

void PwrAtPwrRtCurve_init(PwrAtPwrRtCurveState* st);
void PwrAtPwrRtCurve_step(const MardoParameters* P, std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, MardoSignalRecord* out7, const MardoConstData* cd, PwrAtPwrRtCurveState* st);

}  // namespace korva::mardo
