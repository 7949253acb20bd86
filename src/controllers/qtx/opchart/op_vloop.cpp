// The V-loop (command 8) and ride-through test (command 15) modes: the
// inverter runs as a voltage source once the restart permission has come
// back, the stack start sequence has answered, the stacks' AC values are
// low and the switch has closed; the standby-setpoint command pauses and
// resumes the run. The two sub-charts share their states and transitions
// and differ only in the converter mode of the run, the run flag the
// ride-through test keeps and their ramp counters.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

QtxOpVlpTwin vlp_frt_twin(QtxOp& c) { return {c.m.B.FrtTstStt, true}; }
QtxOpVlpTwin vlp_vloop_twin(QtxOp& c) { return {c.m.B.VLoopStt, false}; }

void vlp_run_entry(QtxOp& c, bool frt) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 19;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.OpCtlTyp = 1;
  o.CnvMod = frt ? 8u : 3u;
  if (frt) c.o.SpcRunFlg = 1;
  o.OpHzSpt = c.in.HzSptIn;
}

void vlp_to_run(QtxOp& c, const QtxOpVlpTwin& tw) {
  tw.stt = kVlpRun;
  vlp_run_entry(c, tw.frt);
}

void vlp_mod(QtxOp& c, const QtxOpVlpTwin& tw) {
  QtxOpChartWork& w = c.w;
  switch (tw.stt) {
    case kVlpAcLowWait:
      QTX_OpVLoopAcLowWait(c, tw);
      break;
    case kVlpFbWait:
      QTX_OpVLoopFbWait(c, tw);
      break;
    case kVlpSwWait:
      QTX_OpVLoopSwWait(c, tw);
      break;
    case kVlpStkWait:
      if (QTX_OpAnySeq(c, 2)) {
        w.StkStartMod = 0;
        w.StkSeqTmo = 0;
        tw.stt = kVlpAcLowWait;
        c.o.OpSttCode = 17;
        break;
      }
      QTX_OpStkStartWait(c, 100.0f);
      break;
    case kVlpRun:
      QTX_OpVLoopRun(c, tw);
      break;
    case kVlpPause:
      if (c.in.StbySptCmd == 0) {
        c.o.OpHzSpt = c.in.HzSptIn;
        c.o.OpVolSpt = c.in.VolAmpNom;
        vlp_to_run(c, tw);
      }
      break;
    default:
      tw.stt = 0;
      break;
  }
}

void vlp_exit(QtxOp& c, const QtxOpVlpTwin& tw) {
  QtxOpOut& o = c.o;
  switch (tw.stt) {
    case kVlpStkWait:
      c.w.StkStartMod = 0;
      c.w.StkSeqTmo = 0;
      break;
    case kVlpRun:
      o.CnvMod = 1;
      if (tw.frt) c.o.SpcRunFlg = 0;
      break;
    case kVlpPause:
      o.OpHzSpt = c.in.HzSptIn;
      o.OpVolSpt = c.in.VolAmpNom;
      break;
    default:
      break;
  }
  tw.stt = 0;
}

}  // namespace

void QTX_OpFrtTstMod(QtxOp& c) { vlp_mod(c, vlp_frt_twin(c)); }
void QTX_OpVLoopMod(QtxOp& c) { vlp_mod(c, vlp_vloop_twin(c)); }
void QTX_OpFrtTstRunEntry(QtxOp& c) { vlp_run_entry(c, true); }
void QTX_OpVLoopRunEntry(QtxOp& c) { vlp_run_entry(c, false); }
void QTX_OpFrtTstHzRamp(QtxOp& c) { QTX_OpHzRamp(c, c.m.B.FrtTstHzRmpCnt); }
void QTX_OpVLoopHzRamp(QtxOp& c) { QTX_OpHzRamp(c, c.m.B.VLoopHzRmpCnt); }
void QTX_OpFrtTstModExit(QtxOp& c) { vlp_exit(c, vlp_frt_twin(c)); }
void QTX_OpVLoopModExit(QtxOp& c) { vlp_exit(c, vlp_vloop_twin(c)); }

void QTX_OpVLoopAcLowWait(QtxOp& c, const QtxOpVlpTwin& tw) {
  const float* ac = c.st.StkAcRms;
  const float* mv = c.w.StkMeasVal;
  for (int b = 0; b < 3; ++b) {
    if (!(ac[b] < 20.0f) || !(std::fabs(mv[b]) < 20.0f)) return;
  }
  tw.stt = kVlpSwWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 18;
  c.o.StartChkOk = 1;
}

void QTX_OpVLoopFbWait(QtxOp& c, const QtxOpVlpTwin& tw) {
  if (c.w.OpSttTm < 10 || c.st.MeasInFlgA != 1) return;
  tw.stt = kVlpStkWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 16;
  c.o.StartMod = 2;
  c.w.StkStartMod = c.in.StkStartModCfg;
}

void QTX_OpVLoopSwWait(QtxOp& c, const QtxOpVlpTwin& tw) {
  if (c.w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 3)) != 0 && c.in.StbySptCmd == 0) vlp_to_run(c, tw);
}

void QTX_OpVLoopRun(QtxOp& c, const QtxOpVlpTwin& tw) {
  QtxOpOut& o = c.o;
  if (c.in.StbySptCmd == 1) {
    o.CnvMod = 1;
    if (tw.frt) c.o.SpcRunFlg = 0;
    tw.stt = kVlpPause;
    o.OpSttCode = 20;
    QTX_OpStkClear(c);
    return;
  }
  if (tw.frt)
    QTX_OpFrtTstHzRamp(c);
  else
    QTX_OpVLoopHzRamp(c);
  o.OpVolSpt = c.in.VolAmpNom;
}

}  // namespace korva
