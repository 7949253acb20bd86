// Section 8 of the fast task: the inverter current processing (active
// damping of the sequence voltages, the decoupled sequence currents with
// the capacitor and auxiliary compensation, the bridge resonant filters,
// the transformer model) and the publication of the inverter record; and
// the grid-forming section's input stage at the head of section 10.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

// Task 3's filter set of the inverter-loop region that the bridge resonant
// filters use: the 2Ts coefficient of the measurement filter time, its
// step and start value.
float qtx_brg_res_coef(const QtxInstanceBlock* b, std::size_t off) {
  return qtx_work_get<float>(b, kQtxAlloc[kRecTask3Coef].off + off);
}

// Alpha-beta of three phase values (amplitude-invariant).
inline void abc_to_ab(float a, float b, float c, float* out) {
  out[0] = (a - (b + c) * 0.5f) * kQtxTwoThirds;
  out[1] = (b - c) * kQtxInvSqrt3;
}

}  // namespace

float qtx_divisor_floor(float v) {
  if (std::fabs(v) >= 1e-9f) return v;
  return std::signbit(v) ? -1e-9f : 1e-9f;
}

void QTX_InvAmpStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxInvAmpWork& a = s.a;
  const QtxFastHandOver& in = w.In;
  const QtxFastHandOverB& h = s.h;
  const QtxPllOut& pll = w.PllInv;

  const float* brg[3] = {w.Brg1Amp, w.Brg2Amp, w.Brg3Amp};
  float isum[3];
  for (int p = 0; p < 3; ++p) isum[p] = brg[0][p] + brg[1][p] + brg[2][p];

  if (!(in.InvCtl_RunFlg > 0)) {
    if (a.InvAmpRan) {
      std::memset(&a.PllInvOut, 0, sizeof a.PllInvOut);
      a.AcCtl_AmpQAdd = 0.0f;
      w.AmpGri_PsDQ[0] = w.AmpGri_PsDQ[1] = w.AmpGri_NsDQ[0] = w.AmpGri_NsDQ[1] = 0.0f;
      a.AmpRes_AB[0] = a.AmpRes_AB[1] = 0.0f;
      std::memset(a.BrgAmp_Fund, 0, sizeof a.BrgAmp_Fund);
      a.AmpInv_PsDQPub[0] = a.AmpInv_PsDQPub[1] = a.AmpSum_ABPub[0] = a.AmpSum_ABPub[1] = 0.0f;
      std::memset(a.BrgAmp_Raw, 0, sizeof a.BrgAmp_Raw);
      a.AmpSum_Abc[0] = a.AmpSum_Abc[1] = a.AmpSum_Abc[2] = 0.0f;
      a.VolGri_Ratio = 1.0f;
      a.InvAmpRan = 0;
    }
    return;
  }
  if (!a.InvAmpRan) {
    // First step after the enable: every state from its start value.
    const float z = h.ActDmp_FilInit;
    w.ActDmp_VolPsFil[0] = w.ActDmp_VolPsFil[1] = w.ActDmp_VolNsFil[0] = w.ActDmp_VolNsFil[1] = z;
    w.AmpInv_AuxFil = h.AmpInv_FilInit;
    w.AmpInv_PsFil[0] = w.AmpInv_PsFil[1] = w.AmpInv_NsFil[0] = w.AmpInv_NsFil[1] = h.AmpInv_FilInit;
    for (int b = 0; b < 3; ++b)
      for (int p = 0; p < 3; ++p) w.BrgAmp_ResX[b][p] = w.BrgAmp_ResY[b][p] = qtx_brg_res_coef(s.b, offsetof(QtxTask3Coef, MeasFilIniB));
    a.InvAmpRan = 1;
  }

  // 1: active damping, y = x - Kdmp (x - F), F := F + k (x - F).
  const float kdmp = s.b->par.ActDmp_Kdmp;
  const float kd = in.ActDmp_FilSel ? h.ActDmp_FilCoef[1] : h.ActDmp_FilCoef[0];
  const float vin[4] = {pll.VolPsDQ[0], pll.VolPsDQ[1], pll.VolNsDQ[0], pll.VolNsDQ[1]};
  float* fil[4] = {&w.ActDmp_VolPsFil[0], &w.ActDmp_VolPsFil[1], &w.ActDmp_VolNsFil[0], &w.ActDmp_VolNsFil[1]};
  float* out[4] = {&w.ActDmp_VolPsDQ[0], &w.ActDmp_VolPsDQ[1], &w.ActDmp_VolNsDQ[0], &w.ActDmp_VolNsDQ[1]};
  for (int i = 0; i < 4; ++i) {
    const float e = vin[i] - *fil[i];
    *out[i] = vin[i] - kdmp * e;
    *fil[i] = *fil[i] + kd * e;
  }

  // 2: the demodulation angles advanced by the compensation angle phi:
  // theta + s phi for the frames, 2 (theta + s phi) for the decoupling
  // terms. (2 theta + s phi would leave the decoupling short by phi: a
  // balanced current then leaks into the negative-sequence frame and back,
  // about 3 % of its magnitude at phi = 0.1 rad.)
  const float sg = pll.PhsSeq >= 1 ? 1.0f : -1.0f;
  const float sp = h.AmpPhsDl_SinCos[0], cp = h.AmpPhsDl_SinCos[1];
  const float s1 = pll.AngPs[0], c1 = pll.AngPs[1], s2 = pll.Ang2Ps[0], c2 = pll.Ang2Ps[1];
  const float sA = sg * sp * c1 + cp * s1, cA = cp * c1 - sg * sp * s1;
  const float sp2 = 2.0f * sp * cp, cp2 = cp * cp - sp * sp;
  const float sB = sg * sp2 * c2 + cp2 * s2, cB = cp2 * c2 - sg * sp2 * s2;

  // 3: the compensated currents from the previous step's filter states.
  const float pd = w.AmpInv_PsFil[0], pq = w.AmpInv_PsFil[1], nd = w.AmpInv_NsFil[0], nq = w.AmpInv_NsFil[1];
  const float en = in.CapCmp_Ena != 0 ? 1.0f : 0.0f;
  const float vd = pll.VolPsDQ[0], vq = pll.VolPsDQ[1], wd = pll.VolNsDQ[0], wq = pll.VolNsDQ[1];
  const float wc = h.AcFil_CapAdm;
  a.AmpInv_PsDQ[0] = pd - w.AmpInv_AuxFil;
  a.AmpInv_PsDQ[1] = sg * pq - en * wc * vd;
  a.AmpInv_NsDQ[0] = nd + en * wc * wq;
  a.AmpInv_NsDQ[1] = -sg * nq - en * wc * wd;
  a.AcCtl_AmpQAdd = en * wc * vd;

  // 4: the bridge resonant filters at the tracking frequency.
  const QtxPllOut& pub = s.snap.PllGriMonPub;
  float f;
  if (pll.PllSt == 3.0f) f = (s.y.Nsp_St == 2 || s.y.Nsp_St == 3) ? pub.HzWin : pll.HzFil;
  else f = in.GriForm_HzRef;
  const float dw = kQtx2Pi * f * qtx_brg_res_coef(s.b, offsetof(QtxTask3Coef, MeasFilTsB));
  const float kr = qtx_brg_res_coef(s.b, offsetof(QtxTask3Coef, MeasFilCoefB));
  float res[3] = {0.0f, 0.0f, 0.0f};
  for (int b = 0; b < 3; ++b) {
    for (int p = 0; p < 3; ++p) {
      const float x = w.BrgAmp_ResX[b][p], y = w.BrgAmp_ResY[b][p];
      const float e = brg[b][p] - x;
      const float y1 = y + dw * x;
      a.BrgAmp_Fund[b][p] = x;
      a.BrgAmp_Fund[b][3 + p] = (y1 + y) * 0.5f;
      w.BrgAmp_ResX[b][p] = x + kr * e - dw * y1;
      w.BrgAmp_ResY[b][p] = y1;
      res[p] += e;
      a.BrgAmp_Raw[b][p] = brg[b][p];
    }
  }
  abc_to_ab(res[0], res[1], res[2], a.AmpRes_AB);
  abc_to_ab(isum[0], isum[1], isum[2], a.AmpSum_AB);
  for (int p = 0; p < 3; ++p) a.AmpSum_Abc[p] = isum[p];

  // 5: the auxiliary current of the grid-point magnitude.
  float vm = pub.VolMag;
  if (vm > 1e9f) vm = 1e9f;
  else if (!(vm >= 200.0f)) vm = 200.0f;
  w.AmpInv_AuxFil = w.AmpInv_AuxFil + h.AmpInv_AuxFilCoef * (h.Aux_AmpNum / vm - w.AmpInv_AuxFil);

  // 6: the decoupled double synchronous frame of the summed current.
  const float ia = a.AmpSum_AB[0], ib = a.AmpSum_AB[1];
  const float pdr = ia * cA + ib * sA - (nd * cB + nq * sB);
  const float pqr = ib * cA - ia * sA - (nq * cB - nd * sB);
  const float ndr = ia * cA - ib * sA - (pd * cB - pq * sB);
  const float nqr = ia * sA + ib * cA - (pd * sB + pq * cB);
  float kf = h.AmpInv_SeqFilCoef;
  if (h.FrtHiGra_Act > 0) {
    const float fac = qtx_static_get<float>(kSt_FrtHiGra_FilTmFac);
    kf = kf / (fac > 1.0f ? fac : 1.0f);
  }
  w.AmpInv_PsFil[0] = pd + kf * (pdr - pd);
  w.AmpInv_PsFil[1] = pq + kf * (pqr - pq);
  w.AmpInv_NsFil[0] = nd + kf * (ndr - nd);
  w.AmpInv_NsFil[1] = nq + kf * (nqr - nq);

  // 7: the transformer model to the grid side (only with ImpAdpt_Act 1).
  const float id = a.AmpInv_PsDQ[0], iq = a.AmpInv_PsDQ[1];
  float ud = vd, uq = vq;
  if (in.ImpAdpt_Act == 1) {
    const float* c = h.ImpAdpt_Coef;
    const float n = c[0], bb = c[11], bxt = c[12], brt = c[13];
    QTX_TrfModelVol(c, vd, vq, id, iq, &ud, &uq);
    w.AmpGri_PsDQ[0] = (n * id - bxt * iq + bb * vq - brt * id) / n;
    w.AmpGri_PsDQ[1] = (n * iq + bxt * id - bb * vd - brt * iq) / n;
  } else {
    w.AmpGri_PsDQ[0] = id;
    w.AmpGri_PsDQ[1] = iq;
  }
  w.AmpGri_NsDQ[0] = a.AmpInv_NsDQ[0];
  w.AmpGri_NsDQ[1] = a.AmpInv_NsDQ[1];

  // 8: the published record with the adapted magnitude.
  float vmeas = pll.VolMag;
  if (vmeas > 1e6f) vmeas = 1e6f;
  else if (!(vmeas >= 1.0f)) vmeas = 1.0f;
  a.VolGri_Ratio = in.ImpAdpt_Act >= 1
                       ? static_cast<float>(std::sqrt(static_cast<double>(ud * ud + uq * uq))) / vmeas
                       : 1.0f;
  a.PllInvOut = pll;
  a.PllInvOut.VolMag = vmeas * a.VolGri_Ratio;
  // Per unit of the phase-peak rating, as the grid-monitoring record.
  a.PllInvOut.VolMagNom = a.PllInvOut.VolMag / qtx_divisor_floor(s.b->par.VolRtgPk);

  // The copies for the later blocks.
  a.AmpInv_PsDQPub[0] = a.AmpInv_PsDQ[0];
  a.AmpInv_PsDQPub[1] = a.AmpInv_PsDQ[1];
  a.AmpSum_ABPub[0] = a.AmpSum_AB[0];
  a.AmpSum_ABPub[1] = a.AmpSum_AB[1];
}

// After the block, every step: the power values of the grid-management
// task and task 2's two values, passed on for the later blocks.
void QTX_InvAmpPublish(QtxFastStep& s) {
  const QtxFastHandOverB& h = s.h;
  QtxInvAmpWork& a = s.a;
  const float pwr[7] = {h.GriMng_VAMeas,    h.GriMng_WMeas,      h.GriMng_VArMeas, h.GriMng_VAMeasNom,
                        h.GriMng_WMeasNom,  h.GriMng_VArMeasNom, h.GriMng_PwrFac};
  for (int i = 0; i < 7; ++i) a.PwrPub[i] = pwr[i];
  // Task 2's moving average of the active power and its run counter.
  const std::size_t avg = offsetof(QtxTask2Ext, AcPwrAvg);
  a.Tsk2_WAvgPub = qtx_ext_field_get<float>(s.b->T2Ext, avg + offsetof(QtxT2MovMean, Avg));
  a.Tsk2_CntPub = static_cast<uint32_t>(qtx_ext_field_get<int32_t>(s.b->T2Ext, avg + offsetof(QtxT2MovMean, Cnt)));
  // Task 2's copy of the filtered active power (its power filters and the
  // MPP power filter read it); task 2 reads it without a flag.
  qtx_ext_field_put(s.b->T2Ext, offsetof(QtxTask2Ext, AcPwrT0), a.PwrPub[1]);
  // Task 3's copy of the reactive power, for its one-minute averages.
  qtx_field_put<QtxTask3Lim, float>(s.b, offsetof(QtxTask3Lim, VArPwrT0), a.PwrPub[2]);
}

// Section 10's input stage: the vector-length ramp's limits of the control
// parameter set (0..3 select their sets, anything else set 4).
void QTX_GriFormInStage(QtxFastStep& s) {
  const QtxFastHandOverB& h = s.h;
  QtxFastWork& w = s.w;
  const int set = h.CtlSetSel <= 3 ? h.CtlSetSel : 4;
  w.VecLenRiseEna = h.VecLenRiseEnaSet[set];
  w.VecLenRiseLim = h.VecLenRiseLimSet[set];
  w.VecLenFallEna = h.VecLenFallEnaSet[set];
  w.VecLenFallLim = h.VecLenFallLimSet[set];
  // The vector-length current limiter's three gain sets (normal, second,
  // ride-through), task 3's current-magnitude limit gains A, B and C: each
  // kp, ki per step, the anti-windup gain 1/(kp + ki) and the limit
  // filter's coefficient 1. Held for task 3's period, as the fast task
  // takes task 3's other coefficients.
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt3) == 1) {
    constexpr std::size_t kGain[3] = {offsetof(QtxT3GfmRamp, AmpLimCtl_GainA),
                                      offsetof(QtxT3GfmRamp, AmpLimCtl_GainB),
                                      offsetof(QtxT3GfmRamp, AmpLimCtl_GainC)};
    QtxVecLenLimSets k;
    for (int i = 0; i < 3; ++i) {
      const std::size_t g = offsetof(QtxTask3CoefExt, Ramp) + kGain[i];
      k.Kp[i] = qtx_t3coef_get<float>(s.b, g);
      k.Ki[i] = qtx_t3coef_get<float>(s.b, g + 4);
      k.Kaw[i] = qtx_t3coef_get<float>(s.b, g + 8);
      k.FilCoef[i] = qtx_t3coef_get<float>(s.b, g + 12);
    }
    qtx_rec_put_statics(g_qtxstatics.image, k);
  }
}

}  // namespace korva
