// The chatter detector's count rule as a table of branch currents: the
// current a step before and now, the branch's count before and after the
// count. Level 0.1: a rise after a fall by more than the level goes 1 - c, a
// fall after a rise -c - 1; otherwise 1 on a rise (or no change), -1 on a
// fall (or no number). The third row is a rise of just the level.
#pragma once

#include <limits>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva::test {

struct ChatterCase {
  f64 old, now;
  int32 before, after;
};

inline const std::vector<ChatterCase>& chatter_cases() {
  static const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  static const std::vector<ChatterCase> cases = {
      {0, 1, -2, 3},   {0, 1, 2, 1},    {0, 0.2, -3, 1}, {0, 0.1, -3, 1}, {1, 0, 2, -3},
      {1, 0, -2, -1},  {1, 0.9, 4, -1}, {2, 2, -4, 1},   {0, nan, 3, -1}, {-1, 1, -4, 5},
      {1, -1, 4, -5},  {0, 1, 0, 1},    {1, 0, 0, -1},   {0, 1, -1, 2},
  };
  return cases;
}

}  // namespace korva::test
