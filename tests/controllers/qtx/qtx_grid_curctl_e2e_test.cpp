// End to end on a network: the qtx_grid_curctl case (the qtx_grid network
// with a 385 V, 50 Hz source and the breaker closed). The module writes the
// fast task's stand-ins for current control (control mode 5 on task 1's
// reference pair: (0, 0), from 1.5 s (1000, 300) A; no negative sequence)
// and drives the converter sources by the inverse transforms of both
// sequences' dq voltage references at the inverter record's angle. Run for
// 2.5 s with a snapshot at 1.6 s; the run from the snapshot repeats the
// rows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

constexpr double kDelt = 1.0 / 6000.0;
constexpr double kPi = 3.14159265358979323846;

// Rows by step: channels 1-10 of <base>_01.out, then 11-19 of <base>_02.out.
std::map<long, std::vector<double>> rows_by_step(const Scratch& s, const std::string& base) {
  return korva::qtxe2e::rows_by_step_both(s, base, kDelt);
}

// The 50 Hz phasor p (y = Re(p e^{jwt})) of one channel by a DFT over the
// cycle of 120 steps from step k0.
std::complex<double> cycle_dft(const std::map<long, std::vector<double>>& rows, int ch, long k0) {
  std::complex<double> sum = 0.0;
  for (long k = k0; k < k0 + 120; ++k) sum += rows.at(k)[ch] * std::polar(1.0, -2 * kPi * 50.0 * k * kDelt);
  return sum * (2.0 / 120.0);
}

// The rows of a continuation against the first run's: the controller's
// channels the same numbers; the network's voltages to the 14 digits of the
// ".out" files (to a unit of the 14th digit of the peak near a zero
// crossing), channels from 13 on within 5e-12 of the current's peak ipk.
void expect_repeats(const std::map<long, std::vector<double>>& full, const std::map<long, std::vector<double>>& cont,
                    double ipk) {
  const double vpk = 385.0 * std::sqrt(2.0);
  for (const auto& [step, row] : cont) {
    const auto& ref = full.at(step);
    ASSERT_EQ(row.size(), 19u);
    for (std::size_t k = 0; k < row.size(); ++k) {
      double tol = 0.0;
      if (k < 6) tol = 1e-12 * std::fabs(ref[k]) + 5e-14 * vpk;
      else if (k >= 12) tol = 5e-12 * ipk + 1e-12 * std::fabs(ref[k]);
      ASSERT_NEAR(row[k], ref[k], tol) << "step " << step << " channel " << k + 1;
    }
  }
}

TEST(QtxGridCurCtl, ConverterCurrentFollowsTheReferencePairAndContinuesFromASnapshot) {
  Scratch s("qtx_grid_curctl", KORVA_QTX_GRID_CURCTL_CASE, "CfgFile7.txt", {"qtx_grid_curctl.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n1.6\nsnap\nqtx_grid_curctl.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  const auto full = rows_by_step(s, "full");
  ASSERT_EQ(full.size(), 15001u);  // steps 0 to 15000
  for (const auto& [step, row] : full) ASSERT_EQ(row.size(), 19u) << step;

  // With the reference 0: once the start-up (the converter from 0 V
  // against the closed grid while the loops lock; the controllers' gains
  // and the filter's constants arrive with task 3's first run at 0.1 s) is
  // over, from 1.1 s to the step of the reference, the converter current
  // stays below 0.5 % of the rated peak sqrt(2) x 3350 A.
  const double lim = 0.005 * std::sqrt(2.0) * 3350.0;
  EXPECT_EQ(full.at(6000)[10], 3.0);  // both loops Locked
  EXPECT_EQ(full.at(6000)[11], 3.0);
  for (auto it = full.lower_bound(6600); it != full.end() && it->first < 9000; ++it)
    for (int k = 12; k < 15; ++k) ASSERT_LT(std::fabs(it->second[k]), lim) << "step " << it->first;

  // After the step: the fundamental of the converter current in the grid
  // point's voltage frame (the loop's line voltage ab, channel 1; its phase
  // voltage a = ab / (sqrt(3) e^{j pi/6})), one cycle at a time. The
  // feed-forward through the filter's impedance gives the pair within 1.5 %
  // at once (it misses only the converter source's 0.1 mOhm); the
  // controller's integral (kp 0, ki 0.06 V/(A s): time constant X/ki =
  // 0.25 s) takes up what the step's transient left in it: within 1 % from
  // 1.8 s.
  const std::complex<double> want(1000.0, 300.0);
  for (long k0 = 10800; k0 + 120 <= 15001; k0 += 120) {
    const std::complex<double> va = cycle_dft(full, 0, k0) / (std::sqrt(3.0) * std::polar(1.0, kPi / 6));
    const std::complex<double> ia = cycle_dft(full, 12, k0), ib = cycle_dft(full, 13, k0);
    const std::complex<double> i_dq = ia * std::abs(va) / va;
    EXPECT_LT(std::abs(i_dq - want), 0.01 * std::abs(want)) << "cycle from step " << k0 << ": " << i_dq;
    EXPECT_NEAR(std::abs(ib), std::abs(ia), 1.5e-3 * std::abs(ia)) << k0;  // balanced
  }

  // From the snapshot to the end: the controller's channels the same
  // numbers; the network's voltages to the 14 digits of the ".out" files
  // (to a unit of the 14th digit of the peak near a zero crossing), the
  // converter currents within 5e-12 of their peak (the snapshot keeps the
  // network's history to 16 digits).
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.9\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = rows_by_step(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.begin()->first, 9601);
  EXPECT_EQ(cont.rbegin()->first, 15000);
  expect_repeats(full, cont, std::abs(want) * std::sqrt(2.0));
}

// The same scenario with the converter at the modulation's indices (m_k
// Vdc/2, the common mode removed) for 3 s, a snapshot at 2 s. The pulses
// are released from the stand-ins' first step. The modulation advances
// the angle by the delay dm = 2 pi 50 Hz 0.1 ms: against the feed-forward
// through the filter's reactance X (0.06 V/(A s) integral, time constant
// X/ki) the integral takes up the rotated error.
TEST(QtxGridCurCtl, TheModulationDrivesTheConverterToTheReferencePair) {
  Scratch s("qtx_grid_curctl_svm", KORVA_QTX_GRID_CURCTL_SVM_CASE, "CfgFile7.txt",
            {"qtx_grid_curctl_svm.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n2.0\nsnap\nqtx_grid_curctl_svm.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const auto full = rows_by_step(s, "full");
  ASSERT_EQ(full.size(), 18001u);
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row.size(), 19u) << step;
    if (step >= 2) ASSERT_EQ(row[17], 1.0) << "pulses at step " << step;
  }
  const std::complex<double> want(1000.0, 300.0);
  for (long k0 = 16800; k0 + 120 <= 18001; k0 += 120) {
    const std::complex<double> va = cycle_dft(full, 0, k0) / (std::sqrt(3.0) * std::polar(1.0, kPi / 6));
    const std::complex<double> ia = cycle_dft(full, 12, k0);
    const std::complex<double> i_dq = ia * std::abs(va) / va;
    EXPECT_LT(std::abs(i_dq - want), 0.01 * std::abs(want)) << "cycle from step " << k0 << ": " << i_dq;
  }
  // The rotated feed-forward error decays with the integral's time
  // constant X/ki = 0.25 s: from 1.7 s to 2.2 s by e^-2 (within a factor 2).
  const auto err = [&](long k0) {
    std::complex<double> m = 0.0;
    for (long k = k0; k < k0 + 120; ++k) m += std::complex<double>(full.at(k)[15], full.at(k)[16]);
    return std::abs(m / 120.0 - want);
  };
  const double ratio = err(13200) / err(10200);
  EXPECT_GT(ratio, 0.5 * std::exp(-2.0));
  EXPECT_LT(ratio, 2.0 * std::exp(-2.0));
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = rows_by_step(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.rbegin()->first, 18000);
  expect_repeats(full, cont, std::abs(want) * std::sqrt(2.0));
}

}  // namespace
