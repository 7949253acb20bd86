// End to end with task 3's coefficients: the qtx_t3coef case (qtx_case
// with CfgFile3.txt, "HzRtg 60", "SvmMod SVM_MODE_UXN") for 0.7 s at
// 100 us, a snapshot at 0.33 s (between task-3 runs 5 and 6). The pulse
// number starts at 120 and walks by 2 per run to the 60 Hz target 100; the
// carrier period follows it; the applied modulation mode is 1 on the first
// run and the fixed mode 2 from the second; the settling time the case
// writes before call 5000 acts on the inverter loop's gains on call 5400.
// A configuration at 50 Hz keeps 120 pulses and 16666 counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::expect_rows_continue;
using korva::qtxe2e::Scratch;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTs0 = static_cast<double>(0.00016666666f);

// The row of call c (row k is call k + 1).
std::size_t row_of(long call) { return static_cast<std::size_t>(call - 1); }

TEST(QtxT3Coef, PulseNumberWalkLoopGainsAndModeFromTheTask3Runs) {
  Scratch s("qtx_t3coef", KORVA_QTX_T3COEF_CASE, "CfgFile3.txt", {"qtx_t3coef.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.33\nsnap\nqtx_t3coef.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 7001u);
  for (std::size_t k = 0; k < full.size(); ++k) {
    const auto& r = full[k];
    ASSERT_EQ(r.size(), 10u);
    const long run = static_cast<long>((k + 1) / 600);
    if (run == 0) {
      ASSERT_EQ(r[5], 0.0) << k;
      ASSERT_EQ(r[9], 1.0) << k;  // the start value
      continue;
    }
    const long n = std::max(100L, 120L - 2L * (run - 1));
    ASSERT_EQ(r[5], static_cast<double>(n)) << "row " << k;
    const float prd = (1e8f / static_cast<float>(n)) / 60.0f;
    ASSERT_EQ(r[6], std::floor(static_cast<double>(prd))) << "row " << k;
    ASSERT_EQ(r[9], run == 1 ? 1.0 : 2.0) << "row " << k;
  }
  // The gains: the rule's for 0.0451 s up to call 5399, for 0.2 s from the
  // run on call 5400 on (kp = D wn / pi = 4.74386 / (pi T)).
  const auto& before = full[row_of(5399)];
  const auto& after = full[row_of(5400)];
  EXPECT_NEAR(before[7], 4.74386 / (kPi * 0.0451), 1e-5 * before[7]);
  EXPECT_NEAR(after[7], 4.74386 / (kPi * 0.2), 1e-5 * after[7]);
  // ki = wn^2 Ts0 / (2 pi): with the damping ratio taken from the first
  // value, the second follows the rule.
  const double wn0 = std::sqrt(before[8] * 2.0 * kPi / kTs0);
  const double d = 4.74386 / (0.0451 * wn0);
  const double wn1 = 4.74386 / (0.2 * d);
  EXPECT_NEAR(after[8], wn1 * wn1 * kTs0 / (2.0 * kPi), 1e-5 * after[8]);
  EXPECT_EQ(full[row_of(600)][7], before[7]);

  // From the snapshot to the end: the same rows, the walk and the mode go on.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.37\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  expect_rows_continue(cont, full, 5, 100e-6);
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 7000);

  // A configuration of its own at 50 Hz: 120 pulses and 16666 counts from
  // the first run on.
  std::ofstream(s.dir + "/CfgFile3.txt") << "# 50 Hz\nVersion T3Coef_50\nHzRtg 50\n";
  ASSERT_EQ(s.run("0\n0\nqtx_t3coef.map\n1\n1\nhz50\n0\n0\n", console), 0) << console;
  const auto hz50 = s.rows("hz50");
  ASSERT_EQ(hz50.size(), 7001u);
  for (std::size_t k = row_of(600); k < hz50.size(); ++k) {
    ASSERT_EQ(hz50[k][5], 120.0) << k;
    ASSERT_EQ(hz50[k][6], 16666.0) << k;
  }
}

}  // namespace
