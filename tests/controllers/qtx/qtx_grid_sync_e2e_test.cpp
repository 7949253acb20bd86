// End to end on a network: the qtx_grid_sync case (the qtx_grid network
// with a 385 V, 50.5 Hz source and the breaker closing at 1 s). The module
// writes the fast task's stand-ins and drives the converter sources at the
// inverter record's angle and magnitude with a q offset of 10 V, so that
// the current through the series impedance between the measured point and
// the converter is j 10 V / (R + jX). Run for 2.5 s with a snapshot at
// 1.5 s; the run from the snapshot repeats the rows, and a run from a copy
// with the grid loop's ring index and chart state out of range logs both
// resets and locks again.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::patch_stori;
using korva::qtxe2e::Scratch;

constexpr double kDelt = 1.0 / 6000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHz = 50.5;

// The grid loop's ring index (int16) and chart word in the block's 32-bit
// STORI words.
constexpr std::size_t kGriPll =
    korva::kWork + korva::kQtxAlloc[korva::kRecFastWork].off + offsetof(korva::QtxFastWork, GriMonPll);
constexpr std::size_t kRingByte = kGriPll + offsetof(korva::QtxPllState, Pll_ErrAbsIdx);
constexpr std::size_t kChartByte = kGriPll + offsetof(korva::QtxPllState, Pll_ChartWord);
static_assert(kChartByte % 4 == 0 && kRingByte % 2 == 0);
constexpr unsigned kRingShift = 8 * (kRingByte % 4);

// Rows by step: channels 1-10 of <base>_01.out, then 11-18 of <base>_02.out.
std::map<long, std::vector<double>> rows_by_step(const Scratch& s, const std::string& base) {
  return korva::qtxe2e::rows_by_step_both(s, base, kDelt);
}

// The phasor p of a 50.5 Hz fundamental, y = Re(p e^{jwt}) + c, fitted by
// least squares to the samples of one channel from step k0 on.
std::complex<double> fundamental(const std::map<long, std::vector<double>>& rows, int ch, long k0) {
  double m[3][4] = {};
  for (auto it = rows.lower_bound(k0); it != rows.end(); ++it) {
    const double wt = 2 * kPi * kHz * it->first * kDelt;
    const double v[3] = {std::cos(wt), std::sin(wt), 1.0};
    for (int i = 0; i < 3; ++i) {
      m[i][3] += v[i] * it->second[ch];
      for (int j = 0; j < 3; ++j) m[i][j] += v[i] * v[j];
    }
  }
  for (int i = 0; i < 3; ++i) {
    const double p = m[i][i];
    for (int j = i; j < 4; ++j) m[i][j] /= p;
    for (int k = 0; k < 3; ++k) {
      if (k == i) continue;
      const double f = m[k][i];
      for (int j = i; j < 4; ++j) m[k][j] -= f * m[i][j];
    }
  }
  return {m[0][3], -m[1][3]};
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// The first step from k0 on from which channel ch reads `value` to the end.
long held_from(const std::map<long, std::vector<double>>& rows, int ch, double value, long k0) {
  long from = -1;
  for (auto it = rows.lower_bound(k0); it != rows.end(); ++it) {
    if (it->second[ch] != value) from = -1;
    else if (from < 0) from = it->first;
  }
  return from;
}

TEST(QtxGridSync, LoopsLockAndTheConverterCurrentFollowsTheOffset) {
  Scratch s("qtx_grid_sync", KORVA_QTX_GRID_SYNC_CASE, "CfgFile7.txt", {"qtx_grid_sync.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n1.5\nsnap\nqtx_grid_sync.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  const auto full = rows_by_step(s, "full");
  ASSERT_EQ(full.size(), 15001u);  // steps 0 to 15000
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row.size(), 18u) << step;
    ASSERT_EQ(row[9], 3000.0) << step;  // the nominal carrier period, 16666 ticks
  }

  // Both loops Locked before the breaker closes (step 6000), and so to the
  // end; the grid loop's filtered frequency then on the source's.
  EXPECT_LT(held_from(full, 10, 3.0, 0), 6000);
  EXPECT_LT(held_from(full, 11, 3.0, 0), 6000);
  EXPECT_NEAR(full.at(5999)[12], kHz, 1e-3);
  EXPECT_NEAR(full.at(15000)[12], kHz, 1e-3);

  // From 2 s: the current through the impedance between the measured point
  // and the converter sources (the breaker's 1 mOhm, the filter's 3 mOhm and
  // 48 uH, the sources' 0.1 mOhm) driven by the 10 V offset, in the point's
  // voltage frame; the inductance as the trapezoidal rule sees it.
  const double x = 2.0 / kDelt * 48e-6 * std::tan(kPi * kHz * kDelt);
  const std::complex<double> want = std::complex<double>(0.0, 10.0) / std::complex<double>(0.0041, x);
  const double tol = 0.01 * std::abs(want);
  // The measured point: the loop's line voltage ab (channel 1), its phase
  // voltage a = ab / (sqrt(3) e^{j pi/6}).
  const std::complex<double> va = fundamental(full, 0, 12000) / (std::sqrt(3.0) * std::polar(1.0, kPi / 6));
  const std::complex<double> ia = fundamental(full, 15, 12000), ib = fundamental(full, 16, 12000);
  const std::complex<double> i_dq = ia * std::abs(va) / va;
  EXPECT_NEAR(i_dq.real(), want.real(), tol);
  EXPECT_NEAR(i_dq.imag(), want.imag(), tol);
  EXPECT_NEAR(std::abs(ib), std::abs(ia), 1e-3 * std::abs(ia));  // balanced
  for (auto it = full.lower_bound(12000); it != full.end(); ++it) {
    ASSERT_NEAR(it->second[13], want.real(), tol) << it->first;
    ASSERT_NEAR(it->second[14], want.imag(), tol) << it->first;
  }

  // From the snapshot to the end: the controller's channels the same
  // numbers; the network's voltages to the 14 digits of the ".out" files
  // (to two units of the 14th digit of the peak near a zero crossing). The
  // snapshot keeps the network's history to 16 digits; a converter current
  // is a 10 V difference over 16 mOhm, so its last digits follow those
  // rounding differences (bounded, about 2e-12 of its peak): within 5e-12
  // of its peak.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = rows_by_step(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.begin()->first, 9001);
  EXPECT_EQ(cont.rbegin()->first, 15000);
  const double vpk = 385.0 * std::sqrt(2.0), ipk = std::abs(want);
  for (const auto& [step, row] : cont) {
    const auto& ref = full.at(step);
    ASSERT_EQ(row.size(), 18u);
    for (std::size_t k = 0; k < row.size(); ++k) {
      const double lim = k < 6 ? 1e-12 * std::fabs(ref[k]) + 5e-14 * vpk : (k >= 15 ? 5e-12 * ipk : 0.0);
      ASSERT_NEAR(row[k], ref[k], lim) << "step " << step << " channel " << k + 1;
    }
  }

  // From a copy with the grid loop's ring index 75 and its chart's top
  // state 0 (first-run bit kept): two lines, and the loop locks again
  // within 1 s.
  patch_stori(s.dir + "/run/snap.snp", s.dir + "/run/bad.snp",
              {{kRingByte / 4, [](uint32_t v) { return (v & ~(0xFFFFu << kRingShift)) | (75u << kRingShift); }},
               {kChartByte / 4, [](uint32_t v) { return v & ~3u; }}});
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nbad.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: Pll_ErrAbsIdx 75, reset\n"), std::string::npos) << console;
  EXPECT_NE(console.find("Restored state out of range: Pll_ChartTop 0, reset\n"), std::string::npos) << console;
  EXPECT_EQ(count(console, "Restored state out of range"), 2) << console;
  const auto bad = rows_by_step(s, "bad");
  ASSERT_FALSE(bad.empty());
  // Restarted: the record's state, one step old, leaves Locked on the
  // second step.
  EXPECT_NE(bad.at(9002)[10], 3.0);
  const long relocked = held_from(bad, 10, 3.0, 9001);
  EXPECT_GT(relocked, 9001);
  EXPECT_LE(relocked, 9000 + 6000);
}

}  // namespace
