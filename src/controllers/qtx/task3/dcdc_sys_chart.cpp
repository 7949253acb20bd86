// The DC/DC system chart of the QTX task 3: the operating chart of the
// DC/DC part as a whole, its chart code C and system state S.
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// Each call derives the system state S from the operating code and the chart code C left by the
// previous call, then evaluates the stop condition and advances the chart by one step. The first
// state leads through the start sequence to waiting; from there the chart goes to running or, on a
// fault, to stopped, and both return to waiting. Main selects the branch, and each branch keeps
// its own sub-state field. S trails C by one call.
enum : uint8_t { kInit = 1, kStopped = 3, kStartSeq = 4, kRunning = 6, kWaiting = 8 };
enum : uint8_t { kStandby = 1, kOperating = 2 };
enum : uint8_t { kHold = 1, kRelease = 2 };

// Without stop the restart request is made at once and the next waiting call enters running,
// unless a fault is present. With stop it stays 0, and running takes two calls once stop has
// cleared.
void go_waiting(QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes, bool stop) {
  ch->Main = kWaiting;
  codes->C = 8;
  ch->RestartReq = 0;
  if (!stop) ch->RestartReq = 3;
}

void go_stopped(QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes) {
  ch->Main = kStopped;
  ch->StopSub = kHold;
  codes->C = 12;
}

// One run of the handshake of start-sequence step 2.
void handshake(QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes) {
  // Each flag is set in one run and accepted in the next, so with no other writer the steps 2, 1
  // and 3 take two runs each. HsDone is set in the sixth and ends sequence step 2 on the seventh
  // call.
  switch (ch->HsStep) {
    case 2:
      if (ch->ConfA != 0) {
        ch->HsStep = 1;
        codes->C = 15;
        ch->ConfB = 0;
      } else {
        ch->ConfA = 1;
      }
      break;
    case 1:
      if (ch->ConfB == 1) {
        ch->HsStep = 3;
        codes->C = 16;
        ch->ConfC = 0;
      } else {
        ch->ConfB = 1;
      }
      break;
    case 3:
      if (ch->ConfC == 1) ch->HsDone = 1;
      ch->ConfC = 1;
      break;
    default:
      break;
  }
}

}  // namespace

int32_t QTX_DcDcSysState(int32_t op, int32_t c) {
  switch (op) {
    case 3: return 9;
    case 7: return 13;
    case 24: return 29;
    case 4: case 27: return 10;
    case 5: case 25: return 11;
    case 6: case 26: return 12;
    case 8: return 20;
    case 9: return 21;
    case 10: return 14;
    case 11: return 16;
    case 12: return 18;
    case 13: return 17;
    case 14: return 15;
    case 16: return 22;
    case 17: return 23;
    case 18: return 24;
    case 20: return 26;
    case 21: return 27;
    case 22: return 19;
    case 28: return 30;
    case 29: return 31;
    default: break;
  }
  // Reached only by operating codes without a state of their own: with C at 12, op 2 gives 6 but
  // op 3 has already given 9.
  if (c == 12 || op == 15) return 6;
  switch (c) {
    case 3: case 4: case 6: case 14: case 15: case 16: case 17: case 19: case 21: return 4;
    default: break;
  }
  if (c == 1) return 2;
  if (op == 30) return 32;
  if (c == 8 || op == 2) return 5;
  return 1;
}

bool QTX_DcDcSysChartCond(const QtxDcDcSysIn* in, int32_t c, bool* start) {
  *start = false;
  // C is still 21 when the sequence ends and 12 when the stopped state is left, so both enter
  // waiting with stop true and no restart request.
  return c == 12 || in->DcDc_SysOpCode == 30 || c == 21 || in->DcDc_SysDcOk != 1;
}

void QTX_DcDcSysChartSeqExit(QtxDcDcSysChartState* ch) {
  if (ch->SeqStep == 2) ch->HsStep = 0;
  ch->SeqStep = 0;
}

void QTX_DcDcSysChartSeq(QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes, bool stop) {
  if (ch->SeqResult == 1) {
    QTX_DcDcSysChartSeqExit(ch);
    go_waiting(ch, codes, stop);
    return;
  }
  switch (ch->SeqStep) {
    case 6: ch->SeqStep = 3; codes->C = 4; break;
    case 3: ch->SeqStep = 7; codes->C = 19; break;
    case 7:
      ch->SeqStep = 2;
      codes->C = 14;
      ch->HsStep = 2;
      ch->ConfA = 0;
      ch->ConfB = 0;
      ch->ConfC = 0;
      ch->HsDone = 0;
      break;
    case 2:
      if (ch->HsDone == 1) {
        ch->HsStep = 0;
        ch->SeqStep = 5;
        codes->C = 6;
      } else {
        handshake(ch, codes);
      }
      break;
    case 5: ch->SeqStep = 4; codes->C = 17; break;
    case 4:
      ch->SeqStep = 1;
      codes->C = 21;
      ch->StepCnt = 0;
      break;
    case 1:
      // The step counter is held against a limit of 0 steps: no wait.
      ch->SeqResult = 1;
      break;
    default:
      break;
  }
}

void QTX_DcDcSysChartRun(const QtxDcDcSysIn* in, QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes, bool stop) {
  // A request raised in one call is acted on in the next, before fault and stop are looked at
  // again; C keeps its running code until then.
  if (ch->RunReq == 1) {
    ch->RunSub = 0;
    go_stopped(ch, codes);
  } else if (ch->RunReq == 3) {
    ch->RunSub = 0;
    go_waiting(ch, codes, stop);
  } else if (in->DcDc_SysFlt != 0) {
    ch->RunReq = 1;
  } else if (stop) {
    ch->RunReq = 3;
  } else if (ch->RunSub == kOperating) {
    // The start permission that would lead back to Operating stays false.
    ch->RunSub = kStandby;
    codes->C = 11;
  }
}

void QTX_DcDcSysChart(const QtxDcDcSysIn* in, QtxDcDcSysChartState* ch, QtxDcDcSysCodes* codes) {
  const int32_t op = in->DcDc_SysOpCode;
  codes->S = QTX_DcDcSysState(op, codes->C);
  bool start = false;
  const bool stop = QTX_DcDcSysChartCond(in, codes->C, &start);
  switch (ch->Main) {
    case kInit:
      ch->Main = kStartSeq;
      ch->SeqStep = 6;
      ch->SeqResult = 0;
      ch->HsDone = 0;
      codes->C = 3;
      break;
    case kStartSeq:
      QTX_DcDcSysChartSeq(ch, codes, stop);
      break;
    case kWaiting:
      if (in->DcDc_SysFlt != 0) {
        go_stopped(ch, codes);
      } else if (ch->RestartReq == 3) {
        ch->Main = kRunning;
        // Leaving running does not clear RunReq, so without this a re-entry would be left again on
        // its first call.
        ch->RunReq = 0;
        ch->RunSub = kOperating;
        codes->C = 10;
      } else if (!stop) {
        ch->RestartReq = 3;
      }
      break;
    case kRunning:
      QTX_DcDcSysChartRun(in, ch, codes, stop);
      break;
    case kStopped:
      if (ch->StopSub == kHold) {
        // Code 15 or 2 need only be present for one call; the release is then remembered until the
        // fault clears.
        if (op == 15 || op == 2) ch->StopSub = kRelease;
      } else if (ch->StopSub == kRelease) {
        if (in->DcDc_SysFlt == 0) {
          ch->StopSub = 0;
          go_waiting(ch, codes, stop);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace korva
