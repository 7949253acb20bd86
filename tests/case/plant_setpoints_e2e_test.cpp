// The bundled plant (examples/plant) across its range of set points, on
// the test variant of the case executable with the programmed fault moved
// off where a step needs the time: steps of the reactive and the active
// set point at the connection by a linked run's sliders once both groups
// feed, phase jumps at the ends of the reactive range, and dips at low
// power and after an over-frequency. Each table's rows are set points at
// both ends of the range and between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "plant_variant.hpp"

namespace korva::casetest {
namespace {

// Steps at 4.6 s, once both groups feed at their set points (from 3.96 s
// within 2 % at the shipped ones): the step of 50 us that ends then.
constexpr double kStepAt = 4.6;
const long kStepNo = std::lround(kStepAt / 50e-6);

// The mean of a channel over [t0, t1].
double mean(const CaseRun& r, int channel, double t0, double t1) {
  double s = 0.0;
  const std::size_t k0 = plant_row(t0), k1 = plant_row(t1);
  for (std::size_t k = k0; k <= k1; ++k) s += r.rows[k][static_cast<std::size_t>(channel)];
  return s / static_cast<double>(k1 - k0 + 1);
}

// The value at which the plant controller's log last says it holds the
// reactive set point ("... beyond the plant's limits: held at X", kvar), in
// Mvar; NaN when it says none or says the set point is within them again.
double held_at(const std::string& console) {
  double held = NAN;
  for (const std::string& l : lines_after(console, "reactive-power set point ")) {
    const std::size_t at = l.find("held at ");
    if (at != std::string::npos) held = std::stod(l.substr(at + 8)) / 1000.0;
    if (has(l, "within the plant's limits again")) held = NAN;
  }
  return held;
}

// A step of the reactive set point at the connection (c2, 90 Mvar x c2)
// between any two of the stated range, -18.13 to +5.33 Mvar (c2 -0.2 to
// +0.05), at active set points of 13.5 to 36 MW: the reactive power at the
// connection overshoots its new value by at most 10 % of the step, is
// within 2 % of it (or 0.1 Mvar) from 2 s after the step on, and no unit
// rides through. The new value is the set point, or, where the plant
// controller's voltage-dependent limit holds it (at low active power the
// voltage stands lower), the limit it settles on, near what its log says.
TEST(PlantSetPoints, ReactiveStepsSettleWithoutRideThrough) {
  const struct {
    double c4, from, to;
  } steps[] = {
      {0.4, -0.075, -0.2}, {0.4, 0.05, -0.2},   {0.4, -0.2, 0.05}, {0.4, -0.075, 0.05},
      {0.25, 0.05, -0.2},  {0.15, -0.075, -0.2}, {0.15, -0.2, 0.05},
      // Onto the limit from nearer: the limit on the voltage as sampled
      // flipped every sample there, and the log said the set point within
      // the limits again while the plant stood short of it.
      {0.25, -0.075, -0.2}, {0.25, -0.15, -0.2}, {0.15, -0.075, -0.18},
      // Onto the limit by a step shorter than the limit's own move as the
      // voltage follows the reactive power.
      {0.15, -0.15, -0.2},
  };
  constexpr double kFinish = 7.0;
  for (const auto& s : steps) {
    SCOPED_TRACE("c4 " + std::to_string(s.c4) + ", c2 " + std::to_string(s.from) + " -> " + std::to_string(s.to));
    EventFolder f("plant_q_step");
    f.control(2, "-0.075", s.from);
    f.control(4, "0.4", s.c4);
    set_event(f, {"none", Kind::kNone, 0.0, 0.0, 0.0}, kStepAt);
    const CaseRun r = f.go_linked(KORVA_EMTCASE_VARIANT, kFinish, {{kStepNo, 2, s.to}});
    ASSERT_EQ(r.status, 0) << r.console.substr(0, 2000);
    ASSERT_EQ(r.rows.size(), plant_row(kFinish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter FRT !!")) << r.console.substr(0, 2000);
    EXPECT_EQ(state_changes(r, kState1, kStepAt), 0);
    EXPECT_EQ(state_changes(r, kState2, kStepAt), 0);
    const double q0 = r.value(kStepAt, kQpoi);
    // Where the limit holds the set point, the plant settles on the limit
    // as the voltage moves it: on its mean over the run's last second.
    const double held = held_at(r.console);
    const double q = std::isnan(held) ? 90.0 * s.to : mean(r, kQpoi, kFinish - 1.0, kFinish);
    if (!std::isnan(held)) {
      EXPECT_GT(q, 90.0 * s.to);
      EXPECT_NEAR(q, held, 0.1 * std::fabs(held));
    }
    const double tol = std::max(0.02 * std::fabs(q), 0.1);
    double over = 0.0, off = 0.0, off_at = NAN;
    for (const auto& row : r.rows) {
      if (row[0] <= kStepAt) continue;
      over = std::max(over, (q > q0 ? 1.0 : -1.0) * (row[kQpoi] - q));
      if (row[0] >= kStepAt + 2.0 - 1e-9 && std::fabs(row[kQpoi] - q) > off) {
        off = std::fabs(row[kQpoi] - q);
        off_at = row[0];
      }
    }
    EXPECT_LE(over, 0.10 * std::fabs(q - q0)) << "from " << q0 << " to " << q << " (held " << held << ")";
    EXPECT_LE(off, tol) << "at " << off_at;
  }
}

// A phase jump of the grid at the ends of the reactive range (c2 -0.2 and
// +0.05) and active set points of 13.5 to 36 MW starts no cycle of
// ride-throughs: each unit rides through at most once (its status from
// feed-in to the ride-through and back) and is feeding again 1.5 s after
// the jump (after a jump of 30 degrees at -18 Mvar group 2 rides through as
// group 1 comes back), and the reactive power is back within 2 % of its
// value before the jump (means over 0.5 s).
TEST(PlantSetPoints, PhaseJumpsAtTheEndsOfTheReactiveRangeStartNoCycle) {
  const struct {
    double c2, c4, degrees;
  } jumps[] = {
      {-0.2, 0.4, 10.0}, {-0.2, 0.4, -10.0},  {-0.2, 0.4, 30.0}, {-0.2, 0.25, -10.0},
      {-0.2, 0.15, 10.0}, {-0.2, 0.15, -10.0}, {0.05, 0.4, 10.0}, {0.05, 0.4, -10.0},
  };
  constexpr double kJumpAt = 5.0, kFinish = 7.5;
  for (const auto& j : jumps) {
    SCOPED_TRACE("c2 " + std::to_string(j.c2) + ", c4 " + std::to_string(j.c4) + ", " + std::to_string(j.degrees) +
                 " degrees");
    EventFolder f("plant_q_jump");
    f.control(2, "-0.075", j.c2);
    f.control(4, "0.4", j.c4);
    set_event(f, {"jump", Kind::kJump, j.degrees, 0.0, 0.0}, kJumpAt);
    f.finish_at(kFinish);
    const CaseRun r = f.go(KORVA_EMTCASE_VARIANT);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), plant_row(kFinish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter fault !!")) << r.console;
    for (const int state : {kState1, kState2}) {
      SCOPED_TRACE("status channel " + std::to_string(state));
      EXPECT_LE(state_changes(r, state, kJumpAt), 2);
      EXPECT_EQ(state_changes(r, state, kJumpAt + 1.5), 0);
      EXPECT_EQ(r.rows.back()[static_cast<std::size_t>(state)], kGriFeed);
    }
    const double q0 = mean(r, kQpoi, kJumpAt - 0.5, kJumpAt - 0.001);
    EXPECT_NEAR(mean(r, kQpoi, kFinish - 0.5, kFinish), q0, std::max(0.02 * std::fabs(q0), 0.1));
  }
}

// A step of the active set point at the connection (c4, 90 MW x c4)
// between set points from 9 MW to beyond the plant's range (63 MW; the
// groups give at most some 37.7 MW: group 1 at its rating, group 2 at its
// request), at 8 s, once the loops are back from the programmed fault, or
// with the fault moved off at 4.6 s, once both groups feed (from beyond the
// range the loops have stood at the end of their bands since feed-in): the
// export never passes the new set point by more than 10 % of it (never
// below 0.9 times it after a step down, never above 1.1 times it after a
// step up), where the set point lies beyond the range measured on what the
// plant gives at its end, and is within 2 % of it from 2 s after the step
// on. The runs go in parallel processes.
TEST(PlantSetPoints, ActiveStepsStayWithinTenPercentOfTheNewSetPoint) {
  // After the fault, or with no ride-through before the step.
  enum Before { kFault, kNoFault };
  const struct {
    double from, to;
    Before before;
  } steps[] = {
      {0.7, 0.4, kFault},         {0.5, 0.35, kFault},        {0.4, 1.0 / 9.0, kFault}, {1.0 / 9.0, 1.0 / 3.0, kFault},
      {0.2, 1.0 / 3.0, kFault},   {0.1, 0.4, kFault},         {0.1, 0.7, kFault},       {0.4, 0.7, kFault},
      {0.7, 0.4, kNoFault},       {0.7, 0.1, kNoFault},       {0.6, 0.3, kNoFault},     {0.55, 0.3, kNoFault},
      {0.5, 0.35, kNoFault},
  };
  const auto step_at = [](Before b) { return b == kFault ? 8.0 : kStepAt; };
  std::vector<std::future<CaseRun>> runs;
  int n = 0;
  for (const auto& s : steps) {
    runs.push_back(std::async(std::launch::async, [s, at = step_at(s.before), k = ++n] {
      EventFolder f("plant_p_step_" + std::to_string(k));
      f.control(4, "0.4", s.from);
      if (s.before == kNoFault) set_event(f, {"none", Kind::kNone, 0.0, 0.0, 0.0}, at);
      return f.go_linked(KORVA_EMTCASE_VARIANT, at + 2.1, {{std::lround(at / 50e-6), 4, s.to}});
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& s = steps[i];
    SCOPED_TRACE("c4 " + std::to_string(s.from) + " -> " + std::to_string(s.to) +
                 (s.before == kFault ? " after the fault" : " with no fault"));
    const double at = step_at(s.before), finish = at + 2.1;
    const CaseRun r = runs[i].get();
    ASSERT_EQ(r.status, 0) << r.console.substr(0, 2000);
    ASSERT_EQ(r.rows.size(), plant_row(finish) + 1);
    EXPECT_NEAR(r.value(at + 0.001, kPspMW), 90.0 * s.to, 1e-6);
    // The plant's range: what it gives at the end of it, before a step from
    // beyond it or after a step to beyond it.
    const double p0 = mean(r, kPpoi, at - 0.1, at);
    const double top = s.from > s.to ? p0 : mean(r, kPpoi, finish - 0.1, finish);
    const double p = 90.0 * s.to > top + 1.0 ? top : 90.0 * s.to;
    if (90.0 * s.from > 45.0) {
      EXPECT_NEAR(p0, 37.7, 0.5) << "the range";
    }
    double low = INFINITY, high = -INFINITY, off = 0.0, off_at = NAN;
    for (const auto& row : r.rows) {
      if (row[0] <= at) continue;
      low = std::min(low, row[kPpoi]);
      high = std::max(high, row[kPpoi]);
      if (row[0] >= at + 2.0 - 1e-9 && std::fabs(row[kPpoi] - p) > off) {
        off = std::fabs(row[kPpoi] - p);
        off_at = row[0];
      }
    }
    if (p < p0) {
      EXPECT_GE(low, 0.9 * p) << "to " << low << " against " << p;
    } else {
      EXPECT_LE(high, 1.1 * p) << "to " << high << " against " << p;
    }
    EXPECT_LE(off, 0.02 * p) << "at " << off_at;
  }
}

// A dip at low power: the d current that the ride-through keeps beside the
// reactive current in the dip stays within the unit's own set point, so
// that from the voltage's return to the end of the ride-through's hold the
// export stands at most 1.10 times its set point (9 to 37.8 MW, c4 0.1 to
// 0.42), and is within 2 % of it at the run's end.
TEST(PlantSetPoints, ExportWithinTheBoundAfterADipAtEveryPower) {
  constexpr double kDipAt = 5.0, kFinish = 7.5;
  const Event dip{"dip 0.5 pu 0.5 s", Kind::kDip, 48.45, 0.5, 0.5};
  for (const double c4 : {0.1, 0.15, 0.25, 0.33, 0.42}) {
    SCOPED_TRACE("c4 " + std::to_string(c4));
    EventFolder f("plant_dip_power");
    f.control(4, "0.4", c4);
    set_event(f, dip, kDipAt);
    f.finish_at(kFinish);
    const CaseRun r = f.go(KORVA_EMTCASE_VARIANT);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), plant_row(kFinish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter fault !!")) << r.console;
    // The set point, or at 37.8 MW the end of the range, what the plant
    // gives before the dip.
    const double before = mean(r, kPpoi, kDipAt - 0.1, kDipAt - 0.001);
    const double psp = std::min(90.0 * c4, before);
    EXPECT_NEAR(before, psp, 0.01 * psp);
    double high = -INFINITY, high_at = NAN;
    for (std::size_t k = plant_row(kDipAt + dip.duration); k < r.rows.size(); ++k)
      if (r.rows[k][kPpoi] > high) high = r.rows[k][kPpoi], high_at = r.rows[k][0];
    EXPECT_LE(high, 1.10 * psp) << "at " << high_at;
    EXPECT_NEAR(r.rows.back()[kPpoi], psp, 0.02 * psp);
  }
}

// An over-frequency at every power (c4 0.1 to 0.42, 9 MW to the end of the
// range, some 37.3 MW): the grid source's frequency profile, shortened to
// begin once both groups feed (50 Hz, 51 Hz from 5 s, 51.5 Hz from 6.5 s,
// back to 50 Hz at 7.5 s, each step a ramp of 0.5 s). The plant
// controller's droop cuts the export by 40 % of its value at the onset per
// hertz above 50.2 Hz and holds the lowest until the frequency has stayed
// back: before the return the export comes down to 1 - 0.4 x 1.3 = 0.48
// times what it gave before, and from the return on it stays at most 1.10
// times its set point (the loops that wound against the units' own droop
// took it to 1.10-2.3 times). The four runs go in parallel processes.
TEST(PlantSetPoints, ExportWithinTheBoundAfterAnOverFrequencyAtEveryPower) {
  constexpr double kOnset = 4.5, kBack = 7.5, kFinish = 9.0;
  const double powers[] = {0.1, 0.2, 0.3, 0.42};
  std::vector<std::future<CaseRun>> runs;
  int n = 0;
  for (const double c4 : powers) {
    runs.push_back(std::async(std::launch::async, [c4, k = ++n] {
      EventFolder f("plant_ofreq_" + std::to_string(k));
      f.control(4, "0.4", c4);
      set_event(f, {"over-frequency", Kind::kFrequency, 0.0, 0.0, 0.0}, kOnset);
      // The profile's points (time, Hz): GridSource's arguments 13, 23, 24,
      // 26 to 30 and 14 to 21.
      const int xk[8] = {13, 23, 24, 26, 27, 28, 29, 30}, yk[8] = {14, 15, 16, 17, 18, 19, 20, 21};
      const double x[8] = {0.0, kOnset, kOnset + 0.5, 6.0, 6.5, 7.0, kBack, 25.0};
      const double y[8] = {50.0, 50.0, 51.0, 51.0, 51.5, 51.5, 50.0, 50.0};
      for (int i = 0; i < 8; ++i) f.gs_arg(xk[i]) = x[i], f.gs_arg(yk[i]) = y[i];
      f.finish_at(kFinish);
      return f.go(KORVA_EMTCASE_VARIANT);
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const double c4 = powers[i];
    SCOPED_TRACE("c4 " + std::to_string(c4));
    const CaseRun r = runs[i].get();
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), plant_row(kFinish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter fault !!")) << r.console;
    // The set point, or at c4 0.42 the end of the range, what the plant
    // gives before the over-frequency.
    const double before = mean(r, kPpoi, kOnset - 0.1, kOnset);
    const double psp = std::min(90.0 * c4, before);
    EXPECT_NEAR(before, psp, 0.03 * psp);
    double low = INFINITY, high = -INFINITY, high_at = NAN;
    for (std::size_t k = plant_row(7.0); k < r.rows.size(); ++k) {
      if (r.rows[k][0] <= kBack + 0.5) low = std::min(low, r.rows[k][kPpoi]);
      if (r.rows[k][0] >= kBack && r.rows[k][kPpoi] > high) high = r.rows[k][kPpoi], high_at = r.rows[k][0];
    }
    EXPECT_NEAR(low, (1.0 - 0.4 * (51.5 - 50.2)) * before, 0.02 * before);
    EXPECT_LE(high, 1.10 * psp) << "at " << high_at;
  }
}

}  // namespace
}  // namespace korva::casetest
