// Control block Ffr of the Mardo model: the fast frequency response, a
// battery setpoint along a fifteen-point characteristic (five points below,
// a shaped dead band, five points above), extrapolated beyond its ends, with
// limited delivery at the outer points, a recovery period and SOC management
// periods that end with the half hour.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FfrState {
  float PeriodTm;             // length of the current SOC management period, s
  std::uint32_t Counter;      // chart step counter (saturating)
  std::uint8_t ChartStarted;  // first chart entry made
  std::uint8_t ChartState;    // 1 saturated, 2 responding, 3 off, 4 recovery, 5 exhausted
  std::uint8_t SubState;      // in state 2: 0 none, 1 checking the SOC, 2 SOC management period
  std::uint8_t Active;        // the service delivers power
  std::uint8_t SocRestore;    // SOC restoration requested
};

inline constexpr std::uint8_t kFfrSaturated = 1;
inline constexpr std::uint8_t kFfrResponding = 2;
inline constexpr std::uint8_t kFfrOff = 3;
inline constexpr std::uint8_t kFfrRecovery = 4;
inline constexpr std::uint8_t kFfrExhausted = 5;

void Ffr_init(FfrState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool Ffr_check(FfrState* st);
// Seconds to the end of the current half hour, or of the next one when the
// current ends within SocMgmt.TmToNextPeriod.
float Ffr_TmToPeriodEnd(float minute, float second, const MardoParameters* P);
void Ffr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint8_t* restoreSoc, FfrState2* state2, MardoSignalRecord* pwr, FfrState* st);

}  // namespace korva::mardo
