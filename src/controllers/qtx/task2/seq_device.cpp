// The sequence chart's states SeqMode4 and SeqMode10: the DC-side device
// asked to start through a pulse and watched with the pulse timer, its
// monitors and the setpoint handshake. The two share one sequence; what
// differs is data (counters, trip bits) and a few entry and exit actions.
#include "controllers/qtx/task2/seq_chart.hpp"

namespace korva {

namespace {

// What sets the two states apart.
struct SeqDevDef {
  bool m10;        // SeqMode10's deviations
  SeqTmr seq;      // the sequence's counter
  SeqTmr pulse;    // pulse timer
  SeqTmr watch;    // pulse watch
  SeqTmr spt;      // setpoint handshake
  uint32_t trips;  // trip bits
};
constexpr uint32_t kDevTrips = seq_mask({0, 1, 2, 5, 6, 8, 16});
constexpr SeqDevDef kDev4{false, SeqTmr::T3, SeqTmr::T4, SeqTmr::B1, SeqTmr::T2, kDevTrips};
constexpr SeqDevDef kDev10{true, SeqTmr::T2, SeqTmr::T3, SeqTmr::T4, SeqTmr::T1, kDevTrips};

// The monitors in their order of evaluation.
constexpr SeqMonDef kMon4[8] = {
    {SeqCond::Sta13B3, SeqTmr::B2, 30, 8, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B1, SeqTmr::B3, 30, 6, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B0, SeqTmr::B4, 30, -1, 7, -1, kMonEnaGate | kMonReqOff, 2, 0},
    {SeqCond::IdleLost, SeqTmr::T1, 50, -1, 4, -1, kMonReqOff, 1, 10},
    {SeqCond::SptLate, SeqTmr::B5, 200, -1, 11, -1, kMonDelayFirst, 0, 0},
    {SeqCond::Sta15On, SeqTmr::B6, 30, 16, -1, 16, 0, 0, 0},
    {SeqCond::Sta15, SeqTmr::C1, 30, -1, 17, -1, 0, 0, 0},
    {SeqCond::LimHi, SeqTmr::C2, 30, -1, 18, -1, 0, 0, 0},
};
constexpr SeqMonDef kMon10[7] = {
    {SeqCond::Sta13B3, SeqTmr::B1, 30, 8, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B1, SeqTmr::B2, 30, 6, -1, -1, 0, 0, 0},
    {SeqCond::Sta13B0, SeqTmr::B3, 30, -1, 7, -1, kMonEnaGate | kMonReqOff, 2, 0},
    {SeqCond::SptLate, SeqTmr::B4, 200, -1, 11, -1, kMonDelayFirst, 0, 0},
    {SeqCond::Sta15On, SeqTmr::B5, 30, 16, -1, 16, 0, 0, 0},
    {SeqCond::Sta15, SeqTmr::B6, 30, -1, 17, -1, 0, 0, 0},
    {SeqCond::LimHi, SeqTmr::C1, 30, -1, 18, -1, 0, 0, 0},
};

bool released(const QtxTask2Work& w) { return w.Seq_Enable == 0 || w.Seq_Enable == 2 || w.Seq_BypassEna == 1; }

// -------------------------------------------------- sub-state entries ---
void to_idle(QtxSeq* q) {
  QtxTask2Work& w = *q->w;
  q->c->Sub = kSqIdle;
  w.Seq_StepCode = 1;
  w.Seq_TripLatch = 0;
  w.Seq_Pulse = 0;
  w.Seq_IdleWatch = 0;
  w.Seq_MonEna = 0;
}

void to_ready(QtxSeq* q) {
  q->c->Sub = kSqReady;
  q->w->Seq_StepCode = 2;
  q->w->Seq_MonEna = 0;
}

void to_request(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  q->c->Sub = kSqRequest;
  w.Seq_StepCode = 3;
  w.Seq_Pulse = 1;
  w.Seq_MonEna = 0;
  if (d.m10) w.Seq_Req = 0;
}

void to_wait(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  q->c->Sub = kSqWait;
  w.Seq_StepCode = 4;
  w.Seq_MonEna = 0;
  if (d.m10) w.Seq_Busy = 0;
  else w.Seq_IdleWatch = 1;
}

void to_measure(QtxSeq* q, const SeqDevDef& d) {
  q->c->Sub = kSqMeasure;
  q->w->Seq_StepCode = 7;
  seq_tmr0(*q->w, d.seq);
}

// The device started: SeqMode4 runs it from RunStart, SeqMode10 takes it
// for unrequested and trips through RunTrip.
void to_run_started(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  q->c->Sub = kSqRun;
  w.Seq_StepCode = 6;
  w.Seq_Pulse = 0;
  if (d.m10) {
    q->c->Run = kRunTrip;
    seq_set(w, 3);
    w.Seq_Req = 1;
    w.Seq_Warn = 1;
  } else {
    q->c->Run = kRunStart;
    seq_tmr0(w, d.seq);
  }
}

void to_fault(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  q->c->Sub = kSqFault;
  q->c->Run = 0;
  w.Seq_StepCode = 77;
  w.Seq_Pulse = 0;
  w.Seq_TripLatch = 1;
  if (d.m10) seq_tmr0(w, d.seq);
  else w.Seq_MonEna = 1;
}

void seq_exit(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  switch (q->c->Sub) {
    case kSqStart: w.Seq_Pulse = 0; break;
    case kSqMeasure: QTX_SeqHoldTimer(0, q); break;
    case kSqWait:
      if (d.m10) w.Seq_Busy = 1;
      break;
    case kSqRun:
      if (q->c->Run == kRunStart) w.Seq_IdleWatch = 0;
      if (q->c->Run == kRunTrip) w.Seq_Warn = 0;
      if (q->c->Run == kRunActive || q->c->Run == kRunTrip) QTX_SeqHoldTimer(0, q);
      QTX_SeqHoldTimer(0, q);
      q->c->Run = 0;
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ Run ---
void dev_run(QtxSeq* q, const SeqDevDef& d) {
  QtxTask2Work& w = *q->w;
  if (w.DcDevIdle == 1) {
    seq_exit(q, d);
    to_wait(q, d);
    return;
  }
  if (w.Seq_Enable == 0) {
    seq_exit(q, d);
    to_idle(q);
    return;
  }
  w.Seq_DcLim = w.DcDevLim;
  switch (q->c->Run) {
    case kRunTrip:
      seq_exit(q, d);
      to_fault(q, d);
      return;
    case kRunStart:
      if (w.Seq_Enable == 2) {
        w.Seq_IdleWatch = 0;
        QTX_SeqHoldTimer(0, q);
        QTX_SeqRunActive(q, d.seq);
        return;
      }
      if (seq_tmr(w, d.seq) >= w.Seq_RunDly) {
        w.Seq_MonEna = 1;
        w.Seq_StepCode = 61;
      }
      QTX_SeqHoldTimer(1, q);
      return;
    default:
      if (QTX_SeqRunChart(q, d.seq, true)) {
        seq_exit(q, d);
        to_request(q, d);
      }
      return;
  }
}

// ------------------------------------------------------- the sequence ---
void dev_seq(QtxSeq* q, const SeqDevDef& d, uint8_t opst29, uint16_t ack, int32_t errmsk) {
  QtxTask2Work& w = *q->w;
  if ((w.Seq_CmdBits & d.trips) != 0 && w.Seq_TripLatch != 1) {
    seq_exit(q, d);
    to_fault(q, d);
    return;
  }
  switch (q->c->Sub) {
    case kSqStart:
      seq_exit(q, d);
      to_idle(q);
      break;
    case kSqIdle:
      if (w.DcDevIdle == 0) to_ready(q);
      break;
    case kSqReady:
      if (w.Seq_Enable == 2) QTX_SeqRunActive(q, d.seq);
      else if (seq_requested(w)) to_request(q, d);
      else if (w.Seq_Enable == 0 || w.Seq_BypassEna == 1) to_idle(q);
      break;
    case kSqRequest:
      if (w.DcDevIdle == 1) to_wait(q, d);
      else if (released(w)) to_idle(q);
      break;
    case kSqWait:
      if (w.DcDevIdle == 0) {
        seq_exit(q, d);
        to_run_started(q, d);
      } else if (released(w)) {
        seq_exit(q, d);
        to_idle(q);
      } else if (w.Seq_Enable == 1 && w.Seq_BrGate == 0.0 && opst29 == 1) {
        seq_exit(q, d);
        to_measure(q, d);
      }
      break;
    case kSqMeasure:
      if (w.Seq_BypassEna == 1 ||
          (w.Seq_Hold == 0 && (w.Seq_BrGate == 1.0 || w.Seq_Enable != 1 || opst29 == 0))) {
        seq_exit(q, d);
        to_wait(q, d);
      } else if (w.DcDevIdle == 0) {
        seq_exit(q, d);
        to_run_started(q, d);
      } else {
        if (seq_tmr(w, d.seq) >= w.Seq_MeasDly) {
          w.Seq_MonEna = 1;
          w.Seq_StepCode = 71;
        }
        w.Seq_DcLim = w.DcDevLim;
      }
      break;
    case kSqRun:
      dev_run(q, d);
      break;
    case kSqFault:
      if (ack == 1) {
        q->c->Sub = kSqReset;
        w.Seq_StepCode = 88;
      } else if (!released(w)) {
        if (d.m10 && seq_tmr(w, d.seq) >= w.Seq_RunDly) w.Seq_MonEna = 1;
        w.Seq_DcLim = w.DcDevLim;
      } else {
        to_idle(q);
      }
      break;
    case kSqReset:
      if (seq_reset_refaults(w, seq_mask({0, 1, 5, 2, 8, 16}), errmsk, 3, 6)) {
        to_fault(q, d);
      } else {
        if (d.m10) seq_clr(w, 1u << 3);
        to_idle(q);
      }
      break;
    default:
      break;
  }
}

template <std::size_t N>
void dev_mon(QtxSeq* q, const SeqDevDef& d, const SeqMonDef (&mons)[N]) {
  QTX_SeqPulseTmr(q, d.pulse);
  QTX_SeqPulseWatch(q, d.watch);
  QTX_SeqTripInputs(q, true);
  for (std::size_t i = 0; i < N; ++i) QTX_SeqMonitor(q, &q->c->Mon[i], mons[i]);
}

void dev_exit(QtxSeq* q, const SeqDevDef& d) {
  QTX_SeqHandshakeStop(q);
  seq_exit(q, d);
  q->c->Sub = 0;
  q->w->Seq_CmdBits = 0;
  q->w->Seq_DcLim = 1.0e7f;
  q->w->Seq_Pulse = 0;
  QTX_SeqMonsStop(q);
  QTX_SeqPulseStop(q);
}

}  // namespace

// ----------------------------------------------------------- SeqMode4 ---
void QTX_SeqMode4(const uint8_t* opst29, const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd,
                  const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 4) {
    QTX_SeqMode4Exit(q);
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QTX_SeqMode4Mon(q);
  QTX_SeqMode4Seq(opst29, ack, errmsk, q);
  QTX_SeqHandshake(q, spt1, spt2, kDev4.spt);
}

void QTX_SeqMode4Exit(QtxSeq* q) { dev_exit(q, kDev4); }
void QTX_SeqMode4PulseTmr(QtxSeq* q) { QTX_SeqPulseTmr(q, kDev4.pulse); }
void QTX_SeqMode4PulseWatch(QtxSeq* q) { QTX_SeqPulseWatch(q, kDev4.watch); }
void QTX_SeqMode4Mon(QtxSeq* q) { dev_mon(q, kDev4, kMon4); }
void QTX_SeqMode4Seq(const uint8_t* opst29, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  dev_seq(q, kDev4, *opst29, *ack, *errmsk);
}
void QTX_SeqMode4Run(QtxSeq* q) { dev_run(q, kDev4); }
void QTX_SeqMode4SeqExit(QtxSeq* q) { seq_exit(q, kDev4); }

// ---------------------------------------------------------- SeqMode10 ---
void QTX_SeqMode10(const uint8_t* opst29, const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd,
                   const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  if (*cmd != 10) {
    QTX_SeqMode10Exit(q);
    QTX_SeqLeave(q, *cmd);
    return;
  }
  QTX_SeqMode10Mon(q);
  QTX_SeqMode10Seq(opst29, ack, errmsk, q);
  QTX_SeqHandshake(q, spt1, spt2, kDev10.spt);
}

void QTX_SeqMode10Exit(QtxSeq* q) { dev_exit(q, kDev10); }
void QTX_SeqMode10PulseTmr(QtxSeq* q) { QTX_SeqPulseTmr(q, kDev10.pulse); }
void QTX_SeqMode10Mon(QtxSeq* q) { dev_mon(q, kDev10, kMon10); }
void QTX_SeqMode10Seq(const uint8_t* opst29, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q) {
  dev_seq(q, kDev10, *opst29, *ack, *errmsk);
}
void QTX_SeqMode10Run(QtxSeq* q) { dev_run(q, kDev10); }
void QTX_SeqMode10SeqExit(QtxSeq* q) { seq_exit(q, kDev10); }

}  // namespace korva
