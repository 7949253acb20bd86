// Standby: the chart waits here while a standby cause persists, latches the
// error outputs meanwhile and decides how feeding resumes (in the feeding
// state left, through Connect or through the start checks).
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

constexpr uint32_t kErrGri = 1u << 2;
constexpr uint32_t kErrLoPwr = 1u << 4;
constexpr uint32_t kErrStbyTun = 1u << 6;
constexpr uint32_t kErrRefSysChg = 1u << 11;

uint32_t stby_sub(const QtxOp& c) { return op_fld(c, kOpFldStby); }

// The entry actions of a sub-state.
void sub_entry(QtxOp& c, uint32_t sub) {
  QtxOpOut& o = c.o;
  switch (sub) {
    case kStbyCtlTypWait:
      QTX_OpStbyCtlTypEntry(c);
      break;
    case kStbyErrWait:
      o.OpSttCode = 106;
      QTX_OpRelClrChk(c);
      break;
    case kStbyDcVolWait:
      o.OpSttCode = 105;
      break;
    case kStbyLatchHold:
      o.OpSttCode = 108;
      break;
    case kStbyRstWait:
      o.OpSttCode = 109;
      o.OpStartFlg = 1;
      o.RstPermit = 1;
      c.w.RstWaitFlg = 1;
      c.w.RstWaitOut = 1;
      break;
    case kStbyErrStop:
      o.OpSttCode = 107;
      o.RstPermit = 0;
      o.StartChkOk = 0;
      break;
    case kStbyLatch:
      QTX_OpStbyLatchEntry(c);
      break;
    case kStbyDcDrop: {
      o.OpSttCode = 104;
      const float base = c.in.DcVolRiseBase;
      const float pwr = c.t2.PwrAvg3s;
      c.w.DcVolRiseStep = pwr < -10.0f ? 3.0f * base : pwr < -0.1f ? 2.0f * base : base;
      QTX_OpRelClrChk(c);
      break;
    }
    default:
      break;
  }
}

// The exit action of a sub-state.
void sub_exit(QtxOp& c, uint32_t sub) {
  switch (sub) {
    case kStbyErrWait:
    case kStbyErrStop:
    case kStbyLatch:
      QTX_OpStbyOutUpd(c);
      break;
    case kStbyDcVolWait:
      QTX_OpStbyDcVolWaitExit(c);
      break;
    case kStbyRstWait:
      c.o.OpStartFlg = 0;
      c.w.RstWaitFlg = 0;
      c.w.RstWaitOut = 0;
      break;
    case kStbyDcDrop:
      c.w.DcVolRstLim = c.t2.DcVol + c.w.DcVolRiseStep;
      break;
    default:
      break;
  }
}

void sub_enter(QtxOp& c, uint32_t sub) {
  op_fld_set(c, kOpFldStby, sub);
  sub_entry(c, sub);
  c.w.OpSubTm = 0;
}

// From the active sub-state to another (or to itself, which reruns its
// entry and restarts its timer).
void sub_to(QtxOp& c, uint32_t sub) {
  sub_exit(c, stby_sub(c));
  sub_enter(c, sub);
}

uint32_t stby_choice(const QtxOp& c) {
  const uint32_t err = c.w.ErrWord;
  if (err & kErrLoPwr) return kStbyDcDrop;
  if (err & kErrGri) return kStbyLatch;
  if (c.w.OpModChgFlg == 0 && (err & kErrRefSysChg) == 0) return kStbyErrWait;
  return kStbyCtlTypWait;
}

// Out of Standby: the sub-state's exit, then Standby's own; the caller
// sets the new top state and runs its entry.
void leave(QtxOp& c) {
  QTX_OpStbySubExit(c);
  QTX_OpStbyExit(c);
}

void to_start_chk(QtxOp& c) {
  c.o.PrtLatchRls = 1;
  leave(c);
  QTX_OpToStartChk(c);
}

// The low-DC-voltage check; true when it left Standby. With the
// precondition it applies only at a clearly negative mean power or under a
// command other than 17, 18 and 19.
bool low_dc_chk(QtxOp& c, bool precond) {
  const int32_t cmd = c.in.OpCmd;
  if (precond && !(c.t2.PwrAvg3s < -10.0f || (cmd != 17 && cmd != 18 && cmd != 19))) return false;
  // The low DC voltage: below the line-to-line peak AcPkMax plus 20 V.
  if (!(c.st.AcPkMax + 20.0f > c.t2.DcVol) || cmd == 19) return false;
  if (c.w.StopCause != 5) {
    c.w.RetryReq = 1;
    c.o.RetryEna = 1;
  }
  c.o.StartMod = 1;
  if (cmd == 4 || cmd == 17) {
    c.w.DcRstFlg = 1;
    return false;
  }
  to_start_chk(c);
  return true;
}

// The restart condition: the control type fits the command (checked
// first, it refreshes OpModChgFlg) and no standby cause is left.
bool restart_ok(QtxOp& c) { return QTX_OpModChgChk(c) == 0 && c.w.ErrWord == 0; }

// The restart once its condition holds: into the feeding state left, into
// Connect for a new DC charge, or, while the restart permission has not
// come back, into RstWait (which skips that test).
void restart(QtxOp& c, bool permit_back) {
  QtxOpOut& o = c.o;
  if (!permit_back) {
    sub_to(c, kStbyRstWait);
    return;
  }
  o.PrtLatchRls = 1;
  if (o.StartMod == 1) {
    o.GriFeedFlg = 0;
    leave(c);
    QTX_OpToConnectDly(c);
    return;
  }
  const int32_t hist1 = o.OpSttHist1;
  leave(c);
  if (hist1 == 11 || hist1 == 29 || c.w.DcRstFlg != 0) {
    op_top_set(c, kOpFeedAlt);
    QTX_FeedAltEntry(c);
    QTX_FeedAltSubEntry(c);
  } else if (hist1 == 10) {
    op_top_set(c, kOpFeedHold);
    c.w.OpSttTm = 0;
    QTX_OpEnterN(o, 10);
    c.w.WGraReconAct = c.in.WGraReconMod == 1 ? 1 : 0;
    QTX_OpFeedHoldSubEntry(c);
  } else {
    QTX_OpToGriFeed(c);
  }
}

bool permit_back(const QtxOp& c) { return c.st.MeasInFlgA != 0 && c.o.RstPermit != 0; }

}  // namespace

void QTX_OpRelClrChk(QtxOp& c) {
  if (c.in.RstPermitClrSel == 2) c.o.RstPermit = 0;
}

void QTX_OpStbySelect(QtxOp& c) { sub_enter(c, stby_choice(c)); }

void QTX_OpStbySubExit(QtxOp& c) {
  sub_exit(c, stby_sub(c));
  op_fld_set(c, kOpFldStby, 0);
}

void QTX_OpStbyCtlTypEntry(QtxOp& c) {
  c.o.OpSttCode = 502;
  c.o.OpCtlTyp = c.in.OpCmd == 18 ? 3 : 2;
}

void QTX_OpStbyStartModChk(QtxOp& c) {
  if (c.in.StartModSel == 1) c.o.StartMod = 1;
}

void QTX_OpStbyCtlTypWait(QtxOp& c) {
  if (c.w.OpSubTm < 10 || c.w.PllStt2 != 3) return;
  if (low_dc_chk(c, true)) return;
  if (restart_ok(c))
    restart(c, permit_back(c));
  else
    sub_to(c, stby_choice(c));
}

void QTX_OpStbyErrWait(QtxOp& c) {
  if (c.w.OpModChgFlg != 0) {
    sub_to(c, kStbyCtlTypWait);
    return;
  }
  if (low_dc_chk(c, true)) return;
  if (restart_ok(c)) {
    restart(c, permit_back(c));
    return;
  }
  if (c.w.OpSubTm >= 1000) QTX_OpStbyStartModChk(c);
  QTX_OpErrOutLatch(c);
}

void QTX_OpStbyDcVolWait(QtxOp& c) {
  const bool risen = c.w.OpSubTm >= c.in.DcVolWaitTm || c.t2.DcVol > c.w.DcVolRstLim;
  if (risen && restart_ok(c)) {
    restart(c, permit_back(c));
    return;
  }
  if (low_dc_chk(c, false)) return;
  if (c.w.OpSubTm >= 1000) c.w.DcVolWaitTmo = 1;
  QTX_OpErrOutLatch(c);
}

void QTX_OpStbyRstWait(QtxOp& c) {
  if (c.w.OpSubTm < c.in.RstRdyDly || c.st.MeasInFlgA != 1) return;
  if (restart_ok(c))
    restart(c, true);
  else
    sub_to(c, stby_choice(c));
}

void QTX_OpStbyErrStop(QtxOp& c) {
  if (c.w.OpSubTm >= 10 && c.in.StbyStopSel == 2) {
    to_start_chk(c);
    return;
  }
  QTX_OpErrOutLatch(c);
}

void QTX_OpStbyLatch(QtxOp& c) {
  if (c.w.OpSubTm >= 3 && c.in.LatchSel == 1) {
    sub_to(c, kStbyLatchHold);
    return;
  }
  QTX_OpErrOutLatch(c);
}

void QTX_OpStandby(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint32_t tm = c.w.OpSttTm;
  if (tm >= 20 && c.t2.StbyChkReq == 1 && o.StartMod == 2) {
    o.StartMod = 1;
    to_start_chk(c);
    return;
  }
  if (tm >= 10) {
    o.Pld_ModAct = 2;
    o.Aid_ModAct = 2;
  }
  if (tm >= 10000) o.GriFeedFlg = 0;
  if (tm >= 900000) o.FeedSubMod = 1;
  if (c.w.ErrWord & kErrStbyTun) {
    sub_to(c, kStbyErrStop);
    return;
  }
  switch (stby_sub(c)) {
    case kStbyCtlTypWait:
      QTX_OpStbyCtlTypWait(c);
      break;
    case kStbyErrWait:
      QTX_OpStbyErrWait(c);
      break;
    case kStbyDcVolWait:
      QTX_OpStbyDcVolWait(c);
      break;
    case kStbyLatchHold:
      if (c.w.OpSubTm >= 100) {
        sub_to(c, kStbyLatch);
        break;
      }
      if (low_dc_chk(c, true)) break;
      if (restart_ok(c)) restart(c, permit_back(c));
      break;
    case kStbyRstWait:
      QTX_OpStbyRstWait(c);
      break;
    case kStbyErrStop:
      QTX_OpStbyErrStop(c);
      break;
    case kStbyLatch:
      QTX_OpStbyLatch(c);
      break;
    case kStbyDcDrop:
      if (c.w.OpSubTm >= 8000) sub_to(c, kStbyDcVolWait);
      break;
    default:
      op_fld_set(c, kOpFldStby, 0);
      break;
  }
}

}  // namespace korva
