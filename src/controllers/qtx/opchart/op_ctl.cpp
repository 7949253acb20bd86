// The command-11 mode (SpecialMod sub-state 1): after the restart
// permission's feedback the stack start sequence releases a stack, the mode
// waits for the stacks' AC side to fall quiet, requests the main switch and
// runs the converter under the frequency and voltage setpoints; the standby
// setpoint pauses it.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

void ctl_setpoints(QtxOp& c) {
  c.o.OpHzSpt = c.in.HzSptIn;
  c.o.OpVolSpt = c.in.VolAmpNom;
}

void ctl_run_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.CtlStt = kCtlRun;
  o.OpSttCode = 25;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.OpCtlTyp = 1;
  o.CnvMod = 2;
}

bool ctl_ac_low(const QtxOp& c) {
  const float* a = c.st.StkAcRms;
  const float* m = c.w.StkMeasVal;
  for (int i = 0; i < 3; ++i)
    if (!(a[i] < 20.0f) || !(std::fabs(m[i]) < 20.0f)) return false;
  return true;
}

}  // namespace

void QTX_OpCtlMod(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  switch (c.s.CtlStt) {
    case kCtlFbWait:
      if (w.OpSttTm >= 10 && c.st.MeasInFlgA == 1) {
        c.s.CtlStt = kCtlStkWait;
        QTX_OpStkStartEnter(c, 22);
      }
      break;
    case kCtlStkWait:
      if (QTX_OpStkStartDone(c)) {
        // The timer runs on into the AC wait.
        c.s.CtlStt = kCtlAcLowWait;
        o.OpSttCode = 23;
      }
      break;
    case kCtlAcLowWait:
      if (ctl_ac_low(c)) {
        c.s.CtlStt = kCtlRlsWait;
        w.OpSttTm = 0;
        o.OpSttCode = 24;
        o.StartChkOk = 1;
      }
      break;
    case kCtlRlsWait:
      if (w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 3)) != 0 && c.in.StbySptCmd == 0) ctl_run_entry(c);
      break;
    case kCtlRun:
      if (c.in.StbySptCmd == 1) {
        c.s.CtlStt = kCtlPause;
        o.OpSttCode = 26;
        QTX_OpStkClear(c);
        o.CnvMod = 1;
      } else {
        ctl_setpoints(c);
      }
      break;
    case kCtlPause:
      if (c.in.StbySptCmd == 0) {
        ctl_setpoints(c);
        ctl_run_entry(c);
      }
      break;
    default:
      c.s.CtlStt = 0;
      break;
  }
}

void QTX_OpCtlModExit(QtxOp& c) {
  if (c.s.CtlStt == kCtlStkWait) {
    c.w.StkStartMod = 0;
    c.w.StkSeqTmo = 0;
  } else if (c.s.CtlStt == kCtlPause) {
    ctl_setpoints(c);
  }
  c.s.CtlStt = 0;
}

}  // namespace korva
