// The ladder network of the benchmarks: a 1 kV source behind 1 ohm at node
// 1, series R-L sections (0.1 ohm, 1 mH) between neighbouring nodes and 1 uF
// plus 1 kohm from every node to ground.
#pragma once

#include "components/branch_setup.hpp"
#include "../tests/network/net_fixture.hpp"

namespace korva::test {

inline void add_ladder(int32 n) {
  const int32 bs = add_branch(1, 0, 1);
  BR_RLC_SET(bs, 1, true, false, false, 1.0, 0, 0);
  EBR(bs, 1) = EBRD(bs, 1) = 1.0;
  SOURCE(bs, 1) = kTrue;
  for (int32 k = 1; k < n; ++k) BR_RLC_SET(add_branch(1, k, k + 1), 1, true, true, false, 0.1, 1e-3, 0);
  for (int32 k = 1; k <= n; ++k) {
    BR_RLC_SET(add_branch(1, k, 0), 1, false, false, true, 0, 0, 1.0);
    BR_RLC_SET(add_branch(1, k, 0), 1, true, false, false, 1000.0, 0, 0);
  }
}

}  // namespace korva::test
