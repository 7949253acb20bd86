// Control block PoiSpntLim of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PoiSpntLimState {};

void PoiSpntLim_init(PoiSpntLimState* st);
void PoiSpntLim_step(std::int32_t enaA, const MardoSignalRecord* fipRamp, const MardoSignalRecord* peakRamp, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec, MardoSignalRecord* out8, MardoSignalRecord* limRecB, float* pwrAtLim, float* out11, float* out12, const MardoConstData* cd, PoiSpntLimState* st);
void PoiSpntLim_update(std::uint16_t droopActive, PoiSpntLimState* st);

}  // namespace korva::mardo
