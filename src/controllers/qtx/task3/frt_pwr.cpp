// Task 3's values of task 1's ride-through functions (current limits and
// ramps, times in task-1 steps, the reference voltage's band and filters,
// the reactive-current curves for dips and rises) and of its active and
// reactive power setpoint paths (filters, ramps, bounds, the sign-change
// band, the start and reconnection ramps).
#include <algorithm>
#include <cmath>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_numeric.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr float kTs1 = 0.001f;
// Model constants of the ride-through values: the alternative D limit, the
// reference voltage's band (per unit) and the tracking chart's threshold
// (task-1 steps).
constexpr float kFrt_AmpDLimAlt = 0.05f;
constexpr float kFrt_VolRefMax = 1.08f;
constexpr float kFrt_VolRefMin = 0.92f;
constexpr int32_t kFrt_RefTrkStp = 40000;
// The curves' end points: -1 and 3, moved by 1e-5 once, twice and three
// times in single precision.
constexpr float kLoEnd1 = -1.0f - 1e-5f;
constexpr float kLoEnd2 = kLoEnd1 - 1e-5f;
constexpr float kLoEnd3 = kLoEnd2 - 1e-5f;
constexpr float kHiEnd1 = 3.0f + 1e-5f;
constexpr float kHiEnd2 = kHiEnd1 + 1e-5f;
constexpr float kHiEnd3 = kHiEnd2 + 1e-5f;
// Model constants of the power paths: the active-power rate limiter's
// gradient (per unit of WRtg per second) and the sign-change holds (task-1
// steps).
constexpr float kWGraNomFac = 0.2f;
constexpr float kWSgnHoldStp = 5000.0f;
constexpr float kVArSgnHoldStp = 5000.0f;
// The correction of the active-power ramps over the gradient.
constexpr float kWGraCorrBp[8] = {0.0001f, 0.001f, 0.01f, 0.1f, 0.5f, 1.0f, 2.0f, 10.0f};
constexpr float kWGraCorrFac[8] = {0.98f, 0.975f, 0.97f, 0.955f, 0.945f, 0.939f, 0.925f, 0.9f};

// Model constants of the frequency-watt values: the time constant of the
// over-frequency output filter (its parameter field is left at 0 by every
// set-up step) and the curves' sentinels, 40 Hz and 70 Hz moved by 0.0001
// (the battery and under-frequency curves) or 0.001 (the over-frequency
// curve) once, twice and three times in single precision.
constexpr float kWCtlHz_WFilTm = 0.0f;
constexpr float kHz40[4] = {40.0f, 40.0f - 0.0001f, (40.0f - 0.0001f) - 0.0001f,
                            ((40.0f - 0.0001f) - 0.0001f) - 0.0001f};
constexpr float kHz70[4] = {70.0f, 70.0f + 0.0001f, (70.0f + 0.0001f) + 0.0001f,
                            ((70.0f + 0.0001f) + 0.0001f) + 0.0001f};
constexpr float kHz70B[3] = {70.0f, 70.0f + 0.001f, (70.0f + 0.001f) + 0.001f};

// Model constants of the auxiliary values: the anti-islanding slow filter
// and the grid-voltage filter (s), and the auxiliary controller's
// proportional gain (its parameter field is left at 0 by every set-up
// step).
constexpr float kAid_SlowFilTm = 2.5f;
constexpr float kGriVolFilTm = 0.04f;
constexpr float kAuxPi_Kp = 0.0f;
constexpr float kTs0 = 0.00016666666f;
// The power-factor curve's end points: 1 plus 1e-5 once to four times.
constexpr float kPfEnd[5] = {1.0f, 1.0f + 1e-5f, (1.0f + 1e-5f) + 1e-5f, ((1.0f + 1e-5f) + 1e-5f) + 1e-5f,
                             (((1.0f + 1e-5f) + 1e-5f) + 1e-5f) + 1e-5f};

// A power factor held to [-1, 1], a negative one stored as pf + 2.
float pf_code(float pf) {
  float c = pf > 1.0f ? 1.0f : (-1.0f > pf ? -1.0f : pf);
  if (c < 0.0f) c = c + 2.0f;
  return c;
}

// The reactive-power rate limiter's gradient (per unit of VARtg per
// second) and the volt-var curve's end points beyond 2 and below 0.
constexpr float kVArGraNomFac = 0.2f;
constexpr float kVvHi[3] = {2.00001f, 2.00002f, 2.00003f};
constexpr float kVvLo[3] = {-0.00001f, -0.00002f, -0.00003f};

// Model constants of the power control: its gradients (per unit of VARtg
// per second) and fixed filter times (s). The auxiliary term's mode and
// gain and the impedance adaptation's unit count are fields that no set-up
// step gives a value of its own (mode 1, gain 0, count 0).
constexpr float kPwrCtl_GraNomFacPos = 0.5f, kPwrCtl_GraNomFacNeg = 0.5f;
constexpr float kPwrCtl_VolDQFilTmFix = 0.03f, kPwrCtl_FilTmFix = 0.1f;
constexpr int32_t kCtl_AuxFilMod = 1;
constexpr float kCtl_AuxFilGain = 0.0f;
constexpr uint16_t kCtl_ImpAdptUnitCnt = 0;

float clamp_to(float x, float lo, float hi) { return x > hi ? hi : (x < lo ? lo : x); }
float sqrt_d(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// A time in s as task-1 steps, held to the unsigned range.
uint32_t steps_of(float t) { return QTX_SatCast<uint32_t>(static_cast<double>(t * 1000.0f)); }

}  // namespace

float QTX_T3WGraCorr(float gra_corr, float gra) { return QTX_T3GraCorr(gra_corr, gra, kWGraCorrBp, kWGraCorrFac); }

void QTX_T3FrtAmpLim(const QtxParameters& p, QtxT3Frt& f) {
  const float s = 0.001f * p.AmpRtgPk;
  f.Frt_AmpQMax = p.AmpRtgPk * p.Frt_AmpQLim;
  f.Frt_AmpDMax = p.AmpRtgPk * p.Frt_AmpDLim;
  f.Frt_AmpDMaxAlt = p.AmpRtgPk * kFrt_AmpDLimAlt;
  f.Frt_AmpDStp = p.Frt_AmpDGra * s;
  f.Frt_AmpQStp = s * p.Frt_AmpQGra;
}

void QTX_T3FrtCoef(const QtxParameters& p, QtxT3Frt& f) {
  f.Frt_HiDbExpry = p.Frt_HiDbExpry;
  f.Frt_LoDbExpry = p.Frt_LoDbExpry;
  f.FrtStep_HiDb = p.FrtStep_HiDb;
  f.FrtStep_LoDb = p.FrtStep_LoDb;
  f.Frt_HiDbHyst = p.Frt_HiDbHyst;
  f.Frt_LoDbHyst = p.Frt_LoDbHyst;
  f.Frt_SepNsGra = p.Frt_SepNsGra;
  f.Frt_HystEna = p.Frt_HystEna;
  f.Frt_ExpryEna = p.Frt_ExpryEna;
  f.FrtStep_Ena = p.FrtStep_Ena;
  f.Frt_SepNsGraEna = p.Frt_SepNsGraEna;
  f.Frt_VolFilMod = p.Frt_VolFilMod;
  f.Frt_WaitTmHiStp = steps_of(p.Frt_WaitTmHi);
  f.Frt_WaitTmLoStp = steps_of(p.Frt_WaitTmLo);
  f.Frt_ExpryTmStp = steps_of(p.Frt_ExpryTm);
  f.Frt_ExpryEndTmStp = steps_of(p.Frt_ExpryEndTm);
  f.FrtStep_ExpryTmStp = steps_of(p.FrtStep_ExpryTm);
  f.Frt_RefTrkStpA = kFrt_RefTrkStp;
  f.Frt_RefTrkStpB = kFrt_RefTrkStp;
  f.Frt_VolRefHi = kFrt_VolRefMax * p.VolRtgPk;
  f.Frt_VolRefLo = kFrt_VolRefMin * p.VolRtgPk;
  f.Frt_VolRefSel = p.Frt_VolRefMod != 2 ? p.Frt_VolRefMod : (p.Frt_VolFilMod == FRTVOLFILMOD_PT1 ? 0 : 1);
  // The slow reference filters (the frame's F2200 and F2204 hold their
  // time constants) and the step detection's filter, in double.
  f.Frt_VolRefFilCoef = QTX_Pt1CoefD(p.F2200, 0.001);
  f.Frt_VolPairFilCoef = QTX_Pt1CoefD(p.F2204, 0.001);
  f.Frt_VolPairFilIni[0] = 0.0;
  f.Frt_VolPairFilIni[1] = 0.0;
  QTX_Pt1CoefDPass(p.FrtStep_VolFilTm, 0.001, p.VolRtgPk, &f.FrtStep_VolFilCoef, &f.FrtStep_VolFilIni);
  // The dip curve: points strictly falling in voltage, out-of-order points
  // moved to the end point.
  const float l1 = p.Frt_LoVolRef1 > 1.0f ? -1.0f : p.Frt_LoVolRef1;
  const float l2 = p.Frt_LoVolRef2 < l1 ? p.Frt_LoVolRef2 : kLoEnd1;
  const float l3 = p.Frt_LoVolRef3 < l2 ? p.Frt_LoVolRef3 : kLoEnd2;
  const float l4 = l3 > -1.0f ? -1.0f : kLoEnd3;
  const float a1 = (l1 - l2) * p.Frt_LoGra1;
  const float a2 = (l2 - l3) * p.Frt_LoGra2 + a1;
  const float a3 = (l3 - l4) * p.Frt_LoGra3 + a2;
  const float dip[4] = {1.0f - l1, 1.0f - l2, 1.0f - l3, 1.0f - l4};
  const float amp_lo[4] = {0.0f, a1, a2, a3};
  // The rise curve, its mirror image ending at 3.
  const float h1 = 1.0f > p.Frt_HiVolRef1 ? 3.0f : p.Frt_HiVolRef1;
  const float h2 = p.Frt_HiVolRef2 > h1 ? p.Frt_HiVolRef2 : kHiEnd1;
  const float h3 = p.Frt_HiVolRef3 > h2 ? p.Frt_HiVolRef3 : kHiEnd2;
  const float h4 = h3 < 3.0f ? 3.0f : kHiEnd3;
  const float b1 = (h1 - h2) * p.Frt_HiGra1;
  const float b2 = (h2 - h3) * p.Frt_HiGra2 + b1;
  const float b3 = (h3 - h4) * p.Frt_HiGra3 + b2;
  const float rise[4] = {h1 - 1.0f, h2 - 1.0f, h3 - 1.0f, h4 - 1.0f};
  const float amp_hi[4] = {0.0f, b1, b2, b3};
  for (int i = 0; i < 4; ++i) {
    f.Frt_LoCrvDip[i] = dip[i];
    f.Frt_LoCrvAmp[i] = amp_lo[i];
    f.Frt_HiCrvRise[i] = rise[i];
    f.Frt_HiCrvAmp[i] = amp_hi[i];
  }
}

void QTX_T3PwrActive(const QtxParameters& p, float wgra_in, QtxT3Pwr& w) {
  w.WGraStp = QTX_Mul3(1.0f, p.VARtg, 0.001f) * QTX_T3WGraCorr(p.Gra_Corr, wgra_in);
  w.WFilCoef = QTX_Pt1Coef(p.WFilTm, kTs1);
  w.WSptMaxMinFilCoef = QTX_Pt1Coef(p.WSptMaxMinFilTm, kTs1);
  const float s = p.VARtg * 0.001f;
  w.WSptMaxMinStpNeg = (-p.WSptMaxMinGra) * s;
  w.WSptMaxMinStpPos = p.WSptMaxMinGra * s;
  w.WSptMax = p.WRtg + 1.0f;
  w.WSgnHoldStpOut = kWSgnHoldStp;
  w.WSgnBand = p.WRtg > p.WSgnBandMax ? p.WSgnBandMax : p.WRtg;
  w.WSptMin = -w.WSptMax;
  QTX_LimPairScaleEnaPassD(1.0, kWGraNomFac, 1.0, kWGraNomFac, p.WRtg, kTs1, p.WRtg, &w.WGraPosEna, &w.WGraPos,
                           &w.WGraNegEna, &w.WGraNeg, &w.WGraStrVal);
  w.WGraReconStp = ((p.VARtg * 0.001f) * p.WGraRecon) * QTX_T3WGraCorr(p.Gra_Corr, p.WGraRecon);
}

void QTX_T3PwrVoltWatt(const QtxParameters& p, QtxT3Pwr& w) {
  w.WCtlVol_ActDlStp = QTX_SatCast<int32_t>(static_cast<double>(QTX_RoundF(p.WCtlVol_ActDlTm / 0.001f)));
  float z1 = 0.0f, z2 = 0.0f;
  QTX_FilGraCoef(&w.WCtlVol_WFilCoef, &z1, &w.WCtlVol_WGraPosStp, &w.WCtlVol_WGraNegStp, &z2, kTs1,
                 p.WCtlVol_WGraPos, p.WCtlVol_WGraNeg, p.WRtg, p.WCtlVol_WFilTm);
  // The start ramp.
  float m = 0.0f;
  QTX_Mul3Pass(p.WGraStr, p.VARtg, 0.001f, 0.0f, &m, &w.WGraStrIni);
  w.WGraStrStp = m * QTX_T3WGraCorr(p.Gra_Corr, p.WGraStr);
}

void QTX_T3PwrReactive(const QtxParameters& p, QtxT3Pwr& w) {
  float z1 = 0.0f, z2 = 0.0f;
  QTX_FilGraCoef(&w.VArCtlW_VArFilCoef, &z1, &w.VArCtlW_VArGraPosStp, &w.VArCtlW_VArGraNegStp, &z2, kTs1,
                 p.VArCtlW_VArGraPos, p.VArCtlW_VArGraNeg, p.VArRtg, p.VArCtlW_VArFilTm);
  QTX_FilGraCoef(&w.VArAux_FilCoef, &z1, &w.VArAux_GraPosStp, &w.VArAux_GraNegStp, &z2, kTs1, p.VArAux_GraPos,
                 p.VArAux_GraNeg, p.VArRtg, p.VArAux_FilTm);
  w.VArSptMax = p.VArRtg + 1.0f;
  w.VArRtgLim = p.VArRtg;
  w.VArRtgQoDLim = p.VArRtgQoD;
  w.VArSgnHoldStpOut = kVArSgnHoldStp;
  w.VArSgnBand = p.VArRtg > p.VArSgnBandMax ? p.VArSgnBandMax : p.VArRtg;
  w.VArSptMin = -w.VArSptMax;
}

void QTX_T3HzCoef(const QtxParameters& p, float hz_fil_tm, QtxT3Hz& h) {
  // The droop: its gradient is per minute.
  float z1 = 0.0f, z2 = 0.0f, u = 0.0f, l = 0.0f;
  QTX_FilGraCoef(&h.WCtlHzLoHi_WSptFilCoef, &z1, &u, &l, &z2, kTs1, p.WCtlHzLoHi_WGra, p.WCtlHzLoHi_WGra, p.WRtg,
                 p.WCtlHzLoHi_WSptFilTm);
  h.WCtlHzLoHi_WGraPosStp = 0.016666668f * u;
  h.WCtlHzLoHi_WGraNegStp = 0.016666668f * l;
  // The delay through its 1 ms fixed-point form, and the stop time.
  const uint32_t fx = static_cast<uint32_t>(p.WCtlHzLoHi_WSptDl) * 33554u;
  const float dl = static_cast<float>(fx) * 2.98023224e-8f;  // 2^-25
  h.WCtlHzLoHi_WSptDlStp = QTX_SatCast<int32_t>(static_cast<double>(QTX_RoundF(dl / 0.001f)));
  h.WCtlHzLoHi_HzStopStp = QTX_SatCast<int32_t>(static_cast<double>(QTX_RoundF(p.WCtlHzLoHi_HzStopTm / 0.001f)));
  // The over-frequency filter and ramps.
  QTX_Pt1CoefPass(kWCtlHz_WFilTm, kTs1, 0.0f, &h.WCtlHz_WFilCoef, &h.WCtlHz_WFilIni);
  QTX_LimPairScaleEnaPass(p.WCtlHz_WGraPosEna, p.WCtlHz_WGraPos, p.WCtlHz_WGraNegEna, p.WCtlHz_WGraNeg, p.WRtg, kTs1,
                          p.WRtg, &h.WCtlHz_WGraPosEnaOut, &h.WCtlHz_WGraPosStp, &h.WCtlHz_WGraNegEnaOut,
                          &h.WCtlHz_WGraNegStp, &h.WCtlHz_WGraStrVal);
  // The over-frequency curve.
  const float f1 = p.WCtlHz_Hz1;
  const float f2 = p.WCtlHz_Hz2 > p.WCtlHz_Hz1 ? p.WCtlHz_Hz2 : kHz70B[0];
  const float f3 = p.WCtlHz_Hz3 > f2 ? p.WCtlHz_Hz3 : kHz70B[1];
  const float f4 = p.WCtlHz_Hz4 > f3 ? p.WCtlHz_Hz4 : kHz70B[2];
  h.WCtlHz_CrvGra[0] = (p.WCtlHz_Hz1 - f2) * p.WCtlHz_HzGra1;
  h.WCtlHz_CrvGra[1] = (f2 - f3) * p.WCtlHz_HzGra2;
  h.WCtlHz_CrvGra[2] = (f3 - f4) * p.WCtlHz_HzGra3;
  const float fs[4] = {f1, f2, f3, f4};
  qtx_pair_put(h.WCtlHz_CrvHzPair, fs);
  const float w2 = p.WCtlHz_W2;
  const float w3 = p.WCtlHz_W3 > w2 ? w2 : p.WCtlHz_W3;
  const float w4 = p.WCtlHz_W4 > w3 ? w3 : p.WCtlHz_W4;
  h.WCtlHz_CrvW[0] = w2;
  h.WCtlHz_CrvW[1] = w3;
  h.WCtlHz_CrvW[2] = w4;
  // The battery characteristic in double, from the inside out.
  const double rtg = p.HzRtg;
  const float bh[8] = {p.WCtlHzBat_Hz1, p.WCtlHzBat_Hz2, p.WCtlHzBat_Hz3, p.WCtlHzBat_Hz4,
                       p.WCtlHzBat_Hz5, p.WCtlHzBat_Hz6, p.WCtlHzBat_Hz7, p.WCtlHzBat_Hz8};
  const float bw[8] = {p.WCtlHzBat_W1, p.WCtlHzBat_W2, p.WCtlHzBat_W3, p.WCtlHzBat_W4,
                       p.WCtlHzBat_W5, p.WCtlHzBat_W6, p.WCtlHzBat_W7, p.WCtlHzBat_W8};
  double b[8], w[8];
  bool bad = false;
  double inner = rtg;
  for (int k = 3; k >= 0; --k) {
    const double v = bh[k];
    const bool ok = inner > v;
    b[k] = ok ? v : static_cast<double>(kHz40[3 - k]);
    if (k == 3 && !ok) bad = true;
    inner = b[k];
  }
  inner = rtg;
  for (int k = 4; k < 8; ++k) {
    const double v = bh[k];
    const bool ok = v > inner;
    b[k] = ok ? v : static_cast<double>(kHz70[k - 4]);
    if (k == 4 && !ok) bad = true;
    inner = b[k];
  }
  w[3] = bad ? 0.0 : static_cast<double>(bw[3]);
  if (w[3] < 0.0) w[3] = 0.0;
  for (int k = 2; k >= 0; --k) w[k] = std::max(static_cast<double>(bw[k]), w[k + 1]);
  w[4] = bad ? 0.0 : static_cast<double>(bw[4]);
  if (w[4] > 0.0) w[4] = 0.0;
  for (int k = 5; k < 8; ++k) w[k] = std::min(static_cast<double>(bw[k]), w[k - 1]);
  for (int k = 0; k < 8; ++k) {
    h.WCtlHzBat_CrvHz[k] = b[k];
    h.WCtlHzBat_CrvW[k] = w[k];
  }
  // The under-frequency ramps and curve.
  QTX_LimPairScaleEna(p.WCtlLoHz_WGraPosEna, p.WCtlLoHz_WGraPos, p.WCtlLoHz_WGraNegEna, p.WCtlLoHz_WGraNeg, p.WRtg,
                      kTs1, &h.WCtlLoHz_WGraPosEnaOut, &h.WCtlLoHz_WGraPosStp, &h.WCtlLoHz_WGraNegEnaOut,
                      &h.WCtlLoHz_WGraNegStp);
  const float g1 = p.WCtlLoHz_Hz1 < 40.0f ? 40.0f : p.WCtlLoHz_Hz1;
  const float g2 = (p.WCtlLoHz_Hz2 < g1 && p.WCtlLoHz_Hz2 > kHz40[1]) ? p.WCtlLoHz_Hz2 : kHz40[1];
  const float g3 = (p.WCtlLoHz_Hz3 < g2 && p.WCtlLoHz_Hz3 > kHz40[2]) ? p.WCtlLoHz_Hz3 : kHz40[2];
  const float g4 = (p.WCtlLoHz_Hz4 < g3 && p.WCtlLoHz_Hz4 > kHz40[3]) ? p.WCtlLoHz_Hz4 : kHz40[3];
  h.WCtlLoHz_CrvGra[0] = (g1 - g2) * p.WCtlLoHz_HzGra1;
  h.WCtlLoHz_CrvGra[1] = (g2 - g3) * p.WCtlLoHz_HzGra2;
  h.WCtlLoHz_CrvGra[2] = (g3 - g4) * p.WCtlLoHz_HzGra3;
  const float gs[4] = {g1, g2, g3, g4};
  qtx_pair_put(h.WCtlLoHz_CrvHzPair, gs);
  const float m2 = p.WCtlLoHz_W2;
  const float m3 = std::max(m2, p.WCtlLoHz_W3);
  const float m4 = std::max(m3, p.WCtlLoHz_W4);
  h.WCtlLoHz_CrvW[0] = m2;
  h.WCtlLoHz_CrvW[1] = m3;
  h.WCtlLoHz_CrvW[2] = m4;
  // The frequency filter (the frame's F3036 holds its time constant).
  QTX_Pt1CoefPass(hz_fil_tm, kTs1, 0.0f, &h.WCtlHz_HzFilCoef, &h.WCtlHz_HzFilIni);
}

void QTX_T3AidCoef(const QtxParameters& p, QtxT3Aux& a) {
  QTX_Pt1CoefPass(kAid_SlowFilTm, kTs0, 0.0f, &a.Aid_SlowFilCoef, &a.Aid_SlowFilIni);
  a.Aid_HzFilCoef = QTX_Pt1Coef(p.Aid_HzFilTm, kTs0);
}

void QTX_T3PldRot(const QtxParameters& p, QtxT3Aux& a) {
  a.GriVolFilCoef = QTX_Pt1Coef(kGriVolFilTm, kTs1);
  const float s = static_cast<float>(std::sin(static_cast<double>(p.Pld_ThetaOfs)));
  const float c = static_cast<float>(std::cos(static_cast<double>(p.Pld_ThetaOfs)));
  a.Pld_RotA[0] = s;
  a.Pld_RotA[1] = c;
  a.Pld_RotB[0] = -s;
  a.Pld_RotB[1] = c;
}

void QTX_T3AuxGains(const QtxParameters& p, QtxT3Aux& a) {
  QTX_Pt1CoefPass(p.AuxFilTmA, kTs0, 0.0f, &a.AuxFilCoefA, &a.AuxFilIniA);
  QTX_T3GainSet(kAuxPi_Kp, p.AuxPi_Ki, kTs0, a.AuxPi_Gain);
  QTX_Pt1CoefPass(p.AuxFilTmB, kTs0, 0.0f, &a.AuxFilCoefB, &a.AuxFilIniB);
  a.AuxZero = 0.0f;
}

void QTX_T3PfCurve(const QtxParameters& p, QtxTask3Work& t) {
  const float wref[5] = {p.PFCtlW_WRef1, p.PFCtlW_WRef2, p.PFCtlW_WRef3, p.PFCtlW_WRef4, p.PFCtlW_WRef5};
  const float pfref[5] = {p.PFCtlW_PFRef1, p.PFCtlW_PFRef2, p.PFCtlW_PFRef3, p.PFCtlW_PFRef4, p.PFCtlW_PFRef5};
  // The first point, then each later one strictly above its predecessor;
  // a point at or beyond full power ends the curve, which is flat after it.
  float pf = pf_code(pfref[0]);
  float w = wref[0] > -1.0f ? wref[0] : -1.0f;
  if (wref[0] >= 1.0f) w = kPfEnd[0];
  t.PFCtlW_CrvW[0] = w;
  t.PFCtlW_CrvPF[0] = pf;
  for (int k = 1; k < 5; ++k) {
    const bool end = w >= 1.0f;
    if (!end) pf = pf_code(pfref[k]);
    w = w >= wref[k] ? w + 1e-5f : wref[k];
    if (wref[k] >= 1.0f) w = kPfEnd[k];
    t.PFCtlW_CrvW[k] = w;
    t.PFCtlW_CrvPF[k] = pf;
  }
  QTX_Pt1CoefPass(p.PFCtlW_FilTm, kTs1, 0.0f, &t.PFCtlW_FilCoef, &t.PFCtlW_FilIni);
  t.VArCtlW_ZeroArg = 0;
}

void QTX_T3VArCoef(const QtxParameters& p, QtxT3VAr& v, QtxT3ToT1& k) {
  // 1. The setpoint filter and rate limiter.
  v.VArFilCoef = QTX_Pt1Coef(p.VArFilTm, kTs1);
  v.VARtgStp = QTX_Mul3(1.0f, p.VARtg, 0.001f);
  v.VArStpMax = QTX_Mul3(0.1f, p.VARtg, 0.001f);
  QTX_LimPairScaleEnaPassD(1.0, kVArGraNomFac, 1.0, kVArGraNomFac, p.VARtg, kTs1, p.VArRtg, &v.VArGraPosEna,
                           &v.VArGraPos, &v.VArGraNegEna, &v.VArGraNeg, &v.VArGraStrVal);
  // 2. The reference power.
  const int32_t rm = p.VArCtlVol_VArRefMod;
  k.VArCtlVol_VArRef = rm == 0 ? p.WRtg : (rm == 1 ? p.VArRtg : p.VARtg);
  // 3. The centre voltage within 0 .. 2.
  float v1 = p.VArCtlVol_LoVolRef1HiVolRef1 < 0.0f ? 0.0f : p.VArCtlVol_LoVolRef1HiVolRef1;
  if (p.VArCtlVol_LoVolRef1HiVolRef1 > 2.0f) v1 = 2.0f;
  // 4. Reactive values never rising with voltage.
  const float ql3 = p.VArCtlVol_LoVAr3;
  const float ql2 = p.VArCtlVol_LoVAr2 > ql3 ? ql3 : p.VArCtlVol_LoVAr2;
  const float q1 = p.VArCtlVol_LoVAr1HiVAr1 > ql2 ? ql2 : p.VArCtlVol_LoVAr1HiVAr1;
  const float qh2 = p.VArCtlVol_HiVAr2 > q1 ? q1 : p.VArCtlVol_HiVAr2;
  const float qh3 = p.VArCtlVol_HiVAr3 > qh2 ? qh2 : p.VArCtlVol_HiVAr3;
  // 5.-6. The voltage points strictly ascending.
  const float h2 = p.VArCtlVol_HiVolRef2, h3 = p.VArCtlVol_HiVolRef3;
  const float vh2 = (v1 < h2 && h2 < 2.0f) ? h2 : kVvHi[0];
  const float vh3 = (vh2 < h3 && h3 < 2.0f) ? h3 : kVvHi[1];
  const float vh4 = vh3 < 2.0f ? 2.0f : kVvHi[2];
  const float l2 = p.VArCtlVol_LoVolRef2, l3 = p.VArCtlVol_LoVolRef3;
  const float vl2 = (0.0f < l2 && l2 < v1) ? l2 : kVvLo[0];
  const float vl3 = (0.0f < l3 && l3 < vl2) ? l3 : kVvLo[1];
  const float vl4 = vl3 > 0.0f ? 0.0f : kVvLo[2];
  // 7.-8. The characteristic.
  const float gl2 = (v1 - vl2) * p.VArCtlVol_LoGra1;
  const float gl3 = (vl2 - vl3) * p.VArCtlVol_LoGra2 + gl2;
  const float gh2 = (v1 - vh2) * p.VArCtlVol_HiGra1;
  const float gh3 = (vh2 - vh3) * p.VArCtlVol_HiGra2 + gh2;
  const float vol[7] = {vl4, vl3, vl2, v1, vh2, vh3, vh4};
  const float gra[7] = {(vl3 - vl4) * p.VArCtlVol_LoGra3 + gl3, gl3, gl2, 0.0f, gh2, gh3,
                        (vh3 - vh4) * p.VArCtlVol_HiGra3 + gh3};
  const float var[7] = {ql3, ql3, ql2, q1, qh2, qh3, qh3};
  const bool gra_mode = p.VArCtlVol_CfgMod == 0;
  for (int i = 0; i < 7; ++i) {
    k.VArCtlVol_CrvVolBase[i] = vol[i];
    k.VArCtlVol_CrvVAr[i] = gra_mode ? gra[i] : var[i];
  }
  // 9. The volt-var setpoint's filter and limits, the reference voltage's
  // filter and bounds.
  QTX_Pt1CoefPass(p.VArCtlVol_VArSptFilTm, kTs1, 0.0f, &k.VArCtlVol_FilCoef, &v.VArCtlVol_VArSptFilIni);
  QTX_Pt1CoefDPass(p.VArCtlVol_VolFilTm, 0.001, p.VArCtlVol_VolNomSptInit, &k.VArCtlVol_VolNomCoef,
                   &k.VArCtlVol_VolNomInit);
  QTX_LimPairScaleEnaPass(p.VArCtlVol_GraPosNegEna, p.VArCtlVol_GraPosNeg, p.VArCtlVol_GraPosNegEna,
                          p.VArCtlVol_GraPosNeg, p.VARtg, kTs1, 0.0f, &v.VArCtlVol_GraEnaPos, &k.VArCtlVol_RisStep,
                          &v.VArCtlVol_GraEnaNeg, &k.VArCtlVol_FalStep, &v.VArCtlVol_GraIni);
  k.VArCtlVol_VolHiLim = p.VArCtlVol_VolPsNomHiLim;
  k.VArCtlVol_VolLoLim = p.VArCtlVol_VolPsNomLoLim;
  // 10. The reference voltage's adaptation.
  QTX_T3GainSet(p.VArCtlVol_VolNomKp, p.VArCtlVol_VolNomKi, kTs1, v.VArCtlVol_VolNomGain);
}

void QTX_T3PwrCtl(const QtxParameters& p, QtxT3PwrCtl& c, QtxFastHandOverB& hb) {
  // Task 1's power-control values.
  c.PwrCtl_WBand = 0.05f * p.WRtg;
  QTX_Mul3Pass(0.2f, 1.0f, 0.001f, 0.0f, &c.PwrCtl_StpLim, &c.PwrCtl_StpLimIni);
  QTX_LimPairScale(kPwrCtl_GraNomFacPos, kPwrCtl_GraNomFacNeg, p.VARtg, 0.001f, 0.0f, &c.PwrCtl_GraPos,
                   &c.PwrCtl_GraNeg, &c.PwrCtl_GraIni);
  c.PwrCtl_VolDQFilCoef = QTX_Pt1Coef(p.PwrCtl_VolDQFilTm, kTs1);
  const float t = 3.0f * c.PwrCtl_VolDQFilCoef;
  c.PwrCtl_VolDQFilCoefFast = 1.0f > t ? t : 1.0f;
  c.PwrCtl_VolDQFilCoefFix = QTX_Pt1Coef(kPwrCtl_VolDQFilTmFix, kTs1);
  QTX_Pt1CoefPass(kPwrCtl_FilTmFix, kTs1, 0.0f, &c.PwrCtl_FilCoefFix, &c.PwrCtl_FilIni);
  // The fast task's constants: the filter reactance (Ctl_AcFilInd is the
  // frame's Hw_Const01), the phase rotation of Ctl_PhsAngCorTm (Hw_Const15,
  // ms) and the auxiliary term.
  const float x = (6.2831855f * p.HzRtg) * p.Hw_Const01;
  c.AcFilReact = x;
  const float phi = (0.0062831854f * p.HzRtg) * p.Hw_Const15;
  hb.AmpPhsDl_SinCos[0] = static_cast<float>(std::sin(static_cast<double>(phi)));
  hb.AmpPhsDl_SinCos[1] = static_cast<float>(std::cos(static_cast<double>(phi)));
  hb.AcFil_CapAdm = x * 3.0f;
  hb.Aux_AmpNum = kCtl_AuxFilMod == 1 ? kCtl_AuxFilGain * 666.6667f : 0.0f;
  QTX_Pt1CoefPass(1.0f, kTs0, 0.0f, &hb.AmpInv_AuxFilCoef, &c.AuxFilIni);
}

void QTX_T3ImpAdpt(const QtxParameters& p, QtxFastHandOverB& hb, QtxFastHandOver& in) {
  const float n = kCtl_ImpAdptUnitCnt > 1 ? static_cast<float>(kCtl_ImpAdptUnitCnt) : 1.0f;
  const float w = clamp_to(p.HzRtg, 1e-6f, 1e6f) * 6.2831855f;
  // V2 held at 1e-9 in magnitude: a rated voltage of 0 gives no 0/0.
  const float v2 = QTX_FloorMag(p.VolRtg * p.VolRtg);
  const float y = (((1.0f / w) * (p.Ctl_ImpAdptPwrBas * 1000.0f)) / v2) * w;
  const float k1 = p.ImpAdpt_ImpRisFacMVTrf;
  const float q1 = clamp_to(sqrt_d(k1 * k1 + 1.0f), 1e-9f, 1e9f);
  const float z1 = (p.ImpAdpt_VolNomMVTrf * v2) / (p.Hw_Const12 * 1000.0f);  // Ctl_MVTrfPwrRtg
  const float r1 = (1.0f / q1) * z1;
  const float r1pu = y * r1;
  const float k2 = p.Ctl_HVTrfImpRisFac;
  const float q2 = clamp_to(sqrt_d(k2 * k2 + 1.0f), 1e-9f, 1e9f);
  const float z2 = (p.Ctl_HVTrfVolNom * v2) / (p.Ctl_HVTrfPwrRtg * 1000.0f);
  const float x2 = ((((1.0f / q2) * k2) * z2) / w) * w;
  const float x2pu = x2 * y;
  const float r2 = (1.0f / q2) * z2;
  const float r2pu = y * r2;
  const float x1 = ((((1.0f / q1) * k1) * z1) / w) * w;
  const float x1pu = x1 * y;
  // The fast task's order: n, X2, R2, B R2, XT, B R2 XT, B X2, B XT X2, RT,
  // B RT X2, B RT R2, with the transformer T the medium-voltage one; the
  // first set then B, B XT, B RT.
  const float set[14] = {n, x2, r2, r2pu, x1, r2 * x1pu, x2pu, x1pu * x2, r1, x2pu * r1, r1 * r2pu, y, x1pu, r1pu};
  for (int i = 0; i < 14; ++i) hb.ImpAdpt_Coef[i] = set[i];
  for (int i = 0; i < 11; ++i) in.ImpAdpt_CoefGri[i] = set[i];
  // The q-voltage drop over the medium-voltage transformer that both loops
  // take as their angle offset: X1 per d current (signed by the phase
  // sequence), R1 per q current. With the adaptation switched off the
  // loops see no transformer.
  const bool on = p.ImpAdpt_Mod == 1;
  in.ImpAdpt_DropCoefD = on ? x1 : 0.0f;
  in.ImpAdpt_DropCoefQ = on ? r1 : 0.0f;
}

}  // namespace korva
