// History update of the trapezoidal companion models: the branch history
// sources and their sums at the nodes.
#include <gtest/gtest.h>

#include "net_fixture.hpp"

namespace korva::test {

TEST(HistUpdate, InductiveAndCapacitiveBranchesOnly) {
  net_allocate(5, 1, 5);
  const int32 r = add_branch(1, 1, 2);   // resistive
  const int32 d = add_branch(1, 2, 0);   // deferred inductive
  const int32 l = add_branch(1, 3, 0);   // inductor to ground
  const int32 lc = add_branch(1, 4, 5);  // series L-C
  g_branch.RESISTOR(r, 1) = kTrue;
  g_branch.CCBR(r, 1) = 5.0;
  g_branch.CCBRD(r, 1) = 4.0;
  g_branch.INDUCTOR(d, 1) = g_branch.DEFRDBR(d, 1) = kTrue;
  g_branch.CCBR(d, 1) = 9.0;
  g_branch.CCBRD(d, 1) = 8.0;
  g_branch.INDUCTOR(l, 1) = kTrue;
  g_branch.G2L(l, 1) = 0.5;
  g_branch.V12L(l, 1) = 2.0;
  g_branch.CBR(l, 1) = 1.0;
  g_branch.RLG(l, 1) = 0.75;
  g_branch.CCL(l, 1) = 0.3;
  g_branch.CCBR(l, 1) = 0.6;
  g_branch.INDUCTOR(lc, 1) = g_branch.CAPACITR(lc, 1) = kTrue;
  g_branch.G2L(lc, 1) = 0.5;
  g_branch.V12L(lc, 1) = 1.0;
  g_branch.G2C(lc, 1) = 2.0;
  g_branch.V20L(lc, 1) = 3.0;
  g_branch.CBR(lc, 1) = 0.5;
  g_branch.RLG(lc, 1) = 0.25;
  g_branch.RCG(lc, 1) = 0.5;
  for (int32 n = 1; n <= 5; ++n) g_nodes.NodeHistCur(n, 1) = 100.0 + n;

  HIST_UPDATE(1);

  EXPECT_EQ(g_branch.CCBR(r, 1), 5.0);
  EXPECT_EQ(g_branch.CCBRD(r, 1), 4.0);
  EXPECT_EQ(g_branch.CCBR(d, 1), 9.0);
  EXPECT_EQ(g_branch.CCBRD(d, 1), 8.0);
  // CCL = G2L V12L + CBR = 2; CCBR = 2 x RLG.
  EXPECT_DOUBLE_EQ(g_branch.CCL(l, 1), 2.0);
  EXPECT_DOUBLE_EQ(g_branch.CCLD(l, 1), 0.3);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(l, 1), 1.5);
  EXPECT_DOUBLE_EQ(g_branch.CCBRD(l, 1), 0.6);
  // CCL = 0.5 + 0.5 = 1, CCC = -6 - 0.5 = -6.5; CCBR = 0.25 - 3.25.
  EXPECT_DOUBLE_EQ(g_branch.CCL(lc, 1), 1.0);
  EXPECT_DOUBLE_EQ(g_branch.CCC(lc, 1), -6.5);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(lc, 1), -3.0);
  // The node sums start again from the previous ones saved aside.
  EXPECT_EQ(g_nodes.NodeHistCurPrev(3, 1), 103.0);
  EXPECT_EQ(g_nodes.NodeHistCur(1, 1), 0.0);
  EXPECT_EQ(g_nodes.NodeHistCur(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(3, 1), 1.5);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(4, 1), -3.0);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(5, 1), 3.0);
}

}  // namespace korva::test
