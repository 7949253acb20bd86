// The AC start run period by period: GriWait, StartChk, Connect and
// Connected up to feeding; the traces are hand-derived from the timers of
// each state.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

// A rig in Stop at t=24 with the settings of a 565 V AC peak, stacks and
// link charged, both loops locked.
struct StartRig : Rig {
  int ok_periods = 0;      // periods with StartChkOk set
  bool close_bit = true;   // SupvWordA bit 3, 50 periods after StartChkOk
  bool codes2 = true;      // stack codes 2 once Connected
  StartRig() {
    to_stop();
    now = 24;
    trace.clear();
    last_line.clear();
    in.StkChaFac = 0.7f;
    in.DcVolMarg = 100.0f;
    in.FeedAltWaitTm = 2000;
    in.RstRdyDly = 250;
    in.SupvWordA = 1u << 4;
    edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
    stacks(600.0f);
    edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
    edit_w([](QtxOpChartWork& w) { w.PllStt = w.PllStt2 = 3; });
  }
  void stacks(float v) {
    edit_x([&](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = v; });
  }
  // One period with the scripted plant: the close feedback and the stack
  // codes follow the chart's outputs of the periods before.
  void step() {
    if (o().StartChkOk == 1) ++ok_periods;
    if (close_bit && ok_periods >= 50) in.SupvWordA |= 1u << 3;
    if (codes2 && top() == kOpConnected) in.StkSeqStt[0] = in.StkSeqStt[1] = in.StkSeqStt[2] = 2;
    period();
  }
  void step_to(int t_end) {
    while (now < t_end) step();
  }
};

TEST(QtxOpStart, AcStartFromStopToFeeding) {
  StartRig r;
  r.in.OpCmd = 3;
  r.step_to(2600);
  const Trace want = {"t=25 17/0 3 83",   "t=26 2/3 4 84",    "t=36 2/2 4 87",   "t=136 2/1 4 88", "t=137 18/5 5 89",
                      "t=237 18/2 5 90",  "t=2237 18/3 5 92", "t=2487 4/1 6 93", "t=2527 9/4 7 97"};
  EXPECT_EQ(r.trace, want);
  const QtxOpOut o = r.o();
  EXPECT_EQ(o.OpSttHist1, 6);
  EXPECT_EQ(o.OpSttHist2, 5);
  EXPECT_EQ(o.OpSttHist3, 4);
  EXPECT_EQ(o.OpSttHist4, 3);
  EXPECT_EQ(o.CnvMod, 5u);
  EXPECT_EQ(o.OpModSel, 2u);
  EXPECT_EQ(o.StkActMsk, 7);
  EXPECT_EQ(o.StartChkOk, 1);
  EXPECT_EQ(o.RstPermit, 1);
  EXPECT_EQ(o.GriFeedFlg, 1);
  // StartChk recorded control type 2 when it opened the charge switch: it
  // fits command 3 at the GriFeed entry.
  EXPECT_EQ(o.OpCtlTyp, 2);
  EXPECT_EQ(r.w().OpModChgFlg, 0);
  EXPECT_EQ(r.w().FeedActFlg, 1);
  EXPECT_EQ(r.w().FeedEntrySel, 2u);
}

TEST(QtxOpStart, StacksChargeWithAHundredMillisecondHoldAndTimeOutAfterSixtySeconds) {
  StartRig r;
  r.stacks(300.0f);
  r.in.OpCmd = 3;
  r.step_to(36);
  EXPECT_EQ(r.o().SwCmd2, 1);
  r.step_to(99);
  // 395.5 V is the threshold (565 x 0.7): exactly on it is not charged.
  r.stacks(565.0f * 0.7f);
  r.step_to(100);
  r.stacks(600.0f);
  r.step_to(150);
  r.stacks(300.0f);  // the hold restarts when a stack drops at 99 ms
  r.step_to(151);
  r.stacks(600.0f);
  r.step_to(260);
  const Trace want = {"t=25 17/0 3 83", "t=26 2/3 4 84",  "t=36 2/4 4 85", "t=101 2/5 4 86",
                      "t=151 2/4 4 85", "t=152 2/5 4 86", "t=252 2/2 4 87"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().StkChaTmo, 0);

  StartRig t;
  t.stacks(300.0f);
  t.in.OpCmd = 3;
  t.step_to(36 + 59999);
  EXPECT_EQ(t.w().StkChaTmo, 0);
  t.step();
  EXPECT_EQ(t.w().StkChaTmo, 1);
  EXPECT_EQ(t.sub().StartChkStt, kStkCharge);
  // Losing the first loop leaves for GriWait and clears the time-out.
  t.edit_w([](QtxOpChartWork& w) { w.PllStt = 1; });
  t.step();
  EXPECT_EQ(t.top(), kOpGriWait);
  EXPECT_EQ(t.o().OpSttCode, 83);
  EXPECT_EQ(t.w().StkChaTmo, 0);
}

// The start check counts the stacks as charged against the larger of the
// stacks' own AC amplitude (the line-to-line peak) and the grid point's
// (the grid-monitoring loop's phase peak, handed over as the
// synchronisation reference, taken to its line-to-line peak): behind the
// open main switch the first reads 0, and an empty link would pass and have
// the switches close onto it. A grid point's phase peak of 514 V is a
// line-to-line peak of 890.3 V, 0.7 of it 623.2 V.
TEST(QtxOpStart, StacksChargedAgainstTheGridAmplitudeBehindTheOpenMainSwitch) {
  struct Case {
    float ac_pk, grid, stack;
    int code;  // 85 charge, 87 close the main switch
  } cases[] = {
      {0.0f, 514.0f, 12.6f, 85},  {0.0f, 514.0f, 361.0f, 85},   {0.0f, 514.0f, 622.0f, 85},
      {0.0f, 514.0f, 625.0f, 87}, {979.0f, 0.0f, 684.0f, 85},  {979.0f, 514.0f, 686.0f, 87},
  };
  for (const Case& k : cases) {
    StartRig r;
    r.in.OpCmd = 3;
    r.edit_st([&](QtxOpChartStatics& s) { s.AcPkMax = k.ac_pk; });
    r.edit_w([&](QtxOpChartWork& w) { w.SyncRefA = k.grid; });
    r.stacks(k.stack);
    r.step_to(37);
    EXPECT_EQ(r.o().OpSttCode, k.code) << k.ac_pk << " " << k.grid << " " << k.stack;
  }
}

TEST(QtxOpStart, SecondLoopLostInConnectFallsBackWithoutTimerReset) {
  StartRig r;
  r.in.OpCmd = 3;
  r.step_to(1237);
  r.edit_w([](QtxOpChartWork& w) { w.PllStt2 = 0; });
  r.step();
  EXPECT_EQ(r.top(), kOpStartChk);
  EXPECT_EQ(r.sub().StartChkStt, kChaSwOff);
  EXPECT_EQ(r.o().OpSttCode, 88);
  EXPECT_EQ(r.o().OpStt, 4);
  EXPECT_EQ(r.o().OpCtlTyp, 2);
  EXPECT_EQ(r.w().OpSttTm, 1001u);  // 1000 in CnctDcOk, then on
  r.step_to(1300);
  EXPECT_EQ(r.top(), kOpStartChk);
  r.edit_w([](QtxOpChartWork& w) { w.PllStt2 = 3; });
  r.step();
  EXPECT_EQ(r.top(), kOpConnect);
  EXPECT_EQ(r.o().OpSttCode, 89);
}

// GriWait's release: each blocking input holds it; the battery command
// waits with its stacks off unless its standby mode is 2.
TEST(QtxOpStart, GriWaitReleaseAndTheBatteryCommand) {
  struct Case {
    uint32_t pll, mon2;
    uint16_t q12, stby, inh, inhflg;
    int32_t cmd;
    uint32_t batstby;
    bool leaves;
  } cases[] = {
      {3, 0, 0, 0, 0, 0, 2, 0, true},  {2, 0, 0, 0, 0, 0, 2, 0, false}, {3, 1, 0, 0, 0, 0, 2, 0, false},
      {3, 0, 1, 0, 0, 0, 2, 0, false}, {3, 0, 0, 1, 0, 0, 2, 0, false}, {3, 0, 0, 0, 1, 0, 2, 0, false},
      {3, 0, 0, 0, 2, 0, 2, 0, true},  {3, 0, 0, 0, 0, 1, 2, 0, false}, {3, 0, 0, 0, 0, 0, 19, 0, false},
      {3, 0, 0, 0, 0, 0, 19, 2, true},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    r.in.OpCmd = 2;
    r.period();
    ASSERT_EQ(r.top(), kOpGriWait);
    r.edit_w([&](QtxOpChartWork& w) { w.PllStt = k.pll; });
    r.in.GriMonWord2 = k.mon2;
    r.in.CmdQualIs12 = k.q12;
    r.in.StbySptCmd = k.stby;
    r.in.StrInhCmd = k.inh;
    r.in.StrInhFlg = k.inhflg;
    r.in.OpCmd = k.cmd;
    r.edit_t2([&](QtxT2ToT1& t2) { t2.BatStbyMod = k.batstby; });
    r.edit_w([](QtxOpChartWork& w) { w.OpSttTm = 77; });
    r.period();
    const QtxOpOut o = r.o();
    EXPECT_EQ(r.top(), k.leaves ? kOpStartChk : kOpGriWait) << k.pll << " " << k.cmd << " " << k.inh;
    if (k.leaves) {
      EXPECT_EQ(o.OpStt, 4);
      EXPECT_EQ(o.OpSttCode, 84);
      EXPECT_EQ(r.sub().StartChkStt, kChkStart);
      EXPECT_EQ(r.w().OpSttTm, 0u);
      EXPECT_EQ(o.RstPermit, 0);
    } else if (k.cmd == 19) {
      EXPECT_EQ(o.StartMod, 1);
      EXPECT_EQ(o.CnvMod, 1u);
      EXPECT_EQ(o.StkActMsk, 0);
      EXPECT_FLOAT_EQ(o.StkActRat, 1.0f);
    }
  }
}

// A rig in Connect's CnctDly under the given command.
struct ConnectRig : StartRig {
  explicit ConnectRig(int32_t cmd) {
    in.OpCmd = 3;
    step_to(137);
    in.OpCmd = cmd;
    trace.clear();
  }
};

TEST(QtxOpStart, PreChargeResistorEnergyTripsInThe1001stPeriodAndEveryOneAfter) {
  ConnectRig r(19);
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.BatStbyMod = 0;
    t2.StkDcAmp[1] = 10.0f;
  });
  r.in.DcPreChaEgyEna = 1;
  r.in.DcPreChaOhm = 1.0f;
  r.in.DcChrg_DcPreChaRis_En = 100;
  const uint16_t cnt0 = r.w().DcPreChaFailCnt;
  for (int n = 1; n <= 1003; ++n) {
    r.step();
    const uint16_t cnt = r.w().DcPreChaFailCnt;
    const int want = n <= 1000 ? 0 : n - 1000;
    ASSERT_EQ(cnt - cnt0, want) << "period " << n;
    if (n == 1001) {
      EXPECT_EQ(r.w().DschResOvl, 1);
      EXPECT_EQ(r.o().OpPermit, 0);
    }
  }
  // The battery command waits in CnctDly, which writes nothing but the
  // wait flag after 1000 ms.
  EXPECT_EQ(r.top(), kOpConnect);
  EXPECT_EQ(r.o().OpSttCode, 89);
  EXPECT_EQ(r.w().DcVolWaitTmo, 1);
}

TEST(QtxOpStart, ConnectRetryAndPreChargePaths) {
  // A retry request with a retry stop cause goes to CnctDcWait (91), from
  // which the DC level leads on to CnctDcOk.
  {
    ConnectRig r(3);
    r.in.StopCauseDef = 4;
    r.edit_w([](QtxOpChartWork& w) { w.RetryReq = 1; });
    r.step_to(237);
    EXPECT_EQ(r.sub().CnctStt, 1);
    EXPECT_EQ(r.o().OpSttCode, 91);
    r.step();
    EXPECT_EQ(r.sub().CnctStt, 2);
    EXPECT_EQ(r.o().OpSttCode, 90);
    EXPECT_EQ(r.w().RetryReq, 0);
  }
  // Under 19 with the standby mode 2 CnctDly starts the pre-charge at once
  // (600); the feedback or 40 ms without a wait starts the check (601); the
  // window on the lowest stack then leads to CnctDcOk.
  {
    ConnectRig r(19);
    r.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
    r.in.Cmd19DcVolFac = 0.63f;
    r.in.StkDcVolFacHi = 1.5f;
    r.step();
    EXPECT_EQ(r.sub().CnctStt, 4);
    EXPECT_EQ(r.sub().CnctPreChaStt, 3);
    EXPECT_EQ(r.o().OpSttCode, 600);
    r.step_to(r.now + 40);
    EXPECT_EQ(r.sub().CnctPreChaStt, 1);
    EXPECT_EQ(r.o().OpSttCode, 601);
    EXPECT_EQ(r.o().DcChaEna, 1);
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcPreChaFb = 1; });
    r.edit_x([](QtxOpChartExt& x) { x.StkDcVol[2] = 590.0f; });
    r.step();
    EXPECT_EQ(r.sub().CnctStt, 2);
    EXPECT_EQ(r.sub().CnctPreChaStt, 0);
    EXPECT_EQ(r.o().OpSttCode, 90);
    EXPECT_EQ(r.o().StkLead, 3);  // the lowest stack
  }
  // With no stack configured the lowest voltage is 1.0e7: the window fails
  // and the supervision trips after StkSelTmLim.
  {
    ConnectRig r(19);
    r.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
    r.in.Cmd19DcVolFac = 0.63f;
    r.in.StkDcVolFacHi = 1.5f;
    r.in.StkSelTmLim = 300;
    r.step();
    r.step_to(r.now + 40);
    ASSERT_EQ(r.sub().CnctPreChaStt, 1);
    r.in.StkCfgMsk = 0;
    r.step_to(r.now + 299);
    EXPECT_EQ(r.sub().CnctPreChaStt, 1);
    r.step();
    EXPECT_EQ(r.sub().CnctPreChaStt, 2);
    EXPECT_EQ(r.w().StkSelTmOutFlg, 1);
    EXPECT_EQ(r.o().DcChaEna, 0);
  }
}

TEST(QtxOpStart, CommandFourClosesWithoutTheDcTest) {
  ConnectRig r(4);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 100.0f; });  // far below the level
  r.in.SupvWordA = 0;
  r.step_to(r.now + 200);
  EXPECT_EQ(r.w().ConnAcOnlyFlg, 1);
  EXPECT_EQ(r.sub().CnctStt, 5);
  r.step_to(r.now + 1000);
  EXPECT_EQ(r.w().DcVolWaitTmo, 1);
  r.in.SupvWordA = 1u << 4;
  r.step();
  EXPECT_EQ(r.sub().CnctStt, 3);
  EXPECT_EQ(r.o().OpSttCode, 92);
  EXPECT_EQ(r.w().DcVolWaitTmo, 0);
  // Connected with the AC-only flag: the low DC voltage does not send it
  // back; a stack code 1 leads to FeedAlt through ConnDcStart.
  r.codes2 = false;
  r.step_to(r.now + 250);
  ASSERT_EQ(r.top(), kOpConnected);
  r.in.StkSeqStt[0] = 1;
  r.step_to(r.now + 40);
  EXPECT_EQ(r.sub().ConnStt, 3);
  EXPECT_EQ(r.o().OpSttCode, 94);
  r.step();
  EXPECT_EQ(r.top(), kOpFeedAlt);
  EXPECT_EQ(r.o().OpStt, 11);
}

// A rig in Connected's ConnWait with no stack code yet.
struct ConnectedRig : StartRig {
  ConnectedRig() {
    codes2 = false;
    in.OpCmd = 3;
    step_to(2487);
    trace.clear();
  }
};

TEST(QtxOpStart, ConnectedLeavesByItsGuardsInOrder) {
  struct Case {
    int32_t cmd;
    uint32_t batstby;
    float dcvol;
    uint32_t top;
    int code;
  } cases[] = {
      {19, 0, 700.0f, kOpStartChk, 84},   // battery standby first, even with the link low
      {19, 0, 100.0f, kOpStartChk, 84},
      {19, 2, 300.0f, kOpConnect, 89},    // 565 x 0.63 x 0.9 = 320.355 > 300
      {19, 2, 330.0f, kOpConnected, 93},
      {3, 0, 564.0f, kOpConnect, 89},
      {3, 0, 565.0f, kOpConnected, 93},
  };
  for (const Case& k : cases) {
    ConnectedRig r;
    r.in.OpCmd = k.cmd;
    r.in.Cmd19DcVolFac = 0.63f;
    r.edit_t2([&](QtxT2ToT1& t2) {
      t2.BatStbyMod = k.batstby;
      t2.DcVol = k.dcvol;
    });
    r.step();
    EXPECT_EQ(r.top(), k.top) << k.cmd << " " << k.dcvol;
    EXPECT_EQ(r.o().OpSttCode, k.code) << k.cmd << " " << k.dcvol;
  }
}

TEST(QtxOpStart, StackSelectionLowersThenRaisesTheSetpointAndJoinsConfiguredStacksOnly) {
  ConnectedRig r;
  r.in.StkCfgMsk = 6;  // stack 1 absent: it reads 0 V
  r.in.StkVolDifLim = 50.0f;
  r.in.DcVolSptStep = 0.5f;
  r.in.StkStartModCfg = 2;
  r.edit_x([](QtxOpChartExt& x) {
    x.StkDcVol[0] = 0.0f;
    x.StkDcVol[1] = 20.0f;
    x.StkDcVol[2] = 500.0f;
  });
  // A small AC peak: the low link voltages below do not send Connected back.
  r.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 10.0f; });
  r.in.StkSeqStt[1] = 1;
  r.step_to(r.now + 40);
  ASSERT_EQ(r.o().OpSttCode, 94);
  r.step();
  EXPECT_EQ(r.o().OpSttCode, 95);
  EXPECT_EQ(r.sub().ConnStt, 2);
  EXPECT_FLOAT_EQ(r.o().DcVolSpt, 20.0f);
  EXPECT_EQ(r.o().StkLead, 2);
  EXPECT_EQ(r.o().StartMod, 2);
  EXPECT_EQ(r.w().StkStartMod, 2);
  // Stack 2 charging from 20 V: the setpoint rises by 0.5 per period (the
  // first lowered value sets the flag) and stack 2 joins once the setpoint
  // is above it; stack 1 (not configured, 0 V) never joins although it lies
  // within the difference limit.
  r.in.StkSeqStt[1] = 3;
  r.step();
  EXPECT_FLOAT_EQ(r.o().DcVolSpt, 20.5f);
  EXPECT_EQ(r.w().DcVolSptSetFlg, 0);
  r.step();
  EXPECT_FLOAT_EQ(r.o().DcVolSpt, 20.5f);
  EXPECT_EQ(r.w().DcVolSptSetFlg, 1);
  EXPECT_EQ(r.o().StkActMsk, 0);
  r.step();
  EXPECT_FLOAT_EQ(r.o().DcVolSpt, 21.0f);
  EXPECT_EQ(r.o().StkActMsk, 2);
  EXPECT_EQ(r.o().CnvMod, 5u);
  // The setpoint never rises above the link voltage.
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 21.25f; });
  r.step();
  EXPECT_EQ(r.o().DcVolSpt, 21.25f);
  // A lowest stack exactly 100 below the set setpoint does not lower it;
  // 100.25 below does.
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
  r.edit_x([](QtxOpChartExt& x) { x.StkDcVol[1] = 21.25f - 100.0f; });
  r.step();
  EXPECT_EQ(r.o().DcVolSpt, 21.75f);
  r.edit_x([](QtxOpChartExt& x) { x.StkDcVol[1] = 21.75f - 100.25f; });
  r.step();
  EXPECT_EQ(r.o().DcVolSpt, -78.0f);
  // A stack code 2 ends the selection: GriFeed.
  r.in.StkSeqStt[2] = 2;
  r.step();
  EXPECT_EQ(r.top(), kOpGriFeed);
  EXPECT_EQ(r.o().OpSttCode, 97);
  EXPECT_EQ(r.o().DcChaEna, 0);
}

// The stack selection's time-out (StkSelTmLim) ends the wait for a stack
// under command 19 only; under any other command the chart stays in the
// selection while the stack's link is raised (or drifts) into its band.
TEST(QtxOpStart, StackSelectionTimesOutUnderCommandNineteenOnly) {
  for (const int32_t cmd : {3, 19}) {
    ConnectedRig r;
    r.in.OpCmd = cmd;
    r.in.Cmd19DcVolFac = 0.63f;
    r.in.StkSelTmLim = 300;
    r.in.DcVolSptStep = 0.05f;
    r.edit_t2([](QtxT2ToT1& t2) {
      t2.BatStbyMod = 2;
      t2.DcVol = 700.0f;
    });
    r.edit_x([](QtxOpChartExt& x) {
      for (float& u : x.StkDcVol) u = 600.0f;
    });
    r.in.StkSeqStt[0] = 1;
    r.step_to(r.now + 40);
    r.step();
    ASSERT_EQ(r.o().OpSttCode, 95) << cmd;
    r.in.StkSeqStt[0] = 3;
    r.step_to(r.now + 299);
    EXPECT_EQ(r.w().StkSelTmOutFlg, 0) << cmd;
    r.step();
    EXPECT_EQ(r.w().StkSelTmOutFlg, cmd == 19 ? 1 : 0) << cmd;
    EXPECT_EQ(r.o().OpPermit == 0, cmd == 19) << cmd;
    r.step_to(r.now + 1000);
    EXPECT_EQ(r.top(), kOpConnected) << cmd;
    EXPECT_EQ(r.o().OpSttCode, 95) << cmd;
  }
}

// The stack selection with a stack joined (the bridge running on its
// isolated link, R open) stops at a grid event: the fast task's block of
// the link, the grid's voltage outside the ride-through deadband, or the
// ride-through request send Connected back to Connect's delay (89) with
// the stacks off; a selection that waits with no stack joined (a link above
// the band: no pulses) stays.
TEST(QtxOpStart, StackSelectionStopsTheBridgeOnAGridEvent) {
  struct Case {
    uint8_t bits;
    uint32_t frt;
    bool joined;
    bool stops;
  };
  const Case cases[] = {{kGriEvtLinkBlk, 0, true, true}, {kGriEvtVolDev, 0, true, true}, {0, 1, true, true},
                        {0, 0, true, false},             {kGriEvtVolDev, 0, false, false}};
  for (const Case& k : cases) {
    ConnectedRig r;
    r.in.OpCmd = 3;
    r.in.DcVolSptStep = 0.05f;
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 1300.0f; });
    r.edit_x([&](QtxOpChartExt& x) {
      for (float& u : x.StkDcVol) u = k.joined ? 900.0f : 1400.0f;
    });
    r.in.StkSeqStt[0] = 1;
    r.step_to(r.now + 40);
    r.step();
    ASSERT_EQ(r.o().OpSttCode, 95);
    r.in.StkSeqStt[0] = 3;
    r.step_to(r.now + 3);
    ASSERT_EQ(r.o().StkActMsk != 0, k.joined);
    r.in.GriEvtBits = k.bits;
    r.in.FeedHoldReq = k.frt;
    r.step();
    EXPECT_EQ(r.top(), k.stops ? kOpConnect : kOpConnected) << int(k.bits) << " " << k.frt << " " << k.joined;
    EXPECT_EQ(r.o().OpSttCode, k.stops ? 89 : 95);
    if (k.stops) {
      EXPECT_EQ(r.o().StkActMsk, 0);
      EXPECT_EQ(r.o().CnvMod, 1u);
    }
  }
}

// Stacks charged against a dipped grid's peak do not count: while the grid
// point's voltage lies outside the ride-through deadband the start check
// charges (85) and a hold (86) goes back to charging; with the grid back it
// goes on.
TEST(QtxOpStart, StacksCountAsChargedOnlyOnAGridInsideTheDeadband) {
  StartRig r;
  r.in.OpCmd = 3;
  r.in.GriEvtBits = kGriEvtVolDev;
  r.step_to(60);
  EXPECT_EQ(r.o().OpSttCode, 85);
  r.in.GriEvtBits = 0;
  r.step_to(62);
  EXPECT_EQ(r.o().OpSttCode, 86);
  r.in.GriEvtBits = kGriEvtVolDev;
  r.step_to(63);
  EXPECT_EQ(r.o().OpSttCode, 85);
  r.in.GriEvtBits = 0;
  r.step_to(200);
  EXPECT_EQ(r.o().OpSttCode, 87);
}

TEST(QtxOpStart, LowestStackAndLeadOnEqualVoltages) {
  struct Case {
    uint16_t cfg;
    float u0, u1, u2;
    float v;
    uint16_t lead;
  } cases[] = {
      {7, 100.0f, 100.0f, 100.0f, 100.0f, 1}, {7, 300.0f, 200.0f, 200.0f, 200.0f, 2},
      {6, 10.0f, 300.0f, 200.0f, 200.0f, 3},  {4, 10.0f, 20.0f, 300.0f, 300.0f, 3},
      {0, 10.0f, 20.0f, 30.0f, 1.0e7f, 1},
  };
  for (const Case& k : cases) {
    View v;
    v.in.StkCfgMsk = k.cfg;
    v.x.StkDcVol[0] = k.u0;
    v.x.StkDcVol[1] = k.u1;
    v.x.StkDcVol[2] = k.u2;
    EXPECT_EQ(QTX_OpStkDcVolMin(v.c), k.v) << k.cfg;
    EXPECT_EQ(v.w.OpOut.StkLead, k.lead) << k.cfg;
  }
}

// The DC start from Stop: the pre-charge, the start sequence and the
// synchronisation, into GriFeed or (grid-forming) through DcStartSync.
struct DcStartRig : Rig {
  explicit DcStartRig(int32_t cmd) {
    to_stop();
    now = 0;
    trace.clear();
    last_line.clear();
    in.OpCmd = cmd;
    in.StrModWord = 1 | 4 | 16;  // DC start, release bit 4
    edit_t2([](QtxT2ToT1& t2) {
      t2.DcVol = 400.0f;
      t2.DcPreChaFb = 1;
    });
    in.StkSeqStt[0] = 2;
    in.SupvWordA = 1u << 3;
    in.StrAcSel = 1;
    edit_w([](QtxOpChartWork& w) { w.PllStt = w.PllStt2 = 3; });
  }
};

TEST(QtxOpStart, DcStartIntoTheGridAndGridForming) {
  {
    DcStartRig r(17);
    r.run_to(60);
    const Trace want = {"t=1 19/0 25 200", "t=2 5/4 26 201",  "t=42 5/1 26 202", "t=43 5/2 26 203",
                        "t=44 5/3 26 204", "t=45 3/2 27 205", "t=46 3/3 27 206", "t=47 3/1 27 207",
                        "t=57 9/1 7 305"};
    EXPECT_EQ(r.trace, want);
    EXPECT_EQ(r.o().GriFormRsm, 0);
    EXPECT_EQ(r.o().StartChkOk, 1);
    EXPECT_EQ(r.o().OpSttHist1, 27);
  }
  // Under 18 with a grid error: the restart into a faulty grid (GriFormRsm
  // 2), DcStartSync (208) with GriFormStart 1, then grid-forming feeding
  // by Set 24 (501), which clears the resume flag.
  {
    DcStartRig r(18);
    r.in.GriMonWord2 = 1;
    r.in.StrAcSel = 0;
    r.run_to(56);
    EXPECT_EQ(r.o().GriFormRsm, 2);
    r.period();
    EXPECT_EQ(r.top(), kOpDcStartSync);
    EXPECT_EQ(r.o().OpStt, 28);
    EXPECT_EQ(r.o().OpSttCode, 208);
    EXPECT_EQ(r.o().GriFormStart, 1);
    EXPECT_EQ(r.o().CnvMod, 8u);
    r.run_to(80);
    EXPECT_EQ(r.top(), kOpDcStartSync);
    r.in.StrAcSel = 1;
    r.period();
    EXPECT_EQ(r.top(), kOpGriFeed);
    EXPECT_EQ(r.o().OpStt, 24);
    EXPECT_EQ(r.o().OpSttHist1, 28);
    EXPECT_EQ(r.o().OpSttCode, 501);
    EXPECT_EQ(r.o().GriFormRsm, 0);
    EXPECT_EQ(r.o().GriFormStart, 0);
  }
  // Under 18 without a grid (no AC voltage, start blocked): the pending
  // branch gives GriFormRsm 1 straight to RunRelWait.
  {
    DcStartRig r(18);
    r.edit_w([](QtxOpChartWork& w) { w.PllStt = 0; });
    r.run_to(46);
    EXPECT_EQ(r.o().OpSttCode, 207);
    EXPECT_EQ(r.o().GriFormRsm, 1);
    // One stack showing an AC voltage keeps RunModeSel waiting.
    DcStartRig q(18);
    q.edit_w([](QtxOpChartWork& w) {
      w.PllStt = 0;
      w.StkMeasVal[1] = -20.0f;
    });
    q.run_to(200);
    EXPECT_EQ(q.o().OpSttCode, 205);
  }
}

TEST(QtxOpStart, DcStartPrepKeepsAtExactly300VoltsAndTimesOut) {
  DcStartRig r(17);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcPreChaFb = 0; });
  r.in.StkSeqStt[0] = 0;
  r.run_to(43);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 300.0f; });
  r.run_to(44);
  EXPECT_EQ(r.top(), kOpDcStartPrep);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcPreChaFb = 1; });
  r.run_to(44 + 20000);
  EXPECT_EQ(r.w().DcStartStkTmo, 0);
  r.period();
  EXPECT_EQ(r.w().DcStartStkTmo, 1);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 299.9f; });
  r.period();
  EXPECT_EQ(r.top(), kOpDcStartWait);
  EXPECT_EQ(r.o().OpSttCode, 200);
  EXPECT_EQ(r.w().DcStartStkTmo, 0);
  EXPECT_EQ(r.o().DcChaEna, 0);
}

// A restored sub-state that the chart does not know restarts the chart in
// Init with a log line; every kept sub-state is cleared.
TEST(QtxOpStart, RestoredSubStatesOutOfRangeRestartInInit) {
  struct Case {
    uint32_t top;
    uint8_t QtxOpChartSub::*f;
    uint8_t v;
    const char* line;
  } cases[] = {
      {kOpStartChk, &QtxOpChartSub::StartChkStt, 7, "Restored state out of range: StartChkStt 7, reset\n"},
      {kOpStartChk, &QtxOpChartSub::StartChkStt, 5, ""},
      {kOpGriFeed, &QtxOpChartSub::FeedModStt, 7, "Restored state out of range: FeedModStt 7, reset\n"},
      {kOpStkOff, &QtxOpChartSub::StkOffTstStt, 7, "Restored state out of range: StkOffTstStt 7, reset\n"},
      {kOpFeedAlt, &QtxOpChartSub::AltLimStt, 6, "Restored state out of range: AltLimStt 6, reset\n"},
      {kOpSpecialMod, &QtxOpChartSub::CwgMppStt, 12, "Restored state out of range: CwgMppStt 12, reset\n"},
      {kOpSpecialMod, &QtxOpChartSub::CwgMppStt, 11, ""},
      {kOpSpecialMod, &QtxOpChartSub::DcSrcStartStt, 8, "Restored state out of range: DcSrcStartStt 8, reset\n"},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    r.edit_w([&](QtxOpChartWork& w) { w.OpChartStt = k.top; });
    r.edit_s([&](QtxOpChartSub& s) {
      s.*k.f = k.v;
      s.HoldSub = 2;
    });
    std::string log;
    textio::set_console_capture(&log);
    QTX_RestoreCheckOpChart(r.b);
    textio::set_console_capture(nullptr);
    if (*k.line) {
      EXPECT_EQ(log, k.line);
      EXPECT_EQ(r.top(), kOpInit);
      EXPECT_EQ(r.o().OpStt, 1);
      EXPECT_EQ(r.sub().*k.f, 0);
      EXPECT_EQ(r.sub().HoldSub, 0);
    } else {
      EXPECT_EQ(log, "");
      EXPECT_EQ(r.top(), k.top);
    }
  }
}

// The transitions that keep the state timer running.
TEST(QtxOpStart, TimerRunsOnThroughChaSwOffAndConnDcStart) {
  StartRig r;
  r.in.OpCmd = 3;
  r.edit_w([](QtxOpChartWork& w) { w.PllStt2 = 0; });
  r.step_to(140);
  EXPECT_EQ(r.sub().StartChkStt, kChaSwOff);
  EXPECT_EQ(r.w().OpSttTm, 104u);  // reset at 36 (87), not at 136 (88)
  ConnectedRig q;
  q.in.StkSeqStt[0] = 3;
  q.step_to(q.now + 45);
  EXPECT_EQ(q.sub().ConnStt, 2);  // ConnDcStart lasted one period
  ConnectedRig p;
  p.in.StkSeqStt[0] = 1;
  p.step_to(p.now + 40);
  EXPECT_EQ(p.o().OpSttCode, 94);
  EXPECT_EQ(p.w().OpSttTm, 40u);
}

// Under 17 the DC-ok state tests only the release bit and the battery
// fault; CnctClose waits for the fed-back permission however long.
TEST(QtxOpStart, ConnectDcOkUnderTheBatteryCommandAndTheCloseWait) {
  {
    ConnectRig r(17);
    r.in.StrModWord = 0x10;
    r.in.BatDcVolFac = 1.1f;
    r.step_to(237);
    ASSERT_EQ(r.o().OpSttCode, 90);
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 100.0f; });
    r.in.SupvWordA = 0;
    r.step_to(1000);
    EXPECT_EQ(r.sub().CnctStt, 2);
    r.in.StrModWord = 0;
    r.step();
    EXPECT_EQ(r.sub().CnctStt, 5);
    EXPECT_EQ(r.o().OpSttCode, 89);
  }
  {
    ConnectRig r(3);
    r.feed_back_a = false;
    r.step_to(20000);
    EXPECT_EQ(r.sub().CnctStt, 3);
    EXPECT_EQ(r.o().OpSttCode, 92);
    r.feed_back_a = true;
    r.step_to(20002);
    EXPECT_EQ(r.top(), kOpConnected);
    EXPECT_EQ(r.o().OpSttCode, 93);
    EXPECT_EQ(r.o().ErrOutC, 0u);
  }
}

// A stack in code 10 during the selection: every configured stack in the
// mask (without the ready mask) and the lead passed to the next stack
// that is configured and not in code 10.
TEST(QtxOpStart, StackSelectionCodeTenPassesTheLead) {
  struct Case {
    uint16_t cfg;
    uint16_t seq0, seq1, seq2;
    uint16_t msk, lead;
  } cases[] = {
      {7, 3, 0, 10, 7, 2},
      {7, 3, 10, 10, 7, 1},
      {5, 10, 3, 0, 5, 3},
      {3, 10, 3, 0, 3, 2},
      {6, 3, 10, 0, 6, 3},
  };
  for (const Case& k : cases) {
    View v;
    v.in.StkCfgMsk = k.cfg;
    v.in.StkOkMsk = 3;
    v.in.StkRtgMsk = 7;
    v.in.StkHwMsk = 7;
    v.in.StkSeqStt[0] = k.seq0;
    v.in.StkSeqStt[1] = k.seq1;
    v.in.StkSeqStt[2] = k.seq2;
    v.x.StkDcVol[0] = v.x.StkDcVol[1] = v.x.StkDcVol[2] = 100.0f;
    v.w.OpOut.DcVolSpt = 50.0f;  // below every stack: none joins
    v.t2.DcVol = 700.0f;
    v.s.ConnStt = 2;
    QTX_ConnectedStkSel(v.c);
    EXPECT_EQ(v.w.OpOut.StkActMsk, k.msk) << k.cfg << " " << k.seq0 << k.seq1 << k.seq2;
    EXPECT_EQ(v.w.OpOut.StkLead, k.lead) << k.cfg << " " << k.seq0 << k.seq1 << k.seq2;
  }
}

}  // namespace
}  // namespace korva::qtxop
