// The control case through the real run loop: its ".out" channels against
// closed forms, and a run continued from a snapshot at half time. (A run
// from data files has pools 1000 slots beyond the map's sizes, so the pool
// check of the first step is tested on the blocks themselves.)
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../half_time_runs.hpp"

namespace {

using namespace korva::e2e;

constexpr double kDelt = 0.0009765625;
constexpr double kEdgeTime = 0.01, kOnDelay = 0.0105, kTInt = 0.02, kLimit = 0.8, kLagGain = 2.0;
constexpr int kDelaySteps = 4;
constexpr int kLastStep = 64;

// Channel numbers (0-based) of a row after its time.
enum Ch { Edge, EdgeT, On, OnT, Int, Lim, Lag, Delayed, Count, kChannels };

const HalfTimeRuns& runs() {
  static const HalfTimeRuns r = [] {
    const std::string cases = KORVA_TEST_CASES_DIR;
    Scratch s("controls_case");
    s.copy_in(cases + "/controls/controls.map " + cases + "/controls/controls_ss1.dta");
    return run_full_and_continued(KORVA_CONTROLS_CASE, s.dir, "controls.map", kLastStep * kDelt / 2, kDelt);
  }();
  return r;
}

TEST(ControlCase, RunsToTheEndWithThePointerChecksPassing) {
  const HalfTimeRuns& r = runs();
  EXPECT_EQ(r.full_status, 0) << r.full_console;
  EXPECT_EQ(r.full_console.find("Corrupt"), std::string::npos) << r.full_console;
  EXPECT_NE(r.full_console.find("Control case: set-up chain"), std::string::npos) << r.full_console;
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(kLastStep + 1));
  for (const auto& [step, row] : r.full) ASSERT_EQ(row.size(), static_cast<std::size_t>(kChannels)) << step;
}

TEST(ControlCase, ChannelsMatchTheirClosedForms) {
  const HalfTimeRuns& r = runs();
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(kLastStep + 1));
  const double t_on = kEdgeTime + kOnDelay;
  // The on/off delay counts whole steps after the input's step and turns on
  // in the step in which their sum exceeds the delay, with the time since
  // t_on: the event lies exactly kOnDelay after the edge (TIME - its time),
  // and its time may exceed one step.
  const long edge_step = std::lround(std::ceil(kEdgeTime / kDelt));
  const long on_step = edge_step + static_cast<long>(std::floor(kOnDelay / kDelt)) + 1;
  int on_steps = 0;
  for (long k = 0; k <= kLastStep; ++k) {
    const std::vector<double>& v = r.full.at(k);
    const double t = k * kDelt;
    // The edge: 1 from the first step past kEdgeTime, its time in that step
    // the time since kEdgeTime, 0 after.
    EXPECT_EQ(v[Edge], k >= edge_step ? 1.0 : 0.0) << k;
    EXPECT_NEAR(v[EdgeT], k == edge_step ? t - kEdgeTime : 0.0, 1e-15) << k;
    const bool on = k >= on_step;
    EXPECT_EQ(v[On], on ? 1.0 : 0.0) << k;
    EXPECT_NEAR(v[OnT], k == on_step ? t - t_on : 0.0, 1e-15) << k;
    // The integral: the ramp from t_on held at its limit 1; then limited.
    const double ramp = on ? std::min(1.0, (t - t_on) / kTInt) : 0.0;
    EXPECT_NEAR(v[Int], ramp, digits14(ramp) + 1e-14) << k;
    EXPECT_NEAR(v[Lim], std::min(ramp, kLimit), digits14(ramp) + 1e-14) << k;
    // The count of steps on.
    if (on) ++on_steps;
    EXPECT_EQ(v[Count], on_steps) << k;
  }
  EXPECT_GT(r.full.at(kLastStep)[Int], kLimit);  // the limits were reached
  EXPECT_EQ(r.full.at(kLastStep)[Int], 1.0);
  // The lag follows its bilinear recurrence from the steady state G x of
  // step 0; the delay gives the lag four samples back (the first input
  // before that).
  const double a = kDelt / (2 * 20 * kDelt);
  double y = kLagGain * r.full.at(0)[Lim], u_prev = y;
  std::vector<double> lag{y};
  for (long k = 1; k <= kLastStep; ++k) {
    const double u = kLagGain * r.full.at(k)[Lim];
    y = ((u_prev - y + u) * a + y) / (1 + a);
    u_prev = u;
    lag.push_back(y);
    EXPECT_NEAR(r.full.at(k)[Lag], y, 1e-12 * (1 + std::fabs(y))) << k;
  }
  for (long k = 0; k <= kLastStep; ++k) {
    const double want = k <= kDelaySteps ? lag[0] : lag[k - kDelaySteps];
    EXPECT_NEAR(r.full.at(k)[Delayed], want, 1e-12 * (1 + std::fabs(want))) << k;
  }
}

TEST(ControlCase, RunFromTheHalfTimeSnapshotGivesTheSameRowsWithoutSetUp) {
  const HalfTimeRuns& r = runs();
  ASSERT_EQ(r.cont_status, 0) << r.cont_console;
  EXPECT_EQ(r.cont_console.find("Control case: set-up chain"), std::string::npos) << r.cont_console;
  EXPECT_EQ(r.cont_console.find("Corrupt"), std::string::npos) << r.cont_console;
  ASSERT_FALSE(r.cont.empty());
  EXPECT_EQ(r.cont.begin()->first, kLastStep / 2 + 1);
  EXPECT_EQ(r.cont.rbegin()->first, kLastStep);
  expect_rows_of_full_run(r);
}

}  // namespace
