// The small functions through which the case's modules act on controller
// outputs and signals, driven by tables.
#include <gtest/gtest.h>

#include "case/modules.hpp"

namespace korva {
namespace {

TEST(AvgBridgeLogic, PulseEnableRoundsHalfAwayFromZero) {
  const struct {
    double e;
    int blocked;
  } table[] = {{0.0, 1}, {0.4, 1}, {-0.4, 1}, {0.49999, 1}, {0.5, 0}, {-0.5, 0}, {1.0, 0}, {-3.0, 0}};
  for (const auto& t : table) EXPECT_EQ(avg_bridge_blocked(t.e), t.blocked) << t.e;
}

}  // namespace
}  // namespace korva
