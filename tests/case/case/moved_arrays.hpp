// The arrays a module reads through addresses it keeps, moved in the middle
// of a run: each is copied into a new block that takes its place (its old
// block is given back), as a reallocation does. A test case's top calls it
// before a chosen step; the run must give what it gives without the move.
#pragma once

#include <algorithm>

#include "network/net_arrays.hpp"
#include "storage/storage.hpp"

namespace korva {

template <class T>
void move_elsewhere(RtArray<T>& a) {
  RtArray<T> b;
  b.allocate(a.extent(1), a.extent(2), a.extent(3), a.extent(4), false, a.rank());
  std::copy(a.data(), a.data() + a.size(), b.data());
  a = std::move(b);
}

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
