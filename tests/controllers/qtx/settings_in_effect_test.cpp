// Settings from the configuration file in effect, through the model's entry
// alone (the feeding drive: the chart reaches feed-in after about 3.1 s, the
// set point asks for 0.5 of the 2200 kW rating, the measured power is the
// drive's fixed 47.6 kW): the start-up ramp `WGraStr` (per unit of the rated
// apparent power per second) and the set-point filter's time constant
// `WFilTm` (with `WFilMod` on), each against the final active power set
// point the setting gives; and the DC/DC units' voltage offset
// `DcVolSptOfs`.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_settings_in_effect {

using namespace korva;
using namespace korva::qtxtest;

// One run with configuration file cfg: from the first feed-in step on, the
// final active power set point every 10 ms (keyed by its time in ms after
// that step), the set point asked for and the measured power at that step.
struct FeedRun {
  std::map<long, double> fin;
  double wspt = 0.0, wmeas = 0.0, vartg = 0.0;
};

FeedRun run_feed(int cfg, double seconds_after) {
  FeedRun r;
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = cfg;
  long first = -1;
  for (long i = 0; i < 6000 * 4 + static_cast<long>(seconds_after * 6000); ++i) {
    d.call();
    const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
    if (first < 0 && g.GriMngOut.GriMng_FeedMod > 0) {
      first = i;
      r.wspt = g.GriMngOut.GriMng_WSpt;
      r.wmeas = g.GriMng_WMeas;
    }
    if (first >= 0 && (i - first) % 60 == 0) r.fin[(i - first) / 6] = g.GriMng_WSptFin;
    if (first >= 0 && i - first >= static_cast<long>(seconds_after * 6000)) break;
  }
  r.vartg = d.b()->par.VARtg;
  EXPECT_GE(first, 0) << "no feed-in with configuration file " << cfg << "\n" << d.console;
  return r;
}

// WGraStr 0.2: the set point rises by 0.2 x 2200 = 440 kW per second from
// feed-in until it meets the 1100 kW asked for (after 2.5 s). With the
// default (the frame puts 1000 per second) the start-up ramp limits nothing:
// the set point follows its own gradient, far faster.
TEST(QtxSettingsInEffect, TheStartUpRampRisesAtTheConfiguredGradient) {
  const FeedRun r = run_feed(19, 3.0);
  ASSERT_EQ(r.vartg, 2200.0);
  ASSERT_EQ(r.wspt, 1100.0);
  const double slope = 0.2 * 2200.0;  // kW/s
  ASSERT_FALSE(r.fin.empty());
  for (const auto& [ms, v] : r.fin) {
    const double want = std::min(r.wspt, slope * (ms + 1) * 0.001);
    EXPECT_NEAR(v, want, 0.01 * slope) << "at " << ms << " ms after feed-in";
  }
  EXPECT_NEAR((r.fin.at(1500) - r.fin.at(500)) / 1.0, slope, 0.005 * slope);
  EXPECT_EQ(r.fin.at(2990), 1100.0);

  const FeedRun base = run_feed(9, 1.0);
  EXPECT_GT(base.fin.at(500), 2.0 * r.fin.at(500));
}

// WFilTm 0.5 s with the filter on and the gradient off: the set point goes
// from the measured power at feed-in (its start value) to the 1100 kW asked
// for as a first-order lag of 0.5 s: what is left of the step after t is
// exp(-t / 0.5).
TEST(QtxSettingsInEffect, TheSetPointFilterFollowsItsConfiguredTimeConstant) {
  const FeedRun r = run_feed(20, 2.0);
  ASSERT_EQ(r.wspt, 1100.0);
  ASSERT_GT(r.wmeas, 10.0);
  ASSERT_LT(r.wmeas, 100.0);
  const double step = r.wspt - r.wmeas;
  for (long ms : {100L, 250L, 500L, 1000L, 1500L, 1990L}) {
    const double left = (r.wspt - r.fin.at(ms)) / step;
    EXPECT_NEAR(left, std::exp(-ms * 0.001 / 0.5), 0.01) << "at " << ms << " ms after feed-in";
  }
}

// DcVolSptOfs 40 V with two DC/DC units: from task 3's first run on, each
// unit's DC voltage set point lies the configured 40 V above the units'
// base (the offset's target while no battery has priority); with the
// default the offset is 15 V.
TEST(QtxSettingsInEffect, TheDcDcUnitsVoltageSetPointsCarryTheConfiguredOffset) {
  for (const auto& [cfg, ofs] : {std::pair{21, 40.0f}, std::pair{22, 15.0f}}) {
    SCOPED_TRACE(cfg);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    d.par.CfgFileNo = cfg;
    for (long i = 0; i < 6000 * 4; ++i) {
      d.call();
      if (i < 1200) continue;  // task 3's first runs
      const QtxTask3Sup s = qtx_rec_get<QtxTask3Sup>(d.b());
      ASSERT_EQ(s.DcDc_VolSptUnt[0] - s.DcDc_VolSptBase, ofs) << "call " << i;
      ASSERT_EQ(s.DcDc_VolSptUnt[1] - s.DcDc_VolSptBase, ofs) << "call " << i;
    }
  }
}

}  // namespace qtx_settings_in_effect
