// The grid-forming droop, inertia and ride-through frequency control and
// the DC-link voltage control of the DC side on direct calls of their
// sections: the droop and inertia recursions, the freeze and pre-freeze,
// the ride-through q voltage controller, the DC-side PI, its source chart,
// the high-dynamic window, the current ceiling, the over-voltage
// correction and the high-pass injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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
    t3.GriForm_AcCtl_DrpHzAmp = 0.002f, t3.GriForm_AcCtl_DrpVolAmp = 0.05f, t3.GriForm_AcCtl_DrpThetaAmp = 0.004f;
    t3.GriForm_AcCtl_DrpThetaDmpOut = 0.5f, t3.GriForm_AcCtl_DrpVolDmpOut = 0.25f;
    t3.GriForm_AcCtl_DrpThetaInrStp = 0.01f, t3.GriForm_AcCtl_DrpVolInrStp = 0.02f;
    t3.GriForm_AcCtl_DrpAmpDCoef = 0.1f, t3.GriForm_AcCtl_DrpAmpD2Coef = 0.2f;
    t3.GriForm_AcCtl_DrpAmpQCoef = 0.1f, t3.GriForm_AcCtl_DrpAmpQ2Coef = 0.2f, t3.GriForm_AcCtl_DrpThetaCoef = 1.0f;
    t3.GriForm_AcCtl_DrpSlowCoef = 0.0f, t3.GriForm_AmpDQCoef = 1.0f, t3.GriForm_Frt_VolPsQCoef = 1.0f;
    s.glIn.IbVa = 1000.0f;
    s.a.PllInvOut.VolMagNom = 1.0f;
  }
  QtxT3GfmDroop t3{};  // task 3's coefficients
  const QtxGfmDroopWork& g() const { return s.fx.Drp; }
  void step() {
    qtx_t3coef_put(s.b, offsetof(QtxTask3CoefExt, Drp), t3);
    QTX_GriFormDroopStep(s);
  }
};

// Pure droop (no inertia): Hz = (d - WRef) kHz with WRef the scaled
// setpoint plus both limiters' outputs, the vector length (q - VArRef) kVol
// plus its offset, the angle the filtered droop input times kTheta plus
// its offset; the currents enter one step late through their filter
// (d_n = x + (d_0 - x)(1 - kI)^(n-1) after a step of the input).
TEST(QtxFastFreq, PureDroopFollowsTheCurrentFilterAndTheLimiterTerms) {
  DroopRig r;
  QtxFastStep& s = r.s;
  r.t3.GriForm_AmpDQCoef = 0.25f;
  r.t3.GriForm_AcCtl_DrpThetaCoef = 0.5f;  // the angle filter
  s.fx.DrpIn.GriForm_AcCtl_DrpThetaOfs = 0.01f, s.fx.DrpIn.GriForm_AcCtl_DrpVolOfs = 2.0f;
  s.w.In.AcCtl_AmpDSptIn = 300.0f, s.h.AcCtl_AmpQSptIn = -50.0f;
  s.gl.DLimOut = 20.0f, s.w.GriForm_DcLimOut = -5.0f, s.gl.QLimOut = 7.0f;
  s.w.AmpGri_PsDQ[0] = 100.0f, s.w.AmpGri_PsDQ[1] = 40.0f;
  const float k[3] = {0.002f, 0.05f, 0.004f};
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

// Task 3's coefficients act through their slow filters: the first step
// takes the value, a change then arrives as k_n = k1 + (k0 - k1)(1 - kPar)^n.
TEST(QtxFastFreq, CoefficientsFollowTheirSlowFilters) {
  DroopRig r;
  QtxFastStep& s = r.s;
  r.t3.GriForm_AcCtl_DrpSlowCoef = 0.25f;
  s.w.AmpGri_PsDQ[0] = 1000.0f;
  r.step();
  EXPECT_FLOAT_EQ(r.g().GriForm_HzDrp, 1000.0f * 0.002f);
  r.t3.GriForm_AcCtl_DrpHzAmp = 0.004f;
  for (int n = 1; n < 30; ++n) {
    r.step();
    ASSERT_NEAR(r.g().GriForm_HzDrp, 1000.0 * (0.004 - 0.002 * std::pow(0.75, n)), 1e-5) << n;
  }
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
  const float k[6] = {0.002f, 0.05f, 0.004f, 0.5f, 0.25f, 0.01f};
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
    r.t3.GriForm_AcCtl_DrpHzAmp = 0.5f;  // kHz below 1 divides by 1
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
    s.b->par.AmpRtgPk = std::sqrt(2.0f) * 1000.0f;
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

// The source chart over a sequence of DC modes, selectors and setpoints:
// Normal takes the setpoint, its lower bound and the reference; in DC mode
// 5 a positive setpoint holds the lower DC bound with currents down to
// -200 A (Pos), a negative one the upper voltage with currents up to
// +200 A (Neg), a setpoint of exactly 0 keeps the sub-state, selector 1
// keeps the reference inside the band (Sel1, high-dynamic mode 1 on its
// entry only); leaving mode 5 goes back to Normal.
TEST(QtxFastFreq, SourceChartFollowsTheSetpointSignInModeFive) {
  DvRig r;
  QtxFastStep& s = r.s;
  s.w.Dcs_AmpDMinSpt = -100.0f;
  struct Row {
    int32_t mod;
    uint16_t sel;
    float amp, vref;
    uint8_t top, sub;
    float dmax, dmin, volRef;
    uint16_t limSel, hiDyn;
  } rows[] = {
      {0, 0, 300.0f, 720.0f, 2, 0, 300.0f, -100.0f, 720.0f, 0, 0},   // Normal
      {5, 0, 300.0f, 720.0f, 1, 2, 300.0f, -200.0f, 650.0f, 3, 0},   // Pos
      {5, 0, 0.0f, 720.0f, 1, 2, 0.0f, -200.0f, 650.0f, 3, 0},       // 0 keeps Pos
      {5, 0, -300.0f, 720.0f, 1, 1, 200.0f, -100.0f, 800.0f, 3, 2},  // Neg, a fall by 300 A
      {5, 0, 0.0f, 720.0f, 1, 1, 200.0f, -100.0f, 800.0f, 3, 0},     // 0 keeps Neg
      {5, 1, 0.0f, 720.0f, 1, 3, 0.0f, -100.0f, 720.0f, 0, 1},       // Sel1's entry
      {5, 1, 0.0f, 900.0f, 1, 3, 0.0f, -100.0f, 800.0f, 2, 0},       // above the band
      {5, 1, 0.0f, 600.0f, 1, 3, 0.0f, -100.0f, 650.0f, 1, 0},       // below it
      {5, 0, -50.0f, 720.0f, 1, 1, 200.0f, -100.0f, 800.0f, 3, 2},   // Neg from Sel1
      {6, 0, -50.0f, 720.0f, 2, 0, -50.0f, -100.0f, 720.0f, 0, 0},   // Normal again
  };
  int i = 0;
  for (const Row& w : rows) {
    s.w.In.GriMng_DcMod = w.mod, s.w.In.Dcs_SrcSel = w.sel;
    s.w.Dcs_AmpDSpt = w.amp, s.w.DcCtl_DclVolRef = w.vref;
    r.step();
    const QtxDcsVolWork& v = r.v();
    EXPECT_EQ(v.SrcChart, 16 | w.top | (w.sub << 2)) << i;
    EXPECT_EQ(v.DcsSrc_AmpDMax, w.dmax) << i;
    EXPECT_EQ(v.DcsSrc_AmpDMin, w.dmin) << i;
    EXPECT_EQ(v.DcsSrc_VolRef, w.volRef) << i;
    EXPECT_EQ(s.w.DcsSrc_VolLimSel, w.limSel) << i;
    EXPECT_EQ(v.DcsSrc_HiDynMod, w.hiDyn) << i;
    ++i;
  }
}

// A setpoint rise of 150 A (threshold 100 A) in a 60-step window: the
// window counts 0..59 and restarts after a step without counting, so the
// rise at step 10 is seen from step 11 on, until the window's restart at
// step 60; the hold then keeps the mode for 59 more steps: high-dynamic
// mode 2 on steps 11-119 (by hand), with the ride-through delay set mode 1
// instead, without the enable mode 0. In the mode the controller's
// integrator is the feed-forward current (0.95 of the setpoint) and the
// reference is unfiltered.
TEST(QtxFastFreq, HighDynamicModeHoldsForTheWindowAfterARise) {
  for (int variant = 0; variant < 3; ++variant) {
    DvRig r;
    QtxFastStep& s = r.s;
    s.w.In.Dcs_HiDynEna = variant < 2 ? 1 : 0;
    s.w.In.Dcs_FrtIn = variant == 1 ? 1 : 0;
    s.w.In.DcsVol_RefFilCoef = 0.01f;
    s.w.Dcs_AmpDSpt = 0.0f;
    s.w.DcCtl_DclVolRef = 690.0f;
    const uint16_t on = variant == 0 ? 2 : (variant == 1 ? 1 : 0);
    for (int n = 0; n < 200; ++n) {
      if (n == 10) s.w.Dcs_AmpDSpt = 150.0f;
      r.step();
      ASSERT_EQ(r.v().DcsSrc_HiDynMod, n >= 11 && n <= 119 ? on : 0) << variant << " " << n;
      if (n == 50 && variant == 0) {
        // The feed-forward of mode 2 with the enable: the default factor
        // 0.95 of the setpoint (the selector's default 1).
        EXPECT_FLOAT_EQ(s.w.DcsVol_Int, 0.95f * 150.0f / 700.0f);
        EXPECT_EQ(s.w.DcsVol_RefFil, 690.0f);
        EXPECT_EQ(s.w.DcsVol_KiBoost, 1);
      }
    }
  }
}

// The current ceiling: idle at the rated peak current on activation (it
// bounds the d current, a peak value), tracking from the
// next step at the controller's output; a rise of the output lets the
// reference follow the ceiling's step of 2 A per call until the output is
// reached, the ceiling stopping 0.02 AmpRtg - step above it; 9001 calls
// later it falls back to 0.01 AmpRtg above the output. A step below 0.001
// grows 1000-fold on every 1001st call.
TEST(QtxFastFreq, CurrentCeilingRisesByItsStepAndFallsBackWhenIdle) {
  DvRig r;
  QtxFastStep& s = r.s;
  s.b->par.AmpRtg = 2000.0f;
  s.b->par.AmpRtgPk = std::sqrt(2.0f) * 2000.0f;
  s.fx.DvIn.Dcs_AmpEnaC = 1;
  s.fx.DvIn.DcsAmp_CeilStep = 2.0f;
  s.w.In.DcsAmp_CeilCntLim = 100000;
  s.w.In.DcsVol_Kp = 1.0f, s.w.In.DcsVol_Ki = 0.0f;
  s.w.Dcs_AmpDSpt = 4000.0f;
  s.w.DcCtl_DclVolNotch = 512.0f, s.w.DcCtl_DclVolRef = 513.0f;  // output 512 A
  const auto ceil = [&] { return qtx_work_get<float>(s.b, kW_DcsAmp_Ceil); };
  r.step();
  EXPECT_EQ(ceil(), std::sqrt(2.0f) * 2000.0f);
  r.step();
  EXPECT_EQ(ceil(), 512.0f);
  r.step();
  EXPECT_EQ(ceil(), 514.0f);
  s.w.DcCtl_DclVolRef = 514.0f;  // output 1024 A
  for (int k = 0; k < 300; ++k) {
    r.step();
    ASSERT_EQ(s.w.Dcs_AmpDRef, std::min(516.0f + 2.0f * static_cast<float>(k), 1024.0f)) << k;
  }
  EXPECT_EQ(ceil(), 1062.0f);
  int n = 0;
  while (ceil() == 1062.0f && n < 20000) {
    r.step();
    ++n;
  }
  EXPECT_EQ(ceil(), 1044.0f);
  // 1062 was reached on the call k = 273 of the loop above: 26 calls in
  // it, then 9001 - 26 calls here.
  EXPECT_EQ(n, 9001 - 26);
  s.fx.DvIn.DcsAmp_CeilStep = 0.0005f;
  const float c0 = ceil();
  for (int k = 0; k < 3003; ++k) r.step();
  EXPECT_FLOAT_EQ(ceil(), c0 + 1.5f);
}

// The over-voltage correction in DC mode 6 (from the chart's second call):
// 0 until the DC-link voltage exceeds the reference by more than
// DcVolSptOfsNoPv + 15 V, then Kp times the excess; it raises the upper
// limit by itself and the lower one by 0.7 of it, at most to 0.
TEST(QtxFastFreq, OverVoltageCorrectionStartsBeyondTheOffset) {
  struct Case {
    float vref;
    uint16_t brgMod;
    float corr;
  } cases[] = {{670.0f, 0, 0.0f}, {650.0f, 0, 20.0f}, {600.0f, 1, 120.0f}, {600.0f, 2, 0.0f}};
  for (const Case& c : cases) {
    DvRig r;
    QtxFastStep& s = r.s;
    s.b->par.Dcs_OvVolCtlKp = 2.0f;
    s.w.In.GriMng_DcMod = 6, s.w.In.Dcs_BrgMod = c.brgMod, s.w.In.Dcs_BrgNoMod2 = 0;
    s.w.DcCtl_DclVolRef = c.vref;
    s.w.Dcs_AmpDMinSpt = -100.0f;
    r.step();
    EXPECT_EQ(r.v().DcsVol_OvCorr, 0.0f);
    r.step();
    EXPECT_FLOAT_EQ(r.v().DcsVol_OvCorr, c.corr) << c.vref;
    EXPECT_FLOAT_EQ(r.v().DcsVol_AmpMax, 900.0f + c.corr) << c.vref;
    EXPECT_FLOAT_EQ(r.v().DcsVol_AmpMin, c.corr > 0.0f ? std::min(-100.0f + 0.7f * c.corr, 0.0f) : -100.0f);
  }
}

// The high-pass injection's first step (h2 0): the total excess X times
// the current factor of |Lc|/AmpRtg (1 up to 0.05, 0 from 0.1); an AmpRtg
// of 0 caps the reference at a 0 ceiling and divides by its floor: finite.
TEST(QtxFastFreq, HighPassInjectionByTheLimitInForce) {
  struct Case {
    float rtg, amp, kp, inj;
  } cases[] = {
      {0.0f, 900.0f, 0.002f, 28.0f},       // output 28 A, ceiling 0: X 28, Lc 0
      {1000.0f, 2000.0f, 0.1f, 0.0f},      // output 1400 A, ceiling 1000: Lc/AmpRtg 1
      {1000.0f, 75.0f, 0.1f, 0.5f * 1325.0f},  // limited at 75 A: Lc/AmpRtg 0.075
  };
  for (const Case& c : cases) {
    DvRig r;
    QtxFastStep& s = r.s;
    s.b->par.AmpRtg = c.rtg;
    s.b->par.AmpRtgPk = std::sqrt(2.0f) * c.rtg;
    s.b->par.DcCtl_DclHpVolFacEna = 2;
    qtx_static_put<float>(kSt_DcCtl_DclHpAmpFacRef1, 0.05f);
    qtx_static_put<float>(kSt_DcCtl_DclHpAmpFacRef2, 0.1f);
    s.fx.DvIn.Dcs_HpEna = 1;
    s.w.Dcs_AmpDSpt = c.amp;
    s.w.In.DcsVol_Kp = c.kp;
    r.step();
    EXPECT_TRUE(std::isfinite(s.w.DcsHp_Inj)) << c.rtg;
    EXPECT_NEAR(s.w.DcsHp_Inj, c.inj, 1e-3f * c.inj + 1e-4f) << c.amp;
    EXPECT_FLOAT_EQ(s.w.Dcs_AmpDRefTot, s.w.Dcs_AmpDRef + c.inj) << c.amp;
  }
}

// Seeded random inputs, 10^6 steps with the modes, selectors and enables
// switching: every value finite, the limited output inside its limits, the
// reference not above the ceiling, the modes in their ranges.
TEST(QtxFastFreq, DcSideVoltageControlRandomInputsStayInTheirLimits) {
  DvRig r;
  QtxFastStep& s = r.s;
  s.fx.DvIn.Dcs_AmpEnaC = 1, s.fx.DvIn.Dcs_HpEna = 1, s.fx.DvIn.DcsAmp_CeilStep = 0.5f;
  s.w.In.DcsAmp_CeilCntLim = 500;
  s.w.DcsHp_FilCoef = 0.01f;
  s.fx.DvIn.DcsVol_FfB = 10.0f, s.fx.DvIn.DcsVol_FfGainB = 0.01f;
  s.b->par.Dcs_OvVolCtlKp = 1.0f;
  uint32_t x = 777u;
  auto rnd = [&x](float lo, float hi) {
    x = x * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
  };
  static constexpr int32_t kMods[] = {0, 5, 6};
  for (int n = 0; n < 1000000; ++n) {
    if (n % 40 == 0) {
      QtxFastHandOver& h = s.w.In;
      h.Dcs_LimEnaB = n % 7000 < 6500;
      h.GriMng_DcMod = kMods[n / 40 % 3];
      h.Dcs_SrcSel = static_cast<uint16_t>(n / 120 % 2);
      h.Dcs_HiDynEna = n % 900 < 600, h.Dcs_FrtIn = n % 1300 < 200, h.GriMng_DcSta = n % 1700 < 100 ? 2 : 0;
      h.Dcs_BrgMod = static_cast<uint16_t>(n / 40 % 3);
      s.w.Dcs_AmpDSpt = rnd(-1500, 1500), s.w.Dcs_AmpDMinSpt = rnd(-1500, 0);
      s.w.DcCtl_DclVolNotch = n % 3000 < 100 ? 0.0f : rnd(0, 1200);
      s.w.DcCtl_DclVolRef = rnd(500, 900), s.w.DcCtl_DclVolLo = rnd(400, 800);
      s.dbIn.Dcs_DclVolMaxSpt = rnd(600, 1000);
      s.w.Dcs_PwrHiFlg = n % 2100 < 100 ? 1.0f : 0.0f;
    }
    r.step();
    const QtxDcsVolWork& v = r.v();
    if (!s.w.In.Dcs_LimEnaB) continue;
    const float vals[] = {s.w.Dcs_AmpDRef, s.w.Dcs_AmpDRefTot, s.w.DcsVol_Int, s.w.DcsVol_RefFil, s.w.DcsHp_Inj,
                          v.DcsVol_Ff, v.HpFil[0], v.HpFil[1], qtx_work_get<float>(s.b, kW_DcsAmp_Ceil)};
    for (float f : vals) ASSERT_TRUE(std::isfinite(f)) << n;
    if (v.DcsVol_AmpMin <= v.DcsVol_AmpMax) {
      ASSERT_TRUE(v.DcsVol_AmpD >= v.DcsVol_AmpMin && v.DcsVol_AmpD <= v.DcsVol_AmpMax) << n;
    }
    ASSERT_LE(s.w.Dcs_AmpDRef, qtx_work_get<float>(s.b, kW_DcsAmp_Ceil)) << n;
    ASSERT_LE(v.DcsSrc_HiDynMod, 2) << n;
    ASSERT_LE(s.w.DcsSrc_VolLimSel, 3) << n;
  }
}

// The restored-state check: the frequency-control extension's charts with
// stray bits or states beyond their last restart; valid words stay.
TEST(QtxFastFreq, RestoreCheckResetsTheDroopAndDcSideCharts) {
  struct Case {
    uint32_t odWord;
    uint8_t lim, ceil, src;
    const char* log;
  } cases[] = {
      {7, 0x07, 0x06, 0x1D, ""},  // On, Limited, Idle, Mode5/Sel1: kept
      {0, 0x00, 0x00, 0x00, ""},  // not started: kept
      {8, 0x08, 0x07, 0x1E,
       "Restored state out of range: GriForm_PreFrzChart 8, reset\n"
       "Restored state out of range: Dcs_LimHoldChart 8, reset\n"
       "Restored state out of range: Dcs_FrtDlyChart 8, reset\n"
       "Restored state out of range: DcsVol_OvChart 8, reset\n"
       "Restored state out of range: DcsVol_KiBoostChart 8, reset\n"
       "Restored state out of range: DcsVol_LimChart 8, reset\n"
       "Restored state out of range: DcsAmp_CeilChart 7, reset\n"
       "Restored state out of range: DcsSrc_Chart 30, reset\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    QtxFastFreqExt fx = qtx_fastfreq_get(h.b());
    for (QtxOffDelayChart* od : {&fx.Drp.PreFrzChart, &fx.Dv.LimHoldChart, &fx.Dv.FrtDlyChart, &fx.Dv.OvChart,
                                 &fx.Dv.KiBoostChart})
      od->Word = c.odWord;
    fx.Dv.LimChart = c.lim, fx.Dv.CeilChart = c.ceil, fx.Dv.SrcChart = c.src;
    qtx_fastfreq_put(h.b(), fx);
    Console con;
    QTX_RestoreCheckFast(h.b());
    EXPECT_EQ(con.text, c.log);
    const bool reset = !con.text.empty();
    const QtxFastFreqExt after = qtx_fastfreq_get(h.b());
    EXPECT_EQ(after.Drp.PreFrzChart.Word, reset ? 0u : c.odWord);
    EXPECT_EQ(after.Dv.LimChart, reset ? 0 : c.lim);
    EXPECT_EQ(after.Dv.CeilChart, reset ? 0 : c.ceil);
    EXPECT_EQ(after.Dv.SrcChart, reset ? 0 : c.src);
  }
}

}  // namespace
