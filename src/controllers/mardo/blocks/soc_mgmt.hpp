// Control block SocMgmt of the Mardo model: on request of the frequency
// services the battery is driven toward SocMgmt.SocTargetPc with a fixed
// share of the plant's nominal power (all of it for a restoration); a change
// of the permission moves the output to its new value within 5 s.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SocMgmtState {
  float RampRate;    // output ramp rate per second; the largest float while no ramp runs
  float RampOut;     // output of the previous step
  float LimOut;      // rate limiter state
  float PrevTarget;  // target of the previous steady step
  std::uint32_t RampCount;   // steps since the ramp started (saturating)
  std::uint8_t ChartActive;  // ramp chart entered
  std::uint8_t ChartState;   // 1 steady, 2 ramping
  std::uint8_t PrevValid;    // Valid of the previous step
};

inline constexpr std::uint8_t kSocMgmtSteady = 1;
inline constexpr std::uint8_t kSocMgmtRamping = 2;

void SocMgmt_init(SocMgmtState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool SocMgmt_check(SocMgmtState* st);
void SocMgmt_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint8_t restoreSoc, std::uint8_t socMgmtReq, MardoSignalRecord* out7, SocMgmtState* st);

}  // namespace korva::mardo
