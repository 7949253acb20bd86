// The sequence chart's small states: SeqMode3 (a pulse request confirmed
// by the DC-side device's idle flag), SeqMode7 (the two check inputs) and
// SeqMode1 (an alert while the idle flag is 0).
#include "controllers/qtx/task2/seq_chart.hpp"

namespace korva {

namespace {

constexpr uint32_t kTrips3 = seq_mask({0, 1, 2, 5});

bool released3(const QtxTask2Work& w) { return w.Seq_Enable == 0 || w.Seq_BypassEna == 1; }

void fault3(QtxSeq* q) {
  q->c->Sub = kSqFault;
  q->w->Seq_StepCode = 6;
  q->w->Seq_Pulse = 0;
  q->w->Seq_TripLatch = 1;
}

void idle3(QtxSeq* q) {
  seq_to_idle(q);
  q->w->Seq_Pulse = 0;
}

// The two check monitors of SeqMode7.
constexpr SeqMonDef kMon7[2] = {
    {SeqCond::ChkA1, SeqTmr::T2, 30, 13, -1, -1, 0, 0, 0},
    {SeqCond::ChkB1, SeqTmr::T3, 30, -1, 14, -1, kMonReqOff, 1, 0},
};

}  // namespace

// ----------------------------------------------------------- SeqMode3 ---
void QTX_SeqMode3(const int32_t* cmd, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 3 && *cmd != 9) {
    QTX_SeqMode3Exit(q);
    q->w->Seq_Pulse = 0;
    QTX_SeqLeave(q, *cmd);
    return;
  }
  // The sequence runs first: a trip bit raised below trips it next step.
  QTX_SeqMode3Seq(ack, errmsk, q);
  QTX_SeqPulseTmr(q, SeqTmr::T1);
  QTX_SeqPulseWatch(q, SeqTmr::T2);
  QTX_SeqTripInputs(q, true);
}

void QTX_SeqMode3Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  if ((w.Seq_CmdBits & kTrips3) != 0 && w.Seq_TripLatch != 1) {
    QTX_SeqMode3SeqExit(q);
    fault3(q);
    return;
  }
  switch (q->c->Sub) {
    case kSqStart:
      QTX_SeqMode3SeqExit(q);
      idle3(q);
      break;
    case kSqIdle:
      if (w.DcDevIdle == 0) {
        q->c->Sub = kSqReady;
        w.Seq_StepCode = 2;
      }
      break;
    case kSqReady:
      if (seq_requested(w)) {
        q->c->Sub = kSqRequest;
        w.Seq_StepCode = 3;
        w.Seq_Pulse = 1;
        w.Seq_Req = 0;
      } else if (released3(w)) {
        idle3(q);
      }
      break;
    case kSqRequest:
      if (w.DcDevIdle == 1) {
        q->c->Sub = kSqConfirmed;
        w.Seq_StepCode = 4;
        w.Seq_Busy = 0;
      } else if (released3(w)) {
        idle3(q);
      }
      break;
    case kSqConfirmed:
      if (w.DcDevIdle == 0) {
        QTX_SeqMode3SeqExit(q);
        q->c->Sub = kSqAlarm;
        w.Seq_StepCode = 5;
        w.Seq_Busy = 1;
        seq_set(w, 3);
        w.Seq_Pulse = 0;
        w.Seq_Warn = 1;
        w.Seq_Req = 1;
      } else if (released3(w)) {
        QTX_SeqMode3SeqExit(q);
        idle3(q);
      }
      break;
    case kSqAlarm:
      QTX_SeqMode3SeqExit(q);
      fault3(q);
      break;
    case kSqFault:
      if (*ack == 1) {
        q->c->Sub = kSqReset;
        w.Seq_StepCode = 7;
      } else if (released3(w)) {
        idle3(q);
      }
      break;
    case kSqReset:
      if (seq_reset_refaults(w, seq_mask({0, 1, 5, 2}), *errmsk, 0, 3)) fault3(q);
      else idle3(q);
      break;
    default:
      break;
  }
}

void QTX_SeqMode3SeqExit(QtxSeq* q) {
  switch (q->c->Sub) {
    case kSqAlarm: q->w->Seq_Warn = 0; break;
    case kSqConfirmed: q->w->Seq_Busy = 1; break;
    case kSqStart: q->w->Seq_Pulse = 0; break;
    default: break;
  }
}

void QTX_SeqMode3Exit(QtxSeq* q) {
  QTX_SeqPulseStop(q);
  QTX_SeqMode3SeqExit(q);
  q->c->Sub = 0;
}

// ----------------------------------------------------------- SeqMode7 ---
void QTX_SeqMode7(const int32_t* cmd, const uint16_t* ack, QtxSeq* q) {
  if (*cmd != 7) {
    QTX_SeqMode7Exit(q);
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QtxTask2Work& w = *q->w;
  QTX_SeqTripInputs(q, false);
  for (int i = 0; i < 2; ++i) QTX_SeqMonitor(q, &q->c->Mon[i], kMon7[i]);
  if ((seq_bit(w, 13) || seq_bit(w, 5)) && w.Seq_TripLatch != 1) {
    q->c->Sub = kSqFault;
    w.Seq_StepCode = 3;
    w.Seq_TripLatch = 1;
    w.Seq_ChkReq = 1;
    w.Seq_ChkEna = 1;
    return;
  }
  switch (q->c->Sub) {
    case kSqStart: seq_to_idle(q); break;
    case kSqIdle:
      if (w.Seq_Enable == 1) {
        q->c->Sub = kSqArming;
        seq_tmr0(w, SeqTmr::T1);
        w.Seq_StepCode = 5;
        w.Seq_ChkReq = 1;
      }
      break;
    case kSqArming:
      if (w.Seq_Enable == 0) seq_to_idle(q);
      else if (seq_tmr(w, SeqTmr::T1) >= 20) w.Seq_ChkEna = 1;
      break;
    case kSqFault:
      if (!seq_fault_ack(q, *ack) && w.Seq_Enable == 0) seq_to_idle(q);
      break;
    case kSqReset:
      // Unlike the larger states, the error mask does not keep the fault.
      seq_clr(w, seq_mask({13, 5}));
      seq_to_idle(q);
      break;
    default:
      break;
  }
}

void QTX_SeqMode7Exit(QtxSeq* q) {
  q->c->Sub = 0;
  q->w->Seq_ChkReq = 0;
  q->w->Seq_ChkEna = 0;
  QTX_SeqMonsStop(q);
}

// ----------------------------------------------------------- SeqMode1 ---
void QTX_SeqMode1(const int32_t* cmd, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  if (*cmd != 1) {
    QTX_SeqMode1Exit(q);
    w.Seq_Busy = 1;
    QTX_SeqLeave(q, *cmd);
    return;
  }
  if (w.DcDevFlt != 0) seq_set(w, 5);
  else seq_clr(w, 1u << 5);
  const auto quiet = [&] {
    q->c->Sub = kSqQuiet;
    w.Seq_StepCode = 1;
    w.Seq_Busy = 0;
  };
  switch (q->c->Sub) {
    case kSqWaiting:
      if (w.Seq_Enable == 1) quiet();
      break;
    case kSqQuiet:
      if (w.DcDevIdle == 0) {
        q->c->Sub = kSqAlert;
        w.Seq_StepCode = 2;
        seq_set(w, 3);
        w.Seq_Req = 1;
        w.Seq_Warn = 1;
      }
      break;
    case kSqAlert:
      if (w.DcDevIdle == 1) {
        seq_clr(w, 1u << 3);
        w.Seq_Req = 0;
        w.Seq_Warn = 0;
        quiet();
      }
      break;
    default:
      break;
  }
}

void QTX_SeqMode1Exit(QtxSeq* q) {
  if (q->c->Sub == kSqAlert) {
    seq_clr(*q->w, 1u << 3);
    q->w->Seq_Req = 0;
    q->w->Seq_Warn = 0;
  }
  q->c->Sub = 0;
}

}  // namespace korva
