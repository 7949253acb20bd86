// End to end on a network: the qtx_grid_curctl case, a unit driven through
// its entry alone (configuration, the frame's measurements, the DC voltage
// of 900 V and the power set-points; the module writes nothing into the
// controller) on a 385 V, 50 Hz source: CfgFile18.txt, the model's own
// settings with the reactive power at the external set-point. The active
// and reactive set-points are 0.3 and 0.1 per unit, from 4.5 s 0.5 and
// -0.1. The operating chart starts from Stop and closes the main switch;
// in feed-in the pulses run and the converter sources follow the
// modulation indices. Run for 6 s with a snapshot at 4.6 s; the run from
// the snapshot repeats the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>

#include "qtx_e2e_support.hpp"
#include "qtx_grid_feed.hpp"

namespace {

using korva::qtxe2e::Scratch;
using namespace korva::qtxfeed;

constexpr double kSptTime = 4.5;  // the set-point step (s)
constexpr double kP1 = 0.3 * kWRtg, kQ1 = 0.1 * kVArRtg;   // before it (kW, kvar)
constexpr double kP2 = 0.5 * kWRtg, kQ2 = -0.1 * kVArRtg;  // after it

Rows rows_of(const Scratch& s, const std::string& base) {
  return korva::qtxe2e::rows_by_step_parts(s, base, kDelt, 4);
}

// The cycles from t0 to t1 (s): the fundamental of the current into the
// grid point (the converter's less the filter capacitors') in the inverter
// point's voltage frame within 1 % of the pair that P and Q ask for at that
// cycle's voltage, the phases balanced.
void expect_pair(const Rows& rows, double t0, double t1, double p, double q) {
  for (long k0 = std::lround(t0 / kDelt); k0 + 120 <= std::lround(t1 / kDelt); k0 += 120) {
    const CycleAtInverter c = cycle_at_inverter(rows, k0);
    const std::complex<double> want = pair_for(p, q, std::abs(c.va));
    EXPECT_LT(std::abs(c.i_dq - want), 0.01 * std::abs(want)) << "cycle from step " << k0 << ": " << c.i_dq
                                                              << " want " << want;
    EXPECT_NEAR(c.ib_abs, c.ia_abs, 1.5e-3 * c.ia_abs) << k0;
  }
}

TEST(QtxGridCurCtl, FromStopTheUnitFeedsThePowerSetPointsAndContinuesFromASnapshot) {
  Scratch s("qtx_grid_curctl", KORVA_QTX_GRID_CURCTL_CASE, "CfgFile18.txt",
            {"qtx_grid_curctl.map", "qtx_grid_feed.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n4.6\nsnap\nqtx_grid_curctl.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  const Rows full = rows_of(s, "full");
  ASSERT_EQ(full.size(), 36001u);  // steps 0 to 36000
  for (const auto& [step, row] : full) ASSERT_EQ(row.size(), std::size_t{kFeedChannels}) << step;

  // The start: the chart closes the main switch for its switch-close wait
  // (code 87) and keeps it closed; feed-in (reported state 7) follows with
  // control mode 5 and both loops Locked. Until then the pulses are blocked
  // and the bridge carries no current; from feed-in they run to the end.
  const long close = first_step(full, kCode, 87.0);
  const long feed = first_step(full, kStt, 7.0);
  ASSERT_GT(close, 0);
  ASSERT_GT(feed, close);
  ASSERT_LT(feed * kDelt, 4.0);  // a second before the step
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row[kSw], step < close ? 0.0 : 1.0) << "step " << step;
    ASSERT_EQ(row[kPls], step < feed ? 0.0 : 1.0) << "step " << step;
    if (step < feed) {
      ASSERT_LT(std::fabs(row[kIa]), 1e-3) << "step " << step;
    } else {
      ASSERT_EQ(row[kStt], 7.0) << "step " << step;
      ASSERT_EQ(row[kMode], 5.0) << "step " << step;
      ASSERT_EQ(row[kPllGri], 3.0) << "step " << step;
      ASSERT_EQ(row[kPllInv], 3.0) << "step " << step;
    }
  }

  // The final active-power set-point: the set-point in kW once task 1's
  // ramp has reached it, before and after the step.
  EXPECT_NEAR(full.at(std::lround(kSptTime / kDelt) - 1)[kWFin], kP1, 1e-3);
  EXPECT_NEAR(full.rbegin()->second[kWFin], kP2, 1e-3);

  // The current pair from the power set-points through task 1's ramps:
  // P = 1.5 V i_d, Q = -1.5 V i_q at the inverter point's phase-peak
  // voltage V. The feed-forward through the filter's impedance gives most
  // of it at once; the integral (kp 0, ki 0.06 V/(A s): time constant X/ki
  // = 0.25 s) takes up the rest: within 1 % 1.1 s after feed-in, and 0.4 s
  // after the step.
  expect_pair(full, feed * kDelt + 1.1, kSptTime, kP1, kQ1);
  expect_pair(full, kSptTime + 0.4, 6.0, kP2, kQ2);

  // The error of the current the controller measures against that pair
  // decays with the integral's time constant: from 0.5 s to 1 s after
  // feed-in by e^(-0.5 / 0.25) = e^-2 (within a factor 2).
  const auto err = [&](long k0) {
    std::complex<double> m = 0.0;
    for (long k = k0; k < k0 + 120; ++k) m += std::complex<double>(full.at(k)[kId], full.at(k)[kIq]);
    const double v = std::abs(cycle_at_inverter(full, k0).va);
    return std::abs(m / 120.0 - pair_for(kP1, kQ1, v));
  };
  const double decay = err(feed + 6000) / err(feed + 3000);
  EXPECT_GT(decay, 0.5 * std::exp(-2.0));
  EXPECT_LT(decay, 2.0 * std::exp(-2.0));

  // From the snapshot to the end: the same rows.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.4\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const Rows cont = rows_of(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.begin()->first, 27601);
  EXPECT_EQ(cont.rbegin()->first, 36000);
  expect_repeats(full, cont, std::abs(pair_for(kP2, kQ2, 314.0)));
}

}  // namespace
