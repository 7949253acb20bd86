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
      s.a.Nsp_WinModOut = s.a.Nsp_WinCfgOut = 1;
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
  QTX_NspWinModStep(s);
  s.pwmPrdRto = qtx_work_get<float>(b, kW_Nsp_PrdRto) * qtx_static_get<float>(kSt_PwmPrdFac);

  const QtxPllCoef& k = w.In.GriMonCoef;
  QTX_PllCore(w.GriMonPll, k, y.GriMonCore, s.va, s.vb, s.vc, s.pwmPrdRto, y.ImpAdpt_VolDrop);
  QTX_PllRecord(w.GriMonPll, y.GriMonCore, y.PllGriMonRaw, qtx_work_get<float>(b, kW_Nsp_Prd), y.Nsp_WinHzSel);
  if (w.Nsp_Tmr != 4294967295u) ++w.Nsp_Tmr;
  // The chart's voltage levels (lock, loss, freeze, wait) are fractions of
  // the rated voltage in the loop's own measure: its magnitudes are
  // phase-peak values, so the base is the phase-peak rating VolRtgPk.
  if (QTX_PllChart(w.GriMonPll, k, y.PllGriMonRaw, w.VolGriSumAbs, b->par.VolRtgPk, &y, b->par,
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
    // Per unit of the phase-peak rating: VolMag is a phase-peak magnitude.
    s.griMon.VolMagNom = s.griMon.VolMag / qtx_divisor_floor(b->par.VolRtgPk);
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

namespace {

inline void snap_put(QtxFastSnapshot& sn, int word, float v) { std::memcpy(&sn.Published[word], &v, sizeof v); }

}  // namespace

// Section 6's publication: the grid-point values for the later sections and
// the snapshot.
void QTX_GriPointPublish(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxInvAmpWork& a = s.a;
  a.VolGriMon_RatioPub = qtx_work_get<float>(s.b, kW_VolGriMon_Ratio);
  w.Nsp_StPub = s.y.Nsp_St;
  a.PwmPrdRtoPub = s.pwmPrdRto;
  a.VolGriSumAbsPub = w.VolGriSumAbs;
  for (int i = 0; i < 3; ++i) {
    a.VolLLGriPub[i] = w.VolLLGri[i];
    a.VolLLPkPub[i] = w.VolLLPk[i];
    snap_put(s.snap, kSnapW_VolLLGriFund + i, w.VolLLGri_Fund[i]);
    snap_put(s.snap, kSnapW_VolLLGriFund + 3 + i, w.VolLLGri_FundQ[i]);
  }
  snap_put(s.snap, kSnapW_VolLLGriCorr, a.VolGriMon_RatioPub);
}

// Section 9's publication: the inverter record, its magnitude ratio, the
// inverter-point fundamentals and the filtered bridge DC voltages (which
// task 1's stack supervision and operating chart read).
void QTX_LineVolPublish(QtxFastStep& s) {
  s.snap.PllInvOut = s.a.PllInvOut;
  snap_put(s.snap, kSnapW_VolGriRatio, s.a.VolGri_Ratio);
  for (int i = 0; i < 3; ++i) {
    snap_put(s.snap, kSnapW_VolLLFund + i, s.w.VolLL_Fund[i]);
    snap_put(s.snap, kSnapW_VolLLFund + 3 + i, s.w.VolLL_FundQ[i]);
    snap_put(s.snap, kSnapW_BrgDcVol + i, s.y.BrgDcVol_Fil[i]);
  }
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
    if (prev == 0) {
      // Leaving the grid-forming branch: ramps and decomposition off.
      if (s.g.HzCorrRan) w.GriForm_HzCorr = 0.0f;
      if (s.g.AngCorrRan) s.g.GriForm_AngCorr = 0.0f;
      s.g.HzCorrRan = s.g.AngCorrRan = 0;
      s.g.DecRan = 0;
      s.g.AngIntRan = 0;
      qtx_work_put<uint8_t>(b, kW_SyncAngSel, 0xFF);
    }
    if (prev == 1) {
      // The inverter loop's disable actions.
      w.InvPll.In.Pll_RunEna = 0;
      QTX_PllCore(w.InvPll, w.In.InvCoef, y.InvCore, 0.0f, 0.0f, 0.0f, s.pwmPrdRto, 0.0f);
    }
    qtx_work_put<uint8_t>(b, kW_SyncSrcSel, branch);
    if (branch == 1) QTX_PllEnter(w.InvPll, 1.0f, 1.0f, 1);
  }
  if (branch == 0) {
    QTX_GriFormSync(s, branch != prev);
  } else if (branch == 1) {
    const QtxPllCoef& k = w.In.InvCoef;
    QTX_PllCore(w.InvPll, k, y.InvCore, s.inv_va, s.inv_vb, s.inv_vc, s.pwmPrdRto, y.ImpAdpt_VolDrop);
    QTX_PllRecord(w.InvPll, y.InvCore, w.PllInv, s.pwmPrdRto * kQtxNomPrd, 0.0f);
    const float u = std::fabs(w.VolLL[0]) + std::fabs(w.VolLL[1]) + std::fabs(w.VolLL[2]);
    // The chart's voltage levels on the phase-peak rating, as above.
    QTX_PllChart(w.InvPll, k, w.PllInv, u, b->par.VolRtgPk, nullptr, b->par, 0.0f);
    QTX_PllChartClose(w.InvPll);
  } else {
    std::memset(&w.PllInv, 0, sizeof w.PllInv);
  }
}

void QTX_GriFormSync(QtxFastStep& s, bool entering) {
  QtxFastWork& w = s.w;
  QtxGriFormSyncWork& g = s.g;
  QtxInstanceBlock* b = s.b;
  const QtxFastHandOver& in = w.In;
  const QtxPllOut& pub = s.snap.PllGriMonPub;
  if (entering) {
    g.GriForm_AngStart = 0.0f;
    g.ChartTop = g.ChartSub = 0;
    w.GriForm_SyncTmr = w.GriForm_SyncSrchTmr = 0;
    g.PllSt = g.PllStId = g.PllStPrv = g.PllStIdPrv = 0.0f;
  }
  // 1, 2: the frequency and its correction ramp towards the grid's.
  float f = in.GriForm_HzRef + g.GriForm_HzDrp;
  if (in.GriForm_CorrEna != 0) {
    const float yv = g.HzCorrRan ? g.HzCorrSt : pub.Hz - f;
    const float step = -yv > kQtxTs ? kQtxTs : (-yv < -kQtxTs ? -kQtxTs : -yv);
    w.GriForm_HzCorr = yv + step;
    g.HzCorrSt = w.GriForm_HzCorr;
    g.HzCorrRan = 1;
  } else if (g.HzCorrRan) {
    w.GriForm_HzCorr = 0.0f;
    g.HzCorrRan = 0;
  }
  f += w.GriForm_HzCorr;
  // 3: follow the grid loop, or integrate the frequency.
  const int32_t mod = in.SyncSrcMod;
  const uint8_t sub = mod == 3 ? 0 : 1;
  if (qtx_work_get<uint8_t>(b, kW_SyncAngSel) != sub) {
    qtx_work_put<uint8_t>(b, kW_SyncAngSel, sub);
    g.AngIntRan = 0;
  }
  if (sub == 0) {
    g.GriForm_Ang = pub.AngPsRad;
    w.GriForm_Hz = pub.Hz;
    g.GriForm_HzFil = pub.HzFil;
    w.GriForm_SyncPhsSeq = pub.PhsSeq;
  } else {
    w.GriForm_SyncPhsSeq = in.GriForm_PhsSeq;
    const float fs = in.GriForm_PhsSeq < 1 ? -f : f;
    float th = fs * s.pwmPrdRto * kQtx2Pi * kQtxTs + (g.AngIntRan ? g.GriForm_AngInt : g.GriForm_AngStart);
    if (th > kQtxPi) th -= kQtx2Pi;
    else if (th <= -kQtxPi) th += kQtx2Pi;
    g.GriForm_Ang = th;
    w.GriForm_Hz = g.GriForm_HzFil = f;
    g.GriForm_AngInt = th;
    g.AngIntRan = 1;
  }
  // 4: the angle correction ramp.
  if (in.GriForm_CorrEna != 0) {
    const float yv = g.AngCorrRan ? g.AngCorrSt : -g.GriForm_ThetaDrp;
    constexpr float kStep = 1.6666667e-05f;
    const float step = -yv > kStep ? kStep : (-yv < -kStep ? -kStep : -yv);
    g.GriForm_AngCorr = yv + step;
    g.AngCorrSt = g.GriForm_AngCorr;
    g.AngCorrRan = 1;
  } else if (g.AngCorrRan) {
    g.GriForm_AngCorr = 0.0f;
    g.AngCorrRan = 0;
  }
  float ofs = g.GriForm_AngCorr + g.GriForm_ThetaDrp;
  if (w.GriForm_SyncPhsSeq < 1) ofs = -ofs;
  // 5: the sequence decomposition of the inverter-point voltages.
  const QtxPllCoef& k = in.InvCoef;
  if (!g.DecRan) {
    g.AngSC[0] = g.AngSC[1] = 0.0f;
    g.VolPs[0] = g.VolPs[1] = g.VolNs[0] = g.VolNs[1] = k.Pll_SeqFilInit;
    g.RingDone = 0;
    g.DecRan = 1;
  }
  const float alpha = (s.inv_va - (s.inv_vb + s.inv_vc) * 0.5f) * kQtxTwoThirds;
  const float beta = (s.inv_vb - s.inv_vc) * kQtxInvSqrt3;
  const float s1 = g.AngSC[0], c1 = g.AngSC[1];
  const float pd = g.VolPs[0], pq = g.VolPs[1], nd = g.VolNs[0], nq = g.VolNs[1];
  const float c2 = 2.0f * c1 * c1 - 1.0f, s2 = 2.0f * s1 * c1;
  const float d = alpha * c1 + beta * s1 - (nd * c2 + nq * s2);
  const float q = beta * c1 - alpha * s1 - (nq * c2 - nd * s2);
  float a = std::fabs(pd);
  if (!(a > 100.0f)) a = 100.0f;
  const float e = q / a;
  qtx_err_ring(g.ErrAbsRing, g.ErrAbsIdx, g.ErrAbsSum, g.RingDone, std::fabs(e));
  const float angOut = g.GriForm_Ang + ofs;
  const float kf = k.Pll_SeqFilCoef;
  g.VolPs[0] = pd + kf * (d - pd);
  g.VolPs[1] = pq + kf * (q - pq);
  g.AngSC[0] = static_cast<float>(std::sin(static_cast<double>(angOut)));
  g.AngSC[1] = static_cast<float>(std::cos(static_cast<double>(angOut)));
  g.VolNs[0] = nd + kf * ((alpha * c1 - beta * s1) - (pd * c2 - pq * s2) - nd);
  g.VolNs[1] = nq + kf * ((alpha * s1 + beta * c1) - (pd * s2 + pq * c2) - nq);
  // 6: the record.
  QtxPllOut& r = w.PllInv;
  const float sg = w.GriForm_SyncPhsSeq >= 1 ? 1.0f : -1.0f;
  r.VolPsDQRaw[0] = d;
  r.VolPsDQRaw[1] = sg * q;
  r.VolMagRaw = static_cast<float>(std::sqrt(static_cast<double>(d * d + q * q)));
  r.VolMag = static_cast<float>(std::sqrt(static_cast<double>(pd * pd + pq * pq)));
  r.VolMagNom = 1.0f;
  r.VolPsDQ[0] = pd;
  r.VolPsDQ[1] = sg * pq;
  r.VolNsDQ[0] = nd;
  r.VolNsDQ[1] = -sg * nq;
  r.Hz = w.GriForm_Hz;
  r.HzFil = g.GriForm_HzFil;
  r.AngPsRad = angOut;
  r.AngOfs = ofs;
  r.PhsSeq = w.GriForm_SyncPhsSeq;
  r.PhsSeqPad[0] = r.PhsSeqPad[1] = 0;
  r.AngPs[0] = s1;
  r.AngPs[1] = c1;
  r.Ang2Ps[0] = s2;
  r.Ang2Ps[1] = c2;
  r.VolQErr = e;
  r.VolQErrExc = 0.0f;
  r.VolQErrAbsSum = g.ErrAbsSum;
  r.PllSt = g.PllStPrv;
  r.PllStId = g.PllStIdPrv;
  r.PwmPrd = s.pwmPrdRto * kQtxNomPrd;
  r.HzWin = 0.0f;
  r.VolAB[0] = alpha;
  r.VolAB[1] = beta;
  // 7: the chart (2 Off, 3 Search, 1 Locked; identifiers 101, 111..113, 121).
  if (w.GriForm_SyncTmr != 4294967295u) ++w.GriForm_SyncTmr;
  if (w.GriForm_SyncSrchTmr != 4294967295u) ++w.GriForm_SyncSrchTmr;
  const float fr = w.GriForm_Hz, sum = g.ErrAbsSum;
  auto search = [&]() {
    g.ChartTop = kPllSearch;
    g.ChartSub = 2;
    w.GriForm_SyncSrchTmr = 0;
    g.PllSt = 2.0f;
    g.PllStId = 111.0f;
  };
  switch (g.ChartTop) {
    case 0:
      g.ChartTop = kPllOff;
      g.PllSt = 1.0f;
      g.PllStId = 101.0f;
      break;
    case kPllLocked:
      if (sum > k.Pll_On2SrchSum) search();
      break;
    case kPllOff:
      if (fr > 10.0f) search();
      break;
    case kPllSearch:
      if (w.GriForm_SyncSrchTmr >= 30000u) {
        g.ChartSub = 0;
        g.ChartTop = kPllOff;
        g.PllSt = 1.0f;
        g.PllStId = 101.0f;
      } else if (g.ChartSub == 1) {
        if (sum <= 4.0f && fr >= 10.0f) {
          g.ChartSub = 0;
          g.ChartTop = kPllLocked;
          g.PllSt = 3.0f;
          g.PllStId = 121.0f;
        } else {
          g.ChartSub = 2;
          g.PllStId = 111.0f;
        }
      } else if (g.ChartSub == 2) {
        if (sum < 4.0f && fr > 10.0f) {
          g.ChartSub = 3;
          w.GriForm_SyncTmr = 0;
          g.PllStId = 112.0f;
        }
      } else if (g.ChartSub == 3) {
        if (w.GriForm_SyncTmr >= 600u) {
          g.ChartSub = 1;
          g.PllStId = 113.0f;
        } else if (sum > 4.0f || fr < 10.0f) {
          g.ChartSub = 2;
          g.PllStId = 111.0f;
        }
      }
      break;
    default: break;
  }
}

// Section 9's last statement: the carrier period word from the published
// record, truncated toward zero.
void QTX_PwmPrdWord(QtxFastStep& s) {
  qtx_put<uint16_t>(s.b, kPwm_Period, qtx_f2u16(s.snap.PllGriMonPub.PwmPrd));
}

}  // namespace korva
