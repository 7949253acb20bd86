// The sequence chart's states SeqMode5, SeqMode6 and SeqMode2: the DC-side
// device runs as soon as task 1 asks for it, watched by debounced monitors,
// with the setpoint handshake after the sequence.
#include "controllers/qtx/task2/seq_chart.hpp"

namespace korva {

namespace {

constexpr float kNoLim = 1.0e7f;

// The monitors in their order of evaluation (the DcDevFlt input runs
// between the first `kIn*` monitors and the rest).
constexpr SeqMonDef kMon5[7] = {
    {SeqCond::Sta13B1, SeqTmr::T3, 30, 6, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B0, SeqTmr::T4, 30, -1, 7, -1, kMonReqOff, 2, 0},
    {SeqCond::Sta13B3, SeqTmr::B1, 30, 8, -1, -1, 0, 0, 0},
    {SeqCond::SptLate, SeqTmr::B2, 200, -1, 11, -1, kMonDelayFirst, 0, 0},
    {SeqCond::Sta15On, SeqTmr::B3, 30, 16, -1, 16, 0, 0, 0},
    {SeqCond::Sta15, SeqTmr::B4, 30, -1, 17, -1, 0, 0, 0},
    {SeqCond::LimHi, SeqTmr::B5, 30, -1, 18, -1, 0, 0, 0},
};
constexpr int kIn5 = 2;
constexpr SeqMonDef kMon6[10] = {
    {SeqCond::Sta13B1, SeqTmr::T4, 30, 6, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B0, SeqTmr::B1, 30, -1, 7, -1, kMonEnaGate | kMonReqOff, 2, 0},
    {SeqCond::Sta13B3, SeqTmr::B2, 30, 8, -1, -1, 0, 0, 0},
    {SeqCond::SptLate, SeqTmr::B3, 200, -1, 11, -1, kMonDelayFirst, 0, 0},
    {SeqCond::ChkA, SeqTmr::B4, 30, 13, -1, -1, 0, 0, 0},
    {SeqCond::ChkB, SeqTmr::B5, 30, -1, 14, -1, kMonReqOff, 1, 0},
    {SeqCond::DcVol, SeqTmr::B6, 200, 15, 12, -1, 0, 0, 0},
    {SeqCond::Sta15On, SeqTmr::C1, 30, 16, -1, 16, 0, 0, 0},
    {SeqCond::Sta15, SeqTmr::C2, 30, -1, 17, -1, 0, 0, 0},
    {SeqCond::LimHi, SeqTmr::C3, 30, -1, 18, -1, 0, 0, 0},
};
constexpr int kIn6 = 3;
constexpr SeqMonDef kMon2[8] = {
    {SeqCond::Sta13B1, SeqTmr::T3, 30, 6, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B0, SeqTmr::T4, 30, -1, 7, -1, kMonReqOff, 2, 0},
    {SeqCond::Sta13B3, SeqTmr::B1, 30, 8, -1, -1, 0, 0, 0},
    {SeqCond::IdleLost, SeqTmr::B2, 50, -1, 4, -1, kMonReqOff, 1, 0},
    {SeqCond::SptLate, SeqTmr::B3, 200, -1, 11, -1, kMonDelayFirst, 0, 0},
    {SeqCond::Sta15On, SeqTmr::B4, 30, 16, -1, 16, 0, 0, 0},
    {SeqCond::Sta15, SeqTmr::B5, 30, -1, 17, -1, 0, 0, 0},
    {SeqCond::LimHi, SeqTmr::B6, 30, -1, 18, -1, 0, 0, 0},
};
constexpr int kIn2 = 2;

constexpr uint32_t kTrips5 = seq_mask({5, 6, 8, 16});
constexpr uint32_t kTrips6 = seq_mask({5, 6, 8, 13, 15, 16});
constexpr uint32_t kTrips2 = kTrips5;

template <std::size_t N>
void run_mons(QtxSeq* q, const SeqMonDef (&mons)[N], int first, int in_before) {
  for (int i = first; i < static_cast<int>(N); ++i) {
    if (i == in_before) QTX_SeqTripInputs(q, false);
    QTX_SeqMonitor(q, &q->c->Mon[i], mons[i]);
  }
}

// Leaving Run: the run chart's exit (RunActive resets the hold timer), then
// Run's own; true when the sequence was in Run.
bool leave_run(QtxSeq* q) {
  if (q->c->Sub != kSqRun) return false;
  if (q->c->Run == kRunActive) QTX_SeqHoldTimer(0, q);
  QTX_SeqHoldTimer(0, q);
  q->c->Run = 0;
  return true;
}

bool tripped(const QtxTask2Work& w, uint32_t trips) { return (w.Seq_CmdBits & trips) != 0 && w.Seq_TripLatch != 1; }

// ----------------------------------------------------------- SeqMode5 ---
void fault5(QtxSeq* q) {
  q->c->Sub = kSqFault;
  seq_tmr0(*q->w, SeqTmr::T2);
  q->w->Seq_StepCode = 3;
  q->w->Seq_TripLatch = 1;
}

// ----------------------------------------------------------- SeqMode6 ---
void fault6(QtxSeq* q) {
  q->c->Sub = kSqFault;
  q->w->Seq_StepCode = 3;
  q->w->Seq_TripLatch = 1;
  q->w->Seq_ChkReq = 1;
  q->w->Seq_ChkEna = 1;
}

void run6(QtxSeq* q) {
  seq_tmr0(*q->w, SeqTmr::T2);
  QTX_SeqRunActive(q, SeqTmr::T3);
}

// ----------------------------------------------------------- SeqMode2 ---
void idle2(QtxSeq* q) {
  seq_to_idle(q);
  q->w->Seq_IdleWatch = 1;
  q->w->Seq_MonEna = 0;
}

void fault2(QtxSeq* q) {
  q->c->Sub = kSqFault;
  seq_tmr0(*q->w, SeqTmr::T1);
  q->w->Seq_StepCode = 3;
  q->w->Seq_TripLatch = 1;
}

void leave_run2(QtxSeq* q) {
  if (q->c->Sub == kSqRun) QTX_SeqHoldTimer(0, q);
}

}  // namespace

// ----------------------------------------------------------- SeqMode5 ---
void QTX_SeqMode5(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 5) {
    QTX_SeqMode5Exit(q);
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QTX_SeqMode5Mon(q);
  QTX_SeqMode5Seq(ack, errmsk, q);
  QTX_SeqHandshake(q, spt1, spt2, SeqTmr::T1);
}

void QTX_SeqMode5Mon(QtxSeq* q) { run_mons(q, kMon5, 0, kIn5); }

void QTX_SeqMode5Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  w.Seq_DcLim = w.DcDevLim;
  if (tripped(w, kTrips5)) {
    QTX_SeqMode5SeqExit(q);
    fault5(q);
    return;
  }
  switch (q->c->Sub) {
    case kSqStart: seq_to_idle(q); break;
    case kSqIdle:
      if (w.Seq_Enable == 1 || w.Seq_Enable == 2) QTX_SeqRunActive(q, SeqTmr::T2);
      break;
    case kSqRun:
      if (w.Seq_Enable == 0) {
        w.Seq_MonEna = 0;
        QTX_SeqMode5SeqExit(q);
        seq_to_idle(q);
      } else {
        QTX_SeqRunChart(q, SeqTmr::T2, false);
      }
      break;
    case kSqFault:
      if (seq_fault_ack(q, *ack)) break;
      if (w.Seq_Enable == 0) {
        w.Seq_MonEna = 0;
        seq_to_idle(q);
      } else if (seq_tmr(w, SeqTmr::T2) >= w.Seq_RunDly) {
        w.Seq_MonEna = 1;
      }
      break;
    case kSqReset:
      if (seq_reset_refaults(w, seq_mask({5, 8, 16}), *errmsk, 3, 6)) fault5(q);
      else seq_to_idle(q);
      break;
    default:
      break;
  }
}

void QTX_SeqMode5SeqExit(QtxSeq* q) { leave_run(q); }

void QTX_SeqMode5Exit(QtxSeq* q) {
  QTX_SeqHandshakeStop(q);
  QTX_SeqMode5SeqExit(q);
  q->c->Sub = 0;
  q->w->Seq_MonEna = 0;
  q->w->Seq_DcLim = kNoLim;
  QTX_SeqMonsStop(q);
}

// ----------------------------------------------------------- SeqMode6 ---
void QTX_SeqMode6(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 6) {
    QTX_SeqMode6Exit(q);
    q->w->Seq_DcLim = kNoLim;
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QTX_SeqMode6Mon(q);
  QTX_SeqMode6Seq(ack, errmsk, q);
  QTX_SeqHandshake(q, spt1, spt2, SeqTmr::T1);
}

void QTX_SeqMode6MonB6(QtxSeq* q) { QTX_SeqMonitor(q, &q->c->Mon[0], kMon6[0]); }

void QTX_SeqMode6Mon(QtxSeq* q) {
  QTX_SeqMode6MonB6(q);
  run_mons(q, kMon6, 1, kIn6);
}

void QTX_SeqMode6Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  if (tripped(w, kTrips6)) {
    QTX_SeqMode6SeqExit(q);
    fault6(q);
    return;
  }
  switch (q->c->Sub) {
    case kSqStart: seq_to_idle(q); break;
    case kSqIdle:
      if (w.Seq_Enable != 0) run6(q);
      break;
    case kSqRun:
      if (w.Seq_Enable == 1 || seq_bit(w, 12)) {
        QTX_SeqMode6SeqExit(q);
        q->c->Sub = kSqArming;
        seq_tmr0(w, SeqTmr::T2);
        w.Seq_StepCode = 5;
      } else if (w.Seq_Enable == 0) {
        QTX_SeqMode6SeqExit(q);
        seq_to_idle(q);
      } else {
        if (seq_tmr(w, SeqTmr::T2) >= 5) w.Seq_ChkReq = 0;
        w.Seq_DcLim = w.DcDevLim;
        QTX_SeqRunChart(q, SeqTmr::T3, false);
      }
      break;
    case kSqArming:
      if (w.Seq_Enable == 2 && !seq_bit(w, 12)) {
        run6(q);
      } else if (w.Seq_Enable != 0) {
        if (seq_tmr(w, SeqTmr::T2) >= 100) w.Seq_ChkReq = 1;
        if (seq_tmr(w, SeqTmr::T2) >= 120) w.Seq_ChkEna = 1;
      } else {
        seq_to_idle(q);
      }
      break;
    case kSqFault:
      if (!seq_fault_ack(q, *ack) && w.Seq_Enable == 0) seq_to_idle(q);
      break;
    case kSqReset:
      if (seq_reset_refaults(w, seq_mask({13, 15, 5, 8, 16}), *errmsk, 3, 6)) fault6(q);
      else seq_to_idle(q);
      break;
    default:
      break;
  }
}

void QTX_SeqMode6SeqExit(QtxSeq* q) {
  if (leave_run(q)) q->w->Seq_MonEna = 0;
}

void QTX_SeqMode6Exit(QtxSeq* q) {
  QTX_SeqHandshakeStop(q);
  QTX_SeqMode6SeqExit(q);
  q->c->Sub = 0;
  q->w->Seq_ChkReq = 0;
  q->w->Seq_ChkEna = 0;
  QTX_SeqMonsStop(q);
}

// ----------------------------------------------------------- SeqMode2 ---
void QTX_SeqMode2(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 2) {
    QTX_SeqMode2Exit(q);
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QTX_SeqMode2Mon(q);
  QTX_SeqMode2Seq(ack, errmsk, q);
  QTX_SeqHandshake(q, spt1, spt2, SeqTmr::T2);
}

void QTX_SeqMode2Mon(QtxSeq* q) { run_mons(q, kMon2, 0, kIn2); }

void QTX_SeqMode2Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  if (tripped(w, kTrips2)) {
    leave_run2(q);
    fault2(q);
    return;
  }
  switch (q->c->Sub) {
    case kSqStart:
      if (w.Seq_Enable == 1) idle2(q);
      break;
    case kSqIdle:
      if (w.DcDevIdle == 0) {
        q->c->Sub = kSqRun;
        seq_tmr0(w, SeqTmr::T1);
        w.Seq_StepCode = 2;
      }
      break;
    case kSqRun:
      if (w.Seq_Enable != 0 && w.DcDevIdle == 0) {
        if (seq_tmr(w, SeqTmr::T1) >= w.Seq_RunDly) w.Seq_MonEna = 1;
        w.Seq_DcLim = w.DcDevLim;
        QTX_SeqHoldTimer(1, q);
      } else {
        QTX_SeqHoldTimer(0, q);
        leave_run2(q);
        idle2(q);
      }
      break;
    case kSqFault:
      if (seq_fault_ack(q, *ack)) break;
      if (w.Seq_Enable == 0) {
        idle2(q);
      } else {
        if (seq_tmr(w, SeqTmr::T1) >= w.Seq_RunDly) w.Seq_MonEna = 1;
        if (w.DcDevIdle == 0) w.Seq_DcLim = w.DcDevLim;
        else w.Seq_MonEna = 0;
      }
      break;
    case kSqReset:
      if (seq_reset_refaults(w, seq_mask({5, 8, 16}), *errmsk, 3, 6)) fault2(q);
      else idle2(q);
      break;
    default:
      break;
  }
}

void QTX_SeqMode2Exit(QtxSeq* q) {
  QTX_SeqHandshakeStop(q);
  leave_run2(q);
  q->c->Sub = 0;
  q->w->Seq_DcLim = kNoLim;
  QTX_SeqMonsStop(q);
}

}  // namespace korva
