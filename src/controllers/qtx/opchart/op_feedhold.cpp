// FeedHold: feeding held through a grid-voltage ride-through. Its sub-state
// is chosen on entry and kept until FeedHold returns to the state it came
// from (FeedAlt when that was 11 or 29, else GriFeed).
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpEnterFeedHold(QtxOp& c) {
  QTX_OpEnterN(c.o, 10);
  c.w.WGraReconAct = c.in.WGraReconMod == 1 ? 1 : 0;
}

void QTX_OpFeedHoldSubEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.in.FeedHoldTrip != 0) {
    c.s.HoldSub = kHoldTrip;
    o.OpSttCode = 100;
    o.CnvMod = 8;
    o.OpCtlTyp = 1;
    o.GriFormMod = 3;
  } else if (o.FrtModAct != 3) {
    c.s.HoldSub = kHoldRun;
    o.OpSttCode = 99;
    QTX_OpStkUpdFull(c);
    o.CnvMod = 5;
  } else {
    c.s.HoldSub = kHoldFrt;
    o.OpSttCode = 102;
    c.w.OpSubTm = 0;
    QTX_OpStkClear(c);
    o.Pld_ModAct = 2;
    o.Aid_ModAct = 2;
  }
}

void QTX_OpFeedHoldExit(QtxOp& c) {
  if (c.s.HoldSub == kHoldFrt) QTX_FrtModSelEntry(c);
  if (c.s.HoldSub == kHoldRun) c.o.Pld_ModAct = static_cast<uint32_t>(c.in.Pld_Mod);
  c.s.HoldSub = 0;
}

void QTX_OpFeedHoldLeave(QtxOp& c) {
  QTX_OpFeedHoldExit(c);
  c.w.WGraReconAct = 0;
  c.w.HoldCode = 0;
}

namespace {
void leave_feedhold(QtxOp& c, uint32_t top) {
  QTX_OpFeedHoldLeave(c);
  op_top_set(c, top);
}
}  // namespace

void QTX_OpFeedHold(QtxOp& c) {
  QtxOpOut& o = c.o;
  const QtxChartIn& in = c.in;
  if ((o.OpSttHist1 == 11 || o.OpSttHist1 == 29) && in.FeedHoldReq == 0) {
    leave_feedhold(c, kOpFeedAlt);
    QTX_FeedAltEntry(c);
    QTX_FeedAltSubEntry(c);
    return;
  }
  if (in.FeedHoldReq == 0 && in.FeedHoldTrip == 0) {
    leave_feedhold(c, kOpGriFeed);
    QTX_OpToGriFeed(c);
    return;
  }
  if (c.w.OpSttTm >= 30000u) o.GriFeedFlg = 0;
  c.w.HoldCode = in.HoldCodeIn;
  switch (c.s.HoldSub) {
    case kHoldFrt:
      if (c.w.OpSubTm >= 5u) o.CnvMod = 1;
      break;
    case kHoldRun:
      QTX_RetrySel(c);
      QTX_FrtModSel(c);
      break;
    case kHoldTrip:
      break;
    default:
      c.s.HoldSub = 0;
      break;
  }
}

}  // namespace korva
