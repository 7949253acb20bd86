// The bound on a subsystem's solution at the end of a step: the first node
// voltage, then the first branch current, that is not finite or whose
// magnitude reaches 1e99 ends the run, named in the message, wherever it
// lies in a column that the check takes in blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

constexpr int32 kCheckedNodes = 45, kCheckedBranches = 50;

// The check's message, or "" when it let the solution pass.
std::string bounds_message() {
  ConsoleCapture console;
  try {
    CHECK_SOLUTION_BOUNDS(1);
  } catch (const RunAbort&) {
    textio::console_flush();
    return console.text;
  }
  return "";
}

class SolutionBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    net_allocate(kCheckedNodes, 1, kCheckedBranches);
    g_nodes.BusCount(1) = kCheckedNodes;
    g_solve.BranchCount(1) = kCheckedBranches;
    // Values of every sign and size below the limit.
    for (int32 n = 1; n <= kCheckedNodes; ++n) g_nodes.NodeVoltage(n, 1) = (n % 2 == 0 ? -1.0 : 1.0) * std::pow(10.0, n % 99);
    for (int32 b = 1; b <= kCheckedBranches; ++b) g_branch.CBR(b, 1) = -g_nodes.NodeVoltage(b % kCheckedNodes + 1, 1);
    g_nodes.NodeVoltage(3, 1) = std::nextafter(1e99, 0.0);
    g_branch.CBR(40, 1) = -std::nextafter(1e99, 0.0);
    g_nodes.NodeVoltage(20, 1) = std::numeric_limits<f64>::denorm_min();
  }
};

TEST_F(SolutionBounds, ValuesBelowTheLimitPass) { EXPECT_EQ(bounds_message(), ""); }

TEST_F(SolutionBounds, TheFirstValueOutOfBoundsIsNamed) {
  const f64 inf = std::numeric_limits<f64>::infinity(), nan = std::numeric_limits<f64>::quiet_NaN();
  struct Case {
    bool node;
    int32 at;
    f64 value;
  };
  // Positions in the first, a middle and the last whole block of sixteen,
  // at a block's edges and in the remainder; the limit itself of either
  // sign, infinities and NaNs of either sign.
  const Case cases[] = {{true, 1, 1e99},   {true, 8, -inf},  {true, 16, nan},   {true, 17, -1e99}, {true, 31, inf},
                        {true, 32, -nan},  {true, 33, 1e300}, {true, 40, 1e99}, {true, 45, nan},   {false, 1, inf},
                        {false, 16, -1e99}, {false, 17, nan}, {false, 48, 1e99}, {false, 50, -inf}};
  for (const Case& c : cases) {
    SetUp();
    RtArray<f64>& column = c.node ? g_nodes.NodeVoltage : g_branch.CBR;
    const int32 last = c.node ? kCheckedNodes : kCheckedBranches;
    // A later value out of bounds in the same column is not the one named.
    column(last, 1) = nan;
    column(c.at, 1) = c.value;
    const std::string where = c.node ? " at node " + std::to_string(c.at) + ". "
                                     : " in branch " + std::to_string(c.at) + " (from node ";
    const std::string m = bounds_message();
    EXPECT_NE(m.find(where), std::string::npos) << (c.node ? "node " : "branch ") << c.at << ":\n" << m;
    EXPECT_NE(m.find(std::isfinite(c.value) ? "of magnitude 1e99 or more" : "that is not a finite number"),
              std::string::npos)
        << m;
  }
}

// Columns of every length from 1 to 45 (the whole blocks, the values after
// them and the blocks that overlap them): the one value out of bounds is
// named wherever it lies. The values past the column's end are all out of
// bounds (never to be taken for it) or all in bounds (never to hide a value
// the check passed over).
TEST_F(SolutionBounds, EveryPositionOfEveryLengthIsChecked) {
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  for (const f64 past : {nan, 1.0}) {
    for (int32 n = 1; n <= kCheckedNodes; ++n) {
      for (int32 at = 0; at <= n; ++at) {
        SetUp();
        g_nodes.BusCount(1) = n;
        for (int32 k = n + 1; k <= kCheckedNodes; ++k) g_nodes.NodeVoltage(k, 1) = past;
        if (at != 0) g_nodes.NodeVoltage(at, 1) = at % 2 == 0 ? -1e99 : nan;
        const std::string m = bounds_message();
        if (at == 0) {
          EXPECT_EQ(m, "") << "length " << n << ", past the end " << past;
        } else {
          EXPECT_NE(m.find(" at node " + std::to_string(at) + ". "), std::string::npos)
              << "length " << n << ", node " << at << ", past the end " << past << ":\n"
              << m;
        }
      }
    }
  }
}

TEST_F(SolutionBounds, ANodeIsNamedBeforeABranch) {
  g_branch.CBR(2, 1) = 1e99;
  g_nodes.NodeVoltage(44, 1) = -1e99;
  EXPECT_NE(bounds_message().find(" at node 44. "), std::string::npos);
}

}  // namespace
}  // namespace korva::test
