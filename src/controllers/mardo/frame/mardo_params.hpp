// The parameter block of the Mardo controller: one per instance, inside the
// instance block. Every record has the layout of a signal record (identifier
// in word 0, status and kind 0, value in word 6), so a block may hand a
// parameter on as a signal. The keyed records come first, numbered as the key
// table numbers them; then the few records without a key that the control
// functions read as fixed values.
#pragma once

#include <cstdint>

#include "controllers/mardo/frame/mardo_param_index.hpp"
#include "controllers/mardo/model/mardo_signals.hpp"

namespace korva::mardo {

using MardoParamEntry = MardoSignalRecord;

// Records named by configuration keys (687 parameter keys; the four
// nominal-voltage keys share one record).
inline constexpr int kMardoKeyedRecords = 684;

struct MardoParameters {
  MardoParamEntry rec[kMardoKeyedRecords];
  // Records without a key that control functions read.
  MardoParamEntry Fixed326;              // set to the integer 1 by the wrapper in every call
  MardoParamEntry Fixed1923;             // set to the integer 1 by the wrapper in every call
  MardoParamEntry Fixed562;              // 0: gates the feed-in and peak-shaving flags
  MardoParamEntry FixedPrlCapDis;        // 0: frequency-reserve discharge capability when saturated
  MardoParamEntry FixedPrlCapChr;        // 0: frequency-reserve charge capability when saturated
  MardoParamEntry FixedIslandPath;       // 0: closes the island manager's path to states 6 and 7
  MardoParamEntry FixedResPwrSelector;   // the integer 11: reserve power management selector
  MardoParamEntry FixedResPwrBatTest;    // 0: plain form of the battery-reserve test
  MardoParamEntry FixedResPwrTable[16][18];  // reserve power management table, all 0

  float f(int r) const { return rec[r].f(); }
  std::int32_t i(int r) const { return rec[r].i(); }
};

// The parameter block of the current step (set by the wrapper before each step).
inline const MardoParameters* MardoParamPtr = nullptr;

// The constant default image: every record's identifier and image value.
const MardoParameters& mrd_MardoParamDefaults();

}  // namespace korva::mardo
