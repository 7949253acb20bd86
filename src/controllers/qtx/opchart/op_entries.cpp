// The operating-state entries that several blocks of the operating chart
// share, and the entries of Stop, Shutdown and StkOff.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_StartChkEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 4);
  o.OpStartFlg = 1;
  o.GriFeedFlg = 0;
  o.VArOpModAct = 0;
  o.InvVArModAct = 0;
}

void QTX_GriWaitEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 83;
  QTX_OpEnterN(o, 3);
  o.StartChkOk = 0;
  o.StartMod = 1;
  o.OpPermit = 1;
}

void QTX_ConnectDlyEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 89;
  QTX_OpRetryReset(c);
  o.CnvMod = 1;
  QTX_OpStkClear(c);
  // A start already at mode 2 is kept, while 0 or 1 becomes 1.
  if (o.StartMod != 2) o.StartMod = 1;
}

void QTX_FeedAltEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 11);
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.CnvMod = 5;
  o.OpModSel = 1;
  o.CtlTypSel = 1;
  c.w.FeedActFlg = 1;
  o.GriFeedFlg = 0;
  QTX_FrtModSelEntry(c);
  // Any WGraReconMod other than 1 gives 0, so a value of 2 also leaves the flag off.
  c.w.WGraReconAct = c.in.WGraReconMod == 1 ? 1 : 0;
  o.Pld_ModAct = static_cast<uint32_t>(c.in.Pld_Mod);
  o.Aid_ModAct = static_cast<uint32_t>(c.in.Aid_Mod);
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  o.BatDirSel = 0;
  c.w.FeedEntrySel = 1;
  c.w.GriErrReconFlg = 0;
}

void QTX_DcPreChaEgyRst(QtxOp& c) {
  c.w.StkStartMod = 0;
  c.o.DcChaEna = 0;
  c.st.DcPreChaEgy = 0.0f;
  c.w.StkSelTmOutFlg = 0;
}

// Stop is the fullest reset of these entries: besides the converter and stacks it drops the switch
// commands, reset requests and retry state, so that nothing from the previous run carries into the
// next start. A new request or mode flag that must not survive a stop has to be cleared here as
// well.
void QTX_OpEnterStop(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  QTX_OpEnterN(o, 2);
  o.OpSttCode = 6;
  o.RstPermit = 1;
  o.StartChkOk = 0;
  o.SwCmd2 = 0;
  QTX_OpStkClear(c);
  QTX_OpDcCmdsOff(c);
  o.StartMod = 0;
  o.CnvMod = 1;
  o.OpModSel = 0;
  o.GriFeedFlg = 0;
  w.FeedActFlg = 0;
  o.CtlTypSel = 0;
  o.BatDirSel = 0;
  o.Pld_ModAct = 2;
  o.Aid_ModAct = 2;
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  QTX_OpStkLeadSel(c);
  o.FeedSubMod = 1;
  o.PrtLatchRls = 0;
  QTX_FrtModSelEntry(c);
  w.FltRstReqA = 0;
  o.FltRstReqB = 0;
  w.FltRstReqC = 0;
  w.FltRstReqD = 0;
  o.OpCtlTyp = 0;
  // Puts the configured default back in place of whatever cause the last run left.
  w.StopCause = c.in.StopCauseDef;
  QTX_OpRetryReset(c);
  w.RstWaitFlg = 0;
  o.AmpGraAct = 0;
  w.DcDschReq = 0;
  o.OpPermit = 1;
}

void QTX_OpEnterShutdown(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 12);
  o.CnvMod = 1;
  QTX_OpStkClear(c);
  o.StartChkOk = 0;
  o.SwCmd2 = 0;
  // Shutdown leaves StartMod at 1 where Stop sets 0, and it does not touch RstPermit or the retry
  // state.
  o.StartMod = 1;
  o.DcChaEna = 0;
  o.GriFeedFlg = 0;
  o.Pld_ModAct = 2;
  o.Aid_ModAct = 2;
  QTX_FrtModSelEntry(c);
}

void QTX_OpEnterStkOff(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpEnterN(o, 22);
  QTX_OpStkClear(c);
  o.CnvMod = 1;
  o.OpModSel = 0;
  o.OpModAux = 0;
  o.StartChkOk = 0;
  o.OpStartFlg = 1;
  o.CtlTypSel = 0;
  QTX_FrtModSelEntry(c);
  o.Pld_ModAct = 2;
  o.Aid_ModAct = 2;
  o.OpVolSpt = 0.0f;
  c.w.StkOffDcLoFlg = 0;
  // Keeps the command as it stood on entry; later changes of the input do not alter this copy.
  c.w.StkOffCmdRec = c.in.StkOffCmd;
  c.w.RetryReq = 0;
}

// StkOff starts in its waiting sub-state OffWait (3).
void QTX_OpStkOffSubEntry(QtxOp& c) {
  c.s.StkOffStt = 3;
  // The timer restarts with the sub-state, so time spent in the previous state does not count
  // towards the wait.
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 145;
}

}  // namespace korva
