// The feeding states run period by period from an arranged Connected:
// GriFeed's entries and priorities, its mode sub-chart, FeedHold and FeedAlt
// with its variants.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

TEST(QtxOpFeed, GriFeedEntryByCommand) {
  struct Case {
    int32_t cmd;
    uint32_t qual;
    uint8_t mod, dir;
    int code, stt;
    uint32_t cnv, sel;
    uint16_t batdir, gfstart, gfflg;
  } cases[] = {
      {2, 0, kMod2, 0, 96, 7, 5, 1, 0, 0, 1},          {6, 0, kMod6, 0, 98, 7, 5, 0, 0, 0, 0},
      {17, 1, kMod17, kDir1, 306, 7, 5, 5, 2, 0, 0},   {17, 5, kMod17, kDirNone, 305, 7, 5, 5, 0, 0, 0},
      {18, 0, kMod18, 0, 501, 24, 8, 5, 0, 1, 0},      {19, 2, kMod19, kDir2, 604, 7, 5, 5, 1, 0, 0},
      {19, 0, kMod19, kDirNone, 602, 7, 5, 5, 0, 0, 0}, {1, 0, kModStd, 0, 97, 7, 5, 2, 0, 0, 1},
      {20, 0, kModStd, 0, 97, 7, 5, 2, 0, 0, 1},       {3, 0, kModStd, 0, 97, 7, 5, 2, 0, 0, 1},
  };
  for (const Case& k : cases) {
    FeedRig r;
    r.in.CmdQual = k.qual;
    r.in.AmpGraMod = 1;
    r.in.FeedModIn = 2;  // would force AmpGraAct 0 in the selection alone
    r.in.StkCfgMsk = 4;
    r.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
    r.feed(k.cmd);
    const QtxOpOut o = r.o();
    const QtxOpChartSub s = r.sub();
    EXPECT_EQ(s.FeedModStt, k.mod) << k.cmd;
    EXPECT_EQ(k.cmd == 19 ? s.Dir19Stt : s.Dir17Stt, k.dir) << k.cmd;
    EXPECT_EQ(o.OpSttCode, k.code) << k.cmd;
    EXPECT_EQ(o.OpStt, k.stt) << k.cmd;
    EXPECT_EQ(o.CnvMod, k.cnv) << k.cmd;
    EXPECT_EQ(o.OpModSel, k.sel) << k.cmd;
    EXPECT_EQ(o.BatDirSel, k.batdir) << k.cmd;
    EXPECT_EQ(o.GriFormStart, k.gfstart) << k.cmd;
    EXPECT_EQ(o.GriFeedFlg, k.gfflg) << k.cmd;
    // The state before feeding is Connected also under 18 (Set 24 does
    // not shift the history).
    EXPECT_EQ(o.OpSttHist1, 6) << k.cmd;
    EXPECT_EQ(o.StkLead, 3) << k.cmd;
    EXPECT_EQ(o.StkActMsk, 4) << k.cmd;
    if (k.mod == kModStd || k.mod == kMod2) {
      EXPECT_EQ(o.AmpGraAct, 1) << k.cmd;
    }
  }
}

TEST(QtxOpFeed, ControlTypeCheckReadsTheStateJustLeft) {
  struct Case {
    int32_t cmd, typ, hist1;
    uint16_t rsm;
    int16_t want;
  } cases[] = {
      {18, 3, 6, 0, 0}, {18, 2, 6, 0, 1}, {18, 2, 10, 0, 0}, {18, 2, 6, 1, 0},
      {3, 2, 6, 0, 0},  {3, 0, 6, 0, 1},  {3, 3, 10, 0, 1},  {17, 1, 6, 1, 1},
  };
  for (const Case& k : cases) {
    View v;
    v.in.OpCmd = k.cmd;
    v.w.OpOut.OpCtlTyp = k.typ;
    v.w.OpOut.OpSttHist1 = k.hist1;
    v.w.OpOut.GriFormRsm = k.rsm;
    EXPECT_EQ(QTX_OpModChgChk(v.c), k.want) << k.cmd << " " << k.typ << " " << k.hist1;
    EXPECT_EQ(v.w.OpModChgFlg, static_cast<uint16_t>(k.want));
  }
}

// GriFeed's ways out in their priority; each row sets its inputs for one
// period after the entry.
TEST(QtxOpFeed, GriFeedPriority) {
  struct Case {
    int32_t cmd;
    uint8_t trip;
    float pwr;
    uint32_t cnt;
    uint16_t spt, lodis, smw;
    uint32_t batstby;
    bool band;
    uint32_t top;
    int stt, code;
  } cases[] = {
      {4, 1, 0.0f, 60, 0, 0, 0, 0, true, kOpFeedHold, 10, 100},     // trip before all else
      {19, 1, 0.0f, 60, 0, 1, 0, 0, true, kOpFeedHold, 10, 100},
      {4, 0, 9.9f, 60, 0, 0, 0, 0, true, kOpFeedAlt, 11, 111},      // low power under 4
      {4, 0, 9.9f, 59, 0, 0, 0, 0, true, kOpStkOff, 22, 145},       // 59 samples do not count
      {4, 0, 10.0f, 60, 0, 0, 0, 0, true, kOpStkOff, 22, 145},      // strictly below
      {3, 0, 0.0f, 60, 0, 0, 0, 0, true, kOpStkOff, 22, 145},       // command 3 never
      {3, 0, 0.0f, 60, 0, 1, 0, 0, true, kOpFeedAlt, 11, 111},      // unless LoPwrStbyDis
      {3, 0, 99.0f, 60, 1, 0, 0, 0, true, kOpFeedAlt, 29, 310},     // limited: PwrAvgB < 13
      {17, 0, 99.0f, 0, 0, 0, 0x80, 0, true, kOpFeedAlt, 11, 301},  // 17 with bit 7 at once
      {19, 0, 99.0f, 0, 0, 0, 0, 0, true, kOpStkOff, 22, 145},      // switch-off before 19
      {19, 0, 99.0f, 0, 0, 0, 0, 0, false, kOpStartChk, 4, 84},
      {19, 0, 99.0f, 0, 0, 0, 0, 2, false, kOpGriFeed, 7, 602},
  };
  for (const Case& k : cases) {
    FeedRig r;
    r.edit_t2([&](QtxT2ToT1& t2) { t2.BatStbyMod = k.cmd == 19 ? 2 : k.batstby; });
    r.feed(k.cmd);
    r.in.FeedHoldTrip = k.trip;
    r.in.LoPwrStbyDis = k.lodis;
    r.in.StrModWord = k.smw;
    r.in.StkOffCmd = k.band ? 1 : 0;
    r.in.StkOffWLo = -1000.0f;
    r.in.StkOffWHi = 1000.0f;
    r.edit_w([](QtxOpChartWork& w) { w.StkOffCnt = 999; });
    r.low_power(k.pwr, k.cnt);
    r.edit_t2([&](QtxT2ToT1& t2) {
      t2.SptModBits = k.spt;
      t2.PwrAvgB = 12.9f;
      t2.PwrAvgBCnt = 60;
      t2.BatStbyMod = k.batstby;
    });
    r.period();
    // Rows in the switch-off band reach its count's 1000th call.
    EXPECT_EQ(r.top(), k.top) << "cmd " << k.cmd << " pwr " << k.pwr << " cnt " << k.cnt;
    EXPECT_EQ(r.o().OpStt, k.stt) << "cmd " << k.cmd;
    EXPECT_EQ(r.o().OpSttCode, k.code) << "cmd " << k.cmd;
  }
}

TEST(QtxOpFeed, StackSwitchOffAfterAThousandCallsInTheBand) {
  FeedRig r;
  r.feed(3);
  r.in.StkOffCmd = 8;
  r.in.StkOffWLo = 200.0f;
  r.in.StkOffWHi = 220.0f;
  r.in.WAct = 210.0f;
  r.run_to(500);
  r.in.WAct = 220.0f;  // on the edge: outside
  r.period();
  EXPECT_EQ(r.w().StkOffCnt, 0);
  r.in.WAct = 210.0f;
  r.run_to(1500);
  EXPECT_EQ(r.top(), kOpGriFeed);
  r.period();
  EXPECT_EQ(r.top(), kOpStkOff);
  EXPECT_EQ(r.o().OpStt, 22);
  EXPECT_EQ(r.o().OpSttCode, 145);
  EXPECT_EQ(r.w().StkOffCnt, 0);
  EXPECT_EQ(r.o().FeedSubMod, 6u);
}

TEST(QtxOpFeed, FeedModFollowsTheCommand) {
  // ModStd keeps its state under 19; 18 runs its exit and enters Mod18.
  {
    FeedRig r;
    r.feed(3);
    r.in.OpCmd = 19;
    r.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
    r.period();
    EXPECT_EQ(r.sub().FeedModStt, kModStd);
    EXPECT_EQ(r.o().OpSttCode, 97);
    r.in.OpCmd = 18;
    r.period();
    EXPECT_EQ(r.sub().FeedModStt, kMod18);
    EXPECT_EQ(r.o().OpSttCode, 501);
    EXPECT_EQ(r.o().OpStt, 24);
    EXPECT_EQ(r.o().OpSttHist1, 6);
    // From Mod18 to command 2: the grid-forming exit, Mod2's entry, OpStt
    // kept at 24.
    r.in.OpCmd = 2;
    r.period();
    EXPECT_EQ(r.sub().FeedModStt, kMod2);
    EXPECT_EQ(r.o().OpSttCode, 96);
    EXPECT_EQ(r.o().OpCtlTyp, 3);
    EXPECT_EQ(r.o().GriFormMod, 0);
    EXPECT_EQ(r.o().OpStt, 24);
  }
  // Mod17's direction follows the qualifier in the same call.
  {
    FeedRig r;
    r.in.CmdQual = 1;
    r.feed(17);
    const std::pair<uint32_t, std::pair<int, int>> steps[] = {{2, {kDir2, 307}}, {5, {kDirNone, 305}}, {1, {kDir1, 306}}};
    for (const auto& st : steps) {
      r.in.CmdQual = st.first;
      r.period();
      EXPECT_EQ(r.sub().Dir17Stt, st.second.first) << st.first;
      EXPECT_EQ(r.o().OpSttCode, st.second.second) << st.first;
    }
    EXPECT_EQ(r.o().BatDirSel, 2);
    // Leaving Mod17 clears its direction and restores the battery outputs.
    r.in.OpCmd = 3;
    r.period();
    EXPECT_EQ(r.sub().Dir17Stt, 0);
    EXPECT_EQ(r.o().BatDirSel, 0);
    EXPECT_EQ(r.o().BatModFlg, 0);
    EXPECT_EQ(r.o().OpSttCode, 97);
  }
  // ModStd's auxiliary: SptModStd 0 while a limit bit is set.
  {
    FeedRig r;
    r.feed(3);
    r.edit_t2([](QtxT2ToT1& t2) { t2.SptModBits = 2; });
    r.in.StbyPwrLim = -1000.0f;  // no low power from PwrAvgB
    r.period();
    EXPECT_EQ(r.o().SptModStd, 0);
    r.edit_t2([](QtxT2ToT1& t2) { t2.SptModBits = 0; });
    r.period();
    EXPECT_EQ(r.o().SptModStd, 1);
  }
}

TEST(QtxOpFeed, FeedSubModeSelection) {
  struct Case {
    uint32_t mon, fm;
    uint16_t spt, latch;
    uint32_t sub;
    uint16_t amp, latch_after;
  } cases[] = {
      {0, 1, 0, 0, 3, 1, 0},  {12, 6, 0, 1, 4, 1, 1}, {12, 6, 0, 0, 3, 1, 0}, {3, 3, 0, 0, 6, 7, 1},
      {5, 1, 0, 1, 9, 0, 0},  {5, 1, 2, 1, 3, 1, 0},  {0, 2, 0, 0, 3, 0, 0},
  };
  for (const Case& k : cases) {
    View v;
    v.in.MonInWord0 = k.mon;
    v.in.FeedModIn = k.fm;
    v.in.AmpGraMod = 1;
    v.t2.SptModBits = k.spt;
    v.w.FeedModLatch = k.latch;
    v.w.OpOut.FeedSubMod = 9;
    v.w.OpOut.AmpGraAct = 7;
    QTX_OpFeedSubModSel(v.c);
    EXPECT_EQ(v.w.OpOut.FeedSubMod, k.sub) << k.mon << " " << k.fm;
    EXPECT_EQ(v.w.OpOut.AmpGraAct, k.amp) << k.mon << " " << k.fm;
    EXPECT_EQ(v.w.FeedModLatch, k.latch_after) << k.mon << " " << k.fm;
  }
}

// Ride-through hold from GriFeed: the sub-state chosen on entry, kept
// until the requests are gone.
TEST(QtxOpFeed, RideThroughHold) {
  // Within the first 1001 ms of feeding the ride-through mode is still 1:
  // HoldRun (99), back to GriFeed when the request is gone.
  {
    FeedRig r;
    r.in.Frt_Mod = 3;
    r.feed(3);
    r.in.FeedHoldReq = 1;
    r.in.HoldCodeIn = 42;
    r.run_to(3);
    EXPECT_EQ(r.w().HoldCode, 42);
    r.in.FeedHoldReq = 0;
    r.period();
    const Trace want = {"t=1 8/2 10 99", "t=4 9/4 7 97"};
    EXPECT_EQ(r.trace, want);
    EXPECT_EQ(r.w().HoldCode, 0);
    EXPECT_EQ(r.o().OpSttHist1, 10);
  }
  // After 1001 ms of feeding with Frt_Mod 3: HoldFrt (102) with the stacks
  // off and CnvMod 1 from the fifth call on.
  {
    FeedRig r;
    r.in.Frt_Mod = 3;
    r.feed(3);
    r.run_to(1000);  // the 1001st call counting Stop's entry
    EXPECT_EQ(r.o().FrtModAct, 1);
    r.period();
    EXPECT_EQ(r.o().FrtModAct, 3);
    r.in.FeedHoldReq = 2;
    r.period();
    EXPECT_EQ(r.sub().HoldSub, kHoldFrt);
    EXPECT_EQ(r.o().OpSttCode, 102);
    EXPECT_EQ(r.o().StkActMsk, 0);
    for (int n = 1; n <= 5; ++n) {
      r.period();
      EXPECT_EQ(r.o().CnvMod, n < 5 ? 5u : 1u) << "call " << n;
    }
  }
  // The grid-forming trip wins over the ride-through mode: HoldTrip (100).
  {
    FeedRig r;
    r.feed(3);
    r.in.FeedHoldReq = 1;
    r.in.FeedHoldTrip = 1;
    r.period();
    EXPECT_EQ(r.sub().HoldSub, kHoldTrip);
    EXPECT_EQ(r.o().OpSttCode, 100);
    EXPECT_EQ(r.o().CnvMod, 8u);
    r.in.FeedHoldReq = 0;
    r.period();
    EXPECT_EQ(r.top(), kOpFeedHold);  // the trip flag alone holds
    r.run_to(30001);
    EXPECT_EQ(r.o().GriFeedFlg, 0);
  }
}

// Low power under command 4: FeedAlt's standard variant through its
// states, then back to GriFeed when the power returns with a started stack.
TEST(QtxOpFeed, LowPowerFeedAltStandardVariant) {
  for (const uint32_t cause : {1u, 4u}) {
    FeedRig r;
    r.in.StopCauseDef = cause;
    r.in.SupvWordB = 1u << 19;
    r.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 500; });
    r.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 600.0f; });
    r.feed(4);
    r.in.StkSeqStt[0] = 0;
    r.low_power(0.0f, 60);
    r.period();
    EXPECT_FLOAT_EQ(r.o().DcVolSpt, 765.0f);  // AC peak + 200
    r.low_power(0.0f, 0);
    r.run_to(9);
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 665.0f; });  // exactly DcMin stays
    r.run_to(10);
    r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
    r.run_to(4000);
    r.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvg3s = 15.5f; });
    r.run_to(4010);
    r.in.StkSeqStt[1] = 2;
    r.period();
    const Trace std1 = {"t=1 11/4 11 111", "t=11 11/2 11 112", "t=2011 11/3 11 110", "t=4011 9/4 7 97"};
    const Trace std4 = {"t=1 11/4 11 111", "t=11 11/2 11 112", "t=2011 11/1 11 113", "t=2511 11/3 11 110",
                        "t=4011 9/4 7 97"};
    EXPECT_EQ(r.trace, cause == 1 ? std1 : std4) << cause;
  }
  // StdWait under 4: 3000 ms without the power back gives StdRun (111).
  FeedRig r;
  r.feed(4);
  r.low_power(0.0f, 60);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
  r.run_to(2011);
  r.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvg3s = 15.0f; });  // limit + 5: not enough
  r.run_to(5002);
  const Trace want = {"t=1 11/4 11 111", "t=2 11/2 11 112", "t=2002 11/3 11 110", "t=5002 11/4 11 111"};
  EXPECT_EQ(r.trace, want);
}

TEST(QtxOpFeed, LimitBitInTheStandardVariantGivesOneHistoryShift) {
  FeedRig r;
  r.feed(4);
  r.low_power(0.0f, 60);
  r.period();
  ASSERT_EQ(r.o().OpStt, 11);
  const QtxOpOut before = r.o();
  r.edit_t2([](QtxT2ToT1& t2) { t2.SptModBits = 1; });
  r.period();
  const QtxOpOut o = r.o();
  EXPECT_EQ(o.OpStt, 29);
  EXPECT_EQ(o.OpSttHist1, 11);
  EXPECT_EQ(o.OpSttHist2, before.OpSttHist1);
  EXPECT_EQ(r.sub().FeedAltVar, kAltLim);
  EXPECT_EQ(r.sub().AltLimStt, kLimRun);
  EXPECT_EQ(o.OpModSel, 6u);
  EXPECT_EQ(o.OpSttCode, 310);
  // Back to the standard variant: one Enter 11.
  r.edit_t2([](QtxT2ToT1& t2) { t2.SptModBits = 0; });
  r.period();
  EXPECT_EQ(r.o().OpStt, 11);
  EXPECT_EQ(r.o().OpSttHist1, 29);
  EXPECT_EQ(r.o().OpModSel, 1u);
  EXPECT_EQ(r.sub().AltStdStt, kStdRun);
}

TEST(QtxOpFeed, FeedAltEntryVariantsAndThresholds) {
  struct Case {
    int32_t cmd;
    uint16_t spt, startmod;
    uint8_t batrec;
    float pwr, pwrb;
    uint8_t var, stt;
    int stt_op, code;
    float thr;
  } cases[] = {
      {17, 1, 1, 0, 0.0f, 0.0f, kAltBat, kBatRun, 11, 301, 0.0f},
      {17, 0, 2, 0, 0.0f, 0.0f, kAltBat, kBatWait, 11, 300, 0.0f},
      {3, 4, 1, 0, 0.0f, 0.0f, kAltStd, kStdRun, 11, 111, 0.0f},
      {3, 0, 2, 0, 0.0f, 0.0f, kAltStd, kStdWait, 11, 110, -10.0f},
      {3, 0, 2, 0, -100.0f, 0.0f, kAltStd, kStdWait, 11, 110, -50.0f},
      {3, 0, 2, 0, -20.0f, 0.0f, kAltStd, kStdWait, 11, 110, -25.0f},
      {3, 2, 2, 0, 0.0f, 0.0f, kAltLim, kLimWait, 29, 308, -5.0f},
      {3, 2, 2, 0, 0.0f, -100.0f, kAltLim, kLimWait, 29, 308, -45.0f},
      {3, 1, 1, 0, 0.0f, 0.0f, kAltLim, kLimRun, 29, 310, 0.0f},
      {3, 1, 1, 1, 0.0f, 0.0f, kAltLim, kLimStkWait, 29, 309, 0.0f},
  };
  for (const Case& k : cases) {
    View v;
    v.in.OpCmd = k.cmd;
    v.t2.SptModBits = k.spt;
    v.t2.BatRecFlg[2] = k.batrec;
    v.t2.PwrAvg3s = k.pwr;
    v.t2.PwrAvgB = k.pwrb;
    v.in.StkCfgMsk = v.in.StkOkMsk = v.in.StkRtgMsk = 7;
    v.in.StkHwMsk = 7;
    v.w.OpOut.StartMod = k.startmod;
    QTX_OpEnterN(v.w.OpOut, 7);
    QTX_FeedAltEntry(v.c);
    QTX_FeedAltSubEntry(v.c);
    EXPECT_EQ(v.s.FeedAltVar, k.var) << k.cmd << " " << k.spt;
    const uint8_t stt = k.var == kAltBat ? v.s.AltBatStt : k.var == kAltLim ? v.s.AltLimStt : v.s.AltStdStt;
    EXPECT_EQ(stt, k.stt) << k.cmd << " " << k.spt;
    EXPECT_EQ(v.w.OpOut.OpStt, k.stt_op) << k.cmd << " " << k.spt;
    EXPECT_EQ(v.w.OpOut.OpSttHist1, 7) << "one history shift";
    EXPECT_EQ(v.w.OpOut.OpSttCode, k.code) << k.cmd << " " << k.spt;
    if (k.var == kAltStd && k.stt == kStdWait) {
      EXPECT_EQ(v.w.AltPwrThrA, k.thr);
    }
    if (k.var == kAltLim && k.stt == kLimWait) {
      EXPECT_EQ(v.w.AltPwrThrB, k.thr);
    }
    if (k.var == kAltLim && k.stt == kLimStkWait) {
      EXPECT_EQ(v.w.OpOut.StartMod, 1);
    }
  }
}

TEST(QtxOpFeed, WaitingEntriesTakeTheRetryTimeFirstRunningEntriesTheRestartTimeOnly) {
  View v;
  v.t3.RetryTmLim = 31000;
  v.t3.RecoTmLim = 45000;
  v.w.OpOut.RetryEna = 1;
  v.w.OpOut.RetryCnt = 5;
  v.w.StopCause = 4;
  QTX_FeedAltStdWaitEntry(v.c);
  EXPECT_EQ(v.w.RecoDly, 2000u);
  EXPECT_EQ(v.w.OpOut.RetryMod, 2);
  EXPECT_EQ(v.w.OpOut.RetryCnt, 6u);
  QTX_FeedAltStdRunEntry(v.c);
  EXPECT_EQ(v.w.RecoDly, 16000u);
  EXPECT_EQ(v.w.OpOut.RetryMod, 1);
  EXPECT_EQ(v.w.OpOut.RetryCnt, 0u);
  v.t3.RetryTmLim = 500;
  QTX_FeedAltLimWaitEntry(v.c);
  EXPECT_EQ(v.w.OpOut.RetryEna, 0);
  EXPECT_EQ(v.w.OpOut.RetryMod, 1);
}

TEST(QtxOpFeed, LeadStackWithPriority) {
  struct Case {
    uint16_t cfg;
    uint8_t hw;
    uint16_t cnt_act;
    uint16_t seq0, seq1, seq2;
    uint16_t lead;
  } cases[] = {
      {6, 7, 0, 0, 0, 0, 2},   {6, 7, 1, 0, 0, 0, 2},  {4, 7, 1, 0, 0, 10, 3}, {7, 7, 0, 10, 0, 0, 2},
      {5, 7, 0, 10, 0, 0, 3},  {3, 7, 0, 10, 10, 0, 1}, {7, 6, 0, 0, 10, 0, 3}, {4, 7, 1, 0, 0, 0, 3},
      {0, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    View v;
    v.in.StkCfgMsk = k.cfg;
    v.in.StkHwMsk = k.hw;
    v.w.OpOut.StkCntAct = k.cnt_act;
    v.in.StkSeqStt[0] = k.seq0;
    v.in.StkSeqStt[1] = k.seq1;
    v.in.StkSeqStt[2] = k.seq2;
    EXPECT_EQ(QTX_StkLeadPrio(v.c), k.lead) << k.cfg << " " << int(k.hw) << " " << k.cnt_act;
  }
}

// The battery and limited variants' own steps.
TEST(QtxOpFeed, BatteryAndLimitedVariants) {
  // BatWait with bit 7: |WActNom| < 0.1 starts BatRun; 0.1 stays.
  for (const float wn : {-0.05f, 0.1f}) {
    FeedRig r;
    r.feed(17);
    r.edit_w([&](QtxOpChartWork& w) {
      w.WActNom = wn;
      w.OpOut.StartMod = 2;
    });
    r.in.StrModWord = 0x80;
    r.period();
    ASSERT_EQ(r.sub().AltBatStt, kBatWait);
    r.period();
    EXPECT_EQ(r.sub().AltBatStt, wn < 0.0f ? kBatRun : kBatWait) << wn;
  }
  // BatWait reaching 5000 ms scales the power down; leaving for GriFeed
  // (bit 4 with a started stack) restores it.
  {
    FeedRig r;
    r.feed(17);
    r.edit_w([](QtxOpChartWork& w) {
      w.WActNom = 1.0f;
      w.OpOut.StartMod = 2;
    });
    r.in.StrModWord = 0x80;
    r.in.StkSeqStt[0] = 0;
    r.period();
    r.in.StrModWord = 0;
    r.run_to(5001);
    EXPECT_EQ(r.o().OpRampScale, 0.001f);
    r.in.StrModWord = 0x10;
    r.in.StkSeqStt[2] = 2;
    r.period();
    EXPECT_EQ(r.top(), kOpGriFeed);
    EXPECT_EQ(r.o().OpRampScale, 1.0f);
    EXPECT_EQ(r.o().OpSttCode, 305);
  }
  // LimWait leaves for LimStkWait at 3000 ms (309), which starts LimRun in
  // the first call without battery flags; bit 2 keeps LimRun.
  {
    FeedRig r;
    r.feed(3);
    r.edit_w([](QtxOpChartWork& w) { w.OpOut.StartMod = 2; });
    r.edit_t2([](QtxT2ToT1& t2) {
      t2.SptModBits = 1 | 4;
      t2.PwrAvgB = 0.0f;
      t2.PwrAvgBCnt = 60;
      t2.BatRecFlg[0] = 1;
      t2.DcVol = 900.0f;
    });
    r.in.StkSeqStt[0] = 0;
    r.run_to(3001);
    r.edit_t2([](QtxT2ToT1& t2) { t2.BatRecFlg[0] = 0; });
    r.run_to(3010);
    const Trace want = {"t=1 11/3 29 308", "t=3001 11/5 29 309", "t=3002 11/4 29 310"};
    EXPECT_EQ(r.trace, want);
    EXPECT_EQ(r.w().FeedAltLimFlg, 1);
    EXPECT_EQ(r.o().DcVolSpt, r.in.DcVolSptFix);
  }
}

// With the settings the grid-management step writes, the limited variant
// holds the DC link at the fixed set point of 1210 V.
TEST(QtxOpFeed, LimitedVariantHoldsTheStepsFixedDcSetpoint) {
  FeedRig r;
  r.step_inputs();
  r.feed(3);
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.SptModBits = 1 | 4;
    t2.PwrAvgB = 0.0f;
    t2.PwrAvgBCnt = 60;
    t2.DcVol = 900.0f;
  });
  r.in.StkSeqStt[0] = 0;
  r.run_to(10);
  EXPECT_EQ(r.top(), kOpFeedAlt);
  EXPECT_EQ(r.sub().AltLimStt, kLimRun);
  EXPECT_EQ(r.o().DcVolSpt, 1210.0f);
}

// A ride-through request in FeedAlt holds, and FeedHold returns to FeedAlt
// even while the trip flag is set.
TEST(QtxOpFeed, FeedHoldReturnsToFeedAlt) {
  FeedRig r;
  r.feed(4);
  r.low_power(0.0f, 60);
  r.period();
  ASSERT_EQ(r.top(), kOpFeedAlt);
  r.in.FeedHoldReq = 1;
  r.period();
  EXPECT_EQ(r.top(), kOpFeedHold);
  EXPECT_EQ(r.o().OpSttHist1, 11);
  r.in.FeedHoldReq = 0;
  r.in.FeedHoldTrip = 1;
  r.period();
  EXPECT_EQ(r.top(), kOpFeedAlt);
  EXPECT_EQ(r.o().OpStt, 11);
  EXPECT_EQ(r.o().OpSttCode, 111);
}

// The DC-ok states of the battery and limited variants after
// FeedAltWaitTm: back to waiting, or hold under a retry stop cause until
// the supervision bit goes.
TEST(QtxOpFeed, BatteryAndLimitedDcOkWaitOrHold) {
  for (const bool bat : {true, false}) {
    for (const uint32_t cause : {1u, 4u}) {
      FeedRig r;
      r.in.StopCauseDef = cause;
      r.in.SupvWordB = 1u << 19;
      r.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 300; });
      r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
      if (bat) {
        r.in.StrModWord = 0x80;
        r.feed(17);
        r.period();  // FeedAlt, BatRun
        r.in.StrModWord = 0x10;
      } else {
        r.feed(3);
        r.in.StkSeqStt[0] = 0;
        r.edit_t2([](QtxT2ToT1& t2) {
          t2.SptModBits = 1;
          t2.PwrAvgB = 0.0f;
          t2.PwrAvgBCnt = 60;
        });
        r.period();  // FeedAlt, LimRun
        r.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvgBCnt = 0; });
      }
      r.in.StkSeqStt[0] = 0;
      r.run_to(2500);
      const Trace bat1 = {"t=1 11/4 11 301", "t=2 11/2 11 302", "t=2002 11/3 11 300"};
      const Trace bat4 = {"t=1 11/4 11 301", "t=2 11/2 11 302", "t=2002 11/1 11 303", "t=2302 11/3 11 300"};
      const Trace lim1 = {"t=1 11/4 29 310", "t=2 11/2 29 311", "t=2002 11/3 29 308"};
      const Trace lim4 = {"t=1 11/4 29 310", "t=2 11/2 29 311", "t=2002 11/1 29 312", "t=2302 11/3 29 308"};
      EXPECT_EQ(r.trace, bat ? (cause == 1 ? bat1 : bat4) : (cause == 1 ? lim1 : lim4)) << bat << cause;
      // The waiting states' setpoint follows the link with no stack started.
      EXPECT_EQ(r.o().DcVolSpt, 700.0f) << bat;
    }
  }
}

}  // namespace
}  // namespace korva::qtxop
