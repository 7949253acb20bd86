// The loop design, the loops' chart thresholds and filter coefficients, and
// the pulse number with the synchronisation loop: against the closed forms
// computed here in double, the edge values bit for bit, and through the
// wrapper's task-3 runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_pll_pwm_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTs0 = static_cast<double>(0.00016666666f);

struct Block : QtxT3Block {
  QtxFastHandOver in_rec() { return qtx_rec_get<QtxFastWork>(b()).In; }
};

void expect_rel(double got, double want, double rel, const char* what) {
  EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

// The closed form: wn = 4.74386/(T D), kp = D wn/pi, ki = wn^2 Ts0/(2 pi),
// both times k; inverse 1/(kp + ki); c = 1 - exp(-ki/kp).
TEST(QtxPllDesign, GainsFollowTheClosedForm) {
  struct Case {
    float t, d, k;
  };
  for (const Case& c : {Case{0.1f, 1.0f, 1.0f}, Case{0.045f, 1.5f, 1.0f}, Case{0.35f, 1.0f, 1.0f},
                        Case{2.0f, 0.7f, 1.0f}, Case{0.005f, 3.0f, 1.0f}, Case{0.35f, 1.0f, 2777.7778f},
                        Case{0.35f, 0.5f, 2314.8149f}}) {
    const QtxPllGains g = QTX_PllDesign(c.t, c.d, c.k);
    const double wn = 4.74386 / (double(c.t) * c.d);
    const double kp = c.d * wn / kPi * c.k;
    const double ki = wn * wn * kTs0 / (2.0 * kPi) * c.k;
    expect_rel(g.kp, kp, 1e-6, "kp");
    expect_rel(g.ki, ki, 1e-6, "ki");
    expect_rel(g.inv, 1.0 / (kp + ki), 1e-6, "inverse");
    // c is 1 less a single-precision exponential: a first-order type.
    EXPECT_NEAR(g.c, -std::expm1(-ki / kp), 6e-8 + 1e-6 * -std::expm1(-ki / kp));
    EXPECT_NEAR(double(g.inv) * (double(g.kp) + g.ki), 1.0, std::ldexp(1.0, -23));
  }
}

// A settling time or damping ratio of 0 (either sign) gives large but
// finite gains; values of 1e-9 and more pass unchanged.
TEST(QtxPllDesign, ZeroSettingsStayFiniteAndSmallValuesPass) {
  for (float t : {0.0f, -0.0f, 1e-12f})
    for (float d : {0.0f, 1.0f, -0.0f}) {
      const QtxPllGains g = QTX_PllDesign(t, d, 1.0f);
      EXPECT_TRUE(std::isfinite(g.kp) && std::isfinite(g.ki) && std::isfinite(g.inv) && std::isfinite(g.c))
          << t << " " << d;
    }
  EXPECT_EQ(QTX_FloorMag(0.0f), 1e-9f);
  EXPECT_EQ(QTX_FloorMag(-1e-12f), -1e-9f);
  for (float x : {1e-9f, -1e-9f, 0.045f, -3.5f, 1e30f}) EXPECT_EQ(QTX_FloorMag(x), x);
  const QtxPllGains a = QTX_PllDesign(1e-9f, 1.0f, 1.0f);
  EXPECT_EQ(a.kp, 1.5100175f / 1e-9f);
}

// The inverter loop's record for the listed settings, and the thresholds
// capped by the ride-through deadband.
TEST(QtxPllInv, RecordAndThresholds) {
  Block k;
  QtxParameters p = k.b()->par;
  p.Pll_Inv_SetTm = 0.1f;
  p.Pll_Inv_DmpRto = 1.0f;
  p.Frt_LoDb = 0.9f;
  p.Pll_Inv_HzFilOff2On_Vol = 0.9f;
  p.Pll_Inv_HzFilOn2Wt_Vol = 0.95f;
  p.Pll_Inv_HzFilWt2On_Vol = 0.5f;
  p.Pll_Inv_HzGraLim = 20.0f;
  QtxFastHandOver in{};
  QtxFastHandOverB hb{};
  QtxTask3Coef c{};
  QTX_T3PllInv(p, in, hb, c);
  const QtxPllCoef& r = in.InvCoef;
  // wn = 47.4386, in single precision.
  const float wn = (4.74386f / 0.1f) / 1.0f;
  const float ki = ((wn * wn) * 0.00016666666f) * 0.15915494f;
  EXPECT_EQ(r.Pll_KiTs, ki);
  EXPECT_NEAR(ki, 0.05969, 1e-5);
  EXPECT_EQ(r.Pll_Kp, 1.5100175f / 0.1f);
  EXPECT_EQ(r.Pll_Kaw, 1.0f / (r.Pll_Kp + ki));
  EXPECT_EQ(c.Pll_Inv_KiKpCoef, 1.0f - static_cast<float>(std::exp(double(-((1.0f / r.Pll_Kp) * ki)))));
  EXPECT_EQ(r.Pll_Off2OnVol, 0.9f - 0.1f);
  EXPECT_EQ(r.Pll_On2WtVol, 0.9f);
  EXPECT_EQ(r.Pll_Wt2OnVol, 0.5f);
  EXPECT_EQ(r.Pll_ErrLim, (1.0f / (6000.0f * ki)) * 20.0f);
  EXPECT_EQ(r.Pll_FrzSum, 0.5f);
  EXPECT_EQ(r.Pll_BadCntMax, 30);
  EXPECT_EQ(r.Pll_FrzCntMax, p.Pll_Inv_HzFilOff2On_CntFrz);
  EXPECT_EQ(r.Pll_On2SrchVol, p.Pll_Inv_On2Srch_VolDQRtgFac * p.VolRtgPk);
  // A tiny integral gain: the error limit's divisor holds at 1e-6.
  p.Pll_Inv_SetTm = 1e3f;
  p.Pll_Inv_DmpRto = 1e3f;
  QTX_T3PllInv(p, in, hb, c);
  EXPECT_EQ(in.InvCoef.Pll_ErrLim, (1.0f / 1e-6f) * 20.0f);
}

// The filter coefficients against their discretisation: first order
// -expm1(-Ts/T), the 2Ts form -expm1(-2Ts/T), corners -expm1(-2 pi f Ts).
TEST(QtxPllInv, FilterCoefficientsFollowTheirDiscretisation) {
  Block k;
  QtxParameters p = k.b()->par;
  p.Pll_Inv_HzFilTm = 0.02f;
  p.Pll_Inv_VolDQFilTm = 0.004f;
  p.DclVolFilTm = 0.0013f;
  p.Pll_Inv_AmpDQFilTm = 0.0007f;
  QtxFastHandOver in{};
  QtxFastHandOverB hb{};
  QtxTask3Coef c{};
  QtxTask3Work t{};
  QTX_T3PllInv(p, in, hb, c);
  QTX_T3PllInvB(p, in, t, c);
  QTX_T3PllGriMon(p, in, c);
  const auto pt1 = [](double tc, double ts) { return -std::expm1(-ts / tc); };
  struct Case {
    const char* what;
    double got, want;
  };
  for (const Case& e : {
           Case{"SeqFilCoef", in.InvCoef.Pll_SeqFilCoef, pt1(0.004, kTs0)},
           Case{"VolDQFilCoefB", in.Pll_Inv_VolDQFilCoefB, pt1(0.004, kTs0)},
           Case{"DclVolFilCoef", in.DclVolFilCoef, pt1(double(p.DclVolFilTm), kTs0)},
           Case{"AmpDQFilCoef", c.Pll_Inv_AmpDQFilCoef, pt1(double(p.Pll_Inv_AmpDQFilTm), kTs0)},
           Case{"AmpInv SeqFilCoef", hb.AmpInv_SeqFilCoef, pt1(double(p.Pll_Inv_AmpDQFilTm), kTs0)},
           Case{"MeasFilCoefFix", c.MeasFilCoefFix, pt1(0.05, 0.001)},
           Case{"MeasFilCoefC", c.MeasFilCoefC, pt1(double(p.Ctl_MeasFilTmC), kTs0)},
           Case{"MeasFilCoef", in.MeasFilCoef, pt1(double(p.Ctl_MeasFilTm), 2.0 * kTs0)},
           Case{"MeasFilCoefB", c.MeasFilCoefB, pt1(double(p.Ctl_MeasFilTmB), 2.0 * kTs0)},
           Case{"GriMon MeasFilCoef", in.Pll_GriMon_MeasFilCoef, pt1(double(p.Ctl_MeasFilTmB), 2.0 * kTs0)},
           Case{"GriMon SeqFilCoef", in.GriMonCoef.Pll_SeqFilCoef, pt1(double(p.Pll_GriMon_VolDQFilTm), kTs0)},
           Case{"ActDmp 1", hb.ActDmp_FilCoef[0], -std::expm1(-2.0 * kPi * p.ActDmp_FilCutOff * kTs0)},
           Case{"ActDmp 2", hb.ActDmp_FilCoef[1], -std::expm1(-2.0 * kPi * p.Ctl_ActDmpFilCutOff2 * kTs0)},
       })
    EXPECT_NEAR(e.got, e.want, 6e-8 + 1e-6 * std::fabs(e.want)) << e.what;
  EXPECT_NEAR(in.InvCoef.Pll_HzFilCoef, pt1(double(0.02f), kTs0), 1e-15);
  EXPECT_EQ(hb.AmpInv_FilInit, 0.0f);  // the sequence-current filter's start value
  EXPECT_EQ(t.Pll_Inv_HzFilCoefB, double{in.InvCoef.Pll_HzFilCoef});
  EXPECT_EQ(double{in.Nsp_PrdFilCoef}, t.Pll_Inv_HzFilCoefB);
  EXPECT_EQ(in.MeasFilTs, 0.00016666666f);
  EXPECT_EQ(c.Pll_Inv_HzFilIniB, 16666.0);
  EXPECT_EQ(in.GriMonCoef.Pll_FrzSum, 5.0f);
  // Filter times of 0 and below give coefficients of exactly 1.
  p.Pll_Inv_VolDQFilTm = 0.0f;
  p.DclVolFilTm = -1.0f;
  QTX_T3PllInv(p, in, hb, c);
  QTX_T3PllInvB(p, in, t, c);
  EXPECT_EQ(in.InvCoef.Pll_SeqFilCoef, 1.0f);
  EXPECT_EQ(in.Pll_Inv_VolDQFilCoefB, 1.0f);
  EXPECT_EQ(in.DclVolFilCoef, 1.0f);
}

// The walk of the pulse number: 120 on the first run, then 2 per run
// towards the target; an odd distance is never closed.
TEST(QtxPulseNumber, WalksByTwoTowardsTheTarget) {
  Block k;
  struct Case {
    float hz;
    float n60;
    std::vector<uint16_t> seq;
  };
  for (const Case& cs : {Case{60.0f, 100.0f, {120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 100, 100}},
                         Case{55.0f, 100.0f, {120, 120, 120}},
                         Case{60.0f, 101.0f, {120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 102, 100}}}) {
    QtxParameters p = k.b()->par;
    p.HzRtg = cs.hz;
    p.Ctl_PwmPlsNum60Hz = cs.n60;
    QtxFastHandOver in{};
    QtxTask3Coef c{};
    for (std::size_t i = 0; i < cs.seq.size(); ++i) {
      QTX_T3PulseNumber(p, 0, 0, in, c);
      EXPECT_EQ(c.PwmPlsNumAct, cs.seq[i]) << cs.hz << " run " << i;
      EXPECT_EQ(in.PwmPlsNum, float(cs.seq[i]));
    }
  }
}

// The reduced request by selector, mode word and external bit.
TEST(QtxPulseNumber, ReducedRequestBySelector) {
  Block k;
  const QtxParameters p = k.b()->par;  // 50 Hz: 120 normal, 104 reduced
  struct Case {
    uint16_t sel;
    int32_t mode;
    uint16_t flags;
    int32_t want;
  };
  for (const Case& cs : {Case{0, 0, 16, 1}, Case{0, 2, 0, 2}, Case{1, 2, 16, 1}, Case{2, 0, 16, 2},
                         Case{2, 2, 0, 2}, Case{2, 0, 15, 1}, Case{7, 0, 0, 1}}) {
    QtxFastHandOver in{};
    QtxTask3Coef c{};
    c.PwmPlsSelCmd = cs.sel;
    c.PwmPlsNumAct = 120;
    QTX_T3PulseNumber(p, cs.mode, cs.flags, in, c);
    EXPECT_EQ(c.PwmPlsSel, cs.want) << cs.sel << " " << cs.mode << " " << cs.flags;
    EXPECT_EQ(c.PwmPlsNumAct, cs.want == 2 ? 118 : 120);
    EXPECT_EQ(c.PwmSelModVal, cs.mode);
  }
}

// The carrier values at 120 pulses and 50 Hz, and the synchronisation
// loop's gains: the design rule scaled by K = P/HzRtg.
TEST(QtxPulseNumber, CarrierValuesAndSyncLoop) {
  Block k;
  QtxParameters p = k.b()->par;
  for (float hz : {50.0f, 60.0f}) {
    p.HzRtg = hz;
    QtxFastHandOver in{};
    QtxTask3Coef c{};
    QTX_T3PulseNumber(p, 0, 0, in, c);
    const double P = 1e8 / 120.0 / hz;
    EXPECT_EQ(in.PwmPrdCnt, float(std::floor(P)));
    EXPECT_EQ(c.PwmPlsHz, 50.0f);
    EXPECT_EQ(in.PwmPlsAng, (1.0f / 120.0f) * 6.2831855f);
    const double K = P / hz;
    const double t = p.Ctl_PwmPllSetTm, d = p.Ctl_PwmPllDmpRto;
    const double wn = 4.74386 / (t * d);
    const double kp = d * wn / kPi * K, ki = wn * wn * kTs0 / (2.0 * kPi) * K;
    expect_rel(in.PwmPll_Kp, kp, 1e-6, "kp");
    expect_rel(in.PwmPll_Ki, ki, 1e-6, "ki");
    expect_rel(in.PwmPll_GainInv, 1.0 / (kp + ki), 1e-6, "inverse");
    EXPECT_NEAR(c.PwmPll_KiKpCoef, -std::expm1(-ki / kp), 6e-8 + 1e-6 * -std::expm1(-ki / kp));
  }
  EXPECT_EQ(p.Ctl_PwmPllSetTm, 0.35f);
  p.HzRtg = 50.0f;
  QtxFastHandOver in{};
  QtxTask3Coef c{};
  QTX_T3PulseNumber(p, 0, 0, in, c);
  EXPECT_EQ(in.PwmPrdCnt, 16666.0f);
  EXPECT_FLOAT_EQ(in.PwmPlsAng, 0.05235988f);
  // Each divisor key at 0 leaves every value finite.
  for (float QtxParameters::*key : {&QtxParameters::HzRtg, &QtxParameters::Ctl_PwmPllSetTm,
                                    &QtxParameters::Ctl_PwmPllDmpRto}) {
    QtxParameters z = k.b()->par;
    z.*key = 0.0f;
    QTX_T3PulseNumber(z, 0, 0, in, c);
    for (float v : {in.PwmPrdCnt, in.PwmPll_Kp, in.PwmPll_Ki, in.PwmPll_GainInv, c.PwmPll_KiKpCoef})
      EXPECT_TRUE(std::isfinite(v));
  }
}

// Through the wrapper: the records written by the first task-3 run, a
// changed key acting on the next run on its dependant alone, and two runs
// on one record giving the same outputs but for the pulse number's walk.
TEST(QtxPllTask3Step, WrittenOnTheRunAndAChangedKeyChangesItsDependantOnly) {
  Block k;
  while (k.calls < 599) k.call();
  EXPECT_EQ(k.in_rec().InvCoef.Pll_Kp, 0.0f);
  k.call();  // the 600th call
  const QtxParameters& p = k.b()->par;
  QtxFastHandOver a = k.in_rec();
  EXPECT_EQ(a.InvCoef.Pll_Kp, QTX_PllDesign(p.Pll_Inv_SetTm, p.Pll_Inv_DmpRto, 1.0f).kp);
  EXPECT_EQ(a.GriMonCoef.Pll_KiTs, QTX_PllDesign(p.Pll_GriMon_SetTm, p.Pll_GriMon_DmpRto, 1.0f).ki);
  EXPECT_EQ(a.PwmPlsNum, 120.0f);
  EXPECT_EQ(qtx_rec_get<QtxTask3Coef>(k.b()).PwmPlsNumAct, 120);
  k.b()->par.Pll_GriMon_On2Srch_VolDQRtgFac = 0.25f;
  k.run();
  QtxFastHandOver b = k.in_rec();
  EXPECT_EQ(b.GriMonCoef.Pll_On2SrchVol, 0.25f * p.VolRtgPk);
  b.GriMonCoef.Pll_On2SrchVol = a.GriMonCoef.Pll_On2SrchVol;
  // Only the coefficient fields task 3 writes are compared.
  EXPECT_EQ(std::memcmp(&a.GriMonCoef, &b.GriMonCoef, sizeof(QtxPllCoef)), 0);
  EXPECT_EQ(std::memcmp(&a.InvCoef, &b.InvCoef, sizeof(QtxPllCoef)), 0);
  EXPECT_EQ(a.PwmPll_Kp, b.PwmPll_Kp);
  EXPECT_EQ(a.DclVolFilCoef, b.DclVolFilCoef);
}

// Each divisor key at 0 leaves the loops' records finite.
TEST(QtxPllTask3Step, ZeroKeysLeaveTheRecordsFinite) {
  Block k;
  QtxParameters p = k.b()->par;
  p.Pll_Inv_SetTm = 0.0f;
  p.Pll_Inv_DmpRto = 0.0f;
  p.Pll_GriMon_SetTm = 0.0f;
  p.Pll_GriMon_DmpRto = -0.0f;
  QtxFastHandOver in{};
  QtxFastHandOverB hb{};
  QtxTask3Coef c{};
  QTX_T3PllInv(p, in, hb, c);
  QTX_T3PllGriMon(p, in, c);
  for (const QtxPllCoef* r : {&in.InvCoef, &in.GriMonCoef})
    for (float v : {r->Pll_Kp, r->Pll_KiTs, r->Pll_Kaw, r->Pll_ErrLim}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(c.Pll_Inv_KiKpCoef) && std::isfinite(c.Pll_GriMon_KiKpCoef));
}

}  // namespace qtx_pll_pwm_test
