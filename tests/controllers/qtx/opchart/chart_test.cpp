// The operating chart's root, Init, Stop, Fault and Shutdown, run period by
// period; the traces are hand-derived from the chart's timing rules.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

TEST(QtxOpChart, ModelInitialiseSetsTheEventWordAndRampCounters) {
  Rig r;
  const QtxOpChartWork w = r.w();
  // Events are numbered from 0, so the resting value has to be -1; a zero here would read as event
  // 0, which sends the chart to Fault.
  EXPECT_EQ(w.OpChartEvt, -1);
  EXPECT_EQ(w.HzRmpCntA, 1);
  EXPECT_EQ(w.HzRmpCntB, 1);
  EXPECT_EQ(w.OpChartStt, 0u);
  EXPECT_EQ(w.OpOut.OpStt, 0);
  EXPECT_EQ(w.OpOut.OpSttCode, 0);
}

// Both init words and command 1 come one after another, so each wait in Init shows up in the trace
// at its own time.
TEST(QtxOpChart, InitWaitsForBothWordsTwentyMillisecondsAndCommandOne) {
  Rig r;
  r.in.InitCmdA = 1;
  r.first();
  EXPECT_EQ(r.w().OpOut.OpRampScale, 1.0f);
  EXPECT_EQ(r.w().OpOut.StkActRat, 1.0f);
  r.run_to(40);
  r.in.InitCmdB = 1;
  r.run_to(50);
  // 4392 is bits 3, 5, 8 and 12. None of them lies in 0x17 (bits 0, 1, 2 and 4), so the expected
  // word is 4392 itself.
  EXPECT_EQ(r.w().StkOffWord, 4392 & ~0x17);
  r.in.ErrSelPar = 0x30;
  // No period has run since ErrSelPar was written, so the word is still 0. It takes the value 0x30
  // only with the period that leaves Init for Stop.
  EXPECT_EQ(r.w().ErrSelWord, 0u);
  r.in.OpCmd = 1;
  r.period();
  // An entry reads time, top state/sub-state, OpStt and OpSttCode. Sub-state 2 starts at t=2 and
  // lasts 20 ms, to t=22. The second word, set after t=40, acts at t=41, and the command, set
  // after t=50, at t=51.
  const Trace want = {"t=1 10/1 1 1", "t=2 10/2 1 2", "t=22 10/3 1 4", "t=41 10/4 1 5", "t=51 15/0 2 6"};
  EXPECT_EQ(r.trace, want);
  const QtxOpChartWork w = r.w();
  EXPECT_EQ(w.ErrSelWord, 0x30u);
  EXPECT_EQ(w.OpOut.OpSttHist1, 1);
  EXPECT_EQ(w.OpOut.RstPermit, 1);
  EXPECT_EQ(w.OpOut.RetryMod, 1);
  EXPECT_EQ(w.OpOut.StkLead, 1);
}

TEST(QtxOpChart, InitReadyKeepsTheStackOffBitsOfUnconfiguredStacks) {
  Rig r;
  r.in.InitCmdA = r.in.InitCmdB = 1;
  r.in.StkCfgMsk = 5;
  r.first();
  r.run_to(24);
  // StkCfgMsk 5 configures stacks 0 and 2, so bits 0 and 2 are cleared together with bit 4. Bit 1
  // belongs to the stack left out and stays set: 4392 + 2 = 4394.
  EXPECT_EQ(r.w().StkOffWord, (4392 | 2) & ~(1 | 4 | 16));
}

// Trace (a): a fault event in Stop, acknowledged at t=200.
TEST(QtxOpChart, FaultEventAcknowledgeResetAndReturn) {
  // Both passes run alike up to the end of the reset. With flt2 false the chart returns to Stop;
  // with flt2 true FltWord2 still reports a fault, so Fault starts over.
  for (const bool flt2 : {false, true}) {
    Rig r;
    r.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 45000; });
    r.in.LatchSel = 1;
    // The value 3 is present before Stop is reached and counts as already seen. An acknowledgement
    // is a change of this number, so the later 4 is a new one.
    r.in.FltAckIn = 3;
    r.to_stop();
    r.run_to(99);
    r.edit_x([](QtxOpChartExt& x) { x.FltWord = 1u << 10; });
    r.in.GriPrtWord = 1u << 17;
    // The argument is the event that comes with the period: 0 for a fault, 1 for standby, 2 for a
    // stop. Without an argument the chart runs with no event.
    r.period(0);
    // w is a copy of the work data, so it has to be read again after later periods before it is
    // compared.
    QtxOpChartWork w = r.w();
    EXPECT_EQ(w.OpOut.OpStt, 15);
    EXPECT_EQ(w.OpOut.OpSttCode, 7);
    EXPECT_EQ(w.OpOut.OpSttHist1, 2);
    EXPECT_EQ(w.RecoDly, 16000u);
    EXPECT_EQ(w.OpOut.ErrOutA, 1u << 10);
    EXPECT_EQ(w.OpOut.ErrOutC, 1u << 17);
    r.edit_x([&](QtxOpChartExt& x) {
      x.FltWord = 0;
      x.FltWord2 = flt2 ? 1u : 0u;
    });
    r.in.GriPrtWord = 0;
    r.run_to(199);
    EXPECT_EQ(r.w().OpOut.ErrOutC, 1u << 17) << "latched while waiting";
    r.in.FltAckIn = 4;
    r.period();
    w = r.w();
    EXPECT_EQ(w.OpOut.OpSttCode, 8);
    EXPECT_EQ(w.OpOut.FltRstReqB, 1);
    EXPECT_EQ(w.FltRstReqA, 1);
    EXPECT_EQ(w.OpOut.ErrOutC, 0u) << "rebuilt with nothing selected";
    // The requests rise at t=200 with the acknowledgement and fall at t=240, so they last 40 ms.
    // The decision to leave Fault comes at t=290, 90 ms after the acknowledgement.
    r.run_to(239);
    EXPECT_EQ(r.w().FltRstReqD, 1);
    r.period();
    EXPECT_EQ(r.w().FltRstReqD, 0);
    EXPECT_EQ(r.w().OpOut.FltRstReqB, 0);
    r.run_to(289);
    EXPECT_EQ(r.o().OpStt, 15);
    r.period();
    if (!flt2) {
      EXPECT_EQ(r.o().OpStt, 2);
      EXPECT_EQ(r.o().OpSttCode, 6);
      EXPECT_EQ(r.top(), kOpStop);
    } else {
      EXPECT_EQ(r.o().OpStt, 15);
      EXPECT_EQ(r.o().OpSttCode, 7);
      EXPECT_EQ(r.w().FltRstFlg, 1);
      r.period();
      EXPECT_EQ(r.w().FltRstFlg, 1);
      r.period();
      EXPECT_EQ(r.w().FltRstFlg, 0) << "cleared at t=292";
      EXPECT_EQ(r.o().ErrOutB, 1u);
    }
  }
}

TEST(QtxOpChart, FaultWithLatchSelZeroConsumesAcknowledgementsAndRestartsOnAFaultEvent) {
  Rig r;
  r.in.FltAckIn = 3;
  r.in.SupvWordA = 1u << 13;
  r.to_stop();
  r.period(0);
  EXPECT_EQ(r.o().RstPermit, 0);
  // LatchSel keeps its zero here, unlike in the test above. Each new number is taken over into
  // FltAckPrev, which ends at 8, but the code stays 7 and no reset starts.
  for (int k = 0; k < 5; ++k) {
    r.in.FltAckIn = static_cast<uint8_t>(4 + k);
    r.period();
    EXPECT_EQ(r.o().OpSttCode, 7);
  }
  EXPECT_EQ(r.w().FltAckPrev, 8);
  r.period(0);
  // History 15 is Fault's own OpStt: the second event left Fault and entered it again.
  EXPECT_EQ(r.o().OpSttHist1, 15);
  EXPECT_EQ(r.w().FltRstReqA, 0);
}

// Trace (b): a stop event while feeding, the ramp-down and the shut-down
// without discharge request.
TEST(QtxOpChart, StopEventWhileFeedingRampsDownThenShutsDown) {
  Rig r;
  r.to_stop();
  // The three start values differ so that the scale after the event tells which one was taken; 0.6
  // is the second.
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.RampDnStartVal1 = 0.9f;
    t2.RampDnStartVal2 = 0.6f;
    t2.RampDnStartVal3 = 0.3f;
  });
  r.in.RampDnGra = 0.01f;
  // The feeding state is written straight into the work data instead of being reached by a start
  // sequence. OpStt has to be entered along with it so that the outputs match the state.
  r.edit_w([](QtxOpChartWork& w) {
    w.OpChartStt = kOpGriFeed;
    QTX_OpEnterN(w.OpOut, 7);
    w.WActNom = 0.5f;
  });
  r.edit_x([](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = 400.0f; });
  r.now = 0;  // times from here on count from the feeding state
  r.run_to(9);
  r.trace.clear();
  r.advance(2);
  // The event call and the plain call of one period are made by hand here to look between them.
  // The event call loads 0.6, and the plain call already takes the first step of 0.01, giving
  // 0.59.
  r.edit_w([](QtxOpChartWork& w) { w.OpChartEvt = 2; });
  QTX_OpChart(r.t);
  EXPECT_FLOAT_EQ(r.o().OpRampScale, 0.6f);
  r.edit_w([](QtxOpChartWork& w) { w.OpChartEvt = -1; });
  QTX_OpChart(r.t);
  r.finish();
  EXPECT_FLOAT_EQ(r.o().OpRampScale, 0.59f);
  r.run_to(5009);
  // At 0.01 a period the way down from 0.6 takes about 60 periods, yet the state lasts 5000 ms,
  // from t=10 to t=5010. The scale rests at 0.005 meanwhile.
  EXPECT_EQ(r.o().OpRampScale, 0.005f);
  r.run_to(6500);
  r.in.SupvWordA = 4;
  r.run_to(7999);
  r.edit_x([](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = 10.0f; });
  r.run_to(9100);
  // Sub-state 2 runs its 1500 ms, from t=5011 to t=6511, although SupvWordA changes at t=6500. The
  // low stack voltages, set after t=7999, end sub-state 15 at t=8000, and Stop follows 1000 ms
  // later.
  const Trace want = {"t=10 12/0 13 9", "t=5010 13/1 12 10", "t=5011 13/2 12 11", "t=6511 13/3 12 12",
                      "t=6512 13/15 12 13", "t=8000 13/4 12 14", "t=9000 15/0 2 6"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.o().OpHzSpt, r.in.HzSptIn);
}

TEST(QtxOpChart, RampDownEndsByTheEndValueTestNotBeforeItsSecondMillisecond) {
  Rig r;
  r.to_stop();
  r.edit_w([](QtxOpChartWork& w) {
    w.OpChartStt = kOpFeedAlt;
    QTX_OpEnterN(w.OpOut, 11);
  });
  r.period(2);
  EXPECT_EQ(r.top(), kOpRampDown);
  r.period();
  EXPECT_EQ(r.top(), kOpShutdown);
  EXPECT_EQ(r.o().OpSttCode, 10);
  r.period(2);  // outside feeding: Shutdown at once
  // History 12 shows that the event entered Shutdown anew from Shutdown itself.
  EXPECT_EQ(r.o().OpSttHist1, 12);
}

// Trace (c): the DC discharge from Stop, with a plant that answers each
// command with its feedback and lets the voltages fall once the stacks
// discharge.
TEST(QtxOpChart, DischargeFromStopRunsTheWholeSequence) {
  Rig r;
  r.in.DcDsch_DcVolLim = 50.0f;
  r.in.DcDsch_LimTm = 10;
  r.in.DcDsch_Hz = 5;
  r.in.SupvWordA = 4;
  r.to_stop();
  // The DC link and the stack voltages move together, so the sequence sees no difference between
  // them.
  auto volts = [&](float v) {
    r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = t2.DcVolPos = t2.DcVolNeg = v; });
    r.edit_x([&](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = v; });
  };
  volts(400.0f);
  r.in.DcDsch_Ena_Trg = 1;
  std::vector<int> codes;
  // The bound of 6000 periods ends the loop if state 30 is not reached; the checks after it then
  // fail instead of the test hanging.
  for (int k = 0; k < 6000 && r.o().OpStt != 30; ++k) {
    r.period();
    const QtxOpOut o = r.o();
    const QtxOpChartWork w = r.w();
    if (codes.empty() || codes.back() != o.OpSttCode) codes.push_back(o.OpSttCode);
    // The feedback is written after the period, so the chart sees the answer to a command one
    // period later.
    r.edit_t2([&](QtxT2ToT1& t2) {
      t2.DcPreChaFb = o.DcChaEna;
      t2.DcDschFb1 = w.DcDschCmd1;
      t2.DcDschFb2 = w.DcDschCmd2;
    });
    // The voltage stays at 400 until the stacks discharge, then drops below the limit of 50 in one
    // step, which lets the sequence go on.
    if (o.OpSttCode == 606) {
      EXPECT_EQ(o.OpHzSpt, 5.0f);
      EXPECT_EQ(o.OpVolSpt, 400.0f);
      volts(0.0f);
    }
  }
  // Only repeats in a row are dropped, so 612 is listed twice, on either side of 608.
  const std::vector<int> want = {10, 11, 12, 611, 605, 613, 606, 14, 607, 609, 612, 608, 612, 610};
  EXPECT_EQ(codes, want);
  EXPECT_EQ(r.o().OpStt, 30);
  EXPECT_EQ(r.o().OpSttHist1, 2) << "30 is set without history";
  r.run_to(r.now + 100);
  EXPECT_EQ(r.o().OpStt, 30);
  r.in.DcDsch_Dis_Trg = 1;
  r.period();
  EXPECT_EQ(r.o().OpStt, 2);
  r.period();
  EXPECT_EQ(r.top(), kOpShutdown) << "both triggers alternate Stop and Shutdown";
  r.period();
  EXPECT_EQ(r.top(), kOpStop);
}

TEST(QtxOpChart, DischargeTimeOutsAreDeadEndsAndTheFailCounterSaturates) {
  Rig r;
  r.in.DcDsch_DcVolLim = 50.0f;
  r.in.DcDsch_LimTm = 0;
  r.in.SupvWordA = 4;
  r.to_stop();
  // The pre-charge feedback is stuck at 1 and the voltage stays at 400, so the waits can end only
  // by their time limits.
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 400.0f; t2.DcPreChaFb = 1; });
  // 65535 is the largest 16-bit value. One more failure must leave it there, where a plain
  // increment would wrap to 0.
  r.edit_w([](QtxOpChartWork& w) { w.DcPreChaFailCnt = 65535; });
  r.in.DcDsch_Ena_Trg = 1;
  r.run_to(r.now + 1600);
  // The further 100 periods show that the time-out state is not left again, even with the
  // discharge trigger still set.
  r.run_to(r.now + 100);
  const QtxOpChartWork w = r.w();
  // The sub-state is a five-bit field inside OpChartStt, so it is shifted down and masked with 31;
  // the standby and special mode fields are four bits wide and use 15.
  EXPECT_EQ((w.OpChartStt >> kOpFldShut.shift) & 31u, kDschTmo);
  EXPECT_EQ(w.DschTmoFlg, 1);
  EXPECT_EQ(w.OpOut.OpPermit, 0);
  EXPECT_EQ(w.DcPreChaFailCnt, 65535);
}

// 10 A through 1 ohm is 100 W, or 0.1 J in each 1 ms period. After 10000 periods the sum equals
// the limit of 1000, and only the next one exceeds it.
TEST(QtxOpChart, PreChargeEnergyExceedsItsLimitInThe10001stPeriod) {
  Rig r;
  r.in.DcPreChaEgyEna = 1;
  r.in.DcPreChaOhm = 1.0f;
  r.in.DcChrg_DcPreChaRis_En = 1000;
  r.to_stop();
  r.in.OpCmd = 19;
  r.edit_t2([](QtxT2ToT1& t2) { t2.StkDcAmp[1] = 10.0f; });
  r.edit_w([](QtxOpChartWork& w) {
    w.OpChartStt = kOpShutdown | (kShutWaitStk << kOpFldShut.shift);
    w.OpSttTm = 0;
  });
  int n = 0;
  while (r.w().DschResOvl == 0 && n < 20000) {
    r.period();
    ++n;
  }
  EXPECT_NEAR(n, 10001, 2);  // float sums of 0.1 drift by a period or so
  EXPECT_EQ(r.w().DcPreChaFailCnt, 1);
}

TEST(QtxOpChart, StandbyEventChoosesItsSubStateByTheFirstRuleThatHolds) {
  // Bit 4 wins over bit 2, and bit 2 over the mode change flag; bit 11 or the flag alone gives the
  // control type wait, and nothing set gives the error wait. The rise step depends on the average
  // power: 0 gives 10, -5 gives 20 and -20 gives 30.
  struct Case {
    uint32_t err;
    uint16_t chg;
    float pwr;
    uint32_t sub;
    int code;
    float rise;
  } cases[] = {
      {(1u << 4) | (1u << 2), 0, -5.0f, kStbyDcDrop, 104, 20.0f},
      {1u << 4, 0, -20.0f, kStbyDcDrop, 104, 30.0f},
      {1u << 4, 0, 0.0f, kStbyDcDrop, 104, 10.0f},
      {1u << 2, 1, 0.0f, kStbyLatch, 103, 0.0f},
      {1u << 11, 0, 0.0f, kStbyCtlTypWait, 502, 0.0f},
      {0, 1, 0.0f, kStbyCtlTypWait, 502, 0.0f},
      {0, 0, 0.0f, kStbyErrWait, 106, 0.0f},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    r.edit_w([&](QtxOpChartWork& w) {
      w.ErrWord = k.err;
      w.OpModChgFlg = k.chg;
    });
    // The DC link well above the AC peak: the plain call after the event
    // keeps the sub-state.
    r.edit_t2([&](QtxT2ToT1& t2) {
      t2.PwrAvg3s = k.pwr;
      t2.DcVol = 700.0f;
    });
    r.period(1);
    const QtxOpChartWork w = r.w();
    EXPECT_EQ(w.OpOut.OpStt, 14);
    EXPECT_EQ((w.OpChartStt >> kOpFldStby.shift) & 15u, k.sub) << k.err;
    EXPECT_EQ(w.OpOut.OpSttCode, k.code) << k.err;
    // The step is compared only for the DC drop sub-state; the zeros in the other rows are not
    // checked.
    if (k.sub == kStbyDcDrop) {
      EXPECT_EQ(w.DcVolRiseStep, k.rise);
    }
    EXPECT_EQ(w.OpOut.ErrOutE & k.err, k.err) << "latched on entry";
  }
}

TEST(QtxOpChart, StopChoosesTheStartPathSpecialModeOrDischarge) {
  // Commands 8 and 15 share OpStt 9 and code 15, so only the sub-state, 11 or 7, tells them apart.
  // StrInhCmd 2 holds command 8 in Stop while 1 lets it through. Command 18 follows the AC
  // selection; command 19 takes the AC start without it.
  struct Case {
    int32_t cmd;
    uint16_t smw, inh;
    uint8_t path;
    uint16_t acsel, trg;
    uint32_t sub;
    uint32_t top;
    int stt, code;
  } cases[] = {
      {18, 4 | 2, 0, 3, 1, 0, 0, kOpGriWait, 3, 83},
      {18, 4 | 2, 0, 3, 0, 0, 0, kOpDcStartWait, 25, 200},
      {18, 4 | 1, 0, 3, 0, 0, 0, kOpDcStartWait, 25, 200},
      {19, 4 | 1, 0, 3, 0, 0, 0, kOpGriWait, 3, 83},
      {17, 0, 0, 3, 0, 0, 0, kOpStop, 2, 6},
      {17, 0, 0, 3, 0, 1, 0, kOpShutdown, 12, 10},
      {6, 0, 0, 2, 0, 0, 0, kOpStop, 2, 6},
      {14, 0, 0, 3, 0, 0, 0, kOpStop, 2, 6},
      {8, 0, 2, 3, 0, 0, 0, kOpStop, 2, 6},
      {8, 0, 1, 3, 0, 0, 11, kOpSpecialMod, 9, 15},
      {5, 0, 0, 3, 0, 0, 6, kOpSpecialMod, 17, 27},
      {7, 0, 0, 3, 0, 0, 8, kOpSpecialMod, 16, 40},
      {9, 0, 0, 3, 0, 0, 2, kOpSpecialMod, 20, 114},
      {10, 0, 0, 3, 0, 0, 3, kOpSpecialMod, 21, 122},
      {11, 0, 0, 3, 0, 0, 1, kOpSpecialMod, 8, 21},
      {12, 0, 0, 3, 0, 0, 5, kOpSpecialMod, 18, 70},
      {13, 0, 0, 3, 0, 0, 4, kOpSpecialMod, 19, 76},
      {15, 0, 0, 3, 0, 0, 7, kOpSpecialMod, 9, 15},
      {16, 0, 0, 3, 0, 0, 10, kOpSpecialMod, 23, 146},
  };
  for (const Case& k : cases) {
    Rig r;
    r.to_stop();
    r.in.OpCmd = k.cmd;
    r.in.StrModWord = k.smw;
    r.in.StrInhCmd = k.inh;
    r.in.StrPathMsk = k.path;
    r.in.StrAcSel = k.acsel;
    r.in.DcDsch_Ena_Trg = k.trg;
    r.period();
    const QtxOpChartWork w = r.w();
    EXPECT_EQ(r.top(), k.top) << "cmd " << k.cmd;
    EXPECT_EQ(w.OpOut.OpStt, k.stt) << "cmd " << k.cmd;
    EXPECT_EQ(w.OpOut.OpSttCode, k.code) << "cmd " << k.cmd;
    // Rows that enter no special mode expect 0, so the field must stay clear there too.
    EXPECT_EQ((w.OpChartStt >> kOpFldSpc.shift) & 15u, k.sub) << "cmd " << k.cmd;
  }
}

// With the settings the grid-management step writes, both start paths are
// open: Stop leaves for the AC start under command 18 with an AC selection
// and for the DC start without one.
TEST(QtxOpChart, StopWithTheStepsOwnSettingsOpensBothStartPaths) {
  const struct {
    uint16_t acsel;
    uint32_t top;
    int stt, code;
  } cases[] = {{1, kOpGriWait, 3, 83}, {0, kOpDcStartWait, 25, 200}};
  for (const auto& k : cases) {
    Rig r;
    // Clearing the mask before step_inputs proves that an open path comes from that call and not
    // from the rig's preset.
    r.in.StrPathMsk = 0;  // the step's value only
    r.step_inputs();
    r.to_stop();
    r.in.OpCmd = 18;
    r.in.StrModWord = 4 | 2;
    r.in.StrAcSel = k.acsel;
    r.period();
    EXPECT_EQ(r.top(), k.top) << k.acsel;
    EXPECT_EQ(r.w().OpOut.OpStt, k.stt) << k.acsel;
    EXPECT_EQ(r.w().OpOut.OpSttCode, k.code) << k.acsel;
  }
}

TEST(QtxOpChart, StopKeepsTheRestartDelayAndDischargeIsBlockedBySubCommand12) {
  // At 30000 the delay is a fixed 2000; above it, it is the limit less 29000. So 30001 gives 1001
  // and 45000 gives 16000, and the delay falls at the boundary before it grows.
  const struct {
    uint32_t reco, dly;
  } cases[] = {{30000, 2000}, {30001, 1001}, {45000, 16000}};
  for (const auto& k : cases) {
    Rig r;
    r.to_stop();
    r.edit_t3([&](QtxT3ToT1& t3) { t3.RecoTmLim = k.reco; });
    r.in.DcDsch_Ena_Trg = 1;
    // The trigger alone would lead from Stop to Shutdown, so staying in Stop is the work of
    // sub-command 12.
    r.in.OpSubCmd = 12;
    r.period();
    EXPECT_EQ(r.top(), kOpStop);
    EXPECT_EQ(r.w().RecoDly, k.dly);
  }
}

TEST(QtxOpChart, OutOfRangeTopStateIsClearedAndLeftOnlyByAnEvent) {
  Rig r;
  r.to_stop();
  r.allow_top0 = true;
  // The top states run from 1 to 19, so 20 is the first value past them. The chart clears it to 0,
  // where plain periods change nothing and a fault event still leads to Fault.
  r.edit_w([](QtxOpChartWork& w) { w.OpChartStt = 20; });
  r.period();
  EXPECT_EQ(r.top(), 0u);
  r.run_to(r.now + 10);
  EXPECT_EQ(r.top(), 0u);
  r.period(0);
  EXPECT_EQ(r.top(), kOpFault);
}

TEST(QtxOpChart, DcStartWaitNeedsMoreThan300VoltsTheReleaseBitAndNoBatteryFault) {
  // Each row that stays breaks just one condition. Exactly 300 V is not enough, 300.5 V is; then
  // bit 16 of StrModWord is missing; then a battery error bit selected by BatFltMsk is set.
  const struct {
    float vol;
    uint16_t smw;
    uint16_t bat;
    uint32_t top;
  } cases[] = {{300.0f, 16, 0, kOpDcStartWait}, {300.5f, 16, 0, kOpDcStartPrep}, {400.0f, 0, 0, kOpDcStartWait},
               {400.0f, 16, 1, kOpDcStartWait}};
  for (const auto& k : cases) {
    Rig r;
    r.to_stop();
    r.edit_w([](QtxOpChartWork& w) { w.OpChartStt = kOpDcStartWait; });
    r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = k.vol; });
    r.in.StrModWord = k.smw;
    r.in.BatErrWord = k.bat;
    r.in.BatFltMsk = 1;
    r.period();
    EXPECT_EQ(r.top(), k.top) << k.vol;
    if (k.top == kOpDcStartPrep) {
      EXPECT_EQ(r.o().OpSttCode, 201);
    }
  }
}

TEST(QtxOpChart, RestoredStateOutOfRangeRestartsFromTheFirstEntry) {
  // Spc19Stt 7 is refused while kSpc19ErrWait in the same mode passes, so the check covers the
  // nested state and not just the top one.
  const struct {
    uint32_t stt;
    int32_t opstt;
    const char* line;
    uint16_t spc19 = 0;
  } cases[] = {{25, 2, "Restored state out of range: OpChartTop 25, reset\n"},
               {kOpShutdown | (20u << kOpFldShut.shift), 12, "Restored state out of range: ShutSub 20, reset\n"},
               {kOpStop, 31, "Restored state out of range: OpStt 31, reset\n"},
               {kOpSpecialMod | (4u << kOpFldSpc.shift), 19, "Restored state out of range: Spc19Stt 7, reset\n", 7},
               {kOpSpecialMod | (4u << kOpFldSpc.shift), 19, "", kSpc19ErrWait},
               {kOpStop, 2, ""}};
  for (const auto& k : cases) {
    Rig r;
    r.edit_w([&](QtxOpChartWork& w) {
      w.OpChartStt = k.stt;
      w.OpOut.OpStt = w.OpOut.OpSttNxt = k.opstt;
      w.Spc19Stt = k.spc19;
    });
    std::string log;
    textio::set_console_capture(&log);
    QTX_RestoreCheckOpChart(r.b);
    // The capture points at a local string, so it is taken back before that string goes out of
    // scope.
    textio::set_console_capture(nullptr);
    // An empty line is found in whatever log there is, so this check says nothing for the valid
    // rows; the comparison with an empty log below covers them.
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
    if (*k.line) {
      EXPECT_EQ(r.top(), kOpInit);
      EXPECT_EQ(r.o().OpStt, 1);
      EXPECT_EQ(r.o().OpSttCode, 1);
      // A reset clears the nested mode state too, not only the top state and the status outputs.
      EXPECT_EQ(r.w().Spc19Stt, 0);
    } else {
      EXPECT_EQ(log, "");
      EXPECT_EQ(r.top(), k.stt & 31u);
    }
  }
}

}  // namespace
}  // namespace korva::qtxop
