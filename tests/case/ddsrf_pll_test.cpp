// DDSRF_PLL_1 with its two DDSRF_PLL_2 end to end on the phase-locked loop
// test case (tests/cases/case_pll): two buses of ideal sources at 50 and
// 51 Hz (f50), a 50 Hz bus with a negative-sequence part beside a 60 Hz bus
// (neg), and a base voltage of 0 (vb0). One per unit is 0.81639 Vbase of
// phase peak voltage, Vbase 132, f0 50 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "half_time_runs.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

constexpr double kPllDelt = 0.00005;
constexpr double kPiPll = 3.141592653589793;
constexpr double kK = 0.81639 * 132.0;
// Channels of the test case: the measurement vectors (element e of bus b
// at kVec[b - 1] + e), the loops' record values, the module's channels.
constexpr int kVec[2] = {0, 10};
constexpr int kLoop1 = 21, kLoop2 = 27, kPu1a = 33, kV1 = 34, kChBus2 = 35, kChBus1 = 36, kPllChannels = 36;
constexpr int kDP = 0, kQP = 1, kDN = 2, kQN = 3, kTheta = 4, kOmega = 5;

CaseRun run_pll(const std::string& scenario) {
  Scratch f("pll_" + scenario);
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/DDSRF_PLL_*.dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_pll/*");
  return run_case(KORVA_PLL_CASE, f.dir, "0\n0\npll.map\n1\n1\npl\n0\n0\n", scenario, "pl", 4);
}

// The test case's source voltage of phase j of a balanced bus at f.
double balanced(double f, int j, double t) { return kK * std::cos(2.0 * kPiPll * f * t - j * 2.0 * kPiPll / 3.0); }

TEST(DDSRF_PLL, LocksAtTheBusFrequencyAndMeasuresTheStepBefore) {
  const CaseRun r = run_pll("f50");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 12001u) << r.console;
  ASSERT_EQ(r.rows[0].size(), 1u + kPllChannels);
  // The first step: the estimates from the nominal angular frequency, the
  // output code's values still the storage's zeros.
  const double first = 6.28318530718 * 50.0 / 6.283185307179586;
  const auto& r0 = r.rows[0];
  for (int b = 0; b < 2; ++b) {
    EXPECT_NEAR(r0[kVec[b] + 2], first, 1e-12);
    for (int e : {1, 3, 4, 5, 9}) EXPECT_EQ(r0[kVec[b] + e], 0.0) << "bus " << b + 1 << " element " << e;
  }
  EXPECT_NEAR(r0[kChBus1], first, 1e-12);
  EXPECT_NEAR(r0[kChBus2], first, 1e-12);

  const double f[2] = {50.0, 51.0};
  const int loop[2] = {kLoop1, kLoop2};
  for (std::size_t n = 1; n < r.rows.size(); ++n) {
    const auto& row = r.rows[n];
    const double t = row[0], before = t - kPllDelt;
    for (int b = 0; b < 2; ++b) {
      EXPECT_EQ(row[kVec[b] + 10], 0.0);
      // Line-to-line voltages of the step before.
      for (int j = 0; j < 3; ++j) {
        const double v = balanced(f[b], j, before) - balanced(f[b], (j + 1) % 3, before);
        EXPECT_NEAR(row[kVec[b] + 3 + j], v, 1e-9) << t << " bus " << b + 1;
      }
    }
    // Bus 2 on the first channel; the channels carry the vectors' estimates.
    EXPECT_EQ(row[kChBus2], row[kVec[1] + 2]);
    EXPECT_EQ(row[kChBus1], row[kVec[0] + 2]);
    EXPECT_NEAR(row[kPu1a] * kK, row[kV1], 1e-9);
    if (t < 0.3) continue;
    for (int b = 0; b < 2; ++b) {
      EXPECT_NEAR(row[kVec[b] + 2], f[b], 1e-6) << t;
      EXPECT_NEAR(row[loop[b] + kDP], 1.0, 1e-6) << t;
      for (int v : {kQP, kDN, kQN}) EXPECT_NEAR(row[loop[b] + v], 0.0, 1e-6) << t;
    }
    // The RMS values of bus 1 (its window is one period of f0).
    const double vll = std::sqrt(1.5) * kK;
    EXPECT_NEAR(row[kVec[0] + 1], vll, 1e-3 * vll);
    for (int e : {6, 7, 8}) EXPECT_NEAR(row[kVec[0] + e], vll, 1e-3 * vll);
  }
}

TEST(DDSRF_PLL, TheAngleWrapLosesNoAngle) {
  const CaseRun r = run_pll("f50");
  ASSERT_EQ(r.status, 0) << r.console;
  int wraps = 0;
  for (std::size_t n = 1; n < r.rows.size(); ++n) {
    const auto& row = r.rows[n];
    const auto& prev = r.rows[n - 1];
    // Once locked (omega steady, so the trapezoid is the measure).
    if (row[0] < 0.2) continue;
    for (int loop : {kLoop1, kLoop2}) {
      double d = row[loop + kTheta] - prev[loop + kTheta];
      if (d < -kPiPll) d += 2.0 * kPiPll, ++wraps;
      const double trapezoid = 0.5 * (row[loop + kOmega] + prev[loop + kOmega]) * kPllDelt;
      EXPECT_NEAR(d, trapezoid, 1e-9) << row[0];
      EXPECT_GE(row[loop + kTheta], 0.0);
      EXPECT_LT(row[loop + kTheta], 6.28318530718 + 2.0 * kPllDelt * row[loop + kOmega]);
    }
  }
  // About 20 turns of each bus in 0.4 s.
  EXPECT_GE(wraps, 38);
}

TEST(DDSRF_PLL, NegativeSequenceShowsInTheNegativeFrameAndTheEstimateStaysNearF0) {
  const CaseRun r = run_pll("neg");
  ASSERT_EQ(r.status, 0) << r.console;
  const double bound = 31.4 / 6.283185307179586;
  double highest = 0.0;
  for (const auto& row : r.rows) {
    EXPECT_LE(std::fabs(row[kChBus2] - 50.0), bound + 1e-9) << row[0];
    highest = std::max(highest, row[kChBus2]);
    if (row[0] < 0.3) continue;
    EXPECT_NEAR(std::hypot(row[kLoop1 + kDN], row[kLoop1 + kQN]), 0.2, 2e-3) << row[0];
    EXPECT_NEAR(row[kLoop1 + kDP], 1.0, 5e-3) << row[0];
    EXPECT_NEAR(row[kChBus1], 50.0, 1e-3) << row[0];
  }
  // A bus at 60 Hz drives the estimate to its limit, no further.
  EXPECT_NEAR(highest, 50.0 + bound, 1e-6);
}

TEST(DDSRF_PLL, ABaseVoltageOfZeroGivesLargePerUnitValuesAndNoFailure) {
  const CaseRun r = run_pll("vb0");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 12001u);
  for (const auto& row : r.rows) {
    // Channel 33 is the per-unit value times 1e-100 (0 in the first step).
    if (row[0] > 0.0) {
      EXPECT_NEAR(row[kPu1a], row[kV1], 1e-9 * std::max(1.0, std::fabs(row[kV1]))) << row[0];
    }
    for (int ch : {kChBus1, kChBus2}) EXPECT_LE(std::fabs(row[ch] - 50.0), 31.4 / 6.283185307179586 + 1e-9);
    for (int loop : {kLoop1, kLoop2}) EXPECT_LE(std::fabs(row[loop + kTheta]), 10.0);
  }
  expect_no_sanitizer_report(r.console);
}

TEST(DDSRF_PLL, FootprintsAndRowsOfTheFirstStep) {
  const CaseRun r = run_pll("f50");
  ASSERT_EQ(r.status, 0) << r.console;
  // Buses (34 channels, 6 nodes), DDSRF_PLL_1 (62 STOF, 2 STOI, 2 channels,
  // 6 nodes, 2 local subsystems; 18 RTCF in the dynamics code, 16 in the
  // output code; six windowed RMS of 64 samples, 69 STORF and 2 STORI each)
  // and DDSRF_PLL_2 twice (57 STOF, 2 RTCF; four lags, a rate limiter, two
  // integrators and a comparator: 28 STORF, 8 STORI). The output code adds
  // two line-to-line RMS (69, 2) and two phase meters (11, 4).
  std::map<std::string, long> want = {
      {"NTXFR", 4},   {"calls", 5},   {"NSTOF", 176}, {"NSTOI", 2},   {"NSTOL", 0},
      {"NPGB", 36},   {"NEXC", 0},    {"NSTORF", 1 + 6 * 69 + 2 * 28}, {"NSTORI", 1 + 6 * 2 + 2 * 8},
      {"NSTORL", 1},  {"NRTCF", 1 + 18 + 2 * 2}, {"NNODE", 20}, {"NSUBS", 3}};
  EXPECT_EQ(first_step_pointers(r.console, "dynamics"), want);
  want["NSTORF"] += 2 * 69 + 2 * 11;
  want["NSTORI"] += 2 * 2 + 2 * 4;
  want["NRTCF"] += 16;
  EXPECT_EQ(first_step_pointers(r.console, "output"), want);
  const std::vector<std::string> rows = {"1: 0 0 0 0", "2: 0 0 0 0", "3: 0 2 62 0", "4: 0 2 119 0"};
  EXPECT_EQ(transfer_rows(r.console), rows);
}

TEST(DDSRF_PLL, AContinuationFromAHalfTimeSnapshotRepeatsTheFullRun) {
  Scratch f("pll_snapshot");
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/DDSRF_PLL_*.dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_pll/*");
  const e2e::HalfTimeRuns r = e2e::run_full_and_continued(KORVA_PLL_CASE, f.dir, "pll.map", 0.3, kPllDelt, 4);
  e2e::expect_continued_second_half(r, 12000, 1e-13);
}

}  // namespace
}  // namespace korva::casetest
