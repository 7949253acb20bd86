#include <cmath>

#include "run/case_access.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {

class RunframeCaseAccess : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    g_solvec.SolVoltage.allocate_cleared(6);
    for (int32 n = 1; n <= 6; ++n) g_solvec.SolVoltage(n) = 10.0 * n;  // V(n) = 10 n
    g_nodes.NodeVoltage.allocate_cleared(4, 2);
    g_nodes.NodeVoltage(3, 2) = 7.0;
    g_nodes.NodeVoltage(1, 2) = 2.0;
  }
};

TEST_F(RunframeCaseAccess, NodeVoltagesWithGround) {
  EXPECT_EQ(SOLV_VDIFF(0, 0), 0.0);
  EXPECT_EQ(SOLV_VDIFF(0, 5), -50.0);
  EXPECT_EQ(SOLV_VDIFF(4, 1), 30.0);
  EXPECT_EQ(NODE_VDIFF(2, 0, 0), 0.0);
  EXPECT_EQ(NODE_VDIFF(2, 3, 1), 5.0);
  EXPECT_EQ(NODE_VDIFF(2, 0, 3), -7.0);
  EXPECT_EQ(SOLV_VNODE(0), 0.0);
  EXPECT_EQ(SOLV_VNODE(2), 20.0);
  EXPECT_EQ(NODE_VOLT(2, 0), 0.0);
  EXPECT_EQ(NODE_VOLT(2, 3), 7.0);
}

TEST(RunframeConversions, LogicalIntegerReal) {
  struct R2L {
    f64 x;
    bool t;
  };
  for (const R2L& c : {R2L{0.49, false}, R2L{0.5, true}, R2L{-0.5, true}, R2L{-0.49, false}, R2L{0.0, false},
                       R2L{3.7, true}}) {
    EXPECT_EQ(REAL2LOG(c.x), c.t ? kTrue : kFalse) << c.x;
  }
  EXPECT_EQ(INT2LOG(-3), kTrue);
  EXPECT_EQ(INT2LOG(0), kFalse);
  EXPECT_EQ(INT2LOG(2), kTrue);  // not 0 is true, even with the lowest bit clear
  EXPECT_EQ(LOG2INT(kTrue), 1);
  EXPECT_EQ(LOG2INT(1), 1);      // the lowest bit decides
  EXPECT_EQ(LOG2INT(2), 0);
  EXPECT_EQ(LOG2REAL(kTrue), 1.0f);
  EXPECT_EQ(LOG2REAL(kFalse), 0.0f);
  EXPECT_EQ(I2_CLRSIGN(-1, kTrue), 32767);
  EXPECT_EQ(I2_CLRSIGN(-32768, kTrue), 0);
  EXPECT_EQ(I2_CLRSIGN(-1, kFalse), -1);
  EXPECT_EQ(I2_CLRSIGN(5, kTrue), 5);
}

TEST(RunframeConversions, PolarAndRectangular) {
  EXPECT_EQ(CANGLE(0.0, 1e-21), 0.0);
  EXPECT_DOUBLE_EQ(CANGLE(0.0, 1.0), 90.0);
  EXPECT_DOUBLE_EQ(CANGLE(-1.0, 0.0), 180.0);
  // The degree factor is 0.017453292519943, a little below pi / 180.
  EXPECT_EQ(POLAR_RE(2.0, 60.0), 2.0 * std::cos(60.0 * 0.017453292519943));
  EXPECT_NE(POLAR_RE(2.0, 60.0), 2.0 * std::cos(60.0 * M_PI / 180.0));
  EXPECT_NEAR(POLAR_RE(2.0, 60.0), 1.0, 1e-12);
  EXPECT_NEAR(POLAR_IM(2.0, 30.0), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(CMAG(3.0, 4.0), 5.0);
  f64 mag = 0, ang = 0;
  RECT2POLAR(0, {0.0, 2.0}, mag, ang);
  EXPECT_DOUBLE_EQ(mag, 2.0);
  EXPECT_DOUBLE_EQ(ang, M_PI / 2);  // radians with deg = 0
  RECT2POLAR(1, {0.0, 2.0}, mag, ang);
  EXPECT_DOUBLE_EQ(ang, M_PI / 2 * 57.29577951308232);
  const auto z = POLAR2RECT(2.0, 90.0, 1);
  EXPECT_NEAR(z.real(), 0.0, 1e-12);
  EXPECT_NEAR(z.imag(), 2.0, 1e-12);
  const auto w = POLAR2RECT(2.0, M_PI, 0);
  EXPECT_NEAR(w.real(), -2.0, 1e-12);
  EXPECT_EQ(REAL2CMPLX(4.0), std::complex<f64>(4.0, 0.0));
}

// BR_CURRENT on the network's branch arrays: the history current of a
// branch without deferred history is the present one, and a series source
// solved at the step's start gives its previous voltage.
TEST_F(RunframeCaseAccess, BranchCurrentFromTheSolution) {
  g_branch.IEF.allocate_cleared(3, 1);
  g_branch.IET.allocate_cleared(3, 1);
  g_branch.GEQ.allocate_cleared(3, 1);
  g_branch.SOURCE.allocate_cleared(3, 1);
  g_branch.THISBR.allocate_cleared(3, 1);
  g_branch.CCBR.allocate_cleared(3, 1);
  g_branch.CCBRD.allocate_cleared(3, 1);
  g_branch.EBR.allocate_cleared(3, 1);
  g_branch.EBRD.allocate_cleared(3, 1);
  g_branch.DEFRDBR.allocate_cleared(3, 1);
  g_branch.BrChanged.allocate_cleared(3);
  g_solve.SsExtrapolate.allocate_cleared(1);
  g_stor.STORI.allocate_cleared(10);
  g_stor.STORI(4) = 101;
  // Branch 1: node 3 to ground, no source: I = Ih + G * V(3).
  g_branch.IEF(1, 1) = 3;
  g_branch.GEQ(1, 1) = 0.1;
  g_branch.CCBR(1, 1) = 0.75;
  g_branch.CCBRD(1, 1) = -9.0;  // not deferred: the previous value is not used
  EXPECT_DOUBLE_EQ(BR_CURRENT(1, 1, 0.25, kFalse, kTrue), 0.75 + 0.1 * 30.0);
  // Branch 2: node 2 to node 5 with a series source driven by a single-phase voltage source.
  g_branch.IEF(2, 1) = 2;
  g_branch.IET(2, 1) = 5;
  g_branch.GEQ(2, 1) = 2.0;
  g_branch.SOURCE(2, 1) = kTrue;
  g_branch.THISBR(2, 1) = 4;
  g_branch.CCBR(2, 1) = 0.5;
  g_branch.EBR(2, 1) = 300.0;
  g_branch.EBRD(2, 1) = 100.0;
  EXPECT_DOUBLE_EQ(BR_CURRENT(1, 2, 0.0, kFalse, kTrue), 0.5 + 2.0 * (100.0 + 20.0 - 50.0));
  EXPECT_EQ(g_netctl.CurCompRec, 4);
}

}  // namespace
}  // namespace korva
