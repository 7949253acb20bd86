// Task 3's grid-forming coefficients: the alpha-beta AC voltage controller
// with its virtual impedance and active damping filters and the harmonic
// current controllers (for task 1), the droops, inertia terms and current
// limiters of the fast task's grid-forming control, and the ride-through
// control and overcurrent limiter of task 1.
#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr float kTs0 = 0.00016666666f;
constexpr float kTs1 = 0.001f;
// Model constants: the orders and fixed phase compensations (rad) of the
// harmonic current controllers, the fixed voltage filter time of the
// limiters (s), the ride-through sub-function's enable and the fixed filter
// time of the overcurrent limiter (s).
constexpr float kAmpAB2Ord = 2.0f, kAmpAB4Ord = 4.0f, kAmpAB5Ord = 5.0f, kAmpAB7Ord = 7.0f;
constexpr float kAmpAB2Phs = 0.9948377f;   // 57 degrees
constexpr float kAmpAB4Phs = 1.2042772f;   // 69 degrees
constexpr float kAmpAB5Phs = 1.3089969f;   // 75 degrees
constexpr float kAmpAB7Phs = 1.5184364f;   // 87 degrees
constexpr float kGriForm_VolFilTmFix = 0.1f;
// The grid-forming current limitation's enable: a setting that no
// configuration key and no parameter set reaches; on (1), as a grid-forming
// inverter keeps its current within the limits.
constexpr int32_t kGriForm_AcCtl_AmpLimEna = 1;
constexpr uint16_t kGriForm_Frt_SubEna = 1;
constexpr float kGriForm_OvAmp_FilTmFix = 0.5f;
// Model constants of the ramps: the first current-limit gain set, the
// fixed voltage setpoint gradients (per second), the DC-link filter's time
// constants (s) and the DC ramp's fall gradient (per second).
constexpr float kAmpLimCtl_KpA = 0.001f, kAmpLimCtl_KiA = 0.2f;
constexpr float kGriForm_VolSptGraFix = 0.1f;
constexpr float kGriForm_VolSptGraRisFix = 0.15f;
constexpr float kDcLnk_FilTmFast = 0.005f, kDcLnk_FilTmSlow = 60.0f;
constexpr float kDcRmp_FalGra = 1.0f;

// The cosine in double of the widened value, rounded to single.
float cosf_d(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

QtxT3HarmCoef harm(float ord, float phs, float ki) {
  QtxT3HarmCoef h;
  h.AngStp = (6.2831855f * ord) * kTs0;
  h.KiTs = ki * kTs0;
  h.PhsOut = phs;
  h.PhsCos = cosf_d(phs);
  return h;
}

// V: the peak rated phase voltage, 1 when not above 1.
float volrtg_base(const QtxParameters& p) { return p.VolRtgPk > 1.0f ? p.VolRtgPk : 1.0f; }

// The floor of the inertia terms and the limiters' divisors.
float floor_1e9(float x) { return x > 1e-9f ? x : 1e-9f; }

}  // namespace

float QTX_T3AmpBase(float rating, float r) {
  const float s = rating > 1.0f ? rating : 1.0f;
  return ((s * 1000.0f) * 0.6666667f) * r;
}

void QTX_T3GfmAcVol(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmAcVol& a) {
  // 1. Active-damping filters.
  QTX_Pt1CoefPass(p.GriForm_Frt_ActDmpKpVirtImpFilTm, kTs0, 0.0f, &a.GriForm_Frt_ActDmpKpVirtImpCoef,
                  &a.GriForm_Frt_ActDmpKpVirtImpIni);
  QTX_Pt1Coef2Ts(p.GriForm_Frt_ActDmpBPFilTm, kTs0, 0.0f, &a.GriForm_Frt_ActDmpBPCoef, &a.GriForm_Frt_ActDmpBPTs,
                 &a.GriForm_Frt_ActDmpBPIni);
  // 2. The vector-length controller.
  QTX_T3GainSet(p.GriForm_AcCtl_VecLenCtlKp, p.GriForm_AcCtl_VecLenCtlKi, kTs0, a.GriForm_AcCtl_VecLenCtlGain);
  // 3. The resonant voltage term, grid-forming and ride-through test.
  a.GriForm_AcCtl_VolABAngStp = 0.0010471976f;
  a.FrtTest_AcCtl_VolABAngStp = 0.0010471976f;
  a.GriForm_AcCtl_VolABPhsOut = p.GriForm_AcCtl_VolABPhs;
  a.FrtTest_AcCtl_VolABPhsOut = p.GriForm_AcCtl_VolABPhs;
  a.GriForm_AcCtl_VolABPhsCos = cosf_d(p.GriForm_AcCtl_VolABPhs);
  a.FrtTest_AcCtl_VolABPhsCos = a.GriForm_AcCtl_VolABPhsCos;
  a.GriForm_AcCtl_VolABKiTs = p.GriForm_AcCtl_VolABKi * kTs0;
  a.FrtTest_AcCtl_VolABKiTs = p.FrtTest_AcCtl_VolABKi * kTs0;
  a.GriForm_AcCtl_VolABKdOut = p.GriForm_AcCtl_VolABKd;
  a.GriForm_AcCtl_VecLenCtlMaxOut = p.GriForm_AcCtl_VecLenCtlMax;
  // 4. The phase shift of the delay (ms) at rated frequency.
  a.GriForm_AcCtl_PhsAngDl = (0.0062831854f * p.HzRtg) * st.GriForm_AcCtl_PhsAngDlTm;
  a.GriForm_Frt_VirtImpKeCoef = QTX_Pt1Coef(p.GriForm_Frt_VirtImpKeFilTm, kTs0);
  // 5. The base admittance.
  const float r = 1.0f / volrtg_base(p);
  a.GriForm_AcCtl_AdmBase = QTX_T3AmpBase(p.VARtg, r) * r;
  // 6.
  QTX_Pt1CoefPass(p.Pll_Inv_VolDQFilTm, kTs0, 0.0f, &a.Pll_Inv_VolDQCoef, &a.Pll_Inv_VolDQIni);
  // 7. The harmonics' modes in grid-forming operation.
  a.GriForm_AcCtl_Harm2VolMod = p.GriForm_AcCtl_Harm2CtlMod == 1 ? 1 : 0;
  a.GriForm_AcCtl_Harm4VolMod = p.GriForm_AcCtl_Harm4CtlMod == 1 ? 1 : 0;
  a.GriForm_AcCtl_Harm5VolMod = p.GriForm_AcCtl_Harm5CtlMod == 1 ? 1 : 0;
  a.GriForm_AcCtl_Harm7VolMod = p.GriForm_AcCtl_Harm7CtlMod == 1 ? 1 : 0;
  a.GriForm_AcCtl_Harm0VolMod = p.GriForm_AcCtl_Harm0CtlMod == 1 ? 1 : 0;
  // 8. The harmonic current controllers.
  a.AcCtl_AmpAB2 = harm(kAmpAB2Ord, kAmpAB2Phs, p.AcCtl_AmpAB2ki);
  a.AcCtl_AmpAB4 = harm(kAmpAB4Ord, kAmpAB4Phs, p.AcCtl_AmpAB4ki);
  a.AcCtl_AmpAB5 = harm(kAmpAB5Ord, kAmpAB5Phs, p.AcCtl_AmpAB5ki);
  a.AcCtl_AmpAB7 = harm(kAmpAB7Ord, kAmpAB7Phs, p.AcCtl_AmpAB7ki);
  // 9. The DC-component controller.
  QTX_Pt1CoefPass(p.AcCtl_AmpAB0FilTm, kTs0, 0.0f, &a.AcCtl_AmpAB0Coef, &a.AcCtl_AmpAB0Ini);
  QTX_T3GainSet(p.AcCtl_AmpAB0kp, p.AcCtl_AmpAB0ki, kTs0, a.AcCtl_AmpAB0Gain);
}

void QTX_T3GfmDroop(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmDroop& d, QtxGriFormLimIn& lim,
                    QtxFastHandOverB& hb) {
  const float r = 1.0f / volrtg_base(p);
  const float iw = QTX_T3AmpBase(p.WRtg, r);
  const float ivar = QTX_T3AmpBase(p.VArRtg, r);
  const float iva = QTX_T3AmpBase(p.VARtg, r);
  lim.IbW = iw;
  lim.IbVar = ivar;
  lim.IbVa = iva;
  d.GriForm_AcCtl_VolRtgInv = r;
  // The droops per ampere; a droop of 0 is held at 1e-9 in magnitude where
  // it divides.
  const float D = p.GriForm_AcCtl_DrpHz / iw;
  const float E = (p.GriForm_AcCtl_DrpVol * p.VolRtgPk) / ivar;
  d.GriForm_AcCtl_DrpHzAmp = D;
  d.GriForm_AcCtl_DrpVolAmp = E;
  d.GriForm_AcCtl_DrpThetaAmp = p.GriForm_AcCtl_DrpTheta / iw;
  lim.ClampQ = std::fabs(iw / QTX_FloorMag(p.GriForm_AcCtl_DrpVol));
  lim.ClampD = p.GriForm_Ctl_HzOutLim / QTX_FloorMag(std::fabs(D));
  d.GriForm_AcCtl_DrpThetaDmpOut = p.GriForm_AcCtl_DrpThetaDmp < 0.0f ? 0.0f : p.GriForm_AcCtl_DrpThetaDmp;
  d.GriForm_AcCtl_DrpVolDmpOut = p.GriForm_AcCtl_DrpVolDmp < 0.0f ? 0.0f : p.GriForm_AcCtl_DrpVolDmp;
  // The inertia terms as per-step factors (the ratings as set).
  const float mt = (((((1.0f / p.WRtg) * p.GriForm_AcCtl_DrpThetaH) * p.VARtg) * 0.04f) *
                    std::fabs(p.GriForm_AcCtl_DrpHz)) *
                   std::fabs(p.GriForm_AcCtl_WSptScal);
  const float mv = (((((1.0f / p.VArRtg) * p.GriForm_AcCtl_DrpVolH) * p.VARtg) * 2.0f) *
                    std::fabs(p.GriForm_AcCtl_DrpVol)) *
                   std::fabs(p.GriForm_AcCtl_VArSptScal);
  d.GriForm_AcCtl_DrpThetaInrStp = (1.0f / floor_1e9(mt)) * kTs0;
  d.GriForm_AcCtl_DrpVolInrStp = (1.0f / floor_1e9(mv)) * kTs0;
  // The filters of the currents and the droop paths.
  d.GriForm_AmpDQCoef = QTX_Pt1Coef(p.GriForm_AmpDQFilTm, kTs0);
  lim.kAmp = QTX_Pt1Coef(p.GriForm_AcCtl_AmpDQFilTm, kTs0);
  QTX_Pt1CoefPass(p.GriForm_AcCtl_DrpAmpDFilTm, kTs0, 0.0f, &d.GriForm_AcCtl_DrpAmpDCoef, &d.GriForm_AcCtl_DrpAmpDIni);
  QTX_Pt1CoefPass(p.GriForm_AcCtl_DrpAmpD2FilTm, kTs0, 0.0f, &d.GriForm_AcCtl_DrpAmpD2Coef,
                  &d.GriForm_AcCtl_DrpAmpD2Ini);
  QTX_Pt1CoefPass(p.GriForm_AcCtl_DrpAmpQFilTm, kTs0, 0.0f, &d.GriForm_AcCtl_DrpAmpQCoef, &d.GriForm_AcCtl_DrpAmpQIni);
  QTX_Pt1CoefPass(p.GriForm_AcCtl_DrpAmpQ2FilTm, kTs0, 0.0f, &d.GriForm_AcCtl_DrpAmpQ2Coef,
                  &d.GriForm_AcCtl_DrpAmpQ2Ini);
  QTX_Pt1CoefPass(p.GriForm_AcCtl_DrpThetaFilTm, kTs0, 0.0f, &d.GriForm_AcCtl_DrpThetaCoef,
                  &d.GriForm_AcCtl_DrpThetaIni);
  d.GriForm_Frt_VolPsQCoef = QTX_Pt1Coef(p.GriForm_Frt_VolPsQFilTm, kTs0);
  d.GriForm_AcCtl_DrpSlowCoef = QTX_Pt1Coef(p.GriForm_AcCtl_DrpSlowFilTm, kTs0);
  QTX_Pt1CoefPass(st.GriForm_VolPsFilTm, kTs0, 1.0f, &lim.kVol, &d.GriForm_VolPsIni);
  QTX_Pt1CoefPass(kGriForm_VolFilTmFix, kTs0, 1.0f, &lim.kLim, &d.GriForm_VolFixIni);
  qtx_pair_put(d.GriForm_AcCtl_DrpEnaPair, static_cast<uint16_t>(p.GriForm_AcCtl_DrpEna == 1 ? 1 : 0));
  // The current limiters' two identical gain sets (the fast task keeps no
  // fourth value of the first).
  float g1[4];
  QTX_T3GainSet(p.GriForm_AcCtl_AmpDLimKp, p.GriForm_AcCtl_AmpDLimKi, kTs0, g1);
  lim.kpD = g1[0];
  lim.kiD = g1[1];
  lim.awD = g1[2];
  QTX_T3GainSet(p.GriForm_AcCtl_AmpDLimKp, p.GriForm_AcCtl_AmpDLimKi, kTs0, d.GriForm_AcCtl_AmpDLimGain2);
  d.GriForm_AcCtl_AmpPsDLim_Ki2FacOut = p.GriForm_AcCtl_AmpPsDLim_Ki2Fac;
  lim.ClampI2D = (kTs0 * p.GriForm_AcCtl_AmpPsDLim_I2RocofLim) / floor_1e9(-D);
  d.GriForm_AcCtl_AmpPsDLim_I2CtlDownGainOut = p.GriForm_AcCtl_AmpPsDLim_I2CtlDownGain;
  d.GriForm_AcCtl_AmpPsQLim_Ki2FacOut = p.GriForm_AcCtl_AmpPsQLim_Ki2Fac;
  lim.ClampI2Q = (kTs0 * p.GriForm_AcCtl_AmpPsQLim_I2GraLim) / floor_1e9(E);
  lim.DownQ = p.GriForm_AcCtl_AmpPsQLim_I2CtlDownGain;
  hb.GriForm_PriModVa = p.VADrtPriMod == 1 ? 1 : 0;
  hb.GriForm_PriModRel = p.GriForm_AcCtl_PriModPsRelEna == 1 ? 1 : 0;
  hb.GriForm_AcCtl_AmpLimEna = kGriForm_AcCtl_AmpLimEna == 1 ? 1 : 0;
}

void QTX_T3GfmFrt(const QtxParameters& p, const QtxT3CoefStatics& st, float sf_react, QtxT3GfmFrt& f) {
  // 1.-2. The resistance controller, the branch's enable and the current filter.
  QTX_T3GainSet(st.GriForm_Frt_AmpCtlRKp, st.GriForm_Frt_AmpCtlRKi, kTs1, f.GriForm_Frt_AmpCtlRGain);
  f.GriForm_Frt_CtlOn = p.GriForm_Frt_CtlEna == 1 ? 1 : 0;
  f.GriForm_Frt_AmpCtlCoef = QTX_Pt1Coef(p.GriForm_Frt_AmpCtlFilTm, kTs1);
  // 3.-4. The filter reactance per unit and the bases.
  const float V = volrtg_base(p);
  f.GriForm_Frt_SfReactNom = ((((sf_react * p.VARtg) * 1000.0f) * 0.6666667f) / V) / V;
  f.GriForm_Frt_OvAmpSecCoef = QTX_Pt1Coef(p.GriForm_OvAmp_AmpMaxNomSecFilTm, kTs1);
  const float r = 1.0f / V;
  const float iva = QTX_T3AmpBase(p.VARtg, r);
  const float iva_inv = 1.0f / iva;
  f.GriForm_Frt_VirtImpReactLo = p.GriForm_Frt_VirtImpReactMin <= p.GriForm_Frt_VirtImpReact
                                     ? p.GriForm_Frt_VirtImpReactMin
                                     : p.GriForm_Frt_VirtImpReact;
  // 5. The current controller, stored negated.
  float pass = 0.0f;
  float* n = f.GriForm_Frt_AmpCtlNegGain;
  QTX_PiGainDesignNeg(1.0f, p.GriForm_Frt_AmpCtlKp, p.GriForm_Frt_AmpCtlKi, 1.0f, 0.0f, 1.0f, kTs1, 0.0f, &n[0],
                      &n[1], &n[2], &n[3], &pass);
  // 6.
  f.GriForm_Frt_ImpBase = V * iva_inv;
  QTX_Pt1CoefPass(p.GriForm_Frt_VirtImpRisFilTm, kTs1, p.GriForm_Frt_VirtImpRisInit, &f.GriForm_Frt_VirtImpRisCoef,
                  &f.GriForm_Frt_VirtImpRisIni);
  // 7. The vector-length controller, the pairs and the stores.
  QTX_T3GainSet(p.GriForm_Frt_VecLenCtlKp, p.GriForm_Frt_VecLenCtlKi, kTs1, f.GriForm_Frt_VecLenCtlGain);
  qtx_pair_put(f.GriForm_Frt_ModPair, p.GriForm_Frt_Mod);
  f.GriForm_Frt_AmpBaseVA = iva;
  f.GriForm_Frt_AmpBaseVAInv = iva_inv;
  f.GriForm_Frt_VolRtgInv = r;
  qtx_pair_put(f.GriForm_Frt_SubEnaPair, kGriForm_Frt_SubEna);
  f.GriForm_Frt_VecLenCtlIni = 2.0f;
  f.GriForm_Frt_AmpCtlIni = 0.0f;
  f.GriForm_Frt_AmpCtlPsQSptOut = st.GriForm_Frt_AmpCtlPsQSpt;
  f.GriForm_Frt_VirtImpReactOut = p.GriForm_Frt_VirtImpReact;
  f.GriForm_Frt_VirtImpRisOut = p.GriForm_Frt_VirtImpRis;
  // 8. The overcurrent limiter; a rated current of 0 is held at 1e-9 where
  // the limit divides.
  QTX_Pt1CoefPass(p.GriForm_OvAmp_AmpMaxNomSecFilTm, kTs1, 0.0f, &f.GriForm_OvAmp_SecCoef, &f.GriForm_OvAmp_SecIni);
  const float pk = p.AmpRtg * 1.4142135f;
  f.GriForm_OvAmp_AmpMax = pk <= iva ? pk : iva;
  f.GriForm_OvAmp_AmpMaxInv = 1.0f / QTX_FloorMag(f.GriForm_OvAmp_AmpMax);
  f.GriForm_OvAmp_AmpBaseVAr = QTX_T3AmpBase(p.VArRtg, r);
  f.GriForm_OvAmp_AmpBaseW = QTX_T3AmpBase(p.WRtg, r);
  f.GriForm_OvAmp_FixCoef = QTX_Pt1Coef(kGriForm_OvAmp_FilTmFix, kTs1);
  QTX_Pt1CoefPass(st.GriForm_VolPsFilTm, kTs1, 1.0f, &f.GriForm_OvAmp_VolPsCoef, &f.GriForm_OvAmp_VolPsIni);
  // 10. (9., the voltage setpoint's limits, follows in the step.)
  f.GriForm_VolPsCoefT1 = QTX_Pt1Coef(st.GriForm_VolPsFilTm, kTs1);
}

void QTX_T3GfmRamps(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3GfmRamp& m, QtxFastHandOverB& hb,
                    QtxFastHandOver& in) {
  // 1. The current-magnitude limit controller's three gain sets.
  QTX_T3GainSet(kAmpLimCtl_KpA, kAmpLimCtl_KiA, kTs0, m.AmpLimCtl_GainA);
  QTX_T3GainSet(p.AmpLimCtl_KpB, p.AmpLimCtl_KiB, kTs0, m.AmpLimCtl_GainB);
  QTX_T3GainSet(p.AmpLimCtl_KpC, p.AmpLimCtl_KiC, kTs0, m.AmpLimCtl_GainC);
  // 2. The five voltage setpoint ramps; the fast task takes the enables
  // from the pairs' slots.
  const float rise[5] = {kGriForm_VolSptGraFix, kGriForm_VolSptGraRisFix, 10.0f, p.GriForm_VolSptGra,
                         p.GriForm_VolSptGraAlt};
  const float fall[5] = {kGriForm_VolSptGraFix, kGriForm_VolSptGraFix, 10.0f, p.GriForm_VolSptGra,
                         p.GriForm_VolSptGraAlt};
  for (int k = 0; k < 5; ++k) {
    uint16_t re = 0, fe = 0;
    QTX_LimPairScaleEna(1, rise[k], 1, fall[k], p.VolRtgPk, kTs0, &re, &hb.VecLenRiseLimSet[k], &fe,
                        &hb.VecLenFallLimSet[k]);
    qtx_pair_put(m.GriForm_VolSptRisEnaPair[k], re);
    qtx_pair_put(m.GriForm_VolSptFalEnaPair[k], fe);
    hb.VecLenRiseEnaSet[k] = re;
    hb.VecLenFallEnaSet[k] = fe;
  }
  // 3. The D-current setpoint filter.
  in.AcCtl_AmpDSptFilCoef = QTX_Pt1Coef(st.AcCtl_AmpDSptFilTm, kTs0);
  // 4.-5. Written only while the fast task's functions are active.
  if (m.DcLnk_Active != 0) {
    QTX_Pt1CoefPass(kDcLnk_FilTmFast, kTs0, 0.0f, &m.DcLnk_FilFastCoef, &m.DcLnk_FilFastIni);
    QTX_Pt1CoefPass(kDcLnk_FilTmSlow, kTs0, 0.0f, &m.DcLnk_FilSlowCoef, &m.DcLnk_FilSlowIni);
  }
  if (m.DcRmp_Active != 0 && m.DcRmp_SubActive != 0)
    QTX_LimPairScaleEna(0, 0.0f, 1, kDcRmp_FalGra, 1.0f, kTs0, &m.DcRmp_RisEna, &m.DcRmp_Ris, &m.DcRmp_FalEna,
                        &m.DcRmp_Fal);
}

}  // namespace korva
