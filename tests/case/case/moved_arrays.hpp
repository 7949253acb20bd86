// The arrays the inverter modules read through addresses they keep, moved in
// the middle of a run. A test case's top calls it before a chosen step.
#pragma once

#include "../../storage/move_elsewhere.hpp"
#include "network/net_arrays.hpp"
#include "storage/storage.hpp"

namespace korva {

// The breakers' branch state and the solver's integer slots (their
// displays' memories).
inline void move_breaker_arrays() {
  move_elsewhere(g_branch.OPENBR);
  move_elsewhere(g_branch.BRANCH_R);
  move_elsewhere(g_solve.IORV);
  move_elsewhere(g_solve.SwFraction);
  move_elsewhere(g_stor.STORI);
}

}  // namespace korva
