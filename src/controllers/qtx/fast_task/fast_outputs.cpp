// Controller outputs of the QTX fast control task, the fast snapshot's
// hand-over and the ride-through voltage-step chart of the closing updates.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

constexpr uint32_t kIdle = 1, kDetected = 2, kArmed = 3;
constexpr float kFrtHiGra_ErrSumMin = 0.5f;
constexpr uint16_t kFrtHiGra_MagWord = 0;  // above 0: the six-step difference's magnitude

inline uint16_t mon_u16(float x) {
  // A monitor word of a float source: truncated, saturating, NaN 0.
  if (!(x == x)) return 0;
  if (x <= -32768.0f) return 32768u;
  if (x >= 65535.0f) return 65535u;
  return static_cast<uint16_t>(static_cast<int32_t>(x));
}

// The frame's words of the output area.
static_assert(kCtlOut + offsetof(QtxCtlOutA, HzFil) == kCtl_1308);
static_assert(kCtlOut + offsetof(QtxCtlOutA, GriMng_DcVolSpt) == kCtl_1400);
static_assert(kCtlOut + offsetof(QtxCtlOutA, CtlOut_PLim) == kCtl_1412);
static_assert(kCtlOut + offsetof(QtxCtlOutA, CtlOut_QLim) == kCtl_1416);
static_assert(kCtlOut + offsetof(QtxCtlOutA, ModIdx) == kCtl_ModIdx);
static_assert(kCtlOut + offsetof(QtxCtlOutA, GriMng_OpSt) == kCtl_OpState);
static_assert(kCtlOut + offsetof(QtxCtlOutA, StaD) == kCtl_1508);
static_assert(kCtlOut + offsetof(QtxCtlOutA, GriMng_Tsk2Val3) == kCtl_1528);
static_assert(kCtlOut + offsetof(QtxCtlOutA, CtlOut_SvmModWord) == kCtl_SvmModWord);
static_assert(kCtlOut + offsetof(QtxCtlOutA, PwmBrgRlsWord) == kCtl_PwmBrgRlsWord);
static_assert(kCtlOut + offsetof(QtxCtlOutA, Rsv412) == kCtlOut1584);
static_assert(kCtlSta + offsetof(QtxCtlOutB, GriMng_StaWordD) == kCtl_StatusB);
static_assert(kCtlSta + offsetof(QtxCtlOutB, StatusFlt2) == kCtl_5028);
static_assert(kCtlSta + offsetof(QtxCtlOutB, StatusA) == kCtl_StatusA);
static_assert(kCtlSta + offsetof(QtxCtlOutB, StbyWord) == kCtl_Standby);
static_assert(kCtlSta + offsetof(QtxCtlOutB, GriMng_StaWordE) == kCtl_ProtMode);

}  // namespace

void QTX_SnapshotWrite(const QtxFastSnapshot* src, unsigned char* buf) {
  static_assert(offsetof(QtxFastSnapshotBuf, Busy) == sizeof(QtxFastSnapshot));
  if (buf[offsetof(QtxFastSnapshotBuf, Busy)] != 0) return;
  std::memcpy(buf + offsetof(QtxFastSnapshotBuf, Words), src, sizeof(QtxFastSnapshot));
}

void QTX_FastOutputs(QtxFastStep& s) {
  QtxInstanceBlock* b = s.b;
  constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
  const auto out32 = [b](std::size_t f) { return qtx_field_get<QtxGriMngWork, uint32_t>(b, o + f); };
  // The monitor record, in full.
  QtxFastMonRec m{};
  const QtxPllOut& gri = s.snap.PllGriMonPub;
  const QtxPllOut& inv = s.a.PllInvOut;
  m.F1_PllGriMonHz = gri.Hz;
  m.F2_PllGriMonErrSum = gri.VolQErrAbsSum;
  m.F3_PllInvHz = inv.Hz;
  m.F4_PllInvVolPsDQ[0] = inv.VolPsDQ[0];
  m.F4_PllInvVolPsDQ[1] = inv.VolPsDQ[1];
  m.F6_AmpGriPsDQ[0] = s.w.AmpGri_PsDQ[0];
  m.F6_AmpGriPsDQ[1] = s.w.AmpGri_PsDQ[1];
  m.F8_GriMngSta[1] = out32(offsetof(QtxOpOut, GriMng_StaWordD));
  m.F11_GriMngStaWordB = static_cast<uint16_t>(out32(offsetof(QtxOpOut, GriMng_StaWordB)));
  uint16_t* f = m.F12 - 12;  // f[n] is field n from 12 on
  f[13] = static_cast<uint16_t>(qtx_field_get<QtxGriMngWork, int32_t>(b, offsetof(QtxGriMngWork, Frt_Act)));
  f[14] = mon_u16(gri.PllStId);
  f[15] = mon_u16(inv.PllStId);
  const auto meas = [b](int i) { return qtx_get<uint16_t>(b, kMeasIn + 2 * i); };
  for (int i = 0; i < 6; ++i) f[16 + i] = meas(17 + i);
  static constexpr int kMeas22[9] = {5, 6, 7, 9, 10, 11, 13, 14, 15};
  for (int i = 0; i < 9; ++i) f[22 + i] = meas(kMeas22[i]);
  f[37] = static_cast<uint16_t>(out32(offsetof(QtxOpOut, GriMng_StaWordA)));
  f[38] = s.brgMaskRls;
  f[39] = static_cast<uint16_t>(qtx_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, StaRec_Tsk2Val)));
  f[40] = meas(8);
  f[41] = meas(12);
  f[42] = meas(16);
  f[44] = qtx_get<uint16_t>(b, kPwm_Period);
  for (int i = 0; i < 3; ++i) f[45 + i] = qtx_get<uint16_t>(b, kPwm_Cmp + 2 * i);
  f[54] = qtx_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, GriMng_StaBits));
  qtx_rec_put_statics(g_qtxstatics.image, m);
  // The controller output area: the copies whose sources the model has.
  const QtxOpOut& go = qtx_rec_ref<QtxGriMngWork>(b).GriMngOut;
  // The output areas are stepped in place: every member is 4-aligned or
  // less, as the block is, and nothing below reads them through the block.
  QtxCtlOutA& c = qtx_ext_ref<QtxCtlOutA>(b->CtlOut);
  c.GriMng_VAMeas = s.a.PwrPub[0];
  c.GriMng_WMeas = s.a.PwrPub[1];
  c.GriMng_VArMeas = s.a.PwrPub[2];
  c.GriMng_PFMeas = s.a.PwrPub[6];
  for (int i = 0; i < 2; ++i) {
    c.InvVolPsDQ[i] = inv.VolPsDQ[i];
    c.InvVolNsDQ[i] = inv.VolNsDQ[i];
    c.GriVolPsDQ[i] = gri.VolPsDQ[i];
    c.GriVolNsDQ[i] = gri.VolNsDQ[i];
    c.AmpGri_PsDQ[i] = s.w.AmpGri_PsDQ[i];
    c.AmpGri_NsDQ[i] = s.w.AmpGri_NsDQ[i];
    c.AmpPsDQRef[i] = s.cc.PsRef[i];
  }
  c.HzFil = gri.HzFil;
  for (int i = 0; i < 3; ++i) {
    c.BrgDcVol_Fil[i] = s.y.BrgDcVol_Fil[i];
    c.StaRec_BrgRunSt[i] = go.OpOut_BrgRunSt[i];
  }
  c.GriMng_DcVolSpt = go.DcVolSpt;
  c.VolMagNom = gri.VolMagNom;
  // The grid-management task's per-unit power limits, held for its period.
  QtxFastPub& pub = s.fr.P;
  if (qtx_get<uint16_t>(b, kRec_RateCnt1) == 1) {
    for (int i = 0; i < 2; ++i)
      pub.CtlOut_PQLimT1[i] = qtx_field_get<QtxGriMngWork, float>(b, offsetof(QtxGriMngWork, GriMng_PQLimNom) + 4 * i);
  }
  c.CtlOut_PLim = std::min(pub.CtlOut_PQLimT1[0], s.w.GriForm_PLimFil);
  c.CtlOut_QLim = std::min(pub.CtlOut_PQLimT1[1], s.w.GriForm_QLimFil);
  c.DcVol = s.y.DcVol;
  c.ModIdx = s.sv.ModIdxMon;
  c.VADrt_WSpt = s.vlIn.VADrt_WSpt;
  c.VADrt_VArSpt = qtx_work_get<float>(b, kW_VADrt_Lim + 4) * kVADrt_WSptGain;
  c.GriMng_StaWordA = go.GriMng_StaWordA;
  c.StaRec_StbyWord = go.OpOut_StbyWord;
  c.CtlOut_PhsSeqWord = gri.PhsSeq == 1 ? 1 : (gri.PhsSeq == -1 ? 2 : 0);
  c.PllSt = static_cast<int32_t>(mon_u16(gri.PllSt));
  c.GriMng_OpSt = go.OpStt;
  c.StaD = static_cast<uint32_t>(go.OpSttCode);  // the chart's status code
  c.Nsp_StPub = s.w.Nsp_StPub;
  c.StaRec_Sw3FbSt = go.OpOut_Sw3FbSt;
  c.StaRec_Sw2MainFbSt = go.OpOut_Sw2FbSt;
  const auto pm = qtx_field_get<QtxTask3Svm, QtxPairI32>(b, offsetof(QtxTask3Svm, Svm_ActModPair));
  c.CtlOut_SvmModWord = pm.Slot[pm.Idx == 1 ? 1 : 0];
  c.StaRec_StbyOvr2 = go.OpOut_StbyOvr;
  c.StaRec_Aux1FbSt = go.OpOut_Aux1FbSt;
  c.StaRec_Aux2FbSt = go.OpOut_Aux2FbSt;
  c.StaRec_Aux3FbSt = go.OpOut_Aux3FbSt;
  c.PwmBrgRlsWord = s.w.PwmBrgRlsWord;
  c.StaRec_StbyLvl = go.OpOut_StbyLvl;
  c.Nsp_WinModOut = s.a.Nsp_WinModOut;
  // The grid-management task's values under their own names; the two
  // line-voltage triples held at RateCnt1.
  const auto gmf = [b](std::size_t off) { return qtx_field_get<QtxGriMngWork, float>(b, off); };
  const auto gmu = [b](std::size_t off) { return qtx_field_get<QtxGriMngWork, uint32_t>(b, off); };
  if (qtx_get<uint16_t>(b, kRec_RateCnt1) == 1) {
    for (int i = 0; i < 3; ++i) {
      c.GriVol_LL[i] = gmf(offsetof(QtxGriMngWork, GriVol_LL) + 4 * i);
      c.InvVol_LL[i] = gmf(offsetof(QtxGriMngWork, InvVol_LL) + 4 * i);
    }
  }
  for (int i = 0; i < 3; ++i)
    c.MeasVolIn[i] = qtx_field_get<QtxGriMngProt, float>(b, offsetof(QtxGriMngProt, MeasVolIn) + 4 * i);
  c.ExtMeas_Val = gmf(offsetof(QtxGriMngWork, ExtMeas_Val));
  c.Frt_VolPsSel = gmf(offsetof(QtxGriMngWork, Frt_VolPsSel));
  c.Dcs_PwrRefOut = s.dx.W.Dcs_PwrRefOut;
  // The overcurrent limiter's two current limits and its pulses.
  const unsigned char* ov = b->GriMngOvAmpExt;
  std::memcpy(&c.OvAmp_VirtImpAmpLim, ov + offsetof(QtxGriMngOvAmpExt, OvAmp_VirtImpAmpLim), 4);
  std::memcpy(&c.OvAmp_AcCtlAmpLim, ov + offsetof(QtxGriMngOvAmpExt, OvAmp_AcCtlAmpLim), 4);
  c.GriMng_WarnWord = gmu(offsetof(QtxGriMngWork, GriMng_WarnWord));
  c.StaRec_Tsk2RunSt = gmu(offsetof(QtxGriMngWork, StaRec_Tsk2RunSt));
  c.StaRec_Sw2PreFbSt = gmu(offsetof(QtxGriMngWork, StaRec_Sw2PreFbSt));
  c.OvAmp_SecNumOut = qtx_field_get<QtxGriMngWork, int32_t>(b, offsetof(QtxGriMngWork, OvAmp_SecNumOut));
  c.OvAmp_NormalLimN = qtx_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, OvAmp_NormalLimN));
  std::memcpy(c.OvAmp_DetPls, ov + offsetof(QtxGriMngOvAmpExt, OvAmp_DetPls), sizeof c.OvAmp_DetPls);
  c.StaRec_Tsk2F = gmf(offsetof(QtxGriMngWork, StaRec_Tsk2F));
  QtxCtlOutB& d = qtx_ext_ref<QtxCtlOutB>(b->CtlSta);
  d.GriMng_StaWordD = static_cast<int32_t>(go.GriMng_StaWordD);
  d.GriMng_StaWordE = static_cast<int32_t>(go.GriMng_StaWordE);
  d.StaRec_Tsk2Val = qtx_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, StaRec_Tsk2Val));
  // Status word A (inverter errors), the second fault word beside it and
  // the standby word (standby causes): the operating chart's error output
  // words of the two fault words and of the standby word, which it latches
  // in Fault and Standby and rebuilds on a reset, so that they show what
  // caused the state the chart is in (status word B and the protection-mode
  // word are its grid-protection and islanding words, GriMng_StaWordD and E).
  d.StatusA = go.ErrOutA;
  d.StatusFlt2 = go.ErrOutB;
  d.StbyWord = go.ErrOutE;
  // The model signals of the frame: the measured active and reactive power
  // (kW, kvar) of the grid-management task, from the inverter-side
  // voltages and the grid currents of both sequences, filtered over 50 ms.
  qtx_static_put<float>(kSt_Sig160, s.a.PwrPub[1]);
  qtx_static_put<float>(kSt_Sig161, s.a.PwrPub[2]);
  // The frame's monitor words (per unit of the rated peak current and of
  // the rated phase-peak voltage in the frame): the current references of
  // the current control (whichever source the reference selector takes) and
  // the grid currents of both sequences, the grid-monitoring loop's d, q
  // voltages of both sequences, its frequency and its summed q error, the
  // inverter loop's sequence voltages and the positive-sequence voltage
  // reference of the converter.
  const auto mon2 = [](std::size_t off, float vd, float vq) {
    qtx_static_put<float>(off, vd);
    qtx_static_put<float>(off + 4, vq);
  };
  mon2(kSt_MonAmpSptPs, s.w.AcCtl_AmpPsDSpt, s.w.AcCtl_AmpPsQSpt);
  mon2(kSt_MonAmpSptNs, s.w.AcCtl_AmpNsDSpt, s.w.AcCtl_AmpNsQSpt);
  mon2(kSt_MonAmpGriPs, s.w.AmpGri_PsDQ[0], s.w.AmpGri_PsDQ[1]);
  mon2(kSt_MonAmpGriNs, s.w.AmpGri_NsDQ[0], s.w.AmpGri_NsDQ[1]);
  mon2(kSt_MonGriVolPs, gri.VolPsDQ[0], gri.VolPsDQ[1]);
  mon2(kSt_MonGriVolNs, gri.VolNsDQ[0], gri.VolNsDQ[1]);
  qtx_static_put<float>(kSt_MonGriHz, gri.Hz);
  qtx_static_put<float>(kSt_MonGriErrSum, gri.VolQErrAbsSum);
  mon2(kSt_MonInvVolPs, inv.VolPsDQ[0], inv.VolPsDQ[1]);
  mon2(kSt_MonInvVolNs, inv.VolNsDQ[0], inv.VolNsDQ[1]);
  mon2(kSt_MonVolPsRef, s.cc.AcCtl_VolPsDRef, s.cc.AcCtl_VolPsQRef);
  // The status echo of the command area.
  qtx_put<uint32_t>(b, kCmdIn960, go.GriMng_StaWordB);
}

void QTX_FrtHiGraStep(QtxFastStep& s) {
  QtxSvmWork& v = s.sv;
  uint16_t& det = s.w.FrtHiGra_Det;
  float dv = s.a.PllInvOut.VolMagRaw - v.VolMagHist[1][0];
  if (kFrtHiGra_MagWord > 0) dv = std::fabs(dv);
  qtx_count(v.FrtHiGra_Cnt, 4294967295u);
  const bool frt = qtx_field_get<QtxGriMngWork, int32_t>(s.b, offsetof(QtxGriMngWork, Frt_Act)) == 1;
  const bool err = s.a.PllInvOut.VolQErrAbsSum > kFrtHiGra_ErrSumMin;
  const float dh = s.w.In.FrtHiGra_VolGraPk;
  if (!qtx_ch_done(v.PlsChartWord, kChFrtHiGra)) {
    qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kIdle);
    det = 0;
    return;
  }
  switch (qtx_ch_state(v.PlsChartWord, kChFrtHiGra)) {
    case kDetected:
      det = 1;
      if (static_cast<int64_t>(v.FrtHiGra_Cnt) >= s.w.In.FrtHiGra_StpCnt) {
        qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kIdle);
        det = 0;
      }
      break;
    case kArmed:
      if (frt && err) {
        qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kDetected);
        v.FrtHiGra_Cnt = 0;
        det = 1;
      } else if (static_cast<int64_t>(v.FrtHiGra_Cnt) >= s.w.In.GriPrdHalfCnt && !frt) {
        qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kIdle);
        det = 0;
      }
      break;
    default:  // Idle
      det = 0;
      if (frt && dv > dh && err) {
        qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kDetected);
        v.FrtHiGra_Cnt = 0;
        det = 1;
      } else if (dv > dh) {
        qtx_ch_set(v.PlsChartWord, kChFrtHiGra, kArmed);
        v.FrtHiGra_Cnt = 0;
      }
      break;
  }
}

}  // namespace korva
