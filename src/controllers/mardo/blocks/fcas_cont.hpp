// Control block FCASCont of the Mardo model: the contingency frequency
// services. A frequency event outside the band of the innermost offsets
// starts the fast, slow and delayed services of its direction; while any of
// them is active the power follows one characteristic over the frequency
// offset, extrapolated beyond its ends.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct FCASContState {
  std::uint32_t CntFast;     // steps since the fast service's start
  std::uint32_t CntSlow;     // steps since the slow service's event or activation
  std::uint32_t CntDelayed;  // steps since the delayed service's event or activation
  std::uint8_t ChartStarted;
  std::uint8_t OuterState;   // 1 enabled, 2 disabled
  std::uint8_t EnState;      // inside enabled: 1 armed, 2 event
  std::uint8_t FastPhase;    // 1 lower active, 2 raise active, 3 done
  std::uint8_t SlowPhase;    // 1 lower active, 2 raise active, 3 done, 4 lower pending, 5 raise pending
  std::uint8_t DelayedPhase; // as SlowPhase
  std::uint8_t Active;       // the characteristic is applied
  std::uint8_t FastDone;
  std::uint8_t SlowDone;
  std::uint8_t DelayedDone;
};

inline constexpr std::uint8_t kFcasEnabled = 1;
inline constexpr std::uint8_t kFcasDisabled = 2;
inline constexpr std::uint8_t kFcasArmed = 1;
inline constexpr std::uint8_t kFcasEvent = 2;
inline constexpr std::uint8_t kFcasLower = 1;
inline constexpr std::uint8_t kFcasRaise = 2;
inline constexpr std::uint8_t kFcasDone = 3;
inline constexpr std::uint8_t kFcasLowerPending = 4;
inline constexpr std::uint8_t kFcasRaisePending = 5;

void FCASCont_init(FCASContState* st);
// Restarts the chart of a restored state that left its range; true when it did.
bool FCASCont_check(FCASContState* st);
// The Event state: the services advance, the block re-arms once all are done
// and the frequency is inside the recovery band.
void FCASCont_sequence(bool belowRecHi, bool aboveRecLo, float slowSpan, float delayedSpan, const MardoParameters* P,
                       FCASContState* st);
// Exit action of the enabled state (none).
void FCASCont_chartExit(FCASContState* st);
void FCASCont_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, MardoSignalRecord* fcasPwrAt, FCASContState* st);

}  // namespace korva::mardo
