// Control block PoiSpntLim of the Mardo model: the POI active-power limits
// from the external limit inputs and the prepared limits, cut by the
// apparent-power limitation (PwrApLim).
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the apparent-power limitation in the model work area.
struct PoiSpntLimState {
  float FiltOut;           // filtered POI reactive power
  float FiltMem;           // filter memory
  std::uint16_t DroopPrev; // frequency-droop active flag of the previous step
  std::uint8_t FiltFirst;  // the filter restarts from its input (1 after init)
  std::uint8_t FiltOn;     // the filter ran in the previous step
};

void PoiSpntLim_init(PoiSpntLimState* st);
void PoiSpntLim_step(std::int32_t enaA, const MardoSignalRecord* fipRamp, const MardoSignalRecord* peakRamp, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec, MardoSignalRecord* out8, MardoSignalRecord* limRecB, float* pwrAtLim, float* out11, float* out12, const MardoConstData* cd, PoiSpntLimState* st);
void PoiSpntLim_update(std::uint16_t droopActive, PoiSpntLimState* st);

void PwrApLim_init(PoiSpntLimState* st);
void PwrApLim_step(const MardoSignalRecord* plantState, std::int32_t ena, const MardoParameters* P, float uext, float lout, const MardoSignals* S, const MardoSignalRecord* holdRec, float* limited, float* mag, const MardoConstData* cd, PoiSpntLimState* st);
void PwrApLim_update(std::uint16_t droopActive, PoiSpntLimState* st);

}  // namespace korva::mardo
