// The reactive-power functions of the grid-management task: the rating in
// force and the limit chart, the command-mode set-point, the volt-var
// characteristic, the voltage loop, the power-factor characteristic, the
// small functions of the path and the set-point selection with its bounds
// and the tan phi limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct VAr : Sections {
  QtxGriMngVArExt x = qtx_gmvar_get(b);
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);  // the Q(P) chart's reference part
  VAr() {
    p.VArRtg = 1000.0f;
    p.VARtg = 1200.0f;
    p.WRtg = 1000.0f;
    coef();
    QTX_VArStart(x);
    x.VAr_RunCond = 1;
    g.GriMngOut.GriMng_FeedMod = 1;
    g.Snap.PllInvOut.VolMagNom = 1.0f;
    g.GriMng_VolNomSpt = 1.0f;
    g.GriMng_TanPhiRtgSel = 0;
    p.GriMng_TanPhiLim = 1000.0f;
    qtx_put<float>(b, kCmd_952, -1000.0f);  // the negative limits as the frame writes them
    qtx_put<float>(b, kCmd_956, -1000.0f);
  }
  // Task 3's values from the parameters, then the task's working copies.
  void coef() {
    QtxTask3CoefExt ce = qtx_t3coef_get<QtxTask3CoefExt>(b, 0);
    QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(b);
    QTX_T3PwrReactive(p, ce.Pwr);
    QTX_T3VArCoef(p, ce.VAr, t3.ToT1);
    QTX_T3PfCurve(p, t3);
    qtx_t3coef_put(b, 0, ce);
    qtx_rec_put(b, t3);
    QTX_VArCoef(t, x);
  }
  // The end-of-step updates of the record.
  void close() {
    qtx_gmvar_put(b, x);
    QTX_VArClosing(t);
    x = qtx_gmvar_get(b);
  }
  // A volt-var characteristic in per unit: breakpoints and values.
  void curve(const float (&u)[7], const float (&q)[7]) {
    for (int i = 0; i < 7; ++i) {
      x.VArCtlVol_CrvVolBase[i] = u[i];
      x.VArCtlVol_CrvVAr[i] = q[i];
    }
    x.VArCtlVol_VArRef = 1000.0f;
    x.VArCtlVol_FilCoef = 1.0f;
    x.VArCtlVol_FilInit = x.VArCtlVol_GraInit = 0.0f;
    x.VArCtlVol_RisEna = x.VArCtlVol_FalEna = 0;
    x.VArCtlVol_VolHiLim = 2.0f;
    x.VArCtlVol_VolLoLim = 0.0f;
    p.VArCtlVol_WMod = 0;
    p.VArCtlVol_EnaTm = 0;
    p.VArCtlVol_VArSptDl = 0;
    p.VArCtlVol_VArOfs = 0.0f;
    p.VArCtlVol_VolNomSptMod = VOLNOMSPTMOD_VOLNOMSPT;
  }
};

constexpr float kU[7] = {0.5f, 0.9f, 0.95f, 1.0f, 1.05f, 1.1f, 1.5f};
constexpr float kQ[7] = {0.5f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -0.5f};

// Linear interpolation of the table, held at its ends.
float interp(float u) {
  if (u <= kU[0]) return kQ[0];
  for (int i = 0; i < 6; ++i)
    if (u <= kU[i + 1]) return kQ[i] + (kQ[i + 1] - kQ[i]) * (u - kU[i]) / (kU[i + 1] - kU[i]);
  return kQ[6];
}

TEST(QtxVArLimits, RatingInForceMovesAtATenthOfVARtgPerSecond) {
  VAr x;
  x.p.VArRtgQoD = 1100.0f;
  x.coef();
  x.g.GriMng_VArRtgQoDSel = 1;
  const float step = 0.1f * 1200.0f * 0.001f;
  for (int n = 1; n <= 900; ++n) {
    QTX_VArRtgAct(x.t, x.x);
    const float want = std::min(1000.0f + step * static_cast<float>(n), 1100.0f);
    ASSERT_NEAR(x.x.VArLim_RtgAct, want, 0.05f) << n;
    x.close();
  }
  x.g.GriMng_VArRtgQoDSel = 0;  // back towards VArRtg
  QTX_VArRtgAct(x.t, x.x);
  EXPECT_NEAR(x.x.VArLim_RtgAct, 1100.0f - step, 1e-3f);
}

TEST(QtxVArLimits, AnOpposedCommandFor5000StepsLowersTheUpperLimit) {
  VAr x;
  x.g.GriMng_SptLimChartEna = 1;
  qtx_put<float>(x.b, kCmd_VArSpt, -500.0f);  // below -VArLim_Max = -100
  x.g.GriMng_VArMeas = 50.0f;
  const float slew = 0.2f * 1200.0f * 0.001f;
  float prev = x.x.VArLim_Init;
  // Entered in step 1, delaying from step 2; the hold time is reached at
  // timer 5000, in step 5002.
  for (int n = 1; n <= 6001; ++n) {
    QTX_VArLimChart(x.t, x.x);
    ASSERT_LE(std::fabs(x.x.VArLim_Hi - prev), slew + 1e-4f) << n;
    prev = x.x.VArLim_Hi;
    if (n == 5001) {
      EXPECT_EQ(x.x.VArLimChart_State, 3);
      EXPECT_EQ(x.x.VArLimChart_Sub, 2);
      EXPECT_NEAR(x.x.VArLim_Hi, 1001.0f, 1e-3f);  // the free limit VArRtg + 1
    }
    if (n == 5002) {
      EXPECT_EQ(x.x.VArLimChart_State, 2);
    }
  }
  EXPECT_NEAR(x.x.VArLim_Hi, 1001.0f - 1000.0f * slew, 0.05f);
  // Switched off: the limits open at once.
  x.g.GriMng_SptLimChartEna = 0;
  QTX_VArLimChart(x.t, x.x);
  EXPECT_EQ(x.x.VArLim_Hi, 10000.0f);
  EXPECT_EQ(x.x.VArLim_Lo, -10000.0f);
  EXPECT_EQ(x.x.VArLimChart_Init, 0);
}

TEST(QtxVArSptCmd, PowerFactorSetPointsAgainstTanAcos) {
  const struct {
    float pf, want;
  } rows[] = {{1.0f, 0.0f},    {-1.0f, 0.0f},   {1.5f, 0.0f},  {0.9f, 387.458f},
              {-0.9f, -387.458f}, {0.5f, 1000.0f}};  // 800 * tan(acos 0.5) = 1385.6, saturated
  for (const auto& r : rows) {
    VAr x;
    x.p.VArFilMod = x.p.VArGraMod = 2;
    x.g.GriMngOut.VArOpModAct = VAR_MOD_PF_CNST;
    x.g.GriMng_WMeas = -800.0f;  // |P|
    x.g.GriMng_PFSpt = r.pf;
    QTX_VArRtgAct(x.t, x.x);
    QTX_VArSptCmd(x.t, x.x);
    EXPECT_NEAR(x.x.VArSpt_Out, r.want, 0.01f) << r.pf;
  }
  // A power factor of 0 saturates at the rating, with the sign of float acos.
  VAr x;
  x.p.VArFilMod = x.p.VArGraMod = 2;
  x.g.GriMngOut.VArOpModAct = VAR_MOD_PF_CNST;
  x.g.GriMng_WMeas = 800.0f;
  x.g.GriMng_PFSpt = 0.0f;
  QTX_VArRtgAct(x.t, x.x);
  QTX_VArSptCmd(x.t, x.x);
  EXPECT_EQ(std::fabs(x.x.VArSpt_Out), 1000.0f);
}

TEST(QtxVArSptCmd, FilterAndGradientStartFromTheMeasuredPower) {
  VAr x;
  x.g.GriMngOut.VArOpModAct = VAR_MOD_CNST;
  x.g.GriMngOut.GriMng_VArSpt = 500.0f;
  x.g.GriMng_VArMeas = 100.0f;
  x.p.VArFilMod = 1;
  x.p.VArGraMod = 2;
  x.x.VArSpt_FilCoef = 1.0f - std::exp(-0.01f);
  QTX_VArRtgAct(x.t, x.x);
  for (int n = 1; n <= 300; ++n) {
    QTX_VArSptCmd(x.t, x.x);
    const double want = 500.0 - 400.0 * std::pow(std::exp(-0.01), n - 1);  // one step of lag
    ASSERT_NEAR(x.x.VArSpt_Out, want, 1e-3 * 500.0) << n;
  }
  // The gradient alone: 0.5 VARtg per second from the measured power.
  x.p.VArFilMod = 2;
  x.p.VArGraMod = 1;
  qtx_put<float>(x.b, kCmd_VArGra, 0.5f);
  for (int n = 1; n <= 800; ++n) {
    QTX_VArSptCmd(x.t, x.x);
    ASSERT_NEAR(x.x.VArSpt_Out, std::min(100.0f + 0.6f * static_cast<float>(n), 500.0f), 0.02f) << n;
  }
  // Feeding ends: the set-point is 0 and the stages restart afterwards.
  x.g.GriMngOut.GriMng_FeedMod = 0;
  QTX_VArSptCmd(x.t, x.x);
  EXPECT_EQ(x.x.VArSpt_Out, 0.0f);
  x.g.GriMngOut.GriMng_FeedMod = 3;  // start value: the saturated set-point
  QTX_VArSptCmd(x.t, x.x);
  EXPECT_EQ(x.x.VArSpt_Out, 500.0f);
}

TEST(QtxVArCtlVol, ShiftedSevenPointCharacteristic) {
  const struct {
    float u_ref, u;
  } rows[] = {{1.0f, 1.0f}, {1.0f, 0.97f}, {1.0f, 1.08f}, {1.05f, 1.05f}, {1.05f, 1.13f},
              {1.1f, 0.93f}, {1.1f, 1.9f}, {0.95f, 0.2f}};
  for (const auto& r : rows) {
    VAr x;
    x.curve(kU, kQ);
    x.g.GriMng_VolNomSpt = r.u_ref;
    x.g.Snap.PllInvOut.VolMagNom = r.u;
    // Off in step 1, on in step 2 (the active-power enable always on); the
    // filter's output lags one step.
    for (int n = 1; n <= 3; ++n) QTX_VArCtlVol(x.t, x.x);
    EXPECT_NEAR(x.x.VArCtlVol_VArSpt, 1000.0f * interp(r.u - (r.u_ref - 1.0f)), 0.01f) << r.u_ref << " " << r.u;
    EXPECT_NEAR(x.x.VArCtlVol_CrvVol[3], r.u_ref, 1e-6f);
  }
}

TEST(QtxVArCtlVol, DelayLineReadsTheDemandOfDStepsEarlier) {
  for (uint16_t d : {uint16_t(1), uint16_t(499), uint16_t(500), uint16_t(600)}) {
    VAr x;
    x.curve(kU, kQ);
    x.p.VArCtlVol_VArSptDl = d;
    std::vector<float> raw;
    for (int n = 0; n < 1200; ++n) {
      x.g.Snap.PllInvOut.VolMagNom = 0.9f + 0.0002f * static_cast<float>(n);
      QTX_VArCtlVol(x.t, x.x);
      raw.push_back(x.x.VArCtlVol_VArSptRaw);
      const int k = n - std::min<int>(d, 500);
      ASSERT_EQ(x.x.VArCtlVol_VArSptDlOut, k >= 0 ? raw[k] : 0.0f) << d << " " << n;
    }
  }
}

TEST(QtxVArCtlVol, ARideThroughRestartsTheDelayLine) {
  VAr x;
  x.curve(kU, kQ);
  x.p.VArCtlVol_VArSptDl = 3;
  x.g.Snap.PllInvOut.VolMagNom = 1.1f;
  for (int n = 0; n < 10; ++n) QTX_VArCtlVol(x.t, x.x);
  EXPECT_EQ(x.x.VArCtlVol_VArSptDlOut, -500.0f);
  x.x.VAr_RunCond = 0;  // a ride-through in the previous step
  QTX_VArCtlVol(x.t, x.x);
  EXPECT_EQ(x.x.VArCtlVol_VArSpt, 1.0f);
  // Restarted: the cells read 0 until the demand of the second step (the
  // enable chart's first is Off) comes out three steps later.
  x.x.VAr_RunCond = 1;
  for (int n = 1; n <= 5; ++n) {
    QTX_VArCtlVol(x.t, x.x);
    EXPECT_EQ(x.x.VArCtlVol_VArSptDlOut, n <= 4 ? 0.0f : -500.0f) << n;
  }
  EXPECT_EQ(qtx_rec_get<QtxGriMngVArDelay>(x.b).VArCtlVol_DlIdx, 5);
}

TEST(QtxVArCtlVol, EnableDelayAndItsReturnThroughIdle) {
  VAr x;
  x.curve(kU, kQ);
  x.p.VArCtlVol_EnaTm = 10;
  x.g.Snap.PllInvOut.VolMagNom = 1.1f;
  // Waiting from step 2; released when its timer reaches 10, in step 12.
  for (int n = 1; n <= 12; ++n) {
    QTX_VArCtlVol(x.t, x.x);
    EXPECT_EQ(x.x.VArCtlVol_VArNomEna, n < 12 ? 0.0f : -0.5f) << n;
  }
  // A demand of 0 sends the chart through Idle back to Waiting.
  x.g.Snap.PllInvOut.VolMagNom = 1.0f;
  QTX_VArCtlVol(x.t, x.x);
  EXPECT_EQ(x.x.VArCtlVolEnaChart_State, 1);
  QTX_VArCtlVol(x.t, x.x);
  EXPECT_EQ(x.x.VArCtlVolEnaChart_State, 3);
  // Not running any more: the output returns to its rest value 1.
  x.g.GriMngOut.GriMng_FeedMod = 0;
  QTX_VArCtlVol(x.t, x.x);
  EXPECT_EQ(x.x.VArCtlVol_VArSpt, 1.0f);
  EXPECT_EQ(x.x.VArCtlVol_Act, 0);
}

TEST(QtxVArCtlVolPI, IntegratesTheErrorAndBacksOffItsSaturation) {
  VAr x;
  x.x.VArCtlVolPI_Kp = 2.0f;
  x.x.VArCtlVolPI_KiTs = 0.01f;
  x.x.VArCtlVolPI_AwGain = 1.0f / 2.01f;
  x.x.VArCtlVolPI_SptCoef = 1.0f;
  x.g.GriMng_VolNomSpt = 1.0f;
  x.g.Snap.PllInvOut.VolMagNom = 0.98f;  // error 0.02
  for (int n = 1; n <= 100; ++n) {
    QTX_VArCtlVolPI(x.t, x.x);
    ASSERT_NEAR(x.x.VArCtlVolPI_VArSpt, 1200.0f * (0.04f + 0.0002f * static_cast<float>(n - 1)), 1e-3f) << n;
  }
  // A large error: the output stops at 1.01 VArRtg, the integrator moves by
  // the error less the back-calculated excess.
  x.g.Snap.PllInvOut.VolMagNom = 0.5f;
  const float i0 = x.x.VArCtlVolPI_Int;
  QTX_VArCtlVolPI(x.t, x.x);
  const float lim = 1000.0f / 1200.0f * 1.01f;
  const float out = 2.0f * 0.5f + i0;
  EXPECT_NEAR(x.x.VArCtlVolPI_VArSpt, 1200.0f * lim, 1e-3f);
  EXPECT_NEAR(x.x.VArCtlVolPI_Int, i0 + (0.5f - (out - lim) / 2.01f) * 0.01f, 1e-6f);
}

TEST(QtxPFCtlW, EncodedPowerFactorsAndTheVoltageLock) {
  const struct {
    float pf_hi, wnom, want;  // P = 600; the curve 0.95 at 0 to pf_hi at 1 (per unit)
  } rows[] = {{1.05f, 0.5f, 0.0f},                  // 0.95 .. 1.05 passes through unity
              {1.05f, 0.25f, 600.0f * std::tan(std::acos(0.975f))},
              {1.25f, 0.5f, -600.0f * std::tan(std::acos(0.9f))}};  // 1.1 encodes cos phi -0.9
  for (const auto& r : rows) {
    VAr x;
    const float w[5] = {-1.0f, 0.0f, 1.0f, 1.00001f, 1.00002f};
    const float pf[5] = {0.95f, 0.95f, r.pf_hi, r.pf_hi, r.pf_hi};
    for (int i = 0; i < 5; ++i) {
      x.x.PFCtlW_CrvW[i] = w[i];
      x.x.PFCtlW_CrvPF[i] = pf[i];
    }
    x.x.PFCtlW_FilCoef = 1.0f;
    x.x.PFCtlW_FilInit = 0.0f;
    x.p.PFCtlW_VolMod = 0;
    x.g.GriMng_WMeas = 600.0f;
    x.g.GriMng_WMeasNom = r.wnom;
    // Locked in step 1, released in step 2, the filter one step behind.
    for (int n = 1; n <= 3; ++n) QTX_PFCtlW(x.t, x.x);
    EXPECT_NEAR(x.x.PFCtlW_VArSpt, r.want, 0.05f) << r.pf_hi << " " << r.wnom;
  }
  // With the voltage lock: released when the timer reaches 1000 steps at
  // or above 1.05 pu.
  VAr x;
  x.p.PFCtlW_VolMod = 1;
  x.g.Snap.PllInvOut.VolMagNom = 1.05f;
  for (int n = 1; n <= 1002; ++n) {
    QTX_PFCtlW(x.t, x.x);
    EXPECT_EQ(x.x.PFCtlW_Sel, n < 1002 ? 2 : 1) << n;
  }
}

TEST(QtxVArFunctions, SmallFunctionsAtTheirEdges) {
  EXPECT_FLOAT_EQ(QTX_WNorm(5.0f, -100.0f, 0.0f), 5.0f / 999999986991104.0f);  // zero rating
  EXPECT_FLOAT_EQ(QTX_WNorm(-50.0f, -100.0f, 1000.0f), -0.5f);
  const struct {
    float a, b, want;
  } quad[] = {{1, 1, 1}, {0, 1, 2}, {0, 0, 3}, {-1, -1, 3}, {1, 0, 4}};
  for (const auto& r : quad) {
    float out = 0.0f;
    QTX_QuadSel(r.a, r.b, &out, 1, 2, 3, 4);
    EXPECT_EQ(out, r.want) << r.a << " " << r.b;
  }
  // Quadrant scaling: by the quadrant's rating, or in mode 0 by the
  // active-power rating of the sign of p; both names alike.
  EXPECT_FLOAT_EQ(QTX_VArQuadScale(0.5f, 10.0f, -800, 1000, 900, 0, -700, 0, 1), 450.0f);
  EXPECT_FLOAT_EQ(QTX_VArQuadScaleB(-0.5f, 10.0f, -800, 1000, 900, 0, -700, 0, 1), 0.0f);
  EXPECT_FLOAT_EQ(QTX_VArQuadScaleB(-0.5f, -10.0f, -800, 1000, 900, 0, -700, 0, 0), -400.0f);
  const float v[3] = {1.0f, 1.2f, 0.8f};
  EXPECT_FLOAT_EQ(QTX_Vol3Sel(v, 2.0f, 0), 0.6f);
  EXPECT_FLOAT_EQ(QTX_Vol3SelB(v, 1.0f, 1), 3.0f * 0.33333334f);
  const float xs[2] = {1.0f, 1.0f}, ys[2] = {0.0f, 1.0f};
  EXPECT_FLOAT_EQ(QTX_Line2Pt(1.0f, xs, ys), 0.0f);  // equal points: dx = -1e-6, slope 1e6
  EXPECT_NEAR(QTX_Line2Pt(1.00001f, xs, ys), 10.0f, 0.1f);
  // The filter and gradient stage: its first step starts from start;
  // disabled it holds (or clears) its output; enabled again it starts from
  // the held value.
  QtxVArFilGraState s{};
  s.Stage.FilFirst = s.Stage.GraFirst = 1;
  s.First = 1;
  EXPECT_EQ(QTX_VArFilGra(0.5f, 1e9f, -1e9f, 40.0f, 1, 100.0f, &s, 1, 2, 2, 1), 40.0f);
  QTX_VArFilGra_Update(1, &s);
  EXPECT_EQ(QTX_VArFilGra(0.5f, 1e9f, -1e9f, 40.0f, 1, 100.0f, &s, 1, 2, 2, 1), 70.0f);
  QTX_VArFilGra_Update(1, &s);
  EXPECT_EQ(QTX_VArFilGra(0.5f, 1e9f, -1e9f, 40.0f, 0, 100.0f, &s, 1, 2, 2, 1), 70.0f);
  EXPECT_EQ(QTX_VArFilGra(0.5f, 1e9f, -1e9f, 40.0f, 0, 100.0f, &s, 1, 2, 1, 1), 0.0f);
  s.HeldOut = 70.0f;
  QTX_VArFilGra_Update(0, &s);
  EXPECT_EQ(QTX_VArFilGra(0.5f, 1e9f, -1e9f, 40.0f, 1, 100.0f, &s, 1, 2, 2, 1), 70.0f);
}

struct QofP : VAr {
  QofP() {
    const float w[8] = {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f, 110.0f, 120.0f, 130.0f};
    const float q[8] = {40.0f, 20.0f, 10.0f, -20.0f, -40.0f, -40.0f, -40.0f, -40.0f};
    float* pw[8] = {&p.VArCtlW_W1, &p.VArCtlW_W2, &p.VArCtlW_W3, &p.VArCtlW_W4,
                    &p.VArCtlW_W5, &p.VArCtlW_W6, &p.VArCtlW_W7, &p.VArCtlW_W8};
    float* pq[8] = {&p.VArCtlW_VAr1, &p.VArCtlW_VAr2, &p.VArCtlW_VAr3, &p.VArCtlW_VAr4,
                    &p.VArCtlW_VAr5, &p.VArCtlW_VAr6, &p.VArCtlW_VAr7, &p.VArCtlW_VAr8};
    for (int i = 0; i < 8; ++i) {
      *pw[i] = w[i];
      *pq[i] = q[i];
    }
    p.VArCtlW_CrvNumPt = 5;
    p.VArCtlW_VArRefMod = 1;
    p.VArCtlW_VArFilEna = p.VArCtlW_VArGraEna = 2;
    p.VArCtlW_VArDynEna = 2;
  }
  float at(float w) {
    g.GriMng_WMeas = w;
    QTX_VArCtlW(t, x, ov.VArCtlW_Crv);
    return x.VArCtlW_VArSpt;
  }
};

TEST(QtxVArCtlW, CharacteristicAgainstItsReferencePoint) {
  QofP x;
  // The curve's value at 0 % is the reference: put out as it is.
  EXPECT_FLOAT_EQ(x.at(0.0f), 100.0f);
  // 50 % of WRtg: the curve, scaled by the rating of the quadrant.
  EXPECT_FLOAT_EQ(x.at(500.0f), -200.0f);
  EXPECT_FLOAT_EQ(x.at(-750.0f), 300.0f);
  // A changed point: the reference follows at once.
  x.p.VArCtlW_VAr3 = 5.0f;
  EXPECT_FLOAT_EQ(x.at(0.0f), 50.0f);
  // A ride-through holds the output, or clears it with the dynamic mode 1.
  x.x.VAr_RunCond = 0;
  EXPECT_FLOAT_EQ(x.at(500.0f), 50.0f);
  x.p.VArCtlW_VArDynEna = 1;
  EXPECT_FLOAT_EQ(x.at(500.0f), 0.0f);
}

TEST(QtxVArCtlW, PointCountsBeyondEightActAsEight) {
  for (uint16_t n : {uint16_t(8), uint16_t(9), uint16_t(65535)}) {
    QofP x;
    x.p.VArCtlW_CrvNumPt = n;
    EXPECT_FLOAT_EQ(x.at(0.0f), 100.0f) << n;
    EXPECT_FLOAT_EQ(x.at(1150.0f), -400.0f) << n;  // beyond the last point
    EXPECT_EQ(qtx_work_get<QtxCrvChartState>(x.b, kW_CrvChartVAr).CrvNumPt, 8) << n;
  }
}

TEST(QtxVArSptSel, SelectedFunctionBoundsAndTheTanPhiLimit) {
  const struct {
    uint32_t mode;
    float want;
  } sel[] = {{0, 215.0f}, {5, 215.0f}, {1, 515.0f}, {2, 615.0f}, {3, 715.0f}, {4, 815.0f}};
  for (const auto& r : sel) {
    VAr x;
    QTX_VArRtgAct(x.t, x.x);
    x.x.VArSpt_Out = 200.0f;
    x.x.VArSpt_DcAdd = 15.0f;
    x.x.VArCtlVol_VArSpt = 300.0f;
    x.x.VArCtlVolPI_VArSpt = 400.0f;
    x.x.PFCtlW_VArSpt = 500.0f;
    x.x.VArCtlW_VArSpt = 600.0f;
    x.g.GriMngOut.InvVArModAct = r.mode;
    QTX_VArSptSel(x.t, x.x);
    EXPECT_EQ(x.g.VArSpt_Tot, r.want) << r.mode;
  }
  // The bounds: the rating in force and the chart's limits; crossed, the
  // lower one wins.
  const struct {
    float q, hi, lo, want;
  } bnd[] = {{1500, 10000, -10000, 1000}, {-1500, 10000, -10000, -1000}, {700, 400, -10000, 400},
             {-700, 10000, -300, -300},   {0, -200, 100, 100}};
  for (const auto& r : bnd) {
    VAr x;
    QTX_VArRtgAct(x.t, x.x);
    x.x.VArSpt_Out = r.q;
    x.x.VArLim_Hi = r.hi;
    x.x.VArLim_Lo = r.lo;
    QTX_VArSptSel(x.t, x.x);
    EXPECT_EQ(x.g.VArSpt_Tot, r.want) << r.q << " " << r.hi << " " << r.lo;
  }
}

TEST(QtxVArSptSel, VoltageRangeLimitationAtTheDefaultCorners) {
  const struct {
    float u, want;  // per unit of VArRtg, for a demand of 0.5
  } rows[] = {{1.05f, -0.165f}, {1.0f, 0.33f}, {1.2f, -0.33f}};
  for (const auto& r : rows) {
    VAr x;
    QTX_VArRtgAct(x.t, x.x);
    x.x.VArSpt_Out = 500.0f;
    x.g.GriMng_WMeas = 100.0f;
    x.g.Snap.PllInvOut.VolMagNom = r.u;
    for (int n = 0; n < 40000; ++n) QTX_VArSptSel(x.t, x.x);  // its filter: 10 s / 3
    EXPECT_NEAR(x.x.VArLimVol_VArSpt, 1000.0f * r.want, 0.5f) << r.u;
    EXPECT_EQ(x.g.VArSpt_Tot, 500.0f);  // the limited path is not in use
  }
}

TEST(QtxVArSptSel, TanPhiLimitRampsFromZero) {
  VAr x;
  QTX_VArRtgAct(x.t, x.x);
  const float step = 0.5f * 1200.0f * 0.001f;
  x.p.GriMng_TanPhiLim = 1000.0f;  // 100 or more: the rating in force
  x.g.GriMng_WMeas = 0.0f;
  for (int n = 1; n <= 2000; ++n) {
    QTX_VArSptSel(x.t, x.x);
    ASSERT_NEAR(x.g.VArTanPhi_Lim, std::min(step * static_cast<float>(n), 1000.0f), 0.05f) << n;
    x.close();
  }
  x.p.GriMng_TanPhiLim = 0.5f;
  x.g.GriMng_WMeas = -400.0f;
  for (int n = 1; n <= 2000; ++n) {
    QTX_VArSptSel(x.t, x.x);
    ASSERT_NEAR(x.g.VArTanPhi_Lim, std::max(1000.0f - step * static_cast<float>(n), 200.0f), 0.05f) << n;
    x.close();
  }
}

TEST(QtxReactivePower, ZeroRatingsGiveFiniteValues) {
  VAr x;
  x.p.VARtg = 0.0f;
  x.p.VArRtg = 0.0f;
  x.coef();
  x.g.GriMngOut.InvVArModAct = GRIMNG_INVVARMOD_VARCTLVOLPI;
  x.g.GriMngOut.VArOpModAct = VAR_MOD_PF_CNST;
  x.g.GriMng_PFSpt = 0.0f;
  x.x.VArCtlVolPI_Kp = 2.0f;
  x.g.Snap.PllInvOut.VolMagNom = 0.9f;
  x.g.GriMng_VolNomSpt = 1.0f;
  qtx_gmvar_put(x.b, x.x);
  for (int n = 0; n < 20; ++n) {
    QTX_ReactivePower(x.t, n == 0, x.ov);
    QTX_VArClosing(x.t);
  }
  const QtxGriMngVArExt v = qtx_gmvar_get(x.b);
  for (float f : {v.VArCtlVolPI_VArSpt, v.VArCtlVolPI_OutLim, v.VArSpt_Out, v.PFCtlW_VArSpt, v.VArLimVol_VArSpt,
                  x.g.VArSpt_Tot, x.g.VArTanPhi_Lim})
    EXPECT_TRUE(std::isfinite(f)) << f;
}

TEST(QtxReactivePower, ConstantSetPointReachesTheDeratingAndThePowerLimits) {
  VAr x;
  x.p.VArFilMod = x.p.VArGraMod = 2;
  x.p.VADrtPriMod = 0;  // reactive power first
  x.g.WCtlLoHz_ActPrev = 0;
  x.g.GriMngOut.VArOpModAct = VAR_MOD_CNST;
  x.g.GriMngOut.GriMng_VArSpt = 300.0f;
  x.g.GriMng_VAMax = 1.0e6f;
  x.g.GriMng_WSptFin = 500.0f;
  qtx_gmvar_put(x.b, x.x);
  // The tan phi limit rises to 360 in 600 steps, above the set-point.
  for (int n = 0; n < 600; ++n) {
    QTX_ReactivePower(x.t, false, x.ov);
    QTX_VArClosing(x.t);
  }
  EXPECT_EQ(x.g.VArSpt_Tot, 300.0f);
  EXPECT_NEAR(x.g.VArTanPhi_Lim, 360.0f, 0.05f);
  QTX_PowerOutputs(x.t, true, x.ov);
  float vlim[5];
  std::memcpy(vlim, x.b->Work + kW_VADrt_Lim, sizeof vlim);
  EXPECT_EQ(vlim[1], 300.0f);  // within the circle of 1200 and the tan phi limit
  EXPECT_GT(x.g.GriMng_PQLimNom[1], 0.0f);
  EXPECT_NEAR(x.g.GriMng_PQLimNom[1], vlim[4] / 1200.0f, 1e-6f);
}

TEST(QtxReactivePower, RestoreCheckRestartsUnknownChartStates) {
  VAr x;
  x.x.VArLimChart_Active = 1;
  x.x.VArLimChart_State = 3;  // in range: kept
  x.x.VArLimChart_Sub = 6;
  x.x.PFCtlWChart_Active = 1;
  x.x.PFCtlWChart_State = 9;
  qtx_gmvar_put(x.b, x.x);
  x.store();
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(x.b);
  textio::set_console_capture(nullptr);
  EXPECT_EQ(log,
            "Restored state out of range: VArLimChart_Sub 6, reset\n"
            "Restored state out of range: PFCtlWChart_State 9, reset\n");
  const QtxGriMngVArExt v = qtx_gmvar_get(x.b);
  EXPECT_EQ(v.PFCtlWChart_Active, 0);
  EXPECT_EQ(v.VArLimChart_Active, 0);
  EXPECT_EQ(v.VArLimChart_Sub, 0);
}

}  // namespace

namespace {

using namespace korva;
using namespace korva::qtxt1;

// Feeding with the volt-var characteristic of the grid-code set at 1.06 pu:
// the power sections of the step in their order, the set-point within the
// rating in force all the way.
TEST(QtxReactivePower, FeedingStepsWithVoltVarStayWithinTheRating) {
  VAr x;
  x.g.GriMngOut.GriMng_FeedMod = 2;
  x.g.GriMngOut.InvVArModAct = GRIMNG_INVVARMOD_VARCTLVOL;
  x.g.GriMngOut.GriMng_WSpt = 500.0f;
  x.g.GriMng_VAMax = 1200.0f;
  x.g.GriMng_AmpMax = x.p.AmpRtg;
  x.g.Snap.PllInvOut.VolMagNom = 1.06f;
  x.g.Snap.PllInvOut.PllSt = 3.0f;
  x.g.Snap.PllInvOut.VolPsDQ[0] = 315.0f;
  qtx_gmvar_put(x.b, x.x);
  for (int n = 0; n < 3000; ++n) {
    const bool sub100 = n % 100 == 0;
    QTX_ActivePower(x.t, sub100, x.ov);
    QTX_ReactivePower(x.t, sub100, x.ov);
    ASSERT_LE(std::fabs(x.g.VArSpt_Tot), 1000.0f) << n;
    QTX_PowerOutputs(x.t, sub100, x.ov);
    QTX_VArClosing(x.t);
    ASSERT_LE(std::fabs(x.g.VArSpt_Tot), 1000.0f) << n;
  }
  const QtxGriMngVArExt v = qtx_gmvar_get(x.b);
  EXPECT_LT(v.VArCtlVol_VArSpt, 0.0f);  // above the dead band: inductive
  EXPECT_EQ(x.g.VArSpt_Tot, v.VArCtlVol_VArSpt);
}

}  // namespace
