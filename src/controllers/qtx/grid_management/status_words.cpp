// The status words of the grid-management step: the grid-event pulse
// stretcher, the status-bit word for the fast task, the flags of the
// binding active-power limit, the limitation code chart and the zero-power
// supervision.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// The cap has to stay above kEvtHoldTm: a counter that saturated below 100 would never end the
// hold.
constexpr uint8_t kEvtHoldCntMax = 127;
constexpr uint16_t kEvtHoldTm = 100;
constexpr uint16_t kStaBits_Mask = 65535;  // setting without a key
constexpr int32_t kStaBits_InitPlsEna = 0;  // setting without a key
// As with the event hold, the cap must exceed both kWLimCodeDelay and kWLimCodeRelease, or the
// chart would stick in a timed state.
constexpr uint16_t kWLimCodeCntMax = 511;
constexpr uint16_t kWLimCodeDelay = 500;
constexpr uint16_t kWLimCodeRelease = 50;
constexpr uint32_t kPwrZeroOffTm = 150;

// The offset carries no type, so T must match the field's declared type at each call.
template <class T>
T fast_field(const QtxInstanceBlock* b, std::size_t off) {
  return qtx_rec_field_get<QtxFastWork, T>(b, off);
}

}  // namespace

// State 0 is the first call, which outputs 0 whatever the input; 1 holds an event, 2 is idle. Each
// non-zero input restarts the hold and replaces the held word rather than adding its bits. The
// counter is 0 at the last call with an event, so the output clears at the 100th call in a row
// without one.
void QTX_GriEvtHold(QtxT1Step& t, QtxGriMngCurSpt& c) {
  QtxGriMngWork& g = t.g;
  const uint16_t in = t.st.GriEvt_In;
  g.GriEvt_In = in;
  if (g.GriEvtHold_Cnt < kEvtHoldCntMax) ++g.GriEvtHold_Cnt;
  if (c.GriEvtHold_St == 0) {
    c.GriEvtHold_St = 2;
    g.GriEvt_Hold = 0;
  } else if (in != 0) {
    c.GriEvtHold_St = 1;
    g.GriEvtHold_Cnt = 0;
    g.GriEvt_Hold = in;
  } else if (c.GriEvtHold_St == 1 && g.GriEvtHold_Cnt >= kEvtHoldTm) {
    c.GriEvtHold_St = 2;
    g.GriEvt_Hold = 0;
  }
}

// State 0 clears the word on the first call, state 2 keeps it at 0 while the operating state is
// still 1, and state 1 builds it at each call. Nothing here leads from state 1 back to 2, so a
// later return to operating state 1 does not blank the word.
void QTX_StaBits(QtxT1Step& t, QtxGriMngCurSpt& c) {
  QtxGriMngWork& g = t.g;
  const QtxOpOut& o = g.GriMngOut;
  g.StaBits_Mask = kStaBits_Mask;
  g.StaBits_InitPlsEna = kStaBits_InitPlsEna;
  const bool e = g.StaBits_InitPlsEna == 1 && g.StaBits_InitPlsPrev == 0;
  const int32_t op = o.OpSttNxt;
  if (c.StaBits_St == 0) {
    c.StaBits_St = 2;
    g.GriMng_StaBits = 0;
    g.StaBits_PrevWord = 0;
    return;
  }
  if (c.StaBits_St == 2) {
    if (op == 1) return;
    c.StaBits_St = 1;
  }
  // The position in the array is the bit number, so reordering entries changes what the reader of
  // the word gets. With op 15, a non-zero GriMng_StaWordD and nothing else true, bits 5 and 6 give
  // 96. Bit 7 marks the fall of GriMng_StaWordB to 0 and lasts one call.
  const bool cond[10] = {e,
                         (o.GriMng_StaWordA & 32u) != 0,
                         g.Frt_Act != 0,
                         t.st.CmdModWord == 1,
                         static_cast<uint16_t>(o.GriMng_StaWordC) == 1,
                         op == 15,
                         op == 15 && (o.GriMng_StaWordD != 0 || o.GriMng_StaWordE != 0),
                         o.GriMng_StaWordB == 0 && g.StaBits_PrevWord != 0,
                         g.GriForm_Frt_VirtImpOn != 0,
                         t.st.GriEvt_In != 0};
  uint16_t word = 0;
  for (int i = 0; i < 10; ++i)
    if (cond[i]) word = static_cast<uint16_t>(word | (1u << i));
  g.GriMng_StaBits = static_cast<uint16_t>(word & g.StaBits_Mask);
  // Stored only after the conditions are evaluated; earlier, bit 7 would compare the word with
  // itself and never be set.
  g.StaBits_PrevWord = static_cast<int32_t>(o.GriMng_StaWordB);
}

// Rebuilds the chain of power limits to find which one came through. Exact float comparison works
// because min and max return one of their operands unchanged. With WRecon_Lim 80, WStr_Lim 100,
// WHz_WMax 90, lim_max 95 and WCtlVol_WLim 120, the chain ends at 80 and only WLimHit[1] is set on
// the upper side. Equal limits set several flags.
void QTX_WLimFlags(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const float lim_max = qtx_work_get<float>(t.b, kW_WSptLim_Max);
  const float lim_min = qtx_work_get<float>(t.b, kW_WSptLim_Min);
  const float h = std::min(w.WRecon_Lim, w.WStr_Lim);
  const float hx = std::min(w.WHz_WMax, h);
  const float cx = std::min(lim_max, hx);
  const float u = std::min(w.WCtlVol_WLim, cx);
  const float hn = std::max(w.WHz_WMin, -h);
  const float cn = std::max(lim_min, hn);
  const bool hit[6] = {cx == lim_max, h == w.WRecon_Lim, hx == w.WHz_WMax,
                       u == w.WCtlVol_WLim, lim_min == cn, w.WHz_WMin == hn};
  for (int i = 0; i < 6; ++i) c.WLimHit[i] = hit[i] ? 1 : 0;
  // Differences of up to 2.0 either way count as no limitation, which keeps small deviations from
  // raising a reason.
  const float dh = g.GriMng_WSptHz - g.GriMng_WSptLim;
  const float dr = g.GriMng_WSptRtg - g.GriMng_WSptClamp;
  c.WLimAct[0] = dh > 2.0f ? 1 : 0;
  c.WLimAct[1] = dh < -2.0f ? 1 : 0;
  c.WLimAct[2] = dr > 2.0f ? 1 : 0;
  c.WLimAct[3] = dr < -2.0f ? 1 : 0;
  if (t.p.WCtlHzMod == 1)
    g.WHz_LimAct = g.WCtlHz_Act != 0 || g.WCtlHz_WRmpAct != 0 ? 1 : 0;
  else
    g.WHz_LimAct = g.WCtlHzLoHi_Stt != 0 ? 1 : 0;
}

// The first match wins, so the order of the tests is the priority of the codes; 0 means no
// limitation to report.
int32_t QTX_WLimReason(const QtxWLimIn& in, const QtxGriMngCurSpt& c, const QtxGriMngWSpt& w,
                       const QtxGriMngWork& g) {
  if (in.DcCtl_LimAct == 0) {
    if (in.DcsAmp_CeilFlg == 1) return 3;
    if (in.DcCtl_VecLenCtlAct) return 12;
    if (in.DcsSrc_VolLimSel != 0 || in.GriForm_DcVolLimAct) return 14;
    if (in.GriForm_DcAmpLimAct) return 13;
    if (in.GriForm_DLimAct) return in.GriForm_DLimAtVol ? 10 : (in.AcCtl_AmpMaxByVA ? 5 : 4);
    return 0;
  }
  if (in.Dcs_AmpLimAct) return in.Dcs_LimSelAct ? 13 : 1;
  const uint16_t dc_prev = c.DcCtlMod_Prev;
  if (dc_prev == 2 && in.Dcs_ModAct == 0) return 0;
  if (in.AmpDCut) return in.FrtPro_FrtAct == 0 ? 4 : 2;
  if (dc_prev == 2 && in.Dcs_ModAct && g.GriMng_ModCmd == 19) return 4;
  if (g.VADrt_FlgVArPriW) return 19;
  if (g.VADrt_FlgVArPriVA || g.VADrt_FlgWPri || g.VADrt_FlgFollow) return 5;
  if (c.WLimAct[0] && (dc_prev == 0 || g.GriMng_ModCmd != 19)) return 20;
  if (c.WLimAct[1]) return 21;
  if (g.GriMng_WSptClamp > g.GriMng_WSptHz) return 6;
  // A hit only says which limit is the tightest, not that it cut anything, hence the WLimAct test
  // first. If WLimHit[3] and WLimHit[0] are both set, 17 wins. WLimHit[1] serves both directions
  // because the lower bound uses the same limit negated; 15 is left when no listed source matches.
  if (c.WLimAct[2]) {
    if (c.WLimHit[3]) return 17;
    if (c.WLimHit[0]) return 18;
    if (g.WHz_LimAct == 1 && c.WLimHit[2]) return 7;
    if (g.WRecon_Act == 1 && c.WLimHit[1]) return 8;
    return 15;
  }
  if (c.WLimAct[3]) {
    if (c.WLimHit[4]) return 18;
    if (g.WHz_LimAct == 1 && c.WLimHit[5]) return 7;
    if (g.WRecon_Act == 1 && c.WLimHit[1]) return 8;
    return 15;
  }
  if (w.WRmp_ActOut == 1) return 9;
  if (g.WCtlHzBat_Act) return 16;
  if (g.GriMng_WSptLimd) return 10;
  if (g.GriMng_ModCmd == 17 || g.GriMng_ModCmd == 19) return in.DcCtl_VecLenCtlAct ? 12 : 0;
  return 11;
}

// State 3 is no code, 2 the delay, 1 reporting and 4 the release. A code appears 500 calls after
// the reason first became non-zero; a change between non-zero reasons does not restart the delay,
// and the one present at expiry is reported.
void QTX_WLimCodeChart(int32_t code, QtxGriMngCurSpt& c, QtxGriMngWork& g) {
  if (g.WLimCode_Cnt < kWLimCodeCntMax) ++g.WLimCode_Cnt;
  switch (c.WLimCode_St) {
    case 0:
      c.WLimCode_St = 3;
      g.GriMng_WLimCode = 0;
      break;
    case 3:
      if (code != 0) {
        c.WLimCode_St = 2;
        g.WLimCode_Cnt = 0;
      }
      break;
    case 2:
      if (g.WLimCode_Cnt >= kWLimCodeDelay) {
        c.WLimCode_St = 1;
        g.GriMng_WLimCode = code;
      } else if (code == 0) {
        c.WLimCode_St = 3;
        g.GriMng_WLimCode = 0;
      }
      break;
    case 1:
      // The last code stays visible through the release, so a gap shorter than 50 calls neither
      // clears it nor costs a new delay.
      if (code == 0) {
        c.WLimCode_St = 4;
        g.WLimCode_Cnt = 0;
      } else {
        g.GriMng_WLimCode = code;
      }
      break;
    default:
      if (code != 0) {
        c.WLimCode_St = 1;
        g.GriMng_WLimCode = code;
      } else if (g.WLimCode_Cnt >= kWLimCodeRelease) {
        c.WLimCode_St = 3;
        g.GriMng_WLimCode = 0;
      }
      break;
  }
}

// QTX_WLimFlags must have run earlier in the step, since the reason is chosen from the WLimHit,
// WLimAct and WHz_LimAct values it stores.
void QTX_WLimCode(QtxT1Step& t, QtxGriMngCurSpt& c, const QtxGriMngWSpt& w) {
  const QtxInstanceBlock* b = t.b;
  QtxWLimIn in{};
  // The fast task's flags that it publishes.
  const QtxFastPub pub = qtx_fastpub_get(b);
  in.DcCtl_LimAct = pub.DcCtl_LimAct;
  in.GriForm_DcVolLimAct = pub.GriForm_DcVolLimAct;
  in.GriForm_DcAmpLimAct = pub.GriForm_DcAmpLimAct;
  in.Dcs_AmpLimAct = pub.Dcs_AmpLimAct;
  in.Dcs_LimSelAct = pub.Dcs_LimSelAct;
  in.Dcs_ModAct = pub.Dcs_ModAct;
  uint16_t ceil;
  std::memcpy(&ceil, b->FastFreqExt + offsetof(QtxFastFreqExt, Dv) + offsetof(QtxDcsVolWork, DcsAmp_CeilFlgOut), 2);
  in.DcsAmp_CeilFlg = ceil == 1 ? 1 : 0;
  in.DcCtl_VecLenCtlAct = fast_field<uint8_t>(b, offsetof(QtxFastWork, DcCtl_VecLenCtlAct));
  in.DcsSrc_VolLimSel = fast_field<uint16_t>(b, offsetof(QtxFastWork, DcsSrc_VolLimSel));
  in.GriForm_DLimAct = fast_field<uint8_t>(b, offsetof(QtxFastWork, GriForm_DLimAct));
  in.GriForm_DLimAtVol = fast_field<uint8_t>(b, offsetof(QtxFastWork, GriForm_DLimAtVol));
  in.AcCtl_AmpMaxByVA = t.g.AcCtl_AmpMaxByVAT1;
  in.FrtPro_FrtAct = t.g.Frt_Act != 0 ? 1 : 0;
  in.AmpDCut = c.AmpDCut;
  QTX_WLimCodeChart(QTX_WLimReason(in, c, w, t.g), c, t.g);
}

// The output starts at 1 and is 1 in states 1 and 4, 0 in states 2 and 3. It drops once the check
// has returned zero for 150 calls after the first zero, and rises again after PwrZeroSup_DlTm
// calls of non-zero. QTX_ErrRecFill passes it on as StrInhFlg.
void QTX_PwrZeroSup(QtxT1Step& t, QtxGriMngCurSpt& c) {
  QtxGriMngWork& g = t.g;
  const QtxInstanceBlock* b = t.b;
  const float z = QTX_SptZeroChk(qtx_get<float>(b, kCmd_WSpt), qtx_get<float>(b, kCmd_WSptMaxCmd),
                                 qtx_get<float>(b, kCmd_WSptMinCmd), t.st.PwrZeroSup_InhCmd,
                                 g.GriMngOut.GriMng_VArSpt, c.PwrZeroSup_Lim, c.PwrZeroSup_DlTm);
  if (g.PwrZeroSup_Tmr < 4294967295u) ++g.PwrZeroSup_Tmr;
  auto set = [&](uint8_t st, uint16_t out) {
    c.PwrZeroSup_St = st;
    g.PwrZeroSup_Out = out;
  };
  switch (c.PwrZeroSup_St) {
    case 0:
      set(1, 1);
      break;
    case 1:
      g.PwrZeroSup_Out = 1;
      if (z == 0.0f) {
        c.PwrZeroSup_St = 4;
        g.PwrZeroSup_Tmr = 0;
      }
      break;
    case 4:
      // The timer is tested before the value, so a non-zero result arriving on the expiry call
      // still switches the output to 0.
      if (g.PwrZeroSup_Tmr >= kPwrZeroOffTm)
        set(2, 0);
      else if (z != 0.0f)
        set(1, 1);
      break;
    case 2:
      g.PwrZeroSup_Out = 0;
      if (z != 0.0f) {
        c.PwrZeroSup_St = 3;
        g.PwrZeroSup_Tmr = 0;
      }
      break;
    default:
      if (g.PwrZeroSup_Tmr >= c.PwrZeroSup_DlTm)
        set(1, 1);
      else if (z == 0.0f)
        set(2, 0);
      break;
  }
}

}  // namespace korva
