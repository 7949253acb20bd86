// Control block GenMinLoad of the Mardo model: the generators' minimum-load
// setpoint in an island with generators, ramped when it jumps, and the
// under-load watch.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct GenMinLoadState {
  float Rate;         // rate of the ramp, per second
  float GenNomPrev;   // GenPwrAtNom of the previous step
  float LimOut;       // ramp output
  float LimState;     // limiter value
  float RefLowTm;     // timer of the reference under-load condition
  float RefLowDt;     // and its increment
  float UnderLoadTm;  // timer of the measured under-load condition
  float UnderLoadDt;  // and its increment
  float TargetPrev;
  std::uint32_t Timer;
  std::uint8_t Started;
  std::uint8_t RampState;  // 1 idle, 2 ramping
  std::uint8_t HandOverPrev;
};

inline constexpr std::uint8_t kGenRampIdle = 1;
inline constexpr std::uint8_t kGenRampOn = 2;

void GenMinLoad_init(GenMinLoadState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool GenMinLoad_check(GenMinLoadState* st);
void GenMinLoad_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, std::uint8_t* genRefUnderLoad, MardoSignalRecord* genMinLoadRec, GenMinLoadState* st);

}  // namespace korva::mardo
