// End to end: the qtx_grid_hz case, a unit driven through its entry alone
// (configuration, the frame's measurements, the DC voltage of 900 V and an
// active-power set-point of 0.3 per unit; the module writes nothing into
// the controller) with the over/under-frequency droop on (CfgFile13.txt:
// the model's curve, -40 % of WRtg per Hz above 50.2 Hz, activation delay
// 20 ms). The operating chart starts from Stop, closes the main switch and
// feeds the grid point; its 385 V source steps from 50 Hz to 50.7 Hz at
// 4.5 s. Run for 5.5 s. The grid-management task's k-th period runs in the
// call whose step counter is 6k - 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"
#include "qtx_grid_feed.hpp"

namespace {

using korva::qtxe2e::Scratch;
using namespace korva::qtxfeed;

constexpr double kHzOv1 = 50.2;  // the curve's start (Hz)
constexpr double kGra1 = -40.0;  // its first gradient (% of WRtg per Hz)
constexpr int kWSptDl = 20;      // the activation delay of CfgFile13.txt (ms)
constexpr long kStep = 4500;     // the period of the frequency step
constexpr long kQuiet = 1000;    // periods without ride-through before the droop runs
// The frequency-watt function of grid-code set 9 (on, with the drag
// indicator): from 50.2 Hz the power at the crossing less 0.4 of it per Hz.
constexpr double kHzWatt1 = 50.2, kHzWattGra = 0.4;

// The droop's channels after the feed scenario's: the step counter, the
// droop's frequency, its upper and lower limit targets, GriMng_WMeas, its
// mode and its ramped upper limit.
enum : std::size_t { kCnt = kFeedChannels, kHzDroop, kWMax, kWMin, kWMeas, kDroopMode, kWMaxRmp };

TEST(QtxGridHz, FeedingTheDroopLimitsFromThePowerAtActivationToMinusAFifthOfTheRating) {
  Scratch s("qtx_grid_hz", KORVA_QTX_GRID_HZ_CASE, "CfgFile13.txt", {"qtx_grid_hz.map", "qtx_grid_feed.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n0\nqtx_grid_hz.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  // The set's frequency-watt function as the log echoes it.
  EXPECT_NE(console.find("WCtlHzMod SWITCH_STT_ENABLE\n"), std::string::npos) << console;
  EXPECT_NE(console.find("WCtlHz_Hz1 50.2\n"), std::string::npos) << console;
  EXPECT_NE(console.find("WCtlHz_HzGra1 0.4\n"), std::string::npos) << console;
  const Rows rows = korva::qtxe2e::rows_by_step_parts(s, "full", kDelt, 4);

  // The channels of each task period, by period.
  std::map<long, std::vector<double>> per;
  for (const auto& [step, r] : rows) {
    ASSERT_EQ(r.size(), std::size_t{kWMaxRmp + 1});
    for (double v : r) ASSERT_TRUE(std::isfinite(v)) << "step " << step;
    const long c = std::lround(r[kCnt]);
    if ((c + 1) % 6 == 0) per[(c + 1) / 6] = r;
  }
  ASSERT_EQ(per.rbegin()->first, 5500);

  // Feed-in (reported state 7) with both loops Locked, from the chart's own
  // start, a second before the step; feeding to the end.
  long feed = -1;
  for (const auto& [k, v] : per)
    if (v[kStt] == 7.0) {
      feed = k;
      break;
    }
  ASSERT_GT(feed, 0);
  ASSERT_LT(feed + 1000, kStep);
  for (long k = feed; k <= 5500; ++k) {
    ASSERT_EQ(per.at(k)[kStt], 7.0) << "period " << k;
    ASSERT_EQ(per.at(k)[kPllGri], 3.0) << "period " << k;
    ASSERT_EQ(per.at(k)[kPllInv], 3.0) << "period " << k;
  }

  // The inverter loop follows the source: 50 Hz before the step, 50.7 Hz
  // from 0.5 s after it.
  EXPECT_NEAR(per.at(kStep - 1)[kHzInv], 50.0, 0.01);
  for (long k = kStep + 500; k <= 5500; ++k) EXPECT_NEAR(per.at(k)[kHzInv], 50.7, 0.01) << "period " << k;

  // The droop runs while the unit feeds (task 1's feed mode, set with the
  // chart's feed-in, the period before the state is reported) once 1000
  // periods have passed without ride-through (here since the start): its
  // frequency and mode stay at their start values until then (read only
  // while it runs); then it reads the grid's filtered frequency, 50 Hz
  // until the step (within 0.05 Hz: the start of the pulses moves the
  // loops' frequency by a few hundredths of a hertz).
  long run = -1;
  for (const auto& [k, v] : per)
    if (v[kHzDroop] != 0.0) {
      run = k;
      break;
    }
  ASSERT_GT(run, kQuiet);
  EXPECT_EQ(run, feed - 1);
  for (long k = 1; k < run; ++k) {
    EXPECT_EQ(per.at(k)[kHzDroop], 0.0) << "period " << k;
    EXPECT_EQ(per.at(k)[kDroopMode], 0.0) << "period " << k;
  }
  for (long k = run; k < kStep; ++k) EXPECT_NEAR(per.at(k)[kHzDroop], 50.0, 0.05) << "period " << k;

  // Activation after the delay in periods, round(WSptDl 33554 2^-25 /
  // 0.001), from the first period above 50.2 Hz: the period whose count of
  // periods above 50.2 Hz (that one the first) exceeds it. Until then the
  // limits are free: WRtg and -WRtg.
  long k0 = 0;
  for (const auto& [k, v] : per)
    if (v[kHzDroop] > kHzOv1) {
      k0 = k;
      break;
    }
  ASSERT_GT(k0, kStep);
  const long dl = std::lround(kWSptDl * 33554.0 / 33554432.0 / 0.001);
  ASSERT_EQ(dl, 20);
  const long ka = k0 + dl;
  for (long k = run; k < ka; ++k) {
    EXPECT_EQ(per.at(k)[kDroopMode], 0.0) << "period " << k;
    EXPECT_EQ(per.at(k)[kWMax], kWRtg) << "period " << k;
    EXPECT_EQ(per.at(k)[kWMin], -kWRtg) << "period " << k;
  }
  ASSERT_EQ(per.at(ka)[kDroopMode], 1.0);

  // From the activation both targets follow P_act + Gra1 0.01 (f - 50.2)
  // WRtg, P_act the measured power the activation period reads (that of the
  // period before: the fed power, about 0.3 of WRtg, less what the
  // frequency step's transient took), f the droop's frequency of the
  // period. Within 2e-3 kW (1e-6 of WRtg): the model works
  // in single precision, where 50.2 is 50.20000076 (7e-4 kW) and the
  // products round to a few 1e-5 kW.
  const double p_act = per.at(ka - 1)[kWMeas];
  EXPECT_GT(p_act, 0.2 * kWRtg);
  EXPECT_LT(p_act, 0.35 * kWRtg);
  for (long k = ka; k <= 5500; ++k) {
    const auto& v = per.at(k);
    const double want = p_act + kGra1 * 0.01 * (v[kHzDroop] - kHzOv1) * kWRtg;
    EXPECT_EQ(v[kDroopMode], 1.0) << "period " << k;
    EXPECT_NEAR(v[kWMax], want, 2e-3) << "period " << k;
    EXPECT_EQ(v[kWMin], v[kWMax]) << "period " << k;
  }
  // ... to P_act - 0.2 WRtg once the filtered frequency has reached 50.7
  // Hz (its single-precision steps round to nothing 1.6e-4 Hz below it:
  // 0.14 kW).
  EXPECT_NEAR(per.at(5500)[kWMax], p_act - 0.2 * kWRtg, 0.2);

  // The ramped upper limit: WRtg until the activation, then the first-order
  // filter of the previous period's target, coefficient
  // 1 - exp(-0.001 / (WCtlHzLoHi_WSptFilTm / 3)) with the default time
  // 0.001 s; within 1e-3 kW (single precision on values up to 2200 kW
  // rounds to a few 1e-4 kW).
  const double c = 1.0 - std::exp(-3.0);
  for (long k = 1; k <= ka; ++k) EXPECT_EQ(per.at(k)[kWMaxRmp], kWRtg) << "period " << k;
  for (long k = ka + 1; k <= 5500; ++k) {
    const double y0 = per.at(k - 1)[kWMaxRmp];
    EXPECT_NEAR(per.at(k)[kWMaxRmp], y0 + c * (per.at(k - 1)[kWMax] - y0), 1e-3) << "period " << k;
  }

  // What the unit feeds: with the frequency-watt function of the set on,
  // the final set-point is that function's limit, the measured power P_M
  // when the frequency passed 50.2 Hz (the power of the period before the
  // first above it) less 0.4 P_M per Hz: 0.8 P_M at 50.7 Hz, within 0.5 %
  // of P_M; the measured power follows it within 1 %.
  const double p_m = per.at(k0 - 1)[kWMeas];
  const double w_end = p_m * (1.0 - kHzWattGra * (50.7 - kHzWatt1));
  EXPECT_NEAR(per.at(5500)[kWFin], w_end, 0.005 * p_m);
  EXPECT_NEAR(per.at(5500)[kWMeas], per.at(5500)[kWFin], 0.01 * per.at(5500)[kWFin]);
}

}  // namespace
