// Task 3's DC-side coefficients of the fast task: the DC source functions,
// the current gradient with its correction, the DC-link voltage controller,
// the grid-forming DC band limiters, and the DC vector-length
// characteristic with its controller, filter and limits.
#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr float kTs0 = 0.00016666666f;
// Model constants of the DC source: its timeout (s), the centre frequency
// factor of the first filter, corner and centre frequency of the second
// (Hz), a fixed filter time (s) and the low current factor.
constexpr float kDcs_TmoFix = 15.0f;
constexpr float kDcs_HzFilFrqFac = 1.0f;
constexpr float kDcs_LoFilBw = 10.0f;
constexpr float kDcs_LoFilFrqFix = 10.0f;
constexpr float kDcs_FilTmFix = 1.0f;
constexpr float kDcs_AmpFacFix = 0.2f;
// The correction of the current gradient over AmpGra.
constexpr float kAmpGraCorrBp[8] = {0.0001f, 0.001f, 0.01f, 0.1f, 0.505f, 1.0f, 2.0f, 10.0f};
constexpr float kAmpGraCorrFac[8] = {0.98f, 0.975f, 0.97f, 0.955f, 0.94f, 1.0f, 1.0f, 1.0f};
// Model constants of the vector-length function: filter time (s), the
// gradients (per second) and the enable of the first limit pair.
constexpr float kDcCtl_VecLenFilTmFix = 0.5f;
constexpr float kDcCtl_VecLenGraFix = 1.0f;
constexpr float kDcCtl_VecLenFalGraFix = 1.0f;
constexpr uint16_t kDcCtl_VecLenGraEnaFix = 0;
// Values of the fast task's DC-side controllers that the coefficient task
// hands over without a setting behind them: the grid-priority controller's
// integral-gain factor while it holds (1: the gain of the configuration
// stays in force), its reference ramp without rise or fall limit (the
// reference filter smooths the step), and the stored feed-forward of the
// high-dynamic mode 1, which starts at 0 and keeps its value.
constexpr float kDcs_GriPri_KiFac = 1.0f;
constexpr float kDcs_GriPri_RiseLim = 0.0f, kDcs_GriPri_FallLim = 0.0f;
constexpr uint16_t kDcs_GriPri_RiseEna = 0, kDcs_GriPri_FallEna = 0;
constexpr float kDcsVol_FfStart = 0.0f, kDcsVol_FfGain = 0.0f;

}  // namespace

float QTX_T3GraCorr(float gra_corr, float gra, const float* bp, const float* fac) {
  if (gra_corr > 0.999f) return 1.0f;
  float g = (gra_corr / 0.94f) * QTX_LookupClipF(gra, bp, fac, 7);
  if (g > 1.0f) g = 1.0f;
  if (g < 0.8f) g = 0.8f;
  return g;
}

float QTX_T3AmpGraCorr(float gra_corr, float amp_gra) {
  return QTX_T3GraCorr(gra_corr, amp_gra, kAmpGraCorrBp, kAmpGraCorrFac);
}

void QTX_T3DcCoef(const QtxParameters& p, const QtxT3CoefStatics& st, QtxT3DcCoef& c, QtxDcBandIn& band,
                  QtxFastHandOver& in, QtxDcsLimIn& dcs, QtxDcsVolIn& dv) {
  // 1. The timeout in base-rate steps.
  qtx_pair_put(c.Dcs_TmoStpPair, QTX_SatCast<uint32_t>(static_cast<double>(6000.0f * kDcs_TmoFix)));
  // 2. The corrected current gradient.
  float m = 0.0f, pass = 0.0f;
  QTX_Mul3Pass(p.AmpGra, p.AmpRtgPk, kTs0, 0.0f, &m, &pass);
  c.AmpGraStp = m * QTX_T3AmpGraCorr(p.Gra_Corr, p.AmpGra);
  // 3. The high-dynamic start.
  c.Dcs_HzFilFrq = p.HzRtg * kDcs_HzFilFrqFac;
  c.Dcs_GriPriCtlLimAmp = p.Dcs_GriPriCtlLim * p.AmpRtgPk;
  const double n = static_cast<double>(static_cast<uint32_t>(p.Dcs_HiDynRsInitTm)) * 6.0;
  const float a = static_cast<float>(static_cast<double>(p.Dcs_HiDynRsInitLim * p.AmpRtgPk) * (1.0 / 6000.0));
  c.Dcs_HiDynRsInitVal = static_cast<float>(static_cast<double>(a) * n);
  // 4. The DC source's filters.
  c.Dcs_AmpLo = p.AmpRtgPk * kDcs_AmpFacFix;
  c.Dcs_GriPriOutLimOut = p.Dcs_GriPriOutLim;
  c.Dcs_LoFilFrq = kDcs_LoFilFrqFix;
  QTX_HzCoef2Ts(p.Dcs_HzFilBw, kTs0, 0.0f, &c.Dcs_HzFilCoef, &c.Dcs_HzFilTs, &c.Dcs_HzFilIni);
  QTX_HzCoef2Ts(kDcs_LoFilBw, kTs0, 0.0f, &c.Dcs_LoFilCoef, &c.Dcs_LoFilTs, &c.Dcs_LoFilIni);
  QTX_Pt1CoefPass(p.Dcs_FilTm, kTs0, 0.0f, &c.Dcs_FilCoef, &c.Dcs_FilIni);
  QTX_Pt1CoefPass(kDcs_FilTmFix, kTs0, 0.0f, &c.Dcs_FilFixCoef, &c.Dcs_FilFixIni);
  // 5. The DC-link voltage controller: its set negated, with the
  // coefficient of a filter at the controller's zero kp/ki in place of 1;
  // the fast task takes the gains as they are.
  float g[4];
  QTX_T3GainSet(p.DcCtl_DclVolKp, p.DcCtl_DclVolKi, kTs0, g);
  const float z = g[1] > 0.0f ? QTX_Pt1Coef(g[0], g[1]) : 1.0f;
  c.DcCtl_DclVolNegGain[0] = -g[0];
  c.DcCtl_DclVolNegGain[1] = -g[1];
  c.DcCtl_DclVolNegGain[2] = -g[2];
  c.DcCtl_DclVolNegGain[3] = z;
  in.DcCtl_DclVolCtlKp = g[0];
  in.DcCtl_DclVolCtlKi = g[1];
  in.DcCtl_DclVolCtlKaw = g[2];
  in.DcCtl_DclVolRefFilCoef = z;
  // 6. The DC source's gain sets; DcCtl_HwKp and DcCtl_HwKi are the rating
  // sets' Hw_Const19 and Hw_Const20.
  QTX_T3GainSet(p.BatCtl_DcVolCtlKp, p.BatCtl_DcVolCtlKi, kTs0, c.BatCtl_DcVolCtlGain);
  QTX_T3GainSet(st.Dcs_GriPriCtlKp, p.Dcs_GriPriCtlKi, kTs0, c.Dcs_GriPriCtlGain);
  float* hw = c.DcCtl_HwNegGain;
  QTX_PiGainDesignNeg(1.0f, p.Hw_Const19, p.Hw_Const20, 1.0f, 0.0f, 1.0f, kTs0, 0.0f, &hw[0], &hw[1], &hw[2], &hw[3],
                      &pass);
  // 7. The grid-forming DC band limiters; a frequency droop of 0 is held at
  // 1e-9 in magnitude.
  const float h = std::fabs(p.AmpRtgPk / QTX_FloorMag(p.GriForm_AcCtl_DrpHz));
  QTX_T3GainSet(p.GriForm_DcCtl_AmpKp, p.GriForm_DcCtl_AmpKi, kTs0, g);
  band.KpI = g[0];
  band.KiI = g[1];
  band.AwI = g[2];
  band.R = (kTs0 * p.GriForm_AcCtl_AmpPsDLim_I2RocofLim) * h;
  float one = 0.0f;
  QTX_PiGainDesignNeg(1.0f, p.GriForm_DcCtl_VolKp, p.GriForm_DcCtl_VolKi, 1.0f, 0.0f, 1.0f, kTs0, 0.0f, &band.KpU,
                      &band.KiU, &band.AwU, &one, &pass);
  band.C = h * p.GriForm_Ctl_HzOutLim;
  band.K2I = p.GriForm_DcCtl_AmpKi2Fac;
  band.GI = p.GriForm_DcCtl_AmpI2CtlDownGain;
  band.K2U = p.GriForm_DcCtl_VolKi2Fac;
  band.GU = p.GriForm_DcCtl_VolI2CtlDownGain;
  qtx_pair_put(c.Dcs_HiDynRsInitStpPair, n);
  // 8. What the fast task's DC-side blocks take: the high-dynamic start's
  // window and rise threshold, the current ceiling's step and count limit
  // (the timeout), the DC current controllers (the DC source's gain set,
  // the low current as their output limit, the 0.3 s filter of the reserve
  // current), the grid-priority controller and its reference, and the
  // DC-link voltage controller's negated set with its reference filter.
  in.Dcs_HiDynWinSteps = n;
  in.DcsAmp_CeilCntLim = c.Dcs_TmoStpPair.Slot[c.Dcs_TmoStpPair.Idx & 1u];
  dv.Dcs_HiDynRsThr = c.Dcs_HiDynRsInitVal;
  dv.DcsAmp_CeilStep = c.AmpGraStp;
  const float* da = c.BatCtl_DcVolCtlGain;
  dcs.DcsAmp_Kp = da[0], dcs.DcsAmp_Ki = da[1], dcs.DcsAmp_Kaw = da[2], dcs.DcsAmp_FilCoef = da[3];
  dcs.DcsAmp_OutLim = c.Dcs_AmpLo;
  dcs.DcsAmp_RefFilCoef = c.Dcs_FilCoef;
  dcs.DcsAmp_RefStart = c.Dcs_FilIni;
  const float* gp = c.Dcs_GriPriCtlGain;
  dcs.Dcs_GriPri_Kp = gp[0], dcs.Dcs_GriPri_Ki = gp[1], dcs.Dcs_GriPri_Kaw = gp[2], dcs.Dcs_GriPri_FilCoef = gp[3];
  dcs.Dcs_GriPri_Ref = c.Dcs_GriPriCtlLimAmp;
  dcs.Dcs_GriPri_KiFac = kDcs_GriPri_KiFac;
  dcs.Dcs_GriPri_RiseLim = kDcs_GriPri_RiseLim, dcs.Dcs_GriPri_FallLim = kDcs_GriPri_FallLim;
  dcs.Dcs_GriPri_RiseEna = kDcs_GriPri_RiseEna, dcs.Dcs_GriPri_FallEna = kDcs_GriPri_FallEna;
  in.DcsVol_FfA = kDcsVol_FfStart, dv.DcsVol_FfB = kDcsVol_FfStart;
  in.DcsVol_FfGainA = kDcsVol_FfGain, dv.DcsVol_FfGainB = kDcsVol_FfGain;
  const float* dl = c.DcCtl_DclVolNegGain;
  in.DcsVol_Kp = dl[0], in.DcsVol_Ki = dl[1], dv.DcsVol_Kaw = dl[2], in.DcsVol_RefFilCoef = dl[3];
}

void QTX_T3VecLenCoef(const QtxParameters& p, QtxVecLenIn& v) {
  // 1. The controller (the fast task keeps no fourth value).
  float g[4];
  QTX_T3GainSet(p.DcCtl_VecLenKp, p.DcCtl_VecLenKi, kTs0, g);
  // 2.-4. Strictly ascending breakpoints, flat from the second on.
  const float r1 = p.DcCtl_VecLen_WRef1;
  float w1 = r1 < 0.0f ? 0.0f : r1;
  if (r1 > 1.0f) w1 = 1.0f;
  const float r2 = p.DcCtl_VecLen_WRef2;
  const float w2 = (w1 >= r2 || !(r2 < 1.0f)) ? 1.00001f : r2;
  const float q1 = p.DcCtl_VecLen_VArRef1;
  const float vv = q1 > p.DcCtl_VecLen_VArRef2 ? q1 : p.DcCtl_VecLen_VArRef2;
  // 5.-7. The filter and the two limit pairs.
  QtxVecLenVArSet& s = v.VArSet;
  QTX_Pt1CoefPass(kDcCtl_VecLenFilTmFix, kTs0, 0.0f, &s.FilCoef, &s.FilStart);
  uint16_t re = 0, fe = 0;
  QTX_LimPairScaleEna(0, 0.0f, 1, kDcCtl_VecLenFalGraFix, 1.0f, kTs0, &re, &s.LimB.Rise, &fe, &s.LimB.Fall);
  s.LimB.RiseEna = static_cast<uint8_t>(re);
  s.LimB.FallEna = static_cast<uint8_t>(fe);
  QTX_LimPairScaleEnaPass(kDcCtl_VecLenGraEnaFix, kDcCtl_VecLenGraFix, kDcCtl_VecLenGraEnaFix, kDcCtl_VecLenGraFix,
                          1.0f, kTs0, 0.0f, &re, &s.LimA.Rise, &fe, &s.LimA.Fall, &s.LimAStart);
  s.LimA.RiseEna = static_cast<uint8_t>(re);
  s.LimA.FallEna = static_cast<uint8_t>(fe);
  // 8.
  s.CrvBp[0] = w1;
  s.CrvBp[1] = w2;
  s.CrvBp[2] = 1.00002f;
  s.CrvVal[0] = q1;
  s.CrvVal[1] = vv;
  s.CrvVal[2] = vv;
  v.Kp = g[0];
  v.Ki = g[1];
  v.Kaw = g[2];
}

}  // namespace korva
