// Sections 4 to 7 and 9 of the fast task: the grid synchronisation block
// (grid-monitoring loop, its chart, the carrier period ratio), the
// grid-point voltage estimates and their publication, the inverter
// synchronisation source and the carrier period word.
#include <cmath>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

void QTX_AngleStepAlign(float x, float h, float* angle, float* lower, float* upper, float* index) {
  float q = QTX_RoundF((x + kQtxPi) / h);
  float a = q * h - kQtxPi;
  float r = std::fmod(q, 2.0f);
  if (r < 0.0f) r += 2.0f;
  if (r != 0.0f) {
    q = q + 1.0f;
    a = a + h;
  }
  *angle = a;
  *lower = -kQtxPi;
  *upper = kQtxPi;
  *index = q;
}

void QTX_TrfModelVol(const float* c, float vd, float vq, float id, float iq, float* ud, float* uq) {
  const float n = c[0], x2 = c[1], r2 = c[2], br2 = c[3], xt = c[4], br2xt = c[5], bx2 = c[6], bxtx2 = c[7];
  const float rt = c[8], brtx2 = c[9], brtr2 = c[10];
  const float a = br2xt - xt - n * x2 + brtx2;
  const float cc = n * r2 + rt - brtr2 + bxtx2;
  *ud = vd - br2 * vd + bx2 * vq + a * id + cc * iq;
  *uq = vq - br2 * vq + bx2 * vd + a * iq - cc * id;
}

// Section 4, active while InvCtl_RunFlg is 1.
void QTX_GriSyncStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  QtxInstanceBlock* b = s.b;
  if (w.In.InvCtl_RunFlg != 1) {
    if (y.GriSyncRan) {
      // Leaving: the raw record to zeros, the carrier outputs once.
      std::memset(&y.PllGriMonRaw, 0, sizeof y.PllGriMonRaw);
      s.pwmPrdRto = 1.0f;
      y.Nsp_St = 0;
      qtx_work_put<float>(b, kW_Nsp_Prd, kQtxNomPrd);
      qtx_work_put<float>(b, kW_Nsp_PrdFilPub, kQtxNomPrd);
      qtx_work_put<float>(b, kW_Nsp_PrdRto, 1.0f);
      y.Nsp_ErrAbsSum = 0.0f;
      w.Nsp_VolPs[0] = w.Nsp_VolPs[1] = 0.0f;
      y.Nsp_Hz = 0.0f;
      y.Nsp_AngOut = 0.0f;
      y.Nsp_BlkRan = 0;
      y.GriSyncRan = 0;
    }
    return;
  }
  if (!y.GriSyncRan) {
    // Entering: the loop's chart from its start, the carrier
    // synchronisation's one-step-old inputs cleared.
    QTX_PllEnter(w.GriMonPll, -70.0f, 70.0f, 0);
    w.Nsp_Eng = 0.0f;
    w.Nsp_AngStart[0] = w.Nsp_AngStart[1] = 0.0f;
    w.Nsp_VolPsStart[0] = w.Nsp_VolPsStart[1] = 0.0f;
    qtx_work_put<float>(b, kW_Nsp_PrdMax, kQtxNomPrd);
    qtx_work_put<float>(b, kW_Nsp_PrdMin, kQtxNomPrd);
    y.Nsp_EngOut = 0.0f;
    y.Nsp_PrdMaxOut = y.Nsp_PrdMinOut = kQtxNomPrd;
    y.GriSyncRan = 1;
  }
  QTX_NspBlockStep(s);
  s.pwmPrdRto = qtx_work_get<float>(b, kW_Nsp_PrdRto) * qtx_static_get<float>(kSt_PwmPrdFac);

  const QtxPllCoef& k = w.In.GriMonCoef;
  QTX_PllCore(w.GriMonPll, k, y.GriMonCore, s.va, s.vb, s.vc, s.pwmPrdRto, y.ImpAdpt_VolDrop);
  QTX_PllRecord(w.GriMonPll, y.GriMonCore, y.PllGriMonRaw, qtx_work_get<float>(b, kW_Nsp_Prd), y.Nsp_WinHzSel);
  if (w.Nsp_Tmr != 4294967295u) ++w.Nsp_Tmr;
  if (QTX_PllChart(w.GriMonPll, k, y.PllGriMonRaw, w.VolGriSumAbs, b->par.VolRtg, &y, b->par,
                   qtx_work_get<float>(b, kW_Nsp_PrdFilPub)))
    QTX_NspChart(s, y.PllGriMonRaw);

  // Closing of the block: the chart outputs become next step's inputs.
  QTX_PllChartClose(w.GriMonPll);
  qtx_work_put<float>(b, kW_Nsp_PrdMax, y.Nsp_PrdMaxOut);
  qtx_work_put<float>(b, kW_Nsp_PrdMin, y.Nsp_PrdMinOut);
  w.Nsp_Eng = y.Nsp_EngOut;
}

// Section 5: the transformer-adapted magnitude, the published record and
// the carrier period of the modulation.
void QTX_VolGriMonStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  QtxInstanceBlock* b = s.b;
  if (w.In.InvCtl_RunFlg != 0) {
    if (!y.VolGriMonRan) {
      w.AmpInvPrv[0] = w.AmpInvPrv[1] = 0.0f;
      y.VolGriMonRan = 1;
    }
    const QtxPllOut& raw = y.PllGriMonRaw;
    float vmeas = raw.VolMag;
    if (vmeas > 1e6f) vmeas = 1e6f;
    else if (!(vmeas >= 1.0f)) vmeas = 1.0f;
    float ratio = 1.0f;
    if (w.In.ImpAdpt_Act >= 1) {
      float ud, uq;
      QTX_TrfModelVol(w.In.ImpAdpt_CoefGri, raw.VolPsDQ[0], raw.VolPsDQ[1], w.AmpInvPrv[0], w.AmpInvPrv[1], &ud, &uq);
      ratio = static_cast<float>(std::sqrt(static_cast<double>(ud * ud + uq * uq))) / vmeas;
    }
    qtx_work_put<float>(b, kW_VolGriMon_Ratio, ratio);
    s.griMon = raw;
    s.griMon.VolMag = vmeas * ratio;
    // A rating of 0 would divide by zero: the divisor keeps its sign and
    // at least 1e-9 of magnitude.
    float vr = b->par.VolRtg;
    if (std::fabs(vr) < 1e-9f) vr = std::signbit(vr) ? -1e-9f : 1e-9f;
    s.griMon.VolMagNom = s.griMon.VolMag / vr;
  } else if (y.VolGriMonRan) {
    qtx_work_put<float>(b, kW_VolGriMon_Ratio, 1.0f);
    y.VolGriMonRan = 0;
  }
  s.snap.PllGriMonPub = s.griMon;
  s.snap.PllGriMonPub.PwmPrd = (y.Nsp_St == 2 || y.Nsp_St == 3) ? qtx_work_get<float>(b, kW_Nsp_Prd) : kQtxNomPrd;
}

// Section 6: resonant filters of the grid-point line voltages; the
// inverter-point phase voltages for section 7.
void QTX_VolLLGriResStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  const QtxFastHandOver& in = w.In;
  if (in.InvCtl_RunFlg != 0) {
    const bool first = !y.VolLLGriResRan;
    const QtxPllOut& raw = y.PllGriMonRaw;
    float fr;
    if (raw.PllSt == 3.0f) fr = (y.Nsp_St == 2 || y.Nsp_St == 3) ? raw.HzWin : raw.HzFil;
    else fr = in.GriForm_HzRef;
    const float om = in.Pll_GriMon_MeasFilTs * fr * kQtx2Pi;
    for (int i = 0; i < 3; ++i) {
      const float v = w.VolLLGri[i];
      const float x1 = first ? in.Pll_GriMon_MeasFilIni : y.VolLLGri_X1[i];
      w.VolLLGri_Fund[i] = x1;
      const float r = v - x1;
      w.VolLLGri_Res[i] = r;
      const float z = first ? in.Pll_GriMon_MeasFilIni : y.VolLLGri_X2[i];
      const float z1 = om * x1 + z;
      w.VolLLGri_FundQ[i] = (z1 + z) * 0.5f;
      y.VolLLGri_X1[i] = r * in.Pll_GriMon_MeasFilCoef + x1 - om * z1;
      y.VolLLGri_X2[i] = z1;
    }
    y.VolLLGriResRan = 1;
  } else if (y.VolLLGriResRan) {
    w.VolLLGri_Res[0] = w.VolLLGri_Res[1] = w.VolLLGri_Res[2] = 0.0f;
    y.VolLLGriResRan = 0;
  }
  s.inv_va = (w.VolLL[0] - w.VolLL[2]) * kQtxThird;
  s.inv_vb = (w.VolLL[1] - w.VolLL[0]) * kQtxThird;
  s.inv_vc = (w.VolLL[2] - w.VolLL[1]) * kQtxThird;
}

// Section 7: the inverter synchronisation source by SyncSrcMod: 1 or 3 the
// grid-forming angle (still to come: its record stays zero), 2 the inverter
// loop, anything else a zero record.
void QTX_InvSyncStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  QtxInstanceBlock* b = s.b;
  const int32_t mod = w.In.SyncSrcMod;
  const uint8_t branch = (mod == 1 || mod == 3) ? 0 : (mod == 2 ? 1 : 2);
  const uint8_t prev = qtx_work_get<uint8_t>(b, kW_SyncSrcSel);
  if (branch != prev) {
    if (prev == 0) qtx_work_put<uint8_t>(b, kW_SyncAngSel, 0xFF);
    if (prev == 1) {
      // The inverter loop's disable actions.
      w.InvPll.In.Pll_RunEna = 0;
      QTX_PllCore(w.InvPll, w.In.InvCoef, y.InvCore, 0.0f, 0.0f, 0.0f, s.pwmPrdRto, 0.0f);
    }
    qtx_work_put<uint8_t>(b, kW_SyncSrcSel, branch);
    if (branch == 1) QTX_PllEnter(w.InvPll, 1.0f, 1.0f, 1);
  }
  if (branch == 1) {
    const QtxPllCoef& k = w.In.InvCoef;
    QTX_PllCore(w.InvPll, k, y.InvCore, s.inv_va, s.inv_vb, s.inv_vc, s.pwmPrdRto, y.ImpAdpt_VolDrop);
    QTX_PllRecord(w.InvPll, y.InvCore, w.PllInv, s.pwmPrdRto * kQtxNomPrd, 0.0f);
    const float u = std::fabs(w.VolLL[0]) + std::fabs(w.VolLL[1]) + std::fabs(w.VolLL[2]);
    QTX_PllChart(w.InvPll, k, w.PllInv, u, b->par.VolRtg, nullptr, b->par, 0.0f);
    QTX_PllChartClose(w.InvPll);
  } else {
    std::memset(&w.PllInv, 0, sizeof w.PllInv);
  }
}

// Section 9's last statement: the carrier period word from the published
// record, truncated toward zero.
void QTX_PwmPrdWord(QtxFastStep& s) {
  qtx_put<uint16_t>(s.b, kPwm_Period, qtx_f2u16(s.snap.PllGriMonPub.PwmPrd));
}

}  // namespace korva
