// The series R-C companion branch: values written, branches taken out, the
// harmonic table rows, and no effect outside the read-data pass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../network/net_fixture.hpp"
#include "machines/rc_companion.hpp"

namespace korva::test {
namespace {

// Puts every test on a network of its own with six branches in subsystem 2 filled with marks. The
// arrays are indexed (branch, subsystem), while RC_COMPANION takes the subsystem first. GEQ and
// the type flags other than INDUCTOR get no mark, and the tests count on them starting at zero or
// false.
struct RcCompanion : ::testing::Test {
  void SetUp() override {
    net_allocate(4, 2, 6);
    // Marks that show what was left alone.
    for (int32 br = 1; br <= 6; ++br) {
      g_branch.G2C(br, 2) = 7.0;
      g_branch.RCG(br, 2) = 8.0;
      g_branch.RSL(br, 2) = 9.0;
      g_branch.BRANCH_C(br, 2) = 10.0;
      g_branch.BRANCH_R(br, 2) = 11.0;
      g_branch.GEQD(br, 2) = 12.0;
      // Starts true so that a test can tell whether the call cleared the flag or never reached it.
      g_branch.INDUCTOR(br, 2) = kTrue;
    }
  }
};

TEST_F(RcCompanion, SeriesRcValues) {
  RC_COMPANION(2, 3, 2.5, 10.0);
  // The capacitor, 10 microfarad at a 50e-6 s step, acts as DELT / (2 C) = 2.5 ohm, so with R =
  // 2.5 the branch conductance is 1 / (2.5 + 2.5) = 0.2.
  EXPECT_DOUBLE_EQ(g_branch.GEQ(3, 2), 0.2);
  EXPECT_DOUBLE_EQ(g_branch.GEQD(3, 2), 0.2);
  EXPECT_DOUBLE_EQ(g_branch.SwGOn(3, 2), 0.2);
  EXPECT_DOUBLE_EQ(g_branch.SwGOff(3, 2), 0.2);
  // This is 2 C / DELT = 2e-5 / 50e-6 = 0.4, with C in farad.
  EXPECT_DOUBLE_EQ(g_branch.G2C(3, 2), 0.4);
  EXPECT_DOUBLE_EQ(g_branch.RCG(3, 2), 0.5);
  EXPECT_DOUBLE_EQ(g_branch.RSL(3, 2), 1.25);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_C(3, 2), 1e-5);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(3, 2), 2.5);
  EXPECT_TRUE(is_true(g_branch.CAPACITR(3, 2)));
  EXPECT_TRUE(is_true(g_branch.RESISTOR(3, 2)));
  EXPECT_FALSE(is_true(g_branch.INDUCTOR(3, 2)));
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(3, 2)));
  ASSERT_EQ(g_netctl.HarmCount, 1);
  const HarmonicRow& row = HarmonicTables[0];
  EXPECT_EQ(row.HarmKind, 9);
  EXPECT_EQ(row.HarmIndex[0], 3);
  EXPECT_EQ(row.HarmIndex[1], 0);
  EXPECT_EQ(row.HarmSubsystem, 2);
  // Other branches of the subsystem are untouched.
  EXPECT_DOUBLE_EQ(g_branch.GEQ(2, 2), 0.0);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(2, 2), 11.0);
}

TEST_F(RcCompanion, SmallCapacitanceMeansPureResistor) {
  // Zero, a value just under the limit and a negative one all take the same path: GEQ becomes 1 /
  // 4.0 and the capacitor fields keep their marks 7 to 10.
  for (f64 C : {0.0, 0.9e-12, -5.0}) {
    RC_COMPANION(2, 1, 4.0, C);
    EXPECT_DOUBLE_EQ(g_branch.GEQ(1, 2), 0.25) << C;
    EXPECT_DOUBLE_EQ(g_branch.GEQD(1, 2), 0.25) << C;
    EXPECT_FALSE(is_true(g_branch.CAPACITR(1, 2))) << C;
    EXPECT_DOUBLE_EQ(g_branch.G2C(1, 2), 7.0) << C;
    EXPECT_DOUBLE_EQ(g_branch.RCG(1, 2), 8.0) << C;
    EXPECT_DOUBLE_EQ(g_branch.RSL(1, 2), 9.0) << C;
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_C(1, 2), 10.0) << C;
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(1, 2), 4.0) << C;
  }
  // 1e-12 itself is a capacitor.
  RC_COMPANION(2, 2, 4.0, 1e-12);
  EXPECT_TRUE(is_true(g_branch.CAPACITR(2, 2)));
  EXPECT_DOUBLE_EQ(g_branch.G2C(2, 2), 1e-12 / (500000.0 * 50e-6));
  // Three calls in the loop and one after it: a pure resistor gets a harmonic row just as a
  // capacitor branch does.
  EXPECT_EQ(g_netctl.HarmCount, 4);
}

// The capacitance passed is NaN, so the exact zero in GEQ shows that C does not enter the result
// once R is zero or negative. The branch still gets its harmonic row.
TEST_F(RcCompanion, NonPositiveResistanceTakesTheBranchOut) {
  for (f64 R : {0.0, -1.0}) {
    // Both values are put back on each pass, or the second resistance would pass on what the first
    // call left behind.
    g_branch.GEQ(4, 2) = 3.0;
    g_branch.DEFRDBR(4, 2) = kFalse;
    const int32 before = g_netctl.HarmCount;
    RC_COMPANION(2, 4, R, std::numeric_limits<f64>::quiet_NaN());
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(4, 2))) << R;
    EXPECT_DOUBLE_EQ(g_branch.GEQ(4, 2), 0.0) << R;
    EXPECT_DOUBLE_EQ(g_branch.GEQD(4, 2), 12.0) << R;
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(4, 2), 11.0) << R;
    EXPECT_TRUE(is_true(g_branch.INDUCTOR(4, 2))) << R;
    EXPECT_FALSE(is_true(g_branch.RESISTOR(4, 2))) << R;
    EXPECT_DOUBLE_EQ(g_branch.G2C(4, 2), 7.0) << R;
    ASSERT_EQ(g_netctl.HarmCount, before + 1);
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(before)].HarmKind, 9);
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(before)].HarmIndex[0], 4);
  }
}

// Comparisons with NaN are false, so a test of the form R <= 0 lets it through as a normal branch,
// whereas !(R > 0) would take the branch out and fail here.
TEST_F(RcCompanion, NanResistanceCountsAsPositive) {
  RC_COMPANION(2, 5, std::numeric_limits<f64>::quiet_NaN(), 10.0);
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(5, 2)));
  EXPECT_TRUE(std::isnan(g_branch.GEQ(5, 2)));
  EXPECT_TRUE(is_true(g_branch.RESISTOR(5, 2)));
  EXPECT_EQ(g_netctl.HarmCount, 1);
}

TEST_F(RcCompanion, NothingOutsideTheReadDataPass) {
  g_run.ReadDataPass = false;
  RC_COMPANION(2, 3, 2.5, 10.0);
  // Covers the other path too: a resistance that would defer the branch must leave DEFRDBR alone
  // in a later step.
  RC_COMPANION(2, 4, -1.0, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(3, 2), 0.0);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(3, 2), 11.0);
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(4, 2)));
  EXPECT_EQ(g_netctl.HarmCount, 0);
}

TEST_F(RcCompanion, RowsAppendInCallOrderAndDeferredStaysDeferred) {
  // HarmCount is both the number of rows used and the zero-based index of the next one, so the
  // three calls fill rows 5, 6 and 7.
  g_netctl.HarmCount = 5;
  g_branch.DEFRDBR(2, 1) = kTrue;
  RC_COMPANION(1, 1, 1.0, 1.0);
  RC_COMPANION(1, 2, 1.0, 1.0);
  RC_COMPANION(2, 6, 1.0, 0.0);
  // A positive resistance does not clear a flag that was already set.
  EXPECT_TRUE(is_true(g_branch.DEFRDBR(2, 1)));
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(1, 1)));
  ASSERT_EQ(g_netctl.HarmCount, 8);
  EXPECT_EQ(HarmonicTables[5].HarmIndex[0], 1);
  EXPECT_EQ(HarmonicTables[5].HarmSubsystem, 1);
  EXPECT_EQ(HarmonicTables[6].HarmIndex[0], 2);
  EXPECT_EQ(HarmonicTables[7].HarmIndex[0], 6);
  EXPECT_EQ(HarmonicTables[7].HarmSubsystem, 2);
}

TEST_F(RcCompanion, FullTableEndsTheRunWithoutWritingPastIt) {
  // The last valid row index is kHarmRows - 1, so no row is free and the call must end the run
  // before it raises the count.
  g_netctl.HarmCount = kHarmRows;
  ConsoleCapture cap;
  EXPECT_THROW(RC_COMPANION(1, 1, 1.0, 1.0), RunAbort);
  EXPECT_EQ(g_netctl.HarmCount, kHarmRows);
  EXPECT_NE(cap.text.find("RC_COMPANION"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
