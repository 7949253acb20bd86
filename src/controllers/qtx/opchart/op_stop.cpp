// Stop: chooses the next start (AC, DC), a special mode or the DC
// discharge, and otherwise keeps the stopped outputs current; the entry of
// SpecialMod by operating command.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

uint32_t QTX_OpStartSel(const QtxOp& c) {
  const QtxChartIn& in = c.in;
  if (in.StrInhCmd == 1 || in.StrInhCmd == 2 || in.StrInhFlg == 1) return 0;
  enum { kNone, kAc, kDc } want = kNone;
  const int32_t cmd = in.OpCmd;
  const uint16_t smw = in.StrModWord;
  const uint8_t path = in.StrPathMsk;
  if (cmd == 2 || cmd == 3 || cmd == 4 || cmd == 6) {
    want = kAc;
  } else if ((cmd == 17 || cmd == 18 || cmd == 19) && (smw & 4u) != 0) {
    if (cmd == 19 || (smw & 3u) == 0) {
      want = kAc;
    } else if ((smw & 2u) == 0) {
      want = kDc;
    } else if ((path & 2u) == 0) {
      want = kAc;
    } else if ((path & 1u) != 0) {
      return in.StrAcSel != 0 ? 1 : 2;
    } else {
      want = kDc;
    }
  }
  if (want == kAc) return (path & 1u) ? 1 : 0;
  if (want == kDc) return (path & 2u) ? 2 : 0;
  return 0;
}

void QTX_OpStop(QtxOp& c) {
  const uint32_t s = QTX_OpStartSel(c);
  const int32_t cmd = c.in.OpCmd;
  if (s == 1) {
    op_top_set(c, kOpGriWait);
    QTX_GriWaitEntry(c);
    return;
  }
  if (s == 2) {
    op_top_set(c, kOpDcStartWait);
    QTX_OpEnterN(c.o, 25);
    c.o.OpSttCode = 200;
    return;
  }
  const bool spc = cmd == 5 || (cmd >= 7 && cmd <= 13) || cmd == 15 || cmd == 16;
  if (spc && c.in.StrInhCmd != 2) {
    op_top_set(c, kOpSpecialMod);
    c.w.RstWaitFlg = 1;
    c.w.RstWaitOut = 0;
    QTX_OpSpecEntry(c);
    return;
  }
  if (c.in.DcDsch_Ena_Trg == 1 && c.in.OpSubCmd != 12) {
    c.w.DcDschReq = 1;
    QTX_OpToShutdown(c);
    return;
  }
  QTX_OpStkOffWordUpd(c);
  QTX_OpErrOutRebuild(c);
  c.w.StopCause = c.in.StopCauseDef;
  QTX_OpRetryReset(c);
}

namespace {
// The common start of most special modes: operating state n with the
// history shift, status code, start flag, the timer, restart permission
// and start mode 1.
void spc_start(QtxOp& c, uint32_t sub, int32_t n, int32_t code) {
  op_fld_set(c, kOpFldSpc, sub);
  QTX_OpEnterN(c.o, n);
  c.o.OpSttCode = code;
  c.o.OpStartFlg = 1;
}
void spc_run(QtxOp& c) {
  c.w.OpSttTm = 0;
  c.o.RstPermit = 1;
  c.o.StartMod = 1;
}
}  // namespace

// The entry into the mode chosen by the command, with the start state of
// the mode's own sub-chart where this model runs one.
void QTX_OpSpecEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  switch (c.in.OpCmd) {
    case 5:
      op_fld_set(c, kOpFldSpc, 6);
      QTX_OpSpecDcSrcEntry(c);
      c.s.DcSrcStt = kDcSrcPreCha;
      c.s.DcSrcPreChaStt = kDcPreChaFbWait;
      o.OpSttCode = 27;
      o.StartMod = 1;
      w.OpSttTm = 0;
      break;
    case 7:
      op_fld_set(c, kOpFldSpc, 8);
      QTX_OpEnterN(o, 16);
      o.OpSttCode = 40;
      o.CnvMod = 1;
      w.TstModFlg = 0;
      break;
    case 8:
    case 15:
      spc_start(c, c.in.OpCmd == 8 ? 11 : 7, 9, 15);
      w.SpcModStartFlg = 1;
      o.GriFormMod = 0;
      spc_run(c);
      break;
    case 9:
      spc_start(c, 2, 20, 114);
      o.GriFormMod = 0;
      c.s.CwgStt = kCwgFbWait;
      spc_run(c);
      w.SpcFbWaitFlg = 1;
      break;
    case 10:
      spc_start(c, 3, 21, 122);
      o.GriFormMod = 2;
      QTX_OpSpecCwgMppEntry(c);
      break;
    case 11:
      spc_start(c, 1, 8, 21);
      o.GriFormMod = 0;
      c.s.CtlStt = kCtlFbWait;
      spc_run(c);
      break;
    case 12:
    case 13:
      spc_start(c, c.in.OpCmd == 12 ? 5 : 4, c.in.OpCmd == 12 ? 18 : 19, c.in.OpCmd == 12 ? 70 : 76);
      o.StartChkOk = 0;
      o.GriFormMod = 0;
      spc_run(c);
      if (c.in.OpCmd == 13)
        w.Spc19Stt = kSpc19FbWait;
      else
        c.s.Spc18Stt = kSpc18FbWait;
      break;
    case 16:
      op_fld_set(c, kOpFldSpc, 10);
      QTX_OpEnterN(o, 23);
      o.OpSttCode = 146;
      o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
      o.OpStartFlg = 1;
      QTX_OpSpecStkOffEntry(c);
      break;
    default:
      // Reached only through Stop's list of commands; any other leaves
      // the sub-state at 9 with the code of the command-13 error wait.
      op_fld_set(c, kOpFldSpc, 9);
      o.OpSttCode = 69;
      break;
  }
}

void QTX_OpSpecCwgMppEntry(QtxOp& c) {
  c.o.OpSttCode = 122;
  c.s.CwgMppStt = kMppFbWait;
  spc_run(c);
  c.w.SpcFbWaitFlg = 1;
  QTX_OpRetryReset(c);
}

void QTX_OpSpecDcSrcEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 17);
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  o.OpStartFlg = 1;
  c.w.SpcModStartFlg = 1;
  o.BatDirSel = 1;
  o.CtlTypSel = 0;
}

void QTX_OpSpecStkOffEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 146;
  o.OpCtlTyp = 2;
  o.StartChkOk = 0;
  o.RstPermit = 1;
  o.StartMod = 1;
  QTX_OpStkClear(c);
  o.CnvMod = 1;
}

}  // namespace korva
