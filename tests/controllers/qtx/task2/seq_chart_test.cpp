// The task-2 sequence chart stepped on its own: the top level, the shared
// mechanics (hold timer, pulse timer, monitors, handshake) and the step
// sequences of SeqMode4 and SeqMode10 against hand-counted step numbers.
#include <gtest/gtest.h>

#include <vector>

#include "seq_chart_harness.hpp"

namespace {

using namespace korva;
using korva::qtxtest::SeqHarness;
using W = SeqHarness::Want;
using korva::qtxtest::bit;

TEST(QtxSeqChart, IdleIsEnteredOnceAndFollowsTheDeviceFault) {
  SeqHarness h(8);
  h.step();
  h.expect(W{.state = kSeqIdle, .code = 404, .bits = 0, .req = 0, .pulse = 0, .mon = 0}, "first activation");
  EXPECT_EQ(h.w.Seq_DcLim, 1.0e7f);
  EXPECT_EQ(h.w.Seq_Busy, 1);
  // Another command without a state keeps SeqIdle without entering it again.
  h.w.Seq_DcLim = 5.0f;
  h.cmd = 11;
  h.w.DcDevFlt = 1;
  h.step();
  h.expect(W{.state = kSeqIdle, .code = 404, .bits = bit(5)}, "fault on");
  EXPECT_EQ(h.w.Seq_DcLim, 5.0f);
  h.w.DcDevFlt = 0;
  h.cmd = -3;
  h.step();
  h.expect(W{.state = kSeqIdle, .code = 404, .bits = 0}, "fault off");
}

TEST(QtxSeqChart, ACommandChangeActsOnTheStepItIsSeen) {
  SeqHarness h(4);
  h.step();
  h.expect(W{.state = kSeqMode4, .sub = kSqStart, .code = 0}, "entered");
  h.cmd = 5;
  h.step();  // SeqMode4 leaves, SeqMode5 entered; its during part waits
  h.expect(W{.state = kSeqMode5, .sub = kSqStart, .code = 0}, "changed");
  h.step();
  h.expect(W{.state = kSeqMode5, .sub = kSqIdle, .code = 1}, "SeqMode5 runs");
  // 9 selects SeqMode3 like 3, and SeqMode3 keeps both.
  h.cmd = 9;
  h.step();
  h.expect(W{.state = kSeqMode3, .sub = kSqStart}, "to SeqMode3");
  h.cmd = 3;
  h.step();
  h.expect(W{.state = kSeqMode3, .sub = kSqIdle, .code = 1}, "3 keeps it");
  // Any other command leads a mode state to SeqIdle.
  h.cmd = 0;
  h.step();
  h.expect(W{.state = kSeqIdle, .code = 404, .req = 0}, "to SeqIdle");
  h.cmd = 2;
  h.step();
  h.expect(W{.state = kSeqMode2, .sub = kSqStart, .code = 0, .pulse = 0}, "SeqIdle left");
}

TEST(QtxSeqChart, HoldTimerClearsBit19AfterSixThousandArmedCalls) {
  SeqHarness h(0);
  h.w.Seq_Enable = 2;
  for (int i = 1; i <= 6000; ++i) QTX_SeqHoldTimer(1, &h.q);
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(19));
  QTX_SeqHoldTimer(1, &h.q);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(19)) << "the 6001st call";
  for (int i = 0; i < 40000; ++i) QTX_SeqHoldTimer(1, &h.q);
  EXPECT_EQ(h.w.Seq_HoldCnt, 32766);
  // A DcDevSta alarm (bit 13 with bit 0) restarts the count at once.
  h.w.DcDevSta = bit(13) | bit(0);
  QTX_SeqHoldTimer(1, &h.q);
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(19));
  EXPECT_EQ(h.w.Seq_HoldCnt, 0);
  // Bit 13 alone is no alarm; arm 0 restarts.
  h.w.DcDevSta = bit(13);
  for (int i = 0; i < 6001; ++i) QTX_SeqHoldTimer(1, &h.q);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(19));
  QTX_SeqHoldTimer(0, &h.q);
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(19));
}

// The pulse timer in Count: the first pulse at 1000, the next at 60000,
// each two steps long; an idle flag of 0 keeps it from counting at all.
TEST(QtxSeqChart, PulseTimerPulsesAtOneThousandThenSixtyThousand) {
  SeqHarness h(0);
  h.c.PTmr = kPtCount;
  h.w.Seq_PulseFirst = 1;
  std::vector<int> pulse_steps;
  for (int k = 1; k <= 62000; ++k) {
    QTX_SeqAdvanceTimers(&h.w);
    QTX_SeqPulseTmr(&h.q, SeqTmr::T4);
    if (h.w.Seq_Pulse == 1) pulse_steps.push_back(k);
  }
  EXPECT_EQ(pulse_steps, (std::vector<int>{1000, 1001, 61002, 61003}));
  EXPECT_EQ(h.w.Seq_PulseFirst, 0);
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(0));

  SeqHarness g(0);
  g.c.PTmr = kPtBlocked;
  g.w.DcDevIdle = 0;
  for (int k = 0; k < 3000; ++k) {
    QTX_SeqAdvanceTimers(&g.w);
    QTX_SeqPulseTmr(&g.q, SeqTmr::T4);
    ASSERT_TRUE(g.c.PTmr == kPtBlocked || g.c.PTmr == kPtSettle) << "step " << k;
  }
  EXPECT_EQ(g.w.Seq_CmdBits, 0u);
}

TEST(QtxSeqChart, Mode4IdleDeviceTripsThroughThePulseTimer) {
  SeqHarness h(4);
  h.step();  // entry
  h.step(220);
  EXPECT_EQ(h.c.PTmr, kPtSettle);
  h.step();  // the 221st step after the entry
  EXPECT_EQ(h.c.PTmr, kPtCount);
  h.expect(W{.sub = kSqIdle, .code = 1, .bits = bit(19)}, "Count reached");
  h.step();  // the 222nd
  h.expect(W{.sub = kSqFault, .code = 77, .bits = bit(0) | bit(19), .pulse = 0, .mon = 1}, "bit 0 trips");
  // Released (Seq_Enable 0) the sequence alternates between Idle and Fault
  // while the trip bit stays.
  h.step();
  h.expect(W{.sub = kSqIdle, .code = 1}, "released");
  h.step();
  h.expect(W{.sub = kSqFault, .code = 77}, "trips again");
}

// Each monitor of SeqMode4 at count - 1 and count, then one step without
// its condition.
TEST(QtxSeqChart, Mode4MonitorsReachOnAtTheirDelay) {
  struct Row {
    const char* name;
    uint16_t sta;
    bool idle_lost;
    bool late;
    float lim;
    int b;
    int first;       // the monitor call that first shows the bit
    bool stays_set;  // the bit survives the condition's end
  };
  const Row rows[] = {
      {"bit 8", bit(13) | bit(3), false, false, 0.0f, 8, 32, true},
      {"bit 6", bit(13) | bit(1), false, false, 0.0f, 6, 32, true},
      {"bit 7", bit(13) | bit(0), false, false, 0.0f, 7, 31, false},
      {"bit 4", 0, true, false, 0.0f, 4, 51, false},
      {"bit 11", 0, false, true, 0.0f, 11, 201, false},
      {"bit 16", bit(15), false, false, 0.0f, 16, 32, false},
      {"bit 17", bit(15), false, false, 0.0f, 17, 31, false},
      {"bit 18 at 6550.0", 0, false, false, 6550.0f, 18, 31, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SeqHarness h(4);
    h.step();
    h.w.Seq_MonEna = 1;
    h.w.Seq_Enable = 2;
    h.w.DcDevSta = r.sta;
    h.w.DcDevLim = r.lim;
    if (r.idle_lost) {
      h.w.DcDevIdle = 0;
      h.w.Seq_IdleWatch = 1;
    }
    h.w.Seq_SptLate = r.late ? 1 : 0;
    int first = -1;
    for (int k = 1; k <= r.first + 15 && first < 0; ++k) {
      QTX_SeqAdvanceTimers(&h.w);
      QTX_SeqMode4Mon(&h.q);
      if (h.w.Seq_CmdBits & bit(r.b)) first = k;
    }
    EXPECT_EQ(first, r.first);
    h.w.DcDevSta = 0;
    h.w.DcDevLim = 0.0f;
    h.w.DcDevIdle = 1;
    h.w.Seq_SptLate = 0;
    QTX_SeqAdvanceTimers(&h.w);
    QTX_SeqMode4Mon(&h.q);
    EXPECT_EQ((h.w.Seq_CmdBits & bit(r.b)) != 0, r.stays_set);
  }
}

// A mode left and entered again starts its regions afresh; a monitor's
// count starts again after a single step without its condition.
TEST(QtxSeqChart, RegionsRestartOnEntryAndMonitorsOnAGap) {
  SeqHarness h(4);
  h.w.Seq_Enable = 2;
  h.w.DcDevIdle = 0;
  h.spt1 = 7;
  h.step(20);
  h.w.DcDevSta = bit(15);
  h.step(20);
  ASSERT_EQ(h.c.Sub, kSqRun);
  ASSERT_EQ(h.c.Mon[6], kMonPending);
  ASSERT_EQ(h.c.Spt, kHsCheck);
  h.cmd = 5;
  h.step();
  h.cmd = 4;
  h.step();
  h.expect(W{.state = kSeqMode4, .sub = kSqStart, .code = 0, .bits = bit(19), .req = 0, .mon = 0}, "again");
  EXPECT_EQ(h.c.PTmr, kPtBlocked);
  EXPECT_EQ(h.c.PWatch, kMonOff);
  EXPECT_EQ(h.c.Spt, kHsWait);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.c.Mon[i], kMonOff) << i;
  EXPECT_EQ(h.c.Mon[8], 0);

  // Bit 17 (DcDevSta bit 15, counter Seq_TmrC1): 29 steps, a gap, then 30.
  h.w.DcDevSta = bit(15);
  h.step(30);
  EXPECT_EQ(h.c.Mon[6], kMonPending);
  h.w.DcDevSta = 0;
  h.step();
  EXPECT_EQ(h.c.Mon[6], kMonOff);
  h.w.DcDevSta = bit(15);
  h.step(30);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(17));
  h.step();
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(17));
}

TEST(QtxSeqChart, Mode4LimitBelow6550NeverRaisesBit18) {
  SeqHarness h(4);
  h.step();
  h.w.DcDevLim = 6549.9f;
  for (int k = 0; k < 100; ++k) QTX_SeqMode4Mon(&h.q);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(18));
}

// The deviations: bit 7 in On tests its condition only while Seq_Enable is
// 2 and asks for request 2; bit 4 asks for request 1 ten steps after On.
TEST(QtxSeqChart, Mode4RequestMonitors) {
  SeqHarness h(4);
  h.step();
  h.w.Seq_MonEna = 1;
  h.w.DcDevSta = bit(13) | bit(0);
  for (int k = 0; k < 31; ++k) {
    QTX_SeqAdvanceTimers(&h.w);
    QTX_SeqMode4Mon(&h.q);
  }
  ASSERT_TRUE(h.w.Seq_CmdBits & bit(7));
  h.w.DcDevSta = 0;  // the condition ends while Seq_Enable is 0
  QTX_SeqMode4Mon(&h.q);
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(7));
  EXPECT_EQ(h.w.Seq_Req, 2);
  h.w.Seq_Enable = 2;
  QTX_SeqMode4Mon(&h.q);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(7));
  EXPECT_EQ(h.w.Seq_Req, 0);

  h.w.DcDevIdle = 0;
  h.w.Seq_IdleWatch = 1;
  std::vector<int> req;
  for (int k = 1; k <= 62; ++k) {
    QTX_SeqAdvanceTimers(&h.w);
    QTX_SeqMode4Mon(&h.q);
    req.push_back(h.w.Seq_Req);
  }
  EXPECT_EQ(req[59], 0) << "call 60";
  EXPECT_EQ(req[60], 1) << "call 61: ten steps after On at call 51";
}

// The handshake sends a differing pair at once, marks it late at 580 steps,
// sends again 601 steps after the first sending; bit 11 follows the late
// flag after its 200-step delay and falls with the echo.
TEST(QtxSeqChart, HandshakeRepeatsAndRaisesBit11) {
  SeqHarness h(4);
  h.w.Seq_Enable = 2;
  h.w.DcDevIdle = 0;
  h.spt1 = 500;
  h.spt2 = 10;
  std::vector<int> sent;
  int late = -1, b11 = -1;
  for (int k = 1; k <= 800; ++k) {
    h.step();
    if (h.w.Seq_SptSend == 1) sent.push_back(k);
    if (late < 0 && h.w.Seq_SptLate == 1) late = k;
    if (b11 < 0 && (h.w.Seq_CmdBits & bit(11))) b11 = k;
  }
  EXPECT_EQ(sent, (std::vector<int>{2, 603}));
  EXPECT_EQ(late, 583);
  EXPECT_EQ(b11, 784) << "Pending from the step after the flag, On 200 steps later";
  EXPECT_EQ(h.w.Seq_Spt1, 500);
  EXPECT_EQ(h.w.Seq_Spt2, 10);
  h.expect(W{.sub = kSqRun, .code = 51, .mon = 1}, "the run goes on");
  h.q.Echo1 = 500;
  h.q.Echo2 = 10;
  h.step();
  EXPECT_EQ(h.w.Seq_SptLate, 0);
  EXPECT_EQ(h.c.Spt, kHsWait);
  h.step();
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(11));
  // Equal pairs are not sent.
  h.step(700);
  EXPECT_EQ(h.w.Seq_SptSend, 0);
  EXPECT_EQ(h.c.Spt, kHsWait);
}

// SeqMode4 asked to run: the pulse request, the device's start, the run
// delay and the measuring delay.
TEST(QtxSeqChart, Mode4RequestWaitRunAndMeasure) {
  SeqHarness h(4);
  h.w.DcDevIdle = 0;
  h.w.Seq_Enable = 1;
  h.step();
  h.step();
  h.expect(W{.sub = kSqIdle, .code = 1}, "Idle");
  h.step();
  h.expect(W{.sub = kSqReady, .code = 2}, "Ready");
  h.step();
  h.expect(W{.sub = kSqRequest, .code = 3, .pulse = 1, .mon = 0}, "Request");
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqWait, .code = 4, .pulse = 1}, "Wait");
  EXPECT_EQ(h.w.Seq_IdleWatch, 1);
  h.opst29 = 1;
  h.w.DcDevLim = 321.5f;
  h.step();
  h.expect(W{.sub = kSqMeasure, .code = 7}, "Measure");
  h.step(4);
  h.expect(W{.sub = kSqMeasure, .code = 7, .mon = 0}, "measuring delay - 1");
  h.step();
  h.expect(W{.sub = kSqMeasure, .code = 71, .mon = 1}, "measuring delay");
  EXPECT_EQ(h.w.Seq_DcLim, 321.5f);
  h.w.DcDevIdle = 0;  // the device starts
  h.step();
  h.expect(W{.sub = kSqRun, .code = 6, .pulse = 0}, "RunStart");
  EXPECT_EQ(h.c.Run, kRunStart);
  h.step(10);
  h.expect(W{.sub = kSqRun, .code = 61, .mon = 1}, "run delay");
  h.w.Seq_Enable = 2;
  h.step();
  EXPECT_EQ(h.c.Run, kRunActive);
  EXPECT_EQ(h.w.Seq_IdleWatch, 0);
  h.expect(W{.code = 5}, "RunActive");
  h.w.Seq_Enable = 1;  // requested again
  h.step();
  h.expect(W{.sub = kSqRequest, .code = 3, .pulse = 1}, "back to Request");
  h.cmd = 0;
  h.step();
  h.expect(W{.state = kSeqIdle, .code = 404, .bits = 0, .pulse = 0}, "left");
  EXPECT_EQ(h.w.Seq_DcLim, 1.0e7f);
}

// SeqMode10: an unrequested start trips through RunTrip; Fault publishes the
// limit and re-enables the monitors after the run delay; Reset.
TEST(QtxSeqChart, Mode10UnrequestedStartTripsToFault) {
  SeqHarness h(10);
  h.w.DcDevIdle = 0;
  h.w.Seq_Enable = 1;
  h.w.DcDevLim = 99.0f;
  h.step(4);
  h.expect(W{.state = kSeqMode10, .sub = kSqRequest, .code = 3, .req = 0, .pulse = 1}, "Request");
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqWait, .code = 4}, "Wait");
  EXPECT_EQ(h.w.Seq_Busy, 0);
  h.w.DcDevIdle = 0;
  h.step();
  h.expect(W{.sub = kSqRun, .code = 6, .bits = bit(3) | bit(19), .req = 1, .pulse = 0}, "RunTrip");
  EXPECT_EQ(h.w.Seq_Warn, 1);
  EXPECT_EQ(h.w.Seq_Busy, 1);
  h.step();
  h.expect(W{.sub = kSqFault, .code = 77, .req = 1, .mon = 0}, "Fault");
  EXPECT_EQ(h.w.Seq_Warn, 0);
  EXPECT_EQ(h.w.Seq_DcLim, 99.0f);
  h.step(9);
  h.expect(W{.sub = kSqFault, .mon = 0}, "run delay - 1");
  h.step();
  h.expect(W{.sub = kSqFault, .mon = 1}, "run delay");
  // Reset: bit 3 of the error mask with bit 6 keeps the fault.
  h.w.Seq_CmdBits |= bit(6) | bit(8);
  h.errmsk = 8;
  h.ack = 1;
  h.step();
  h.expect(W{.sub = kSqReset, .code = 88}, "Reset");
  h.step();
  h.expect(W{.sub = kSqFault, .code = 77, .bits = bit(3) | bit(6) | bit(19)}, "kept");
  h.errmsk = 0;
  h.step(2);
  h.expect(W{.sub = kSqIdle, .code = 1, .bits = bit(19)}, "cleared");
}

// SeqMode10's pulse timer and watch trip it as in SeqMode4: an idle device
// after the settle time and count, a request the device does not answer
// after the watch's 220 steps.
TEST(QtxSeqChart, Mode10PulseTimerAndWatchTrip) {
  SeqHarness h(10);
  h.step();  // entry
  h.step(221);
  EXPECT_EQ(h.c.PTmr, kPtCount);
  h.expect(W{.sub = kSqIdle, .code = 1}, "Count");
  h.step();
  h.expect(W{.sub = kSqFault, .code = 77, .bits = bit(0) | bit(19)}, "bit 0 trips");

  SeqHarness g(10);
  g.w.DcDevIdle = 0;
  g.w.Seq_Enable = 1;
  g.step(4);
  g.expect(W{.sub = kSqRequest, .pulse = 1}, "Request");
  g.step(221);
  g.expect(W{.sub = kSqRequest, .bits = bit(19)}, "the watch On");
  EXPECT_EQ(g.c.PWatch, kMonOn);
  g.step();
  g.expect(W{.sub = kSqFault, .code = 77, .bits = bit(1) | bit(19), .pulse = 0}, "bit 1 trips");
}

TEST(QtxSeqChart, Mode10RunsAndSuspends) {
  SeqHarness h(10);
  h.w.DcDevIdle = 0;
  h.w.Seq_Enable = 2;
  h.step(3);
  h.expect(W{.sub = kSqReady, .code = 2}, "Ready");
  h.step();
  h.expect(W{.sub = kSqRun, .code = 5}, "RunActive");
  h.step(9);
  h.expect(W{.code = 5, .mon = 0}, "run delay - 1");
  h.step();
  h.expect(W{.code = 51, .mon = 1}, "run delay");
  h.w.Seq_Enable2 = 2;
  h.step();
  EXPECT_EQ(h.c.Run, kRunSuspend);
  h.expect(W{.code = 9, .mon = 0}, "RunSuspend");
  h.w.Seq_BrGate = 1.0;
  h.step();
  EXPECT_EQ(h.c.Run, kRunBridges);
  h.expect(W{.code = 8}, "RunBridges");
  h.step(10);
  h.expect(W{.code = 81, .mon = 1}, "bridges delay");
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqWait, .code = 4}, "device idle");
}

}  // namespace
