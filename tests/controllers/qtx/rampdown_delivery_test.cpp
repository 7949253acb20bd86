// A stop while feeding, through the entry alone: the run enable falls to 0
// while the unit feeds. The chart ramps the power down (operating state 13,
// status code 9) and then shuts down (state 12, code 10). RampDown ends
// when the measured power falls below 1 % of the rating and the current's
// magnitude below 2 % of its peak rating, or after 5000 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_rampdown {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kCallsPerMs = 6.0;  // 6000 calls per second, task 1 every millisecond

QtxOpOut chart(QtxFeedDrive& d) { return qtx_rec_get<QtxOpChartWork>(d.b()).OpOut; }

// The current fed in stays at the drive's 100 A peak: the measured power,
// 1.5 x 320 V x 100 A x cos 0.1 against WRtg, and the current against
// AmpRtgPk stay above RampDown's end values, so RampDown lasts its 5000 ms
// at the lowest power scale, 0.005, and then shuts down with the scale at
// 1 again.
TEST(QtxRampDown, AStopWhileFeedingRampsDownForItsTimeThenShutsDown) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  for (long i = 0; i < 30000 && d.op_state() != 7; ++i) d.call();
  ASSERT_EQ(d.op_state(), 7) << d.console;
  for (int i = 0; i < 6000; ++i) d.call();
  ASSERT_EQ(chart(d).OpStt, 7);
  ASSERT_EQ(chart(d).OpRampScale, 1.0f);
  const QtxParameters& p = d.b()->par;
  const double w_nom = 1.5 * 320.0 * d.amp_pk * std::cos(0.1) / (1000.0 * p.WRtg);
  const double i_nom = d.amp_pk / p.AmpRtgPk;
  ASSERT_GT(w_nom, 0.01 * 1.5);
  ASSERT_GT(i_nom, 0.02 * 1.02);
  // The measured power the chart compares, within 1 % of the figure.
  EXPECT_NEAR(qtx_rec_get<QtxOpChartWork>(d.b()).WActNom, w_nom, 0.01 * w_nom);
  d.run_ena = 0;
  const long stop = d.calls;
  long ramp = -1, shut = -1;
  for (long i = 0; i < 6000 * 7 && shut < 0; ++i) {
    d.call();
    const QtxOpOut o = chart(d);
    if (ramp < 0 && o.OpStt == 13) {
      ramp = d.calls;
      EXPECT_EQ(o.OpSttCode, 9);
    }
    if (ramp >= 0 && o.OpStt == 13) {
      ASSERT_EQ(o.OpRampScale, 0.005f) << "call " << d.calls;
    }
    if (ramp >= 0 && o.OpStt != 13) {
      shut = d.calls;
      EXPECT_EQ(o.OpStt, 12);
      EXPECT_EQ(o.OpSttCode, 10);
      EXPECT_EQ(o.OpRampScale, 1.0f);
    }
  }
  ASSERT_GT(ramp, 0);
  // The stop reaches the chart within two task periods of the input.
  EXPECT_LE((ramp - stop) / kCallsPerMs, 2.0);
  ASSERT_GT(shut, ramp);
  const double ms = (shut - ramp) / kCallsPerMs;
  EXPECT_GE(ms, 5000.0);
  EXPECT_LE(ms, 5001.0);
}

// After the stop the grid takes the currents the test gives: the current
// the chart compares is the one that leaves the unit, its bridge current
// less the filter capacitors' current (3 w C times the voltage, leading
// it by 90 degrees), so the bridge current fed in is the capacitors' no-load
// current plus the grid current of the case. Each case: the grid current's
// active and reactive peak per unit of AmpRtgPk; RampDown ends early, at
// the first period after the measured values have settled, when the grid
// current is below 0.02 and the active power below 0.01 of the rating,
// else it lasts its 5000 ms.
TEST(QtxRampDown, RampDownEndsEarlyOnceTheUnitsCurrentAndPowerHaveGone) {
  struct Case {
    const char* name;
    double act;  // the grid current's active peak per unit of AmpRtgPk
    double rea;  // its reactive (leading) peak per unit of AmpRtgPk
  } cases[] = {
      {"no grid current", 0.0, 0.0},
      {"3 % reactive current", 0.0, 0.03},
      {"1.5 % active current", 0.015, 0.0},
  };
  constexpr double kPi = 3.14159265358979323846;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    for (long i = 0; i < 30000 && d.op_state() != 7; ++i) d.call();
    ASSERT_EQ(d.op_state(), 7) << d.console;
    for (int i = 0; i < 3000; ++i) d.call();
    const QtxParameters& p = d.b()->par;
    // The capacitors' current at the inverter's point, and the case's.
    const double cap = 3.0 * 2.0 * kPi * p.HzRtg * p.Hw_Const01 * d.vol1_pk;
    const double act = c.act * p.AmpRtgPk, rea = c.rea * p.AmpRtgPk + cap;
    d.amp_pk = std::hypot(act, rea);
    d.amp_lag = -std::atan2(rea, act);
    // The figures the chart's end compares.
    const double i_nom = std::hypot(c.act, c.rea);
    const double w_nom = 1.5 * d.vol1_pk * act / (1000.0 * p.VARtg);
    const bool early = i_nom < 0.02 && w_nom < 0.01;
    d.run_ena = 0;
    long ramp = -1, shut = -1;
    for (long i = 0; i < 6000 * 6 && shut < 0; ++i) {
      d.call();
      const QtxOpOut o = chart(d);
      if (ramp < 0 && o.OpStt == 13) ramp = d.calls;
      if (ramp >= 0 && o.OpStt != 13) {
        shut = d.calls;
        EXPECT_EQ(o.OpStt, 12);
        EXPECT_EQ(o.OpSttCode, 10);
      }
    }
    ASSERT_GT(ramp, 0);
    ASSERT_GT(shut, ramp);
    // What the chart read at its end: the grid current of the case within
    // 0.3 % of the rating, and the power below its limit or, settled after
    // the full time, the case's within 0.3 %.
    const QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(d.b());
    EXPECT_NEAR(w.RampDnEndNom, i_nom, 0.003);
    const double ms = (shut - ramp) / kCallsPerMs;
    if (early) {
      EXPECT_LT(w.WActNom, 0.01);
      // The measured power's filter settles within 100 ms.
      EXPECT_LT(ms, 100.0);
    } else {
      EXPECT_NEAR(w.WActNom, w_nom, 0.003);
      EXPECT_GE(ms, 5000.0);
      EXPECT_LE(ms, 5001.0);
    }
  }
}

}  // namespace qtx_rampdown
