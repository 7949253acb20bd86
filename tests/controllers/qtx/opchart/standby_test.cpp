// Standby's sub-chart run period by period: the low-power and grid-error
// traces, the restart targets, the low-DC-voltage check, the way to the
// start checks and the state timers.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

constexpr uint32_t kLoPwr = 1u << 4;
constexpr uint32_t kGriErr = 1u << 2;
constexpr uint32_t kStbyTun = 1u << 6;

// The standby event in the next period, numbered 0 in the trace.
void standby_event(Rig& r, uint32_t err) {
  r.edit_w([&](QtxOpChartWork& w) { w.ErrWord = err; });
  r.now = -1;
  r.trace.clear();
  r.last_line.clear();
  r.period(1);
}

uint32_t stby_sub(const Rig& r) { return (r.w().OpChartStt >> kOpFldStby.shift) & 15u; }

TEST(QtxOpStandby, LowPowerFromGriFeedWaitsForTheDcLinkAndResumesFeeding) {
  FeedRig r;
  r.feed(3);
  stby_settings(r);
  standby_event(r, kLoPwr);
  r.run_to(7999);
  EXPECT_EQ(r.w().DcVolRstLim, 0.0f);
  r.period();
  // 2 x the 10 V base rise at a mean power of -5 kW.
  EXPECT_EQ(r.w().DcVolRstLim, 720.0f);
  r.run_to(8999);
  r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 0; });
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 720.5f; });
  r.period();
  EXPECT_EQ(r.w().RstWaitOut, 1);
  EXPECT_EQ(r.o().RstPermit, 1);
  r.run_to(9300);
  const Trace want = {"t=0 14/8 14 104", "t=8000 14/3 14 105", "t=9000 14/5 14 109", "t=9250 9/4 7 97"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().RstWaitOut, 0);
  EXPECT_EQ(r.o().OpStartFlg, 0);
  EXPECT_EQ(r.o().PrtLatchRls, 1);
  EXPECT_EQ(r.o().OpSttHist1, 14);
}

TEST(QtxOpStandby, HeldGridErrorAlternatesLatchAndLatchHold) {
  Rig r;
  r.to_stop();
  stby_settings(r);
  standby_event(r, kGriErr);
  r.edit_x([](QtxOpChartExt& x) { x.FltWord = 1u << 3; });
  r.run_to(220);
  const Trace want = {"t=0 14/7 14 103", "t=3 14/4 14 108", "t=103 14/7 14 103", "t=106 14/4 14 108",
                      "t=206 14/7 14 103", "t=209 14/4 14 108"};
  EXPECT_EQ(r.trace, want);
  // The fault word set after the entry was accumulated while in Latch and
  // cleared again by the refresh on leaving it.
  EXPECT_EQ(r.o().ErrOutE & kGriErr, kGriErr);
}

// The restart from RstWait: StartMod 1 takes a new DC charge, otherwise
// the state before Standby decides.
TEST(QtxOpStandby, RestartTargetByStartModeAndTheStateLeft) {
  struct Case {
    uint16_t start_mod;
    int32_t hist1;
    uint16_t dc_rst;
    uint32_t top;
    int stt, code;
  } cases[] = {
      {1, 7, 0, kOpConnect, 5, 89},  {2, 10, 0, kOpFeedHold, 10, -1}, {2, 11, 0, kOpFeedAlt, 11, -1},
      {2, 29, 0, kOpFeedAlt, 11, -1}, {2, 7, 1, kOpFeedAlt, 11, -1},  {2, 7, 0, kOpGriFeed, 7, 97},
      {2, 24, 0, kOpGriFeed, 7, 97},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    stby_settings(r);
    r.in.OpCmd = 3;
    standby_event(r, 0);
    // No cause left, the permission not yet back: RstWait in the event's
    // period.
    ASSERT_EQ(stby_sub(r), kStbyRstWait) << k.hist1;
    r.edit_w([&](QtxOpChartWork& w) {
      w.OpOut.StartMod = k.start_mod;
      w.OpOut.OpSttHist1 = k.hist1;
      w.DcRstFlg = k.dc_rst;
    });
    r.run_to(249);
    ASSERT_EQ(r.top(), kOpStandby) << k.hist1;
    r.period();
    EXPECT_EQ(r.top(), k.top) << k.start_mod << " " << k.hist1 << " " << k.dc_rst;
    EXPECT_EQ(r.o().OpStt, k.stt) << k.hist1;
    if (k.code >= 0) {
      EXPECT_EQ(r.o().OpSttCode, k.code) << k.hist1;
    }
    EXPECT_EQ(stby_sub(r), 0u);
  }
}

// The low-DC-voltage check in StbyErrWait (the DC link at 500 V, below the
// AC peak + 20 V): the start checks under most commands, a DC restart under
// 17 only at a clearly negative mean power, nothing under 19.
TEST(QtxOpStandby, LowDcLinkInStbyErrWait) {
  struct Case {
    int32_t cmd;
    float pwr;
    uint32_t stop_cause;
    uint32_t top;
    int code;
    uint16_t retry, dc_rst, start_mod;
  } cases[] = {
      {2, -5.0f, 0, kOpStartChk, 84, 1, 0, 1},   {2, -5.0f, 5, kOpStartChk, 84, 0, 0, 1},
      {17, -5.0f, 0, kOpStandby, 109, 0, 0, 2},  {17, -20.0f, 0, kOpStandby, 109, 1, 1, 1},
      {4, -5.0f, 0, kOpStandby, 109, 1, 1, 1},   {19, -20.0f, 0, kOpStandby, 109, 0, 0, 2},
      {18, -5.0f, 0, kOpStandby, 106, 0, 0, 2},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    stby_settings(r);
    r.in.OpCmd = k.cmd;
    r.edit_t2([&](QtxT2ToT1& t2) {
      t2.DcVol = 500.0f;
      t2.PwrAvg3s = k.pwr;
    });
    r.edit_w([&](QtxOpChartWork& w) { w.StopCause = k.stop_cause; });
    standby_event(r, 0);
    EXPECT_EQ(r.top(), k.top) << k.cmd << " " << k.pwr;
    EXPECT_EQ(r.o().OpSttCode, k.code) << k.cmd << " " << k.pwr;
    EXPECT_EQ(r.w().RetryReq, k.retry) << k.cmd;
    EXPECT_EQ(r.o().RetryEna, k.retry) << k.cmd;
    EXPECT_EQ(r.w().DcRstFlg, k.dc_rst) << k.cmd;
    EXPECT_EQ(r.o().StartMod, k.start_mod) << k.cmd;
    if (k.top == kOpStartChk) {
      EXPECT_EQ(r.o().RstPermit, 0);
      EXPECT_EQ(r.sub().StartChkStt, kChkStart);
    }
  }
}

TEST(QtxOpStandby, DcRestartUnderCommand17GoesThroughConnect) {
  Rig r;
  r.to_stop();
  stby_settings(r);
  r.in.OpCmd = 17;
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.DcVol = 500.0f;
    t2.PwrAvg3s = -20.0f;
  });
  standby_event(r, 0);
  r.run_to(260);
  const Trace want = {"t=0 14/5 14 109", "t=250 18/5 5 89"};
  EXPECT_EQ(r.trace, want);
}

TEST(QtxOpStandby, TunableStopInRstWaitReturnsToTheStartChecks) {
  Rig r;
  r.to_stop();
  stby_settings(r);
  r.in.OpCmd = 3;
  standby_event(r, 0);
  r.run_to(99);
  r.edit_w([](QtxOpChartWork& w) { w.ErrWord = kStbyTun; });
  r.period();
  EXPECT_EQ(r.w().RstWaitFlg, 0);
  EXPECT_EQ(r.w().RstWaitOut, 0);
  EXPECT_EQ(r.o().OpStartFlg, 0);
  EXPECT_EQ(r.o().RstPermit, 0);
  r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 0; });
  r.run_to(115);
  const Trace want = {"t=0 14/5 14 109", "t=100 14/6 14 107", "t=110 2/3 4 84"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.o().PrtLatchRls, 1);
}

// Bit 6 leads into ErrStop from every sub-state, ErrStop itself included
// (which restarts its timer), with the source's exit action.
TEST(QtxOpStandby, TunableStopFromEverySubState) {
  for (uint32_t sub = 1; sub <= 8; ++sub) {
    Rig r;
    r.to_stop();
    stby_settings(r);
    standby_event(r, kGriErr);
    r.edit_w([&](QtxOpChartWork& w) {
      w.OpChartStt = (w.OpChartStt & ~(15u << kOpFldStby.shift)) | (sub << kOpFldStby.shift);
      w.OpSubTm = 50;
      w.DcVolRiseStep = 30.0f;
      w.RstWaitOut = 1;
      w.ErrWord = kStbyTun;
    });
    r.period();
    EXPECT_EQ(stby_sub(r), kStbyErrStop) << sub;
    EXPECT_EQ(r.o().OpSttCode, 107) << sub;
    EXPECT_EQ(r.w().OpSubTm, 0u) << sub;
    EXPECT_EQ(r.w().DcVolRstLim, sub == kStbyDcDrop ? 730.0f : 0.0f) << sub;
    EXPECT_EQ(r.w().RstWaitOut, sub == kStbyRstWait ? 0 : 1) << sub;
  }
}

TEST(QtxOpStandby, StateTimerActions) {
  Rig r;
  r.to_stop();
  stby_settings(r);
  standby_event(r, kGriErr);
  r.edit_w([](QtxOpChartWork& w) {
    w.OpOut.Pld_ModAct = w.OpOut.Aid_ModAct = 0;
    w.OpOut.GriFeedFlg = 1;
    w.OpOut.FeedSubMod = 6;
  });
  r.run_to(9);
  EXPECT_EQ(r.o().Pld_ModAct, 0u);
  r.period();
  EXPECT_EQ(r.o().Pld_ModAct, 2u);
  EXPECT_EQ(r.o().Aid_ModAct, 2u);
  r.edit_w([](QtxOpChartWork& w) { w.OpSttTm = 9998; });
  r.period();
  EXPECT_EQ(r.o().GriFeedFlg, 1);
  r.period();
  EXPECT_EQ(r.o().GriFeedFlg, 0);
  r.edit_w([](QtxOpChartWork& w) { w.OpSttTm = 899998; });
  r.period();
  EXPECT_EQ(r.o().FeedSubMod, 6u);
  r.period();
  EXPECT_EQ(r.o().FeedSubMod, 1u);
  r.edit_w([](QtxOpChartWork& w) { w.OpOut.FeedSubMod = 6; });
  r.period();
  EXPECT_EQ(r.o().FeedSubMod, 1u) << "every later period";
}

// The start-check request with StartMod 2 takes effect from 20 ms on.
TEST(QtxOpStandby, StartCheckRequestAfter20ms) {
  Rig r;
  r.to_stop();
  stby_settings(r);
  r.edit_t2([](QtxT2ToT1& t2) { t2.StbyChkReq = 1; });
  standby_event(r, kGriErr);
  r.run_to(25);
  const Trace want = {"t=0 14/7 14 103", "t=3 14/4 14 108", "t=20 2/3 4 84"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.o().StartMod, 1);
}

}  // namespace
}  // namespace korva::qtxop
