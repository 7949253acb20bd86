// The displayed states of a module's breakers.
#pragma once

#include "link/display.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {

// The states of `count` breakers of subsystem ss (branches br[0..count-1])
// on their displays: 2 while open, 0 while closed. Breaker j's last shown
// state is kept in STORI slot shown + j; a state is sent when it differs
// from that, and every state in the first step of a run. The subsystem's
// column of open flags and the slots are addressed once for the group.
inline void show_breaker_states(int32 n, int32 id, int32 ss, const int32* br, int32 count, int32 shown,
                                const char* const* names) {
  const logical* const open = &g_branch.OPENBR(1, ss);  // branch b at [b - 1]
  int32* const memory = &g_stor.STORI(shown);
  const bool every = g_run.FirstStep;
  for (int32 j = 0; j < count; ++j) {
    const int32 d = is_true(open[br[j] - 1]) ? 2 : 0;
    if (every || d != memory[j]) DISP_INT(n, id, d, names[j]);
    memory[j] = d;
  }
}

}  // namespace korva
