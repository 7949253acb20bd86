// The blocks of the DC/DC supervision of the QTX task 3, step by step: the
// stage chart, the eight-channel sum and allocation, the one-minute
// averages, the conversion ratio, the power sharing and the balance
// supervision with its windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace {

using namespace korva;

template <class T>
T zeroed() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// ------------------------------------------------------- stage chart ---

// One stage chart as the model initialise leaves it, stepped with the same
// inputs for all eight units unless a test changes them.
struct Chart {
  QtxStage8ChartState st = zeroed<QtxStage8ChartState>();
  float act[8] = {}, lim[8] = {}, ref[8] = {}, out[8] = {};
  uint8_t gra[8] = {}, dev[8] = {};
  float gate = 0.0f;
  Chart() { QTX_Stage8Chart_Init(reinterpret_cast<unsigned char*>(&st)); }
  void step(uint8_t enable = 1) {
    QTX_Stage8Chart(enable, act, gate, lim, gra, dev, ref, out, &kQtxStage8ChartParams, &st);
  }
};

TEST(QtxStage8Chart, AShortfallSnapsOnTheThirtyFirstStepAndEveryFiftyThreeAfter) {
  Chart c;
  for (int k = 0; k < 8; ++k) {
    c.act[k] = 10.0f;
    c.lim[k] = 200.0f;
    c.ref[k] = 100.0f;  // the filtered reference passes act + 5 on step 2
    c.dev[k] = k == 0 ? 1 : 0;
  }
  std::vector<int> snaps;
  for (int step = 1; step <= 150; ++step) {
    c.step();
    if (c.st.SnapPrv[0] != 0) snaps.push_back(step);
    EXPECT_EQ(c.st.SnapPrv[1], 0);
    EXPECT_EQ(c.out[0], step < 32 ? 200.0f : 10.0f) << step;  // to the floor, then held there
    EXPECT_EQ(c.out[1], 200.0f) << step;
  }
  EXPECT_EQ(snaps, (std::vector<int>{32, 85, 138}));
}

TEST(QtxStage8Chart, WithoutAShortfallTheLimitRisesByHalfAUnitWhereLimitedAndAtOnceElsewhere) {
  // devEna 0, and devEna 1 with the gate below -5: no snap either way.
  for (int gated = 0; gated < 2; ++gated) {
    Chart c;
    c.gate = gated != 0 ? -5.5f : 0.0f;
    for (int k = 0; k < 8; ++k) {
      c.act[k] = 4.0f;
      c.ref[k] = 100.0f;
      c.dev[k] = static_cast<uint8_t>(gated);
      c.gra[k] = k == 0 ? 1 : 0;
      c.lim[k] = 2.0f;  // below the floor: out is the request
    }
    c.step();
    EXPECT_EQ(c.out[0], 2.0f);
    EXPECT_EQ(c.st.LimTrk[0], 4.0f);  // the tracked limit stays at the floor
    for (float& l : c.lim) l = 20.0f;
    for (int step = 2; step <= 60; ++step) {
      c.step();
      EXPECT_EQ(c.out[0], std::min(20.0f, 4.0f + 0.5f * static_cast<float>(step - 1))) << step;
      EXPECT_EQ(c.out[1], 20.0f) << step;
      EXPECT_EQ(c.st.SnapPrv[0], 0);
    }
  }
}

TEST(QtxStage8Chart, AfterAShortfallTheRiseWaitsThreeHundredSteps) {
  Chart c;
  for (int k = 0; k < 8; ++k) {
    c.act[k] = 10.0f;
    c.lim[k] = 200.0f;
    c.ref[k] = 100.0f;
    c.dev[k] = 1;
    c.gra[k] = 1;
  }
  for (int step = 1; step < 40; ++step) c.step();
  EXPECT_EQ(c.out[0], 10.0f);
  for (uint8_t& d : c.dev) d = 0;  // the shortfall ends on step 40
  for (int step = 40; step <= 339; ++step) {
    c.step();
    ASSERT_EQ(c.out[0], 10.0f) << step;
  }
  c.step();
  EXPECT_EQ(c.out[0], 10.5f);  // step 340, the 301st after the fall
  c.step();
  EXPECT_EQ(c.out[0], 11.0f);
}

TEST(QtxStage8Chart, TheFloorIsTheActualValueOfFortyStepsBeforeAndNeverNegative) {
  Chart c;
  for (float& l : c.lim) l = -1000.0f;  // the tracked limit is the floor itself
  for (int step = 1; step <= 100; ++step) {
    c.act[0] = 100.0f - static_cast<float>(step);
    c.act[1] = -5.0f;
    c.step();
    const float want = step <= 40 ? 100.0f - static_cast<float>(step) : 140.0f - static_cast<float>(step);
    ASSERT_EQ(c.st.LimTrk[0], want) << step;
    ASSERT_EQ(c.st.LimTrk[1], 0.0f) << step;
    ASSERT_EQ(c.st.HistIdx, static_cast<uint32_t>(step % 40)) << step;
    ASSERT_EQ(c.out[0], -1000.0f);
  }
}

TEST(QtxStage8Chart, ADisabledChartLeavesItsOutputAndTheFirstEnabledStepPassesTheRequest) {
  Chart c;
  for (float& o : c.out) o = 123.0f;
  for (int k = 0; k < 8; ++k) {
    c.lim[k] = 50.0f + static_cast<float>(k);
    c.act[k] = 1.0f;
  }
  for (int step = 0; step < 5; ++step) c.step(0);
  EXPECT_EQ(c.out[3], 123.0f);
  EXPECT_EQ(c.st.Active, 0);
  c.step();
  EXPECT_EQ(c.out[3], 53.0f);
  EXPECT_EQ(c.st.Active, 1);
  EXPECT_EQ(c.st.ActHist[0][3], 1.0f);
  // Off and on again: the history starts over.
  c.step(0);
  EXPECT_EQ(c.st.Active, 0);
  c.step();
  EXPECT_EQ(c.st.HistIdx, 1u);
}

// ---------------------------------------------- eight-channel helpers ---

TEST(QtxEightChannel, TheSumRunsFromChannelZeroInSinglePrecision) {
  const float v[8] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
  EXPECT_EQ(QTX_Sum8(v), std::nextafter(0.8f, 1.0f));
}

TEST(QtxEightChannel, TheAllocationSharesWhatExceedsALimitByWeight) {
  struct Case {
    float req[8], wgt[8], lim[8], want[8];
  };
  const float third = 10.0f + 5.0f / 3.0f;
  const Case cases[] = {
      // Channel 0's excess of 5 goes to channels 1 to 3 by weight.
      {{10, 10, 10, 10}, {0.25f, 0.25f, 0.25f, 0.25f}, {5, 100, 100, 100}, {5, third, third, third}},
      // An excess of 0.009 in all: the request stays, over the limits.
      {{10.009f, 3}, {1, 1}, {10, 2.999f}, {10.009f, 3}},
      // Every channel at or over its limit: the limits.
      {{10, 10, 10, 10, 10, 10, 10, 10}, {1, 1, 1, 1, 1, 1, 1, 1}, {5, 10, 5, 10, 5, 10, 5, 10},
       {5, 10, 5, 10, 5, 10, 5, 10}},
      // The channels with headroom have weight 0: the excess is dropped.
      {{10, 1}, {1, 0}, {5, 100}, {5, 1}},
  };
  for (const Case& c : cases) {
    float out[8];
    QTX_WgtAlloc8(c.req, c.wgt, c.lim, out);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-5) << i;
  }
  // In place, as the power sharing calls it.
  float v[8] = {10, 10, 10, 10};
  const float w[8] = {0.25f, 0.25f, 0.25f, 0.25f};
  const float l[8] = {5, 100, 100, 100};
  QTX_WgtAlloc8(v, w, l, v);
  EXPECT_NEAR(v[1], third, 1e-5);
}

TEST(QtxEightChannel, ByValueEdgesAndTheirEnable) {
  const uint8_t prev[8] = {0, 1, 0, 1};
  uint8_t out[8];
  std::memset(out, 7, 8);
  QTX_RiseEdge8Val(0.0, 1, 1, 0, 0, 1, 1, 1, 1, prev, out);
  QTX_FallEdge8Val(0.0, 1, 1, 0, 0, 1, 1, 1, 1, prev, out);
  EXPECT_EQ(out[0], 7);
  // (now, previous) = (1, 0), (1, 1), (0, 0), (0, 1).
  QTX_RiseEdge8Val(1.0, 1, 1, 0, 0, 0, 0, 0, 0, prev, out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 0, 0, 0}));
  QTX_FallEdge8Val(1.0, 1, 1, 0, 0, 0, 0, 0, 0, prev, out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 1}));
}

// ------------------------------------------------------ power limits ---

TEST(QtxDcDcLimits, TheStateOfChargeRatiosAndTheirShaping) {
  struct Case {
    float x;
    uint16_t mode;
    float want;
  };
  const Case cases[] = {
      {0.5f, 1, 0.5f},  {0.5f, 2, 0.70710677f}, {0.5f, 0, 1.0f}, {25.0f, 1, 1.0f},
      {-1.0f, 1, 0.0f}, {-1.0f, 2, 0.0f},       {25.0f, 2, 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(QTX_SocRatio(c.x, c.mode), c.want) << c.x << " mode " << c.mode;
  // A state of charge of 1 percent halves the discharge rating, one of 99
  // percent the charge rating.
  EXPECT_EQ(QTX_SocRatio(1.0f / 2.0f, 1), 0.5f);
  EXPECT_EQ(QTX_SocRatio((100.0f - 99.0f) / 2.0f, 1), 0.5f);
}

TEST(QtxDcDcLimits, TheBatteryPriorityDropsAfterTwentyStepsInWait) {
  uint8_t chart = 0, cnt = 0;
  uint16_t rdy = 0;
  QTX_BatPriChart(true, &chart, &cnt, &rdy);  // the first step only enters Normal
  EXPECT_EQ(rdy, 1);
  // over from run 1 on: Wait at run 1, the output drops at run 21.
  for (int run = 1; run <= 30; ++run) {
    QTX_BatPriChart(true, &chart, &cnt, &rdy);
    EXPECT_EQ(rdy, run < 21 ? 1 : 0) << run;
  }
  QTX_BatPriChart(false, &chart, &cnt, &rdy);
  EXPECT_EQ(rdy, 1);
  // over false in between: back to Normal with the output still 1, and a
  // new wait of its own.
  for (int run = 1; run <= 10; ++run) QTX_BatPriChart(true, &chart, &cnt, &rdy);
  QTX_BatPriChart(false, &chart, &cnt, &rdy);
  EXPECT_EQ(rdy, 1);
  EXPECT_EQ(chart & 3, 1);
  for (int run = 1; run <= 20; ++run) QTX_BatPriChart(true, &chart, &cnt, &rdy);
  EXPECT_EQ(rdy, 1);
  QTX_BatPriChart(true, &chart, &cnt, &rdy);
  EXPECT_EQ(rdy, 0);
  // The counter holds at 31.
  for (int run = 0; run < 50; ++run) QTX_BatPriChart(true, &chart, &cnt, &rdy);
  EXPECT_EQ(cnt, 31);
}

// ------------------------------------------------ one-minute averages ---

TEST(QtxAvg1Min, AConstantPowerFillsTheMinuteInStepsOfFiveRuns) {
  QtxTask3Avg a = zeroed<QtxTask3Avg>();
  QTX_Avg1MinSection(&a, 1, 100.0f, 0.0f, 0.0f);  // set-up, no sample
  EXPECT_EQ(a.Avg_WDcPos, 0.0f);
  for (int n = 1; n <= 700; ++n) {
    QTX_Avg1MinSection(&a, 1, 100.0f, 0.0f, 0.0f);
    const int blocks = std::min(n / 5, 120);
    ASSERT_FLOAT_EQ(a.Avg_WDcPos, 500.0f * static_cast<float>(blocks) / 600.0f) << n;
    ASSERT_EQ(a.Avg_WDcNeg, 0.0f);
  }
  EXPECT_EQ(a.Avg_WDcPos, 100.0f);
}

TEST(QtxAvg1Min, ReactivePowerCountsBeyondTenAndADisabledRunRestartsTheAverages) {
  QtxTask3Avg a = zeroed<QtxTask3Avg>();
  QTX_Avg1MinSection(&a, 1, 0.0f, 0.0f, 0.0f);
  for (int n = 0; n < 5; ++n) QTX_Avg1MinSection(&a, 1, 0.0f, -20.0f, -10.0f);
  EXPECT_EQ(a.Avg_VArNeg, 0.0f);
  EXPECT_FLOAT_EQ(a.Avg_WAcNeg, -100.0f / 600.0f);
  for (int n = 0; n < 5; ++n) QTX_Avg1MinSection(&a, 1, 0.0f, 0.0f, -10.5f);
  EXPECT_FLOAT_EQ(a.Avg_VArNeg, -52.5f / 600.0f);
  EXPECT_EQ(a.Avg_VArPos, 0.0f);
  // One run disabled: the published averages are 0; then all start again.
  QTX_Avg1MinSection(&a, 0, 0.0f, 0.0f, 50.0f);
  EXPECT_EQ(a.Avg_VArNeg, 0.0f);
  EXPECT_EQ(a.Avg_WAcNeg, 0.0f);
  EXPECT_EQ(a.Avg_Active, 0);
  QTX_Avg1MinSection(&a, 1, 0.0f, 0.0f, 50.0f);
  EXPECT_EQ(a.Inst[5].BlkSum, 0.0f);
  for (int n = 0; n < 5; ++n) QTX_Avg1MinSection(&a, 1, 0.0f, 0.0f, 50.0f);
  EXPECT_FLOAT_EQ(a.Avg_VArPos, 250.0f / 600.0f);
  EXPECT_EQ(a.Avg_WAcNeg, 0.0f);
}

TEST(QtxAvg1Min, TheBlockSumHoldsExactlyTheLastSixHundredSamples) {
  QtxTask3Avg a = zeroed<QtxTask3Avg>();
  QTX_Avg1MinSection(&a, 1, 0.0f, 0.0f, 0.0f);
  std::vector<float> samples;
  for (int n = 0; n < 1003; ++n) {
    const float s = static_cast<float>(n % 7);
    samples.push_back(s);
    QTX_Avg1MinSection(&a, 1, s, 0.0f, 0.0f);
    ASSERT_LE(a.Inst[1].SmpIdx, 4);
    ASSERT_LE(a.Inst[1].BlkIdx, 119);
  }
  // 1003 samples: the last complete block ends with sample 1000.
  float want = 0.0f;
  for (int n = 1000 - 600; n < 1000; ++n) want += samples[n];
  EXPECT_EQ(a.Inst[1].BlkSum, want);
  EXPECT_EQ(a.Inst[1].SmpIdx, 3);
  EXPECT_EQ(a.Inst[1].BlkIdx, 200 % 120);
}

// ------------------------------------------- conversion-ratio estimate ---

TEST(QtxEffRatio, TheRawRatioFollowsTheDrivingPower) {
  struct Case {
    float p, d, want;
  };
  const Case cases[] = {
      {4.9f, 100.0f, 0.0f}, {100.0f, 2.0f, 1.0f}, {90.0f, 100.0f, 0.9f}, {-10.0f, -4.0f, 0.0f},
      {-3.0f, -20.0f, 1.0f}, {-100.0f, -95.0f, 0.95f}, {50.0f, 2e9f, 50.0f / 1e9f},
  };
  for (const Case& c : cases) EXPECT_EQ(QTX_EffRatioRaw(c.p, c.d), c.want) << c.p << " " << c.d;
}

TEST(QtxEffRatio, TheFilterRestartsFromTheRatioAndIsBypassedBelowNineTenths) {
  const float k = QTX_Pt1Coef(1.0f, 0.1f);
  EXPECT_NEAR(k, 1.0 - std::exp(-0.1), 1e-7);
  float coef = 0.0f, rst = 1.0f;
  QTX_Pt1CoefPass(1.0f, 0.01f, 0.0f, &coef, &rst);
  EXPECT_NEAR(coef, 1.0 - std::exp(-0.01), 1e-7);
  EXPECT_EQ(rst, 0.0f);

  uint8_t byp = 255, init = 1;
  float fil = 0.0f;
  EXPECT_EQ(QTX_EffRatioFilter(0.5f, k, &byp, &init, &fil), 0.5f);
  EXPECT_EQ(QTX_EffRatioFilter(0.95f, k, &byp, &init, &fil), 0.95f);  // a fresh start
  EXPECT_EQ(fil, 0.95f);
  // From 0.9 to a steady 0.95: one step late, then with the coefficient.
  byp = 1;
  EXPECT_EQ(QTX_EffRatioFilter(0.9f, k, &byp, &init, &fil), 0.9f);
  float want = 0.9f;
  for (int n = 0; n < 30; ++n) {
    EXPECT_EQ(QTX_EffRatioFilter(0.95f, k, &byp, &init, &fil), want) << n;
    want = (0.95f - want) * k + want;
  }
  EXPECT_EQ(byp, 0);
  const float kept = fil;
  EXPECT_EQ(QTX_EffRatioFilter(0.89f, k, &byp, &init, &fil), 0.89f);
  EXPECT_EQ(fil, kept);
  // A coefficient of 1 (a filter time of 0 or below): the previous step's
  // ratio.
  EXPECT_EQ(QTX_Pt1Coef(0.0f, 0.1f), 1.0f);
  EXPECT_EQ(QTX_EffRatioFilter(0.92f, 1.0f, &byp, &init, &fil), 0.92f);
  EXPECT_EQ(QTX_EffRatioFilter(0.97f, 1.0f, &byp, &init, &fil), 0.92f);
}

// ------------------------------------------------ DC/DC power sharing ---

struct Share {
  float soc[8] = {50, 50, 50, 50, 50, 50, 50, 50};
  float soh[8] = {99, 99, 99, 99, 99, 99, 99, 99};
  uint8_t run[8] = {};
  float dmax[8] = {}, cmax[8] = {}, wfil[8] = {};
  float lo_bnd = 0.0f, wspt = 0.0f;
  float wtot = 0.0f;
  uint8_t wtot_init = 1, active = 0;
  QtxDcDcShare sh = zeroed<QtxDcDcShare>();
  void step(uint8_t ena = 1) {
    QTX_DcDcShare({soc, soh, run, dmax, cmax, lo_bnd, wspt, wfil}, ena, {&wtot, &wtot_init, &active}, &sh);
  }
};

TEST(QtxDcDcShare, WeightsFromStateOfChargeAndRunFlags) {
  Share s;
  s.step();  // no unit runs
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.sh.DcDc_DschWgt[i], 0.0f);
    EXPECT_EQ(s.sh.DcDc_ChaWgt[i], 0.0f);
    EXPECT_EQ(s.sh.DcDc_DschWAlloc[i], 0.0f);
    EXPECT_EQ(s.sh.DcDc_WBal[i], 0.0f);
  }
  struct Case {
    float soc0, soc1, dsch0, cha0;
  };
  const Case cases[] = {
      {50, 50, 0.5f, 0.5f},
      {20, 80, 27000.0f / (27000.0f + 729000.0f), 729000.0f / (729000.0f + 27000.0f)},
      {-10, 50, 0.0f, 1728000.0f / (1728000.0f + 216000.0f)},
      {110, 50, 1728000.0f / (1728000.0f + 216000.0f), 0.0f},
  };
  for (const Case& c : cases) {
    Share t;
    t.run[0] = t.run[1] = 1;
    t.soc[0] = c.soc0;
    t.soc[1] = c.soc1;
    t.step();
    EXPECT_NEAR(t.sh.DcDc_DschWgt[0], c.dsch0, 1e-6) << c.soc0;
    EXPECT_NEAR(t.sh.DcDc_ChaWgt[0], c.cha0, 1e-6) << c.soc0;
    EXPECT_NEAR(t.sh.DcDc_DschWgt[0] + t.sh.DcDc_DschWgt[1], 1.0f, 1e-6);
  }
}

TEST(QtxDcDcShare, AllowancesShareTheBoundsWithinTheLimits) {
  struct Case {
    float lo_bnd, wspt, dmax0, dmax1, want0, want1, cha0;
  };
  const Case cases[] = {
      {100, 0, 30, 200, 30, 70, 0},      // what unit 0 cannot take goes to unit 1
      {1000, 0, 30, 200, 30, 200, 0},    // more than both can take: the limits
      {-50, -40, 30, 200, 0, 0, -20},    // no discharge bound; the charge bound shared
      {100, 40, 30, 200, 30, 70, 0},     // no charge bound
  };
  for (const Case& c : cases) {
    Share s;
    s.run[0] = s.run[1] = 1;
    s.lo_bnd = c.lo_bnd;
    s.wspt = c.wspt;
    s.dmax[0] = c.dmax0;
    s.dmax[1] = c.dmax1;
    s.cmax[0] = s.cmax[1] = -300.0f;
    s.step();
    EXPECT_NEAR(s.sh.DcDc_DschWAlloc[0], c.want0, 1e-4) << c.lo_bnd;
    EXPECT_NEAR(s.sh.DcDc_DschWAlloc[1], c.want1, 1e-4) << c.lo_bnd;
    EXPECT_NEAR(s.sh.DcDc_ChaWAlloc[0], c.cha0, 1e-4) << c.lo_bnd;
    EXPECT_NEAR(s.sh.DcDc_ChaWAlloc[1], c.cha0, 1e-4) << c.lo_bnd;
  }
  // A running unit of weight 0 keeps 0 while the others are at their
  // limits; the rest of the bound stays unallocated.
  Share s;
  s.run[0] = s.run[1] = s.run[2] = 1;
  s.soc[2] = -10.0f;
  s.dmax[0] = s.dmax[1] = 30.0f;
  s.dmax[2] = 100.0f;
  s.lo_bnd = 100.0f;
  s.step();
  EXPECT_NEAR(s.sh.DcDc_DschWAlloc[0], 30.0f, 1e-5);
  EXPECT_NEAR(s.sh.DcDc_DschWAlloc[1], 30.0f, 1e-5);
  EXPECT_EQ(s.sh.DcDc_DschWAlloc[2], 0.0f);
}

TEST(QtxDcDcShare, TheBalancedPowerSharesTheFilteredTotal) {
  Share s;
  s.run[0] = s.run[1] = 1;
  s.dmax[0] = 20.0f;  // no room above the margin
  s.dmax[1] = 200.0f;
  s.lo_bnd = 500.0f;
  s.wfil[0] = 40.0f;
  s.wfil[1] = 60.0f;
  s.step();  // the first step: output 0, the filter moves towards 100
  EXPECT_EQ(s.sh.DcDc_WBal[0], 0.0f);
  EXPECT_EQ(s.sh.DcDc_WBal[1], 0.0f);
  const float k = QTX_Pt1Coef(0.2f, 0.1f);
  EXPECT_EQ(s.wtot, 100.0f * k);
  EXPECT_EQ(s.wtot_init, 0);
  s.step();
  EXPECT_EQ(s.sh.DcDc_WBal[0], 0.0f);
  EXPECT_NEAR(s.sh.DcDc_WBal[1], 100.0f * k, 1e-4);
  // Charging: the balanced power is negative, within the charge bound.
  s.wfil[0] = s.wfil[1] = -500.0f;
  s.cmax[0] = s.cmax[1] = -300.0f;
  s.wspt = -30.0f;
  for (int n = 0; n < 30; ++n) s.step();
  EXPECT_NEAR(s.sh.DcDc_WBal[0], -15.0f, 1e-4);
  EXPECT_NEAR(s.sh.DcDc_WBal[1], -15.0f, 1e-4);
  // The sharing switched off: equal weights, the balanced power cleared
  // once and left alone afterwards.
  s.step(0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.sh.DcDc_DschWgt[i], 0.125f);
    EXPECT_EQ(s.sh.DcDc_ChaWgt[i], 0.125f);
    EXPECT_EQ(s.sh.DcDc_WBal[i], 0.0f);
  }
  EXPECT_EQ(s.active, 0);
  // Equal weights: the six units without a charge limit pass their shares
  // on to units 0 and 1.
  EXPECT_NEAR(s.sh.DcDc_ChaWAlloc[0], -15.0f, 1e-5);
  EXPECT_NEAR(s.sh.DcDc_ChaWAlloc[2], 0.0f, 1e-5);
  s.sh.DcDc_WBal[0] = 7.0f;
  s.step(0);
  EXPECT_EQ(s.sh.DcDc_WBal[0], 7.0f);
}

// ------------------------------------------ DC/DC balance supervision ---

struct Bal {
  QtxDcDcShare sh = zeroed<QtxDcDcShare>();
  float dmax[8], cmax[8], drtg[8], crtg[8];
  QtxDelay8State set = zeroed<QtxDelay8State>(), rst = zeroed<QtxDelay8State>();
  QtxDcDcBalState st = zeroed<QtxDcDcBalState>();
  QtxDcDcBalOut out = zeroed<QtxDcDcBalOut>();
  Bal() {
    for (int i = 0; i < 8; ++i) {
      dmax[i] = 200.0f;
      cmax[i] = -200.0f;
      drtg[i] = 600.0f;
      crtg[i] = -600.0f;
      sh.DcDc_WBal[i] = 100.0f;
      sh.DcDc_DschWAlloc[i] = 150.0f;
    }
  }
  void step() {
    QTX_DcDcBalance(sh, dmax, cmax, drtg, crtg, &set, &rst, &st, &out);
    for (int k = 0; k < 8; ++k) QTX_DcDcBalanceKeep(out, k, &st);
  }
};

TEST(QtxDcDcBalance, ALaggingUnitIsHeldAfterFiftyTwoStepsAndReleasedAfterSix) {
  Bal b;
  b.sh.DcDc_WBal[7] = 90.0f;
  for (int step = 1; step <= 59; ++step) {
    b.step();
    ASSERT_EQ(b.out.latch[7], step >= 52 ? 1 : 0) << step;
    ASSERT_EQ(b.out.up[7], step >= 52 ? 90.0f : 150.0f) << step;
    ASSERT_EQ(b.out.DcDc_DschHold[7], step >= 52 ? 1 : 0);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(b.out.latch[i], 0);
    ASSERT_EQ(b.out.up[0], 150.0f);
  }
  b.sh.DcDc_WBal[7] = 97.0f;  // keeps up from step 60
  for (int step = 60; step <= 70; ++step) {
    b.step();
    EXPECT_EQ(b.out.latch[7], step < 65 ? 1 : 0) << step;
    EXPECT_EQ(b.out.up[7], step < 65 ? 97.0f : 150.0f) << step;
  }
  // Equal powers: nobody lags, every window is the allowance.
  Bal e;
  for (int step = 1; step <= 60; ++step) e.step();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(e.out.latch[i], 0);
    EXPECT_EQ(e.out.up[i], 150.0f);
    EXPECT_EQ(e.out.lo[i], 0.0f);
  }
}

TEST(QtxDcDcBalance, NoHoldWithinTheMarginsOfTheLimit) {
  Bal b;
  b.sh.DcDc_WBal[7] = 90.0f;
  b.sh.DcDc_DschWAlloc[7] = 100.0f;
  b.dmax[7] = 114.0f;  // 114 - 24.1 is below 90
  for (int step = 1; step <= 60; ++step) b.step();
  EXPECT_EQ(b.out.latch[7], 1);
  EXPECT_EQ(b.out.DcDc_DschHold[7], 0);
  EXPECT_EQ(b.out.up[7], 100.0f);
  // A unit with power 0 counts as discharging: held on its discharge limit.
  Bal z;
  z.sh.DcDc_WBal[7] = 0.0f;
  for (int step = 1; step <= 52; ++step) z.step();
  EXPECT_EQ(z.out.DcDc_DschHold[7], 1);
  EXPECT_EQ(z.out.DcDc_ChaHold[7], 0);
  EXPECT_EQ(z.out.up[7], 0.0f);
}

TEST(QtxDcDcBalance, AWindowSideAtTheLimitOpensTwentyWithHysteresis) {
  Bal b;
  b.dmax[0] = 100.0f;
  b.drtg[0] = 110.0f;
  struct Case {
    float alloc;
    uint8_t at_lim;
    float up;
  };
  const Case seq[] = {{100.0f, 1, 110.0f}, {97.0f, 1, 110.0f}, {96.9f, 0, 96.9f}, {99.0f, 0, 99.0f},
                      {99.995f, 1, 110.0f}};
  for (const Case& c : seq) {
    b.sh.DcDc_DschWAlloc[0] = c.alloc;
    b.sh.DcDc_WBal[0] = c.alloc;
    b.step();
    EXPECT_EQ(b.out.DcDc_DschAtLim[0], c.at_lim) << c.alloc;
    EXPECT_FLOAT_EQ(b.out.up[0], c.up) << c.alloc;
  }
  // A unit without its run flag: limits and allowances 0, a window of
  // -20 to +20, lagging without effect.
  Bal n;
  n.dmax[3] = n.cmax[3] = 0.0f;
  n.sh.DcDc_WBal[3] = n.sh.DcDc_DschWAlloc[3] = 0.0f;
  for (int step = 1; step <= 52; ++step) n.step();
  EXPECT_EQ(n.out.DcDc_DschAtLim[3], 1);
  EXPECT_EQ(n.out.DcDc_ChaAtLim[3], 1);
  EXPECT_EQ(n.out.up[3], 20.0f);
  EXPECT_EQ(n.out.lo[3], -20.0f);
  EXPECT_EQ(n.out.latch[3], 1);
  EXPECT_EQ(n.out.DcDc_DschHold[3], 0);
}

}  // namespace
