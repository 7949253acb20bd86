// The task-2 sequence chart of the DC-side device: the top level, the
// mechanics its mode states share (command test, debounced monitor, pulse
// timer, setpoint handshake, hold timer) and the mode states.
//
// The chart works on the task's work record and on its own record; the
// states' inputs are the work record's fields, which the frame fills from
// task 1 and from the step's snapshot before the chart runs.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "controllers/qtx/task2/task2_state.hpp"

namespace korva {

// What one chart step works on.
struct QtxSeq {
  QtxTask2Work* w;
  QtxSeqChart* c;
  int16_t Echo1;  // DcDevSptEcho1
  int16_t Echo2;  // DcDevSptEcho2
};

// Top-level state codes.
enum : uint8_t {
  kSeqMode5 = 1,
  kSeqIdle = 2,
  kSeqMode7 = 3,
  kSeqMode6 = 4,
  kSeqMode1 = 5,
  kSeqMode2 = 6,
  kSeqMode3 = 7,
  kSeqMode4 = 8,
  kSeqMode10 = 9,
};
// Sequence sub-states (each state uses its own subset); the SeqMode1
// watch uses Waiting, Quiet and Alert.
enum : uint8_t {
  kSqStart = 1,
  kSqIdle,
  kSqReady,
  kSqRequest,
  kSqWait,
  kSqMeasure,
  kSqRun,
  kSqFault,
  kSqReset,
  kSqArming,
  kSqConfirmed,
  kSqAlarm,
  kSqWaiting,
  kSqQuiet,
  kSqAlert,
  kSqLast = kSqAlert,
};
// Run-chart states.
enum : uint8_t { kRunStart = 1, kRunActive, kRunBridges, kRunSuspend, kRunTrip, kRunLast = kRunTrip };
// Pulse timer, monitors (and pulse watch), handshake.
enum : uint8_t { kPtBlocked = 1, kPtSettle, kPtCount, kPtPulse };
enum : uint8_t { kMonOff = 1, kMonPending, kMonOn };
enum : uint8_t { kHsWait = 1, kHsSend, kHsCheck };

// The sequence timers, advanced by the frame before the chart runs.
enum class SeqTmr : uint8_t { T1, T2, T3, T4, B1, B2, B3, B4, B5, B6, C1, C2, C3 };
uint32_t seq_tmr(const QtxTask2Work& w, SeqTmr t);
void seq_tmr0(QtxTask2Work& w, SeqTmr t);
void QTX_SeqAdvanceTimers(QtxTask2Work* w);

// A debounced monitor as data: its condition, counter and delay, what it
// does with its bits and with Seq_Req, and its deviations.
enum class SeqCond : uint8_t {
  Sta13B3,     // on, DcDevSta bits 13 and 3
  Sta13B1,     // on, DcDevSta bits 13 and 1
  Sta13B0,     // on, DcDevSta bits 13 and 0
  IdleLost,    // DcDevIdle 0 while Seq_IdleWatch is set
  SptLate,     // Seq_SptLate set
  Sta15On,     // on, DcDevSta bit 15
  Sta15,       // DcDevSta bit 15
  LimHi,       // DcDevLim at or above 6550
  ChkA,        // Seq_ChkEna set and DcDevChkA set
  ChkB,        // Seq_ChkEna set and DcDevChkB set
  ChkA1,       // Seq_ChkEna set and DcDevChkA 1
  ChkB1,       // Seq_ChkEna set and DcDevChkB 1
  DcVol,       // DC voltage hysteresis: above 1000 V arms, both below 990 V clears
  PulseWatch,  // Seq_Pulse arms; DcDevIdle 0 with Seq_Pulse holds
};
inline constexpr uint8_t kMonEnaGate = 1;    // in On the condition is tested only while Seq_Enable is 2
inline constexpr uint8_t kMonDelayFirst = 2;  // in Pending the delay is tested before the condition
inline constexpr uint8_t kMonReqOff = 4;     // going to Off sets Seq_Req 0
struct SeqMonDef {
  SeqCond cond;
  SeqTmr tmr;
  uint16_t dly;
  int8_t set_bit;     // set on every step in On (-1: none)
  int8_t follow_bit;  // set entering On, cleared going to Off (-1: none)
  int8_t clear_bit;   // cleared on every change to Off (-1: none)
  uint8_t flags;
  uint8_t req_on;   // Seq_Req in On (0: not written)
  uint8_t req_dly;  // > 0: Seq_Req only once the counter, restarted entering On, reaches it
};
void QTX_SeqMonitor(QtxSeq* q, uint8_t* st, const SeqMonDef& d);
// Every monitor of a state Off (entry) or inactive (exit).
void QTX_SeqMonsStart(QtxSeq* q, int n);
void QTX_SeqMonsStop(QtxSeq* q);

// Pulse timer and pulse watch; the watch's bit 1 is set in On.
void QTX_SeqPulseTmr(QtxSeq* q, SeqTmr t);
void QTX_SeqPulseWatch(QtxSeq* q, SeqTmr t);
void QTX_SeqPulseStop(QtxSeq* q);
// Setpoint handshake after the sequence, and its exit.
void QTX_SeqHandshake(QtxSeq* q, const uint16_t* spt1, const uint16_t* spt2, SeqTmr t);
void QTX_SeqHandshakeStop(QtxSeq* q);
void QTX_SeqHoldTimer(uint16_t arm, QtxSeq* q);
uint16_t QTX_SeqSptDiffers(const uint16_t* spt1, const uint16_t* spt2, const QtxSeq* q);

// The run chart's RunActive, RunBridges and RunSuspend on counter t; with
// `requestable` a request (Seq_Enable 1, Seq_Hold 0, bypass off) in any of
// them returns true: the caller leaves Run for Request.
bool QTX_SeqRunChart(QtxSeq* q, SeqTmr t, bool requestable);
inline bool seq_requested(const QtxTask2Work& w) {
  return w.Seq_Enable == 1 && w.Seq_Hold == 0 && w.Seq_BypassEna == 2;
}
// Run at RunActive: step code 5, counter t restarted.
void QTX_SeqRunActive(QtxSeq* q, SeqTmr t);

// The trip inputs: bit 5 for DcDevFlt, bit 2 for CmdDcTrip (set only).
void QTX_SeqTripInputs(QtxSeq* q, bool with_trip_cmd);
// The rows of the command test after the leaving state's exit action.
void QTX_SeqLeave(QtxSeq* q, int32_t cmd);
void QTX_SeqIdleEnter(QtxSeq* q);
inline bool seq_bit(const QtxTask2Work& w, int bit) { return (w.Seq_CmdBits >> bit & 1u) != 0; }
inline void seq_set(QtxTask2Work& w, int bit) { w.Seq_CmdBits |= 1u << bit; }
inline void seq_clr(QtxTask2Work& w, uint32_t mask) { w.Seq_CmdBits &= ~mask; }
inline constexpr uint32_t seq_mask(std::initializer_list<int> bits) {
  uint32_t m = 0;
  for (int b : bits) m |= 1u << b;
  return m;
}

// Reset: clears `clear`; true when bit `mbit` of the error mask and
// command bit `cbit` keep the fault (the caller enters Fault again), else
// clears `cbit` as well (the caller goes to Idle).
inline bool seq_reset_refaults(QtxTask2Work& w, uint32_t clear, int32_t errmsk, int mbit, int cbit) {
  seq_clr(w, clear);
  if ((static_cast<uint32_t>(errmsk) >> mbit & 1u) != 0 && seq_bit(w, cbit)) return true;
  seq_clr(w, 1u << cbit);
  return false;
}
// Fault of the states whose Reset has step code 4: Seq_Ack 1 goes to
// Reset (true); otherwise the caller tests its own rows.
inline bool seq_fault_ack(QtxSeq* q, uint16_t ack) {
  if (ack != 1) return false;
  q->c->Sub = kSqReset;
  q->w->Seq_StepCode = 4;
  return true;
}
// Idle of the smaller sequences: step code 1, the trip latch released.
inline void seq_to_idle(QtxSeq* q) {
  q->c->Sub = kSqIdle;
  q->w->Seq_StepCode = 1;
  q->w->Seq_TripLatch = 0;
}

// Entry actions.
void QTX_SeqEntry2(QtxSeq* q);
void QTX_SeqEntry3(QtxSeq* q);
void QTX_SeqEntry4(QtxSeq* q);
void QTX_SeqEntry5(QtxSeq* q);
void QTX_SeqEntry6(QtxSeq* q);
void QTX_SeqEntry7(QtxSeq* q);
void QTX_SeqEntry10(QtxSeq* q);
void QTX_SeqEnter1(QtxSeq* q);

// The mode states: command test, then the during part.
void QTX_SeqMode4(const uint8_t* opst29, const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd,
                  const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode4Exit(QtxSeq* q);
void QTX_SeqMode4Mon(QtxSeq* q);
void QTX_SeqMode4PulseTmr(QtxSeq* q);
void QTX_SeqMode4PulseWatch(QtxSeq* q);
void QTX_SeqMode4Seq(const uint8_t* opst29, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode4Run(QtxSeq* q);
void QTX_SeqMode4SeqExit(QtxSeq* q);

void QTX_SeqMode10(const uint8_t* opst29, const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd,
                   const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode10Exit(QtxSeq* q);
void QTX_SeqMode10Mon(QtxSeq* q);
void QTX_SeqMode10PulseTmr(QtxSeq* q);
void QTX_SeqMode10Seq(const uint8_t* opst29, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode10Run(QtxSeq* q);
void QTX_SeqMode10SeqExit(QtxSeq* q);

void QTX_SeqMode5(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode5Exit(QtxSeq* q);
void QTX_SeqMode5Mon(QtxSeq* q);
void QTX_SeqMode5Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode5SeqExit(QtxSeq* q);

void QTX_SeqMode6(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode6Exit(QtxSeq* q);
void QTX_SeqMode6Mon(QtxSeq* q);
void QTX_SeqMode6MonB6(QtxSeq* q);
void QTX_SeqMode6Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode6SeqExit(QtxSeq* q);

void QTX_SeqMode2(const uint16_t* spt1, const uint16_t* spt2, const int32_t* cmd, const uint16_t* ack,
                  const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode2Exit(QtxSeq* q);
void QTX_SeqMode2Mon(QtxSeq* q);
void QTX_SeqMode2Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);

void QTX_SeqMode3(const int32_t* cmd, const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode3Seq(const uint16_t* ack, const int32_t* errmsk, QtxSeq* q);
void QTX_SeqMode3SeqExit(QtxSeq* q);
void QTX_SeqMode3Exit(QtxSeq* q);

void QTX_SeqMode7(const int32_t* cmd, const uint16_t* ack, QtxSeq* q);
void QTX_SeqMode7Exit(QtxSeq* q);
void QTX_SeqMode1(const int32_t* cmd, QtxSeq* q);
void QTX_SeqMode1Exit(QtxSeq* q);

// One step of the chart: the first activation, SeqIdle, or the active
// state's during function.
void QTX_Task2SeqChart(QtxSeq* q, int32_t cmd, uint16_t spt1, uint16_t spt2, uint16_t ack, int32_t errmsk,
                       uint8_t opst29);

}  // namespace korva
