// The root of the operating chart: the dispatch on the event word and on
// the top-level state, the two top-level states it runs itself (RampDown
// and DcStartWait), the entries the events force and the chart-wide exit.
#include <cstddef>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpFirstEntry(QtxOpChartWork& w) {
  QtxOpOut& o = w.OpOut;
  w.OpChartStt = (kOpInit << kOpFldTop.shift) | (kInitWaitCmd << kOpFldInit.shift);
  QTX_OpEnterN(o, 1);
  w.ErrSelWord = 0;
  o.OpSttCode = 1;
  o.OpRampScale = 1.0f;
  o.StkActRat = 1.0f;
  o.StkActCnt = 0.0f;
  w.RstPulse = 0;
  w.RstWaitOut = 0;
}

void QTX_OpChartFirstEntry(QtxT1Step& t) {
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(t.b);
  QTX_OpFirstEntry(w);
  qtx_rec_put(t.b, w);
  // The sub-charts kept beside the state word start inactive.
  qtx_rec_put(t.b, QtxOpChartSub{});
  qtx_opmode_put(t.b, QtxOpModeExt{});
}

void QTX_OpChart(QtxT1Step& t) {
  QtxInstanceBlock* b = t.b;
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(b);
  QtxOpChartStatics st = qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image);
  QtxOpChartExt x = qtx_rec_get<QtxOpChartExt>(b);
  QtxOpChartSub s = qtx_rec_get<QtxOpChartSub>(b);
  QtxOpModeExt m = qtx_opmode_get(b);
  // The fault words are the error chart's: the chart reads them as the
  // error chart left them in this period.
  const QtxGriMngChartWork ec = qtx_rec_get<QtxGriMngChartWork>(b);
  x.FltWord = ec.FltWord;
  x.FltWord2 = ec.FltWord2;
  const QtxT2ToT1 t2 = QTX_T2Slot(b);
  const QtxT3ToT1 t3 = qtx_rec_field_get<QtxTask3Work, QtxT3ToT1>(b, offsetof(QtxTask3Work, ToT1));
  QtxOp c{w, w.OpOut, st, x, s, m, t.g.ChartIn, t2, t3};
  QTX_OpChartRun(c, w.OpChartEvt);
  // The status words of the grid-protection trips and of the islanding
  // detection (the controller's status word B and protection-mode word):
  // the chart's error outputs of the two words, latched in Fault and
  // Standby with the stages it keeps.
  w.OpOut.GriMng_StaWordD = w.OpOut.ErrOutC;
  w.OpOut.GriMng_StaWordE = w.OpOut.ErrOutD;
  qtx_rec_put(b, w);
  qtx_rec_put_statics(g_qtxstatics.image, st);
  qtx_rec_put(b, x);
  qtx_rec_put(b, s);
  qtx_opmode_put(b, m);
}

namespace {

void enter_fault(QtxOp& c) {
  QTX_OpChartExit(c);
  op_top_set(c, kOpFault);
  c.w.OpSttTm = 0;
  QTX_OpEnterN(c.o, 15);
  if (c.o.StartMod != 0) c.o.StartMod = 1;
  c.w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
  c.o.RetryCnt = 0;
  c.o.RetryMod = 1;
  op_fld_set(c, kOpFldFlt, kFltWait);
  c.w.OpSubTm = 0;
  QTX_OpFltWaitEntry(c);
}

void enter_standby_evt(QtxOp& c) {
  QTX_OpChartExit(c);
  op_top_set(c, kOpStandby);
  c.w.OpSttTm = 0;
  QTX_OpEnterStandby(c);
  QTX_OpStbySelect(c);
}

// Shutdown's entry as the root, RampDown and Stop take it; OpSttTm runs on.
void to_shutdown(QtxOp& c) {
  op_top_set(c, kOpShutdown);
  QTX_OpEnterShutdown(c);
  op_fld_set(c, kOpFldShut, kShutWaitFb);
  c.o.OpSttCode = 10;
}

void enter_rampdown(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpChartExit(c);
  op_top_set(c, kOpRampDown);
  c.w.OpSttTm = 0;
  QTX_OpEnterN(o, 13);
  o.OpSttCode = 9;
  QTX_OpStkUpdFull(c);
  o.Pld_ModAct = 2;
  o.Aid_ModAct = 2;
  QTX_FrtModSelEntry(c);
  // The float sum of the three start values, divided in double.
  const float sum = c.t2.RampDnStartVal1 + c.t2.RampDnStartVal2 + c.t2.RampDnStartVal3;
  o.OpRampScale = static_cast<float>(static_cast<double>(sum) / 3.0);
  o.GriFeedFlg = 0;
  if (c.in.OpCmd == 6) o.OpModSel = 1;
  if (c.in.DcDcMod == 1) o.RevAmpMaxAct = 0.0f;
  if (o.OpSttHist1 == 29 && c.t2.BatRecFlg[0] == 0 && c.t2.BatRecFlg[1] == 0 && c.t2.BatRecFlg[2] == 0)
    o.OpModSel = 6;
}

void rampdown(QtxOp& c) {
  QtxOpOut& o = c.o;
  const bool end = c.w.OpSttTm >= 1 && (c.t2.SptModBits & 3u) == 0 && c.w.RampDnEndNom < 0.02f &&
                   c.w.WActNom < 0.01f;
  if (end || c.w.OpSttTm >= 5000) {
    o.OpRampScale = 1.0f;
    to_shutdown(c);
    return;
  }
  o.OpRampScale = o.OpRampScale - c.in.RampDnGra;
  if (static_cast<double>(o.OpRampScale) <= 0.005) o.OpRampScale = static_cast<float>(0.005);
}

void dc_start_wait(QtxOp& c) {
  if (c.t2.DcVol > 300.0f && (c.in.StrModWord & (1u << 4)) != 0 && (c.in.BatErrWord & c.in.BatFltMsk) == 0) {
    op_top_set(c, kOpDcStartPrep);
    QTX_OpEnterN(c.o, 26);
    c.x.DcStartPrepStt = 4;
    c.w.OpSttTm = 0;
    c.o.OpSttCode = 201;
    c.o.RstPermit = 0;
    c.o.StartMod = 1;
  }
}

}  // namespace


void QTX_OpChartRun(QtxOp& c, int32_t evt) {
  switch (evt) {
    case 0:
      enter_fault(c);
      return;
    case 1:
      enter_standby_evt(c);
      return;
    case 2: {
      const int32_t s = c.o.OpStt;
      if (s == 7 || s == 11 || s == 29) {
        enter_rampdown(c);
      } else {
        QTX_OpChartExit(c);
        to_shutdown(c);
      }
      return;
    }
    default:
      break;
  }
  const uint32_t top = op_top(c);
  switch (top) {
    case kOpFault:
      QTX_OpFault(c);
      break;
    case kOpInit:
      QTX_OpInit(c);
      break;
    case kOpRampDown:
      rampdown(c);
      break;
    case kOpShutdown:
      QTX_OpShutdown(c);
      break;
    case kOpStop:
      QTX_OpStop(c);
      break;
    case kOpDcStartWait:
      dc_start_wait(c);
      break;
    case kOpGriFeed:
      QTX_OpGriFeed(c);
      break;
    case kOpFeedHold:
      QTX_OpFeedHold(c);
      break;
    case kOpFeedAlt:
      QTX_OpFeedAlt(c);
      break;
    case kOpGriWait:
      QTX_OpGriWait(c);
      break;
    case kOpStartChk:
      QTX_StartChk(c);
      break;
    case kOpConnect:
      QTX_OpConnect(c);
      break;
    case kOpConnected:
      QTX_Connected(c);
      break;
    case kOpDcStartPrep:
      QTX_DcStartPrep(c);
      break;
    case kOpDcStartRun:
      QTX_DcStartRun(c);
      break;
    case kOpDcStartSync:
      QTX_DcStartSync(c);
      break;
    case kOpStkOff:
      QTX_StkOff(c);
      break;
    case kOpStandby:
      QTX_OpStandby(c);
      break;
    case kOpSpecialMod:
      QTX_OpSpecialMod(c);
      break;
    default:
      // A top state of 1 to 19 without a state function (only a restored or
      // arranged value reaches one) keeps its state until an event.
      if (top < 1 || top > 19) op_top_set(c, kOpTopNone);
      break;
  }
}

void QTX_OpToShutdown(QtxOp& c) { to_shutdown(c); }

void QTX_OpEnterStandby(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 14);
  QTX_OpErrOutLatch(c);
  o.CnvMod = 1;
  o.OpModSel = 0;
  QTX_OpStkClear(c);
  o.VArOpModAct = 0;
  o.InvVArModAct = 0;
  o.CtlTypSel = 0;
  QTX_FrtModSelEntry(c);
  c.w.DcRstFlg = 0;
}

void QTX_OpChartExit(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const uint32_t top = op_top(c);
  switch (top) {
    case kOpDcStartSync:
      QTX_OpErrOutUpd(c);
      break;
    case kOpStartChk:
      if (c.s.StartChkStt == kStkCharge) w.StkChaTmo = 0;
      c.s.StartChkStt = 0;
      break;
    case kOpConnected:
      QTX_ConnectedExit(c);
      break;
    case kOpConnect:
      QTX_OpConnectExit(c);
      w.DschResOvl = 0;
      break;
    case kOpDcStartPrep:
      if (c.x.DcStartPrepStt == 2) w.DcStartStkTmo = 0;
      if (c.x.DcStartPrepStt == 4) w.DcStartChkTmo = 0;
      c.x.DcStartPrepStt = 0;
      o.DcChaEna = 0;
      break;
    case kOpStkOff:
      QTX_StkOffExit(c);
      o.OpStartFlg = 0;
      o.OpCtlTyp = 0;
      o.OpHzSpt = c.in.HzSptIn;
      o.OpVolSpt = c.in.VolAmpNom;
      break;
    case kOpFault: {
      const uint32_t sub = op_fld(c, kOpFldFlt);
      if (sub == kFltRst) w.FltRstFlg = 1;
      if (sub == kFltWait) QTX_OpFltWaitExit(c);
      op_fld_set(c, kOpFldFlt, 0);
      QTX_OpFltRecRelease(c);
      break;
    }
    case kOpFeedHold:
      QTX_OpFeedHoldLeave(c);
      break;
    case kOpGriFeed:
      QTX_OpFeedModExit(c);
      QTX_OpGriFeedExit(c);
      break;
    case kOpInit: {
      const uint32_t sub = op_fld(c, kOpFldInit);
      if (sub == kInitDly) w.RstPulse = 0;
      if (sub == kInitReady) w.ReconGraMod = 0;
      op_fld_set(c, kOpFldInit, 0);
      w.ErrSelWord = c.in.ErrSelPar;
      break;
    }
    case kOpFeedAlt:
      QTX_OpFeedAltLeave(c);
      break;
    case kOpRampDown:
      o.OpRampScale = 1.0f;
      break;
    case kOpShutdown:
      QTX_OpShutExit(c);
      w.DschResOvl = 0;
      break;
    case kOpStandby:
      QTX_OpStbySubExit(c);
      QTX_OpStbyExit(c);
      break;
    case kOpSpecialMod:
      QTX_OpSpecialModExit(c);
      w.RstWaitFlg = 0;
      break;
    case kOpGriWait:
      QTX_OpErrOutRefresh(c);
      break;
    default:
      c.x.DcStartRunStt = 0;
      break;
  }
  op_top_set(c, kOpTopNone);
}

}  // namespace korva
