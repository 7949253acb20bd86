#include <cmath>

#include "run/case_access.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {

class RunframeCaseAccess : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    rf::SolVoltage.allocate_cleared(6);
    for (int32 n = 1; n <= 6; ++n) rf::SolVoltage(n) = 10.0 * n;  // V(n) = 10 n
    rf::NodeVoltage.allocate_cleared(4, 2);
    rf::NodeVoltage(3, 2) = 7.0;
    rf::NodeVoltage(1, 2) = 2.0;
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

f64 fake_srcvolt(int32 br, int32 ss, logical, logical driven, logical, logical, logical, f64) {
  rftest::log("BR_SRCVOLT " + std::to_string(br) + " " + std::to_string(ss) + " " + std::to_string(driven));
  return 100.0;
}
f64 fake_histcur(int32, int32, logical, logical, logical, f64 frac) { return 0.5 + frac; }

TEST_F(RunframeCaseAccess, BranchCurrentFromTheSolution) {
  g_seams_runframe.br_srcvolt = fake_srcvolt;
  g_seams_runframe.br_histcur = fake_histcur;
  rf::IEF.allocate_cleared(3, 1);
  rf::IET.allocate_cleared(3, 1);
  rf::GEQ.allocate_cleared(3, 1);
  rf::SOURCE.allocate_cleared(3, 1);
  rf::THISBR.allocate_cleared(3, 1);
  rf::STORI.allocate_cleared(10);
  rf::STORI(4) = 101;
  // Branch 1: node 3 to ground, no source: I = Ih + G * V(3).
  rf::IEF(1, 1) = 3;
  rf::GEQ(1, 1) = 0.1;
  EXPECT_DOUBLE_EQ(BR_CURRENT(1, 1, 0.25, kFalse, kTrue), 0.75 + 0.1 * 30.0);
  EXPECT_TRUE(rftest::g_calls.empty());  // no series source: not asked
  // Branch 2: node 2 to node 5 with a series source driven by a single-phase voltage source.
  rf::IEF(2, 1) = 2;
  rf::IET(2, 1) = 5;
  rf::GEQ(2, 1) = 2.0;
  rf::SOURCE(2, 1) = kTrue;
  rf::THISBR(2, 1) = 4;
  EXPECT_DOUBLE_EQ(BR_CURRENT(1, 2, 0.0, kFalse, kTrue), 0.5 + 2.0 * (100.0 + 20.0 - 50.0));
  ASSERT_EQ(rftest::g_calls.size(), 1u);
  EXPECT_EQ(rftest::g_calls[0], "BR_SRCVOLT 2 1 -1");
  EXPECT_EQ(rf::CurCompRec, 4);
}

}  // namespace
}  // namespace korva
