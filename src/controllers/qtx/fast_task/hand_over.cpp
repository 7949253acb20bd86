// The closing hand-overs of the QTX fast control task to the
// grid-management task and task 3: busy-flag buffers (written only while
// their reader's flag is clear), plain fields, and copies held at
// RateCnt1 = 1 and RateCnt3 = 1. The rows run in their fixed order; the
// fast snapshot and the voltage-step chart stand between the two parts.
#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

template <class T>
void busy_write(T& dst, uint8_t busy, const T& v) {
  if (!busy) dst = v;
}
void busy_pair(float* dst, uint8_t busy, const float* v) {
  if (busy) return;
  dst[0] = v[0];
  dst[1] = v[1];
}

QtxGriMngHandOver hand_over_get(const QtxInstanceBlock* b) {
  return qtx_field_get<QtxGriMngWork, QtxGriMngHandOver>(b, offsetof(QtxGriMngWork, In));
}
void hand_over_put(QtxInstanceBlock* b, const QtxGriMngHandOver& h) {
  qtx_field_put<QtxGriMngWork, QtxGriMngHandOver>(b, offsetof(QtxGriMngWork, In), h);
}

}  // namespace

void QTX_FastLimFlags(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastPub& p = s.fr.P;
  // How far the applied positive vector length falls short of the selected
  // reference (the DC-link controller's anti-windup reads it next step).
  w.VecLenRefDev = qtx_veclen_sel(w) - w.VecLenRefPos;
  // The DC-side reference at one of its limits.
  const float dMax = qtx_static_get<float>(kSt_Dcs_AmpDMax), dMin = qtx_static_get<float>(kSt_Dcs_AmpDMin);
  p.Dcs_AmpLimAct = w.Dcs_AmpDRef >= dMax || dMin >= w.Dcs_AmpDRef ? 1 : 0;
  p.Dcs_LimSelAct = w.Dcs_LimSelLo || w.Dcs_LimSelHi ? 1 : 0;
  p.GriForm_DcAmpLimAct = w.GriForm_DcAmpLimLoAct || w.GriForm_DcAmpLimHiAct ? 1 : 0;
  p.GriForm_DcVolLimAct = w.GriForm_DcVolLimLoAct || w.GriForm_DcVolLimHiAct ? 1 : 0;
  p.DcCtl_LimAct = w.DcCtl_DclVolLim || (w.In.Dcs_LimEnaA && s.fx.Dv.DcsVol_LimOut) ? 1 : 0;
  // The ramped DC current source active: its reference moved against
  // either earlier sample; the previous step's counts only when the DC
  // source is not of type 3.
  const float r = s.dx.W.Dcs_AmpMode2Ref;
  float* h = p.Dcs_AmpMode2RefPrv;
  const bool moved = (s.b->par.DcCfgMod != 3 && r != h[0]) || r != h[1];
  p.Dcs_ModAct = w.In.Dcs_SrcSel == 2 && moved ? 1 : 0;
  h[1] = h[0];
  h[0] = r;
}

void QTX_FastHandOverA(QtxFastStep& s) {
  // Two buffers only: written in place.
  QtxInstanceBlock* b = s.b;
  constexpr std::size_t o = offsetof(QtxGriMngWork, In);
  const auto busy = [b](std::size_t f) { return qtx_field_get<QtxGriMngWork, uint8_t>(b, o + f); };
  if (!busy(offsetof(QtxGriMngHandOver, AmpSum_Abc_Busy))) {
    for (int i = 0; i < 3; ++i)
      qtx_field_put<QtxGriMngWork, float>(b, o + offsetof(QtxGriMngHandOver, AmpSum_Abc) + 4 * i, s.a.AmpSum_Abc[i]);
  }
  QTX_FastLimFlags(s);
  if (!busy(offsetof(QtxGriMngHandOver, CmdModWord_Busy)))
    qtx_field_put<QtxGriMngWork, uint16_t>(b, o + offsetof(QtxGriMngHandOver, CmdModWord),
                                           qtx_get<uint16_t>(b, kCmdIn + 4));
  // Held for task 1's period: the follow-ramp target of the derating, the
  // grid-forming Q-limit flag and the DC path's reactive-power addition.
  if (qtx_get<uint16_t>(b, kRec_RateCnt1) == 1) {
    QtxFastPub& p = s.fr.P;
    p.GriMng_WFollowTrg = p.DcCtl_LimAct;
    p.GriForm_QLimActT1 = s.w.GriForm_QLimAct;
    p.VArSpt_DcAdd = s.vl.DcCtl_VArLimOut;
  }
}

void QTX_FastHandOverB(QtxFastStep& s) {
  QtxInstanceBlock* b = s.b;
  QtxGriMngHandOver h = hand_over_get(b);
  busy_pair(h.PllInvOut_VolPsDQ, h.PllInvOut_VolPsDQ_Busy, s.a.PllInvOut.VolPsDQ);
  busy_pair(h.PllInvOut_VolNsDQ, h.PllInvOut_VolNsDQ_Busy, s.a.PllInvOut.VolNsDQ);
  busy_pair(h.AmpGri_PsDQ, h.AmpGri_PsDQ_Busy, s.w.AmpGri_PsDQ);
  busy_pair(h.AmpGri_NsDQ, h.AmpGri_NsDQ_Busy, s.w.AmpGri_NsDQ);
  if (qtx_get<uint16_t>(b, kRec_RateCnt1) == 1) {
    qtx_field_put<QtxGriMngStatus, float>(b, offsetof(QtxGriMngStatus, DcCtl_DclVolT1), s.y.DcVol);
    qtx_field_put<QtxGriMngProt, uint32_t>(b, offsetof(QtxGriMngProt, VCtl_PkLimStt), s.sv.VCtl_PkLimStt);
    qtx_field_put<QtxGriMngProt, float>(b, offsetof(QtxGriMngProt, Aid_Sig), s.sv.HzDevCor_Out);
    qtx_field_put<QtxGriMngProt, float>(b, offsetof(QtxGriMngProt, Pld_VolOut), s.sv.Pld_VolOut[0]);
    qtx_field_put<QtxGriMngProt, float>(b, offsetof(QtxGriMngProt, Pld_VolOut) + 4, s.sv.Pld_VolOut[1]);
  }
  busy_write(h.FrtHiGra_DetT1, h.FrtHiGra_DetT1_Busy, s.w.FrtHiGra_Det);
  busy_write(h.GriMng_ModCmd, h.GriMng_ModCmd_Busy, qtx_get<int32_t>(b, kCmd_ModelCmd));
  qtx_field_put<QtxGriMngStatus, float>(b, offsetof(QtxGriMngStatus, GriMng_AmpRtgPk),
                                        qtx_get<float>(b, kCmd_1016) * 1.4142135f);
  // The four leading 16-bit words of the command area and the 32-bit field
  // after them.
  uint16_t* lead[4] = {&h.CmdInLead0, &h.CmdInLead1, &h.CmdInLead2, &h.CmdInLead3};
  const uint8_t busy[4] = {h.CmdInLead0_Busy, h.CmdInLead1_Busy, h.CmdInLead2_Busy, h.CmdInLead3_Busy};
  for (int i = 0; i < 4; ++i) busy_write(*lead[i], busy[i], qtx_get<uint16_t>(b, kCmdIn + 2 * i));
  busy_write(h.CmdInLead32, h.CmdInLead32_Busy, qtx_get<uint32_t>(b, kCmdIn + 8));
  // Relayed command words: the command qualifier of the battery commands
  // (the frame writes 0, 1 or 2), the start-mode word and the standby
  // setpoint command.
  busy_write(h.CmdInWord1, h.CmdInWord1_Busy, static_cast<uint16_t>(qtx_get<int32_t>(b, kCmd_CmdQual)));
  busy_write(h.CmdInWord2, h.CmdInWord2_Busy, qtx_get<uint16_t>(b, kCmd_CmdOptBits));
  busy_write(h.CmdInWord3, h.CmdInWord3_Busy, qtx_get<uint16_t>(b, kCmd_1156));
  hand_over_put(b, h);
  // Held for task 3's period: the DC-link offset for task 1; task 3's
  // copies of the DC-side power reference and the DC-link voltage.
  if (qtx_get<uint16_t>(b, kRec_RateCnt3) == 1) {
    s.fr.P.DcVolSpt_Ofs = qtx_static_get<float>(kSt_DcVolSptOfs);
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_WOfs), s.dx.W.Dcs_PwrRefOut);
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_DclVol), s.y.DcVol);
  }
}

}  // namespace korva
