// Init: the top state the chart starts in; it waits for the two start
// command words, resets the outputs and leaves for Stop on command 1.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpInit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  w.ErrSelWord = 0;
  switch (op_fld(c, kOpFldInit)) {
    case kInitWaitCmd:
      if (c.in.InitCmdA == 1) {
        op_fld_set(c, kOpFldInit, kInitDly);
        w.OpSttTm = 0;
        c.o.OpSttCode = 2;
        w.RstPulse = 1;
      }
      break;
    case kInitDly:
      if (w.OpSttTm >= 20) {
        w.RstPulse = 0;
        op_fld_set(c, kOpFldInit, kInitWaitRel);
        c.o.OpSttCode = 4;
        w.FltRstReqA = 1;
      }
      break;
    case kInitWaitRel:
      if (c.in.InitCmdB == 1) {
        op_fld_set(c, kOpFldInit, kInitReady);
        c.o.OpSttCode = 5;
        QTX_OpInitReadyEntry(c);
      }
      break;
    case kInitReady:
      if (c.in.OpCmd == 1) {
        w.ReconGraMod = 0;
        op_fld_set(c, kOpFldInit, 0);
        w.ErrSelWord = c.in.ErrSelPar;
        op_top_set(c, kOpStop);
        QTX_OpEnterStop(c);
      } else {
        QTX_OpStkOffWordUpd(c);
      }
      break;
    default:
      op_fld_set(c, kOpFldInit, 0);
      break;
  }
}

void QTX_OpInitReadyEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  QtxOpChartExt& x = c.x;
  o.RstPermit = 0;
  o.StartChkOk = 0;
  o.SwCmd2 = 0;
  w.StkOffWord = 4392;
  QTX_OpStkClear(c);
  QTX_OpDcCmdsOff(c);
  o.StartMod = 0;
  o.OpModAux = 0;
  o.CnvMod = 1;
  w.FeedActFlg = 0;
  x.TstOutA = 0;
  w.StkStartMod = 0;
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  o.SptModStd = 1;
  o.BatModFlg = 0;
  o.SpcRunFlg = 0;
  w.SwCmd3 = 0;
  x.TstChaFlg = 0;
  w.FltRstReqA = 0;
  w.StkOffTstFlg = 0;
  o.FltRstReqB = 1;
  w.FltRstReqC = 1;
  w.FltRstReqD = 1;
  w.ReconGraMod = static_cast<uint16_t>(c.in.WGraReconMod);
  o.ErrOutA = 0;
  o.ErrOutE = 0;
  o.ErrOutC = 0;
  o.ErrOutD = 0;
  o.OpHzSpt = c.in.HzSptIn;
  w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
  o.RetryCnt = 0;
  w.StopCause = 0;
  o.RetryMod = 0;
  o.FeedSubMod = 0;
  o.VArOpModAct = 0;
  w.TstPlsOut = 0;
  x.TstOutB = 0;
  w.FeedAltBatFlg = 0;
  w.FeedEntrySel = 2;
  w.GriErrReconFlg = 1;
  w.StkChaTmo = 0;
  x.StkOffTstTmoA = 0;
  x.StkOffTstTmoB = 0;
  w.StkOffChkTmo = 0;
  w.StkOffDcLoFlg = 0;
  w.DcVolWaitTmo = 0;
  w.StkSeqTmo = 0;
  w.DcStartChkRes = 0;
  x.StkOffTstChkFlg = 0;
  x.TstPlsUnit = 0;
  x.TstPlsLong = 0;
  w.AcLowTmo = 0;
  w.RetryReq = 1;
  o.RetryEna = 1;
  w.LoPwrReq = 0;
  w.AltPwrThrA = 0.0f;
  o.BatDirSel = 0;
}

}  // namespace korva
