// Control block FrtDetection of the Mardo model: the fault-ride-through flag
// from four POI voltages against a band around the nominal or the filtered
// voltage.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FrtDetectionState {
  float Filtered[4];     // filter outputs
  float FilterMem[4];    // filter memories
  float PrevVtg[4];      // the voltages as used at the end of the previous step
  std::int32_t PrevFrt;  // published flag of the previous step
  std::uint32_t Count;   // steps since the last out-of-band step (saturating)
  std::uint8_t FilterFirst;  // the next active filter step restarts from its input
  std::uint8_t ChartInit;    // the chart has taken its initial state
  std::uint8_t ChartState;   // 1 fault, 2 normal
  std::uint8_t FilterOn;     // the filters ran in the previous step
  std::uint8_t PrevRefP;     // RefMode was 0 in the previous step
};

inline constexpr std::uint8_t kFrtChartFault = 1;
inline constexpr std::uint8_t kFrtChartNormal = 2;

void FrtDetection_init(FrtDetectionState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool FrtDetection_check(FrtDetectionState* st);
void FrtDetection_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoParameters* P, std::int32_t ena, const MardoSignals* S, MardoSignalRecord* frt, const MardoConstData* cd, FrtDetectionState* st);

}  // namespace korva::mardo
