// The start from the DC side: DcStartPrep pre-charges and waits for the
// stack start sequence, DcStartRun chooses between a start into the grid
// and a grid-forming start and synchronises, DcStartSync holds the
// grid-forming start until both loops are locked; all end in GriFeed.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// The values are not the running order: the pre-charge goes 4, 1, 2, 3. The second set normally
// goes 2, 3, 1, and skips 3 when the AC side is dead.
enum : uint8_t { kPreChaRun = 1, kPreChaStkWait = 2, kPreChaDone = 3, kPreChaStart = 4 };
enum : uint8_t { kRunRelWait = 1, kRunModeSel = 2, kRunSync = 3 };

// Zeroing the timer matters: QTX_DcStartRunChk counts its 10 from here, so time spent selecting or
// synchronising does not shorten the wait for SupvWordA bit 3.
void to_rel_wait(QtxOp& c) {
  c.x.DcStartRunStt = kRunRelWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 207;
  c.o.StartChkOk = 1;
}

void to_sync(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.x.DcStartRunStt = kRunSync;
  o.OpSttCode = 206;
  QTX_OpStkUpdFull(c);
  o.GriFormMod = 4;
  o.OpHzSpt = c.in.HzSptIn;
  o.OpVolSpt = c.w.SyncRefA;
  o.OpCtlTyp = 3;
  o.CnvMod = 8;
}

// GriFormRsm records the route for QTX_DcStartRunChk: 0 feeds the grid with GriMonWord2 clear, 2
// is command 18 on a locked loop with GriMonWord2 set, 1 is command 18 on a dead AC side. With
// none of them met, the sub-state stays and is tried again on the next call.
void run_mode_sel(QtxOp& c) {
  QtxOpOut& o = c.o;
  const QtxChartIn& in = c.in;
  const bool free = in.GriMonWord2 == 0 && in.CmdQualIs12 == 0 && in.StbySptCmd != 1 && in.StrInhCmd != 1 &&
                    in.StrInhFlg != 1;
  const bool fb = c.st.MeasInFlgA == 1;
  if ((free || in.OpCmd == 18) && c.w.PllStt == 3 && fb) {
    if (in.GriMonWord2 == 0) {
      o.GriFormRsm = 0;
      o.PrtLatchRls = 1;
      to_sync(c);
      return;
    }
    if (in.OpCmd == 18) {
      o.GriFormRsm = 2;
      to_sync(c);
      return;
    }
  }
  if (in.OpCmd != 18 || !fb) return;
  // All six readings must lie below 20 in magnitude: 19.9 passes, 20.0 does not. The negated
  // comparison also rejects a NaN reading, which a plain >= test would let through.
  for (int i = 0; i < 3; ++i)
    if (!(c.st.StkAcRms[i] < 20.0f) || !(std::fabs(c.w.StkMeasVal[i]) < 20.0f)) return;
  o.GriFormRsm = 1;
  to_rel_wait(c);
}

}  // namespace

void QTX_DcStartPrep(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  uint8_t& sub = c.x.DcStartPrepStt;
  // Checked on every call before the sub-state, so losing any condition abandons the pre-charge at
  // whatever step it has reached. A timeout flag is cleared only by the sub-state that raises it,
  // hence the two tests before sub is zeroed.
  if (!(c.t2.DcVol >= 300.0f && (in.StrModWord & (1u << 4)) != 0 && (in.BatErrWord & in.BatFltMsk) == 0)) {
    if (sub == kPreChaStkWait) w.DcStartStkTmo = 0;
    if (sub == kPreChaStart) w.DcStartChkTmo = 0;
    sub = 0;
    o.DcChaEna = 0;
    op_top_set(c, kOpDcStartWait);
    QTX_OpEnterN(o, 25);
    o.OpSttCode = 200;
    return;
  }
  switch (sub) {
    case kPreChaStart:
      if (w.OpSttTm >= 40 && c.st.MeasInFlgA == 0 && w.DcPreChaWaitCnt == 0) {
        w.DcStartChkTmo = 0;
        sub = kPreChaRun;
        o.OpSttCode = 202;
        o.DcChaEna = 1;
        o.CnvMod = 9;
        QTX_OpStkUpdFull(c);
      } else if (w.OpSttTm >= 500) {
        w.DcStartChkTmo = 1;
      }
      break;
    case kPreChaRun:
      if (c.t2.DcPreChaFb != 0) {
        sub = kPreChaStkWait;
        w.OpSttTm = 0;
        o.OpSttCode = 203;
        o.StartMod = 2;
      }
      break;
    case kPreChaStkWait:
      if (QTX_OpAnySeq(c, 2)) {
        w.DcStartStkTmo = 0;
        sub = kPreChaDone;
        o.OpSttCode = 204;
        o.DcChaEna = 0;
        o.CnvMod = 1;
        QTX_OpStkClear(c);
      } else if (w.OpSttTm >= 20000) {
        w.DcStartStkTmo = 1;
      }
      break;
    // The hand-over takes one more call, after the converter and stacks have been switched off.
    // Mode selection needs MeasInFlgA at 1, so RstPermit is set here.
    case kPreChaDone:
      sub = 0;
      o.DcChaEna = 0;
      op_top_set(c, kOpDcStartRun);
      QTX_OpEnterN(o, 27);
      c.x.DcStartRunStt = kRunModeSel;
      o.OpSttCode = 205;
      o.RstPermit = 1;
      break;
    default:
      sub = 0;
      break;
  }
}

void QTX_DcStartRunChk(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.w.OpSttTm < 10 || (c.in.SupvWordA & (1u << 3)) == 0) return;
  c.x.DcStartRunStt = 0;
  // Route 0 needs no grid-forming stage and goes straight to GriFeed; routes 1 and 2 pass through
  // DcStartSync.
  if (o.GriFormRsm == 0) {
    QTX_OpErrOutRebuild(c);
    QTX_OpToGriFeed(c);
    return;
  }
  op_top_set(c, kOpDcStartSync);
  QTX_OpEnterN(o, 28);
  o.OpSttCode = 208;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.CnvMod = 8;
  o.CtlTypSel = 3;
  o.OpCtlTyp = 1;
  o.GriFormMod = 4;
  o.OpHzSpt = c.in.HzSptIn;
  o.OpVolSpt = c.in.VolAmpNom;
  o.VArOpModAct = static_cast<uint32_t>(c.in.VArOpMod);
  o.InvVArModAct = 0;
  o.GriFormStart = o.GriFormRsm == 2 ? 1 : 0;
}

void QTX_DcStartRun(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  switch (c.x.DcStartRunStt) {
    case kRunRelWait:
      QTX_DcStartRunChk(c);
      break;
    case kRunModeSel:
      run_mode_sel(c);
      break;
    case kRunSync:
      // Both differences must be under 5 with the second loop locked; 4.9 passes, 5.0 does not.
      // Until then the voltage setpoint follows SyncRefA, so a moving reference is tracked.
      if (w.PllStt2 == 3 && std::fabs(w.SyncActA - w.SyncRefA) < 5.0f && std::fabs(w.SyncActB - w.SyncRefB) < 5.0f)
        to_rel_wait(c);
      else
        c.o.OpVolSpt = w.SyncRefA;
      break;
    default:
      c.x.DcStartRunStt = 0;
      break;
  }
}

// Without both locks and StrAcSel the state holds indefinitely, refreshing setpoints and modes so
// that changed inputs take effect while it waits.
void QTX_DcStartSync(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.w.PllStt == 3 && c.w.PllStt2 == 3 && c.in.StrAcSel != 0) {
    QTX_OpErrOutUpd(c);
    QTX_OpToGriFeed(c);
    return;
  }
  QTX_OpStkUpdFull(c);
  QTX_RetrySel(c);
  o.OpHzSpt = c.in.HzSptIn;
  o.OpVolSpt = c.in.VolAmpNom;
  o.VArOpModAct = static_cast<uint32_t>(c.in.VArOpMod);
  o.Pld_ModAct = static_cast<uint32_t>(c.in.Pld_Mod);
}

}  // namespace korva
