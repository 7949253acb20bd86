// The grid-management task's outputs from the derating on: the current
// set-points and power limits for the fast task, the measured powers of
// the step, and the end-of-step updates of these sections' filters and
// previous-step copies.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr float kTs = 0.001f;

}  // namespace

void QTX_CurSptCoef(QtxT1Step& t, QtxGriMngCurSpt& c, QtxT1Xfer& x) {
  const QtxParameters& p = t.p;
  c.VADrt_WMargin = 0.05f * p.WRtg;
  c.VADrt_RmpStep = 0.2f * 1.0f * kTs;
  // The ride-through limits and ramps bound dq currents, peak values: their
  // settings are per unit of the peak rated current (per second for the
  // ramps), as task 3 forms its copies of them.
  c.Frt_AmpQLimAbs = p.AmpRtgPk * p.Frt_AmpQLim;
  c.Frt_AmpDLimAbs = p.AmpRtgPk * p.Frt_AmpDLim;
  c.Frt_AmpDLimNeg = 0.05f * p.AmpRtgPk;
  c.Frt_AmpDRis = p.Frt_AmpDGra * kTs * p.AmpRtgPk;
  c.Frt_AmpQRis = p.Frt_AmpQGra * kTs * p.AmpRtgPk;
  // Task 3's ride-through set: the k-factor curves (dip and rise against
  // their additional reactive current) and the separate negative-sequence
  // gradient with its selection.
  const QtxT3Frt fr = qtx_t3coef_get<QtxT3Frt>(t.b, offsetof(QtxTask3CoefExt, Frt));
  for (int i = 0; i < 4; ++i) {
    c.Frt_KCrvLoVol[i] = fr.Frt_LoCrvDip[i];
    c.Frt_KCrvLoAmp[i] = fr.Frt_LoCrvAmp[i];
    c.Frt_KCrvHiVol[i] = fr.Frt_HiCrvRise[i];
    c.Frt_KCrvHiAmp[i] = fr.Frt_HiCrvAmp[i];
  }
  c.Frt_NsGra = fr.Frt_SepNsGra;
  c.Frt_NsGraSel = static_cast<uint8_t>(fr.Frt_SepNsGraEna == 1 ? 1 : 0);
  // Task 3's power-control set: the voltage filter's coefficients and the
  // DC-side current filter's coefficient and start value.
  const QtxT3PwrCtl pc = qtx_t3coef_get<QtxT3PwrCtl>(t.b, offsetof(QtxTask3CoefExt, PwrCtl));
  c.PwrCtl_VolDQFilCoef = pc.PwrCtl_VolDQFilCoef;
  x.PwrCtl_VolDQFilCoefFrt = pc.PwrCtl_VolDQFilCoefFast;
  x.PwrCtl_VolDQFilCoefHiDyn = pc.PwrCtl_VolDQFilCoefFix;
  x.DcCtlMax_AmpFilCoef = pc.PwrCtl_FilCoefFix;
  x.DcCtlMax_AmpFilStart = pc.PwrCtl_FilIni;
  c.PwrMeas_FilCoef = qtx_pt1_ms(0.05f);
  c.PwrMeas_FilStart = 0.0f;
  c.PwrZeroSup_Lim = 0.001f * p.VARtg;
  // The on-delay: the frame's time parameter (s) in steps, limited to the
  // uint32 range, plus 10; the frame's 4294960 s keep the test off.
  const float dl = p.Hw_Const24 * 1000.0f;
  const uint32_t dl_steps = dl >= 4294967295.0f ? 4294967295u : (dl > 0.0f ? static_cast<uint32_t>(dl) : 0u);
  c.PwrZeroSup_DlTm = dl_steps > 4294967285u ? 4294967295u : dl_steps + 10u;
}

void QTX_Task1OutA(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngOvAmpExt& ov) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxInstanceBlock* b = t.b;
  const uint16_t feed = g.GriMngOut.GriMng_FeedMod;
  g.AcCtl_AmpQSptIn = c.AcCtl_AmpQSptIn;
  g.OvAmp_AcCtlAct = p.GriForm_OvAmpAcCtlEna == 1 ? 1 : 0;
  g.GriForm_FrtAct = g.GriForm_Frt_VirtImpOn;
  // The fast task's plain fields.
  qtx_rec_field_put<QtxFastWork>(b, offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, AcCtl_AmpDSptIn),
                                 c.AcCtl_AmpDSptIn);
  qtx_rec_field_put<QtxFastWork>(b, offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, AcCtl_HiDynAct),
                                 static_cast<uint8_t>(p.AcCtl_HiDynMod == 1 ? 1 : 0));
  qtx_rec_field_put<QtxFastWork>(b, offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, AcCtl_AmpDSptFilEna),
                                 static_cast<uint8_t>(feed != 0 ? 1 : 0));
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, AcCtl_AmpQSptIn), c.AcCtl_AmpQSptIn);
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, OvAmp_AcCtlAct), g.OvAmp_AcCtlAct);
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, GriForm_FrtAct), g.GriForm_FrtAct);
  // The lower d-current value of the DC side. It bounds a d current, a
  // peak value, as GriMng_AmpMax is: its rating bound is the rated peak
  // current (the rated rms current there would hold the unit's charging
  // to 71 % of its rating).
  const float amp_lim = -std::min(g.GriMng_AmpMax, p.AmpRtgPk);
  if (feed != 0) {
    float vlim[5];
    std::memcpy(vlim, b->Work + kW_VADrt_Lim, sizeof vlim);
    const float vdf = c.VolDQUsed[0], vqf = c.VolDQUsed[1];
    const float n = 0.0015f * std::max(vdf * vdf + vqf * vqf, 15.0f);
    const float x = std::min((vlim[2] * vdf + vlim[1] * vqf) / n, 0.0f);
    c.Dcs_AmpMinIn = std::max(x, amp_lim);
  } else {
    c.Dcs_AmpMinIn = amp_lim;
  }
  QTX_Task1OutAFast(t, c, ov);
}

void QTX_Task1PwrLimits(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const float va = qtx_rtg_div(t.p.VARtg);
  c.PQQuiet = QTX_FrtQuiet(w);
  if (c.PQQuiet) {
    c.PQUsed[0] = std::fabs(g.GriMng_WMeas);
    c.PQUsed[1] = std::fabs(g.GriMng_VArMeas);
  } else {
    c.PQUsed[0] = g.GriMng_PQHold[0];
    c.PQUsed[1] = g.GriMng_PQHold[1];
  }
  if (g.GriMngOut.GriMng_FeedMod == 0) {
    g.GriMng_PQLimNom[0] = g.GriMng_PQLimNom[1] = 0.0f;
  } else if (c.PQQuiet) {
    float vlim[5];
    std::memcpy(vlim, t.b->Work + kW_VADrt_Lim, sizeof vlim);
    g.GriMng_PQLimNom[0] = vlim[3] / va;
    g.GriMng_PQLimNom[1] = vlim[4] / va;
  } else {
    g.GriMng_PQLimNom[0] = c.PQUsed[0] / va;
    g.GriMng_PQLimNom[1] = c.PQUsed[1] / va;
  }
}

void QTX_Task1MeasPower(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w, const QtxT1Xfer& x) {
  QtxGriMngWork& g = t.g;
  QtxGriMngHandOver& in = g.In;
  const QtxParameters& p = t.p;
  // The voltage filter's coefficient and input of this step: it holds
  // after a ride-through, with the virtual impedance and under the
  // grid-forming Q limit.
  if (p.AcCtl_HiDynMod == 1)
    c.AcCtl_VolDQFilK = x.PwrCtl_VolDQFilCoefHiDyn;
  else
    c.AcCtl_VolDQFilK = w.Frt_ActPrev == 0 ? c.PwrCtl_VolDQFilCoef : x.PwrCtl_VolDQFilCoefFrt;
  const uint8_t qlim = qtx_fastpub_get(t.b).GriForm_QLimActT1;
  if (!(w.Frt_ActPrev != 1 && w.VirtImpOnPrev == 0 && qlim == 0)) {
    c.AcCtl_VolDQFilIn[0] = c.VolDQUsed[0];
    c.AcCtl_VolDQFilIn[1] = c.VolDQUsed[1];
  }
  QTX_Task1OutC(t, x);
  // The fast task's pairs.
  auto pair = [&](const float (&v)[2], uint8_t& busy, float* dst) {
    busy = 1;
    dst[0] = v[0];
    dst[1] = v[1];
    busy = 0;
  };
  pair(in.PllInvOut_VolPsDQ, in.PllInvOut_VolPsDQ_Busy, c.MeasPair + 0);
  pair(in.AmpGri_PsDQ, in.AmpGri_PsDQ_Busy, c.MeasPair + 2);
  pair(in.PllInvOut_VolNsDQ, in.PllInvOut_VolNsDQ_Busy, c.MeasPair + 4);
  pair(in.AmpGri_NsDQ, in.AmpGri_NsDQ_Busy, c.MeasPair + 6);
  // The power values of the step.
  const float pw = c.Meas_First ? c.PwrMeas_FilStart : g.GriMng_WMeasFil;
  const float qw = c.Meas_First ? c.PwrMeas_FilStart : g.GriMng_VArMeasFil;
  g.GriMng_WMeas = pw;
  g.GriMng_VArMeas = qw;
  g.GriMng_VAMeas = std::sqrt(pw * pw + qw * qw);
  const float s = qw < 0.0f ? -1.0f : (qw > 0.0f ? 1.0f : 0.0f);
  g.GriMng_PFMeas = std::fabs(pw) * s / std::max(g.GriMng_VAMeas, 5.0f);
  const float va = qtx_rtg_div(p.VARtg);
  g.GriMng_VAMeasNom = g.GriMng_VAMeas / va;
  g.GriMng_WMeasNom = pw / va;
  g.GriMng_VArMeasNom = qw / va;
  QtxFastHandOverB h = qtx_rec_get<QtxFastHandOverB>(t.b);
  h.GriMng_VAMeas = g.GriMng_VAMeas;
  h.GriMng_WMeas = g.GriMng_WMeas;
  h.GriMng_VArMeas = g.GriMng_VArMeas;
  h.GriMng_VAMeasNom = g.GriMng_VAMeasNom;
  h.GriMng_WMeasNom = g.GriMng_WMeasNom;
  h.GriMng_VArMeasNom = g.GriMng_VArMeasNom;
  h.GriMng_PwrFac = g.GriMng_PFMeas;
  qtx_rec_put(t.b, h);
}

void QTX_Task1PwrClosing(QtxT1Step& t, QtxGriMngCurSpt& c, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const QtxPllOut& gm = g.Snap.PllGriMonPub;
  // The second previous-step copies of the ride-through flags.
  w.Frt_ActPrev = static_cast<uint8_t>(g.Frt_Act);
  w.VirtImpOnPrev = g.GriForm_Frt_VirtImpOn;
  // The current set-points' values for the next step.
  c.Frt_AmpLimQPrev = c.Frt_AmpLim[1];
  // The grid voltage's filter takes task 3's coefficient (0.04 s).
  const float vol_k = qtx_t3coef_get<float>(t.b, offsetof(QtxTask3CoefExt, Aux) + offsetof(QtxT3Aux, GriVolFilCoef));
  c.Frt_AmpVolRef = c.Frt_AmpVolRef + (gm.VolMag - c.Frt_AmpVolRef) * vol_k;
  for (int k = 0; k < 2; ++k) {
    g.AcCtl_VolDQFil[k] = c.VolDQUsed[k] + (c.AcCtl_VolDQFilIn[k] - c.VolDQUsed[k]) * c.AcCtl_VolDQFilK;
    c.Frt_AmpNsPrev[k] = g.Frt_AmpNs[k];
    g.GriMng_PQHold[k] = c.PQUsed[k];
  }
  c.VolDQFil_First = 0;
  // The measured powers (kW, kvar) from the pairs read this step.
  const float* m = c.MeasPair;
  const float pm = 0.0015f * (m[0] * m[2] + m[4] * m[6] + m[1] * m[3] + m[5] * m[7]);
  const float qm = 0.0015f * (m[1] * m[2] - m[0] * m[3] + m[5] * m[6] - m[4] * m[7]);
  g.GriMng_WMeasFil = g.GriMng_WMeas + (pm - g.GriMng_WMeas) * c.PwrMeas_FilCoef;
  g.GriMng_VArMeasFil = g.GriMng_VArMeas + (qm - g.GriMng_VArMeas) * c.PwrMeas_FilCoef;
  c.Meas_First = 0;
  c.DcCtlMod_Prev = g.GriMngOut.GriMng_DcCtlMod;
}

void QTX_PowerOutputs(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& ov) {
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(t.b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(t.b);
  if (!c.Started) {
    c.Started = 1;
    c.VolDQFil_First = 1;
    c.Meas_First = 1;
    c.Frt_AmpVolRef = t.p.VolRtg;
  }
  if (sub100 || c.VADrt_WMargin == 0.0f) QTX_CurSptCoef(t, c, ov.Xfer);
  QTX_VADerating(t, c);
  QTX_CurSetpoints(t, c);
  QTX_Task1OutA(t, c, ov);
  QTX_GriEvtHold(t, c);
  QTX_Task1OutA2(t);
  QTX_Task1PwrLimits(t, c, w);
  QTX_StaBits(t, c);
  QTX_Task1OutB(t);
  QTX_WLimFlags(t, c, w);
  QTX_WCtlHz(t, w);
  QTX_Task1MeasPower(t, c, w, ov.Xfer);
  QTX_WLimCode(t, c, w);
  QTX_Task1OutD(t);
  QTX_PwrZeroSup(t, c);
  QTX_Task1PwrClosing(t, c, w);
  QTX_Task1XferClosing(t, ov.Xfer);
  QTX_WCtlHzUpdate(t, w);
  t.g.StaBits_InitPlsPrev = t.g.StaBits_InitPlsEna == 1 ? 1 : 0;
  qtx_rec_put(t.b, c);
  qtx_rec_put(t.b, w);
}

}  // namespace korva
