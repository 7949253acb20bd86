// The error chart of the grid-management task: every period it turns the
// task's protection, supervision and stack words into its fault, stop and
// standby words, keeps which of them is in force (ErrOk, ErrFault,
// ErrStandby, ErrStop) and sends the matching event into the operating
// chart on each change. Before the state function it does the period work
// that does not depend on the state: monitor copies, the warning word and
// the restart timers.
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// The records the chart works on: the step's, the operating chart's, its
// own, and task 2's values of the period.
struct ErrCtx {
  QtxT1Step& t;
  QtxOpChartWork oc;
  QtxGriMngChartWork ec;
  QtxT2ToT1 d;
  uint16_t meas_a;  // the fed-back restart permission
  uint16_t meas_b;
  uint16_t meas_c;
};

bool any_of3(const uint8_t (&f)[3]) { return f[0] != 0 || f[1] != 0 || f[2] != 0; }

void shift6(uint32_t (&h)[6], uint32_t v) {
  for (int i = 5; i > 0; --i) h[i] = h[i - 1];
  h[0] = v;
}

// Sends event evt to the operating chart: the records go back into the
// block for the call and are taken up again after it; OpChartEvt is
// restored.
void send_event(ErrCtx& x, int32_t evt) {
  const int32_t saved = x.oc.OpChartEvt;
  x.oc.OpChartEvt = evt;
  if (x.t.g.OpChart_Act) {
    qtx_rec_put(x.t.b, x.oc);
    qtx_rec_put(x.t.b, x.ec);
    QTX_OpChart(x.t);
    x.oc = qtx_rec_get<QtxOpChartWork>(x.t.b);
    x.ec = qtx_rec_get<QtxGriMngChartWork>(x.t.b);
  }
  x.oc.OpChartEvt = saved;
}

// The entry of ErrOk.
void clear_entry(QtxOpChartWork& oc, QtxGriMngWork& g) {
  oc.ReconGraMod = 0;
  oc.ErrSelWord = g.ChartIn.ErrSelPar;
  g.ErrSelHoldCnt = 0;
  g.FltAckCntPrev = g.ChartIn.FltAckCnt;
}
void clear_entry(ErrCtx& x) { clear_entry(x.oc, x.t.g); }

// The first period's entry: ErrOk with the words cleared.
void enter(QtxInstanceBlock* b, QtxGriMngWork& g) {
  QtxGriMngChartWork ec = qtx_rec_get<QtxGriMngChartWork>(b);
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
  g.FltCode = 0;
  ec.StopWord = 0;
  ec.FltWord = 0;
  oc.ErrWord = 0;
  ec.ErrChartStt = 1;
  clear_entry(oc, g);
  qtx_rec_put(b, ec);
  qtx_rec_put(b, oc);
}

void grid_err_actions(ErrCtx& x) {
  x.oc.OpOut.PrtLatchRls = 0;
  x.oc.ReconGraMod = static_cast<uint16_t>(x.t.g.ChartIn.WGraReconMod);
  x.oc.GriErrReconFlg = 1;
}

bool is_one_of(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set)
    if (v == s) return true;
  return false;
}

// Rule G: the grid error of FltWord bit 10.
bool grid_error(const ErrCtx& x) {
  const QtxChartIn& ci = x.t.g.ChartIn;
  const QtxOpOut& o = x.oc.OpOut;
  const int32_t op = o.OpStt;
  if ((ci.GriPrtWordDly != 0 && op == 14) || ci.IslDetWord != 0 || x.oc.ErrOutCKeep != 0 || x.oc.ErrOutDKeep != 0)
    return true;
  const bool any = ci.GriPrtWord != 0 || ci.IslDetWord != 0 || ci.GriMonWord2 != 0;
  if ((is_one_of(op, {4, 5, 6, 17, 22}) || (op == 3 && o.OpSttHist1 != 2)) && any) return true;
  return is_one_of(op, {25, 26, 27, 28}) && (ci.DcStartGriMsk & (ci.GriPrtWord & 0xFFFFu)) != 0;
}

// Fault-word evaluation; true when a fault word is not 0.
bool eval_fault(ErrCtx& x) {
  QtxGriMngChartWork& ec = x.ec;
  QtxGriMngWork& g = x.t.g;
  const QtxChartIn& ci = g.ChartIn;
  const QtxOpChartWork& oc = x.oc;
  const int32_t op = oc.OpOut.OpStt;
  const int32_t cmd = ci.OpCmd;
  uint32_t f = 0;
  uint32_t f2 = 0;
  ec.FltWord = 0;
  ec.FltWord2 = 0;
  if (ci.ErrSupDis == 1) return false;
  if ((op != 1 || oc.OpOut.OpSttCode == 5) && g.FastFltWord != 0) f |= 1u << 27;
  if (op != 1) {
    for (int i = 0; i < 3; ++i) {
      if ((ci.StkDcOvVolMsk & ci.StkCfgMsk & (1u << i)) != 0) f |= 1u << i;
      if (x.d.StkDcOvAmpFlg[i] != 0 && (ci.StkHwMsk & (1u << i)) != 0) f |= 1u << (3 + i);
      if (ci.StkSeqStt[i] == 5) f |= 1u << 7;
    }
    if (g.HwFltCode != 0) {
      f |= 1u << 8;
      g.FltCode = g.HwFltCode;
    }
    if (ci.ExtFltCmd == 1) f |= 1u << 9;
    if (grid_error(x)) {
      f |= 1u << 10;
      grid_err_actions(x);
    }
    if (x.d.DcSrcFlg != 0 && ci.DcModPar == 2 && x.meas_a == 0) f |= 1u << 11;
    if ((ci.StkPrtWord & 1u) != 0) f |= 1u << 13;
    f2 |= (ci.StkPrtWord >> 1) & 0xFu;
    if ((ci.SupvWordA & ci.SupvFltMskA) != 0) f |= 1u << 14;
    if (ci.DcPolFlg != 0) f |= 1u << 17;
    if (oc.TstModFlg == 1) {
      bool hi = false;
      for (float v : oc.StkMeasVal) hi = hi || static_cast<float>(std::fabs(static_cast<double>(v))) > 20.0f;
      hi = hi || (static_cast<float>(std::fabs(static_cast<double>(x.d.DcVol))) > 49.9f && (ci.StkCfgMsk & 7u) != 0);
      if (hi) f |= 1u << 18;
    }
    if (ci.FltFlgA != 0) f |= 1u << 19;
    if (ci.FltFlgB != 0) f |= 1u << 20;
    if ((ci.SupvWordB & ci.SupvFltMskB) != 0) f |= 1u << 21;
    if ((ci.SupvWordB & 0x48u) != 0) {
      x.oc.RetryReq = 1;
      x.oc.OpOut.RetryEna = 1;
    }
    if (x.d.DcRecFltA != 0) f |= 1u << 22;
    if (x.d.DcRecOkB == 0) f |= 1u << 23;
    if (oc.StkChaTmo == 1) f |= 1u << 24;
    if (op != 22 && x.meas_b != 0 && x.meas_c == 0 && ci.AuxSupvEna == 1) f |= 1u << 25;
    if ((ci.SupvFlgWord & 2u) != 0) f |= 1u << 26;
    if (oc.DcStartChkRes == 1) f |= 1u << 28;
    if ((ci.SupvWordD & ci.SupvFltMskD) != 0) f |= 1u << 29;
    if (ci.FltFlgC != 0) f |= 1u << 30;
    // Rule B: the battery error.
    if ((ci.BatErrWord & ci.BatFltMsk) != 0 && is_one_of(cmd, {17, 18, 19}) &&
        (any_of3(x.d.BatRecFlg) || (cmd == 19 && x.d.DcPreChaFb != 0 && (ci.BatErrWord & 253u & ci.BatFltMsk) != 0))) {
      if (cmd == 19)
        f2 |= 1u << 8;
      else
        f |= 1u << 31;
    }
    if (op != 2) {
      if (ci.AcRevAmpFlg != 0 && !is_one_of(cmd, {5, 8, 11, 17, 18})) f |= 1u << 6;
      for (uint16_t s : ci.StkSeqStt)
        if (s == 4) f |= 1u << 7;
      if (cmd == 18 && oc.PllStt == 3 && ci.RotDirCfg != g.GriRotDir) f |= 1u << 12;
      if (oc.DcStartStkTmo != 0) f |= 1u << 15;
      if (oc.DschResOvl != 0) f2 |= 1u << 4;
      if (oc.StkSelTmOutFlg != 0) f2 |= 1u << 5;
      if (oc.DschTmoFlg != 0) f2 |= 1u << 6;
      if (oc.DschWaitTmoFlg != 0) f2 |= 1u << 7;
      if (op != 15 && cmd == 14) f |= 1u << 16;
    }
  }
  ec.FltWord = f;
  ec.FltWord2 = f2;
  return f != 0 || f2 != 0;
}

// Stop-word evaluation.
uint32_t eval_stop(ErrCtx& x) {
  const QtxChartIn& ci = x.t.g.ChartIn;
  uint32_t w = 0;
  if (!is_one_of(x.oc.OpOut.OpStt, {1, 2, 12, 13, 15, 30})) {
    if (ci.OpCmd == 1 || (ci.StrModWord == 0 && is_one_of(ci.OpCmd, {17, 18, 19}))) w += 1;
    if (ci.StrInhCmd == 2) w += 2;
    if (x.d.RlsIn != 1) w += 4;
  }
  x.ec.StopWord = w;
  return w;
}

// Standby-word evaluation.
uint32_t eval_standby(ErrCtx& x) {
  const QtxChartIn& ci = x.t.g.ChartIn;
  QtxOpChartWork& oc = x.oc;
  const int32_t op = oc.OpOut.OpStt;
  const int32_t cmd = ci.OpCmd;
  uint32_t w = 0;
  if (is_one_of(op, {7, 10, 11, 14, 24, 29})) {
    if (ci.StbySptCmd == 1 && (cmd != 19 || x.d.BatStbyMod == 2)) w |= 1u << 0;
    if (cmd != 18 && (oc.PllStt2 != 3 || oc.PllStt != 3)) w |= 1u << 1;
    if (ci.GriPrtWord != 0 || ci.IslDetWord != 0 || ci.GriMonWord2 != 0) {
      w |= 1u << 2;
      grid_err_actions(x);
    }
    // Rule L: the low power.
    if (ci.StbyPwrLim > x.d.PwrAvg3s && x.d.PwrAvgCnt >= 60 && op == 7 && !is_one_of(cmd, {4, 17, 18, 19}) &&
        ci.LoPwrStbyDis != 1 && (x.d.SptModBits & 3u) == 0) {
      w |= 1u << 4;
      oc.LoPwrReq = 0;
    } else if (oc.LoPwrReq == 1) {
      w |= 1u << 4;
      oc.LoPwrReq = 0;
    }
    if (ci.StrInhCmd == 1 || (is_one_of(cmd, {17, 18, 19}) && ci.CmdQual == 14)) w |= 1u << 5;
    if (ci.StbyStopSel == 1) w |= 1u << 6;
    if (ci.StrInhFlg == 1 && (x.d.SptModBits & 3u) == 0) w |= 1u << 8;
    if ((ci.GriFormWord & 1u) != 0) w |= 1u << 9;
    if ((ci.GriFormWord & 2u) != 0) w |= 1u << 10;
    if ((op == 24 && cmd != 18) || (op == 7 && cmd == 18) || oc.OpModChgFlg != 0) {
      w |= 1u << 11;
      oc.OpModChgFlg = 1;
    }
  }
  oc.ErrWord = w;
  return w;
}

void QTX_OpChartEvt0(ErrCtx& x) {
  send_event(x, 0);
  shift6(x.ec.FltWordHist, x.ec.FltWord);
  shift6(x.ec.FltWord2Hist, x.ec.FltWord2);
  x.oc.ErrSelWord = x.t.g.ChartIn.ErrSelPar;
  x.t.g.ErrSelHoldCnt = 0;
  x.t.g.FltAckCntPrev = x.t.g.ChartIn.FltAckCnt;
}

void QTX_OpChartEvt2(ErrCtx& x) {
  send_event(x, 2);
  shift6(x.ec.StopWordHist, x.ec.StopWord);
}

// The state functions: a transition writes ErrChartStt before it calls
// anything.
// The first two transitions of ErrOk and ErrStandby: a fault, else a stop;
// true when one was taken.
bool fault_or_stop(ErrCtx& x) {
  if (eval_fault(x)) {
    x.ec.ErrChartStt = 2;
    QTX_OpChartEvt0(x);
    return true;
  }
  if (eval_stop(x) != 0) {
    x.ec.ErrChartStt = 4;
    QTX_OpChartEvt2(x);
    return true;
  }
  return false;
}

void QTX_ErrChart_St1(ErrCtx& x) {
  if (fault_or_stop(x)) return;
  if (eval_standby(x) != 0) {
    x.ec.ErrChartStt = 3;
    send_event(x, 1);
    shift6(x.ec.ErrWordHist, x.oc.ErrWord);
  }
}

void QTX_ErrChart_St2(ErrCtx& x) {
  QtxGriMngWork& g = x.t.g;
  const QtxChartIn& ci = g.ChartIn;
  if (!eval_fault(x)) {
    x.ec.ErrChartStt = 1;
    clear_entry(x);
    return;
  }
  eval_stop(x);
  eval_standby(x);
  // The selection hold: an acknowledge clears the selection for 60000
  // periods (59999 after this one's count).
  bool reload = false;
  if (ci.FltAckCnt != g.FltAckCntPrev) {
    x.oc.ErrSelWord = 0;
    reload = true;
  } else if (ci.ErrSelMskPar != 0) {
    x.oc.ErrSelWord = ci.ErrSelPar & ~ci.ErrSelMskPar;
    reload = true;
  } else if (x.oc.FltRstFlg == 1 || g.ErrSelHoldCnt == 0) {
    x.oc.ErrSelWord = ci.ErrSelPar;
    g.ErrSelHoldCnt = 0;
  } else {
    --g.ErrSelHoldCnt;
  }
  if (reload) g.ErrSelHoldCnt = 59999;
  g.FltAckCntPrev = ci.FltAckCnt;
}

void QTX_ErrChart_St3(ErrCtx& x) {
  if (fault_or_stop(x)) return;
  if (eval_standby(x) == 0) {
    x.ec.ErrChartStt = 1;
    clear_entry(x);
  }
}

void QTX_ErrChart_St4(ErrCtx& x) {
  if (eval_fault(x)) {
    x.ec.ErrChartStt = 2;
    QTX_OpChartEvt0(x);
  } else if (eval_stop(x) == 0) {
    x.ec.ErrChartStt = 1;
    clear_entry(x);
  } else {
    eval_standby(x);
  }
}

bool flag(uint16_t v) { return v == 1; }

// The warning word, in bit order, without the suppressed bits.
void warn_word(ErrCtx& x) {
  QtxGriMngWork& g = x.t.g;
  const QtxChartIn& ci = g.ChartIn;
  const QtxOpChartWork& oc = x.oc;
  const QtxOpOut& o = oc.OpOut;
  const bool aux = ci.AuxSupvEna == 1;
  const int32_t code = o.OpSttCode;
  const int32_t cmd = ci.OpCmd;
  uint32_t w = 0;
  auto set = [&w](int bit, bool c) {
    if (c) w |= 1u << bit;
  };
  // The StkOff test flags (StkOffTstTmoA/B, StkOffTstChkFlg) have no
  // producer in this model: bits 4 to 6 stay clear.
  set(0, ci.MonInWord0 != 0);
  set(1, (ci.SupvWordB & ~ci.SupvFltMskB) != 0);
  set(3, code >= 135 && code <= 140);
  set(7, code >= 141 && code <= 144);
  set(8, flag(oc.StkOffChkTmo));
  set(9, flag(oc.DcVolWaitTmo));
  set(10, flag(oc.StkSeqTmo));
  set(11, oc.PllStt != 3);
  set(12, flag(oc.StkOffDcLoFlg));
  set(13, ci.SupvWordD != 0);
  set(14, x.meas_c != 0 && aux);
  set(15, flag(oc.SpcFbWaitFlg));
  set(16, flag(oc.SpcDcSelFlg));
  set(17, flag(oc.SpcAcSelFlg));
  set(18, o.RetryMod == 2);
  set(19, (ci.SupvFlgWord & 1u) != 0);
  set(20, (ci.BatErrWord & ~ci.BatFltMsk & 0xFFFFu) != 0 && is_one_of(cmd, {17, 18, 19}) && any_of3(x.d.BatRecFlg));
  set(21, x.d.DcSrcFlg != 0 && ci.DcModPar == 2 && x.meas_a != 0);
  set(22, (ci.GriFormIn & 1u) != 0 && cmd == 18);
  set(23, g.GriRotDir == -1);
  set(24, flag(oc.AcLowTmo));
  if (ci.RstReqIn == 1 && oc.RstWaitFlg != 1) {
    g.RstHoldCnt = 1000;
    set(25, true);
  } else if (g.RstHoldCnt > 0) {
    --g.RstHoldCnt;
    set(25, true);
  }
  set(26, o.OpStt == 15 && (((oc.ErrSelWord & 1u) != 0 && (ci.SupvWordB & 8u) != 0) ||
                            ((oc.ErrSelWord & 8u) != 0 && (ci.SupvWordB & 0x40u) != 0) || oc.ErrOutCKeep != 0 ||
                            oc.ErrOutDKeep != 0));
  set(27, oc.DcStartChkTmo != 0);
  set(28, ci.StrInhFlg == 1);
  g.WarnWord = w & ~ci.WarnMsk;
}

// The slow tick (one period in 101) with the run-time counter and the
// pre-charge restart wait.
void slow_tick(ErrCtx& x) {
  QtxGriMngWork& g = x.t.g;
  QtxChartIn& ci = g.ChartIn;
  QtxOpChartWork& oc = x.oc;
  QtxGriMngChartWork& ec = x.ec;
  g.AuxFlgOut = ci.AuxFlgIn;
  if (ec.Tick100Cnt <= 99) {
    ec.Tick100 = 0;
    ++ec.Tick100Cnt;
    return;
  }
  ec.Tick100 = 1;
  ec.Tick100Cnt = 0;
  if (x.d.StbyChkReq == 1 && oc.RetryReq == 0) {
    if (g.RunHourCnt > 36000 && oc.StopCause != 5) {
      oc.RetryReq = 1;
      oc.OpOut.RetryEna = 1;
    } else {
      ++g.RunHourCnt;
    }
  } else {
    g.RunHourCnt = 0;
  }
  const uint32_t wait_s = ci.DcChrg_DcPreChaWaitTm;
  // While the test mode's DC charge test switches the pre-charge, the
  // restart wait is not started by its feedback.
  const uint8_t tst_cha = qtx_rec_field_get<QtxOpChartExt, uint8_t>(x.t.b, offsetof(QtxOpChartExt, TstChaFlg));
  if (x.d.DcPreChaFb != 0 && tst_cha == 0) {
    if (oc.DcPreChaFailCnt >= ci.DcChrg_DcPreChaFailCntLim) {
      oc.DcPreChaWaitCnt = ci.DcChrg_DcPreChaWaitTmLong * 10u;
    } else {
      oc.DcPreChaWaitCnt = wait_s * 10u;
      g.DcPreChaFailDecCnt = ci.FailDecS * 10u;
    }
  } else {
    if (oc.DcPreChaFailCnt >= ci.DcChrg_DcPreChaFailCntLim) oc.DcPreChaFailCnt = 0;
    if (oc.DcPreChaWaitCnt > 0) {
      if (wait_s < oc.DcPreChaWaitCnt / 10u && wait_s != g.DcPreChaWaitTmPrev)
        oc.DcPreChaWaitCnt = wait_s * 10u;
      else
        --oc.DcPreChaWaitCnt;
    }
  }
  g.DcPreChaWaitS = oc.DcPreChaWaitCnt / 10u;
  g.DcPreChaWaitTmPrev = wait_s;
}

// The failure-count decay, on its own counter of the same kind.
void fail_decay(ErrCtx& x) {
  QtxGriMngWork& g = x.t.g;
  QtxOpChartWork& oc = x.oc;
  if (g.FailDecTickCnt <= 99) {
    ++g.FailDecTickCnt;
    return;
  }
  g.FailDecTickCnt = 0;
  if (g.DcPreChaFailDecCnt > 0 && oc.DcPreChaFailCnt > 0) {
    --g.DcPreChaFailDecCnt;
  } else if (oc.DcPreChaFailCnt != 0) {
    --oc.DcPreChaFailCnt;
    g.DcPreChaFailDecCnt = g.ChartIn.FailDecS * 10u;
  }
}

void period_work(ErrCtx& x) {
  QtxGriMngWork& g = x.t.g;
  QtxChartIn& ci = g.ChartIn;
  QtxOpChartWork& oc = x.oc;
  uint32_t* mw = x.ec.MonWord;
  mw[1] = ci.MonInWord1;
  mw[2] = ci.GriMonWord2;
  mw[3] = ci.MonInWord3;
  mw[4] = ci.AcRevAmpFlg;
  mw[0] = ci.MonInWord0;
  g.FltAckOut = ci.FltAckCnt;
  oc.OpOut.BatErrOut =
      static_cast<uint16_t>((oc.OpOut.BatErrOut & ci.BatFltMsk) | (ci.BatErrWord & static_cast<uint16_t>(~ci.BatFltMsk)));
  g.RotDirCfgOut = static_cast<uint16_t>(ci.RotDirCfg);
  if (oc.RstWaitFlg != 1) oc.RstWaitOut = ci.RstReqIn;
  ci.CmdQualIs12 = ci.OpSubCmd == 12 ? 1 : 0;
  oc.DcModSel = (ci.DcModPar == 2 || ci.DcModPar == 3) ? 1 : 2;
  warn_word(x);
  slow_tick(x);
  fail_decay(x);
}

}  // namespace

void QTX_ErrChart_Clear(QtxT1Step& t) {
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(t.b);
  clear_entry(oc, t.g);
  qtx_rec_put(t.b, oc);
}

void QTX_ErrChart_Enter(QtxT1Step& t) { enter(t.b, t.g); }

void QTX_ErrChartRestoreEntry(QtxInstanceBlock* b) {
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  enter(b, g);
  qtx_rec_put(b, g);
}

void QTX_ErrChart(QtxT1Step& t) {
  const QtxOpChartStatics ms = qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image);
  ErrCtx x{t,
           qtx_rec_get<QtxOpChartWork>(t.b),
           qtx_rec_get<QtxGriMngChartWork>(t.b),
           QTX_T2Slot(t.b),
           ms.MeasInFlgA,
           ms.MeasInFlgB,
           ms.MeasInFlgC};
  period_work(x);
  switch (x.ec.ErrChartStt) {
    case 1: QTX_ErrChart_St1(x); break;
    case 2: QTX_ErrChart_St2(x); break;
    case 3: QTX_ErrChart_St3(x); break;
    case 4: QTX_ErrChart_St4(x); break;
    default: x.ec.ErrChartStt = 0; break;
  }
  qtx_rec_put(t.b, x.oc);
  qtx_rec_put(t.b, x.ec);
}

}  // namespace korva
