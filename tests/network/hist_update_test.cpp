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
  RESISTOR(r, 1) = kTrue;
  CCBR(r, 1) = 5.0;
  CCBRD(r, 1) = 4.0;
  INDUCTOR(d, 1) = DEFRDBR(d, 1) = kTrue;
  CCBR(d, 1) = 9.0;
  CCBRD(d, 1) = 8.0;
  INDUCTOR(l, 1) = kTrue;
  G2L(l, 1) = 0.5;
  V12L(l, 1) = 2.0;
  CBR(l, 1) = 1.0;
  RLG(l, 1) = 0.75;
  CCL(l, 1) = 0.3;
  CCBR(l, 1) = 0.6;
  INDUCTOR(lc, 1) = CAPACITR(lc, 1) = kTrue;
  G2L(lc, 1) = 0.5;
  V12L(lc, 1) = 1.0;
  G2C(lc, 1) = 2.0;
  V20L(lc, 1) = 3.0;
  CBR(lc, 1) = 0.5;
  RLG(lc, 1) = 0.25;
  RCG(lc, 1) = 0.5;
  for (int32 n = 1; n <= 5; ++n) NodeHistCur(n, 1) = 100.0 + n;

  HIST_UPDATE(1);

  EXPECT_EQ(CCBR(r, 1), 5.0);
  EXPECT_EQ(CCBRD(r, 1), 4.0);
  EXPECT_EQ(CCBR(d, 1), 9.0);
  EXPECT_EQ(CCBRD(d, 1), 8.0);
  // CCL = G2L V12L + CBR = 2; CCBR = 2 x RLG.
  EXPECT_DOUBLE_EQ(CCL(l, 1), 2.0);
  EXPECT_DOUBLE_EQ(CCLD(l, 1), 0.3);
  EXPECT_DOUBLE_EQ(CCBR(l, 1), 1.5);
  EXPECT_DOUBLE_EQ(CCBRD(l, 1), 0.6);
  // CCL = 0.5 + 0.5 = 1, CCC = -6 - 0.5 = -6.5; CCBR = 0.25 - 3.25.
  EXPECT_DOUBLE_EQ(CCL(lc, 1), 1.0);
  EXPECT_DOUBLE_EQ(CCC(lc, 1), -6.5);
  EXPECT_DOUBLE_EQ(CCBR(lc, 1), -3.0);
  // The node sums start again from the previous ones saved aside.
  EXPECT_EQ(NodeHistCurPrev(3, 1), 103.0);
  EXPECT_EQ(NodeHistCur(1, 1), 0.0);
  EXPECT_EQ(NodeHistCur(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(NodeHistCur(3, 1), 1.5);
  EXPECT_DOUBLE_EQ(NodeHistCur(4, 1), -3.0);
  EXPECT_DOUBLE_EQ(NodeHistCur(5, 1), 3.0);
}

}  // namespace korva::test
