// A stop while feeding, through the entry alone: the run enable falls to 0
// while the unit feeds. The chart ramps the power down (operating state 13,
// status code 9) and then shuts down (state 12, code 10). RampDown ends
// when the measured power falls below 1 % of the rating and the current's
// magnitude below 2 % of its peak rating, or after 5000 ms.
#include <gtest/gtest.h>

#include <cmath>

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
    if (ramp >= 0 && o.OpStt == 13) ASSERT_EQ(o.OpRampScale, 0.005f) << "call " << d.calls;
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

}  // namespace qtx_rampdown
