// The sequence chart's states SeqMode5, SeqMode6, SeqMode2, SeqMode3,
// SeqMode7 and SeqMode1 stepped through their sequences, and one row per
// transition of every sequence table, with the priority rows where two
// guards hold at once.
#include <gtest/gtest.h>

#include "seq_chart_harness.hpp"

namespace {

using namespace korva;
using korva::qtxtest::SeqHarness;
using W = SeqHarness::Want;
using korva::qtxtest::bit;

// One harness carries the whole walk from Idle through RunActive, RunSuspend and RunBridges to
// Fault, so every expectation depends on the inputs left set by the lines above it. Moving or
// dropping a step shifts all later counts.
TEST(QtxSeqModes, Mode5RunsAtOnceAndTripsOnTheDeviceFault) {
  SeqHarness h(5);
  h.w.Seq_Enable = 1;
  h.w.DcDevLim = 42.5f;
  // Two steps bring the chart to Idle although Seq_Enable is already 1; Run cannot come before the
  // third.
  h.step(2);
  h.expect(W{.state = kSeqMode5, .sub = kSqIdle, .code = 1}, "Idle");
  EXPECT_EQ(h.w.Seq_DcLim, 42.5f);
  h.step();
  h.expect(W{.sub = kSqRun, .code = 5}, "RunActive");
  // The delay counts from the step that entered RunActive: nine further steps leave code 5, and
  // the tenth gives code 51 and enables the monitors in the same step. RunBridges shows the same
  // pattern below with 8 and 81.
  h.step(9);
  h.expect(W{.code = 5, .mon = 0}, "run delay - 1");
  h.step();
  h.expect(W{.code = 51, .mon = 1}, "run delay");
  h.w.Seq_Enable2 = 2;
  h.step();
  EXPECT_EQ(h.c.Run, kRunSuspend);
  h.expect(W{.code = 9, .bits = bit(19), .mon = 0}, "RunSuspend");
  h.w.Seq_BrGate = 1.0;
  h.step();
  h.expect(W{.code = 8}, "RunBridges");
  // Taking the suspend request away has no effect in RunBridges. The ten steps are its own delay,
  // counted from its entry, because the suspension had switched the monitors off.
  h.w.Seq_Enable2 = 0;
  h.step(10);
  EXPECT_EQ(h.c.Run, kRunBridges) << "RunBridges stays";
  h.expect(W{.code = 81, .mon = 1}, "bridges delay");
  h.w.DcDevFlt = 1;
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3, .bits = bit(5) | bit(19)}, "the fault trips in its step");
  // While SeqMode5 is active Seq_DcLim follows DcDevLim (42.5 here); once the command leaves the
  // state it goes to 1.0e7.
  h.cmd = 0;
  h.step();
  EXPECT_EQ(h.w.Seq_DcLim, 1.0e7f);
}

// SeqMode5's bit-7 monitor tests its condition whatever Seq_Enable is.
TEST(QtxSeqModes, Mode5Bit7FollowsTheStatus) {
  SeqHarness h(5);
  h.w.Seq_Enable = 1;
  // 13 steps are 2 to Idle, 1 into Run and 10 of run delay. This is an ASSERT because the counts
  // below start from enabled monitors.
  h.step(13);
  ASSERT_EQ(h.w.Seq_MonEna, 1);
  // Bit 13 stays set to the end of the test, so bit 0 alone decides whether the condition holds.
  h.w.DcDevSta = bit(13) | bit(0);
  h.step(30);
  EXPECT_EQ(h.w.Seq_Req, 0);
  h.step();  // Seq_Tmr4 reaches 30
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(7));
  EXPECT_EQ(h.w.Seq_Req, 0);
  // The request lags its bit: bit 7 appears on the 31st step of the condition and Seq_Req becomes
  // 2 on the 32nd. When the condition ends, both drop in one step without a delay.
  h.step();
  EXPECT_EQ(h.w.Seq_Req, 2);
  h.w.DcDevSta = bit(13);
  h.step();
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(7));
  EXPECT_EQ(h.w.Seq_Req, 0);
}

TEST(QtxSeqModes, Mode6VoltageHysteresisTrips) {
  SeqHarness h(6);
  h.step();
  // The limit itself must not count. 300 steps outlast the 200-step delay, so a comparison that
  // let 1000.0 through would show up as Pending or On.
  h.w.DcVol1 = 1000.0f;
  h.step(300);
  EXPECT_EQ(h.c.Mon[6], kMonOff) << "1000.0 V does not arm";
  h.w.DcVol1 = 1000.1f;
  h.step();
  EXPECT_EQ(h.c.Mon[6], kMonPending);
  // Arming needs more than 1000 V, but falling back needs both voltages below 990 V. With 500 and
  // 995 the monitor stays Pending and its count goes on.
  h.w.DcVol1 = 500.0f;
  h.w.DcVol2 = 995.0f;  // one voltage not below 990 keeps it
  h.step(199);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(12));
  h.step();
  h.expect(W{.sub = kSqIdle, .bits = bit(12) | bit(19)}, "On after 200 steps");
  // Bit 12 alone does not trip, as the chart was still in Idle with it. Bit 15 follows one step
  // later and causes the Fault, which also raises both check outputs.
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3, .bits = bit(12) | bit(15) | bit(19)}, "bit 15 trips");
  EXPECT_EQ(h.w.Seq_ChkReq, 1);
  EXPECT_EQ(h.w.Seq_ChkEna, 1);
  // Now 500 and 989 are both below 990, so bit 12 falls at once, while bit 15 does not follow it
  // down.
  h.w.DcVol2 = 989.0f;
  h.step();
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(12));
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(15)) << "set in On, kept";
}

TEST(QtxSeqModes, Mode6ArmsTheCheckMonitors) {
  SeqHarness h(6);
  h.w.Seq_Enable = 1;
  h.step(3);
  h.expect(W{.sub = kSqRun, .code = 5}, "Run");
  h.step();
  h.expect(W{.sub = kSqArming, .code = 5}, "Arming");
  // Both counts start at the entry into Arming: the request rises on step 100 and the enable 20
  // steps later, on step 120.
  h.step(99);
  EXPECT_EQ(h.w.Seq_ChkReq, 0);
  h.step();
  EXPECT_EQ(h.w.Seq_ChkReq, 1) << "100 steps";
  h.step(19);
  EXPECT_EQ(h.w.Seq_ChkEna, 0);
  h.step();
  EXPECT_EQ(h.w.Seq_ChkEna, 1) << "120 steps";
  // Seq_Enable 2 leads from Arming back to Run. Both publish step code 5, so only the sub-state
  // tells them apart.
  h.w.Seq_Enable = 2;
  h.step();
  h.expect(W{.sub = kSqRun, .code = 5}, "Run again");
  // The request outlives Arming: it is still 1 four steps after the return to Run and falls on the
  // fifth.
  h.step(4);
  EXPECT_EQ(h.w.Seq_ChkReq, 1);
  h.step();
  EXPECT_EQ(h.w.Seq_ChkReq, 0) << "cleared once the counter reaches 5";
  // The check input A: On 30 steps after Pending, bit 13 from the next
  // step, and the trip in that step.
  h.w.DcDevChkA = 1;
  // One step to Pending and 30 more to On make 31 steps without the bit; the 32nd sets bit 13 and
  // enters Fault together.
  h.step(31);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(13));
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3}, "bit 13 trips");
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(13));
}

// Start and Run read Seq_Enable differently: Start is left for 1 but not for 2, whereas Run is
// kept by 2 as well. The value is therefore switched twice in this test.
TEST(QtxSeqModes, Mode2FollowsTheIdleFlag) {
  SeqHarness h(2);
  h.w.Seq_Enable = 2;
  h.step(5);
  h.expect(W{.state = kSeqMode2, .sub = kSqStart, .code = 0}, "2 keeps Start");
  h.w.Seq_Enable = 1;
  // 50 steps are far beyond the 10-step run delay, so this also shows that the monitors do not
  // come on by time alone in Idle.
  h.step(50);
  h.expect(W{.sub = kSqIdle, .code = 1, .mon = 0}, "the device idle keeps Idle");
  h.w.DcDevIdle = 0;
  h.step();
  h.expect(W{.sub = kSqRun, .code = 2}, "Run");
  h.step(9);
  h.expect(W{.mon = 0}, "run delay - 1");
  h.step();
  h.expect(W{.mon = 1}, "run delay");
  // Bit 4 went Pending in the Run step; On 50 steps later, request 1 after.
  h.step(39);
  EXPECT_FALSE(h.w.Seq_CmdBits & bit(4));
  // Counted from the Run step, 9 + 1 + 39 = 49 steps leave bit 4 clear, the 50th sets it and the
  // 51st raises the request.
  h.step();
  EXPECT_TRUE(h.w.Seq_CmdBits & bit(4));
  EXPECT_EQ(h.w.Seq_Req, 0);
  h.step();
  EXPECT_EQ(h.w.Seq_Req, 1);
  h.w.Seq_Enable = 2;  // any non-zero value keeps Run
  h.step();
  h.expect(W{.sub = kSqRun}, "kept");
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqIdle, .code = 1, .req = 0, .mon = 0}, "back to Idle");
}

// SeqMode2's Fault: the monitors come back after the run delay only while
// the device runs (DcDevIdle 0), which also publishes the limit.
TEST(QtxSeqModes, Mode2FaultMonitorsOnlyWhileTheDeviceRuns) {
  SeqHarness h(2);
  h.w.Seq_Enable = 1;
  h.w.DcDevLim = 77.0f;
  h.step(2);
  h.w.DcDevFlt = 1;
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3, .bits = bit(5) | bit(19)}, "the fault trips");
  // Twice the run delay passes in Fault, so only the idle flag can still be holding the monitors
  // back.
  h.step(20);
  h.expect(W{.sub = kSqFault, .mon = 0}, "device idle: no monitors");
  EXPECT_EQ(h.w.Seq_DcLim, 1.0e7f);
  h.w.DcDevIdle = 0;
  // The delay has already run out, so a single step with the flag at 0 is enough for both the
  // monitors and the limit.
  h.step();
  h.expect(W{.sub = kSqFault, .mon = 1}, "device running");
  EXPECT_EQ(h.w.Seq_DcLim, 77.0f);
}

TEST(QtxSeqModes, Mode3PulseWatchTripsAStepLater) {
  SeqHarness h(3);
  // The flag at 0 serves twice: it leads Idle on to Ready, and afterwards it keeps Request
  // unconfirmed so that the pulse watch can run out.
  h.w.DcDevIdle = 0;
  h.w.Seq_Enable = 1;
  h.step(4);
  h.expect(W{.state = kSeqMode3, .sub = kSqRequest, .code = 3, .pulse = 1}, "Request");
  h.step(219);
  EXPECT_EQ(h.c.PWatch, kMonPending);
  EXPECT_EQ(h.c.PTmr, kPtBlocked);
  h.step();
  EXPECT_EQ(h.c.PWatch, kMonOn) << "220 steps after Request";
  h.step();
  h.expect(W{.sub = kSqRequest, .bits = bit(1)}, "bit 1");
  // Counted from Request, the watch is On at step 220, bit 1 comes at 221 and Fault at 222. The
  // device fault in SeqMode5, by contrast, trips in the step that sets its bit.
  h.step();
  h.expect(W{.sub = kSqFault, .code = 6, .pulse = 0}, "trips the step after");
}

TEST(QtxSeqModes, Mode3ConfirmedAlarmAndReset) {
  SeqHarness h(3);
  h.w.DcDevIdle = 0;
  h.w.Seq_Enable = 1;
  h.step(4);
  // The flag going to 1 confirms the request; its return to 0 in Confirmed is what raises the
  // alarm.
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqConfirmed, .code = 4}, "Confirmed");
  EXPECT_EQ(h.w.Seq_Busy, 0);
  h.w.DcDevIdle = 0;
  h.step();
  h.expect(W{.sub = kSqAlarm, .code = 5, .bits = bit(3), .req = 1, .pulse = 0}, "Alarm");
  EXPECT_EQ(h.w.Seq_Warn, 1);
  EXPECT_EQ(h.w.Seq_Busy, 1);
  h.step();
  h.expect(W{.sub = kSqFault, .code = 6, .req = 1}, "Fault");
  EXPECT_EQ(h.w.Seq_Warn, 0);
  // The acknowledge stays at 1 from here on, so the chart goes from Fault to Reset again without a
  // new one.
  h.ack = 1;
  h.errmsk = 1;
  h.step();
  h.expect(W{.sub = kSqReset, .code = 7}, "Reset");
  h.step();
  h.expect(W{.sub = kSqFault, .code = 6, .bits = bit(3)}, "mask bit 0 keeps the alarm");
  h.errmsk = 0;
  // The first step goes from Fault to Reset on the standing acknowledge, the second from Reset to
  // Idle, since the mask no longer holds the alarm.
  h.step(2);
  h.expect(W{.sub = kSqIdle, .code = 1, .bits = 0}, "cleared");
  h.cmd = 4;
  h.step();
  h.expect(W{.state = kSeqMode4, .pulse = 0}, "left");
}

TEST(QtxSeqModes, Mode7ChecksAndTripsAgainAfterTheReset) {
  SeqHarness h(7);
  h.w.Seq_Enable = 1;
  h.step(3);
  h.expect(W{.state = kSeqMode7, .sub = kSqArming, .code = 5}, "Arming");
  // SeqMode7 requests the check on entering Arming and enables it 20 steps later, where SeqMode6
  // waits 100 and 120 steps.
  EXPECT_EQ(h.w.Seq_ChkReq, 1);
  h.step(19);
  EXPECT_EQ(h.w.Seq_ChkEna, 0);
  h.step();
  EXPECT_EQ(h.w.Seq_ChkEna, 1) << "20 steps";
  h.w.DcDevChkA = 1;
  h.step(31);
  h.expect(W{.sub = kSqArming, .bits = 0}, "On, bit not yet set");
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3, .bits = bit(13)}, "bit 13 trips in its step");
  h.ack = 1;
  h.step();
  h.expect(W{.sub = kSqReset, .code = 4}, "Reset");
  h.step();
  h.expect(W{.sub = kSqIdle, .code = 1, .bits = 0}, "Reset cleared after the monitor ran");
  // DcDevChkA is still 1, so the monitor never left On. Reset clears the bit for one step only,
  // and the trip wins over arming again.
  h.step();
  h.expect(W{.sub = kSqFault, .code = 3, .bits = bit(13)}, "the monitor, still On, trips it again");
  // Seq_Enable 2 does not arm.
  SeqHarness g(7);
  g.w.Seq_Enable = 2;
  g.step(10);
  g.expect(W{.sub = kSqIdle, .code = 1}, "2 stays in Idle");
}

TEST(QtxSeqModes, Mode1AlertsOnlyAfterItWasEnabled) {
  SeqHarness h(1);
  h.w.DcDevIdle = 0;
  h.step(5);
  h.expect(W{.state = kSeqMode1, .sub = kSqWaiting, .code = 0, .bits = 0}, "Waiting ignores the flag");
  EXPECT_EQ(h.w.Seq_Busy, 1);
  h.w.Seq_Enable = 1;
  // The device fault sets bit 5 here without a trip: the chart still goes to Quiet in this step.
  h.w.DcDevFlt = 1;
  h.step();
  h.expect(W{.sub = kSqQuiet, .code = 1, .bits = bit(5)}, "Quiet");
  EXPECT_EQ(h.w.Seq_Busy, 0);
  // The idle flag has been 0 all along, so Alert comes on the first step after Quiet was reached.
  h.w.DcDevFlt = 0;
  h.step();
  h.expect(W{.sub = kSqAlert, .code = 2, .bits = bit(3), .req = 1}, "Alert");
  EXPECT_EQ(h.w.Seq_Warn, 1);
  h.w.DcDevIdle = 1;
  h.step();
  h.expect(W{.sub = kSqQuiet, .code = 1, .bits = 0, .req = 0}, "back to Quiet");
  // Alert is entered once more so that the change to SeqMode6 has a raised request and warning to
  // clear.
  h.w.DcDevIdle = 0;
  h.step();
  h.cmd = 6;
  h.step();
  h.expect(W{.state = kSeqMode6, .bits = bit(19), .req = 0}, "left from Alert");
  EXPECT_EQ(h.w.Seq_Warn, 0);
  EXPECT_EQ(h.w.Seq_Busy, 1);
}

// One row per transition: the chart placed in a sub-state, the inputs set,
// one step; the sub-state, run state and step code after it.
struct TRow {
  const char* name;
  int32_t cmd;
  uint8_t sub, run;
  // Seq_Enable, Seq_Enable2 and Seq_Hold for the tested step.
  uint16_t ena, ena2, hold;
  // 1 is the bypass in the rows below; 2 stands for no bypass.
  int32_t bypass;
  uint8_t idle;
  double gate;
  uint8_t opst;
  uint16_t ack;
  // Decides in Reset which bits keep the fault: with 8, bit 6 leads back to Fault in SeqMode4,
  // while with 0 it is cleared.
  int32_t errmsk;
  uint32_t bits;
  uint32_t tmr;  // every sequence counter before the step's advance
  uint8_t want_sub, want_run;
  int want_code;  // -1: not checked
};

void run_row(const TRow& r) {
  SCOPED_TRACE(r.name);
  SeqHarness h(r.cmd);
  // The chart must enter the state of cmd before the sub-state is written, so that the second step
  // starts from the row's sub and run.
  h.step();
  h.c.Sub = r.sub;
  h.c.Run = r.run;
  // These sub-states are normally reached by a trip; placing the chart there skips it, so the
  // latch is set by hand.
  if (r.sub == kSqFault || r.sub == kSqReset) h.w.Seq_TripLatch = 1;
  h.w.Seq_Enable = r.ena;
  h.w.Seq_Enable2 = r.ena2;
  h.w.Seq_Hold = r.hold;
  h.w.Seq_BypassEna = r.bypass;
  h.w.DcDevIdle = r.idle;
  h.w.Seq_BrGate = r.gate;
  h.opst29 = r.opst;
  h.ack = r.ack;
  h.errmsk = r.errmsk;
  h.w.Seq_CmdBits = r.bits;
  // No row wants a negative code, so a transition that fails to write its step code cannot pass on
  // a leftover value.
  h.w.Seq_StepCode = -7;
  // All four counters get the same value, so a row need not know which one its delay uses.
  for (uint32_t* t : {&h.w.Seq_Tmr1, &h.w.Seq_Tmr2, &h.w.Seq_Tmr3, &h.w.Seq_Tmr4}) *t = r.tmr;
  h.step();
  EXPECT_EQ(h.c.Sub, r.want_sub);
  EXPECT_EQ(h.c.Run, r.want_run);
  if (r.want_code >= 0) {
    EXPECT_EQ(h.w.Seq_StepCode, r.want_code);
  }
}

constexpr uint8_t St = kSqStart, Id = kSqIdle, Rd = kSqReady, Rq = kSqRequest, Wt = kSqWait, Ms = kSqMeasure,
                  Rn = kSqRun, Ft = kSqFault, Rs = kSqReset, Ar = kSqArming, Cf = kSqConfirmed, Al = kSqAlarm;
// Mind the case: RS is the run state kRunStart, Rs above is the sub-state kSqReset. Outside Run
// the rows give the run state as 0.
constexpr uint8_t RS = kRunStart, RA = kRunActive, RB = kRunBridges, RU = kRunSuspend, RT = kRunTrip;

// Priority rows set two guards at once. "Measure start" and "Measure bypass wins over start"
// differ only in the bypass, 2 or 1, and end in RunStart or Wait. SeqMode10 rows show where it
// departs from SeqMode4, such as a start that leads to RunTrip and then Fault.
TEST(QtxSeqModes, TransitionsOfSeqMode4AndSeqMode10) {
  const TRow rows[] = {
      // name, cmd, sub, run, ena, ena2, hold, bypass, idle, gate, opst, ack, errmsk, bits, tmr, want
      {"4 Start to Idle", 4, St, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Idle stays", 4, Id, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, -1},
      {"4 Idle to Ready", 4, Id, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rd, 0, 2},
      {"4 Ready: 2 wins over the bypass", 4, Rd, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"4 Ready requested", 4, Rd, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"4 Ready held stays", 4, Rd, 0, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, Rd, 0, -1},
      {"4 Ready released", 4, Rd, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Ready bypass", 4, Rd, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Request: idle wins over release", 4, Rq, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Wt, 0, 4},
      {"4 Request released", 4, Rq, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Wait: start wins over release", 4, Wt, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rn, RS, 6},
      {"4 Wait released", 4, Wt, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Wait to Measure", 4, Wt, 0, 1, 0, 0, 2, 1, 0.0, 1, 0, 0, 0, 0, Ms, 0, 7},
      {"4 Wait, bridges ready", 4, Wt, 0, 1, 0, 0, 2, 1, 1.0, 1, 0, 0, 0, 0, Wt, 0, -1},
      {"4 Measure bypass wins over start", 4, Ms, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, Wt, 0, 4},
      {"4 Measure ended by the gate", 4, Ms, 0, 1, 0, 0, 2, 1, 1.0, 1, 0, 0, 0, 0, Wt, 0, 4},
      {"4 Measure held keeps", 4, Ms, 0, 0, 0, 1, 2, 1, 1.0, 0, 0, 0, 0, 0, Ms, 0, -1},
      {"4 Measure start", 4, Ms, 0, 1, 0, 1, 2, 0, 0, 1, 0, 0, 0, 0, Rn, RS, 6},
      {"4 Run: idle wins over release", 4, Rn, RA, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Wt, 0, 4},
      {"4 Run released", 4, Rn, RA, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 RunStart to RunActive", 4, Rn, RS, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"4 RunStart delay", 4, Rn, RS, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 10, Rn, RS, 61},
      {"4 RunActive: request wins over suspend", 4, Rn, RA, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"4 RunActive suspend", 4, Rn, RA, 2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rn, RU, 9},
      {"4 RunActive delay", 4, Rn, RA, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 10, Rn, RA, 51},
      {"4 RunBridges request", 4, Rn, RB, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"4 RunBridges delay", 4, Rn, RB, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 10, Rn, RB, 81},
      {"4 RunSuspend request", 4, Rn, RU, 1, 2, 0, 2, 0, 1.0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"4 RunSuspend: gate wins over resume", 4, Rn, RU, 2, 0, 0, 2, 0, 1.0, 0, 0, 0, 0, 0, Rn, RB, 8},
      {"4 RunSuspend resumes", 4, Rn, RU, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"4 Fault: ack wins over release", 4, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, Rs, 0, 88},
      {"4 Fault stays", 4, Ft, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Ft, 0, -1},
      {"4 Fault released by 2", 4, Ft, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"4 Reset to Idle", 4, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, bit(6), 0, Id, 0, 1},
      {"4 Reset keeps the fault", 4, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 8, bit(6), 0, Ft, 0, 77},
      {"4 trip wins over every row", 4, Rd, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, bit(16), 0, Ft, 0, 77},
      {"10 Wait start trips", 10, Wt, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, Rn, RT, 6},
      {"10 Measure start trips", 10, Ms, 0, 1, 0, 1, 2, 0, 0, 1, 0, 0, 0, 0, Rn, RT, 6},
      {"10 RunTrip to Fault", 10, Rn, RT, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Ft, 0, 77},
      {"10 RunActive request", 10, Rn, RA, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"10 Fault released by the bypass", 10, Ft, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"10 Reset clears bit 3 too", 10, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, bit(3) | bit(6), 0, Id, 0, 1},
  };
  // The checks are EXPECTs under a trace with the row's name, so a failing row is named and the
  // rest still run.
  for (const TRow& r : rows) run_row(r);
}

// Step codes belong to the state, not the sub-state: Fault is 3 in SeqMode5, 6, 2 and 7 but 6 in
// SeqMode3, and 77 in the table above. The mask differs too: 8 keeps bit 6 in SeqMode5 and
// SeqMode2, but SeqMode7 clears it.
TEST(QtxSeqModes, TransitionsOfTheSmallerStates) {
  const TRow rows[] = {
      // name, cmd, sub, run, ena, ena2, hold, bypass, idle, gate, opst, ack, errmsk, bits, tmr, want
      {"5 Idle runs on 2", 5, Id, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"5 Idle stays on 0", 5, Id, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, -1},
      {"5 Run released", 5, Rn, RA, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"5 RunSuspend: gate wins", 5, Rn, RU, 1, 0, 0, 2, 1, 1.0, 0, 0, 0, 0, 0, Rn, RB, 8},
      {"5 RunActive takes no request", 5, Rn, RA, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Rn, RA, -1},
      {"5 Fault: ack wins", 5, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, Rs, 0, 4},
      {"5 Fault released", 5, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"5 Reset keeps the fault", 5, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 8, bit(6), 0, Ft, 0, 3},
      {"6 Idle runs", 6, Id, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"6 Run: bit 12 arms", 6, Rn, RA, 2, 0, 0, 2, 1, 0, 0, 0, 0, bit(12), 0, Ar, 0, 5},
      {"6 Run released", 6, Rn, RA, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"6 Arming: bit 12 blocks the run", 6, Ar, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, bit(12), 0, Ar, 0, -1},
      {"6 Arming runs", 6, Ar, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Rn, RA, 5},
      {"6 Arming released", 6, Ar, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"6 Fault: ack wins", 6, Ft, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, Rs, 0, 4},
      {"6 Fault stays", 6, Ft, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Ft, 0, -1},
      {"6 Reset to Idle", 6, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, bit(15), 0, Id, 0, 1},
      {"2 Start stays on 2", 2, St, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, St, 0, -1},
      {"2 Start to Idle", 2, St, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"2 Idle to Run", 2, Id, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rn, 0, 2},
      {"2 Run ends with the flag", 2, Rn, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"2 Run released", 2, Rn, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"2 Fault: ack wins", 2, Ft, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, Rs, 0, 4},
      {"2 Fault released", 2, Ft, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"2 Reset keeps the fault", 2, Rs, 0, 1, 0, 0, 2, 0, 0, 0, 0, 8, bit(6), 0, Ft, 0, 3},
      {"3 Idle to Ready", 3, Id, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rd, 0, 2},
      {"3 Ready: request", 3, Rd, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Rq, 0, 3},
      {"3 Ready released by the bypass", 3, Rd, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"3 Ready held stays", 3, Rd, 0, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, Rd, 0, -1},
      {"3 Request: idle wins over release", 3, Rq, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Cf, 0, 4},
      {"3 Request released", 3, Rq, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"3 Confirmed: alarm wins over release", 3, Cf, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, Al, 0, 5},
      {"3 Confirmed released", 3, Cf, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"3 Alarm to Fault", 3, Al, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Ft, 0, 6},
      {"3 Fault: ack wins", 3, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, Rs, 0, 7},
      {"3 Fault released", 3, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"3 Reset: mask bit 3 does not keep it", 3, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 8, bit(3), 0, Id, 0, 1},
      {"7 Idle arms on 1", 7, Id, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Ar, 0, 5},
      {"7 Arming released", 7, Ar, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"7 Fault: ack wins", 7, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, Rs, 0, 4},
      {"7 Fault stays", 7, Ft, 0, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Ft, 0, -1},
      {"7 Fault released", 7, Ft, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, Id, 0, 1},
      {"7 Reset ignores the mask", 7, Rs, 0, 1, 0, 0, 2, 1, 0, 0, 0, 8, bit(6) | bit(13), 0, Id, 0, 1},
  };
  for (const TRow& r : rows) run_row(r);
}

}  // namespace
