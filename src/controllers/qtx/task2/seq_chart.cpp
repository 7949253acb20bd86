// The task-2 sequence chart's top level and the mechanics its mode states
// share: the timers, the debounced monitor, the pulse timer and watch, the
// setpoint handshake, the hold timer, the command test's rows and the
// entry actions.
#include "controllers/qtx/task2/seq_chart.hpp"

#include <algorithm>

namespace korva {

namespace {

constexpr float kNoLim = 1.0e7f;

template <class T>
void inc_to(T& v, T top) {
  if (v < top) v = static_cast<T>(v + 1);
}

}  // namespace

// ------------------------------------------------------------- timers ---
uint32_t seq_tmr(const QtxTask2Work& w, SeqTmr t) {
  switch (t) {
    case SeqTmr::T1: return w.Seq_Tmr1;
    case SeqTmr::T2: return w.Seq_Tmr2;
    case SeqTmr::T3: return w.Seq_Tmr3;
    case SeqTmr::T4: return w.Seq_Tmr4;
    case SeqTmr::B1: return w.Seq_TmrB1;
    case SeqTmr::B2: return w.Seq_TmrB2;
    case SeqTmr::B3: return w.Seq_TmrB3;
    case SeqTmr::B4: return w.Seq_TmrB4;
    case SeqTmr::B5: return w.Seq_TmrB5;
    case SeqTmr::B6: return w.Seq_TmrB6;
    case SeqTmr::C1: return w.Seq_TmrC1;
    case SeqTmr::C2: return w.Seq_TmrC2;
    case SeqTmr::C3: return w.Seq_TmrC3;
  }
  return 0;
}

void seq_tmr0(QtxTask2Work& w, SeqTmr t) {
  switch (t) {
    case SeqTmr::T1: w.Seq_Tmr1 = 0; break;
    case SeqTmr::T2: w.Seq_Tmr2 = 0; break;
    case SeqTmr::T3: w.Seq_Tmr3 = 0; break;
    case SeqTmr::T4: w.Seq_Tmr4 = 0; break;
    case SeqTmr::B1: w.Seq_TmrB1 = 0; break;
    case SeqTmr::B2: w.Seq_TmrB2 = 0; break;
    case SeqTmr::B3: w.Seq_TmrB3 = 0; break;
    case SeqTmr::B4: w.Seq_TmrB4 = 0; break;
    case SeqTmr::B5: w.Seq_TmrB5 = 0; break;
    case SeqTmr::B6: w.Seq_TmrB6 = 0; break;
    case SeqTmr::C1: w.Seq_TmrC1 = 0; break;
    case SeqTmr::C2: w.Seq_TmrC2 = 0; break;
    case SeqTmr::C3: w.Seq_TmrC3 = 0; break;
  }
}

void QTX_SeqAdvanceTimers(QtxTask2Work* w) {
  for (uint32_t* t : {&w->Seq_Tmr1, &w->Seq_Tmr2, &w->Seq_Tmr3, &w->Seq_Tmr4}) inc_to<uint32_t>(*t, UINT32_MAX);
  for (uint8_t* t : {&w->Seq_TmrB1, &w->Seq_TmrB2, &w->Seq_TmrB3, &w->Seq_TmrB4, &w->Seq_TmrB5, &w->Seq_TmrB6})
    inc_to<uint8_t>(*t, 255);
  for (uint8_t* t : {&w->Seq_TmrC1, &w->Seq_TmrC2, &w->Seq_TmrC3}) inc_to<uint8_t>(*t, 31);
}

// ---------------------------------------------------- debounced monitor ---
namespace {

// The condition that keeps a monitor in Pending and On.
bool mon_hold(const QtxSeq* q, SeqCond c) {
  const QtxTask2Work& w = *q->w;
  const bool on = w.Seq_MonEna != 0;
  const uint32_t sta = w.DcDevSta;
  const bool b13 = (sta >> 13 & 1u) != 0;
  switch (c) {
    case SeqCond::Sta13B3: return on && b13 && (sta >> 3 & 1u) != 0;
    case SeqCond::Sta13B1: return on && b13 && (sta >> 1 & 1u) != 0;
    case SeqCond::Sta13B0: return on && b13 && (sta & 1u) != 0;
    case SeqCond::IdleLost: return w.DcDevIdle == 0 && w.Seq_IdleWatch != 0;
    case SeqCond::SptLate: return w.Seq_SptLate != 0;
    case SeqCond::Sta15On: return on && (sta >> 15 & 1u) != 0;
    case SeqCond::Sta15: return (sta >> 15 & 1u) != 0;
    case SeqCond::LimHi: return w.DcDevLim >= 6550.0f;
    case SeqCond::ChkA: return w.Seq_ChkEna != 0 && w.DcDevChkA != 0;
    case SeqCond::ChkB: return w.Seq_ChkEna != 0 && w.DcDevChkB != 0;
    case SeqCond::ChkA1: return w.Seq_ChkEna != 0 && w.DcDevChkA == 1;
    case SeqCond::ChkB1: return w.Seq_ChkEna != 0 && w.DcDevChkB == 1;
    case SeqCond::DcVol: return !(w.DcVol1 < 990.0f && w.DcVol2 < 990.0f);
    case SeqCond::PulseWatch: return w.DcDevIdle == 0 && w.Seq_Pulse == 1;
  }
  return false;
}

// The condition that takes a monitor from Off to Pending.
bool mon_arm(const QtxSeq* q, SeqCond c) {
  const QtxTask2Work& w = *q->w;
  if (c == SeqCond::DcVol) return w.DcVol1 > 1000.0f || w.DcVol2 > 1000.0f;
  if (c == SeqCond::PulseWatch) return w.Seq_Pulse == 1;
  return mon_hold(q, c);
}

}  // namespace

void QTX_SeqMonitor(QtxSeq* q, uint8_t* st, const SeqMonDef& d) {
  QtxTask2Work& w = *q->w;
  const auto to_off = [&] {
    *st = kMonOff;
    if (d.follow_bit >= 0) seq_clr(w, 1u << d.follow_bit);
    if (d.clear_bit >= 0) seq_clr(w, 1u << d.clear_bit);
    if ((d.flags & kMonReqOff) != 0) w.Seq_Req = 0;
  };
  const auto to_on = [&] {
    *st = kMonOn;
    if (d.follow_bit >= 0) seq_set(w, d.follow_bit);
    if (d.req_dly > 0) seq_tmr0(w, d.tmr);
  };
  const auto in_on = [&] {
    if (d.set_bit >= 0) seq_set(w, d.set_bit);
    if (d.req_on != 0 && (d.req_dly == 0 || seq_tmr(w, d.tmr) >= d.req_dly)) w.Seq_Req = d.req_on;
  };
  switch (*st) {
    case kMonOff:
      if (mon_arm(q, d.cond)) {
        *st = kMonPending;
        seq_tmr0(w, d.tmr);
      }
      break;
    case kMonPending:
      if ((d.flags & kMonDelayFirst) != 0) {
        if (seq_tmr(w, d.tmr) >= d.dly) to_on();
        else if (!mon_hold(q, d.cond)) to_off();
      } else if (!mon_hold(q, d.cond)) {
        to_off();
      } else if (seq_tmr(w, d.tmr) >= d.dly) {
        to_on();
      }
      break;
    case kMonOn:
      if ((d.flags & kMonEnaGate) != 0 && w.Seq_Enable != 2) in_on();
      else if (!mon_hold(q, d.cond)) to_off();
      else in_on();
      break;
    default:
      break;  // inactive
  }
}

void QTX_SeqMonsStart(QtxSeq* q, int n) {
  for (int i = 0; i < 10; ++i) q->c->Mon[i] = i < n ? kMonOff : 0;
}

void QTX_SeqMonsStop(QtxSeq* q) {
  for (uint8_t& m : q->c->Mon) m = 0;
}

// ------------------------------------------------ pulse timer and watch ---
void QTX_SeqPulseTmr(QtxSeq* q, SeqTmr t) {
  QtxTask2Work& w = *q->w;
  uint8_t& st = q->c->PTmr;
  const auto blocked = [&] {
    st = kPtBlocked;
    w.Seq_PulseFirst = 1;
  };
  switch (st) {
    case kPtBlocked:
      if (w.Seq_Pulse == 0) {
        st = kPtSettle;
        seq_tmr0(w, t);
      }
      break;
    case kPtSettle:
      if (w.DcDevIdle == 0 || w.Seq_Pulse == 1) {
        blocked();
      } else if (seq_tmr(w, t) >= 220) {
        st = kPtCount;
        seq_tmr0(w, t);
      }
      break;
    case kPtCount: {
      const uint32_t n = seq_tmr(w, t);
      if (w.DcDevIdle == 0 || w.Seq_Pulse == 1) {
        blocked();
      } else if (n >= 60000 || (n >= 1000 && w.Seq_PulseFirst == 1)) {
        st = kPtPulse;
        seq_tmr0(w, t);
        w.Seq_Pulse = 1;
        w.Seq_PulseFirst = 0;
      } else {
        seq_set(w, 0);
      }
      break;
    }
    case kPtPulse:
      if (seq_tmr(w, t) >= 2) {
        w.Seq_Pulse = 0;
        st = kPtCount;
        seq_tmr0(w, t);
      }
      break;
    default:
      break;
  }
}

void QTX_SeqPulseWatch(QtxSeq* q, SeqTmr t) {
  const SeqMonDef d{SeqCond::PulseWatch, t, 220, 1, -1, -1, 0, 0, 0};
  QTX_SeqMonitor(q, &q->c->PWatch, d);
}

// The state's exit: the watch inactive, a running pulse ended, the timer
// inactive.
void QTX_SeqPulseStop(QtxSeq* q) {
  q->c->PWatch = 0;
  if (q->c->PTmr == kPtPulse) q->w->Seq_Pulse = 0;
  q->c->PTmr = 0;
}

// ------------------------------------------------- setpoint handshake ---
uint16_t QTX_SeqSptDiffers(const uint16_t* spt1, const uint16_t* spt2, const QtxSeq* q) {
  const bool d = *spt2 != static_cast<uint16_t>(q->Echo2) || *spt1 != static_cast<uint16_t>(q->Echo1);
  return d ? 1 : 0;
}

void QTX_SeqHandshake(QtxSeq* q, const uint16_t* spt1, const uint16_t* spt2, SeqTmr t) {
  QtxTask2Work& w = *q->w;
  uint8_t& st = q->c->Spt;
  const auto send = [&] {
    st = kHsSend;
    w.Seq_Spt2 = *spt2;
    w.Seq_Spt1 = *spt1;
    w.Seq_SptSend = 1;
  };
  switch (st) {
    case kHsWait:
      if (w.Seq_Enable != 0 && QTX_SeqSptDiffers(spt1, spt2, q) == 1) send();
      break;
    case kHsSend:
      w.Seq_SptSend = 0;
      st = kHsCheck;
      seq_tmr0(w, t);
      break;
    case kHsCheck:
      if (QTX_SeqSptDiffers(spt1, spt2, q) == 0) {
        st = kHsWait;
        w.Seq_SptSend = 0;
        w.Seq_SptLate = 0;
      } else if (seq_tmr(w, t) >= 600) {
        send();
      } else if (seq_tmr(w, t) >= 580) {
        w.Seq_SptLate = 1;
      }
      break;
    default:
      break;
  }
}

void QTX_SeqHandshakeStop(QtxSeq* q) {
  if (q->c->Spt == kHsSend) q->w->Seq_SptSend = 0;
  q->c->Spt = 0;
}

// --------------------------------------------------------- hold timer ---
void QTX_SeqHoldTimer(uint16_t arm, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  const uint32_t sta = w.DcDevSta;
  const bool alarm = (sta & 3u) != 0 && (sta >> 13 & 1u) != 0;
  if (arm != 0 && w.Seq_Enable == 2 && !alarm) {
    if (w.Seq_HoldCnt < 65535) ++w.Seq_HoldCnt;
  } else {
    w.Seq_HoldCnt = 0;
  }
  if (w.Seq_HoldCnt > 6000) {
    seq_clr(w, 1u << 19);
    w.Seq_HoldCnt = std::min<uint16_t>(w.Seq_HoldCnt, 32766);
  } else {
    seq_set(w, 19);
  }
}

// ------------------------------------------------------- the run chart ---
void QTX_SeqRunActive(QtxSeq* q, SeqTmr t) {
  q->c->Sub = kSqRun;
  q->c->Run = kRunActive;
  q->w->Seq_StepCode = 5;
  seq_tmr0(*q->w, t);
}

bool QTX_SeqRunChart(QtxSeq* q, SeqTmr t, bool requestable) {
  QtxTask2Work& w = *q->w;
  uint8_t& st = q->c->Run;
  if (requestable && seq_requested(w) && (st == kRunActive || st == kRunBridges || st == kRunSuspend)) return true;
  const bool delay_over = seq_tmr(w, t) >= w.Seq_RunDly;
  switch (st) {
    case kRunActive:
      if (w.Seq_Enable2 == 2) {
        st = kRunSuspend;
        QTX_SeqHoldTimer(0, q);
        w.Seq_MonEna = 0;
        w.Seq_StepCode = 9;
        break;
      }
      if (delay_over) {
        w.Seq_MonEna = 1;
        w.Seq_StepCode = 51;
      }
      QTX_SeqHoldTimer(1, q);
      break;
    case kRunBridges:
      if (delay_over) {
        w.Seq_MonEna = 1;
        w.Seq_StepCode = 81;
      }
      break;
    case kRunSuspend:
      if (w.Seq_BrGate == 1.0) {
        st = kRunBridges;
        seq_tmr0(w, t);
        w.Seq_StepCode = 8;
      } else if (w.Seq_Enable2 != 2) {
        QTX_SeqRunActive(q, t);
      }
      break;
    default:
      break;
  }
  return false;
}

void QTX_SeqTripInputs(QtxSeq* q, bool with_trip_cmd) {
  QtxTask2Work& w = *q->w;
  if (w.DcDevFlt == 1) seq_set(w, 5);
  if (with_trip_cmd && w.CmdDcTrip == 1) seq_set(w, 2);
}

// ------------------------------------------------------ entry actions ---
namespace {

// What every entry action does first.
void entry_common(QtxSeq* q, uint8_t state) {
  QtxTask2Work& w = *q->w;
  q->c->State = state;
  w.Seq_CmdBits = 0;
  w.Seq_StepCode = 0;
  w.Seq_Busy = 1;
  q->c->Sub = kSqStart;
  q->c->Run = 0;
  q->c->PTmr = 0;
  q->c->PWatch = 0;
  q->c->Spt = 0;
  QTX_SeqMonsStart(q, 0);
}

// The setpoint handshake's start and the hold timer's reset.
void entry_handshake(QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  w.Seq_Req = 0;
  w.Seq_MonEna = 0;
  QTX_SeqHoldTimer(0, q);
  q->c->Spt = kHsWait;
  w.Seq_SptSend = 0;
  w.Seq_SptLate = 0;
}

void entry_pulse(QtxSeq* q) {
  q->c->PTmr = kPtBlocked;
  q->w->Seq_PulseFirst = 1;
  q->c->PWatch = kMonOff;
}

}  // namespace

void QTX_SeqEntry2(QtxSeq* q) {
  entry_common(q, kSeqMode2);
  QTX_SeqMonsStart(q, 8);
  q->w->Seq_IdleWatch = 0;
  entry_handshake(q);
}

void QTX_SeqEntry3(QtxSeq* q) {
  entry_common(q, kSeqMode3);
  entry_pulse(q);
}

void QTX_SeqEntry4(QtxSeq* q) {
  entry_common(q, kSeqMode4);
  entry_pulse(q);
  QTX_SeqMonsStart(q, 8);
  entry_handshake(q);
}

void QTX_SeqEntry5(QtxSeq* q) {
  entry_common(q, kSeqMode5);
  QTX_SeqMonsStart(q, 7);
  entry_handshake(q);
}

void QTX_SeqEntry6(QtxSeq* q) {
  entry_common(q, kSeqMode6);
  QTX_SeqMonsStart(q, 10);
  q->w->Seq_ChkEna = 0;
  q->w->Seq_ChkReq = 0;
  entry_handshake(q);
}

void QTX_SeqEntry7(QtxSeq* q) {
  entry_common(q, kSeqMode7);
  QTX_SeqMonsStart(q, 2);
  q->w->Seq_Req = 0;
  q->w->Seq_ChkEna = 0;
  q->w->Seq_ChkReq = 0;
}

void QTX_SeqEntry10(QtxSeq* q) {
  entry_common(q, kSeqMode10);
  entry_pulse(q);
  QTX_SeqMonsStart(q, 7);
  entry_handshake(q);
}

// SeqMode1 has no entry function of its own: whoever enters it sets this.
void QTX_SeqEnter1(QtxSeq* q) {
  entry_common(q, kSeqMode1);
  q->c->Sub = kSqWaiting;
}

// ----------------------------------------------------- leaving a state ---
void QTX_SeqIdleEnter(QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  q->c->State = kSeqIdle;
  q->c->Sub = 0;
  q->c->Run = 0;
  q->c->PTmr = 0;
  q->c->PWatch = 0;
  q->c->Spt = 0;
  QTX_SeqMonsStop(q);
  w.Seq_CmdBits = 0;
  w.Seq_DcLim = kNoLim;
  w.Seq_MonEna = 0;
  w.Seq_StepCode = 404;
  if (w.DcDevFlt != 0) seq_set(w, 5);
}

void QTX_SeqLeave(QtxSeq* q, int32_t cmd) {
  QtxTask2Work& w = *q->w;
  w.Seq_CmdBits = 0;
  switch (cmd) {
    case 1:
      w.Seq_Req = 0;
      QTX_SeqEnter1(q);
      break;
    case 2: QTX_SeqEntry2(q); break;
    case 3:
    case 9:
      w.Seq_Req = 0;
      QTX_SeqEntry3(q);
      break;
    case 4: QTX_SeqEntry4(q); break;
    case 10: QTX_SeqEntry10(q); break;
    case 5: QTX_SeqEntry5(q); break;
    case 6: QTX_SeqEntry6(q); break;
    case 7: QTX_SeqEntry7(q); break;
    default:
      w.Seq_Req = 0;
      QTX_SeqIdleEnter(q);
      break;
  }
}

// ------------------------------------------------------------ the chart ---
namespace {

// Entering the state of a command from SeqIdle or on the first activation.
void enter_by_command(QtxSeq* q, int32_t cmd) {
  switch (cmd) {
    case 1: QTX_SeqEnter1(q); break;
    case 2: QTX_SeqEntry2(q); break;
    case 3:
    case 9: QTX_SeqEntry3(q); break;
    case 4: QTX_SeqEntry4(q); break;
    case 5: QTX_SeqEntry5(q); break;
    case 6: QTX_SeqEntry6(q); break;
    case 7: QTX_SeqEntry7(q); break;
    case 10: QTX_SeqEntry10(q); break;
    default: QTX_SeqIdleEnter(q); break;
  }
}

bool has_state(int32_t cmd) { return (cmd >= 1 && cmd <= 7) || cmd == 9 || cmd == 10; }

// SeqIdle's during part.
void seq_idle(QtxSeq* q, int32_t cmd) {
  QtxTask2Work& w = *q->w;
  if (has_state(cmd)) {
    w.Seq_Pulse = 0;
    w.Seq_StepCode = 0;
    enter_by_command(q, cmd);
  } else if (w.Seq_StepCode == 404) {
    if (w.DcDevFlt != 0) seq_set(w, 5);
    else seq_clr(w, 1u << 5);
  } else {
    w.Seq_Pulse = 0;
    QTX_SeqIdleEnter(q);
  }
}

}  // namespace

void QTX_Task2SeqChart(QtxSeq* q, int32_t cmd, uint16_t spt1, uint16_t spt2, uint16_t ack, int32_t errmsk,
                       uint8_t opst29) {
  QtxTask2Work& w = *q->w;
  if (q->c->State == 0) {
    w.Seq_Busy = 1;
    w.Seq_Pulse = 0;
    w.Seq_CmdBits = 0;
    w.Seq_ChkReq = 0;
    w.Seq_DcLim = kNoLim;
    w.Seq_Req = 0;
    enter_by_command(q, cmd);
    return;
  }
  switch (q->c->State) {
    case kSeqMode5: QTX_SeqMode5(&spt1, &spt2, &cmd, &ack, &errmsk, q); break;
    case kSeqIdle: seq_idle(q, cmd); break;
    case kSeqMode7: QTX_SeqMode7(&cmd, &ack, q); break;
    case kSeqMode6: QTX_SeqMode6(&spt1, &spt2, &cmd, &ack, &errmsk, q); break;
    case kSeqMode1: QTX_SeqMode1(&cmd, q); break;
    case kSeqMode2: QTX_SeqMode2(&spt1, &spt2, &cmd, &ack, &errmsk, q); break;
    case kSeqMode3: QTX_SeqMode3(&cmd, &ack, &errmsk, q); break;
    case kSeqMode4: QTX_SeqMode4(&opst29, &spt1, &spt2, &cmd, &ack, &errmsk, q); break;
    default: QTX_SeqMode10(&opst29, &spt1, &spt2, &cmd, &ack, &errmsk, q); break;
  }
}

}  // namespace korva
