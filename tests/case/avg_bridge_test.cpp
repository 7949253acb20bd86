// AvgBridge end to end on the bridge test case (tests/cases/case_bridge):
// the sources give half the DC voltage of the previous step times their
// modulation index after the 0.05 s ramp, the DC current source half the sum
// of modulation index times phase current of the previous step, and the
// pulse enable blocks (rounded half away from zero) with the breakers
// opening in the same step.
#include <gtest/gtest.h>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

enum BridgeChannel { kE1 = 1, kE2, kE3, kIdc, kVdc, kI1, kI2, kI3, kBlk, kOpen1, kOpen2, kOpen3 };
constexpr double kBridgeDelt = 0.00005;
constexpr double kM[3] = {0.5, -0.25, 0.8};

CaseRun run_bridge(const std::string& scenario) {
  Scratch f("bridge_" + scenario);
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/AvgBridge.dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_bridge/*");
  return run_case(KORVA_BRIDGE_CASE, f.dir, "0\n0\nbridge.map\n1\n1\nbr\n0\n0\n", scenario, "br", 2);
}

TEST(AvgBridge, SourcesAndDcCurrentFollowThePreviousStep) {
  const CaseRun r = run_bridge("on");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_GT(r.rows.size(), 1500u) << r.console;
  const int E[3] = {kE1, kE2, kE3}, I[3] = {kI1, kI2, kI3};
  int checked = 0;
  for (std::size_t k = 1; k < r.rows.size(); ++k) {
    const auto& now = r.rows[k];
    const auto& prev = r.rows[k - 1];
    const double t = now[0];
    EXPECT_EQ(now[kBlk], 0.0);
    double sum = 0.0;
    for (int p = 0; p < 3; ++p) sum += kM[p] * prev[I[p]];
    EXPECT_NEAR(now[kIdc], 0.5 * sum, 1e-12 + 1e-12 * std::fabs(sum)) << t;
    if (t < 0.05 + kBridgeDelt) continue;
    for (int p = 0; p < 3; ++p) {
      const double v = 0.5 * prev[kVdc] * kM[p];
      EXPECT_NEAR(now[E[p]], v, 1e-12 * std::max(1.0, std::fabs(v))) << t << " phase " << p + 1;
    }
    ++checked;
  }
  EXPECT_GT(checked, 900);
  // The load draws current, so the DC side carries some.
  EXPECT_GT(std::fabs(r.value(0.09, kIdc)), 1e-3);
  // Half the value at half the ramp.
  const auto* half = r.at(0.025);
  ASSERT_NE(half, nullptr);
  const auto* before = r.at(0.025 - kBridgeDelt);
  ASSERT_NE(before, nullptr);
  EXPECT_NEAR((*half)[kE1], 0.5 * 0.5 * (*before)[kVdc] * kM[0], 1e-9);
  // In the first step the measurement slots are 0.
  EXPECT_EQ(r.rows[0][kE1], 0.0);
  EXPECT_EQ(r.rows[0][kIdc], 0.0);
  expect_no_sanitizer_report(r.console);
}

TEST(AvgBridge, PulseEnableBlocksAndOpensTheBreakersAtOnce) {
  const struct {
    const char* scenario;
    double open;
  } table[] = {{"e0.4", 1.0}, {"e0.5", 0.0}, {"e-0.5", 0.0}};
  for (const auto& t : table) {
    const CaseRun r = run_bridge(t.scenario);
    ASSERT_EQ(r.status, 0) << r.console;
    for (double at : {0.0, 0.03, 0.08}) {
      for (int ch : {kOpen1, kOpen2, kOpen3}) EXPECT_EQ(r.value(at, ch), t.open) << t.scenario << " " << at;
      EXPECT_EQ(r.value(at, kBlk), t.open) << t.scenario;
    }
  }
  // Blocked from 0.06 s: all three open in that step, though current flows;
  // the sources go on being set.
  const CaseRun r = run_bridge("block");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_GT(std::fabs(r.value(0.06 - kBridgeDelt, kI1)), 1e-3);
  for (int ch : {kOpen1, kOpen2, kOpen3}) {
    EXPECT_EQ(r.value(0.06 - kBridgeDelt, ch), 0.0);
    EXPECT_EQ(r.value(0.06, ch), 1.0);
  }
  EXPECT_NEAR(r.value(0.08, kE1), 0.5 * r.value(0.08 - kBridgeDelt, kVdc) * kM[0], 1e-9);
}

TEST(AvgBridge, BreakerArraysMovingInTheMiddleOfARunChangeNothing) {
  // The bridge passes over its breakers' steps while they hold their state,
  // reading their branch state and display slots through kept addresses.
  // Arrays that move (before the block at 0.06 s, in its step and the next
  // and while the breakers hold again) must leave every channel as it is
  // without a move.
  const CaseRun ref = run_bridge("block");
  ASSERT_EQ(ref.status, 0) << ref.console;
  for (int at : {1, 600, 1200, 1201, 1500}) {
    const CaseRun r = run_bridge("block" + std::to_string(at));
    ASSERT_EQ(r.status, 0) << at << r.console;
    ASSERT_EQ(r.rows.size(), ref.rows.size()) << at;
    for (std::size_t k = 0; k < r.rows.size(); ++k)
      ASSERT_EQ(r.rows[k], ref.rows[k]) << "moved before step " << at << ", row " << k;
  }
}

TEST(AvgBridge, NoModulationGivesNoDcCurrent) {
  const CaseRun r = run_bridge("m0");
  ASSERT_EQ(r.status, 0) << r.console;
  for (const auto& row : r.rows) {
    EXPECT_EQ(row[kIdc], 0.0) << row[0];
    EXPECT_EQ(row[kE1], 0.0) << row[0];
  }
}

}  // namespace
}  // namespace korva::casetest
