// End to end with task 3's coefficients: the qtx_t3coef case (qtx_case
// with CfgFile3.txt, "HzRtg 60", "SvmMod SVM_MODE_UXN") for 0.7 s at
// 100 us, a snapshot at 0.33 s (between task-3 runs 5 and 6). The pulse
// number starts at 120 and walks by 2 per run to the 60 Hz target 100; the
// carrier period follows it; the applied modulation mode is 1 on the first
// run and the fixed mode 2 from the second; the inverter loop's gains
// follow the settling time of the configuration from the first run. A
// configuration at 50 Hz with a settling time of 0.2 s keeps 120 pulses
// and 16666 counts and gives the gains of that time.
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
  // The gains: the rule's for the set's settling time 0.0451 s from the
  // first run on (kp = D wn / pi = 4.74386 / (pi T)), the same on every run.
  const auto& first = full[row_of(600)];
  EXPECT_NEAR(first[7], 4.74386 / (kPi * 0.0451), 1e-5 * first[7]);
  for (std::size_t k = row_of(600); k < full.size(); ++k) {
    ASSERT_EQ(full[k][7], first[7]) << "row " << k;
    ASSERT_EQ(full[k][8], first[8]) << "row " << k;
  }

  // From the snapshot to the end: the same rows, the walk and the mode go on.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.37\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  expect_rows_continue(cont, full, 5, 100e-6);
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 7000);

  // A configuration of its own at 50 Hz with the inverter loop's settling
  // time 0.2 s: 120 pulses and 16666 counts from the first run on, and the
  // gains of 0.2 s: kp by the rule, ki = wn^2 Ts0 / (2 pi) with the damping
  // ratio that the first run's pair gives.
  std::ofstream(s.dir + "/CfgFile3.txt") << "# 50 Hz\nVersion T3Coef_50\nHzRtg 50\nPll_Inv_SetTm 0.2\n";
  ASSERT_EQ(s.run("0\n0\nqtx_t3coef.map\n1\n1\nhz50\n0\n0\n", console), 0) << console;
  const auto hz50 = s.rows("hz50");
  ASSERT_EQ(hz50.size(), 7001u);
  for (std::size_t k = row_of(600); k < hz50.size(); ++k) {
    ASSERT_EQ(hz50[k][5], 120.0) << k;
    ASSERT_EQ(hz50[k][6], 16666.0) << k;
  }
  const auto& slow = hz50[row_of(600)];
  EXPECT_NEAR(slow[7], 4.74386 / (kPi * 0.2), 1e-5 * slow[7]);
  const double wn0 = std::sqrt(first[8] * 2.0 * kPi / kTs0);
  const double d = 4.74386 / (0.0451 * wn0);
  const double wn1 = 4.74386 / (0.2 * d);
  EXPECT_NEAR(slow[8], wn1 * wn1 * kTs0 / (2.0 * kPi), 1e-5 * slow[8]);
  for (std::size_t k = row_of(600); k < hz50.size(); ++k) ASSERT_EQ(hz50[k][7], slow[7]) << "row " << k;
}

}  // namespace
