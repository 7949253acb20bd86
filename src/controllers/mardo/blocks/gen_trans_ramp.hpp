// Control block GenTransRamp of the Mardo model: the generator-management
// limit, chosen between the minimum-load record and the reserve power
// management's generator setpoint, ramped when the choice jumps.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GenTransRampState {
  float Sel;       // chosen source value
  float OutPrev;   // previous output value
  float LimState;  // limiter value
  float SelPrev;   // previous chosen value
  std::int32_t RampOn;
  std::uint32_t StatusOut;   // status of the output
  std::uint32_t MinSrcPrev;  // 1 the minimum-load record was the smaller, 2 the reserve record
  std::uint32_t Timer;
  std::uint32_t StatusAPrev;
  std::uint32_t StatusBPrev;
  std::uint8_t Started;
  std::uint8_t SrcState;  // 1 none, 2 A, 3 B, 4 the smaller of both
};

inline constexpr std::uint8_t kGenSrcNone = 1;
inline constexpr std::uint8_t kGenSrcA = 2;
inline constexpr std::uint8_t kGenSrcB = 3;
inline constexpr std::uint8_t kGenSrcMin = 4;

void GenTransRamp_init(GenTransRampState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool GenTransRamp_check(GenTransRampState* st);
// True when nv is not 0 and differs from ov by more than 10 percent of nv.
bool GenTransRamp_bigStep(float nv, float ov);
void GenTransRamp_step(const MardoSignalRecord* srcA, const MardoSignalRecord* srcB, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genTransRec, GenTransRampState* st);

}  // namespace korva::mardo
