// Control block FrqPoi of the Mardo model: filter, rate limit and delay of the
// POI frequency that the frequency-dependent blocks use.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrqPoiState {
  float DelayBuf[100];  // delay line, oldest first
  float FiltOut;
  float RateOut;
  float FiltState;
  std::uint8_t FiltReset;
  std::uint8_t FirstStep;
  std::uint8_t FiltEnabled;
};

void FrqPoi_init(FrqPoiState* st);
float FrqPoi_step(const MardoParameters* P, float frq, const MardoSignalRecord* holdRec, const MardoConstData* cd, FrqPoiState* st);

}  // namespace korva::mardo
