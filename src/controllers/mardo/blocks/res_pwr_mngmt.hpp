// Control block ResPwrMngmt of the Mardo model: in an island the spinning
// reserve for load steps and PV losses, the generator setpoint derived from
// it (thresholds by power-management mode, ramped), the optional hindering of
// generator starts while the batteries are full, and debounced flags for a
// reserve that is too low or more than sufficient.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct ResPwrMngmtState {
  float Rate;         // ramp rate per second
  float GenNomPrevA;  // GenPwrAtNom of the previous step (two copies)
  float GenNomPrevB;
  float TargetKeep;   // last target of plant state 1 or 2
  float LimOut;       // ramp output
  float LimState;     // limiter value
  float ResLowTm, ResLowDt;    // debounce timers and their increments
  float ResHighTm, ResHighDt;
  float OverTm, OverDt;
  float BatLowTm, BatLowDt;
  float TargetKeepCopy;
  float TargetPrev;
  std::int32_t HinderPrev;
  std::uint32_t Timer;        // ramp chart step counter (saturating)
  std::uint8_t Started;       // ramp chart entered
  std::uint8_t RampState;     // 1 idle, 2 ramping
  std::uint8_t Code4Prev;     // sub-state 4 in the previous step
  std::uint8_t ResLowRaw, ResLowDeb;
  std::uint8_t ResHighRaw, ResHighDeb;
  std::uint8_t OverRaw, OverDeb;
  std::uint8_t BatLowRaw, BatLowDeb;
};

inline constexpr std::uint8_t kResPwrIdle = 1;
inline constexpr std::uint8_t kResPwrRamping = 2;

void ResPwrMngmt_init(ResPwrMngmtState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool ResPwrMngmt_check(ResPwrMngmtState* st);
// Outputs: the generator setpoint, the ramped generator target, the required
// reserve, the least PV setpoint, the generator overload and reserve-low
// flags and the debounced battery-reserve flag.
void ResPwrMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genSpnt, MardoSignalRecord* resPwrSpnt, MardoSignalRecord* out8, MardoSignalRecord* out9, std::uint8_t* flag10, std::uint8_t* flag11, MardoSignalRecord* out12, ResPwrMngmtState* st);

}  // namespace korva::mardo
