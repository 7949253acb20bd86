// End to end: the qtx_grid_hz case (the qtx_grid network, breaker open,
// its 385 V source at 50 Hz stepping to 50.7 Hz at 0.5 s) for 1.5 s with
// the over/under-frequency droop on (CfgFile13.txt: the model's curve, -40 %
// of WRtg per Hz above 50.2 Hz, activation delay 20 ms). Channels 11 on:
// the block's step counter, the frequency the droop sees, its upper and
// lower limit targets, GriMng_WMeas, its mode, its ramped upper limit and
// the inverter loop's frequency. The grid-management task's k-th period
// runs in the call whose step counter is 6k - 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

constexpr double kWRtg = 2200.0;  // the rating set's active power (kW)
constexpr double kHzOv1 = 50.2;   // the curve's start (Hz)
constexpr double kGra1 = -40.0;   // its first gradient (% of WRtg per Hz)
constexpr int kWSptDl = 20;       // the activation delay of CfgFile13.txt (ms)

// Channels of <base>_02.out after the time: 0 step counter, 1 droop
// frequency, 2 upper and 3 lower limit target, 4 GriMng_WMeas, 5 mode,
// 6 ramped upper limit, 7 inverter loop frequency.
enum { kCnt, kHz, kWMax, kWMin, kWMeas, kMode, kWMaxRmp, kPllHz };

TEST(QtxGridHz, OverFrequencyDroopFromThePowerAtActivationToMinusAFifthOfTheRating) {
  Scratch s("qtx_grid_hz", KORVA_QTX_GRID_HZ_CASE, "CfgFile13.txt", {"qtx_grid_hz.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n0\nqtx_grid_hz.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;

  // The channels of each task period, by period.
  std::map<long, std::vector<double>> per;
  for (const auto& r : s.rows("full", "02")) {
    ASSERT_EQ(r.size(), 9u);
    for (double v : r) ASSERT_TRUE(std::isfinite(v)) << "t " << r[0];
    const long c = std::lround(r[1]);
    if ((c + 1) % 6 == 0) per[(c + 1) / 6] = std::vector<double>(r.begin() + 1, r.end());
  }
  ASSERT_EQ(per.rbegin()->first, 1500);

  // The inverter loop follows the source: 50 Hz before the step, 50.7 Hz
  // by 1 s.
  EXPECT_NEAR(per.at(499)[kPllHz], 50.0, 0.01);
  for (long k = 1000; k <= 1500; ++k) EXPECT_NEAR(per.at(k)[kPllHz], 50.7, 0.01) << "period " << k;

  // The droop runs once 1000 periods have passed without ride-through: its
  // frequency and targets stay at their start values until then (read
  // only while it runs), then the filtered frequency, already near 50.7 Hz.
  long k0 = 0;
  for (const auto& [k, v] : per)
    if (v[kHz] > kHzOv1) {
      k0 = k;
      break;
    }
  ASSERT_GT(k0, 1000);
  EXPECT_NEAR(per.at(k0)[kHz], 50.7, 0.02);
  for (long k = 1; k < k0; ++k) {
    EXPECT_LE(per.at(k)[kHz], kHzOv1) << "period " << k;
    EXPECT_EQ(per.at(k)[kMode], 0.0) << "period " << k;
  }

  // Activation after the delay in periods, round(WSptDl 33554 2^-25 /
  // 0.001), plus one: the period whose count of periods above 50.2 Hz
  // exceeds it. Until then the limits are free: WRtg and -WRtg.
  const long dl = std::lround(kWSptDl * 33554.0 / 33554432.0 / 0.001);
  ASSERT_EQ(dl, 20);
  const long ka = k0 + dl + 1;
  for (long k = k0; k < ka; ++k) {
    EXPECT_EQ(per.at(k)[kMode], 0.0) << "period " << k;
    EXPECT_EQ(per.at(k)[kWMax], kWRtg) << "period " << k;
    EXPECT_EQ(per.at(k)[kWMin], -kWRtg) << "period " << k;
  }
  ASSERT_EQ(per.at(ka)[kMode], 1.0);

  // From the activation both targets follow P_act + Gra1 0.01 (f - 50.2)
  // WRtg, P_act the measured power at activation (about 0: the breaker is
  // open and the converter does not switch), f the droop's frequency of
  // the period. Within 2e-3 kW (1e-6 of WRtg): the model works in single
  // precision, where 50.2 is 50.20000076 (7e-4 kW) and the products round
  // to a few 1e-5 kW.
  const double p_act = per.at(ka)[kWMeas];
  EXPECT_LT(std::fabs(p_act), 1.0);
  for (long k = ka; k <= 1500; ++k) {
    const auto& v = per.at(k);
    const double want = p_act + kGra1 * 0.01 * (v[kHz] - kHzOv1) * kWRtg;
    EXPECT_EQ(v[kMode], 1.0) << "period " << k;
    EXPECT_NEAR(v[kWMax], want, 2e-3) << "period " << k;
    EXPECT_EQ(v[kWMin], v[kWMax]) << "period " << k;
  }
  // ... to P_act - 0.2 WRtg: the filtered frequency ends 1.6e-4 Hz below
  // 50.7 Hz, where its single-precision steps round to nothing (0.14 kW).
  EXPECT_NEAR(per.at(1500)[kWMax], p_act - 0.2 * kWRtg, 0.2);

  // The ramped upper limit: WRtg until the activation, then the first-order
  // filter of the previous period's target, coefficient
  // 1 - exp(-0.001 / (WCtlHzLoHi_WSptFilTm / 3)) with the default time
  // 0.001 s; within 1e-3 kW (single precision on values up to 2200 kW
  // rounds to a few 1e-4 kW).
  const double c = 1.0 - std::exp(-3.0);
  for (long k = 1; k <= ka; ++k) EXPECT_EQ(per.at(k)[kWMaxRmp], kWRtg) << "period " << k;
  for (long k = ka + 1; k <= 1500; ++k) {
    const double y0 = per.at(k - 1)[kWMaxRmp];
    EXPECT_NEAR(per.at(k)[kWMaxRmp], y0 + c * (per.at(k - 1)[kWMax] - y0), 1e-3) << "period " << k;
  }
}

}  // namespace
