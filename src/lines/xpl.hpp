// State of the inter-project (XPL) line links that outlives one call.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

struct XplRunState {
  // A received signal count beyond the receiving row's room has been
  // reported (once per process).
  bool SignalOverflowWarned = false;
};
inline XplRunState g_xpl;

// Time between two polls of a direct channel with nothing arrived, and
// between two connection passes of client lines (milliseconds).
inline constexpr int kXplPollWaitMs = 100;
inline constexpr int kXplClientPassPauseMs = 100;

}  // namespace korva
