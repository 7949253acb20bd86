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

void QTX_FastHandOverA(QtxFastStep& s) {
  // Two buffers only: written in place.
  QtxInstanceBlock* b = s.b;
  constexpr std::size_t o = offsetof(QtxGriMngWork, In);
  const auto busy = [b](std::size_t f) { return qtx_field_get<QtxGriMngWork, uint8_t>(b, o + f); };
  if (!busy(offsetof(QtxGriMngHandOver, AmpSum_Abc_Busy))) {
    for (int i = 0; i < 3; ++i)
      qtx_field_put<QtxGriMngWork, float>(b, o + offsetof(QtxGriMngHandOver, AmpSum_Abc) + 4 * i, s.a.AmpSum_Abc[i]);
  }
  if (!busy(offsetof(QtxGriMngHandOver, CmdModWord_Busy)))
    qtx_field_put<QtxGriMngWork, uint16_t>(b, o + offsetof(QtxGriMngHandOver, CmdModWord),
                                           qtx_get<uint16_t>(b, kCmdIn + 4));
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
  // The four leading 16-bit words of the command area and the 32-bit field
  // after them.
  uint16_t* lead[4] = {&h.CmdInLead0, &h.CmdInLead1, &h.CmdInLead2, &h.CmdInLead3};
  const uint8_t busy[4] = {h.CmdInLead0_Busy, h.CmdInLead1_Busy, h.CmdInLead2_Busy, h.CmdInLead3_Busy};
  for (int i = 0; i < 4; ++i) busy_write(*lead[i], busy[i], qtx_get<uint16_t>(b, kCmdIn + 2 * i));
  busy_write(h.CmdInLead32, h.CmdInLead32_Busy, qtx_get<uint32_t>(b, kCmdIn + 8));
  // Relayed command words: the start-mode word and the standby setpoint
  // command.
  busy_write(h.CmdInWord2, h.CmdInWord2_Busy, qtx_get<uint16_t>(b, kCmd_CmdOptBits));
  busy_write(h.CmdInWord3, h.CmdInWord3_Busy, qtx_get<uint16_t>(b, kCmd_1156));
  hand_over_put(b, h);
  // Task 3's copies: the DC-side power reference and the DC-link voltage,
  // fixed for its run.
  if (qtx_get<uint16_t>(b, kRec_RateCnt3) == 1) {
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_WOfs), s.dx.W.Dcs_PwrRefOut);
    qtx_field_put<QtxTask3Work, float>(b, offsetof(QtxTask3Work, DcDc_DclVol), s.y.DcVol);
  }
}

}  // namespace korva
