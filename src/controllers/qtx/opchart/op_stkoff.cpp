// StkOff: the stacks switched off from feeding. After a second with the
// main switch open it runs what the recorded command asks: the AC-side
// test at 45 Hz, the capacitor-current check, a timed restart or the
// return to StartChk.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// Zero is absent from all four lists because it marks a level with no active sub-state. The
// default branches write it back and start nothing.
enum : uint8_t { kOffTst = 1, kOffChk = 2, kOffWait = 3, kOffRst = 4 };
enum : uint8_t { kTstCapChk = 1, kTstAmpOk = 2, kTstStart = 3, kTstAmpRise = 4, kTstPulse = 5, kTstEnd = 6 };
enum : uint8_t { kRstRelease = 1, kRstPause = 2 };
enum : uint8_t { kChkCapOk = 1, kChkVolWait = 2, kChkCapTst = 3, kChkEnd = 4 };

// The recorded word is tested by bit: 1 asks for the test, 2 for the check, 3 for the restart. A
// word of 14 can so run all three in that order.
bool cmd_bit(const QtxOp& c, int b) { return (c.w.StkOffCmdRec & (1u << b)) != 0; }

float stk_ac_vol_sum(const QtxOp& c) { return c.st.StkAcVol[0] + c.st.StkAcVol[1] + c.st.StkAcVol[2]; }

// The test and the check leave their own frequency and voltage set-points behind, so both go back
// to the input values before StartChk takes over.
void to_startchk(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.PrtLatchRls = 1;
  c.s.StkOffStt = 0;
  o.OpStartFlg = 0;
  o.OpCtlTyp = 0;
  o.OpHzSpt = c.in.HzSptIn;
  o.OpVolSpt = c.in.VolAmpNom;
  QTX_OpToStartChk(c);
}

// The restart begins in its pause, with the stacks off and start mode 1; QTX_StkOff later changes
// to mode 2 for the release.
void to_off_rst(QtxOp& c) {
  c.s.StkOffStt = kOffRst;
  QTX_StkMaskClr(c);
  c.o.StartMod = 1;
  c.s.StkOffRstStt = kRstPause;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 209;
}

// The check starts by waiting for the voltage. QTX_StkOffChkEntry does not touch the timer, so it
// is restarted here.
void to_off_chk(QtxOp& c) {
  c.s.StkOffStt = kOffChk;
  c.w.StkOffChkCnt = 0;
  c.o.GriFormMod = 2;
  c.s.StkOffChkStt = kChkVolWait;
  c.w.OpSttTm = 0;
  QTX_StkOffChkEntry(c);
}

// After the test or the check: the check when asked for (from the test
// only), else StartChk without the restart bit, else the restart.
void after_test(QtxOp& c, bool chk) {
  // The recorded bit 2 stays set after the check has run. chk_leave therefore passes false,
  // otherwise the check would start itself again without end.
  if (chk && cmd_bit(c, 2))
    to_off_chk(c);
  else if (!cmd_bit(c, 3))
    to_startchk(c);
  else
    to_off_rst(c);
}

// The order matters: the sub-state's exit picks its clean-up from StkOffTstStt and clears it, then
// the common exit switches the stacks off.
void tst_exits(QtxOp& c) {
  QTX_StkOffTstSubExit(c);
  QTX_StkOffTstExit(c);
}

// At most one result is 1, and each call overwrites the last one: A when AmpOk lasted 50 periods,
// B when the rise took 550, the check flag when a current passed its limit. All zero means
// MeasInFlgB ended the step.
void tst_flags(QtxOp& c, uint16_t tmo_a, uint16_t tmo_b, uint8_t chk) {
  c.x.StkOffTstTmoA = tmo_a;
  c.x.StkOffTstTmoB = tmo_b;
  c.x.StkOffTstChkFlg = chk;
}

void tst_end(QtxOp& c) {
  c.s.StkOffTstStt = kTstEnd;
  c.w.OpSttTm = 0;
  QTX_StkOffTstEndEntry(c);
}

// A one-period pulse every twelfth period.
void pulse(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  // The counter runs from 0 to 11. The exits clear the flag but not the counter, so a later pulse
  // phase goes on from the count it finds.
  if (w.StkOffTglCnt < 11) {
    w.StkOffTstFlg = 0;
    ++w.StkOffTglCnt;
  } else {
    w.StkOffTstFlg = 1;
    w.StkOffTglCnt = 0;
  }
}

void chk_leave(QtxOp& c) {
  // Only the end step has changed the frequency set-point, so only it needs the sync exit, which
  // must be chosen before the sub-state is cleared.
  if (c.s.StkOffChkStt == kChkEnd) QTX_StkOffChkSyncExit(c);
  c.s.StkOffChkStt = 0;
  QTX_StkOffChkExit(c);
  after_test(c, false);
}

void chk_end(QtxOp& c) {
  c.s.StkOffChkStt = kChkEnd;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 144;
  c.o.OpHzSpt = c.w.ChkHzSpt;
  c.o.CnvMod = 3;
  c.o.OpVolSpt = 10.0f;
}

// The retry count is kept here, so repeated falls back from CapOk add up.
void chk_cap_tst(QtxOp& c) {
  c.s.StkOffChkStt = kChkCapTst;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 142;
}

}  // namespace

void QTX_StkMaskClr(QtxOp& c) { QTX_OpStkClear(c); }

uint16_t QTX_StkOffCapAmpHi(const QtxOp& c) {
  const float lim = stk_ac_vol_sum(c) / 1.7320508f * 282.69f * c.in.AcCapVal * 2.0f;
  const float* a = c.t2.AcAmpRms;
  const float imax = std::max({a[0], a[1], a[2]});
  // Both limits must be passed. Near zero voltage the computed limit is close to zero too, and the
  // fixed 100 keeps small currents from counting: 80 against a limit of 5 gives 0.
  return imax > lim && imax > 100.0f ? 1 : 0;
}

uint16_t QTX_StkOffAmpChk(const QtxOp& c) {
  const float lim = 0.18f * c.in.AmpRtg;
  // Either value counts in both directions: with a rated current of 1000 the limit is 180, so -200
  // gives 1.
  return std::fabs(c.w.AmpChkA) > lim || std::fabs(c.w.AmpChkB) > lim ? 1 : 0;
}

int QTX_StkOffCapTest(const QtxOp& c) {
  const float* a = c.t2.AcAmpRms;
  const float imin = std::min({a[0], a[1], a[2]});
  const float iexp = stk_ac_vol_sum(c) / 1.7320508f * 6.2832f * c.w.ChkHz * c.in.AcCapVal;
  const float ilim = iexp * c.in.CapAmpFac;
  // The lowest phase decides, so all three must carry the current. With a limit of 100, 105 gives
  // 1, 95 gives 2 and 85 gives 0. Since CapTst enters CapOk only on 1 and CapOk falls back only on
  // 0, the middle band holds the present state.
  if (imin > ilim) return 1;
  if (imin > ilim * 0.9f) return 2;
  return 0;
}

void QTX_StkOffTstEndEntry(QtxOp& c) {
  c.o.OpSttCode = 138;
  QTX_StkMaskClr(c);
  c.o.CnvMod = 1;
  c.o.GriFormMod = 2;
}

void QTX_StkOffTstSubExit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  switch (c.s.StkOffTstStt) {
    case kTstCapChk:
      w.DcStartChkRes = 0;
      break;
    case kTstPulse:
      c.o.OpHzSpt = c.in.HzSptIn;
      w.StkOffTstFlg = 0;
      break;
    case kTstEnd:
      w.StkOffTstAct = 0;
      w.StkOffTstFlg = 0;
      break;
    // The other steps have nothing of their own to undo; what TstStart switched on is cleared by
    // QTX_StkOffTstExit.
    default:
      break;
  }
  c.s.StkOffTstStt = 0;
}

void QTX_StkOffTstExit(QtxOp& c) {
  c.w.StkOffTstAct = 0;
  c.o.GriFormMod = 0;
  QTX_StkMaskClr(c);
  c.o.CnvMod = 1;
  c.w.DcStartChkRes = 0;
}

void QTX_StkOffTstCapChk(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint32_t tm = c.w.OpSttTm;
  // Tested first so that the last period clears the result instead of refreshing it. The result is
  // live only from 200 to 499 periods and is not latched.
  if (tm >= 500) {
    c.w.DcStartChkRes = 0;
    c.s.StkOffTstStt = kTstPulse;
    c.w.OpSttTm = 0;
    o.OpSttCode = 140;
    o.OpHzSpt = 45.0f;
    o.OpVolSpt = 0.0f;
    o.GriFormMod = 2;
    c.w.StkOffTstAct = 0;
    return;
  }
  if (tm >= 50) {
    QTX_OpStkUpdFull(c);
    o.CnvMod = 3;
  }
  if (tm >= 200) c.w.DcStartChkRes = QTX_StkOffCapAmpHi(c);
}

void QTX_StkOffTst(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  // The link below the line-to-line peak AcPkMax ends the test.
  if (c.st.AcPkMax > c.t2.DcVol || c.st.MeasInFlgC != 0) {
    w.StkOffDcLoFlg = 1;
    tst_exits(c);
    after_test(c, true);
    return;
  }
  const uint32_t tm = w.OpSttTm;
  // The steps run as TstStart, AmpRise, AmpOk, TstEnd, CapChk and Pulse, not in the order of their
  // numbers. AmpRise goes straight to TstEnd when it fails.
  switch (c.s.StkOffTstStt) {
    case kTstStart:
      if (tm >= 70) {
        c.s.StkOffTstStt = kTstAmpRise;
        w.OpSttTm = 0;
        o.OpSttCode = 136;
        o.OpHzSpt = 45.0f;
        o.OpVolSpt = 100.0f;
      } else if (tm >= 50) {
        w.StkOffTstAct = 1;
      }
      break;
    case kTstAmpRise: {
      const float* a = c.t2.AcAmpRms;
      if (tm >= 550) {
        tst_flags(c, 0, 1, 0);
        tst_end(c);
      } else if (std::min({a[0], a[1], a[2]}) > 0.423f * c.in.AmpRtg / 1.4142135f) {
        c.s.StkOffTstStt = kTstAmpOk;
        w.OpSttTm = 0;
        o.OpSttCode = 137;
      } else if (QTX_StkOffAmpChk(c) == 1) {
        tst_flags(c, 0, 0, 1);
        tst_end(c);
      }
      break;
    }
    case kTstAmpOk:
      if (c.st.MeasInFlgB != 0) {
        tst_flags(c, 0, 0, 0);
        tst_end(c);
      } else if (tm >= 50) {
        tst_flags(c, 1, 0, 0);
        tst_end(c);
      } else if (QTX_StkOffAmpChk(c) == 1) {
        tst_flags(c, 0, 0, 1);
        tst_end(c);
      }
      break;
    case kTstEnd:
      if (tm >= 420) {
        w.StkOffTstAct = 0;
        w.StkOffTstFlg = 0;
        c.s.StkOffTstStt = kTstCapChk;
        w.OpSttTm = 0;
        o.OpSttCode = 139;
        o.OpCtlTyp = 1;
        o.OpHzSpt = 45.0f;
        o.OpVolSpt = 100.0f;
      } else {
        pulse(c);
      }
      break;
    case kTstCapChk:
      QTX_StkOffTstCapChk(c);
      break;
    case kTstPulse:
      if (tm >= 500) {
        // These lines repeat the Pulse branch of QTX_StkOffTstSubExit, so a change to one belongs
        // in the other.
        o.OpHzSpt = c.in.HzSptIn;
        w.StkOffTstFlg = 0;
        c.s.StkOffTstStt = 0;
        QTX_StkOffTstExit(c);
        after_test(c, true);
      } else {
        pulse(c);
      }
      break;
    default:
      c.s.StkOffTstStt = 0;
      break;
  }
}

void QTX_StkOffChkEntry(QtxOp& c) {
  c.o.OpSttCode = 141;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  c.o.OpCtlTyp = 1;
  c.o.CnvMod = 4;
  // This entry also runs when CapTst falls back to the voltage wait, which grants five new tries.
  c.w.StkOffChkCnt = 0;
}

void QTX_StkOffChkSyncExit(QtxOp& c) {
  QTX_StkMaskClr(c);
  c.o.CnvMod = 1;
  c.o.OpHzSpt = c.in.HzSptIn;
}

void QTX_StkOffChkExit(QtxOp& c) {
  QTX_StkMaskClr(c);
  c.o.CnvMod = 1;
  c.o.GriFormMod = 0;
}

void QTX_StkOffChk(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  if (c.st.AcPkMax > c.t2.DcVol) {
    w.StkOffDcLoFlg = 1;
    chk_leave(c);
    return;
  }
  const uint32_t tm = w.OpSttTm;
  switch (c.s.StkOffChkStt) {
    case kChkCapOk:
      if (tm >= 500) {
        w.StkOffChkTmo = 0;
        chk_end(c);
      } else if (QTX_StkOffCapTest(c) == 0) {
        chk_cap_tst(c);
      }
      break;
    case kChkVolWait:
      // The actual value may lie up to 20 below the reference: at 400 the test starts above 380
      // and CapTst returns here below 380. At exactly 380 neither moves.
      if (w.ChkValAct > w.ChkValRef - 20.0f)
        chk_cap_tst(c);
      else if (tm >= 10000)
        chk_end(c);
      break;
    case kChkCapTst:
      // After five tries a good result is no longer accepted, and CapTst runs on to its time-out
      // at 2000 or back to the voltage wait.
      if (QTX_StkOffCapTest(c) == 1 && w.StkOffChkCnt < 5) {
        ++w.StkOffChkCnt;
        c.s.StkOffChkStt = kChkCapOk;
        w.OpSttTm = 0;
        c.o.OpSttCode = 143;
      } else if (tm >= 2000) {
        w.StkOffChkTmo = 1;
        chk_end(c);
      } else if (w.ChkValRef - 20.0f > w.ChkValAct) {
        c.s.StkOffChkStt = kChkVolWait;
        w.OpSttTm = 0;
        QTX_StkOffChkEntry(c);
      }
      break;
    case kChkEnd:
      if (tm >= 500) chk_leave(c);
      break;
    default:
      c.s.StkOffChkStt = 0;
      break;
  }
}

// For leaving StkOff from outside: it does the clean-up of the active sub-state but, unlike
// chk_leave, picks no next state.
void QTX_StkOffExit(QtxOp& c) {
  switch (c.s.StkOffStt) {
    case kOffTst:
      tst_exits(c);
      break;
    case kOffChk:
      if (c.s.StkOffChkStt == kChkEnd) QTX_StkOffChkSyncExit(c);
      c.s.StkOffChkStt = 0;
      QTX_StkOffChkExit(c);
      break;
    default:
      c.s.StkOffRstStt = 0;
      break;
  }
  c.s.StkOffStt = 0;
}

void QTX_StkOff(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  switch (c.s.StkOffStt) {
    case kOffTst:
      QTX_StkOffTst(c);
      break;
    case kOffChk:
      QTX_StkOffChk(c);
      break;
    case kOffWait:
      // There is no time-out: without the supervision bit the wait goes on.
      if (w.OpSttTm < 1000 || (c.in.SupvWordA & (1u << 2)) == 0) break;
      // MeasInFlgC must be clear here because QTX_StkOffTst would end the test on its first call.
      // If a condition fails, the test is skipped and the other recorded bits decide.
      if (cmd_bit(c, 1) && c.st.MeasInFlgC == 0 && c.in.AuxSupvEna == 1) {
        c.s.StkOffStt = kOffTst;
        o.GriFormMod = 1;
        c.s.StkOffTstStt = kTstStart;
        w.OpSttTm = 0;
        o.OpSttCode = 135;
        QTX_OpStkUpdFull(c);
        QTX_OpStkLeadSel(c);
        o.OpCtlTyp = 1;
        o.CnvMod = 6;
        o.OpHzSpt = 45.0f;
        // The bridge starts at 0 V; AmpRise sets 100 V after 70 periods.
        o.OpVolSpt = 0.0f;
      } else {
        after_test(c, true);
      }
      break;
    case kOffRst:
      switch (c.s.StkOffRstStt) {
        case kRstPause:
          // The pause of 3000 and the release of 2000 make the restart last about 5000 periods
          // before StartChk.
          if (w.OpSttTm >= 3000) {
            o.StartMod = 2;
            c.s.StkOffRstStt = kRstRelease;
            w.OpSttTm = 0;
            o.OpSttCode = 210;
          }
          break;
        case kRstRelease:
          if (w.OpSttTm >= 2000) {
            c.s.StkOffRstStt = 0;
            to_startchk(c);
          }
          break;
        default:
          c.s.StkOffRstStt = 0;
          break;
      }
      break;
    default:
      c.s.StkOffStt = 0;
      break;
  }
}

}  // namespace korva
