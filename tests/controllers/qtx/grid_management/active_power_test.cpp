// The active-power functions of the grid-management step: the set-point
// ramp, the set-point limit chart, the start-up and reconnection limits,
// the droop's output stages and the combination of the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controllers/qtx/task3/task3.hpp"
#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct Pwr : Sections {
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
  Pwr() {
    QTX_WPwrCoef(t, w);
    QTX_WSptStart(t, w);
  }
};

TEST(QtxWSptRamp, StartsAtTheMeasuredPowerAndRampsOneStepAPeriod) {
  Pwr x;
  x.p.WGraMod = 1;
  x.p.WFilMod = 2;
  qtx_put<float>(x.b, kCmd_WGra, 0.5f);  // half the apparent-power rating per second
  x.g.GriMngOut.GriMng_FeedMod = 1;
  x.g.GriMngOut.GriMng_WSpt = 500.0f;
  x.g.GriMng_WMeas = 100.0f;
  const float s = 0.5f * x.p.VARtg * 0.001f;
  ASSERT_GT(s, 0.0f);
  // The first period enters the direct state: the set-point itself.
  QTX_WSptRamp(x.t, x.w);
  EXPECT_EQ(x.w.GriMng_WSptRmp, 500.0f);
  // The next leaves it for the ramp, which starts at the measured power.
  const int n_end = static_cast<int>(std::ceil(400.0f / s));
  for (int n = 1; n <= n_end + 2; ++n) {
    QTX_WSptRamp(x.t, x.w);
    const float want = std::min(100.0f + n * s, 500.0f);
    ASSERT_NEAR(x.w.GriMng_WSptRmp, want, 1e-3f * 500.0f) << n;
  }
  EXPECT_EQ(x.w.GriMng_WSptRmp, 500.0f);
  EXPECT_EQ(x.w.WRmp_ActOut, 0);
  // A step inside the step size is taken at once.
  x.g.GriMngOut.GriMng_WSpt = 500.0f + 0.5f * s;
  QTX_WSptRamp(x.t, x.w);
  EXPECT_EQ(x.w.GriMng_WSptRmp, 500.0f + 0.5f * s);
  EXPECT_EQ(x.w.WRmp_ActOut, 0);
  // Feed mode 0: the ramp's output is 1e9, the final set-point WRtg.
  x.g.GriMngOut.GriMng_FeedMod = 0;
  QTX_WSptRamp(x.t, x.w);
  EXPECT_EQ(x.w.GriMng_WSptRmp, 1.0e9f);
  EXPECT_EQ(x.w.GriMng_WSptSum, 1.0e9f);
  x.g.GriMng_WSptMaxF = 1.0e9f;
  x.g.GriMng_WSptMinF = -1.0e9f;
  x.g.GriMng_WSptMin = -1.0e9f;
  QTX_WSptCombine(x.t, x.w);
  EXPECT_EQ(x.g.GriMng_WSptFin, std::min(x.p.WRtg, 10000.0f));
}

TEST(QtxWSptCombine, CrossedLimitsFeedModeThreeAndTheUnderFrequencyFunction) {
  struct Row {
    float u, l, sum;
    uint16_t feed;
    uint8_t lohz;
    float lohz_w;
    float want;
  } rows[] = {
      {-5.0f, 5.0f, 100.0f, 1, 0, 1.0e9f, 0.0f},       // upper below 0, lower above 0
      {10.0f, 20.0f, 100.0f, 1, 0, 1.0e9f, 10.0f},     // crossed: the one nearer 0
      {-20.0f, -10.0f, -100.0f, 1, 0, 1.0e9f, -10.0f},
      {100.0f, -100.0f, 50.0f, 1, 0, 1.0e9f, 50.0f},   // inside
      {10.0f, -100.0f, 5.0e4f, 3, 0, 1.0e9f, -1.0f},   // feed mode 3: only +-WRtg (want set below)
      {10.0f, -100.0f, 50.0f, 1, 1, 300.0f, 300.0f},   // under-frequency active: its power
      {10.0f, -100.0f, 50.0f, 1, 0, 5.0f, 5.0f},       // inactive: still a limit
  };
  for (const Row& r : rows) {
    Pwr x;
    x.w.WCtlVol_WLim = r.u;
    x.w.WHz_WMax = 1.0e9f;
    x.w.WHz_WLim = 1.0e9f;
    x.w.WHz_WMin = 1.0e4f;
    qtx_work_put<float>(x.b, kW_WSptLim_Max, 1.0e9f);
    qtx_work_put<float>(x.b, kW_WSptLim_Min, r.l);
    x.w.GriMng_WSptSum = r.sum;
    x.g.GriMngOut.GriMng_FeedMod = r.feed;
    x.w.WCtlLoHz_On = r.lohz;
    x.g.WCtlLoHz_W = r.lohz_w;
    x.g.GriMng_WSptMaxF = 1.0e9f;
    x.g.GriMng_WSptMinF = -1.0e9f;
    x.g.GriMng_WSptMin = -1.0e9f;
    QTX_WSptCombine(x.t, x.w);
    const float want = r.feed == 3 ? x.p.WRtg : r.want;
    EXPECT_EQ(x.g.GriMng_WSptFin, want) << r.u << " " << r.l << " feed " << r.feed;
    EXPECT_LE(x.g.GriMng_WLimLo, x.g.GriMng_WLimUp);
  }
}

TEST(QtxWSptCombine, LoweredMaximumRestartsFromTheMeasuredPower) {
  Pwr x;
  x.w.WSptMaxMin_FilCoef = 0.5f;
  x.w.WSptMaxMin_Rise = 10.0f;
  x.w.WSptMaxMin_Fall = -10.0f;
  uint8_t flag = 0;
  float start = 1.0f, out = 0.0f;
  QtxCrossSelState cs{};
  QtxFilGraState st{};
  const float meas = 500.0f;
  for (int i = 0; i < 5; ++i)
    QTX_WSptMaxMinPath(1000.0f, meas, &flag, &start, &out, &cs, &st, x.w, 2, 1);
  EXPECT_EQ(flag, 1);
  const float held = out;
  // Lowered through the measured power: the crossing step holds the output.
  QTX_WSptMaxMinPath(200.0f, meas, &flag, &start, &out, &cs, &st, x.w, 2, 1);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(out, held);
  EXPECT_EQ(start, meas);
  for (int n = 1; n <= 10; ++n) {
    QTX_WSptMaxMinPath(200.0f, meas, &flag, &start, &out, &cs, &st, x.w, 2, 1);
    EXPECT_EQ(out, meas - 10.0f * n) << n;
  }
}

TEST(QtxWSptLimChart, HoldTimeStrictThresholdsAndRamps) {
  Pwr x;
  x.g.GriMng_SptLimChartEna = 1;
  const float wrtg = x.p.WRtg, m = x.w.WLim_Max, step = 0.2f * wrtg * 0.001f;
  x.g.WCmd = -2.0f * m;  // command and power of opposite signs
  x.g.GriMng_WMeas = 50.0f;
  int n_lim = 0;
  for (int n = 1; n <= 6000 && n_lim == 0; ++n) {
    QTX_WSptLimChart(x.t, x.w);
    if (x.w.WSptLim_St == 2) n_lim = n;
    // Both ramps start at WRtg.
    if (n <= 3) {
      EXPECT_FLOAT_EQ(x.w.WSptLim_MaxY, std::min(wrtg + n * step, wrtg + 1.0f)) << n;
      EXPECT_FLOAT_EQ(x.w.WSptLim_MinY, wrtg - n * step) << n;
    }
  }
  // Entry, the watching step, then 5000 counted steps.
  EXPECT_EQ(n_lim, 5002);
  // P = -10 W is not below -10: the limit stays; -10.5 W frees it.
  x.g.WCmd = -2.0f * m;
  x.g.GriMng_WMeas = -10.0f;
  QTX_WSptLimChart(x.t, x.w);
  EXPECT_EQ(x.w.WSptLim_St, 2);
  x.g.GriMng_WMeas = -10.5f;
  QTX_WSptLimChart(x.t, x.w);
  EXPECT_EQ(x.w.WSptLim_St, 3);
  // Switched off: the free values at once.
  x.g.GriMng_SptLimChartEna = 0;
  QTX_WSptLimChart(x.t, x.w);
  EXPECT_EQ(qtx_work_get<float>(x.b, kW_WSptLim_Max), 10000.0f);
  EXPECT_EQ(qtx_work_get<float>(x.b, kW_WSptLim_Min), -10000.0f);
}

TEST(QtxWHzLimits, StartUpAndReconnectionRamps) {
  Pwr x;
  x.p.WGraReconMod = 1;
  x.w.WStr_Step = 0.25f * x.p.VARtg;
  x.w.WRecon_Step = 0.3f * x.p.VARtg;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  const float va = x.p.VARtg;
  // Start-up: 0.25, 0.5, 0.75, 1.0 of VARtg.
  for (int n = 1; n <= 5; ++n) {
    QTX_WHzLimits(x.t, x.w);
    EXPECT_FLOAT_EQ(x.w.WStr_Lim, std::min(0.25f * n, 1.0f) * va) << n;
  }
  EXPECT_FLOAT_EQ(x.w.WRecon_Lim, va);
  // A reconnection restarts at 0 and ramps while the ramp may advance.
  x.g.GriMng_ReconStr = 1;
  QTX_WHzLimits(x.t, x.w);
  EXPECT_EQ(x.w.WRecon_Lim, 0.0f);
  EXPECT_EQ(x.g.WRecon_Act, 1);
  x.g.GriMng_ReconStr = 0;
  QTX_WHzLimits(x.t, x.w);
  EXPECT_EQ(x.w.WRecon_Lim, 0.0f);  // waiting
  x.g.GriMng_ReconRmpEna = 1;
  const float want[] = {0.3f, 0.6f, 0.9f, 1.0f};
  for (float f : want) {
    QTX_WHzLimits(x.t, x.w);
    EXPECT_NEAR(x.w.WRecon_Lim, f * va, 1e-4f * va);
  }
  EXPECT_EQ(x.g.WRecon_Done, 1);
  QTX_WHzLimits(x.t, x.w);
  EXPECT_EQ(x.g.WRecon_Act, 0);
  EXPECT_FLOAT_EQ(x.w.WHz_WLim, va);
  // Mode 2 holds VARtg.
  x.p.WGraReconMod = 2;
  x.g.GriMng_ReconStr = 1;
  QTX_WHzLimits(x.t, x.w);
  EXPECT_FLOAT_EQ(x.w.WRecon_Lim, va);
}

TEST(QtxWHzLimits, DroopLimitFollowsTheCharacteristicAfterTheQuietSecond) {
  Pwr x;
  QtxParameters& p = x.p;
  p.WCtlHzLoHiMod = 1;
  p.WCtlHzMod = 2;
  p.WCtlHzLoHi_HzOv1 = 50.2f;
  p.WCtlHzLoHi_HzOvGra1 = -40.0f;
  p.WCtlHzLoHi_HzOv2 = 65.0f;
  p.WCtlHzLoHi_HzOv3 = 65.0f;
  p.WCtlHzLoHi_OvGraWRefMod = 0;
  p.WCtlHzLoHi_HzStopMin = 49.8f;
  p.WCtlHzLoHi_HzStopMax = 50.2f;
  // Task 3's droop stages: a filter that passes, no ramp steps.
  QtxT3Hz k{};
  k.WCtlHzLoHi_WSptFilCoef = 1.0f;
  qtx_t3coef_put(x.b, offsetof(QtxTask3CoefExt, Hz), k);
  x.g.GriMngOut.GriMng_FeedMod = 1;
  x.g.GriMng_WMeas = 0.6f * p.WRtg;
  x.g.GriMng_HzFil = 50.0f;
  // The droop may start only after 1000 quiet steps.
  int n_quiet = 0;
  for (int n = 1; n <= 1100 && n_quiet == 0; ++n) {
    QTX_WHzLimits(x.t, x.w);
    if (x.w.WCtlHzLoHi_Quiet) n_quiet = n;
  }
  EXPECT_EQ(n_quiet, 1002);
  EXPECT_EQ(x.w.WHz_WMax, p.WRtg);
  // 50.7 Hz: the limit falls to P_act + Gra * 0.01 * (f - Hz1) * WRtg.
  x.g.GriMng_HzFil = 50.7f;
  for (int n = 0; n < 5; ++n) QTX_WHzLimits(x.t, x.w);
  const double want = 0.6 * p.WRtg - 0.4 * (50.7f - 50.2) * p.WRtg;
  EXPECT_NEAR(x.g.WCtlHzLoHi_WMax, want, 1e-4 * p.WRtg);
  EXPECT_NEAR(x.w.WHz_WMax, want, 1e-4 * p.WRtg);
  EXPECT_NEAR(x.w.WHz_WMax, 0.4 * p.WRtg, 1e-4 * p.WRtg);
}

TEST(QtxWCtlHz, CharacteristicChartAndLevels) {
  Pwr x;
  QtxParameters& p = x.p;
  p.WCtlHz_HzQtlIntv = 0.0f;
  p.WCtlHz_Hz1 = 50.2f;
  p.WCtlHz_Hz2 = 51.5f;
  p.WCtlHz_Hz3 = 0.0f;  // not above: 70.001 and 70.002 Hz
  p.WCtlHz_Hz4 = 0.0f;
  p.WCtlHz_HzGra1 = 0.4f;
  p.WCtlHz_HzGra2 = 0.0f;
  p.WCtlHz_HzGra3 = 0.0f;
  p.WCtlHz_CfgMod = 0;
  p.WCtlHz_RefMod = 1;  // WRtg
  p.WCtlHz_DrgIndMod = 2;
  p.WCtlHz_EnaTm = 0;
  // Task 3's curve of these settings, as task 3 leaves it.
  auto take_t3 = [&] {
    QtxT3Hz h = qtx_t3coef_get<QtxT3Hz>(x.b, offsetof(QtxTask3CoefExt, Hz));
    QTX_T3HzCoef(p, 0.1f, h);
    qtx_t3coef_put(x.b, offsetof(QtxTask3CoefExt, Hz), h);
    return h;
  };
  const QtxT3Hz h = take_t3();
  EXPECT_EQ(h.WCtlHz_CrvHzPair.Slot[h.WCtlHz_CrvHzPair.Idx & 1u][2], 70.001f);
  auto at = [&](float f, int n) {
    x.g.GriMng_HzFil = f;
    for (int i = 0; i < n; ++i) QTX_WCtlHz(x.t, x.w);
  };
  at(50.0f, 2);
  EXPECT_EQ(x.g.WCtlHz_Act, 0);
  at(50.2f, 3);  // exactly Hz1: no delay, no start
  EXPECT_EQ(x.g.WCtlHz_Act, 0);
  EXPECT_EQ(x.w.WCtlHz_St, 1);
  at(50.7f, 2);  // delay, then active
  EXPECT_EQ(x.g.WCtlHz_Act, 1);
  // P0 (1 - 0.4 (f - 50.2)) on the first segment.
  EXPECT_NEAR(x.g.WCtlHz_WCrv, p.WRtg * (1.0 - 0.4 * (50.7f - 50.2f)), 1e-4 * p.WRtg);
  EXPECT_EQ(x.g.WCtlHz_WDl, x.g.WCtlHz_WCrv);
  at(50.2f, 3);  // exactly Hz1 again: not back
  EXPECT_EQ(x.g.WCtlHz_Act, 1);
  at(50.1f, 1);  // below, the stop flag set: ends at once
  EXPECT_EQ(x.g.WCtlHz_Act, 0);
  // Levels: W3 above W2 uses W2; a negative value gives 0.
  p.WCtlHz_CfgMod = 1;
  p.WCtlHz_W2 = 0.5f;
  p.WCtlHz_W3 = 0.9f;
  p.WCtlHz_W4 = 0.9f;
  p.WCtlHz_Hz3 = 52.0f;
  take_t3();
  at(51.8f, 3);
  EXPECT_FLOAT_EQ(x.g.WCtlHz_WCrv, 0.5f * p.WRtg);
  p.WCtlHz_W2 = -0.5f;
  take_t3();
  at(51.8f, 1);
  EXPECT_EQ(x.g.WCtlHz_WCrv, 0.0f);
}

}  // namespace

// The frequency-watt ramp on task 3's values (set here as task 3 leaves
// them): from the start value WRtg it follows the previous period's
// filtered frequency-watt output, by at most the rise and fall steps while
// their enables are 1 (WCtlHz_WGraPos/Neg % of WRtg per second in 1 ms
// steps), at once when the enables are off.
TEST(QtxWHzLimits, FrequencyWattRampLimitsItsStepsByTaskThreesSteps) {
  struct Case {
    uint16_t ena;
    float pos, neg;  // % of WRtg per second
  } cases[] = {{1, 10.0f, 10.0f}, {1, 1.0f, 2.0f}, {2, 10.0f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    Pwr x;
    QtxParameters& p = x.p;
    p.WCtlHzMod = 1;
    x.g.GriMngOut.GriMng_FeedMod = 1;
    x.g.GriMng_HzFil = 50.0f;
    QtxT3Hz hz = qtx_t3coef_get<QtxT3Hz>(x.b, offsetof(QtxTask3CoefExt, Hz));
    hz.WCtlHz_WGraPosEnaOut = hz.WCtlHz_WGraNegEnaOut = c.ena;
    hz.WCtlHz_WGraPosStp = c.pos * 0.01f * p.WRtg * 0.001f;
    hz.WCtlHz_WGraNegStp = -c.neg * 0.01f * p.WRtg * 0.001f;
    hz.WCtlHz_WGraStrVal = p.WRtg;
    hz.WCtlHz_WFilIni = 0.0f;
    qtx_t3coef_put(x.b, offsetof(QtxTask3CoefExt, Hz), hz);
    // Quiet first: the ramp runs from then on.
    for (int n = 0; n < 1100 && !x.w.WCtlHz_RmpRan; ++n) QTX_WHzLimits(x.t, x.w);
    ASSERT_EQ(x.w.WCtlHz_RmpRan, 1);
    // The first period starts at WRtg, moved towards the filter's start
    // value 0 by one fall step (or at once).
    const float fall = c.ena == 1 ? c.neg * 0.01f * p.WRtg * 0.001f : 1e30f;
    const float rise = c.ena == 1 ? c.pos * 0.01f * p.WRtg * 0.001f : 1e30f;
    EXPECT_NEAR(x.w.WCtlHz_WRmp, std::max(p.WRtg - fall, 0.0f), 1e-3f);
    // A filtered output of 0.5 WRtg: the ramp falls to it and holds it; then
    // 0.9 WRtg: it rises to it.
    for (const float target : {0.5f * p.WRtg, 0.9f * p.WRtg}) {
      x.w.WCtlHz_FilFirst = 0;
      x.w.WCtlHz_FilY = target;
      for (int n = 0; n < 200000 && x.w.WCtlHz_WRmp != target; ++n) {
        const float before = x.w.WCtlHz_WRmp;
        QTX_WHzLimits(x.t, x.w);
        const float d = x.w.WCtlHz_WRmp - before;
        ASSERT_LE(d, rise * 1.0001f) << n;
        ASSERT_GE(d, -fall * 1.0001f) << n;
        x.w.WCtlHz_FilY = target;
      }
      EXPECT_EQ(x.w.WCtlHz_WRmp, target);
      EXPECT_EQ(x.w.WHz_WMax, target);
    }
  }
}

// The battery frequency-watt characteristic on task 3's tables (set here
// as task 3 leaves them: breakpoints in Hz, power per unit of WRtg): in
// feed mode 2 the power is WRtg times the table at the filtered frequency,
// the breakpoints moved by the frequency set-point's distance from HzRtg;
// off (mode 2 of WCtlHzBatMod) or outside feed mode 2 it is 0.
TEST(QtxWSptRamp, BatteryFrequencyWattOnTaskThreesTables) {
  struct Case {
    int32_t mod;
    uint16_t feed;
    float hz, spt;
    double want;  // per unit of WRtg
  } cases[] = {
      // Inside the dead band; on the slopes -0.4 / 0.8 Hz above 50.2 Hz and
      // 0.4 / 0.8 Hz below 49.8 Hz; beyond the last point; the curve moved
      // by a set-point of 50.1 Hz; the characteristic off; feed mode 1.
      {1, 2, 50.0f, 50.0f, 0.0},   {1, 2, 50.3f, 50.0f, -0.05}, {1, 2, 50.6f, 50.0f, -0.2},
      {1, 2, 49.7f, 50.0f, 0.05},  {1, 2, 53.0f, 50.0f, -0.5},  {1, 2, 50.4f, 50.1f, -0.05},
      {2, 2, 50.6f, 50.0f, 0.0},   {1, 1, 50.6f, 50.0f, 0.0},
  };
  const double bp[8] = {47.0, 48.0, 49.0, 49.8, 50.2, 51.0, 51.5, 52.0};
  const double pw[8] = {0.5, 0.5, 0.4, 0.0, 0.0, -0.4, -0.5, -0.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    Pwr x;
    x.p.HzRtg = 50.0f;
    x.p.WCtlHzBatMod = c.mod;
    QtxT3Hz hz = qtx_t3coef_get<QtxT3Hz>(x.b, offsetof(QtxTask3CoefExt, Hz));
    for (int i = 0; i < 8; ++i) {
      hz.WCtlHzBat_CrvHz[i] = bp[i];
      hz.WCtlHzBat_CrvW[i] = pw[i];
    }
    qtx_t3coef_put(x.b, offsetof(QtxTask3CoefExt, Hz), hz);
    x.g.GriMngOut.GriMng_FeedMod = c.feed;
    x.g.GriMng_HzFil = c.hz;
    x.g.GriMng_HzSpt = c.spt;
    QTX_WSptRamp(x.t, x.w);
    EXPECT_NEAR(x.w.WCtlHzBat_W, c.want * x.p.WRtg, 1e-4 * x.p.WRtg);
    EXPECT_EQ(x.g.WCtlHzBat_Act, c.want != 0.0 ? 1 : 0);
  }
}
