// The QTX task-2 PV operating-point chart stepped on its own: the sweep
// from the open-circuit voltage, the perturb-and-observe decisions over
// whole tracking cycles, the limits, the DC-voltage modes, and one row per
// transition of the chart and of its DC-voltage state.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "controllers/qtx/task2/task2.hpp"

namespace {

using namespace korva;

enum : uint8_t { DcMode = 1, Init = 2, Wait = 3, Sweep = 4, Track = 5 };
enum : uint8_t { Follow = 1, Search = 2, Hold = 3 };

// The chart with the default per-step forms (0.5, 0.2, 0.1 V; 200 and 100
// steps) and limits [500, 1150] V; P is a function of the setpoint.
struct Pv {
  QtxMppChart c;
  QtxTask2Work w;
  QtxMppIo io{0.0f, 0, 0.0f, 800.0f, 500.0f, 1150.0f, false, 0.0f, 9.0f, 6.0f, 0.8f, 9.0f};
  std::function<float(float)> power = [](float) { return 100.0f; };
  Pv() {
    std::memset(&c, 0, sizeof c);
    std::memset(&w, 0, sizeof w);
    c.MppSwpStp = 0.5f;
    c.MppTrkStp = 0.2f;
    c.MppDcStp = 0.1f;
    c.MppMeasSteps = 200;
    c.MppSettleSteps = 100;
  }
  void step() {
    ++w.MppTmrSettle;
    ++w.MppTmrMeas;
    io.P = power(w.MppVolSpt);
    QTX_MppChart(&c, &w, io);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // To MppWait at 800 V, then tracking from 800 V with base 800.
  void to_wait() {
    steps(3);
    ASSERT_EQ(c.MppState, Wait);
  }
  void to_track(float base) {
    to_wait();
    w.MppVolSpt = base;
    io.Cmd = 2;
    c.MppState = Sweep;
    w.MppLimSta = 2;  // ends the sweep at once
    step();
    ASSERT_EQ(c.MppState, Track);
  }
  // From tracking at `base` through Hold into the search on a request.
  void to_search(float base) {
    to_track(base);
    io.Cmd = 6;
    step();
    io.Cmd = 3;
    io.SrchReq = true;
    step();
    ASSERT_EQ(c.MppDcSub, 2);
  }
  // Steps up to and including the next evaluation (phase 3 back to 1).
  void cycle() {
    for (int i = 0; i < 1000; ++i) {
      const uint8_t before = c.MppPhase;
      step();
      if (before == 3 && c.MppPhase == 1) return;
    }
    FAIL() << "no evaluation";
  }
};

TEST(QtxPvChart, SweepFrom791To640_5In301StepsThenTracking) {
  Pv k;
  k.step();
  EXPECT_EQ(k.c.MppState, Init);
  EXPECT_EQ(k.c.Mode, 0);
  k.steps(2);
  EXPECT_EQ(k.c.Mode, 1);
  EXPECT_EQ(k.w.MppVolOc, 800.0f);
  EXPECT_EQ(k.w.MppVolSpt, 800.0f);
  k.io.Cmd = 2;
  k.step();
  EXPECT_EQ(k.c.MppState, Sweep);
  EXPECT_EQ(k.c.Mode, 2);
  EXPECT_EQ(k.w.MppVolSpt, 791.0f);
  for (int n = 1; n <= 301; ++n) {
    k.step();
    ASSERT_EQ(k.c.MppState, Sweep) << n;
    ASSERT_EQ(k.w.MppVolSpt, 791.0f - 0.5f * n) << n;
  }
  EXPECT_EQ(k.w.MppVolSpt, 640.5f);
  k.step();
  EXPECT_EQ(k.c.MppState, Track);
  EXPECT_EQ(k.c.Mode, 3);
  EXPECT_EQ(k.w.MppVolBase, 640.5f);
  EXPECT_EQ(k.w.MppPertStp, 9.0f);
  EXPECT_EQ(k.c.MppPhSub[0], 2);  // Settle
}

TEST(QtxPvChart, TheSetpointFollowsTheBaseByTheTrackingStep) {
  Pv k;
  k.to_track(700.0f);
  k.w.MppVolBase = 900.0f;
  float want = 700.0f;
  for (int n = 1; n <= 50; ++n) {
    k.step();
    want += 0.2f;  // exactly one step each, in single precision
    EXPECT_EQ(k.w.MppVolSpt, want) << n;
  }
}

TEST(QtxPvChart, SuccessesKeepTheDirectionUntilTheNinthReverses) {
  Pv k;
  k.power = [](float v) { return v; };  // more voltage, more power
  k.to_track(800.0f);
  float base = 800.0f;
  for (int n = 1; n <= 8; ++n) {
    k.cycle();
    base += 9.0f;
    EXPECT_EQ(k.w.MppVolBase, base) << n;
    EXPECT_EQ(k.w.MppPertStp, 9.0f) << n;
    EXPECT_EQ(k.c.MppOkCnt, n);
  }
  k.cycle();  // the ninth success reverses without moving the base
  EXPECT_EQ(k.w.MppVolBase, base);
  EXPECT_EQ(k.w.MppPertStp, -9.0f);
  EXPECT_EQ(k.c.MppOkCnt, 0);
  // A phase is 200 steps, its first 100 not averaged.
  EXPECT_EQ(k.w.MppTmrMeas, 0u);
}

TEST(QtxPvChart, FailuresReverseEachTimeAndTakeTheSmallStepOnTheFifth) {
  Pv k;  // constant power: no perturbation gains
  k.to_track(800.0f);
  const float want[6] = {-9.0f, 9.0f, -9.0f, 9.0f, -6.0f, 6.0f};
  for (int n = 0; n < 6; ++n) {
    k.cycle();
    EXPECT_EQ(k.w.MppPertStp, want[n]) << n + 1;
    EXPECT_EQ(k.w.MppVolBase, 800.0f);
  }
  EXPECT_EQ(k.c.MppFailCnt, 1);
}

TEST(QtxPvChart, APerturbationAboveTheUpperLimitPutsTheBaseBelowIt) {
  Pv k;
  k.power = [](float v) { return v; };
  k.to_track(1145.0f);
  k.c.MppOkCnt = 3;
  k.steps(200);  // the end of phase 1
  EXPECT_EQ(k.c.MppPhase, 2);
  EXPECT_EQ(k.w.MppVolBase, 1141.0f);
  EXPECT_EQ(k.w.MppVolPert, 1141.0f);
  EXPECT_EQ(k.w.MppLimSta, 1);
  EXPECT_EQ(k.c.MppOkCnt, 0);
  // The setpoint never leaves the limits.
  k.w.MppVolBase = 2000.0f;
  k.w.MppVolSpt = 1149.9f;
  k.step();
  EXPECT_EQ(k.w.MppVolSpt, 1150.0f);
}

TEST(QtxPvChart, DcVoltageModes) {
  // Follow clamps task 1's setpoint; 7 keeps Follow, 6 holds the base.
  Pv k;
  k.to_track(800.0f);
  k.w.MppVolBase = 805.0f;
  k.io.Cmd = 5;
  k.step();
  EXPECT_EQ(k.c.MppState, DcMode);
  EXPECT_EQ(k.c.Mode, 5);
  for (float spt : {700.0f, 2000.0f, 100.0f}) {
    k.io.DcVolSpt = spt;
    k.step();
    EXPECT_EQ(k.w.MppVolSpt, std::min(std::max(spt, 500.0f), 1150.0f));
    EXPECT_EQ(k.c.MppDcSub, Follow);
  }
  k.io.Cmd = 7;
  k.step();
  EXPECT_EQ(k.c.MppDcSub, Follow);
  k.io.Cmd = 6;
  k.step();
  EXPECT_EQ(k.c.MppDcSub, Hold);
  EXPECT_EQ(k.w.MppVolSpt, 805.0f);

  // The search starts from Hold on a request, runs down by 0.1 V a step at
  // constant power to the lower limit, and tracking starts the step after.
  k.io.Cmd = 3;
  k.io.SrchReq = true;
  k.io.DcVol = 700.0f;
  k.io.VolMin = 680.0f;
  k.step();
  EXPECT_EQ(k.c.MppDcSub, Search);
  EXPECT_EQ(k.c.Mode, 7);
  EXPECT_EQ(k.w.MppVolSpt, 691.0f);
  int n = 0;
  while (k.w.MppDcSrchEnd == 0 && n < 1000) {
    k.step();
    ++n;
    ASSERT_EQ(k.c.MppDcFallCnt, 0);
  }
  EXPECT_EQ(k.w.MppVolSpt, 680.0f);
  EXPECT_EQ(k.w.MppLimSta, 2);
  EXPECT_EQ(k.c.MppState, DcMode);
  k.step();
  EXPECT_EQ(k.c.MppState, Track);
  EXPECT_EQ(k.w.MppVolBase, 680.0f);

  // Command 4 in the search keeps searching this step, tracks the next.
  Pv s;
  s.to_search(800.0f);
  s.io.Cmd = 4;
  const float before = s.w.MppVolSpt;
  s.step();
  EXPECT_FLOAT_EQ(s.w.MppVolSpt, before - 0.1f);
  EXPECT_EQ(s.c.MppState, DcMode);
  s.step();
  EXPECT_EQ(s.c.MppState, Track);

  // Two falling windows in a row end the search.
  Pv f;
  f.power = [](float v) { return v; };  // falls with the setpoint
  f.to_search(800.0f);
  f.steps(30);
  EXPECT_EQ(f.w.MppDcSrchEnd, 1);
  EXPECT_EQ(f.c.MppDcFallCnt, 1);

  // Leaving for MppWait adds the correction to the base once.
  Pv w;
  w.to_track(800.0f);
  w.io.Cmd = 5;
  w.step();
  w.io.Corr = 2.5f;
  w.io.Cmd = 0;
  const float b0 = w.w.MppVolBase;
  w.step();
  EXPECT_EQ(w.c.MppState, Wait);
  EXPECT_EQ(w.c.Mode, 1);
  EXPECT_EQ(w.w.MppVolBase, b0 + 2.5f);
  w.step();
  EXPECT_EQ(w.w.MppVolBase, b0 + 2.5f);
}

// One row per transition: the state set up, the command, the state reached.
TEST(QtxPvChart, EveryTransitionOfTheChartAndOfItsDcVoltageState) {
  struct Row {
    const char* name;
    uint8_t state, sub;
    int32_t cmd;
    bool srch;
    uint8_t want_state, want_sub;
    int32_t want_mode;
  };
  const Row rows[] = {
      {"Init to Wait", Init, 0, 0, false, Wait, 0, 1},
      {"Wait stays", Wait, 0, 1, false, Wait, 0, 1},
      {"Wait to Sweep", Wait, 0, 2, false, Sweep, 0, 2},
      {"Sweep to Wait", Sweep, 0, 1, false, Wait, 0, 1},
      {"Sweep to Follow", Sweep, 0, 5, false, DcMode, Follow, 5},
      {"Sweep to Hold", Sweep, 0, 8, false, DcMode, Hold, 6},
      {"Sweep to Track", Sweep, 0, 3, false, Track, 0, 3},
      {"Track to Wait", Track, 0, 0, false, Wait, 0, 1},
      {"Track to Follow", Track, 0, 5, false, DcMode, Follow, 5},
      {"Track to Hold", Track, 0, 6, false, DcMode, Hold, 6},
      {"DcMode to Wait", DcMode, Search, 1, false, Wait, 0, 1},
      {"Follow to Hold", DcMode, Follow, 6, false, DcMode, Hold, 6},
      {"Follow to Search", DcMode, Follow, 4, true, DcMode, Search, 7},
      {"Search to Follow", DcMode, Search, 5, false, DcMode, Follow, 5},
      {"Search to Hold", DcMode, Search, 6, false, DcMode, Hold, 6},
      {"Hold to Follow", DcMode, Hold, 5, false, DcMode, Follow, 5},
      {"Hold to Search", DcMode, Hold, 3, true, DcMode, Search, 7},
      {"Hold stays", DcMode, Hold, 3, false, DcMode, Hold, 6},
  };
  for (const Row& r : rows) {
    Pv k;
    k.io.DcVol = 900.0f;  // above the search window: only a request starts a search
    k.w.MppVolSpt = 800.0f;
    k.w.MppVolOc = 800.0f;
    k.w.MppLimSta = 2;  // a sweep ends at once
    k.c.MppState = r.state;
    k.c.MppDcSub = r.sub;
    k.c.MppPhase = 1;
    k.io.Cmd = r.cmd;
    k.io.SrchReq = r.srch;
    k.step();
    EXPECT_EQ(k.c.MppState, r.want_state) << r.name;
    EXPECT_EQ(k.c.MppDcSub, r.want_sub) << r.name;
    EXPECT_EQ(k.c.Mode, r.want_mode) << r.name;
  }
  // The search-end flag sends any DC-voltage state to tracking.
  for (uint8_t sub : {Follow, Search, Hold}) {
    Pv k;
    k.c.MppState = DcMode;
    k.c.MppDcSub = sub;
    k.w.MppDcSrchEnd = 1;
    k.io.Cmd = 5;
    k.step();
    EXPECT_EQ(k.c.MppState, Track) << int(sub);
    EXPECT_EQ(k.c.MppDcSub, 0);
  }
}

}  // namespace
