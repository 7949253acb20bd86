// The grid-management task's error chart: its four states and their
// transitions, the fault, stop and standby words, and the period work
// before the state function (warning word, slow tick, restart timers).
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// The chart run on its own, feeding in operating state 7 with the PLLs
// locked, the release set and the DC record healthy: no word is set.
struct ErrRig : Sections {
  QtxT2ToT1 d{};
  ErrRig() {
    QTX_ErrChart_Enter(t);
    d.DcRecOkB = 1;
    d.RlsIn = 1;
    g.ChartIn.OpCmd = 2;
    g.ChartIn.ErrSupDis = 0;
    g.ChartIn.ErrSelMskPar = 0;
    g.ChartIn.StbyStopSel = 0;
    QtxOpChartWork o = oc();
    o.OpOut.OpStt = 7;
    o.PllStt = o.PllStt2 = 3;
    o.OpChartEvt = -1;  // as the step sets it before the charts
    put(o);
  }
  QtxOpChartWork oc() const { return qtx_rec_get<QtxOpChartWork>(b); }
  QtxGriMngChartWork ec() const { return qtx_rec_get<QtxGriMngChartWork>(b); }
  void put(const QtxOpChartWork& o) { qtx_rec_put(b, o); }
  void put(const QtxGriMngChartWork& e) { qtx_rec_put(b, e); }
  void op_stt(int32_t s) {
    QtxOpChartWork o = oc();
    o.OpOut.OpStt = s;
    put(o);
  }
  void state(uint8_t s) {
    QtxGriMngChartWork e = ec();
    e.ErrChartStt = s;
    put(e);
  }
  void run(int n = 1) {
    const uint8_t idx = qtx_rec_field_get<QtxTask2Work, uint8_t>(b, offsetof(QtxTask2Work, ToT1Idx));
    qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, ToT1) + (idx != 0 ? sizeof(QtxT2ToT1) : 0), d);
    for (int k = 0; k < n; ++k) QTX_ErrChart(t);
  }
  void reasons(bool fault, bool stop, bool standby) {
    g.ChartIn.ExtFltCmd = fault ? 1 : 0;
    g.ChartIn.StrInhCmd = stop ? 2 : 0;
    g.ChartIn.StbySptCmd = standby ? 1 : 0;
  }
};

// A row of the lifecycle: the state, the reasons present, the state after
// one run and the history that took the event (F fault, S stop, E standby).
TEST(QtxErrChart, Lifecycle) {
  struct Row {
    uint8_t from;
    bool fault, stop, standby;
    uint8_t to;
    char hist;
  } rows[] = {
      {1, true, true, true, 2, 'F'},   {1, false, true, true, 4, 'S'},  {1, false, false, true, 3, 'E'},
      {1, false, false, false, 1, '-'}, {2, false, true, true, 1, '-'}, {2, true, false, false, 2, '-'},
      {3, true, true, true, 2, 'F'},   {3, false, true, true, 4, 'S'},  {3, false, false, false, 1, '-'},
      {3, false, false, true, 3, '-'}, {4, true, true, false, 2, 'F'},  {4, false, false, true, 1, '-'},
      {4, false, true, true, 4, '-'},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "from " << int(r.from) << " f" << r.fault << " s" << r.stop << " e" << r.standby);
    ErrRig x;
    x.state(r.from);
    x.reasons(r.fault, r.stop, r.standby);
    x.run();
    const QtxGriMngChartWork e = x.ec();
    const QtxOpChartWork o = x.oc();
    EXPECT_EQ(e.ErrChartStt, r.to);
    EXPECT_EQ(e.FltWordHist[0], r.hist == 'F' ? 1u << 9 : 0u);
    EXPECT_EQ(e.StopWordHist[0], r.hist == 'S' ? 2u : 0u);
    EXPECT_EQ(o.ErrWord != 0 && e.ErrWordHist[0] == o.ErrWord, r.hist == 'E');
    EXPECT_EQ(o.OpChartEvt, -1);
    // The words stay current in every state.
    EXPECT_EQ(e.FltWord, r.fault ? 1u << 9 : 0u);
  }
}

TEST(QtxErrChart, FaultWinsAndTheStopFollowsAfterIt) {
  ErrRig x;
  x.reasons(true, true, false);
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 2);
  EXPECT_EQ(x.ec().StopWordHist[0], 0u);
  x.run(5);  // the fault lasts: nothing re-sent
  EXPECT_EQ(x.ec().FltWordHist[1], 0u);
  x.reasons(false, true, false);
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 1);
  EXPECT_EQ(x.ec().StopWordHist[0], 0u);
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 4);
  EXPECT_EQ(x.ec().StopWordHist[0], 2u);
  // Histories shift, the latest first.
  x.reasons(true, false, false);
  x.run();
  x.g.ChartIn.ExtFltCmd = 0;
  x.g.ChartIn.StrInhCmd = 0;
  x.run();
  x.g.ChartIn.StkDcOvVolMsk = 1;
  x.g.ChartIn.StkCfgMsk = 1;
  x.run();
  EXPECT_EQ(x.ec().FltWordHist[0], 1u);
  EXPECT_EQ(x.ec().FltWordHist[1], 1u << 9);
  EXPECT_EQ(x.ec().FltWordHist[2], 1u << 9);
}

TEST(QtxErrChart, InitAllowsOnlyTheFastTaskFault) {
  ErrRig x;
  x.op_stt(1);
  x.g.ChartIn.ExtFltCmd = 1;
  x.g.HwFltCode = 3;
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 1);
  EXPECT_EQ(x.ec().FltWord, 0u);
  EXPECT_EQ(x.g.FltCode, 0);
  x.g.FastFltWord = 4;
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 1);  // in Init only with status code 5
  QtxOpChartWork o = x.oc();
  o.OpOut.OpSttCode = 5;
  x.put(o);
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 2);
  EXPECT_EQ(x.ec().FltWord, 1u << 27);
  // Suppressed: both words 0, back to ErrOk.
  x.g.ChartIn.ErrSupDis = 1;
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 1);
}

TEST(QtxErrChart, StopAndStandbyWordsOnlyInTheirStates) {
  for (int32_t s : {1, 2, 12, 13, 15, 30, 3, 7}) {
    ErrRig x;
    x.op_stt(s);
    x.g.ChartIn.OpCmd = 1;
    x.run();
    EXPECT_EQ(x.ec().StopWord, s == 3 || s == 7 ? 1u : 0u) << s;
  }
  for (int32_t s : {7, 10, 11, 14, 24, 29, 3, 9}) {
    ErrRig x;
    x.op_stt(s);
    x.g.ChartIn.StbySptCmd = 1;
    x.run();
    const bool in = s != 3 && s != 9;
    EXPECT_EQ(x.oc().ErrWord & 1u, in ? 1u : 0u) << s;
    EXPECT_EQ(x.ec().ErrChartStt, in ? 3 : 1) << s;
  }
  // ErrStandby falls back once the operating state leaves the set.
  ErrRig x;
  x.g.ChartIn.StbySptCmd = 1;
  x.run();
  x.op_stt(9);
  x.run();
  EXPECT_EQ(x.ec().ErrChartStt, 1);
}

TEST(QtxErrChart, ReferenceChangeBitStaysUntilCleared) {
  ErrRig x;
  x.op_stt(24);
  x.run();
  EXPECT_EQ(x.oc().ErrWord, 1u << 11);
  x.op_stt(7);
  x.run();
  EXPECT_EQ(x.oc().ErrWord, 1u << 11);
  QtxOpChartWork o = x.oc();
  o.OpModChgFlg = 0;
  x.put(o);
  x.run();
  EXPECT_EQ(x.oc().ErrWord, 0u);
  EXPECT_EQ(x.ec().ErrChartStt, 1);
}

TEST(QtxErrChart, StackBitsCountOnlyForTheirStacks) {
  struct Row {
    uint16_t ov, cfg;
    uint8_t hw;
    uint8_t amp2;
    uint32_t word;
  } rows[] = {{2, 1, 0, 0, 0u}, {2, 2, 0, 0, 2u}, {7, 5, 0, 0, 5u}, {0, 0, 3, 1, 0u}, {0, 0, 4, 1, 1u << 5}};
  for (const Row& r : rows) {
    ErrRig x;
    x.g.ChartIn.StkDcOvVolMsk = r.ov;
    x.g.ChartIn.StkCfgMsk = r.cfg;
    x.g.ChartIn.StkHwMsk = r.hw;
    x.d.StkDcOvAmpFlg[2] = r.amp2;
    x.run();
    EXPECT_EQ(x.ec().FltWord, r.word);
  }
}

TEST(QtxErrChart, GridErrorAndBatteryRules) {
  struct Row {
    int32_t op, hist1, cmd;
    uint32_t prt, prtdly;
    uint16_t msk;
    bool bit10;
  } rows[] = {
      {14, 0, 2, 0, 1, 0, true},  {7, 0, 2, 0, 1, 0, false}, {4, 0, 2, 1, 0, 0, true},  {3, 2, 2, 1, 0, 0, false},
      {3, 5, 2, 1, 0, 0, true},   {25, 0, 2, 0x10000, 0, 0xFFFF, false}, {26, 0, 2, 0x8000, 0, 0x8000, true},
  };
  for (const Row& r : rows) {
    ErrRig x;
    QtxOpChartWork o = x.oc();
    o.OpOut.OpStt = r.op;
    o.OpOut.OpSttHist1 = r.hist1;
    o.OpOut.PrtLatchRls = 1;
    x.put(o);
    x.g.ChartIn.WGraReconMod = 3;
    x.g.ChartIn.GriPrtWord = r.prt;
    x.g.ChartIn.GriPrtWordDly = r.prtdly;
    x.g.ChartIn.DcStartGriMsk = r.msk;
    x.run();
    EXPECT_EQ((x.ec().FltWord >> 10) & 1u, r.bit10 ? 1u : 0u) << r.op;
    EXPECT_EQ(x.oc().GriErrReconFlg, r.bit10 ? 1 : 0);
    EXPECT_EQ(x.oc().OpOut.PrtLatchRls, r.bit10 ? 0 : 1);
  }
  // The battery error: bit 31 under command 17 or 18, FltWord2 bit 8 under 19.
  for (int32_t cmd : {17, 19, 2}) {
    ErrRig x;
    x.g.ChartIn.OpCmd = cmd;
    x.g.ChartIn.StrModWord = 1;
    x.g.ChartIn.BatErrWord = 2;
    x.g.ChartIn.BatFltMsk = 2;
    x.d.BatRecFlg[1] = 1;
    x.run();
    EXPECT_EQ(x.ec().FltWord, cmd == 17 ? 1u << 31 : 0u);
    EXPECT_EQ(x.ec().FltWord2, cmd == 19 ? 1u << 8 : 0u);
  }
}

TEST(QtxErrChart, AcknowledgeHoldsTheSelectionClear) {
  ErrRig x;
  x.g.ChartIn.ErrSelPar = 77;
  x.g.ChartIn.ExtFltCmd = 1;
  x.run();
  EXPECT_EQ(x.oc().ErrSelWord, 77u);
  x.g.ChartIn.FltAckCnt = 1;
  x.run();
  EXPECT_EQ(x.oc().ErrSelWord, 0u);
  x.run(59999);
  EXPECT_EQ(x.oc().ErrSelWord, 0u);
  x.run();
  EXPECT_EQ(x.oc().ErrSelWord, 77u);
  // A fault reset of the operating chart ends the hold at once.
  x.g.ChartIn.FltAckCnt = 2;
  x.run(10);
  QtxOpChartWork o = x.oc();
  o.FltRstFlg = 1;
  x.put(o);
  x.run();
  EXPECT_EQ(x.oc().ErrSelWord, 77u);
}

// The period work: the slow tick in one run of 101.
TEST(QtxErrChartPeriod, SlowTick) {
  ErrRig x;
  std::vector<int> ticks;
  for (int k = 1; k <= 303; ++k) {
    x.run();
    if (x.ec().Tick100 == 1) ticks.push_back(k);
  }
  EXPECT_EQ(ticks, (std::vector<int>{101, 202, 303}));
}

void tick(ErrRig& x) {
  QtxGriMngChartWork e = x.ec();
  e.Tick100Cnt = 100;
  x.put(e);
  x.run();
}

TEST(QtxErrChartPeriod, RunHourCounterRetryAndWrap) {
  ErrRig x;
  x.d.StbyChkReq = 1;
  x.g.RunHourCnt = 36000;
  tick(x);
  EXPECT_EQ(x.g.RunHourCnt, 36001);
  EXPECT_EQ(x.oc().RetryReq, 0);
  tick(x);
  EXPECT_EQ(x.oc().RetryReq, 1);
  EXPECT_EQ(x.oc().OpOut.RetryEna, 1);
  EXPECT_EQ(x.g.RunHourCnt, 36001);
  tick(x);
  EXPECT_EQ(x.g.RunHourCnt, 0);
  tick(x);
  EXPECT_EQ(x.g.RunHourCnt, 0);
  // StopCause 5: counts on and wraps at 16 bits.
  ErrRig y;
  y.d.StbyChkReq = 1;
  QtxOpChartWork o = y.oc();
  o.StopCause = 5;
  y.put(o);
  y.g.RunHourCnt = 65535;
  tick(y);
  EXPECT_EQ(y.g.RunHourCnt, 0);
  EXPECT_EQ(y.oc().RetryReq, 0);
}

TEST(QtxErrChartPeriod, PreChargeWaitCutWhenLowered) {
  ErrRig x;
  x.g.ChartIn.DcChrg_DcPreChaWaitTm = 30;
  x.g.ChartIn.DcChrg_DcPreChaFailCntLim = 3;
  x.g.ChartIn.FailDecS = 3600;
  x.d.DcPreChaFb = 1;
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 300u);
  EXPECT_EQ(x.g.DcPreChaFailDecCnt, 36000u);
  x.d.DcPreChaFb = 0;
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 299u);
  EXPECT_EQ(x.g.DcPreChaWaitS, 29u);
  x.g.ChartIn.DcChrg_DcPreChaWaitTm = 40;  // raised: runs on
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 298u);
  x.g.ChartIn.DcChrg_DcPreChaWaitTm = 5;  // lowered: cut at the next tick
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 50u);
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 49u);
}

// The test mode's DC charge test: its pre-charge feedback starts no wait.
TEST(QtxErrChartPeriod, PreChargeWaitNotStartedDuringTheChargeTest) {
  ErrRig x;
  x.g.ChartIn.DcChrg_DcPreChaWaitTm = 30;
  x.g.ChartIn.DcChrg_DcPreChaFailCntLim = 3;
  QtxOpChartExt e = qtx_rec_get<QtxOpChartExt>(x.b);
  e.TstChaFlg = 1;
  qtx_rec_put(x.b, e);
  x.d.DcPreChaFb = 1;
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 0u);
  e.TstChaFlg = 0;
  qtx_rec_put(x.b, e);
  tick(x);
  EXPECT_EQ(x.oc().DcPreChaWaitCnt, 300u);
}

// With the decay time the step writes, a recorded pre-charge failure is
// forgotten 36001 decay ticks after the count was last lowered (3600 s).
TEST(QtxErrChartPeriod, FailureCountDecaysOverTheStepsDecayTime) {
  ErrRig x;
  QTX_Task1InputStage(x.t, true);
  QtxOpChartWork o = x.oc();
  o.DcPreChaFailCnt = 2;
  x.put(o);
  x.g.DcPreChaFailDecCnt = 0;
  auto decay_tick = [&] {
    x.g.FailDecTickCnt = 100;
    x.run();
  };
  decay_tick();  // 2 -> 1, the decay time loaded
  ASSERT_EQ(x.oc().DcPreChaFailCnt, 1u);
  for (int k = 0; k < 36000; ++k) decay_tick();
  EXPECT_EQ(x.oc().DcPreChaFailCnt, 1u);
  decay_tick();
  EXPECT_EQ(x.oc().DcPreChaFailCnt, 0u);
}

TEST(QtxErrChartPeriod, ResetHoldAndWarningSplit) {
  ErrRig x;
  x.g.ChartIn.RstReqIn = 1;
  x.run();
  EXPECT_NE(x.g.WarnWord & (1u << 25), 0u);
  x.g.ChartIn.RstReqIn = 0;
  x.run(1000);
  EXPECT_NE(x.g.WarnWord & (1u << 25), 0u);
  x.run();
  EXPECT_EQ(x.g.WarnWord & (1u << 25), 0u);
  // SupvWordB split by its fault mask: a warning or a fault, never both.
  x.g.ChartIn.SupvWordB = 0x5;
  x.g.ChartIn.SupvFltMskB = 0x4;
  x.run();
  EXPECT_EQ(x.g.WarnWord, 1u << 1);
  EXPECT_EQ(x.ec().FltWord, 1u << 21);
  x.g.ChartIn.WarnMsk = 2;
  x.run();
  EXPECT_EQ(x.g.WarnWord, 0u);
}

}  // namespace
