// End to end on a network: the qtx_grid case (the QTX test case on
// qtx_grid.map, breaker open) for 0.5 s at the model's step, with a
// snapshot at 0.25 s; a second run from that snapshot must repeat the rows
// of the first to their 14 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

constexpr double kDelt = 1.0 / 6000.0;

// The rows of <base>_01.out by step, the channels without the time.
std::map<long, std::vector<double>> rows_by_step(const Scratch& s, const std::string& base) {
  std::map<long, std::vector<double>> out;
  for (const auto& r : s.rows(base)) out[std::lround(r[0] / kDelt)] = std::vector<double>(r.begin() + 1, r.end());
  return out;
}

// q(): truncation toward zero, limited to -32767..32767.
double quant(double v) { return std::trunc(std::fmax(-32767.0, std::fmin(32767.0, v))); }

TEST(QtxGrid, BreakerOpenFollowsTheSourceAndContinuesFromASnapshot) {
  Scratch s("qtx_grid", KORVA_QTX_GRID_CASE, "CfgFile7.txt", {"qtx_grid.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.25\nsnap\nqtx_grid.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  const auto full = rows_by_step(s, "full");
  ASSERT_EQ(full.size(), 3001u);  // steps 0 to 3000

  // The grid point with the breaker open: the source's line voltages. The
  // 0.3 mA through the open poles drops 2e-6 V on the source's R-L in the
  // steady state; the first step, where the inductances have no history and
  // act as 2L/dt = 0.24 ohm, drops 1.5e-4 V, and the trapezoidal rule
  // carries that on as an alternation the branch does not damp (its time
  // constant L/R lies far below the step): within 3e-4 V, 6e-7 of the peak.
  const double e = 385.0 * std::sqrt(2.0 / 3.0), w = 2.0 * 3.14159265358979323846 * 50.0;
  const double kScalVolAc = 1500.0;  // the defaults' AC voltage scale
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row.size(), 10u) << step;
    const double t = step * kDelt;
    const double ph[3] = {e * std::sin(w * t), e * std::sin(w * t - 2.0943951023931953),
                          e * std::sin(w * t + 2.0943951023931953)};
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(row[k], ph[k] - ph[(k + 1) % 3], 3e-4) << "step " << step << " line " << k;
      EXPECT_LT(std::fabs(row[3 + k]), 1.0) << "step " << step;  // the inverter point: near 0
    }
    // The measurement words of AC set 2 (the grid point): formed in the
    // step from the previous step's voltages (none before the first
    // solution).
    if (step > 0) {
      const auto& prev = full.at(step - 1);
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(row[6 + k], quant(prev[k] / kScalVolAc * 32767.0)) << "step " << step << " word " << k;
    }
    EXPECT_EQ(row[9], 3000.0) << step;  // the nominal carrier period word, 16666 ticks
  }

  // From the snapshot to the end.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.25\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Init done\n"), std::string::npos);  // not set up anew
  const auto cont = rows_by_step(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.rbegin()->first, 3000);
  EXPECT_EQ(cont.begin()->first, 1501);  // the first step after the snapshot
  // The rows to the 14 digits of the ".out" files, those of a value near a
  // zero crossing to 14 digits of the waveform's peak (the snapshot keeps
  // the network's history to 16 significant digits, and a line voltage is
  // the difference of two node voltages); the measurement words and the
  // switching frequency are the same numbers.
  const double peak = 385.0 * std::sqrt(2.0);
  for (const auto& [step, row] : cont) {
    const auto it = full.find(step);
    ASSERT_NE(it, full.end()) << step;
    ASSERT_EQ(row.size(), 10u);
    for (std::size_t k = 0; k < row.size(); ++k) {
      const double want = it->second[k];
      if (k >= 6) {
        EXPECT_EQ(row[k], want) << "step " << step << " channel " << k + 1;
      } else {
        EXPECT_NEAR(row[k], want, 1e-12 * std::fabs(want) + 1e-14 * peak) << "step " << step << " channel " << k + 1;
      }
    }
  }
}

}  // namespace
