// FaultBlock end to end: one event (or two) on the grid connection of the
// test map, the fault branches and breakers read back by the test case's
// top. Times are multiples of the 2^-13 s step, so that TIME meets an
// event's start and end exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

constexpr double kNoFaultR = 9999999.0 / 1.4142135623730951;  // Z / sqrt(1 + 1)
const double kNoFaultL = kNoFaultR / (6.283185307179586 * 50.0);
// Event of 18 ohm at X/R 3, 50 Hz.
const double kEventR = 18.0 / std::sqrt(10.0);
const double kEventL = 3.0 * kEventR / (6.283185307179586 * 50.0);
const double kFloorL = 0.01 / (6.283185307179586 * 50.0);

// Breakers in channel order b+2 .. b+7, b+16 .. b+18, as a mask of the
// closed ones (bit 0 is b+2).
constexpr int kB5 = 1 << 3, kB6 = 1 << 4, kB7 = 1 << 5, kB16 = 1 << 6, kB17 = 1 << 7, kB18 = 1 << 8;

struct Expect {
  double t;
  double R, L, C;  // of the R-L branch b+1 and the capacitor b+13 (uF)
  int closed;      // breakers closed after the step (-1: not checked)
};

struct Case {
  const char* scenario;
  std::vector<Expect> at;
};

class FaultBlockEvents : public ::testing::TestWithParam<Case> {};

TEST_P(FaultBlockEvents, BranchesAndBreakers) {
  const Case& c = GetParam();
  CaseFolder f(std::string("fb_") + c.scenario);
  const CaseRun r = run_modules(f, c.scenario);
  ASSERT_EQ(r.status, 0) << r.console;
  for (const Expect& e : c.at) {
    // The printed time nearest to e.t.
    const double t = std::round(e.t / kPrint) * kPrint;
    SCOPED_TRACE(::testing::Message() << "t " << t);
    EXPECT_NEAR(r.value(t, kRf), e.R, 1e-9 * e.R);
    EXPECT_NEAR(r.value(t, kLf), e.L, 1e-9 * e.L);
    EXPECT_NEAR(r.value(t, kCf), e.C, 1e-12);
    if (e.closed < 0) continue;  // commanded open, waiting for the current zero
    for (int b = 0; b < 9; ++b)
      EXPECT_EQ(r.value(t, kOpen2 + b), (e.closed >> b) & 1 ? 0.0 : 1.0) << "breaker channel " << kOpen2 + b;
  }
}

// Every breaker commanded open at the end of an event has met its current
// zero by then (the fault branches hold their current for some cycles).
const double kOpenAgain = 0.47;

INSTANTIATE_TEST_SUITE_P(
    Table, FaultBlockEvents,
    ::testing::Values(
        // Event 1 from 0.25 s for 0.125 s: active with 0.25 < TIME <= 0.375.
        Case{"fb_window",
             {{0.2, kNoFaultR, kNoFaultL, 1.0, 0},
              {0.25, kNoFaultR, kNoFaultL, 1.0, 0},
              {0.25 + kPrint, kEventR, kEventL, 1.0, kB5 | kB6 | kB7},
              {0.375, kEventR, kEventL, 1.0, kB5 | kB6 | kB7},
              {0.375 + kPrint, kNoFaultR, kNoFaultL, 1.0, -1},
              {kOpenAgain, kNoFaultR, kNoFaultL, 1.0, 0}}},
        // The last of the fifteen events, COUNT 15.
        Case{"fb_last", {{0.3, kEventR, kEventL, 1.0, kB5 | kB6 | kB7}, {kOpenAgain, kNoFaultR, kNoFaultL, 1.0, 0}}},
        // Event 2 counts only with COUNT 2.
        Case{"fb_count1", {{0.3, kNoFaultR, kNoFaultL, 1.0, 0}}},
        Case{"fb_count2", {{0.3, kEventR, kEventL, 1.0, kB5 | kB6 | kB7}}},
        // Event 2 (type 0, 36 ohm) from 0.125 s for 0.25 s, event 1 (type
        // 2, 18 ohm) from 0.25 s for 0.125 s: event 1 wins while both act.
        Case{"fb_overlap",
             {{0.2, 36.0 / std::sqrt(10.0), 3.0 * 36.0 / std::sqrt(10.0) / (6.283185307179586 * 50.0), 1.0,
               kB5 | kB6 | kB7},
              {0.3, kEventR, kEventL, 1.0, kB5},
              {kOpenAgain, kNoFaultR, kNoFaultL, 1.0, 0}}},
        // ENABLE other than 1: nothing acts.
        Case{"fb_enable0", {{0.3, kNoFaultR, kNoFaultL, 1.0, 0}}},
        Case{"fb_enable2", {{0.3, kNoFaultR, kNoFaultL, 1.0, 0}}},
        // Type 7: no breaker closes, the R-L branches take the impedance.
        Case{"fb_type7", {{0.3, kEventR, kEventL, 1.0, 0}}},
        // X/R 0: L from the 0.01 ohm floor; Z 0: R raised to 0.01 ohm.
        Case{"fb_xr0", {{0.3, 18.0, kFloorL, 1.0, kB5 | kB6 | kB7}}},
        Case{"fb_z0", {{0.3, 0.01, kFloorL, 1.0, kB5 | kB6 | kB7}}},
        // Type 4 with 2 uF: the capacitors from the first step after the
        // start, held until 0.05 s after the end (0.425 s); the capacitor
        // breakers closed up to the end.
        Case{"fb_type4",
             {{0.25, kNoFaultR, kNoFaultL, 1.0, 0},
              {0.25 + kPrint, kEventR, kEventL, 2.0, kB16 | kB17 | kB18},
              {0.375, kEventR, kEventL, 2.0, kB16 | kB17 | kB18},
              {0.41, kNoFaultR, kNoFaultL, 2.0, 0},
              {0.42, kNoFaultR, kNoFaultL, 2.0, 0},
              {0.43, kNoFaultR, kNoFaultL, 1.0, 0},
              {0.2, kNoFaultR, kNoFaultL, 1.0, 0}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.scenario); });

// The solver slots of one call, in the order and counts of the module's
// layout: STORF 61 + 3 (N + 1) + 54 with N = min(100, NINT(0.1 / DELT)),
// 100 at the test map's step.
TEST(FaultBlockSlots, OneCallTakesItsLayout) {
  CaseFolder f("fb_slots");
  const CaseRun r = run_modules(f, "fb_window");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string dyn = "FaultBlock takes STORF " + std::to_string(61 + 3 * 101 + 54) +
                          " STORI 15 STORL 1 STOR 2 RTCI 28 RTCF 15 RTCL 3";
  EXPECT_TRUE(has(r.console, dyn)) << r.console;
  EXPECT_TRUE(has(r.console, "FaultBlock begin takes STORF 0 STORI 0 STORL 0 STOR 0 RTCI 28 RTCF 15 RTCL 3"))
      << r.console;
  // A step of 2 ms: delay lines of NINT(50) = 50 samples.
  ASSERT_TRUE(f.edit("modules.map", " TIME_STEP = 0.0001220703125", " TIME_STEP = 0.002"));
  ASSERT_TRUE(f.edit("modules.map", " PRINT_STEP = 0.0009765625", " PRINT_STEP = 0.002"));
  const CaseRun c = run_modules(f, "fb_window");
  ASSERT_EQ(c.status, 0) << c.console;
  EXPECT_TRUE(has(c.console, "FaultBlock takes STORF " + std::to_string(61 + 3 * 51 + 54) + " ")) << c.console;
}

}  // namespace
}  // namespace korva::casetest
