// FeedAlt: low-power feeding with the DC link held. The sub-chart entry
// picks one of three variants (battery, limited, standard) and its waiting
// or running state; the state function runs the variant's step.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// The offset of the DC voltage held in FeedAlt above the AC peak: a
// setting without configuration key.
constexpr float kDcHoldOfs = 200.0f;

enum Variant : uint8_t { kVarStd, kVarLim, kVarBat };

bool any_bat_rec(const QtxOp& c) {
  return c.t2.BatRecFlg[0] != 0 || c.t2.BatRecFlg[1] != 0 || c.t2.BatRecFlg[2] != 0;
}

bool any_seq2(const QtxOp& c) { return QTX_OpAnySeq(c, 2); }

// On the stacks' line-to-line peak AcPkMax: the least link DcMin (991 V at
// 630 V) and the held link DcHold (1091 V), below the limited variant's
// fixed DcVolSptFix (1210 V).
float dc_min(const QtxOp& c) { return c.st.AcPkMax + c.in.DcVolMarg; }
float dc_hold(const QtxOp& c) { return c.st.AcPkMax + kDcHoldOfs; }

bool retry_cause(uint32_t cause) { return cause == 4 || cause == 6 || cause == 10; }

// The three waiting entries: code, the two-level restart delay, the retry
// step and the variant's own threshold or flag.
void wait_entry(QtxOp& c, Variant v) {
  QtxOpOut& o = c.o;
  o.OpSttCode = v == kVarStd ? 110 : v == kVarLim ? 308 : 300;
  o.StartMod = 2;
  QTX_RetrySel(c);
  if (v == kVarStd) {
    QTX_FeedAltPwrThrA(c);
  } else if (v == kVarLim) {
    QTX_FeedAltPwrThrB(c);
  } else {
    c.w.FeedAltBatFlg = 1;
  }
}

// The three running entries.
void run_entry(QtxOp& c, Variant v) {
  QtxOpOut& o = c.o;
  o.OpSttCode = v == kVarStd ? 111 : v == kVarLim ? 310 : 301;
  o.StartMod = 1;
  if (v != kVarBat) {
    c.w.RetryReq = 1;
    o.RetryEna = 1;
  }
  o.DcVolSpt = v == kVarLim ? c.in.DcVolSptFix : dc_hold(c);
  QTX_OpStkUpdFull(c);
  QTX_OpRetryReset(c);
  if (v == kVarLim) c.w.FeedAltLimFlg = 1;
}

// Into the limited variant: its first state by StartMod and the battery
// flags (the caller has written 29 already).
void lim_first_state(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.FeedAltVar = kAltLim;
  o.OpModSel = 6;
  o.SptModStd = 0;
  if (o.StartMod >= 2) {
    c.s.AltLimStt = kLimWait;
    c.w.OpSttTm = 0;
    QTX_FeedAltLimWaitEntry(c);
  } else if (!any_bat_rec(c)) {
    c.s.AltLimStt = kLimRun;
    QTX_FeedAltLimRunEntry(c);
  } else {
    c.s.AltLimStt = kLimStkWait;
    o.OpSttCode = 309;
    o.StartMod = 1;
  }
}

// Into the standard variant: waiting with a delayed start pending, else
// running.
void std_first_state(QtxOp& c) {
  c.s.FeedAltVar = kAltStd;
  if (c.o.StartMod > 1) {
    c.s.AltStdStt = kStdWait;
    c.w.OpSttTm = 0;
    QTX_FeedAltStdWaitEntry(c);
  } else {
    c.s.AltStdStt = kStdRun;
    QTX_FeedAltStdRunEntry(c);
  }
}

void to_grifeed(QtxOp& c) {
  QTX_OpFeedAltLeave(c);
  QTX_OpToGriFeed(c);
}

// The waiting states' during actions without a started stack: the DC
// setpoint follows the link, every configured stack in the mask.
void wait_stacks_off(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.DcVolSpt = c.t2.DcVol;
  o.StkActMsk = static_cast<uint16_t>((o.StkActMsk & ~7u) | (c.in.StkCfgMsk & 7u));
  QTX_OpStkShare(c);
  o.StkLead = QTX_StkLeadPrio(c);
}

// StdWait's and LimWait's during actions.
void wait_during(QtxOp& c) {
  QTX_RetrySel(c);
  if (!any_seq2(c)) {
    wait_stacks_off(c);
  } else {
    c.o.DcVolSpt = 0.75f * c.in.DcVolMarg + c.st.AcPkMax;
    QTX_OpStkUpdFull(c);
  }
}

// The DC-ok states of the three variants after FeedAltWaitTm: back to
// waiting, or hold with the retry kept when the stop cause allows one.
template <class Wait>
bool dcok_timeout(QtxOp& c, uint8_t& stt, uint8_t hold, int32_t hold_code, float spt, Wait wait) {
  if (c.w.OpSttTm < c.in.FeedAltWaitTm) return false;
  if (!retry_cause(c.in.StopCauseDef)) {
    c.w.RetryReq = 0;
    wait();
  } else {
    stt = hold;
    c.w.OpSttTm = 0;
    c.o.OpSttCode = hold_code;
    QTX_RetrySelHold(c);
    c.o.DcVolSpt = spt;
  }
  return true;
}

// The hold states: the DC setpoint held while the supervision bit and the
// restart time allow, else back to waiting.
template <class Wait>
void hold_step(QtxOp& c, float spt, Wait wait) {
  if ((c.in.SupvWordB & (1u << 19)) != 0 && c.w.OpSttTm < c.t3.RecoTmLim) {
    c.o.DcVolSpt = spt;
    return;
  }
  QTX_RetrySel(c);
  c.w.RetryReq = 0;
  wait();
}

void std_wait_go(QtxOp& c) {
  c.s.AltStdStt = kStdWait;
  c.w.OpSttTm = 0;
  QTX_FeedAltStdWaitEntry(c);
}
void lim_wait_go(QtxOp& c) {
  c.s.AltLimStt = kLimWait;
  c.w.OpSttTm = 0;
  QTX_FeedAltLimWaitEntry(c);
}
void bat_wait_go(QtxOp& c) {
  c.s.AltBatStt = kBatWait;
  c.w.OpSttTm = 0;
  QTX_FeedAltBatWaitEntry(c);
}

void alt_std(QtxOp& c) {
  QtxOpOut& o = c.o;
  if ((c.t2.SptModBits & 3u) != 0) {
    QTX_OpEnterN(o, 29);
    c.s.AltStdStt = 0;
    QTX_OpSetN(o, 29);
    lim_first_state(c);
    return;
  }
  const float hold = dc_hold(c);
  switch (c.s.AltStdStt) {
    case kStdHold:
      hold_step(c, hold, [&] { std_wait_go(c); });
      break;
    case kStdDcOk:
      if (c.t2.DcVol < dc_min(c) || c.t2.StbyChkReq == 1) {
        c.s.AltStdStt = kStdRun;
        QTX_FeedAltStdRunEntry(c);
      } else if (!dcok_timeout(c, c.s.AltStdStt, kStdHold, 113, hold, [&] { std_wait_go(c); })) {
        o.DcVolSpt = hold;
      }
      break;
    case kStdWait:
      QTX_OpAltStdWait(c);
      break;
    case kStdRun:
      if (c.in.OpCmd != 4) {
        c.w.LoPwrReq = 1;
      } else if (c.t2.DcVol > dc_min(c) && c.t2.StbyChkReq == 0) {
        c.s.AltStdStt = kStdDcOk;
        c.w.OpSttTm = 0;
        o.OpSttCode = 112;
      }
      o.DcVolSpt = hold;
      break;
    default:
      c.s.AltStdStt = 0;
      break;
  }
}

void alt_bat_wait(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint16_t smw = c.in.StrModWord;
  const bool b7 = (smw & (1u << 7)) != 0;
  const bool b4 = (smw & (1u << 4)) != 0;
  if (b7 && std::fabs(c.w.WActNom) < 0.1f) {
    c.s.AltBatStt = kBatRun;
    QTX_FeedAltBatRunEntry(c);
    return;
  }
  if (!b7 && b4 && any_seq2(c)) {
    to_grifeed(c);
    return;
  }
  if (c.w.OpSttTm >= 5000u) o.OpRampScale = 0.001f;
  QTX_RetrySel(c);
  if (!any_seq2(c))
    wait_stacks_off(c);
  else
    QTX_OpStkUpdFull(c);
}

void alt_bat(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint16_t smw = c.in.StrModWord;
  const float hold = dc_hold(c);
  switch (c.s.AltBatStt) {
    case kBatHold:
      hold_step(c, hold, [&] { bat_wait_go(c); });
      break;
    case kBatDcOk:
      if ((smw & (1u << 7)) != 0) {
        c.s.AltBatStt = kBatRun;
        QTX_FeedAltBatRunEntry(c);
      } else if (!dcok_timeout(c, c.s.AltBatStt, kBatHold, 303, hold, [&] { bat_wait_go(c); })) {
        o.DcVolSpt = hold;
      }
      break;
    case kBatWait:
      alt_bat_wait(c);
      break;
    case kBatRun:
      if ((smw & (1u << 7)) == 0 && (smw & (1u << 4)) != 0) {
        c.w.FeedAltBatFlg = 0;
        o.OpRampScale = 1.0f;
        c.s.AltBatStt = kBatDcOk;
        c.w.OpSttTm = 0;
        o.OpSttCode = 302;
        o.DcVolSpt = hold;
      } else {
        o.DcVolSpt = hold;
        QTX_OpAltBatRunAux(c);
      }
      break;
    default:
      c.s.AltBatStt = 0;
      break;
  }
}

void alt_lim_wait(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.w.OpSttTm >= 3000u || c.t2.StbyChkReq == 1) {
    c.s.AltLimStt = kLimStkWait;
    o.OpSttCode = 309;
    o.StartMod = 1;
    return;
  }
  if (c.t2.PwrAvgB > c.in.StbyPwrLim + 10.0f && any_seq2(c)) {
    to_grifeed(c);
    return;
  }
  wait_during(c);
}

}  // namespace

uint16_t QTX_StkLeadPrio(const QtxOp& c) {
  const uint16_t cfg = c.in.StkCfgMsk;
  const uint16_t* seq = c.in.StkSeqStt;
  const uint8_t hw = c.in.StkHwMsk;
  const bool cnt_act = c.o.StkCntAct == 1;
  auto cand = [&](int i) { return seq[i] != 10 && (hw & (1u << i)) != 0 && (!cnt_act || (cfg & (1u << i)) != 0); };
  // The first configured stack from stack i on, wrapping round; 1 if none.
  auto first_from = [&](int i, bool wrap) -> uint16_t {
    for (int k = 0; k < 3; ++k) {
      const int j = i + k;
      if (j > 2 && !wrap) break;
      if (cfg & (1u << (j % 3))) return static_cast<uint16_t>(j % 3 + 1);
    }
    return 1;
  };
  if (cand(0)) return first_from(0, false);
  if (cand(1)) return first_from(1, false);
  if (cand(2)) return first_from(2, true);
  return first_from(0, false);
}

void QTX_FeedAltPwrThrA(QtxOp& c) {
  float v = c.t2.PwrAvg3s - 5.0f;
  if (v < -50.0f) v = -50.0f;
  if (v > -10.0f) v = -10.0f;
  c.w.AltPwrThrA = v;
}

void QTX_FeedAltPwrThrB(QtxOp& c) {
  float v = c.t2.PwrAvgB - 5.0f;
  if (v < -45.0f) v = -45.0f;
  if (v > -5.0f) v = -5.0f;
  c.w.AltPwrThrB = v;
}

void QTX_FeedAltStdWaitEntry(QtxOp& c) { wait_entry(c, kVarStd); }
void QTX_FeedAltLimWaitEntry(QtxOp& c) { wait_entry(c, kVarLim); }
void QTX_FeedAltBatWaitEntry(QtxOp& c) { wait_entry(c, kVarBat); }
void QTX_FeedAltStdRunEntry(QtxOp& c) { run_entry(c, kVarStd); }
void QTX_FeedAltLimRunEntry(QtxOp& c) { run_entry(c, kVarLim); }
void QTX_FeedAltBatRunEntry(QtxOp& c) { run_entry(c, kVarBat); }

void QTX_FeedAltSubEntry(QtxOp& c) {
  if (c.in.OpCmd == 17) {
    c.s.FeedAltVar = kAltBat;
    if (c.o.StartMod > 1) {
      bat_wait_go(c);
    } else {
      c.s.AltBatStt = kBatRun;
      QTX_FeedAltBatRunEntry(c);
    }
  } else if ((c.t2.SptModBits & 3u) == 0) {
    std_first_state(c);
  } else {
    QTX_OpSetN(c.o, 29);
    lim_first_state(c);
  }
}

void QTX_OpFeedAltExit(QtxOp& c) {
  switch (c.s.FeedAltVar) {
    case kAltBat:
      if (c.s.AltBatStt == kBatRun) {
        c.w.FeedAltBatFlg = 0;
        c.o.OpRampScale = 1.0f;
      }
      c.s.AltBatStt = 0;
      break;
    case kAltLim:
      if (c.s.AltLimStt == kLimRun) c.w.FeedAltLimFlg = 0;
      c.s.AltLimStt = 0;
      c.o.OpModSel = 1;
      c.o.SptModStd = 1;
      break;
    default:
      c.s.AltStdStt = 0;
      break;
  }
  c.s.FeedAltVar = 0;
}

void QTX_OpFeedAltLeave(QtxOp& c) {
  QTX_OpFeedAltExit(c);
  c.w.WGraReconAct = 0;
  c.w.FeedAltBatFlg = 0;
  c.o.OpRampScale = 1.0f;
}

void QTX_OpFeedAltVArSel(QtxOp& c) {
  const int32_t var = c.in.VArOpMod;
  const int32_t inv = c.in.GriMng_InvVArMod;
  c.o.VArOpModAct = var == 2 ? 0u : static_cast<uint32_t>(var);
  c.o.InvVArModAct = inv == 3 && (c.t2.SptModBits & 3u) == 0 ? 0u : static_cast<uint32_t>(inv);
}

void QTX_OpAltStdWait(QtxOp& c) {
  const QtxChartIn& in = c.in;
  if (c.w.OpSttTm >= 3000u || c.t2.StbyChkReq == 1) {
    if (in.OpCmd == 4) {
      c.s.AltStdStt = kStdRun;
      QTX_FeedAltStdRunEntry(c);
      return;
    }
    c.w.LoPwrReq = 1;
  } else if (c.t2.PwrAvg3s > in.StbyPwrLim + 5.0f || (in.OpCmd != 4 && in.LoPwrStbyDis != 1)) {
    if (any_seq2(c)) {
      to_grifeed(c);
      return;
    }
  }
  wait_during(c);
}

void QTX_OpAltBatRunAux(QtxOp& c) {
  for (int i = 0; i < 3; ++i)
    if (c.t2.BatRecFlg[i] != 0 && (c.in.StkHwMsk & (1u << i)) != 0) return;
  c.w.FeedAltBatFlg = 0;
  c.o.OpRampScale = 1.0f;
}

void QTX_OpAltLim(QtxOp& c) {
  QtxOpOut& o = c.o;
  if ((c.t2.SptModBits & 3u) == 0) {
    QTX_OpEnterN(o, 11);
    if (c.s.AltLimStt == kLimRun) c.w.FeedAltLimFlg = 0;
    c.s.AltLimStt = 0;
    o.OpModSel = 1;
    o.SptModStd = 1;
    std_first_state(c);
    return;
  }
  const float fix = c.in.DcVolSptFix;
  switch (c.s.AltLimStt) {
    case kLimHold:
      hold_step(c, fix, [&] { lim_wait_go(c); });
      break;
    case kLimDcOk:
      if (c.t2.DcVol < dc_min(c) || c.t2.StbyChkReq == 1) {
        c.s.AltLimStt = kLimRun;
        QTX_FeedAltLimRunEntry(c);
      } else if (!dcok_timeout(c, c.s.AltLimStt, kLimHold, 312, fix, [&] { lim_wait_go(c); })) {
        o.DcVolSpt = fix;
      }
      break;
    case kLimWait:
      alt_lim_wait(c);
      break;
    case kLimRun:
      if (c.t2.DcVol > dc_min(c) && c.t2.StbyChkReq == 0 && (c.t2.SptModBits & 4u) == 0) {
        c.w.FeedAltLimFlg = 0;
        c.s.AltLimStt = kLimDcOk;
        c.w.OpSttTm = 0;
        o.OpSttCode = 311;
      }
      o.DcVolSpt = fix;
      break;
    case kLimStkWait:
      if (!any_bat_rec(c)) {
        c.s.AltLimStt = kLimRun;
        QTX_FeedAltLimRunEntry(c);
      }
      break;
    default:
      c.s.AltLimStt = 0;
      break;
  }
}

void QTX_OpFeedAlt(QtxOp& c) {
  if (c.in.FeedHoldReq != 0) {
    QTX_OpFeedAltLeave(c);
    op_top_set(c, kOpFeedHold);
    c.w.OpSttTm = 0;
    QTX_OpEnterFeedHold(c);
    QTX_OpFeedHoldSubEntry(c);
    return;
  }
  QTX_OpFeedAltVArSel(c);
  QTX_FrtModSel(c);
  switch (c.s.FeedAltVar) {
    case kAltBat:
      alt_bat(c);
      break;
    case kAltLim:
      QTX_OpAltLim(c);
      break;
    case kAltStd:
      alt_std(c);
      break;
    default:
      c.s.FeedAltVar = 0;
      break;
  }
}

}  // namespace korva
