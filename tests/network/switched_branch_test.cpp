// The branch values of a switch in each of its states: after the set-up,
// closed and opened, for a switch with ON and OFF voltages and for an ideal
// one (ON resistance 0).
#include <gtest/gtest.h>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

struct State {
  bool open;
  f64 G, E;
  bool source, ideal;
  int32 iorv;
  f64 threshold;
};

void expect_state(int32 br, const State& w, const char* when) {
  EXPECT_EQ(is_true(g_branch.OPENBR(br, 1)), w.open) << when;
  EXPECT_DOUBLE_EQ(g_branch.GEQ(br, 1), w.G) << when;
  EXPECT_DOUBLE_EQ(g_branch.EBR(br, 1), w.E) << when;
  EXPECT_DOUBLE_EQ(g_branch.EBRD(br, 1), w.E) << when;
  EXPECT_EQ(is_true(g_branch.SOURCE(br, 1)), w.source) << when;
  EXPECT_EQ(is_true(g_branch.IDEALBR(br, 1)), w.ideal) << when;
  EXPECT_EQ(g_solve.IORV(br, 1), w.iorv) << when;
  EXPECT_DOUBLE_EQ(g_branch.SwThreshold(br, 1), w.threshold) << when;
}

TEST(SwitchedBranch, ValuesOfEachState) {
  net_allocate(3, 1, 4);
  const int32 sw = add_branch(1, 2, 3, true);
  const int32 ideal = add_branch(1, 3, 0, true);
  g_branch.IDEALBR(sw, 1) = kTrue;  // as the branch data may say; the set-up decides
  g_nodes.MXINV(1) = 4;
  SWBR_INIT(1, sw, 10.0, 1e6, 2.0, 0.5, "SW");
  // The switch starts open: OFF conductance and voltage (signs as sources).
  expect_state(sw, {true, 1e-6, -0.5, true, false, 6, 0.0}, "set-up");
  EXPECT_EQ(g_nodes.MXINV(1), 2);
  SWBR_CLOSE(1, sw, 3, 0.25);
  expect_state(sw, {false, 0.1, -2.0, true, false, 3, 0.25}, "closed");
  SWBR_OPEN(1, sw, -13, 1.5);
  expect_state(sw, {true, 1e-6, -0.5, true, false, -13, 1.5}, "opened");

  SWBR_INIT(1, ideal, 0.0, 1e6, 0.0, 0.0, "SW");
  expect_state(ideal, {true, 1e-6, 0.0, false, false, 6, 0.0}, "ideal set-up");
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  SWBR_CLOSE(1, ideal, 6, 0.0);
  expect_state(ideal, {false, 0.0, 0.0, false, true, 6, 0.0}, "ideal closed");
  SWBR_OPEN(1, ideal, 6, 0.0);
  expect_state(ideal, {true, 1e-6, 0.0, false, false, 6, 0.0}, "ideal opened");
}

}  // namespace
}  // namespace korva::test
