// Stand-ins of the slower tasks for the tests of the fast task's blocks
// alone: the task-3 coefficients the fast task reads, computed from the
// parameter record as task 3 computes them, and the task-1 hand-overs it
// reads. No test of a whole (a case, a run through the entry) uses them:
// those drive the real tasks through the entry.
#pragma once

#include <algorithm>
#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva::qtxtest {

inline constexpr float kTs = 0.00016666666f;

// First-order coefficient 1 - exp(-ts/max(t, 1e-9)), 1 when t <= 0.
inline float pt1(float t, float ts = kTs) {
  if (!(t > 0.0f)) return 1.0f;
  return 1.0f - static_cast<float>(std::exp(-static_cast<double>(ts / std::max(t, 1e-9f))));
}
inline double pt1d(float t) {
  if (!(t > 0.0f)) return 1.0;
  return 1.0 - std::exp(-static_cast<double>(kTs) / std::max(static_cast<double>(t), 1e-9));
}

// The loop design and the chart thresholds of one loop.
inline QtxPllCoef pll_coef(const QtxParameters& p, float setTm, float dmpRto, float hzGraLim, float volDQFilTm,
                           float hzFilTm, float on2SrchSum, float on2SrchFac, float on2OffSum, float off2OnVol,
                           float on2WtVol, float wt2OnVol, uint16_t cntFrz, float frzSum) {
  QtxPllCoef k{};
  const float wn = (4.7438598f / setTm) / dmpRto;
  k.Pll_KiTs = ((wn * wn) * kTs) * 0.15915494f;
  k.Pll_Kp = 1.5100175f / setTm;
  k.Pll_Kaw = 1.0f / (k.Pll_Kp + k.Pll_KiTs);
  k.Pll_ErrLim = hzGraLim / std::clamp(6000.0f * k.Pll_KiTs, 1e-6f, 1e6f);
  k.Pll_SeqFilCoef = pt1(volDQFilTm);
  k.Pll_HzFilCoef = pt1d(hzFilTm);
  k.Pll_On2SrchSum = on2SrchSum;
  // The producer's side: a factor of the peak phase voltage.
  k.Pll_On2SrchVol = on2SrchFac * std::sqrt(0.6666667f) * p.VolRtg;
  k.Pll_BadCntMax = 30;
  k.Pll_On2OffSum = on2OffSum;
  k.Pll_Off2OnVol = std::min(off2OnVol, p.Frt_LoDb - 0.1f);
  k.Pll_On2WtVol = std::min(on2WtVol, p.Frt_LoDb);
  k.Pll_Wt2OnVol = std::min(wt2OnVol, p.Frt_LoDb - 0.1f);
  k.Pll_FrzCntMax = cntFrz;
  k.Pll_FrzSum = frzSum;
  return k;
}

// Writes the stand-ins into the fast task's hand-over part.
inline void fast_task_standins(QtxInstanceBlock* b, int32_t syncSrcMod = 2) {
  const QtxParameters& p = b->par;
  QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
  QtxFastHandOver& in = w.In;
  in.MeasSclBrg = p.ScalAmpAc / 25598.0f;
  in.MeasSclA = in.MeasSclA2 = in.MeasSclA3 = p.ScalVolAc / 32767.0f;
  in.MeasSclC = p.ScalMeasIn / 32767.0f;
  in.GriMonCoef = pll_coef(p, p.Pll_GriMon_SetTm, p.Pll_GriMon_DmpRto, p.Pll_GriMon_HzGraLim, p.Pll_GriMon_VolDQFilTm,
                           p.Pll_GriMon_HzFilTm, p.Pll_GriMon_On2Srch_NomSum, p.Pll_GriMon_On2Srch_VolDQRtgFac,
                           p.Pll_GriMon_HzFilOn2Off_NomSum, p.Pll_GriMon_HzFilOff2On_Vol, p.Pll_GriMon_HzFilOn2Wt_Vol,
                           p.Pll_GriMon_HzFilWt2On_Vol, p.Pll_GriMon_HzFilOff2On_CntFrz, 5.0f);
  in.InvCoef = pll_coef(p, p.Pll_Inv_SetTm, p.Pll_Inv_DmpRto, p.Pll_Inv_HzGraLim, p.Pll_Inv_VolDQFilTm,
                        p.Pll_Inv_HzFilTm, p.Pll_Inv_On2Srch_NomSum, p.Pll_Inv_On2Srch_VolDQRtgFac,
                        p.Pll_Inv_HzFilOn2Off_NomSum, p.Pll_Inv_HzFilOff2On_Vol, p.Pll_Inv_HzFilOn2Wt_Vol,
                        p.Pll_Inv_HzFilWt2On_Vol, p.Pll_Inv_HzFilOff2On_CntFrz, 0.5f);
  // The carrier synchronisation at 120 samples per period (settling time
  // 0.35 s, damping 1.0), its filters those of the inverter loop.
  const float n0 = 120.0f;
  in.PwmPlsNum = n0;
  in.PwmPlsAng = (1.0f / n0) * 6.2831855f;
  const float prd = (1e8f / n0) / p.HzRtg, kk = prd / p.HzRtg;
  in.PwmPrdCnt = static_cast<float>(std::floor(static_cast<double>(prd)));
  const float wn = (4.74386f / 0.35f) / 1.0f;
  in.PwmPll_Kp = (1.5100175f / 0.35f) * kk;
  in.PwmPll_Ki = (((wn * wn) * kTs) * 0.15915494f) * kk;
  in.PwmPll_GainInv = 1.0f / (in.PwmPll_Kp + in.PwmPll_Ki);
  in.Pll_Inv_VolDQFilCoefB = pt1(p.Pll_Inv_VolDQFilTm);
  in.Nsp_PrdFilCoef = pt1d(p.Pll_Inv_HzFilTm);
  // The grid-point resonant filters: the 2Ts form of a 0.015 s time.
  in.Pll_GriMon_MeasFilCoef = pt1(0.015f, 2.0f * kTs);
  in.Pll_GriMon_MeasFilTs = kTs;
  in.Pll_GriMon_MeasFilIni = 0.0f;
  in.MeasFilCoef = pt1(0.015f, 2.0f * kTs);  // the inverter point's, the same form
  in.MeasFilTs = kTs;
  in.MeasFilIni = 0.0f;
  in.DclVolFilCoef = pt1(p.DclVolFilTm);
  in.DclVolFilIni = 0.0f;
  in.DcVol_SrcSel = 1;
  // Task 1: the inverter runs, compensations off.
  in.InvCtl_RunFlg = 1;
  in.ImpAdpt_Act = 0;
  in.CapCmp_Ena = 0;
  in.SyncSrcMod = syncSrcMod;
  in.GriForm_HzRef = p.HzRtg;
  qtx_rec_put(b, w);

  // The current processing: damping cut-offs, the angle compensation of
  // the rating (0 after finishing), no capacitor or auxiliary term, the
  // sequence-current filter of the inverter loop and bridge resonant
  // filters of 0.015 s; no transformer model.
  QtxFastHandOverB h = qtx_rec_get<QtxFastHandOverB>(b);
  h.ActDmp_FilCoef[0] = pt1(1.0f / (6.2831855f * p.ActDmp_FilCutOff));
  h.ActDmp_FilCoef[1] = pt1(1.0f / (6.2831855f * 100.0f));
  const float phi = (0.0062831854f * p.HzRtg) * p.Hw_Const15;
  h.AmpPhsDl_SinCos[0] = std::sin(phi);
  h.AmpPhsDl_SinCos[1] = std::cos(phi);
  h.AmpInv_AuxFilCoef = pt1(1.0f);
  h.AmpInv_SeqFilCoef = pt1(p.Pll_Inv_AmpDQFilTm);
  h.ImpAdpt_Coef[0] = 1.0f;
  // The vector-length ramp's five sets, per unit of VolRtg per second.
  const float rise[5] = {0.1f, 0.15f, 10.0f, p.GriForm_VolSptGra, 0.0f};
  for (int i = 0; i < 5; ++i) {
    h.VecLenRiseLimSet[i] = rise[i] * p.VolRtg * kTs;
    h.VecLenFallLimSet[i] = -((i == 1 ? 0.1f : rise[i]) * p.VolRtg * kTs);
    h.VecLenRiseEnaSet[i] = h.VecLenFallEnaSet[i] = 1;
  }
  qtx_rec_put(b, h);
  // The bridge resonant filters: the 2Ts form of a 0.015 s time.
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(b);
  c.MeasFilCoefB = pt1(0.015f, 2.0f * kTs);
  c.MeasFilTsB = kTs;
  c.MeasFilIniB = 0.0f;
  c.MeasFilCoefC = pt1(0.05f);  // the carrier offset filter
  c.PwmPlsSel = 1;  // the nominal window lengths
  qtx_rec_put(b, c);
  // The filter's constants and the controllers' gains, by task 3's own
  // routines.
  QtxTask3Gains g = qtx_rec_get<QtxTask3Gains>(b);
  QTX_T3CtlGains(p, g);
  QTX_T3VolDQSptLimits(p, g);
  qtx_rec_put(b, g);
}

// Current control on task 1's reference pair (control mode 5, selector 1,
// control set 0): the references (d, q) of both sequences.
inline void fast_task_amp_standins(QtxInstanceBlock* b, float id, float iq, float nd, float nq) {
  QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
  QtxFastHandOver& in = w.In;
  in.GriMng_OpMod = 5;
  in.AcCtl_AmpSptSel = 1;
  qtx_rec_put(b, w);
  QtxFastHandOverB h = qtx_rec_get<QtxFastHandOverB>(b);
  h.CtlSetSel = 0;
  qtx_rec_put(b, h);
  QtxAmpRefIn r = qtx_rec_get<QtxAmpRefIn>(b);
  r.AcCtl_AmpPsDQSptGm[0] = id, r.AcCtl_AmpPsDQSptGm[1] = iq;
  r.AcCtl_AmpNsDQSptGm[0] = nd, r.AcCtl_AmpNsDQSptGm[1] = nq;
  qtx_rec_put(b, r);
}

// The modulation's stand-ins: the grid-management task's bridge mask and
// task 3's space-vector mode word.
inline void fast_task_svm_standins(QtxInstanceBlock* b, uint16_t mask, int32_t mode) {
  qtx_work_put<uint16_t>(b, kQtxAlloc[kRecGriMngWork].off + offsetof(QtxGriMngWork, PwmBrgMask), mask);
  QtxTask3Svm v = qtx_rec_get<QtxTask3Svm>(b);
  v.Svm_ActModPair.Slot[0] = v.Svm_ActModPair.Slot[1] = mode;
  qtx_rec_put(b, v);
}

}  // namespace korva::qtxtest
