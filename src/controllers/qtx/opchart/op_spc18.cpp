// The command-12 mode (SpecialMod sub-state 5): after the restart
// permission's feedback the stack start sequence releases a stack, the mode
// waits for the main switch to report open and then runs the converter in
// its mode 4 while the first phase-locked loop is locked; the standby
// setpoint pauses it, a lost loop stops the stacks until it locks again.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// The states with the stacks off: the loop wait (73) and the pause (75).
void spc18_stk_off(QtxOp& c, uint8_t stt, int32_t code) {
  c.s.Spc18Stt = stt;
  c.o.OpSttCode = code;
  QTX_OpStkClear(c);
  c.o.CnvMod = 1;
}

void spc18_run_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.Spc18Stt = kSpc18Run;
  o.OpSttCode = 74;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.OpCtlTyp = 3;
  o.CnvMod = 4;
}

}  // namespace

// From the switch's open feedback on no transition resets the timer.
void QTX_OpSpc18Mod(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  const bool locked = w.PllStt == 3;
  const bool pause = c.in.StbySptCmd == 1;
  switch (c.s.Spc18Stt) {
    case kSpc18FbWait:
      if (w.OpSttTm >= 10 && c.st.MeasInFlgA == 1) {
        c.s.Spc18Stt = kSpc18StkWait;
        QTX_OpStkStartEnter(c, 71);
      }
      break;
    case kSpc18StkWait:
      if (QTX_OpStkStartDone(c)) {
        c.s.Spc18Stt = kSpc18FbOffWait;
        w.OpSttTm = 0;
        o.OpSttCode = 72;
      }
      break;
    case kSpc18FbOffWait:
      // Bit 2: the switch reports open (the other modes wait for bit 3).
      if (w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 2)) != 0) spc18_stk_off(c, kSpc18PllWait, 73);
      break;
    case kSpc18PllWait:
      if (!locked) break;
      if (pause)
        spc18_stk_off(c, kSpc18Pause, 75);
      else
        spc18_run_entry(c);
      break;
    case kSpc18Run:
      if (!locked)
        spc18_stk_off(c, kSpc18PllWait, 73);
      else if (pause)
        spc18_stk_off(c, kSpc18Pause, 75);
      break;
    case kSpc18Pause:
      if (!locked)
        spc18_stk_off(c, kSpc18PllWait, 73);
      else if (!pause)
        spc18_run_entry(c);
      break;
    default:
      c.s.Spc18Stt = 0;
      break;
  }
}

}  // namespace korva
