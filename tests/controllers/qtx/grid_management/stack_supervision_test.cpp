// The stack and measurement plausibility supervision: each check's
// condition and its debounce (a bit set once the condition has held for
// more than its count, cleared at the first period without it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

struct Supv : qtxt1::Sections {
  QtxOpOut sta{};
  QtxTask2Work t2w = qtx_rec_get<QtxTask2Work>(b);
  QtxT2ToT1& d = t2w.ToT1[t2w.ToT1Idx != 0 ? 1 : 0];
  Supv() {
    g.ChartIn.StkHwMsk = 7;
    for (uint32_t& s : sta.OpOut_BrgRunSt) s = 2;
    d.DcVol = 800.0f;
    stk_vol(800.0f, 800.0f, 800.0f);
    g.StkSupvBits = 0;
  }
  void stk_vol(float a, float b2, float c) {
    const float v[3] = {a, b2, c};
    std::memcpy(&g.Snap.Published[kSnapW_BrgDcVol], v, sizeof v);
  }
  void pll(uint32_t a, uint32_t c) {
    qtx_rec_field_put<QtxOpChartWork, uint32_t>(b, offsetof(QtxOpChartWork, PllStt), a);
    qtx_rec_field_put<QtxOpChartWork, uint32_t>(b, offsetof(QtxOpChartWork, PllStt2), c);
  }
  void run(int n = 1) {
    qtx_rec_put(b, t2w);
    for (int i = 0; i < n; ++i) QTX_StkSupv(sta, t);
  }
  // The period in which the bits in want are first all set, and that no
  // other bit is set by then; 0 if not within max periods.
  int periods_to(uint32_t want, int max) {
    qtx_rec_put(b, t2w);
    for (int n = 1; n <= max; ++n) {
      QTX_StkSupv(sta, t);
      if ((g.StkSupvBits & want) == want && want != 0) {
        EXPECT_EQ(g.StkSupvBits, want);
        return n;
      }
      if (g.StkSupvBits != 0 && (g.StkSupvBits & ~want) != 0) {
        ADD_FAILURE() << "bits " << g.StkSupvBits << " in period " << n;
        return -1;
      }
    }
    return 0;
  }
};

TEST(QtxStkSupv, DcVoltageComparisons) {
  struct Row {
    uint8_t on;  // stacks on, bit 0 stack 1
    float v1, v2, v3;
    uint32_t want;
  } rows[] = {
      {7, 825.0f, 800.0f, 800.0f, 1u << 0},  // one stack off: its three comparisons fail
      {7, 820.0f, 800.0f, 800.0f, 0},        // exactly at the limit
      {7, 800.0f, 825.0f, 800.0f, 1u << 1},
      {7, 800.0f, 800.0f, 775.0f, 1u << 2},
      {7, 825.0f, 825.0f, 800.0f, 0xFu},     // two stacks off the link
      {5, 825.0f, 0.0f, 800.0f, 0},          // stack 2 off: 1 and 3 only against the link
      {5, 825.0f, 0.0f, 825.0f, 1u << 3},
      {3, 825.0f, 800.0f, 0.0f, 1u << 0},
      {6, 0.0f, 825.0f, 800.0f, 1u << 1},
  };
  for (const Row& r : rows) {
    Supv s;
    for (int k = 0; k < 3; ++k) s.sta.OpOut_BrgRunSt[k] = (r.on >> k) & 1u ? 2 : 1;
    s.stk_vol(r.v1, r.v2, r.v3);
    EXPECT_EQ(s.periods_to(r.want, 2100), r.want != 0 ? 2002 : 0) << r.v1 << " " << r.v2 << " " << r.v3;
  }
}

// A check: its inputs, the bits it sets and the period it sets them in.
struct CheckRow {
  const char* what;
  std::function<void(Supv&)> set;
  uint32_t want;
  int at;
};

void run_rows(std::initializer_list<CheckRow> rows, int max) {
  for (const CheckRow& r : rows) {
    Supv s;
    r.set(s);
    EXPECT_EQ(s.periods_to(r.want, max), r.at) << r.what;
  }
}

TEST(QtxStkSupv, PhaseSumRotationAndPowerChecks) {
  run_rows({
      {"phase 2 apart, closed, locked", [](Supv& s) { s.g.MainSw_FbB = 1; s.pll(3, 3); s.g.PhsVolPuB[1] = 1.021f; s.g.PhsVolPuA[1] = 1.0f; }, 1u << 6, 2002},
      {"phase 2 apart, state 74", [](Supv& s) { s.sta.OpSttCode = 74; s.pll(3, 3); s.g.PhsVolPuB[1] = 0.979f; s.g.PhsVolPuA[1] = 1.0f; }, 1u << 6, 2002},
      {"phase apart, loop 2 not locked", [](Supv& s) { s.g.MainSw_FbB = 1; s.pll(3, 2); s.g.PhsVolPuB[0] = 1.5f; }, 0, 0},
      {"phase apart, switch open", [](Supv& s) { s.pll(3, 3); s.g.PhsVolPuB[2] = 1.5f; }, 0, 0},
      {"phase 3 within the limit", [](Supv& s) { s.g.MainSw_FbB = 1; s.pll(3, 3); s.g.PhsVolPuB[2] = 1.019f; s.g.PhsVolPuA[2] = 1.0f; }, 0, 0},
      {"rotation differs", [](Supv& s) { s.g.MainSw_FbB = 1; s.pll(3, 3); s.g.GriRotDir2 = -1; s.g.GriRotDir = 1; }, 1u << 12, 2002},
      {"set A sums to 31", [](Supv& s) { s.g.PhsSetA[0] = 10.0f; s.g.PhsSetA[1] = 10.0f; s.g.PhsSetA[2] = 11.0f; }, 1u << 8, 2002},
      {"set B sums to -31", [](Supv& s) { s.g.PhsSetB[2] = -31.0f; }, 1u << 9, 2002},
      {"set B sums to 30", [](Supv& s) { s.g.PhsSetB[0] = 30.0f; }, 0, 0},
      {"power off the DC power", [](Supv& s) { s.g.MainSw_FbB = 1; s.g.ChartIn.WAct = 1000.0f; s.d.DcPwr = 800.0f; }, 1u << 11, 10002},
      {"power close enough", [](Supv& s) { s.g.MainSw_FbB = 1; s.g.ChartIn.WAct = 970.0f; s.d.DcPwr = 1200.0f; }, 0, 0},
      {"power off, switch open", [](Supv& s) { s.g.ChartIn.WAct = 1000.0f; s.d.DcPwr = 0.0f; }, 0, 0},
  }, 10100);
  // Bit 10 cannot be set with its default limit.
  Supv s;
  s.g.MainSw_FbB = 1;
  s.run(1000);
  EXPECT_EQ(s.g.StkSupvBits & (1u << 10), 0u);
}

TEST(QtxStkSupv, SensorPairsAndCurrentSharing) {
  run_rows({
      {"one sensor of a pair out", [](Supv& s) { s.d.StkSnsVal[0] = 500; s.d.StkSnsVal[1] = 100; }, 0, 0},
      {"a pair of stack 1 out", [](Supv& s) { s.d.StkSnsVal[2] = 500; s.d.StkSnsVal[3] = 471; }, 1u << 13, 1002},
      {"a pair of stack 2 out", [](Supv& s) { s.d.StkSnsVal[6] = -132; s.d.StkSnsVal[7] = 471; }, 1u << 14, 1002},
      {"range edges are inside", [](Supv& s) { s.d.StkSnsVal[16] = -131; s.d.StkSnsVal[17] = 470; }, 0, 0},
      {"a pair of stack 3 out", [](Supv& s) { s.d.StkSnsVal[16] = -200; s.d.StkSnsVal[17] = -200; }, 1u << 15, 1002},
      {"stack 3 above the average", [](Supv& s) {
         s.sta.StkCntAct = 1; s.sta.StkCnt = 3; s.sta.StkActMsk = 7;
         s.d.StkDcAmp[0] = s.d.StkDcAmp[1] = 1000.0f; s.d.StkDcAmp[2] = 1500.0f; s.d.StkDcAmpSum = 3500.0f; }, 1u << 18, 2002},
      {"stack 3 not counted", [](Supv& s) {
         s.sta.StkCntAct = 1; s.sta.StkCnt = 2; s.sta.StkActMsk = 3;
         s.d.StkDcAmp[0] = s.d.StkDcAmp[1] = 1000.0f; s.d.StkDcAmp[2] = 5000.0f; s.d.StkDcAmpSum = 2000.0f; }, 0, 0},
      {"no stack counted", [](Supv& s) {
         s.sta.StkCntAct = 1; s.sta.StkCnt = 0; s.sta.StkActMsk = 7; s.d.StkDcAmp[0] = 1000.0f; }, 0, 0},
      {"hardware stacks 1 and 3 apart", [](Supv& s) {
         s.g.ChartIn.StkHwMsk = 5; s.d.StkDcAmp[0] = 1000.0f; s.d.StkDcAmp[2] = 1301.0f; }, (1u << 16) | (1u << 18), 2002},
      {"hardware stacks 2 and 3 close", [](Supv& s) {
         s.g.ChartIn.StkHwMsk = 6; s.d.StkDcAmp[1] = 1000.0f; s.d.StkDcAmp[2] = 1300.0f; }, 0, 0},
      {"all three hardware stacks", [](Supv& s) { s.d.StkDcAmp[0] = 5000.0f; }, 0, 0},
  }, 2100);
}

TEST(QtxStkSupv, OnePeriodWithoutTheConditionClearsTheBitAndLowersTheCountByOne) {
  Supv s;
  s.stk_vol(800.0f, 800.0f, 830.0f);
  ASSERT_EQ(s.periods_to(1u << 2, 2100), 2002);
  s.stk_vol(800.0f, 800.0f, 800.0f);
  s.run();
  EXPECT_EQ(s.g.StkSupvBits, 0u);
  s.stk_vol(800.0f, 800.0f, 830.0f);
  s.run();
  EXPECT_EQ(s.g.StkSupvBits, 0u);  // the counter is back at its limit
  s.run();
  EXPECT_EQ(s.g.StkSupvBits, 1u << 2);
}

}  // namespace

namespace {

// From the snapshot's phasors through the step's per-unit phase voltages
// to the phase bits: the two measuring points 3 % apart, the switch closed
// and both loops locked.
TEST(QtxStkSupv, PhaseVoltagesOfTheStep) {
  for (double grid_pu : {1.03, 1.015}) {
    qtxt1::Sections x;
    qtxt1::balanced(x.g.Snap, kSnapW_VolLLFund, x.p.VolRtg);
    qtxt1::balanced(x.g.Snap, kSnapW_VolLLGriFund, x.p.VolRtg * grid_pu);
    qtxt1::put_word(x.g.Snap, kSnapW_VolGriRatio, 1.0f);
    qtxt1::put_word(x.g.Snap, kSnapW_VolLLGriCorr, 1.0f);
    QTX_GriVolMagnitudes(x.t);
    x.g.MainSw_FbB = 1;
    qtx_rec_field_put<QtxOpChartWork, uint32_t>(x.b, offsetof(QtxOpChartWork, PllStt), 3);
    qtx_rec_field_put<QtxOpChartWork, uint32_t>(x.b, offsetof(QtxOpChartWork, PllStt2), 3);
    QTX_SetpointPaths(x.t, false);  // activation
    for (int n = 0; n < 2001; ++n) QTX_SetpointPaths(x.t, false);
    EXPECT_EQ(x.g.StkSupvBits & 0xE0u, 0u);
    QTX_SetpointPaths(x.t, false);
    EXPECT_NEAR(x.g.PhsVolPuA[1], 1.0, 1e-5);
    EXPECT_NEAR(x.g.PhsVolPuB[1], grid_pu, 1e-5);
    EXPECT_EQ(x.g.StkSupvBits & 0xE0u, grid_pu > 1.02 ? 0xE0u : 0u) << grid_pu;
  }
}

}  // namespace
