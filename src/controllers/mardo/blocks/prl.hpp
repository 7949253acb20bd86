// Control block Prl of the Mardo model: the frequency reserve, a droop of
// battery power over the frequency deviation with an SOC-dependent dead band,
// over-delivery, a limited time at full power and a gradient limit.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct PrlState {
  float FiltOut;   // filter output
  float PrevOut;   // previous output value
  float Ramp;      // gradient limiter output
  float KLo;       // charge-side dead-band factor
  float KHi;       // discharge-side dead-band factor
  float FiltY;     // filter memory
  std::uint32_t Counter;  // chart step counter (saturating)
  std::uint8_t FiltReset;     // the filter starts from its input
  std::uint8_t ChartStarted;  // first chart entry made
  std::uint8_t ChartState;    // 1 saturated, 2 normal, 3 off, 4 exhausted
  std::uint8_t Active;        // the reserve delivers power
  std::uint8_t SocOk;         // the SOC is back inside the limits after an exhausted delivery
  std::uint8_t FiltOn;        // the filter was on in the previous step
};

inline constexpr std::uint8_t kPrlSaturated = 1;
inline constexpr std::uint8_t kPrlNormal = 2;
inline constexpr std::uint8_t kPrlOff = 3;
inline constexpr std::uint8_t kPrlExhausted = 4;

void Prl_init(PrlState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool Prl_check(PrlState* st);
void Prl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint16_t droopActive, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, const MardoConstData* cd, PrlState* st);

}  // namespace korva::mardo
