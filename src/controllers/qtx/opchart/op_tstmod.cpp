// The test mode of operating command 7: the inverter does not feed; single
// outputs of the chart are switched on and off in fixed rhythms while their
// feedbacks are watched. The test sub-command OpTstCmd selects the test;
// 1 and 2 run a sequence of tests, 1 over and over, 2 once.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// Each test's own sub-command (by TstStt; TstSel has none).
constexpr int32_t kTstOwnCmd[17] = {0, 3, 12, 7, 8, 2, 4, 14, 15, 6, 10, 5, 9, 13, 0, 11, 16};
// The tests the sequences run: they stay selected under 1 and 2 as well.
constexpr uint32_t kTstSeqMsk = (1u << kTstSwChk) | (1u << kTstRstPermit) | (1u << kTstStkStart) |
                             (1u << kTstDcDsch1) | (1u << kTstDcDsch2) | (1u << kTstDcCha) |
                             (1u << kTstSwCmd2) | (1u << kTstReco);

bool tst_sequenced(uint8_t id) { return (kTstSeqMsk >> id) & 1u; }
bool tst_seq_cmd(const QtxOp& c) { return c.w.OpTstCmd == 1 || c.w.OpTstCmd == 2; }
// The stop causes under which the restart test may run.
bool tst_reco_cause(const QtxOp& c) {
  const uint32_t s = c.in.StopCauseDef;
  return s == 3 || s == 4 || s == 9 || s == 10;
}

// The toggle tests: the inner state and the status codes A (entry and
// switch-off), B (off confirmed), C (switch-on), D (on confirmed).
struct TstTgl {
  uint8_t id;
  uint8_t QtxOpModeB::*stt;
  int16_t a, b, c, d;
};
constexpr TstTgl kTstTgl[] = {
    {kTstSwChk, &QtxOpModeB::TstSwChkStt, 49, 50, 51, 52},
    {kTstRstPermit, &QtxOpModeB::TstRstPermitStt, 45, 46, 47, 48},
    {kTstSwCmd2, &QtxOpModeB::TstSwCmd2Stt, 41, 42, 43, 44},
    {kTstDcCha, &QtxOpModeB::TstDcChaStt, 156, 157, 158, 159},
    {kTstDcDsch1, &QtxOpModeB::TstDcDsch1Stt, 164, 165, 166, 167},
    {kTstDcDsch2, &QtxOpModeB::TstDcDsch2Stt, 168, 169, 170, 171},
    {kTstSwCmd3, &QtxOpModeB::TstSwCmd3Stt, 160, 161, 162, 163},
};
const TstTgl* tst_tgl_of(uint8_t id) {
  for (const TstTgl& t : kTstTgl)
    if (t.id == id) return &t;
  return nullptr;
}

// The toggled output; the third switch command is 1 off and 2 on.
void tst_tgl_set(QtxOp& c, uint8_t id, uint16_t v) {
  switch (id) {
    case kTstSwChk: c.o.StartChkOk = v; break;
    case kTstRstPermit: c.o.RstPermit = v; break;
    case kTstSwCmd2: c.o.SwCmd2 = v; break;
    case kTstDcCha: c.o.DcChaEna = v; break;
    case kTstDcDsch1: c.w.DcDschCmd1 = static_cast<uint8_t>(v); break;
    case kTstDcDsch2: c.w.DcDschCmd2 = static_cast<uint8_t>(v); break;
    default: c.w.SwCmd3 = v; break;
  }
}
uint16_t tst_tgl_val(uint8_t id, bool on) {
  if (id == kTstSwCmd3) return on ? 2 : 1;
  return on ? 1 : 0;
}
// The on- or the off-feedback of the toggled output.
bool tst_tgl_fb(const QtxOp& c, uint8_t id, bool on) {
  switch (id) {
    case kTstSwChk: return (c.in.SupvWordA & (on ? 8u : 4u)) != 0;
    case kTstRstPermit: return c.st.MeasInFlgA == (on ? 1 : 0);
    case kTstSwCmd2: return c.st.MeasInFlgD == (on ? 1 : 0);
    case kTstDcCha: return (c.t2.DcPreChaFb != 0) == on;
    case kTstDcDsch1: return (c.t2.DcDschFb1 != 0) == on;
    case kTstDcDsch2: return (c.t2.DcDschFb2 != 0) == on;
    default: return c.st.MeasInFlgE == (on ? 1 : 0);
  }
}

// One period of a toggle test: off confirmed, held 10 s, switched on, on
// confirmed, held 10 s, switched off.
void tst_tgl_run(QtxOp& c, const TstTgl& t) {
  uint8_t& s = c.m.B.*t.stt;
  QtxOpChartWork& w = c.w;
  auto to = [&](uint8_t nxt, int16_t code) {
    s = nxt;
    w.OpSttTm = 0;
    c.o.OpSttCode = code;
  };
  switch (s) {
    case kTglOffWait:
      if (w.OpSttTm >= 10 && tst_tgl_fb(c, t.id, false)) to(kTglOffHold, t.b);
      break;
    case kTglOffHold:
      if (w.OpSttTm >= 10000) {
        to(kTglOnWait, t.c);
        tst_tgl_set(c, t.id, tst_tgl_val(t.id, true));
      }
      break;
    case kTglOnWait:
      if (w.OpSttTm >= 10 && tst_tgl_fb(c, t.id, true)) to(kTglOnHold, t.d);
      break;
    case kTglOnHold:
      if (w.OpSttTm >= 10000) {
        to(kTglOffWait, t.a);
        tst_tgl_set(c, t.id, tst_tgl_val(t.id, false));
      }
      break;
    default:
      s = 0;
      break;
  }
}

void tst_dc_cmds(QtxOp& c, uint8_t v) {
  c.o.DcChaEna = v;
  c.w.DcDschCmd1 = v;
  c.w.DcDschCmd2 = v;
}

// The Morse letters Z, U and R: 1 a dash, 0 a dot.
struct TstLetter {
  uint8_t n;
  uint8_t dash[4];
};
constexpr TstLetter kTstLetters[3] = {{4, {1, 1, 0, 0}}, {3, {0, 0, 1, 0}}, {3, {0, 1, 0, 0}}};

// The entry actions of a test (the same from TstSel and from a sequence).
void tst_enter(QtxOp& c, uint8_t id) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  QtxOpModeB& B = c.m.B;
  B.TstStt = id;
  if (const TstTgl* t = tst_tgl_of(id)) {
    if (tst_sequenced(id)) w.OpSubTm = 0;
    if (id != kTstRstPermit) w.TstModFlg = 1;
    if (id == kTstDcCha) c.x.TstChaFlg = 1;
    B.*t->stt = kTglOffWait;
    w.OpSttTm = 0;
    o.OpSttCode = t->a;
    tst_tgl_set(c, id, tst_tgl_val(id, false));
    return;
  }
  switch (id) {
    case kTstRstOut:
      w.RstWaitFlg = 1;
      B.TstRstOutStt = kRstOutOff;
      w.OpSttTm = 0;
      o.OpSttCode = 61;
      w.RstWaitOut = 0;
      break;
    case kTstSeqEnd:
      w.OpSttTm = 0;
      o.OpSttCode = 63;
      break;
    case kTstStkStart:
      w.OpSubTm = 0;
      w.TstModFlg = 1;
      B.TstStkStartStt = kStkTstOff;
      w.OpSttTm = 0;
      o.OpSttCode = 53;
      o.StartMod = 0;
      break;
    case kTstOnA:
      o.OpSttCode = 68;
      c.x.TstOutA = 1;
      break;
    case kTstReco:
      w.OpSubTm = 0;
      w.StopCause = 3;
      B.TstRecoStt = kRecoTstDly;
      w.OpSttTm = 0;
      QTX_TstRecoEntry(c);
      break;
    case kTstOnB:
      w.TstPlsOut = 0;
      c.x.TstOutB = 1;
      break;
    case kTstPls:
      c.x.TstPlsUnit = 300;
      c.x.TstPlsLong = static_cast<uint16_t>(3 * c.x.TstPlsUnit);
      B.TstPlsStt = 3;
      B.TstPlsLtr[0] = 1;
      o.OpSttCode = 64;
      w.OpSttTm = 0;
      w.TstPlsOut = 1;
      break;
    case kTstDcSeq:
      w.TstModFlg = 1;
      w.TstDcSeqNum = 0;
      B.TstDcSeqStt = kDcSeqOff;
      w.OpSttTm = 0;
      o.OpSttCode = 172;
      tst_dc_cmds(c, 0);
      break;
    default:
      break;
  }
}

// The exit actions of a test.
void tst_leave(QtxOp& c, uint8_t id) {
  QtxOpChartWork& w = c.w;
  QtxOpModeB& B = c.m.B;
  if (const TstTgl* t = tst_tgl_of(id)) {
    B.*t->stt = 0;
    tst_tgl_set(c, id, 0);
    if (id == kTstDcCha) c.x.TstChaFlg = 0;
    return;
  }
  switch (id) {
    case kTstRstOut:
      B.TstRstOutStt = 0;
      w.RstWaitOut = 0;
      break;
    case kTstSeqEnd:
      w.TstDone = 0;
      break;
    case kTstStkStart:
      if (B.TstStkStartStt == kStkTstRun) w.StkStartMod = 0;
      B.TstStkStartStt = 0;
      c.o.StartMod = 1;
      break;
    case kTstOnA:
      c.x.TstOutA = 0;
      break;
    case kTstOnB:
      c.x.TstOutB = 0;
      break;
    case kTstReco:
      B.TstRecoStt = 0;
      QTX_TstRecoExit(c);
      break;
    case kTstPls:
      QTX_TstPlsExit(c);
      w.TstPlsOut = 0;
      break;
    case kTstDcSeq:
      if (B.TstDcSeqStt == kDcSeqOff) w.TstDone = 0;
      B.TstDcSeqStt = 0;
      tst_dc_cmds(c, 0);
      break;
    default:
      break;
  }
}

// The test after id in the sequence; at the end 2 stops in TstSeqEnd and
// 1 starts again.
uint8_t tst_seq_next(const QtxOp& c, uint8_t id) {
  const bool ac = (c.in.StrPathMsk & 1u) != 0;
  const bool dc = (c.in.StrPathMsk & 2u) != 0;
  const bool dd = c.in.DcDcMod == 3;
  switch (id) {
    case kTstReco: return kTstStkStart;
    case kTstStkStart: return kTstSwChk;
    case kTstSwChk: return kTstRstPermit;
    case kTstRstPermit:
      if (ac) return kTstSwCmd2;
      [[fallthrough]];
    case kTstSwCmd2:
      if (dc) return kTstDcCha;
      [[fallthrough]];
    case kTstDcCha:
      if (dd) return kTstDcDsch1;
      break;
    case kTstDcDsch1:
      if (dd) return kTstDcDsch2;
      break;
    default:
      break;
  }
  if (c.w.OpTstCmd == 2) return kTstSeqEnd;
  return tst_reco_cause(c) ? kTstReco : kTstStkStart;
}

// What every test does first: the return to TstSel when it is no longer
// selected, then, in a sequence, the step to the next test once its
// dwell has run. True when one of them was taken.
bool tst_pre(QtxOp& c, uint8_t id) {
  const int32_t cmd = c.w.OpTstCmd;
  bool sel = cmd == kTstOwnCmd[id] || (tst_sequenced(id) && tst_seq_cmd(c));
  if (id == kTstReco && !tst_reco_cause(c)) sel = false;
  if (!sel) {
    tst_leave(c, id);
    c.m.B.TstStt = kTstSel;
    c.o.OpSttCode = 40;
    c.w.TstModFlg = 0;
    return true;
  }
  const uint32_t dwell = id == kTstReco ? 10000u : 30000u;
  if (tst_sequenced(id) && tst_seq_cmd(c) && c.w.OpSubTm >= dwell) {
    tst_leave(c, id);
    tst_enter(c, tst_seq_next(c, id));
    return true;
  }
  return false;
}

void tst_toggle(QtxOp& c, uint8_t id) {
  if (!tst_pre(c, id)) tst_tgl_run(c, *tst_tgl_of(id));
}

void tst_seq_end(QtxOp& c) {
  if (c.w.OpSttTm >= 2000) c.w.TstDone = 1;
}

void tst_dc_seq(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  uint8_t& s = c.m.B.TstDcSeqStt;
  const uint32_t prd = c.in.TstDcSeqPrd;
  if (s == kDcSeqOff) {
    if (w.OpSttTm >= prd && w.TstDcSeqNum < c.in.TstDcSeqCnt) {
      ++w.TstDcSeqNum;
      w.TstDone = 0;
      s = kDcSeqOn;
      w.OpSttTm = 0;
      c.o.OpSttCode = 173;
      tst_dc_cmds(c, 1);
    } else if (w.OpSttTm >= 2 * prd) {
      w.TstDone = 1;
    }
  } else if (s == kDcSeqOn) {
    if (w.OpSttTm >= prd) {
      s = kDcSeqOff;
      w.OpSttTm = 0;
      c.o.OpSttCode = 172;
      tst_dc_cmds(c, 0);
    }
  } else {
    s = 0;
  }
}

}  // namespace

void QTX_OpTstMod(QtxOp& c) {
  const uint8_t id = c.m.B.TstStt;
  switch (id) {
    case kTstSel: QTX_TstSel(c); return;
    case kTstSwChk: QTX_TstSwChk(c); return;
    case kTstRstOut: QTX_TstRstOut(c); return;
    case kTstRstPermit: QTX_TstRstPermit(c); return;
    case kTstStkStart: QTX_TstStkStart(c); return;
    case kTstDcDsch1: QTX_TstDcDsch1(c); return;
    case kTstDcDsch2: QTX_TstDcDsch2(c); return;
    case kTstDcCha: QTX_TstDcCha(c); return;
    case kTstSwCmd2: QTX_TstSwCmd2(c); return;
    case kTstReco: QTX_TstReco(c); return;
    case kTstPls: QTX_TstPls(c); return;
    case kTstSwCmd3: tst_toggle(c, id); return;
    case kTstSeqEnd:
      if (!tst_pre(c, id)) tst_seq_end(c);
      return;
    case kTstDcSeq:
      if (!tst_pre(c, id)) tst_dc_seq(c);
      return;
    case kTstOnA:
    case kTstOnB:
      tst_pre(c, id);
      return;
    default:
      c.m.B.TstStt = 0;
      return;
  }
}

void QTX_TstSel(QtxOp& c) {
  const int32_t cmd = c.w.OpTstCmd;
  const bool s = tst_reco_cause(c);
  const QtxChartIn& in = c.in;
  uint8_t id = 0;
  if (cmd == 9 && s)
    id = kTstReco;
  else if (cmd == 1 || cmd == 2)
    id = s ? kTstReco : kTstStkStart;
  else if (cmd == 4)
    id = kTstStkStart;
  else if (cmd == 3)
    id = kTstSwChk;
  else if (cmd == 7)
    id = kTstRstPermit;
  else if (cmd == 5 && (in.StrPathMsk & 1u) != 0)
    id = kTstSwCmd2;
  else if (cmd == 6 && (in.StrPathMsk & 2u) != 0)
    id = kTstDcCha;
  else if (cmd == 14 && in.DcDcMod == 3)
    id = kTstDcDsch1;
  else if (cmd == 15 && in.DcDcMod == 3)
    id = kTstDcDsch2;
  else if (cmd == 10)
    id = kTstOnA;
  else if (cmd == 11)
    id = kTstPls;
  else if (cmd == 12)
    id = kTstRstOut;
  else if (cmd == 13)
    id = kTstOnB;
  else if (cmd == 8 && c.w.DcModSel == 1)
    id = kTstSwCmd3;
  else if (cmd == 16)
    id = kTstDcSeq;
  if (id != 0) tst_enter(c, id);
}

void QTX_TstSwChk(QtxOp& c) { tst_toggle(c, kTstSwChk); }
void QTX_TstRstPermit(QtxOp& c) { tst_toggle(c, kTstRstPermit); }
void QTX_TstSwCmd2(QtxOp& c) { tst_toggle(c, kTstSwCmd2); }
void QTX_TstDcCha(QtxOp& c) { tst_toggle(c, kTstDcCha); }
void QTX_TstDcDsch1(QtxOp& c) { tst_toggle(c, kTstDcDsch1); }
void QTX_TstDcDsch2(QtxOp& c) { tst_toggle(c, kTstDcDsch2); }

void QTX_TstRstOut(QtxOp& c) {
  if (tst_pre(c, kTstRstOut)) return;
  QtxOpChartWork& w = c.w;
  uint8_t& s = c.m.B.TstRstOutStt;
  if (s == kRstOutOff) {
    if (w.OpSttTm >= 10000) {
      s = kRstOutOn;
      w.OpSttTm = 0;
      c.o.OpSttCode = 62;
      w.RstWaitOut = 1;
    }
  } else if (s == kRstOutOn) {
    if (w.OpSttTm >= 1000) {
      s = kRstOutOff;
      w.OpSttTm = 0;
      c.o.OpSttCode = 61;
      w.RstWaitOut = 0;
    }
  } else {
    s = 0;
  }
}

void QTX_TstStkStart(QtxOp& c) {
  if (tst_pre(c, kTstStkStart)) return;
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  uint8_t& s = c.m.B.TstStkStartStt;
  auto to = [&](uint8_t nxt, int16_t code, uint16_t mode) {
    s = nxt;
    w.OpSttTm = 0;
    o.OpSttCode = code;
    o.StartMod = mode;
  };
  const uint16_t* seq = c.in.StkSeqStt;
  switch (s) {
    case kStkTstOff:
      if (w.OpSttTm >= 2000) to(kStkTstStart, 54, 1);
      break;
    case kStkTstStart:
      if (w.OpSttTm >= 1000 && (seq[0] != 0 || seq[1] != 0 || seq[2] != 0)) to(kStkTstRun, 56, 2);
      break;
    case kStkTstRun:
      if (w.OpSttTm >= 20000) {
        w.StkStartMod = 0;
        to(kStkTstStop, 55, 1);
      } else {
        // The start mode as in the other stack waits, below 60 V and
        // without their time-out.
        QTX_OpStkStartModSel(c, 60.0f);
      }
      break;
    case kStkTstStop:
      if (w.OpSttTm >= 7000) to(kStkTstOff, 53, 0);
      break;
    default:
      s = 0;
      break;
  }
}

void QTX_TstReco(QtxOp& c) {
  if (tst_pre(c, kTstReco)) return;
  QtxOpChartWork& w = c.w;
  uint8_t& s = c.m.B.TstRecoStt;
  switch (s) {
    case kRecoTstDly:
      if (w.OpSttTm >= 20) {
        s = kRecoTstWait;
        w.OpSttTm = 0;
        c.o.OpSttCode = 60;
      }
      break;
    case kRecoTstWait:
      if (w.OpSttTm >= 2000) {
        s = kRecoTstSet;
        c.o.OpSttCode = 57;
        QTX_OpRetryReset(c);
      }
      break;
    case kRecoTstSet:
      s = kRecoTstRetry;
      w.OpSttTm = 0;
      c.o.OpSttCode = 58;
      break;
    case kRecoTstRetry:
      if (w.OpSttTm >= 9000) {
        s = kRecoTstDly;
        w.OpSttTm = 0;
        QTX_TstRecoEntry(c);
      }
      break;
    default:
      s = 0;
      break;
  }
}

void QTX_TstRecoEntry(QtxOp& c) {
  c.o.OpSttCode = 59;
  c.w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
  c.o.RetryCnt = 0;
  c.o.RetryMod = 0;
}

void QTX_TstRecoExit(QtxOp& c) {
  c.w.StopCause = c.in.StopCauseDef;
  QTX_OpRetryReset(c);
}

// The Morse pattern: a letter's element state 2k+1 keeps element k on,
// 2k+2 the gap after it (one unit, the long element after a letter's last
// element). After the third letter's last element the output goes off
// without a timer reset and the next period starts the word gap.
void QTX_TstPls(QtxOp& c) {
  if (tst_pre(c, kTstPls)) return;
  QtxOpChartWork& w = c.w;
  QtxOpModeB& B = c.m.B;
  const uint32_t unit = c.x.TstPlsUnit;
  const uint32_t lng = c.x.TstPlsLong;
  if (B.TstPlsStt == 4) {
    if (w.OpSttTm >= 7 * unit) {
      B.TstPlsStt = 3;
      B.TstPlsLtr[0] = 1;
      c.o.OpSttCode = 64;
      w.TstPlsOut = 1;
      w.OpSttTm = 0;
    }
    return;
  }
  if (B.TstPlsStt < 1 || B.TstPlsStt > 3) {
    B.TstPlsStt = 0;
    return;
  }
  const int li = 3 - B.TstPlsStt;
  const TstLetter& l = kTstLetters[li];
  uint8_t& e = B.TstPlsLtr[li];
  if (e < 1 || e > 2 * l.n) {
    e = 0;
    return;
  }
  const int k = (e - 1) / 2;
  const bool last = k == l.n - 1;
  if ((e & 1u) != 0) {
    if (w.OpSttTm < (l.dash[k] ? lng : unit)) return;
    w.TstPlsOut = 0;
    ++e;
    if (!(last && li == 2)) w.OpSttTm = 0;
    return;
  }
  if (last && li == 2) {
    e = 0;
    B.TstPlsStt = 4;
    w.OpSttTm = 0;
    c.o.OpSttCode = 67;
    return;
  }
  if (w.OpSttTm < (last ? lng : unit)) return;
  w.OpSttTm = 0;
  w.TstPlsOut = 1;
  if (!last) {
    ++e;
    return;
  }
  e = 0;
  --B.TstPlsStt;
  B.TstPlsLtr[li + 1] = 1;
  c.o.OpSttCode = 65 + li;
}

void QTX_TstPlsExit(QtxOp& c) {
  QtxOpModeB& B = c.m.B;
  B.TstPlsStt = 0;
  B.TstPlsLtr[0] = B.TstPlsLtr[1] = B.TstPlsLtr[2] = 0;
}

void QTX_OpTstModExit(QtxOp& c) {
  const uint8_t id = c.m.B.TstStt;
  if (id >= 1 && id <= 16) tst_leave(c, id);
  c.m.B.TstStt = 0;
}

}  // namespace korva
