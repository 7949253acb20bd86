// End-to-end runs of the transformer test case (case/transformer_case.cpp)
// on the map and page files of tests/cases/transformers: waveforms against
// the closed-form solution of each equivalent R-L circuit, the tap changer's
// zero-crossing gate and ratio, the magnetising current of open units, a
// restart from a snapshot, and bad sections.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e_probe/probe_support.hpp"
#include "../half_time_runs.hpp"

namespace {

using namespace korva::e2e;

constexpr double kPi = 3.141592653589793;
constexpr double kW = 2 * kPi * 50.0;
constexpr double kEm = 14.142135623730951;  // peak phase EMF, kV
// The units: 1 MVA, 10 kV / 1 kV, leakage 0.1 pu: 31.8 mH seen from the
// 10 kV side.
constexpr double kRatio = 10.0;
const double kLeak = 0.1 * (10.0 * 10.0 / 1.0) / kW;

// Channels (1-based in the comments of the case, 0-based here after the time).
constexpr int kNodeV = 0, kCur = 7, kEmf = 13, kW11 = 16;

std::vector<std::vector<double>> run_case(const std::string& map, const std::vector<std::string>& files,
                                          std::string& console, int& status) {
  Scratch s("xfmr_case_" + map);
  const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/transformers/";
  std::string list = dir + map;
  for (const std::string& f : files) list += " " + dir + f;
  s.copy_in(list);
  std::ofstream(s.dir + "/answers") << "0\n0\n" << map << "\n1\n1\nrun\n0\n0\n";
  status = run_alone(KORVA_TRANSFORMER_CASE, s.dir, "answers", console);
  return read_out_files(s.dir + "/run", 2);
}

// The current of a source e(t) = E sin(w t + psi) into a series R-L loop
// from rest: steady state plus the decaying transient.
double rl_current(double E, double psi, double R, double L, double t) {
  const double Z = std::hypot(R, kW * L), th = std::atan2(kW * L, R);
  return E / Z * (std::sin(kW * t + psi - th) - std::sin(psi - th) * std::exp(-t * R / L));
}

// A source branch from node p to ground raises its to-node by its EMF:
// it drives node p with minus the EMF. Phase k's EMF is Em sin(w t - k 120
// degrees), k = 0, 1, -1 for A, B, C.
double phase_shift(int ph) { return ph == 0 ? 0.0 : ph == 1 ? -2 * kPi / 3 : 2 * kPi / 3; }

void expect_rl(const std::vector<std::vector<double>>& rows, int first_channel, int stride, double R, double L,
               double ratio2, double t_from) {
  const double peak = kEm / std::hypot(R, kW * L);
  int checked = 0;
  for (const auto& r : rows) {
    const double t = r[0];
    ASSERT_EQ(r.size(), 20u);
    for (int ph = 0; ph < 3; ++ph) {
      // The EMF channel follows the source law.
      ASSERT_NEAR(r[1 + kEmf + ph], kEm * std::sin(kW * t + phase_shift(ph)), 1e-9) << t;
      if (t < t_from) continue;
      const double i = -rl_current(kEm, phase_shift(ph), R, L, t);
      EXPECT_NEAR(r[1 + first_channel + stride * ph], i, 1e-3 * peak) << "t " << t << " phase " << ph;
      if (ratio2 != 0.0) {
        EXPECT_NEAR(r[2 + first_channel + stride * ph], -ratio2 * i, 1e-3 * peak * ratio2);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(TransformerCase, IdealUnitsFollowTheEquivalentRlCircuit) {
  std::string console;
  int status = -1;
  const auto rows = run_case("ideal.map", {"units_ideal.dta"}, console, status);
  ASSERT_EQ(status, 0) << console;
  ASSERT_EQ(rows.size(), 401u) << console;
  // Source 1 ohm, loads 0.5 ohm on the 1 kV side: 51 ohm with the leakage
  // seen from the 10 kV side; the secondary carries -10 times the primary.
  // The trapezoidal start from a source that is not at zero carries half a
  // step's flux (below 1e-3 of the peak with the 1 us step), decaying.
  expect_rl(rows, kCur, 2, 1.0 + kRatio * kRatio * 0.5, kLeak, kRatio, 0.0);
  // The floating star point stays at ground potential.
  for (const auto& r : rows) EXPECT_NEAR(r[1 + kNodeV + 6], 0.0, 1e-9);
}

TEST(TransformerCase, SymmetricCoupledBranchCarriesBalancedCurrents) {
  std::string console;
  int status = -1;
  const auto rows = run_case("sym.map", {"branch_sym.dta"}, console, status);
  ASSERT_EQ(status, 0) << console;
  // (Rs - Rm) + jw (Ls - Lm) in series with the 1 ohm source and 20 ohm load.
  expect_rl(rows, kCur, 1, 1.0 + 20.0 + (0.5 - 0.1), 0.05 - 0.01, 0.0, 0.0);
  for (const auto& r : rows) EXPECT_NEAR(r[1 + kCur] + r[2 + kCur] + r[3 + kCur], 0.0, 1e-9);
}

TEST(TransformerCase, OpenUnitsDrawTheirMagnetisingCurrent) {
  std::string console;
  int status = -1;
  const auto rows = run_case("coupled.map", {"units_open.dta"}, console, status);
  ASSERT_EQ(status, 0) << console;
  // Rated current 0.1 kA, magnetising current 1 %: the primary is the
  // magnetising inductance V1 / (w Im' I1) behind the 1 ohm source, and
  // phase A, whose source starts at its peak, draws a peak of sqrt(2) A.
  const double peak_a = std::sqrt(2.0) * 0.01 * 0.1;
  const double Lm = 10.0 / (kW * 0.01 * 0.1);
  double peak = 0.0;
  for (const auto& r : rows) {
    if (r[0] >= 0.04) peak = std::max(peak, std::fabs(r[1 + kCur]));
    for (int ph = 0; ph < 3; ++ph) {
      // The start at the source's peak leaves half a step's flux as offset.
      const double i = -rl_current(kEm, kPi / 2 + phase_shift(ph), 1.0, Lm, r[0]);
      EXPECT_NEAR(r[1 + kCur + 2 * ph], i, 5e-3 * peak_a) << "t " << r[0] << " phase " << ph;
      EXPECT_NEAR(r[2 + kCur + 2 * ph], 0.0, 1e-9);
    }
  }
  EXPECT_NEAR(peak, peak_a, 5e-3 * peak_a);
}

TEST(TransformerCase, TapActsAtTheFirstZeroCrossingAndSetsTheRatio) {
  std::string console;
  int status = -1;
  const auto rows = run_case("tap.map", {"units_tap.dta"}, console, status);
  ASSERT_EQ(status, 0) << console;
  ASSERT_EQ(rows.size(), 2001u);
  const double delt = 20e-6;
  const long request = std::lround(std::ceil(10.003e-3 / delt));
  for (int ph = 0; ph < 3; ++ph) {
    const int cur = 1 + kCur + 2 * ph, w11 = 1 + kW11 + ph;
    // The tap changer sees the currents of the two solutions before its
    // step: the first step from the request on whose two previous currents
    // differ in sign.
    long expect = -1;
    for (long m = request; m < 2001; ++m)
      if (rows[m - 1][cur] * rows[m - 2][cur] <= 0.0) {
        expect = m;
        break;
      }
    ASSERT_GT(expect, request) << ph;
    long acted = -1;
    for (long m = 1; m < 2001; ++m)
      if (rows[m][w11] != rows[0][w11]) {
        acted = m;
        break;
      }
    EXPECT_EQ(acted, expect) << ph;
    // Once only: the admittance stays from then on.
    for (long m = acted; m < 2001; ++m) ASSERT_EQ(rows[m][w11], rows[acted][w11]);
    // Voltage ratio 10 before, 1.1 x 10 after (light load: the leakage drop
    // is below 1e-5 of the voltage), from the peaks of a half period and of
    // a period.
    double p1 = 0, s1 = 0, p2 = 0, s2 = 0;
    for (const auto& r : rows) {
      if (r[0] < 0.010) {
        p1 = std::max(p1, std::fabs(r[1 + kNodeV + ph]));
        s1 = std::max(s1, std::fabs(r[1 + kNodeV + 3 + ph]));
      }
      if (r[0] > 0.03) {
        p2 = std::max(p2, std::fabs(r[1 + kNodeV + ph]));
        s2 = std::max(s2, std::fabs(r[1 + kNodeV + 3 + ph]));
      }
    }
    EXPECT_NEAR(p1 / s1, kRatio, 1e-3 * kRatio) << ph;
    EXPECT_NEAR(p2 / s2, 1.1 * kRatio, 1e-3 * kRatio) << ph;
  }
}

TEST(TransformerCase, RestartFromASnapshotContinuesTheTappedWaveforms) {
  Scratch s("xfmr_case_snapshot");
  const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/transformers/";
  s.copy_in(dir + "tap.map " + dir + "units_tap.dta");
  // A full run with a snapshot at 20 ms (after the taps acted), then a run
  // of 20 ms from that snapshot.
  const HalfTimeRuns r = run_full_and_continued(KORVA_TRANSFORMER_CASE, s.dir, "tap.map", 0.02, 20e-6, 2);
  ASSERT_NO_FATAL_FAILURE(expect_continued_second_half(r, 2000, 1e-12));
  // The taps in force came with the snapshot: the tapped admittance.
  EXPECT_EQ(r.cont.rbegin()->second[kW11], r.full.rbegin()->second[kW11]);
  EXPECT_NE(r.cont.begin()->second[kW11], r.full.begin()->second[kW11]);
}

// The words of the records of the snapshot's transformer block, record by
// record, from the label on.
std::vector<std::vector<std::string>> transformer_block(const std::string& snap) {
  std::istringstream in(snap);
  std::vector<std::vector<std::string>> recs;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("!*** TRANSFORMER DATA") != std::string::npos) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.find("!***") != std::string::npos) break;
    std::istringstream w(line);
    std::vector<std::string> words;
    for (std::string x; w >> x;) words.push_back(x);
    recs.push_back(words);
  }
  return recs;
}

TEST(TransformerCase, UmecUnitsThroughASnapshot) {
  Scratch s("xfmr_case_umec");
  const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/transformers/";
  s.copy_in(dir + "umec.map " + dir + "units_umec.dta");
  std::ofstream(s.dir + "/a_full") << "0\n1\n0.02\nsnap\numec.map\n1\n1\nfull\n0\n0\n";
  std::ofstream(s.dir + "/a_cont") << "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.02\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_TRANSFORMER_CASE, s.dir, "a_full", console), 0) << console;
  // The block of the first transformer in its order: counts, nodes, seven
  // per-winding reals, the eight core reals, turns, leakage permeances, the
  // fluxes, the curve, the integers ending with the model flag.
  const auto recs = transformer_block(slurp(s.dir + "/snap.snp"));
  ASSERT_GT(recs.size(), 20u);
  EXPECT_EQ(recs[0], (std::vector<std::string>{"2", "-1"}));
  EXPECT_EQ(recs[1], (std::vector<std::string>{"1", "4"}));
  ASSERT_EQ(recs[10].size(), 8u);
  EXPECT_DOUBLE_EQ(std::stod(recs[10][0]), 0.01);
  EXPECT_DOUBLE_EQ(std::stod(recs[10][6]), 1e-3);
  EXPECT_DOUBLE_EQ(std::stod(recs[11][0]), 100.0);
  EXPECT_DOUBLE_EQ(std::stod(recs[11][1]), 10.0);
  EXPECT_DOUBLE_EQ(std::stod(recs[12][0]), 1e-4);
  EXPECT_EQ(recs[23], (std::vector<std::string>{"0", "0", "5", "3", "1"}));
  // The run from the snapshot goes on with the same waveforms; the repeat
  // blocks carried the core, so all three units have its winding matrix.
  ASSERT_EQ(run_alone(KORVA_TRANSFORMER_CASE, s.dir, "a_cont", console), 0) << console;
  const auto full = read_out_files(s.dir + "/full", 2);
  const auto cont = read_out_files(s.dir + "/cont", 2);
  ASSERT_EQ(cont.size(), 1000u) << console;
  for (const auto& r : cont) {
    const auto& f = full[static_cast<std::size_t>(std::lround(r[0] / 20e-6))];
    for (std::size_t k = 1; k < r.size(); ++k)
      ASSERT_NEAR(r[k], f[k], 1e-12 * (1.0 + std::fabs(f[k]))) << "t " << r[0] << " channel " << k;
  }
  for (const auto& r : full) {
    EXPECT_NE(r[1 + kW11], 0.0);
    EXPECT_EQ(r[2 + kW11], r[1 + kW11]);
    EXPECT_EQ(r[3 + kW11], r[1 + kW11]);
  }
}

TEST(TransformerCase, BadSectionsEndTheRunWithTheirMessages) {
  struct Row {
    std::string from, to;  // edit of the page file of the map
    std::vector<std::string> lines;
    std::string map = "ideal.map", page = "units_ideal.dta";
  } rows[] = {
      // Set-ups that do not build the declared form: the ideal units on an
      // impedance-form declaration, the coupled ones on an admittance-form
      // one.
      {" -2 0 1\n 1 0\n", " 2 0 1\n 1 0\n",
       {" ***ERROR** Transformer 1 is declared in the impedance form", " ***ERROR** (N = 2, M = 0 in TRANSFORMERS:),",
        " ***ERROR** but TF_2WDG sets it up in the admittance form"}},
      {" 2 0 1\n 1 0\n", " -2 0 1\n 1 0\n",
       {" ***ERROR** Transformer 1 is declared in the admittance form without resistances",
        " ***ERROR** (N = -2, M = 0 in TRANSFORMERS:),", " ***ERROR** but TF_2WDG sets it up in the impedance form"},
       "coupled.map",
       "units_open.dta"},
      {" 888 0 0\n 3 0\n 6 0\n", " 888 0 0\n 3 0\n 6 6\n",
       {" **** WINDING NODE NUMBERS ARE NEGATIVE OR ARE BOTH 0 IN TRANSFORMER IN SUBSYSTEM #   1! ****",
        " **** EXECUTION TERMINATING  ****"}},
      {" 888 0 0\n 3 0\n 6 0\n", " 0 0 1\n", {" **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM   1! ****"}},
      {" -2 0 1\n 1 0\n", " -2 0 1\n 1 x\n", {"      CHECK MUTUAL DATA IN SS    0 ."}},
      {" 888 0 0\n 3 0\n 6 0\n", " 888 0 0\n 3 0\nENDPAGE\n",
       {"  Abrupt end of data in trafo section ", " Following is the last read data line:"}},
  };
  for (const Row& r : rows) {
    Scratch s("xfmr_case_bad");
    const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/transformers/";
    s.copy_in(dir + r.map);
    std::string page = slurp(dir + r.page);
    const std::size_t at = page.find(r.from);
    ASSERT_NE(at, std::string::npos);
    page.replace(at, r.from.size(), r.to);
    std::ofstream(s.dir + "/" + r.page) << page;
    std::ofstream(s.dir + "/answers") << "0\n0\n" << r.map << "\n1\n1\nrun\n0\n0\n";
    std::string console;
    EXPECT_EQ(run_alone(KORVA_TRANSFORMER_CASE, s.dir, "answers", console), 2000 % 256) << console;
    for (const std::string& l : r.lines) EXPECT_NE(console.find("\n" + l + "\n"), std::string::npos) << l << "\n" << console;
    EXPECT_NE(console.find("ERROR: Abnormal termination of KORVA by "), std::string::npos) << console;
  }
}

}  // namespace
