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

bool QTX_OpCwgStepRel(const QtxOp& c, uint32_t n, bool any) {
  const uint32_t s = c.in.CwgStepSel;
  return any || s == n || s == 4;
}

bool QTX_OpCwgStep(QtxOp& c, uint8_t& stt, const QtxOpCwgSteps& k, bool any) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  if (stt == k.fb_wait) {
    if (w.OpSttTm >= 10 && c.st.MeasInFlgA == 1 && QTX_OpCwgStepRel(c, 1, any)) {
      w.SpcFbWaitFlg = 0;
      stt = k.dc_sel;
      o.OpSttCode = k.code;
      w.SpcDcSelFlg = 1;
    }
  } else if (stt == k.dc_sel) {
    if (QTX_OpCwgStepRel(c, 2, any)) {
      w.SpcDcSelFlg = 0;
      stt = k.stk_wait;
      o.OpSttCode = k.code + 1;
      o.StartMod = 2;
      w.StkStartMod = 1;
    }
  } else if (stt == k.stk_wait) {
    if (QTX_OpAnySeq(c, 2)) {
      w.StkStartMod = 0;
      stt = k.ac_sel;
      o.OpSttCode = k.code + 2;
      w.SpcAcSelFlg = 1;
    }
  } else {
    return false;
  }
  return true;
}

void QTX_OpCwgStepExit(QtxOp& c, uint8_t stt, const QtxOpCwgSteps& k) {
  QtxOpChartWork& w = c.w;
  if (stt == k.fb_wait)
    w.SpcFbWaitFlg = 0;
  else if (stt == k.dc_sel)
    w.SpcDcSelFlg = 0;
  else if (stt == k.stk_wait)
    w.StkStartMod = 0;
  else if (stt == k.ac_sel)
    w.SpcAcSelFlg = 0;
  else if (stt == k.ac_low_wait)
    w.AcLowTmo = 0;
}

namespace {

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
  if (QTX_OpCwgStep(c, s.CwgStt, kCwgSteps, false)) return;
  switch (s.CwgStt) {
    case kCwgAcSel:
      if (QTX_OpCwgStepRel(c, 3, false)) {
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
  QtxOpOut& o = c.o;
  QTX_OpCwgStepExit(c, c.s.CwgStt, kCwgSteps);
  if (c.s.CwgStt == kCwgRun) {
    o.CnvMod = 1;
  } else if (c.s.CwgStt == kCwgPause) {
    o.OpHzSpt = c.in.HzSptIn + 3.0f;
    o.OpVolSpt = c.in.VolAmpNom;
  }
  c.s.CwgStt = 0;
}

}  // namespace korva
