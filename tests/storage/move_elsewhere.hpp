// An array moved in the middle of a run, as a reallocation moves it: its
// values are copied into a new block that takes its place, and the old block
// is given back. Tests of code that keeps array addresses call it between
// steps; the run must give what it gives without the move.
#pragma once

#include <algorithm>

#include "storage/rt_array.hpp"

namespace korva {

template <class T>
void move_elsewhere(RtArray<T>& a) {
  RtArray<T> b;
  b.allocate(a.extent(1), a.extent(2), a.extent(3), a.extent(4), false, a.rank());
  std::copy(a.data(), a.data() + a.size(), b.data());
  a = std::move(b);
}

}  // namespace korva
