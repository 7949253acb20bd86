// The ladder network of the benchmarks (networks.hpp): a 1 kV source behind
// 1 ohm at node 1, series R-L sections (0.1 ohm, 1 mH) between neighbouring
// nodes and 1 uF plus 1 kohm from every node to ground.
#pragma once

#include "networks.hpp"

namespace korva::test {

inline void add_ladder(int32 n) { add_net(ladder_net(n)); }

}  // namespace korva::test
