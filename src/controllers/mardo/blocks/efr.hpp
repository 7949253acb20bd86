// Control block Efr of the Mardo model: the enhanced frequency response, a
// battery setpoint along up to three curves of power over the frequency
// offset blended by the SOC, its rate tied to the frequency's own slope, a
// limited delivery time at the curve's outer points and a recovery period
// that asks for SOC restoration.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// The number of points per curve and of curves that the Efr tables hold
// room for; the configuration reader and the block clamp the keys to them.
inline std::int32_t Efr_clampNoOfPoints(std::int32_t n) { return n < 3 ? 3 : (n > 10 ? 10 : n); }
inline std::int32_t Efr_clampNoOfCurves(std::int32_t n) { return n < 1 ? 1 : (n > 3 ? 3 : n); }

// State of the block in the model work area (zero-filled at initialisation).
struct EfrState {
  float EnvLo;          // lower envelope (lowest SOC curve), power
  float EnvHi;          // upper envelope (highest SOC curve), power
  float FrqPrevScaled;  // previous frequency divided by the sample time
  float PwrRawPrev;     // previous target before the rate limit
  float PwrOut;         // rate-limited output
  std::uint32_t Counter;  // chart step counter (saturating)
  std::uint8_t FirstFrq;      // FrqPrevScaled not yet valid
  std::uint8_t FirstRange;    // OutOfRangePrev not yet valid
  std::uint8_t FirstDb;       // InDbPrev not yet valid
  std::uint8_t ChartStarted;  // first chart entry made
  std::uint8_t ChartState;    // 1 saturated, 2 responding, 3 off, 4 recovery, 5 exhausted
  std::uint8_t Active;        // the service delivers power
  std::uint8_t SocRestore;    // SOC restoration requested
  std::uint8_t OutOfRangePrev;
  std::uint8_t InDbPrev;
  std::uint8_t AtEnvelope;    // the previous output was at or outside the envelope
};

inline constexpr std::uint8_t kEfrSaturated = 1;
inline constexpr std::uint8_t kEfrResponding = 2;
inline constexpr std::uint8_t kEfrOff = 3;
inline constexpr std::uint8_t kEfrRecovery = 4;
inline constexpr std::uint8_t kEfrExhausted = 5;

void Efr_init(EfrState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool Efr_check(EfrState* st);
void Efr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float socPc, float frq, MardoSignalRecord* pwr, std::uint8_t* socMgmtInDb, std::uint8_t* restoreSoc, EfrState* st);

}  // namespace korva::mardo
