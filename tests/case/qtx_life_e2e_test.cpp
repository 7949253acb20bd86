// One inverter through its life on the life case (tests/cases/qtx_life):
// QTxxxx with the real QTX controller on a stiff 50 Hz grid, its DC source
// through the pre-charge path, driven only through the case's inputs (the
// events of each run). Every expected figure comes from the configuration
// file, the model code's ratings and the operating chart's times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

// The ratings of the inverter's model code 16641 (0x4101).
constexpr double kWRtg = 4200.0;   // kW
constexpr double kVARtg = 4200.0;  // kVA
// The DC source on QTxxxx's DC input (its page file): 1.3 kV.
constexpr double kDcSource = 1.3;

// The operating chart's waits (ms) on the way from Stop to feed-in, each
// from the status code on the left to the next one: the start check's
// 10 ms, the main switch's 100 ms close wait, the connect delay's 100 ms,
// the DC voltage's 2000 ms hold before a connection (FeedAltWaitTm), the
// 250 ms restart delay (RstRdyDly) and the connected state's 40 ms.
struct Wait {
  double from, to, ms;
};
constexpr Wait kWaits[] = {{84, 87, 10}, {87, 88, 100}, {89, 90, 100}, {90, 92, 2000}, {92, 93, 250}, {93, 94, 40}};
// The status codes from Stop to feed-in, in order.
constexpr double kStartCodes[] = {6, 83, 84, 87, 88, 89, 90, 92, 93, 94, 95, 97};
constexpr double kFeeding = 97;

// Run 1: from Stop with an active-power set-point of half the rating.
// The DC link charges from its source through the pre-charge path, the
// chart passes each state with the chart's waits, the main switch closes,
// the DC breakers close on connection, and the active power (exported:
// negative into the unit) ramps at WGra x VARtg per second to the
// set-point and holds it.
TEST(QtxLife, StartsFromStopChargesConnectsAndRampsToItsSetPoint) {
  LifeFolder f("qtx_life_start");
  const double p_pu = 0.5;
  f.events("0 P " + std::to_string(p_pu) + "\n");
  f.finish_at(7.5);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 7501u);
  const double wgra = config_value(f.config(), "WGra");  // per unit of VARtg per second
  const double psp = p_pu * kWRtg;                       // kW

  // The DC link stands at its source's voltage before the start-up time
  // (the pre-charge breakers closed, no load).
  const auto* before = r.at(1.0);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(ch(*before, kOpenP), 0.0);
  EXPECT_NEAR(ch(*before, kVdc), kDcSource, 0.01 * kDcSource);
  EXPECT_NEAR(ch(*before, kVin), kDcSource, 0.01 * kDcSource);

  // The chart's way from Stop to feed-in, in order.
  const std::vector<double> seq = codes(r, 0.0, 7.5);
  {
    auto it = seq.begin();
    for (const double c : kStartCodes) {
      it = std::find(it, seq.end(), c);
      ASSERT_NE(it, seq.end()) << "code " << c << " missing or out of order in " << show(seq);
    }
  }
  EXPECT_EQ(seq.back(), kFeeding) << show(seq);
  // Each wait within a task-1 period (1 ms) and a print step.
  for (const Wait& w : kWaits) {
    const double t_from = first_time(r, kCode, w.from), t_to = first_time(r, kCode, w.to, t_from);
    ASSERT_GT(t_from, 0.0) << w.from;
    ASSERT_GT(t_to, 0.0) << w.to;
    EXPECT_NEAR((t_to - t_from) * 1000.0, w.ms, 1.0 + kLifePrint * 1000.0) << w.from << " -> " << w.to;
  }
  // The main switch A is open until the switch-close wait (87) and closed
  // from the charge switch's release (88) on; the main DC breakers close
  // when the unit connects and stay closed while it feeds.
  const double t87 = first_time(r, kCode, 87), t88 = first_time(r, kCode, 88), t93 = first_time(r, kCode, 93);
  const double t97 = first_time(r, kCode, kFeeding);
  EXPECT_EQ(ch(*r.at(t87 - 0.01), kOpenA), 1.0);
  EXPECT_EQ(first_when(r, t88, [](const auto& row) { return ch(row, kOpenA) != 0.0; }), -1.0);
  EXPECT_EQ(ch(*r.at(t93 - 0.01), kOpenR), 1.0);
  EXPECT_EQ(first_when(r, t97 + 0.01, [](const auto& row) { return ch(row, kOpenR) != 0.0; }), -1.0);
  // The model reports its rating while it feeds and takes the set-point.
  EXPECT_NEAR(ch(*r.at(t97 + 0.1), kWRtgOut), kWRtg, 1e-9);
  EXPECT_NEAR(ch(*r.at(t97 + 0.1), kPsp), psp, 1e-3);

  // The ramp: the time from a quarter to three quarters of the set-point
  // gives its rate, WGra x VARtg per second, within 5 % (the measured power
  // at the grid terminals follows the ramped set-point through the current
  // control).
  const double t25 = first_when(r, t97, [&](const auto& row) { return -ch(row, kP) * 1000.0 >= 0.25 * psp; });
  const double t75 = first_when(r, t97, [&](const auto& row) { return -ch(row, kP) * 1000.0 >= 0.75 * psp; });
  ASSERT_GT(t25, 0.0);
  ASSERT_GT(t75, t25);
  const double rate = 0.5 * psp / (t75 - t25);  // kW/s
  EXPECT_NEAR(rate, wgra * kVARtg, 0.05 * wgra * kVARtg) << "t25 " << t25 << " t75 " << t75;
  // It holds the set-point within 1 % over the last second.
  for (const auto& row : r.rows)
    if (row[0] >= 6.5) ASSERT_NEAR(-ch(row, kP) * 1000.0, psp, 0.01 * psp) << row[0];
}

}  // namespace
}  // namespace korva::lifetest
