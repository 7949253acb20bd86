// The grid-forming droop, inertia and ride-through frequency control and
// the DC-link voltage control of the DC side on direct calls of their
// sections: the droop and inertia recursions, the freeze and pre-freeze,
// the ride-through q voltage controller, the DC-side PI, its source chart,
// the high-dynamic window, the current ceiling, the over-voltage
// correction and the high-pass injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fast_task_harness.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

// The droop on a direct call: the block on, the coefficients unfiltered
// (kPar 0 keeps their start values), no damping, currents unfiltered.
struct DroopRig : SectionRig {
  DroopRig() {
    s.h.OvAmp_GfmAct = 1;
    s.h.GriForm_FrtAct = 0;
    s.w.In.AcCtl_AmpDSptIn = 0.0f, s.h.AcCtl_AmpQSptIn = 0.0f;
    s.w.GriForm_DcLimOut = s.w.GriForm_DcLimP = s.w.GriForm_DcLimI = 0.0f;
    QtxParameters& p = s.b->par;
    p.GriForm_AcCtl_InertiaThetaMod = 0, p.GriForm_AcCtl_InertiaVolMod = 0;
    p.GriForm_AcCtl_AmpPsDFbEna = 1, p.GriForm_AcCtl_AmpPsQFbEna = 1;
    p.GriForm_AcCtl_WSptScal = 1.0f, p.GriForm_AcCtl_VArSptScal = 1.0f;
    p.GriForm_AcCtl_DrpAmpD = 0.0f, p.GriForm_AcCtl_DrpAmpQ = 0.0f;
    p.VolRtg = 400.0f;
    QtxGfmDroopIn& in = s.fx.DrpIn;
    const float c[12] = {0.002f, 0.05f, 0.004f, 0.5f, 0.25f, 0.01f, 0.02f, 0.1f, 0.2f, 0.1f, 0.2f, 1.0f};
    std::copy(c, c + 12, in.Coef);
    in.kPar = 0.0f, in.kI = 1.0f, in.kFrt = 1.0f;
    s.glIn.IbVa = 1000.0f;
    s.a.PllInvOut.VolMagNom = 1.0f;
  }
  const QtxGfmDroopWork& g() const { return s.fx.Drp; }
  void step() { QTX_GriFormDroopStep(s); }
};

// Pure droop (no inertia): Hz = (d - WRef) kHz with WRef the scaled
// setpoint plus both limiters' outputs, the vector length (q - VArRef) kVol
// plus its offset, the angle the filtered droop input times kTheta plus
// its offset; the currents enter one step late through their filter
// (d_n = x + (d_0 - x)(1 - kI)^(n-1) after a step of the input).
TEST(QtxFastFreq, PureDroopFollowsTheCurrentFilterAndTheLimiterTerms) {
  DroopRig r;
  QtxFastStep& s = r.s;
  s.fx.DrpIn.kI = 0.25f;
  s.fx.DrpIn.Coef[11] = 0.5f;  // the angle filter
  s.fx.DrpIn.GriForm_AcCtl_DrpThetaOfs = 0.01f, s.fx.DrpIn.GriForm_AcCtl_DrpVolOfs = 2.0f;
  s.w.In.AcCtl_AmpDSptIn = 300.0f, s.h.AcCtl_AmpQSptIn = -50.0f;
  s.gl.DLimOut = 20.0f, s.w.GriForm_DcLimOut = -5.0f, s.gl.QLimOut = 7.0f;
  s.w.AmpGri_PsDQ[0] = 100.0f, s.w.AmpGri_PsDQ[1] = 40.0f;
  const float* k = s.fx.DrpIn.Coef;
  double th = 0.0;
  for (int n = 0; n < 40; ++n) {
    if (n == 1) s.w.AmpGri_PsDQ[0] = 500.0f, s.w.AmpGri_PsDQ[1] = -60.0f;
    r.step();
    const double d = n == 0 ? 100.0 : 500.0 - 400.0 * std::pow(0.75, n - 1);
    const double q = n == 0 ? 40.0 : -60.0 + 100.0 * std::pow(0.75, n - 1);
    const double D = d - (300.0 + 20.0 - 5.0);
    th += 0.5 * (D - th);
    ASSERT_NEAR(r.g().GriForm_HzDrp, D * k[0], 1e-5 * std::fabs(D * k[0]) + 1e-7) << n;
    ASSERT_NEAR(s.w.GriForm_VecLenDrp, (q - (-50.0 + 7.0)) * k[1] + 2.0, 1e-5) << n;
    ASSERT_NEAR(r.g().GriForm_ThetaDrp, th * k[2] + 0.01, 1e-5) << n;
    ASSERT_EQ(r.g().GriForm_WDmp, 0.0f);
  }
  // Leaving clears the three references.
  s.h.OvAmp_GfmAct = 0;
  r.step();
  EXPECT_EQ(r.g().GriForm_HzDrp, 0.0f);
  EXPECT_EQ(r.g().GriForm_ThetaDrp, 0.0f);
  EXPECT_EQ(s.w.GriForm_VecLenDrp, 0.0f);
}

// The reference-rate damping: the first step takes the previous references
// as 0 (no damping term), and a constant reference lets h1 and h2 decay,
// so the damping term vanishes and the droop value remains.
TEST(QtxFastFreq, DampingOfAConstantReferenceDecaysToZero) {
  DroopRig r;
  QtxFastStep& s = r.s;
  s.b->par.GriForm_AcCtl_DrpAmpD = 50.0f, s.b->par.GriForm_AcCtl_DrpAmpQ = 2.0f;
  s.w.AmpGri_PsDQ[0] = 400.0f, s.w.AmpGri_PsDQ[1] = 100.0f;
  r.step();
  EXPECT_EQ(r.g().GriForm_WDmp, 0.0f);
  EXPECT_EQ(r.g().GriForm_VArDmp, 0.0f);
  for (int n = 0; n < 6000; ++n) r.step();
  EXPECT_NEAR(r.g().GriForm_WDmp, 0.0f, 1e-4);
  EXPECT_NEAR(r.g().GriForm_VArDmp, 0.0f, 1e-4);
  EXPECT_NEAR(r.g().GriForm_HzDrp, 400.0f * 0.002f, 1e-5);
  EXPECT_NEAR(s.w.GriForm_VecLenDrp, 100.0f * 0.05f, 1e-4);
}

// Inertia on the power error (mode 1): the integrator's recursion in single
// precision, the droop input the fed-back current minus its output; during
// a ride-through the power error is 0, so only the limiter terms move the
// integrator, and the references stay at their values from before.
TEST(QtxFastFreq, InertiaIntegratesThePowerErrorAndARideThroughFreezesIt) {
  DroopRig r;
  QtxFastStep& s = r.s;
  qtx_static_put<uint16_t>(kSt_GriForm_Frt_VolPsQCtrlEna, 0);
  s.b->par.GriForm_AcCtl_InertiaThetaMod = 1;
  s.w.In.AcCtl_AmpDSptIn = 300.0f;
  s.w.AmpGri_PsDQ[0] = 200.0f;
  s.gl.DLimP = 3.0f, s.gl.DLimI = 0.5f, s.w.GriForm_DcLimP = -1.0f, s.w.GriForm_DcLimI = 0.25f;
  const float* k = s.fx.DrpIn.Coef;
  float I = 0.0f;
  for (int n = 0; n < 200; ++n) {
    r.step();
    const float e = 300.0f - 200.0f;
    const float sum = -1.0f + 3.0f + k[3] * e + I;
    const float err = 200.0f - sum;
    ASSERT_NEAR(r.g().GriForm_ThetaErr, err, 1e-6f * std::fabs(sum) + 1e-6f) << n;
    ASSERT_NEAR(r.g().GriForm_HzDrp, err * k[0], 1e-6f * std::fabs(sum * k[0]) + 1e-7f) << n;
    I = I + 0.25f + 0.5f + k[5] * e;
  }
  const float hz = r.g().GriForm_HzDrp, th = r.g().GriForm_ThetaDrp, vl = s.w.GriForm_VecLenDrp;
  s.h.GriForm_FrtAct = 1;
  s.w.AmpGri_PsDQ[0] = 900.0f;
  for (int n = 0; n < 50; ++n) {
    const float before = s.w.GriForm_ThetaInt;
    r.step();
    ASSERT_FLOAT_EQ(s.w.GriForm_ThetaInt - before, 0.75f) << n;
    ASSERT_EQ(r.g().GriForm_HzDrp, hz);
    ASSERT_EQ(r.g().GriForm_ThetaDrp, th);
    ASSERT_EQ(s.w.GriForm_VecLenDrp, vl);
  }
  // Inertia off again: its error is 0 once, the droop is the pure one.
  s.h.GriForm_FrtAct = 0;
  s.b->par.GriForm_AcCtl_InertiaThetaMod = 0;
  r.step();
  EXPECT_EQ(r.g().GriForm_ThetaErr, 0.0f);
  EXPECT_NEAR(r.g().GriForm_HzDrp, (900.0f - 300.0f) * k[0], 1e-5);
}

// A phase current above 1.1 of the apparent current base starts the
// pre-freeze; it holds until 150 steps after the current fell. It stops
// the hold values without changing the outputs, so that a ride-through
// within those 150 steps freezes the references at their values from
// before the current rise.
TEST(QtxFastFreq, PreFreezeHoldsTheReferencesFromBeforeTheCurrentRise) {
  DroopRig r;
  QtxFastStep& s = r.s;
  qtx_static_put<uint16_t>(kSt_GriForm_Frt_VolPsQCtrlEna, 0);
  s.w.AmpGri_PsDQ[0] = 100.0f;
  for (int n = 0; n < 5; ++n) r.step();
  std::vector<uint16_t> pf;
  for (int n = 0; n < 200; ++n) {
    const bool big = n < 20;
    s.a.AmpSum_Abc[1] = big ? -1200.0f : 300.0f;
    s.w.AmpGri_PsDQ[0] = 100.0f + 10.0f * static_cast<float>(n);
    r.step();
    pf.push_back(r.g().GriForm_PreFrz);
    const float d = n == 0 ? 100.0f : 100.0f + 10.0f * static_cast<float>(n - 1);  // one step late
    ASSERT_NEAR(r.g().GriForm_HzDrp, d * 0.002f, 1e-5) << n;  // live
  }
  for (int n = 0; n < 20 + 150; ++n) ASSERT_EQ(pf[n], 1) << n;
  for (int n = 20 + 150; n < 200; ++n) ASSERT_EQ(pf[n], 0) << n;
  // Again, with a ride-through 100 steps after the fall.
  for (int n = 0; n < 120; ++n) {
    s.a.AmpSum_Abc[1] = n < 20 ? 1200.0f : 0.0f;
    s.w.AmpGri_PsDQ[0] = 100.0f + 10.0f * static_cast<float>(n);
    r.step();
  }
  s.h.GriForm_FrtAct = 1;
  r.step();
  EXPECT_FLOAT_EQ(r.g().GriForm_HzDrp, 2080.0f * 0.002f);  // the live value before the second rise
}

// The ride-through q voltage controller: x = -Vq/VolRtg on its first step,
// the dead zone, the clamp to +-HzOfsMax, the angle offset kTheta/max(kHz,
// 1) times it; both offsets 0 once the ride-through ends.
TEST(QtxFastFreq, RideThroughQVoltageControllerDeadZoneAndClamp) {
  struct Case {
    float vq, hz;
  } cases[] = {
      {0.0f, 0.0f},      // x 0
      {-20.0f, 0.25f},   // x 0.05 inside the dead zone 0.1: kp x
      {-80.0f, 1.5f},    // x 0.2: kp x + kdz (x - 0.1)
      {80.0f, -1.5f},    // mirrored
      {-400.0f, 2.0f},   // x 1: the clamp
  };
  for (const Case& c : cases) {
    DroopRig r;
    QtxFastStep& s = r.s;
    QtxParameters& p = s.b->par;
    p.GriForm_Frt_VolPsQCtlKp = 5.0f, p.GriForm_Frt_VolPsQCtlDZnKp = 5.0f;
    p.GriForm_Frt_VolPsQCtlDZn = 0.1f, p.GriForm_Frt_VolPsQCtlHzOfsMax = 2.0f;
    s.fx.DrpIn.Coef[0] = 0.5f;  // kHz below 1 divides by 1
    s.h.GriForm_FrtAct = 1;
    s.a.PllInvOut.VolPsDQRaw[1] = c.vq;
    r.step();
    EXPECT_NEAR(r.g().GriForm_FrtHzOfs, c.hz, 1e-5) << c.vq;
    EXPECT_NEAR(r.g().GriForm_FrtThetaOfs, c.hz * 0.004f, 1e-7) << c.vq;
    EXPECT_NEAR(r.g().GriForm_HzDrp, c.hz, 1e-5) << c.vq;  // the droop part is frozen at 0
    s.h.GriForm_FrtAct = 0;
    r.step();
    EXPECT_EQ(r.g().GriForm_FrtHzOfs, 0.0f);
    EXPECT_EQ(r.g().GriForm_FrtThetaOfs, 0.0f);
  }
}

// The DC-side voltage control on a direct call: Normal (DC mode 0), the
// block on through its second enable, the reference unfiltered, no
// high-dynamic detection, no ceiling, AmpRtg 1000.
struct DvRig : SectionRig {
  DvRig() {
    QtxFastHandOver& h = s.w.In;
    h.Dcs_LimEnaA = 0, h.Dcs_LimEnaB = 1;
    h.Dcs_FrtIn = 0, h.Dcs_HiDynEna = 0, h.GriMng_DcSta = 0, h.Dcs_SrcSel = 0;
    s.w.Dcs_PwrHiFlg = 0.0f;
    h.GriMng_DcMod = 0;
    h.DcsVol_RefFilCoef = 1.0f, h.DcsVol_Kp = 0.002f, h.DcsVol_Ki = 0.0001f;
    h.Dcs_HiDynWinSteps = 60.0;
    s.fx.DvIn.DcsVol_Kaw = 1.0f / 0.0021f;
    s.fx.DvIn.Dcs_HiDynRsThr = 100.0f;
    s.b->par.AmpRtg = 1000.0f;
    s.w.Hw_DclVolMax = 1150.0f;
    s.w.Dcs_AmpDSpt = 900.0f, s.w.Dcs_AmpDMinSpt = -900.0f;
    s.w.DcCtl_DclVolNotch = 700.0f, s.w.DcCtl_DclVolRef = 720.0f;
    s.w.DcCtl_DclVolLo = 650.0f, s.dbIn.Dcs_DclVolMaxSpt = 800.0f;
  }
  const QtxDcsVolWork& v() const { return s.fx.Dv; }
  void step() { QTX_DcsVolCtlStep(s); }
};

// Constant error e = 20 V: u_n = (kp e + n ki e) Vs up to the limit (the
// setpoint 900 A), the reference min(u, ceiling AmpRtg); at the limit the
// anti-windup holds the integrator where u - L = kaw-weighted error. A
// notch voltage of 0.5 V counts as 1 V.
TEST(QtxFastFreq, DcSideVoltageControllerMatchesItsDiscreteFormula) {
  DvRig r;
  QtxFastStep& s = r.s;
  const float e = 20.0f, vs = 700.0f, kp = 0.002f, ki = 0.0001f;
  float I = 0.0f;
  bool limited = false;
  for (int n = 0; n < 3000; ++n) {
    r.step();
    const float u = (kp * e + I) * vs;
    ASSERT_NEAR(r.v().DcsVol_CtlOut, u, 1e-5f * std::fabs(u) + 1e-4f) << n;
    ASSERT_NEAR(r.v().DcsVol_AmpD, std::min(u, 900.0f), 1e-5f * std::fabs(u) + 1e-4f) << n;
    ASSERT_NEAR(s.w.Dcs_AmpDRef, std::min(r.v().DcsVol_AmpD, 1000.0f), 1e-4f) << n;
    ASSERT_EQ(s.w.Dcs_AmpDRefTot, s.w.Dcs_AmpDRef);
    const float X = r.v().DcsVol_Excess;
    I = ki * (e - (1.0f / vs) * X * s.fx.DvIn.DcsVol_Kaw) + I;
    limited = limited || X > 0.0f;
  }
  EXPECT_TRUE(limited);
  EXPECT_NEAR(s.w.Dcs_AmpDRef, 900.0f, 1e-3);
  EXPECT_NEAR(r.v().DcsVol_Excess, e * vs * 0.0021f, 1e-2);  // the integrator at rest: e = X kaw / Vs
  EXPECT_EQ(s.w.DcsVol_LimFlag, 1);
  // The 14.125 block's stored reference and mode follow this one.
  EXPECT_EQ(s.dx.W.RefPrv, s.w.Dcs_AmpDRef);
  EXPECT_EQ(s.dx.W.ModePrv, 0);
  s.w.DcCtl_DclVolNotch = 0.5f;
  r.step();
  EXPECT_EQ(r.v().DcsVol_Meas, 1.0f);
  EXPECT_TRUE(std::isfinite(s.w.DcsVol_Int));
  // Off: the reference and the outputs are 0.
  s.w.In.Dcs_LimEnaB = 0;
  r.step();
  EXPECT_EQ(s.w.Dcs_AmpDRef, 0.0f);
  EXPECT_EQ(s.w.Dcs_AmpDRefTot, 0.0f);
  EXPECT_EQ(r.v().DcsVol_CtlOut, 0.0f);
}

}  // namespace
