// Fault: keeps the fault record latched until an acknowledgement, then
// resets for 90 ms and goes to Stop when both fault words are clear.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {
void reset_requests(QtxOp& c, uint16_t v) {
  c.w.FltRstReqA = v;
  c.o.FltRstReqB = v;
  c.w.FltRstReqC = static_cast<uint8_t>(v);
  c.w.FltRstReqD = v;
}
}  // namespace

void QTX_OpFault(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.w.OpSttTm >= 60) {
    o.StartMod = 0;
    o.Pld_ModAct = 2;
    o.Aid_ModAct = 2;
  }
  QTX_OpStkOffWordUpd(c);
  c.w.StopCause = c.in.StopCauseDef;
  QTX_OpRetryReset(c);
  switch (op_fld(c, kOpFldFlt)) {
    case kFltRst:
      QTX_OpFltRst(c);
      break;
    case kFltWait:
      QTX_OpFltWait(c);
      break;
    default:
      op_fld_set(c, kOpFldFlt, 0);
      break;
  }
}

void QTX_OpFltWaitEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 7;
  o.StartChkOk = 0;
  o.SwCmd2 = 0;
  o.RstPermit = (c.in.SupvWordA & (7u << 12)) != 0 ? 0 : 1;
  QTX_OpDcCmdsOff(c);
  c.w.DcDschReq = 0;
  o.CnvMod = 1;
  c.w.FeedActFlg = 0;
  c.w.FltAckPrev = c.in.FltAckIn;
  QTX_OpErrOutLatch(c);
  reset_requests(c, 0);
  o.OpCtlTyp = 0;
}

void QTX_OpFltWaitExit(QtxOp& c) {
  QTX_OpErrOutRebuild(c);
  reset_requests(c, 1);
  c.w.RstPulse = 0;
  c.w.FltRstFlg = 0;
}

void QTX_OpFltWait(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  const bool ack = c.in.FltAckIn != w.FltAckPrev;
  if (ack) w.FltAckPrev = c.in.FltAckIn;
  if (ack && c.in.LatchSel == 1) {
    QTX_OpFltWaitExit(c);
    op_fld_set(c, kOpFldFlt, kFltRst);
    w.OpSubTm = 0;
    c.o.OpSttCode = 8;
    return;
  }
  if (w.OpSubTm >= 2) w.FltRstFlg = 0;
  if (w.OpSubTm >= 30) w.RstPulse = 1;
  QTX_OpErrOutLatch(c);
}

void QTX_OpFltRst(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  if (w.OpSubTm >= 90) {
    w.FltRstFlg = 1;
    if (c.x.FltWord == 0 && c.x.FltWord2 == 0) {
      op_fld_set(c, kOpFldFlt, 0);
      QTX_OpFltRecRelease(c);
      op_top_set(c, kOpStop);
      QTX_OpEnterStop(c);
    } else {
      op_fld_set(c, kOpFldFlt, kFltWait);
      w.OpSubTm = 0;
      QTX_OpFltWaitEntry(c);
    }
  } else if (w.OpSubTm >= 40) {
    QTX_OpErrOutRebuild(c);
    reset_requests(c, 0);
  }
}

void QTX_OpFltRecRelease(QtxOp& c) {
  QTX_OpErrOutRebuild(c);
  c.o.StartMod = 0;
}

}  // namespace korva
