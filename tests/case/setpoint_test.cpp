// setpointProfiles (with XY_profile_2 and SignalTruncator_2_3) and
// TapCtrl_1 end to end on the set-point test case (tests/cases/
// case_setpoint): the four sources of a channel and its gain, the point
// counts and the truncation, the time tables read through INCLUDE lines and
// their bad forms; the tap counter's steps, limits, band, blocking and
// delay rule.
#include <gtest/gtest.h>

#include <cstdlib>

#include "half_time_runs.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

enum SpChannel { kVf = 1, kDelay, kBlocked, kDown, kCommand, kUp, kRatio, kSP1, kTap = 16, kTapRatio };
constexpr int kSetpointFiles = 2;

struct SetpointFolder : Scratch {
  explicit SetpointFolder(const std::string& name) : Scratch(name) {
    copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/*");
    copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_setpoint/*");
  }
  void edit_map(const std::string& from, const std::string& to) const {
    EXPECT_TRUE(replace_in(dir + "/setpoint.map", from, to)) << from;
  }
  // Time step, print step and finish time of the map.
  void timing(const std::string& step, const std::string& finish) const {
    edit_map(" TIME_STEP = 0.0001\n PRINT_STEP = 0.0001\n FINISH_TIME = 0.2",
             " TIME_STEP = " + step + "\n PRINT_STEP = " + step + "\n FINISH_TIME = " + finish);
  }
};

CaseRun run_setpoint(const SetpointFolder& f, const std::string& scenario) {
  return run_case(KORVA_SETPOINT_CASE, f.dir, "0\n0\nsetpoint.map\n1\n1\nsp\n0\n0\n", scenario, "sp",
                  kSetpointFiles);
}

struct SetpointAt {
  double t;
  int channel;  // set-point channel 1 to 8
  double value;
};

void expect_setpoints(const CaseRun& r, std::initializer_list<SetpointAt> table) {
  for (const SetpointAt& e : table)
    EXPECT_NEAR(r.value(e.t, kSP1 + e.channel - 1), e.value, 1e-12 * (1.0 + std::fabs(e.value)))
        << "channel " << e.channel << " at " << e.t;
}

TEST(setpointProfiles, EachChannelTakesItsSourceTimesItsGain) {
  SetpointFolder f("setpoint_sources");
  f.timing("0.0005", "5.0");
  const CaseRun r = run_setpoint(f, "sources");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_no_sanitizer_report(r.console);
  expect_setpoints(r, {
      // Main's profile of channel 1 (source 1).
      {3.0, 1, 1.02}, {4.0005, 1, 1.035}, {5.0, 1, 1.05},
      // Time tables (sources -1 and 0): the value is the time, gain 3;
      // 5.0 throughout, gain 2.
      {0.5, 2, 1.5}, {2.5, 2, 7.5}, {0.0, 3, 10.0}, {4.0, 3, 10.0},
      // Input 7.5 with gain 2; constants 1000 (source 3, gain 0.5) and 3
      // (source 7).
      {1.0, 4, 15.0}, {1.0, 5, 500.0}, {1.0, 6, 3.0},
      // A profile's gain applies twice: one point 1.0, gain 2.
      {0.0, 7, 4.0}, {3.0, 7, 4.0},
      // Descending times (1, 3, 2, 4, ...; values 0, 2, 10, 4, ...): the
      // segment of the first point at or after the time, not a sorted table.
      {0.5, 8, 0.0}, {2.5, 8, 1.5}, {3.5, 8, 5.5}, {5.0, 8, 5.0},
  });
}

// A table or profile that no selector passes on is not evaluated; once a
// channel selects it, its value is that of the present time, and a channel
// back on its input takes the input at once.
TEST(setpointProfiles, ASourceSelectedDuringTheRunGivesItsPresentValue) {
  SetpointFolder f("setpoint_reselect");
  f.timing("0.0005", "5.0");
  const CaseRun r = run_setpoint(f, "reselect");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_no_sanitizer_report(r.console);
  // Before 2 s and from 4 s each channel's input 100 + g times its gain
  // (3, 2, 2, 0.5 for channels 2 to 5, 2 for 7, 1 otherwise).
  const double gain[8] = {1.0, 3.0, 2.0, 2.0, 0.5, 1.0, 2.0, 1.0};
  for (double t : {0.0, 1.9995, 4.0, 5.0})
    for (int g = 1; g <= 8; ++g)
      EXPECT_NEAR(r.value(t, kSP1 + g - 1), (100.0 + g) * gain[g - 1], 1e-12) << "channel " << g << " at " << t;
  expect_setpoints(r, {
      // From 2 s the sources of the sources scenario, at their present
      // values: channel 2's table is the time times 3, channel 8's profile
      // (points (1, 0), (3, 2), ...) is 1.0 at 2 s, 1.5 at 2.5 s.
      {2.0, 2, 6.0}, {3.9995, 2, 11.9985}, {2.0, 3, 10.0}, {2.0, 8, 1.0}, {2.5, 8, 1.5}, {3.5, 8, 5.5},
      {2.0, 1, 1.02}, {2.0, 5, 500.0}, {2.0, 6, 3.0}, {2.0, 7, 4.0},
  });
}

TEST(setpointProfiles, PointsBeyondTheCountHoldTheLastValue) {
  SetpointFolder f("setpoint_counts");
  f.timing("0.5", "200.0");
  const CaseRun r = run_setpoint(f, "counts");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 401u);
  expect_setpoints(r, {
      {3.0, 1, 1.02}, {5.0, 1, 1.05}, {50.0, 1, 1.02}, {200.0, 1, 1.02},
      // Counts 0 and 1: point 1's value at every time.
      {0.0, 2, 2.5}, {45.0, 2, 2.5}, {200.0, 2, 2.5}, {0.0, 3, -1.5}, {95.0, 3, -1.5},
      // Ten points at 0, 10, ... 90 s, values 0 .. 9: at a point time the
      // segment ending there; beyond the last the last value.
      {0.0, 4, 0.0}, {45.0, 4, 4.5}, {50.0, 4, 5.0}, {89.5, 4, 8.95}, {200.0, 4, 9.0},
      // Four points: held at the fourth from 30 s on.
      {25.0, 5, 2.5}, {30.0, 5, 3.0}, {35.0, 5, 3.0}, {200.0, 5, 3.0},
      {10.0, 6, 11.0}, {10.0, 7, 1.0}, {10.0, 8, 1.0},
  });
}

// Points and counts that change during the run (the top's from 100 s):
// from the step of the change the truncation and the profile follow them,
// though a profile whose points and count stay as they were passes its
// truncation's work over.
TEST(setpointProfiles, APointOrCountChangedInTheRunTakesEffectAtOnce) {
  SetpointFolder f("setpoint_recount");
  f.timing("0.5", "200.0");
  const CaseRun r = run_setpoint(f, "recount");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 401u);
  expect_setpoints(r, {
      // Channel 5, four points: held at the fourth until the change, then
      // the ten points (beyond the last the last value 9).
      {35.0, 5, 3.0}, {99.5, 5, 3.0}, {100.0, 5, 9.0}, {200.0, 5, 9.0},
      // Channel 4: beyond its tenth point its tenth value, 9 then 19.
      {95.0, 4, 9.0}, {99.5, 4, 9.0}, {100.0, 4, 19.0}, {200.0, 4, 19.0},
      {45.0, 4, 4.5}, {10.0, 2, 2.5}, {150.0, 3, -1.5},
  });
}

TEST(setpointProfiles, BadTablesStopTheRun) {
  {
    SetpointFolder f("setpoint_empty");
    std::ofstream(f.dir + "/setpointProfiles_5.txt") << "! no points\nENDFILE\n";
    const CaseRun r = run_setpoint(f, "main");
    EXPECT_NE(r.status, 0);
    // Named by the page number and channel 5's table id.
    EXPECT_TRUE(has(r.console, "Empty input data file setpointProfiles_5.txt")) << r.console;
    EXPECT_TRUE(has(r.console, "1066702073")) << r.console;
  }
  {
    // A table beyond the room of STOR (the map's 40 and the margin of
    // 10000) stops before it is written past the end.
    SetpointFolder f("setpoint_room");
    std::ofstream table(f.dir + "/setpointProfiles_1.txt");
    for (int k = 0; k < 6000; ++k) table << k << ".0 1.0\n";
    table << "ENDFILE\n";
    table.close();
    const CaseRun r = run_setpoint(f, "main");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has(r.console, "STOR")) << r.console;
    EXPECT_TRUE(has(r.console, "XYFUNC")) << r.console;
    expect_no_sanitizer_report(r.console);
  }
}

// --- TapCtrl_1 ---

constexpr double kTapDelt = 0.0001;

double tap_ratio_of(double position, int sign) { return 1.0 + sign * 0.0125 * ((position - 1.0) - 8.0); }

TEST(TapCtrl_1, StepsOncePerDelayWithinTheLimits) {
  const struct {
    const char* scenario;
    int sign;             // counting sign
    int high;             // 1 voltage above the band, -1 below
    double last, ratio;   // final position and ratio
  } table[] = {
      {"tap-up", 1, 1, 16.0, 1.0875},
      {"tap-down", 1, -1, 1.0, 0.9},
      {"tap-sign-1", -1, 1, 1.0, 1.1},
      {"tap-sign0", 0, 1, 9.0, 1.0},
  };
  for (const auto& t : table) {
    SetpointFolder f(std::string("setpoint_") + t.scenario);
    const CaseRun r = run_setpoint(f, t.scenario);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 2001u);
    expect_no_sanitizer_report(r.console);
    int moves = 0;
    long last_pulse = -1;
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
      const auto& R = r.rows[k];
      const double t_k = R[0];
      EXPECT_NEAR(R[kRatio], tap_ratio_of(R[kTap], t.sign), 1e-15) << t.scenario << " " << t_k;
      EXPECT_EQ(R[kTapRatio], R[kRatio]);
      EXPECT_EQ(R[kBlocked], t_k < 0.005 - 0.5 * kTapDelt ? 1.0 : 0.0) << t.scenario << " " << t_k;
      const double pulse = t.high > 0 ? R[kUp] : R[kDown];
      EXPECT_EQ(R[kUp] + R[kDown], pulse) << "one timer only";
      EXPECT_EQ(R[kCommand], pulse * t.sign * t.high) << t.scenario << " " << t_k;
      if (pulse == 1.0) {
        // A pulse once the timer has run the delay of 10 ms (100 steps),
        // the first after the blocking time.
        if (last_pulse < 0) {
          EXPECT_NEAR(t_k, 0.005 + 0.01, 2.5 * kTapDelt) << t.scenario;
        } else {
          EXPECT_NEAR(static_cast<double>(k - last_pulse), 101.0, 1.0) << t.scenario << " " << t_k;
        }
        last_pulse = static_cast<long>(k);
      }
      if (k > 0 && R[kTap] != r.rows[k - 1][kTap]) {
        ++moves;
        EXPECT_EQ(pulse, 1.0) << t.scenario << " " << t_k;
        EXPECT_EQ(R[kTap] - r.rows[k - 1][kTap], t.sign * t.high) << t.scenario << " " << t_k;
      }
    }
    EXPECT_EQ(r.rows[0][kTap], 9.0) << t.scenario;
    EXPECT_EQ(r.rows.back()[kTap], t.last) << t.scenario;
    EXPECT_NEAR(r.rows.back()[kRatio], t.ratio, 1e-15) << t.scenario;
    EXPECT_EQ(moves, static_cast<int>(std::fabs(t.last - 9.0))) << t.scenario;
    // At the limit the timer still fires; the position holds.
    EXPECT_GE(last_pulse, 1900) << t.scenario;
  }
}

TEST(TapCtrl_1, NoStepOnTheBandEdgeAndTheTimerRestartsAfterAReturn) {
  {
    SetpointFolder f("setpoint_tap_edge");
    const CaseRun r = run_setpoint(f, "tap-edge");
    ASSERT_EQ(r.status, 0) << r.console;
    for (const auto& R : r.rows) {
      ASSERT_EQ(R[kVf], 1.0 + 0.8 * 0.0125) << R[0];
      ASSERT_EQ(R[kUp] + R[kDown], 0.0) << R[0];
      ASSERT_EQ(R[kTap], 9.0) << R[0];
    }
  }
  {
    // High until 6 ms, in the band until 10 ms, then high: the first step
    // after the full delay from 10 ms on. Blocking time 0: not blocked at
    // TIME = 0.
    SetpointFolder f("setpoint_tap_return");
    const CaseRun r = run_setpoint(f, "tap-return");
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.rows[0][kBlocked], 0.0);
    double first = -1.0;
    for (const auto& R : r.rows)
      if (R[kUp] == 1.0 && first < 0.0) first = R[0];
    EXPECT_NEAR(first, 0.02, 2.5 * kTapDelt);
    EXPECT_EQ(r.value(0.019, kTap), 9.0);
  }
}

TEST(TapCtrl_1, DelayInForce) {
  // Delay terms 0.1, 0.02, 0.03 and 0.015 s, switch time 0.05 s: 0.015 s
  // until the switch, then 0.1 + 0.02 s until TIME passes 0.12 s, then
  // 0.02 + 0.03 s.
  SetpointFolder f("setpoint_tap_delays");
  const CaseRun r = run_setpoint(f, "tap-delays");
  ASSERT_EQ(r.status, 0) << r.console;
  const struct {
    double t, delay;
  } table[] = {{0.0, 0.015}, {0.0499, 0.015}, {0.0501, 0.12}, {0.1199, 0.12}, {0.1201, 0.05}, {0.2, 0.05}};
  for (const auto& t : table) EXPECT_EQ(r.value(t.t, kDelay), t.delay) << t.t;
}

TEST(setpointProfiles, ARunFromASnapshotContinuesTheTablesTimersAndCounter) {
  // The tables in STOR, the timers and comparators in STORF, the tap count
  // in STORI and the edge signals in STOI travel with the snapshot: the
  // second half from it gives the full run's rows (the tap moves at 55, 65
  // and 75 ms in tap-up).
  for (const char* scenario : {"sources", "tap-up"}) {
    SetpointFolder f(std::string("setpoint_snapshot_") + scenario);
    f.timing("0.0001", "0.1");
    ::setenv("CASE_MODULES_SCENARIO", scenario, 1);
    const e2e::HalfTimeRuns r =
        e2e::run_full_and_continued(KORVA_SETPOINT_CASE, f.dir, "setpoint.map", 0.05, kTapDelt, kSetpointFiles);
    ::unsetenv("CASE_MODULES_SCENARIO");
    e2e::expect_continued_second_half(r, 1000, 1e-13);
  }
}

TEST(TapCtrl_1, ATopPositionOfOneStops) {
  SetpointFolder f("setpoint_tap_top1");
  const CaseRun r = run_setpoint(f, "tap-top1");
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.console, "Lower value must be less than upper value.")) << r.console;
  EXPECT_TRUE(has(r.console, "465301460")) << r.console;
}

}  // namespace
}  // namespace korva::casetest
