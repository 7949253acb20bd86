// The command-9 mode (SpecialMod sub-state 2): a fixed start sequence whose
// steps CwgStepSel releases (restart permission feedback, the stacks' DC
// start, a wait of AcLowWaitTm with the AC side quiet and the DC link above
// the AC peak, the main switch), then the run, in which the frequency
// setpoint starts 3 Hz above its input and ramps down to it. The standby
// setpoint pauses the run; after a pause the sequence resumes at the AC
// wait.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

bool QTX_OpCwgAcLow(const QtxOp& c) {
  const float* a = c.st.StkAcRms;
  const float* m = c.w.StkMeasVal;
  for (int i = 0; i < 3; ++i)
    if (a[i] > 20.0f || std::fabs(m[i]) > 30.0f) return false;
  return true;
}

float QTX_OpCwgAcPk(const QtxOp& c) { return 1.414f * c.in.VolRtg; }

namespace {

bool cwg_step(const QtxOp& c, uint32_t sel) {
  const uint32_t s = c.in.CwgStepSel;
  return s == sel || s == 4;
}

void cwg_to_ac_low_wait(QtxOp& c) {
  c.s.CwgStt = kCwgAcLowWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 118;
}

}  // namespace

void QTX_OpCwgMod(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  QtxOpChartSub& s = c.s;
  switch (s.CwgStt) {
    case kCwgFbWait:
      if (w.OpSttTm >= 10 && c.st.MeasInFlgA == 1 && cwg_step(c, 1)) {
        w.SpcFbWaitFlg = 0;
        s.CwgStt = kCwgDcSel;
        o.OpSttCode = 115;
        w.SpcDcSelFlg = 1;
      }
      break;
    case kCwgDcSel:
      if (cwg_step(c, 2)) {
        w.SpcDcSelFlg = 0;
        s.CwgStt = kCwgStkWait;
        o.OpSttCode = 116;
        o.StartMod = 2;
        w.StkStartMod = 1;
      }
      break;
    case kCwgStkWait:
      if (QTX_OpAnySeq(c, 2)) {
        w.StkStartMod = 0;
        s.CwgStt = kCwgAcSel;
        o.OpSttCode = 117;
        w.SpcAcSelFlg = 1;
      }
      break;
    case kCwgAcSel:
      if (cwg_step(c, 3)) {
        w.SpcAcSelFlg = 0;
        cwg_to_ac_low_wait(c);
      }
      break;
    case kCwgAcLowWait:
      // The wait needs AcLowWaitTm ms of uninterrupted quiet.
      if (!QTX_OpCwgAcLow(c) || QTX_OpCwgAcPk(c) > c.t2.DcVol) {
        w.AcLowTmo = 0;
        cwg_to_ac_low_wait(c);
      } else if (w.OpSttTm >= c.in.AcLowWaitTm) {
        w.AcLowTmo = 0;
        s.CwgStt = kCwgRlsWait;
        w.OpSttTm = 0;
        o.OpSttCode = 119;
        o.StartChkOk = 1;
      }
      break;
    case kCwgRlsWait:
      if (w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 3)) != 0 && c.in.StbySptCmd == 0) {
        s.CwgStt = kCwgRun;
        o.OpSttCode = 120;
        QTX_OpStkUpdFull(c);
        QTX_OpStkLeadSel(c);
        o.OpCtlTyp = 1;
        o.CnvMod = 6;
        o.OpHzSpt = c.in.HzSptIn + 3.0f;
      }
      break;
    case kCwgRun:
      if (c.in.StbySptCmd == 1) {
        o.CnvMod = 1;
        s.CwgStt = kCwgPause;
        o.OpSttCode = 121;
        QTX_OpStkClear(c);
      } else {
        QTX_OpHzRamp(c, w.HzRmpCntA);
        o.OpVolSpt = c.in.VolAmpNom;
      }
      break;
    case kCwgPause:
      if (c.in.StbySptCmd == 0) {
        o.OpHzSpt = c.in.HzSptIn + 3.0f;
        o.OpVolSpt = c.in.VolAmpNom;
        cwg_to_ac_low_wait(c);
      }
      break;
    default:
      s.CwgStt = 0;
      break;
  }
}

void QTX_OpCwgModExit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  switch (c.s.CwgStt) {
    case kCwgAcSel:
      w.SpcAcSelFlg = 0;
      break;
    case kCwgDcSel:
      w.SpcDcSelFlg = 0;
      break;
    case kCwgAcLowWait:
      w.AcLowTmo = 0;
      break;
    case kCwgFbWait:
      w.SpcFbWaitFlg = 0;
      break;
    case kCwgStkWait:
      w.StkStartMod = 0;
      break;
    case kCwgRun:
      o.CnvMod = 1;
      break;
    case kCwgPause:
      o.OpHzSpt = c.in.HzSptIn + 3.0f;
      o.OpVolSpt = c.in.VolAmpNom;
      break;
    default:
      break;
  }
  c.s.CwgStt = 0;
}

}  // namespace korva
