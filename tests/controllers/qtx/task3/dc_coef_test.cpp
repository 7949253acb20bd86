// Task 3's voltage ramps, current-limit gains and guarded DC filters, the
// DC source and DC-link values and the DC vector-length characteristic:
// against their discretisation computed here in double, the edge values
// bit for bit, the guards, and seeded random characteristics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_dc_coef_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kPi = 3.14159265358979323846;
constexpr float kTs0f = 0.00016666666f;
// Widened from the float and not taken as 1/6000, so the references share the rounding of the step
// the code uses.
constexpr double kTs0 = static_cast<double>(kTs0f);

QtxParameters defaults() { return qtx_t3_defaults(); }
QtxT3CoefStatics statics() { return {0.26f, 0.02f, 0.5f, 40.0f, 0.1f, 0.004f, 0.3f}; }

// The tolerance is purely relative: a wanted 0 leaves none, so the kp of 0 in set C must come out
// as exactly 0.
void rel(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what; }
// First-order and corner-frequency coefficients: 1 - exp(-x).
void coef(float got, double x, const char* what) {
  const double want = -std::expm1(-x);
  EXPECT_NEAR(got, want, 6e-8 + 1e-6 * want) << what;
}
// Expects four consecutive floats: kp, ki per step, the inverse of their sum and 1. ki is passed
// per second and scaled here. The inverse is checked against the gains returned, not the wanted
// ones.
void gain_set(const float* g, double kp, double ki, const char* what) {
  rel(g[0], kp, what);
  rel(g[1], ki * kTs0, what);
  EXPECT_NEAR(double(g[2]) * (double(g[0]) + g[1]), 1.0, std::ldexp(1.0, -23)) << what;
  EXPECT_EQ(g[3], 1.0f) << what;
}

// The three records QTX_T3GfmRamps writes, zeroed at construction and kept between runs. The
// activity flags in m are read as well, so with them at 0 the guarded groups stay unwritten.
struct Ramps {
  QtxT3GfmRamp m{};
  QtxFastHandOverB hb{};
  QtxFastHandOver in{};
  void run(const QtxParameters& p) { QTX_T3GfmRamps(p, statics(), m, hb, in); }
};

TEST(QtxGfmRamps, GainSetsRampsAndTheSetpointFilter) {
  QtxParameters p = defaults();
  p.VolRtgPk = 400.0f;
  p.GriForm_VolSptGra = 2.0f;
  p.GriForm_VolSptGraAlt = 5.0f;
  Ramps k;
  k.run(p);
  gain_set(k.m.AmpLimCtl_GainA, 0.001, double(0.2f), "A");
  gain_set(k.m.AmpLimCtl_GainB, double(0.005f), double(0.15f), "B");
  EXPECT_EQ(p.AmpLimCtl_KpC, 0.0f);
  gain_set(k.m.AmpLimCtl_GainC, 0.0, double(0.45f), "C");
  // Rise and fall per step: gradient times VolRtgPk Ts0.
  const double rise[5] = {0.1, 0.15, 10, 2, 5}, fall[5] = {0.1, 0.1, 10, 2, 5};
  // Entries 3 and 4 follow the two gradients set above. Entry 3 rises by 2 * 400 / 6000 = 0.133
  // per step.
  for (int i = 0; i < 5; ++i) {
    rel(k.hb.VecLenRiseLimSet[i], double(float(rise[i])) * 400.0 * kTs0, "rise");
    rel(k.hb.VecLenFallLimSet[i], -double(float(fall[i])) * 400.0 * kTs0, "fall");
    EXPECT_EQ(k.hb.VecLenRiseEnaSet[i], 1);
    EXPECT_EQ(k.hb.VecLenFallEnaSet[i], 1);
    EXPECT_EQ(k.m.GriForm_VolSptRisEnaPair[i].Slot[k.m.GriForm_VolSptRisEnaPair[i].Idx], 1);
    EXPECT_EQ(k.m.GriForm_VolSptFalEnaPair[i].Slot[k.m.GriForm_VolSptFalEnaPair[i].Idx], 1);
  }
  EXPECT_EQ(k.hb.VecLenRiseLimSet[0], 0.1f * (400.0f * kTs0f));
  EXPECT_NEAR(k.hb.VecLenRiseLimSet[0], 0.0066667, 1e-7);
  EXPECT_NEAR(k.hb.VecLenFallLimSet[2], -0.6667, 1e-4);
  coef(k.in.AcCtl_AmpDSptFilCoef, kTs0 / double(0.004f), "D setpoint filter");
  // A gradient of 0: limits 0 and -0, both enabled.
  p.GriForm_VolSptGra = 0.0f;
  // The same records are run again, so entry 3 must be overwritten. A gradient of 0 is not taken
  // as switched off: limits at 0 with enables at 1 allow no movement.
  k.run(p);
  EXPECT_EQ(k.hb.VecLenRiseLimSet[3], 0.0f);
  EXPECT_TRUE(std::signbit(k.hb.VecLenFallLimSet[3]));
  EXPECT_EQ(k.hb.VecLenRiseEnaSet[3], 1);
  EXPECT_EQ(k.hb.VecLenFallEnaSet[3], 1);
}

// The DC-link filter and the DC ramp are written only while their
// functions run; canary-filled, they stay untouched otherwise.
TEST(QtxGfmRamps, GuardedGroupsFollowTheActivityFlags) {
  const QtxParameters p = defaults();
  struct Case {
    uint8_t lnk, rmp, sub;
  };
  // The ramp needs both of its flags, which the cases with only one of them set prove; the filter
  // depends on its own flag alone.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}}) {
    Ramps k;
    // The fill also overwrites the flags, so they are set after it. The copy is taken only then,
    // which leaves the bytes the run writes as the sole difference.
    std::memset(&k.m, 0xC7, sizeof k.m);
    k.m.DcLnk_Active = c.lnk;
    k.m.DcRmp_Active = c.rmp;
    k.m.DcRmp_SubActive = c.sub;
    QtxT3GfmRamp canary;
    std::memcpy(&canary, &k.m, sizeof canary);
    k.run(p);
    const auto* a = reinterpret_cast<const unsigned char*>(&k.m);
    const auto* b = reinterpret_cast<const unsigned char*>(&canary);
    // Each group is taken as the byte range up to the first member of the next one, so this
    // depends on the declaration order: link filter, ramp, flags.
    const std::size_t lnk = offsetof(QtxT3GfmRamp, DcLnk_FilFastCoef), rmp = offsetof(QtxT3GfmRamp, DcRmp_RisEna);
    EXPECT_EQ(std::memcmp(a + lnk, b + lnk, rmp - lnk) == 0, c.lnk == 0);
    const std::size_t end = offsetof(QtxT3GfmRamp, DcLnk_Active);
    EXPECT_EQ(std::memcmp(a + rmp, b + rmp, end - rmp) == 0, !(c.rmp && c.sub));
    if (c.lnk) {
      coef(k.m.DcLnk_FilFastCoef, kTs0 / double(0.005f), "fast");
      coef(k.m.DcLnk_FilSlowCoef, kTs0 / 60.0, "slow");
      EXPECT_EQ(k.m.DcLnk_FilFastIni, 0.0f);
      EXPECT_EQ(k.m.DcLnk_FilSlowIni, 0.0f);
    }
    if (c.rmp && c.sub) {
      EXPECT_EQ(k.m.DcRmp_RisEna, 0);
      EXPECT_EQ(k.m.DcRmp_FalEna, 1);
      EXPECT_EQ(k.m.DcRmp_Ris, 0.0f);
      // One step lowers the value by at most Ts0, which is 1 per second; rising is not limited, as
      // its enable is 0.
      EXPECT_EQ(k.m.DcRmp_Fal, -kTs0f);
    }
  }
}

struct Dc {
  QtxT3DcCoef c{};
  QtxDcBandIn band{};
  QtxFastHandOver in{};
  QtxDcsLimIn dcs{};
  QtxDcsVolIn dv{};
  void run(const QtxParameters& p, const QtxT3CoefStatics& st = statics()) {
    QTX_T3DcCoef(p, st, c, band, in, dcs, dv);
  }
};

TEST(QtxDcCoef, ValuesFollowTheirClosedForms) {
  QtxParameters p = defaults();
  p.HzRtg = 50.0f;
  p.AmpRtgPk = 2828.427f;
  p.AmpGra = 0.3f;
  p.Gra_Corr = 1.0f;
  p.DcCtl_DclVolKp = 0.8f;
  p.DcCtl_DclVolKi = 30.0f;
  p.Dcs_GriPriCtlKi = 20.0f;
  p.Dcs_GriPriCtlLim = 0.01f;
  p.Dcs_HiDynRsInitLim = 1.0f;
  p.GriForm_AcCtl_DrpHz = -1.0f;
  p.GriForm_AcCtl_AmpPsDLim_I2RocofLim = 6.0f;
  p.GriForm_Ctl_HzOutLim = 2.0f;
  p.GriForm_DcCtl_AmpKp = 0.01f;
  p.GriForm_DcCtl_AmpKi = 5.0f;
  p.GriForm_DcCtl_VolKp = 0.02f;
  p.GriForm_DcCtl_VolKi = 7.0f;
  Dc k;
  k.run(p);
  EXPECT_EQ(k.c.Dcs_TmoStpPair.Slot[k.c.Dcs_TmoStpPair.Idx], 90000u);
  rel(k.c.AmpGraStp, double(0.3f) * double(2828.427f) * kTs0, "current gradient");
  EXPECT_EQ(k.c.Dcs_HzFilFrq, 50.0f);
  coef(k.c.Dcs_HzFilCoef, 2.0 * kPi * 10.0 * 2.0 * kTs0, "centre filter");
  EXPECT_EQ(k.c.Dcs_HzFilTs, kTs0f);
  coef(k.c.Dcs_LoFilCoef, 2.0 * kPi * 10.0 * 2.0 * kTs0, "low filter");
  EXPECT_EQ(k.c.Dcs_LoFilFrq, 10.0f);
  coef(k.c.Dcs_FilCoef, kTs0 / double(0.3f), "Dcs_Fil");
  coef(k.c.Dcs_FilFixCoef, kTs0, "Dcs_FilFix");
  rel(k.c.Dcs_GriPriCtlLimAmp, double(0.01f) * double(2828.427f), "grid-priority limit");
  gain_set(k.c.Dcs_GriPriCtlGain, double(0.3f), 20.0, "grid priority");
  gain_set(k.c.BatCtl_DcVolCtlGain, double(0.25f), 20.0, "battery");
  rel(k.c.Dcs_AmpLo, double(2828.427f) * double(0.2f), "low current");
  // The default start of 10 ms: 60 steps, Lim AmpRtgPk 0.01.
  EXPECT_EQ(k.c.Dcs_HiDynRsInitStpPair.Slot[k.c.Dcs_HiDynRsInitStpPair.Idx], 60.0);
  rel(k.c.Dcs_HiDynRsInitVal, double(2828.427f) * 0.01, "start value");
  // The DC-link voltage controller: negated, the zero's coefficient last.
  const double kp = double(0.8f), ki = 30.0 * kTs0;
  // Traced: ki per step is 30/6000 = 0.005, so the inverse is -1/0.805 = -1.242, and the zero's
  // filter has x = 0.005/0.8 = 0.00625.
  rel(k.c.DcCtl_DclVolNegGain[0], -kp, "-kp");
  rel(k.c.DcCtl_DclVolNegGain[1], -ki, "-ki");
  rel(k.c.DcCtl_DclVolNegGain[2], -1.0 / (kp + ki), "-inverse");
  coef(k.c.DcCtl_DclVolNegGain[3], ki / kp, "zero");
  // These hand-over fields take the gains with the sign turned back to positive; the DcsVol fields
  // checked further down keep them negative.
  EXPECT_EQ(k.in.DcCtl_DclVolCtlKp, -k.c.DcCtl_DclVolNegGain[0]);
  EXPECT_EQ(k.in.DcCtl_DclVolCtlKi, -k.c.DcCtl_DclVolNegGain[1]);
  EXPECT_EQ(k.in.DcCtl_DclVolCtlKaw, -k.c.DcCtl_DclVolNegGain[2]);
  EXPECT_EQ(k.in.DcCtl_DclVolRefFilCoef, k.c.DcCtl_DclVolNegGain[3]);
  rel(k.c.DcCtl_HwNegGain[0], -double(p.Hw_Const19), "-hw kp");
  rel(k.c.DcCtl_HwNegGain[1], -double(p.Hw_Const20) * kTs0, "-hw ki");
  EXPECT_EQ(k.c.DcCtl_HwNegGain[3], 1.0f);
  // The DC band limiters.
  const double h = double(2828.427f);
  rel(k.band.KpI, double(0.01f), "KpI");
  rel(k.band.KiI, 5.0 * kTs0, "KiI");
  EXPECT_NEAR(double(k.band.AwI) * (double(k.band.KpI) + k.band.KiI), 1.0, std::ldexp(1.0, -23));
  rel(k.band.KpU, -double(0.02f), "KpU");
  rel(k.band.KiU, -7.0 * kTs0, "KiU");
  // Both gains of the U side are negative, so its inverse is too, about -47.2, and the product is
  // again +1.
  EXPECT_NEAR(double(k.band.AwU) * (double(k.band.KpU) + k.band.KiU), 1.0, std::ldexp(1.0, -23));
  // The droop of -1 enters by magnitude, so h is AmpRtgPk itself: the clamps are 6 h / 6000 = 2.83
  // per step and 2 h = 5657.
  rel(k.band.R, kTs0 * 6.0 * h, "rate clamp");
  rel(k.band.C, 2.0 * h, "output clamp");
  EXPECT_EQ(k.band.K2I, 0.00033f);
  EXPECT_EQ(k.band.GI, 3.0f);
  EXPECT_EQ(k.band.K2U, 0.0007f);
  EXPECT_EQ(k.band.GU, 3.0f);
  // What the fast task's DC-side blocks read: the DC current controllers
  // (0.25, 20 per second, output limit 0.2 AmpRtgPk, the 0.3 s reserve
  // filter), the grid priority (kp of the statics, 20 per second, reference
  // 0.01 AmpRtgPk), the DC-link voltage controller of the DC side (negated,
  // its zero's filter on the reference), the high-dynamic start's 60-step
  // window and threshold, the ceiling's step and its 15 s count.
  gain_set(&k.dcs.DcsAmp_Kp, double(0.25f), 20.0, "DC current controllers");
  rel(k.dcs.DcsAmp_OutLim, 0.2 * double(2828.427f), "their output limit");
  coef(k.dcs.DcsAmp_RefFilCoef, kTs0 / double(0.3f), "reserve filter");
  EXPECT_EQ(k.dcs.DcsAmp_RefStart, 0.0f);
  // Gathered into an array because gain_set wants the four values side by side; the last must be
  // 1, a filter that passes its input.
  const float gp[4] = {k.dcs.Dcs_GriPri_Kp, k.dcs.Dcs_GriPri_Ki, k.dcs.Dcs_GriPri_Kaw, k.dcs.Dcs_GriPri_FilCoef};
  gain_set(gp, double(0.3f), 20.0, "grid priority");
  rel(k.dcs.Dcs_GriPri_Ref, double(0.01f) * double(2828.427f), "grid-priority reference");
  rel(k.in.DcsVol_Kp, -kp, "DC side -kp");
  rel(k.in.DcsVol_Ki, -ki, "DC side -ki");
  // The inverse lies in another record than the gains it belongs to, so a change to the set must
  // update both.
  rel(k.dv.DcsVol_Kaw, -1.0 / (kp + ki), "DC side -inverse");
  coef(k.in.DcsVol_RefFilCoef, ki / kp, "DC side reference filter");
  // Brace initialisation allows no narrowing, so this compiles only while the field is a
  // floating-point type.
  EXPECT_EQ(double{k.in.Dcs_HiDynWinSteps}, 60.0);
  rel(k.dv.Dcs_HiDynRsThr, double(2828.427f) * 0.01, "rise threshold");
  rel(k.dv.DcsAmp_CeilStep, double(0.3f) * double(2828.427f) * kTs0, "ceiling step");
  EXPECT_EQ(k.in.DcsAmp_CeilCntLim, 90000u);
}

TEST(QtxDcCoef, GradientCorrection) {
  struct Case {
    float corr, gra, want;
  };
  // Linear interpolation between the points (0.1, 0.955) and (0.505, 0.94): the gradient 0.3 lies
  // 0.494 of the way, giving about 0.9476.
  const float mid = 0.955f + (0.94f - 0.955f) * ((0.3f - 0.1f) / (0.505f - 0.1f));
  // A correction of 0.9995 already counts as 1, and one of 0 gives 0.8 and not 0. At 0.94 the
  // gradient decides: 0.98 at 1e-5, 0.955 at 0.1, 0.94 at 0.505 and 1 at 20.
  for (const Case& c : {Case{1.0f, 0.3f, 1.0f}, Case{0.9995f, 0.3f, 1.0f}, Case{0.94f, 0.1f, 0.955f},
                        Case{0.94f, 0.00001f, 0.98f}, Case{0.94f, 20.0f, 1.0f}, Case{0.0f, 0.1f, 0.8f},
                        Case{0.94f, 0.505f, 0.94f}}) {
    EXPECT_EQ(QTX_T3AmpGraCorr(c.corr, c.gra), c.want) << c.corr << " " << c.gra;
  }
  EXPECT_NEAR(QTX_T3AmpGraCorr(0.94f, 0.3f), mid, 1e-6);
  EXPECT_NEAR(QTX_T3AmpGraCorr(0.94f, 0.3f), 0.955 - 0.015 * 0.2 / 0.405, 1e-6);
}

TEST(QtxDcCoef, EdgeValuesAndTheDroopGuard) {
  QtxParameters p = defaults();
  Dc k;
  // kp 0: the zero's coefficient 1, the set -0, -ki, -1/ki.
  p.DcCtl_DclVolKp = 0.0f;
  p.DcCtl_DclVolKi = 30.0f;
  k.run(p);
  EXPECT_TRUE(std::signbit(k.c.DcCtl_DclVolNegGain[0]));
  EXPECT_EQ(k.c.DcCtl_DclVolNegGain[2], -1.0f / (30.0f * kTs0f));
  EXPECT_EQ(k.c.DcCtl_DclVolNegGain[3], 1.0f);
  p.DcCtl_DclVolKp = 0.8f;
  p.DcCtl_DclVolKi = 0.0f;
  k.run(p);
  // ki/kp is 0 here and would give a coefficient of 0, a filter that never moves; 1 is given
  // instead so that the reference passes.
  EXPECT_EQ(k.c.DcCtl_DclVolNegGain[3], 1.0f);
  // A frequency droop of 0 is held at 1e-9 in magnitude; 1e-9 and above
  // pass unchanged.
  for (float d : {0.0f, -0.0f, 1e-9f, -1e-9f, -2.0f}) {
    p.GriForm_AcCtl_DrpHz = d;
    k.run(p);
    // The reference repeats the guard: only magnitudes strictly below 1e-9 are replaced, and the
    // sign of the droop drops out.
    const float h = std::fabs(p.AmpRtgPk / (std::fabs(d) < 1e-9f ? 1e-9f : d));
    EXPECT_EQ(k.band.C, h * p.GriForm_Ctl_HzOutLim) << d;
    EXPECT_EQ(k.band.R, (kTs0f * p.GriForm_AcCtl_AmpPsDLim_I2RocofLim) * h) << d;
    EXPECT_TRUE(std::isfinite(k.band.C) && std::isfinite(k.band.R));
  }
}

TEST(QtxVecLenCoef, CharacteristicEdgesGainsAndLimits) {
  QtxParameters p = defaults();
  struct Case {
    float w1, w2, q1, q2;
    float bp0, bp1, v0, v1;
  };
  // Traced: -0.2 is raised to 0 and 1.5 lowered to 1. A second breakpoint not above the first
  // moves to 1.00001, also for two equal ones at 0.5. A second level below the first, 0.1 after
  // 0.3, is raised to 0.3.
  for (const Case& c : {Case{-0.2f, 0.8f, 0.0f, 0.1f, 0.0f, 0.8f, 0.0f, 0.1f},
                        Case{1.5f, 0.8f, 0.0f, 0.1f, 1.0f, 1.00001f, 0.0f, 0.1f},
                        Case{0.5f, 0.5f, 0.1f, 0.3f, 0.5f, 1.00001f, 0.1f, 0.3f},
                        Case{0.5f, 0.8f, 0.3f, 0.1f, 0.5f, 0.8f, 0.3f, 0.3f},
                        Case{0.5f, 1.0f, 0.1f, 0.3f, 0.5f, 1.00001f, 0.1f, 0.3f}}) {
    p.DcCtl_VecLen_WRef1 = c.w1;
    p.DcCtl_VecLen_WRef2 = c.w2;
    p.DcCtl_VecLen_VArRef1 = c.q1;
    p.DcCtl_VecLen_VArRef2 = c.q2;
    QtxVecLenIn v{};
    QTX_T3VecLenCoef(p, v);
    EXPECT_EQ(v.VArSet.CrvBp[0], c.bp0);
    EXPECT_EQ(v.VArSet.CrvBp[1], c.bp1);
    // Fixed above the highest second breakpoint, so the list ascends for any setting; the level
    // repeats, so the curve ends flat.
    EXPECT_EQ(v.VArSet.CrvBp[2], 1.00002f);
    EXPECT_EQ(v.VArSet.CrvVal[0], c.v0);
    EXPECT_EQ(v.VArSet.CrvVal[1], c.v1);
    EXPECT_EQ(v.VArSet.CrvVal[2], c.v1);
  }
  QtxVecLenIn v{};
  QTX_T3VecLenCoef(p, v);
  rel(v.Kp, double(1.04f), "kp");
  rel(v.Ki, 104.0 * kTs0, "ki");
  EXPECT_NEAR(double(v.Kaw) * (double(v.Kp) + v.Ki), 1.0, std::ldexp(1.0, -23));
  coef(v.VArSet.FilCoef, kTs0 / 0.5, "filter");
  EXPECT_EQ(v.VArSet.FilStart, 0.0f);
  // The first pair is off, the second limits only the fall.
  EXPECT_EQ(v.VArSet.LimA.Rise, kTs0f);
  EXPECT_EQ(v.VArSet.LimA.Fall, -kTs0f);
  EXPECT_EQ(v.VArSet.LimA.RiseEna, 0);
  EXPECT_EQ(v.VArSet.LimA.FallEna, 0);
  EXPECT_EQ(v.VArSet.LimAStart, 0.0f);
  EXPECT_EQ(v.VArSet.LimB.Rise, 0.0f);
  EXPECT_EQ(v.VArSet.LimB.Fall, -kTs0f);
  EXPECT_EQ(v.VArSet.LimB.RiseEna, 0);
  EXPECT_EQ(v.VArSet.LimB.FallEna, 1);
}

// Seeded random settings: strictly ascending breakpoints, monotone levels.
TEST(QtxVecLenCoef, RandomSettingsGiveAscendingBreakpoints) {
  std::mt19937 rng(138);
  // The ranges reach beyond 0 to 1 on both sides so that the breakpoint limits take part, and the
  // fixed seed repeats the sequence on every run.
  std::uniform_real_distribution<float> w(-0.5f, 1.5f), q(-1.0f, 1.0f);
  QtxParameters p = defaults();
  for (int i = 0; i < 2000; ++i) {
    p.DcCtl_VecLen_WRef1 = w(rng);
    p.DcCtl_VecLen_WRef2 = w(rng);
    p.DcCtl_VecLen_VArRef1 = q(rng);
    p.DcCtl_VecLen_VArRef2 = q(rng);
    QtxVecLenIn v{};
    QTX_T3VecLenCoef(p, v);
    const float* b = v.VArSet.CrvBp;
    const float* y = v.VArSet.CrvVal;
    // Strict order matters because an interpolation divides by the distance of neighbouring
    // breakpoints.
    ASSERT_TRUE(b[0] >= 0.0f && b[0] < b[1] && b[1] < b[2]) << b[0] << " " << b[1];
    ASSERT_TRUE(y[0] <= y[1] && y[1] == y[2]);
  }
}

// Each key of the divisor list at 0 leaves every float output finite.
TEST(QtxDcCoef, ZeroKeysLeaveEveryFloatFinite) {
  for (float QtxParameters::*key : {&QtxParameters::GriForm_AcCtl_DrpHz, &QtxParameters::AmpRtgPk,
                                    &QtxParameters::DcCtl_DclVolKp, &QtxParameters::DcCtl_DclVolKi,
                                    &QtxParameters::VolRtgPk, &QtxParameters::Gra_Corr}) {
    QtxParameters p = defaults();
    p.*key = 0.0f;
    Dc k;
    k.run(p);
    // Reads the record as a row of floats from AmpGraStp to its end, so members of another type
    // must stay before that one.
    const float* f = &k.c.AmpGraStp;
    for (std::size_t i = 0; i < (sizeof(QtxT3DcCoef) - offsetof(QtxT3DcCoef, AmpGraStp)) / 4; ++i)
      EXPECT_TRUE(std::isfinite(f[i])) << i;
    const float* g = &k.band.KpI;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(g[i])) << i;
  }
}

// Through the wrapper: the fast task's records filled on the first run.
TEST(QtxDcCoefTask3Step, TheFastTasksRecordsAreFilledOnTheRun) {
  QtxT3Block k;
  while (k.calls < 599) k.call();
  // The 599th call has not yet filled the record, the 600th does. The third breakpoint serves as
  // the mark since it is 1.00002 whatever the parameters.
  EXPECT_EQ(qtx_rec_get<QtxVecLenIn>(k.b()).VArSet.CrvBp[2], 0.0f);
  k.call();
  const QtxParameters& p = k.b()->par;
  QtxVecLenIn v{};
  QTX_T3VecLenCoef(p, v);
  const QtxVecLenIn got = qtx_rec_get<QtxVecLenIn>(k.b());
  EXPECT_EQ(std::memcmp(&got.Kp, &v.Kp, sizeof(QtxVecLenIn) - offsetof(QtxVecLenIn, Kp)), 0);
  EXPECT_EQ(qtx_rec_get<QtxDcBandIn>(k.b()).GU, 3.0f);
  const QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(k.b());
  EXPECT_EQ(hb.VecLenRiseEnaSet[4], 1);
  EXPECT_EQ(hb.VecLenRiseLimSet[2], 10.0f * (p.VolRtgPk * kTs0f));
  // The DC-link filter waits for the fast task's flag.
  EXPECT_EQ(qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0).Ramp.DcLnk_FilSlowCoef, 0.0f);
}

}  // namespace qtx_dc_coef_test
