// The test mode of command 7 run from Stop: the selection by the test
// sub-command, the toggle tests with their feedbacks, the sequences, the
// timed tests and the Morse pattern.
#include <functional>
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

// Command 7 from Stop with the test sub-command; the test is selected in
// period 1.
void enter_tst(Rig& r, int32_t tst) {
  r.to_stop();
  r.edit_w([&](QtxOpChartWork& w) { w.OpTstCmd = tst; });
  r.enter_mode(7);
  ASSERT_EQ(r.top(), kOpSpecialMod);
  ASSERT_EQ(r.o().OpSttCode, 40);
}
void set_tst(Rig& r, int32_t tst) {
  r.edit_w([&](QtxOpChartWork& w) { w.OpTstCmd = tst; });
}

TEST(QtxOpTst, SelectionBySubCommandAndPreconditions) {
  const struct {
    int32_t cmd;
    uint32_t cause;  // StopCauseDef
    uint8_t path;    // StrPathMsk
    int32_t dcdc;    // DcDcMod
    uint32_t dcsel;  // DcModSel
    uint8_t tst;
    int code;
  } cases[] = {
      {9, 3, 3, 0, 0, kTstReco, 59},       {9, 1, 3, 0, 0, kTstSel, 40},        {1, 10, 3, 0, 0, kTstReco, 59},
      {1, 1, 3, 0, 0, kTstStkStart, 53},   {2, 1, 3, 0, 0, kTstStkStart, 53},   {4, 3, 3, 0, 0, kTstStkStart, 53},
      {3, 1, 3, 0, 0, kTstSwChk, 49},      {7, 1, 3, 0, 0, kTstRstPermit, 45},  {5, 1, 1, 0, 0, kTstSwCmd2, 41},
      {5, 1, 2, 0, 0, kTstSel, 40},        {6, 1, 2, 0, 0, kTstDcCha, 156},     {6, 1, 1, 0, 0, kTstSel, 40},
      {14, 1, 3, 3, 0, kTstDcDsch1, 164},  {14, 1, 3, 2, 0, kTstSel, 40},       {15, 1, 3, 3, 0, kTstDcDsch2, 168},
      {10, 1, 3, 0, 0, kTstOnA, 68},       {11, 1, 3, 0, 0, kTstPls, 64},       {12, 1, 3, 0, 0, kTstRstOut, 61},
      {13, 1, 3, 0, 0, kTstOnB, 40},       {8, 1, 3, 0, 1, kTstSwCmd3, 160},    {8, 1, 3, 0, 0, kTstSel, 40},
      {16, 1, 3, 0, 0, kTstDcSeq, 172},    {17, 1, 3, 0, 0, kTstSel, 40},       {0, 1, 3, 0, 0, kTstSel, 40},
  };
  for (const auto& k : cases) {
    Rig r;
    r.in.StopCauseDef = k.cause;
    r.in.StrPathMsk = k.path;
    r.in.DcDcMod = k.dcdc;
    r.edit_w([&](QtxOpChartWork& w) { w.DcModSel = k.dcsel; });
    enter_tst(r, k.cmd);
    r.period();
    EXPECT_EQ(r.mode().B.TstStt, k.tst) << k.cmd << " " << k.cause << " " << int(k.path);
    EXPECT_EQ(r.o().OpSttCode, k.code) << k.cmd;
  }
}

// A toggle test: the output, its feedback as a working actuator answers
// (the rig itself returns RstPermit and SwCmd2), and the status codes.
struct Toggle {
  int32_t cmd;
  uint8_t tst;
  int a, b, c, d;
  std::function<uint16_t(const Rig&)> out;
  std::function<void(Rig&, bool)> echo;
  uint16_t off, on;
};

std::vector<Toggle> toggles() {
  auto none = [](Rig&, bool) {};
  return {
      {3, kTstSwChk, 49, 50, 51, 52, [](const Rig& r) { return r.o().StartChkOk; },
       [](Rig& r, bool on) { r.in.SupvWordA = on ? 8u : 4u; }, 0, 1},
      {7, kTstRstPermit, 45, 46, 47, 48, [](const Rig& r) { return r.o().RstPermit; }, none, 0, 1},
      {5, kTstSwCmd2, 41, 42, 43, 44, [](const Rig& r) { return r.o().SwCmd2; }, none, 0, 1},
      {6, kTstDcCha, 156, 157, 158, 159, [](const Rig& r) { return r.o().DcChaEna; },
       [](Rig& r, bool on) { r.edit_t2([&](QtxT2ToT1& t2) { t2.DcPreChaFb = on ? 1 : 0; }); }, 0, 1},
      {14, kTstDcDsch1, 164, 165, 166, 167, [](const Rig& r) { return uint16_t(r.w().DcDschCmd1); },
       [](Rig& r, bool on) { r.edit_t2([&](QtxT2ToT1& t2) { t2.DcDschFb1 = on ? 1 : 0; }); }, 0, 1},
      {15, kTstDcDsch2, 168, 169, 170, 171, [](const Rig& r) { return uint16_t(r.w().DcDschCmd2); },
       [](Rig& r, bool on) { r.edit_t2([&](QtxT2ToT1& t2) { t2.DcDschFb2 = on ? 1 : 0; }); }, 0, 1},
      {8, kTstSwCmd3, 160, 161, 162, 163, [](const Rig& r) { return r.w().SwCmd3; },
       [](Rig& r, bool on) { r.edit_st([&](QtxOpChartStatics& st) { st.MeasInFlgE = on ? 1 : 0; }); }, 1, 2},
  };
}

TEST(QtxOpTst, ToggleTestsRunTheirFourTransitionsAndClearTheOutputWhenDeselected) {
  for (const Toggle& k : toggles()) {
    Rig r;
    r.in.DcDcMod = 3;
    r.edit_w([](QtxOpChartWork& w) { w.DcModSel = 1; });
    enter_tst(r, k.cmd);
    const auto step = [&](int t_end) {
      while (r.now < t_end) {
        k.echo(r, k.out(r) == k.on);
        r.period();
      }
    };
    step(1);
    EXPECT_EQ(k.out(r), k.off) << k.cmd;
    step(20031);
    const std::string p = "16/8 16 ";
    const std::vector<std::string> want = {"t=0 " + p + "40",     "t=1 " + p + std::to_string(k.a),
                                           "t=11 " + p + std::to_string(k.b), "t=10011 " + p + std::to_string(k.c),
                                           "t=10021 " + p + std::to_string(k.d), "t=20021 " + p + std::to_string(k.a),
                                           "t=20031 " + p + std::to_string(k.b)};
    EXPECT_EQ(r.trace, want) << k.cmd;
    EXPECT_EQ(k.out(r), k.off);
    EXPECT_EQ(r.w().TstModFlg, k.tst == kTstRstPermit ? 0 : 1);
    step(30041);
    ASSERT_EQ(r.o().OpSttCode, k.d);
    EXPECT_EQ(k.out(r), k.on);
    // Deselected in the on-hold: the output goes to 0 in the same period.
    set_tst(r, 0);
    step(30042);
    EXPECT_EQ(r.o().OpSttCode, 40);
    EXPECT_EQ(k.out(r), 0) << k.cmd;
    EXPECT_EQ(r.w().TstModFlg, 0);
    EXPECT_EQ(r.mode().B.TstStt, kTstSel);
  }
}

// Without feedback the test waits, the output left as commanded.
TEST(QtxOpTst, MissingFeedbackKeepsTheWait) {
  Rig r;
  enter_tst(r, 3);
  r.run_to(5000);
  EXPECT_EQ(r.o().OpSttCode, 49);
  EXPECT_EQ(r.mode().B.TstSwChkStt, kTglOffWait);
  EXPECT_EQ(r.x().TstChaFlg, 0);
}

// Under 2 with no AC or DC start path and no DC/DC converter: stack start,
// switch check and restart permission for 30 s each, then the end step;
// under 1 the sequence starts again.
TEST(QtxOpTst, SequenceTwoEndsAndSequenceOneStartsAgain) {
  for (int32_t cmd : {2, 1}) {
    Rig r;
    r.in.StrPathMsk = 0;
    enter_tst(r, cmd);
    std::vector<std::pair<int, int>> entries;  // (t, TstStt) on each change
    uint8_t last = 0;
    while (r.now < 92001) {
      r.period();
      const uint8_t t = r.mode().B.TstStt;
      if (t != last) entries.emplace_back(r.now, t), last = t;
      if (cmd == 2 && r.now == 92000) {
        EXPECT_EQ(r.w().TstDone, 0);
      }
    }
    const std::vector<std::pair<int, int>> want2 = {
        {1, kTstStkStart}, {30001, kTstSwChk}, {60001, kTstRstPermit}, {90001, kTstSeqEnd}};
    const std::vector<std::pair<int, int>> want1 = {
        {1, kTstStkStart}, {30001, kTstSwChk}, {60001, kTstRstPermit}, {90001, kTstStkStart}};
    EXPECT_EQ(entries, cmd == 2 ? want2 : want1);
    if (cmd == 2) {
      EXPECT_EQ(r.o().OpSttCode, 63);
      EXPECT_EQ(r.w().TstDone, 1) << "2000 ms after the end step";
    }
  }
}

// The sequence's order over every path, each test's dwell cut short.
TEST(QtxOpTst, SequenceOrderOverAllPaths) {
  Rig r;
  r.in.StrPathMsk = 3;
  r.in.DcDcMod = 3;
  r.in.StopCauseDef = 4;
  enter_tst(r, 2);
  r.period();
  std::vector<int> got = {r.mode().B.TstStt};
  for (int i = 0; i < 8; ++i) {
    const uint32_t dwell = r.mode().B.TstStt == kTstReco ? 10000 : 30000;
    r.edit_w([&](QtxOpChartWork& w) { w.OpSubTm = dwell - 2; });
    r.period();
    EXPECT_EQ(r.mode().B.TstStt, got.back()) << "one period before the dwell";
    r.period();
    got.push_back(r.mode().B.TstStt);
  }
  const std::vector<int> want = {kTstReco,   kTstStkStart, kTstSwChk,   kTstRstPermit, kTstSwCmd2,
                                 kTstDcCha,  kTstDcDsch1,  kTstDcDsch2, kTstSeqEnd};
  EXPECT_EQ(got, want);
  EXPECT_EQ(r.o().OpSttCode, 63);
}

TEST(QtxOpTst, DcSequenceRunsItsCyclesThenStaysOff) {
  Rig r;
  r.in.TstDcSeqPrd = 10;
  r.in.TstDcSeqCnt = 60;
  enter_tst(r, 16);
  int ons = 0;
  int last_off = -1;
  uint16_t prev = 0;
  while (r.now < 1400) {
    r.period();
    const uint16_t on = r.o().DcChaEna;
    EXPECT_EQ(on, r.w().DcDschCmd1);
    EXPECT_EQ(on, r.w().DcDschCmd2);
    if (on && !prev) ++ons;
    if (!on && prev) last_off = r.now;
    prev = on;
    if (r.w().TstDone == 1) break;
  }
  EXPECT_EQ(ons, 60);
  EXPECT_EQ(r.w().TstDcSeqNum, 60);
  EXPECT_EQ(last_off, 1201) << "on 10 periods, off 10, from the entry at t=1";
  EXPECT_EQ(r.now, last_off + 20) << "TstDone two periods' time after the last switch-off";
  r.run_to(last_off + 100);
  EXPECT_EQ(r.o().DcChaEna, 0);
  EXPECT_EQ(r.o().OpSttCode, 172);
}

TEST(QtxOpTst, MorsePatternTiming) {
  Rig r;
  enter_tst(r, 11);
  std::vector<int> edges;  // periods at which TstPlsOut changes
  uint32_t prev = 0;
  while (r.now < 11402) {
    r.period();
    const uint32_t out = r.w().TstPlsOut;
    if (out != prev) edges.push_back(r.now);
    prev = out;
  }
  // Z (dash dash dot dot), U (dot dot dash), R (dot dash dot): 300 ms a
  // dot and a gap, 900 a dash and a letter gap, 2100 the word gap after
  // one period with the output off.
  const std::vector<int> want = {1,    901,  1201, 2101, 2401, 2701, 3001, 3301, 4201, 4501, 4801, 5101,
                                 5401, 6301, 7201, 7501, 7801, 8701, 9001, 9301, 11402};
  EXPECT_EQ(edges, want);
  const std::vector<std::string> codes = {"t=0 16/8 16 40",    "t=1 16/8 16 64",    "t=4201 16/8 16 65",
                                          "t=7201 16/8 16 66", "t=9302 16/8 16 67", "t=11402 16/8 16 64"};
  EXPECT_EQ(r.trace, codes);
  // Restarted from TstSel: the first element of the first letter again.
  r.run_to(11500);
  set_tst(r, 0);
  r.period();
  EXPECT_EQ(r.w().TstPlsOut, 0u);
  set_tst(r, 11);
  r.period();
  EXPECT_EQ(r.o().OpSttCode, 64);
  EXPECT_EQ(r.w().TstPlsOut, 1u);
  EXPECT_EQ(r.mode().B.TstPlsLtr[0], 1);
}

TEST(QtxOpTst, RestartTestCyclesTheRetryModeAndLeavesWithTheStopCause) {
  Rig r;
  r.in.StopCauseDef = 9;
  r.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 40000; });
  enter_tst(r, 9);
  r.run_to(11100);
  const std::vector<std::string> want = {"t=0 16/8 16 40",    "t=1 16/8 16 59",    "t=21 16/8 16 60",
                                         "t=2021 16/8 16 57", "t=2022 16/8 16 58", "t=11022 16/8 16 59",
                                         "t=11042 16/8 16 60"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().StopCause, 3u);
  EXPECT_EQ(r.o().RetryMod, 0);
  EXPECT_EQ(r.w().RecoDly, 11000u);
  r.in.StopCauseDef = 1;
  r.period();
  EXPECT_EQ(r.o().OpSttCode, 40);
  EXPECT_EQ(r.w().StopCause, 1u);
  EXPECT_EQ(r.o().RetryMod, 1);
  EXPECT_EQ(r.mode().B.TstRecoStt, 0);
}

TEST(QtxOpTst, StackStartTestCyclesTheStartModes) {
  Rig r;
  r.in.StkStartModCfg = 2;
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 59.9f; });
  r.in.StkSeqStt[2] = 1;
  enter_tst(r, 4);
  std::vector<int> modes;  // StartMod on each change
  int prev = -1;
  while (r.now < 30001) {
    r.period();
    if (r.o().StartMod != prev) modes.push_back(prev = r.o().StartMod);
    if (r.now == 3500) {
      EXPECT_EQ(r.w().StkStartMod, 1) << "59.9 V: below the test's 60 V";
    }
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 1, 0}));
  const std::vector<std::string> want = {"t=0 16/8 16 40",     "t=1 16/8 16 53",     "t=2001 16/8 16 54",
                                         "t=3001 16/8 16 56",  "t=23001 16/8 16 55", "t=30001 16/8 16 53"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().StkStartMod, 0);
  EXPECT_EQ(r.w().StkSeqTmo, 0) << "the test's stack wait has no time-out";
}

TEST(QtxOpTst, RestartOutputAndHeldOutputs) {
  Rig r;
  enter_tst(r, 12);
  r.run_to(11001);
  const std::vector<std::string> want = {"t=0 16/8 16 40", "t=1 16/8 16 61", "t=10001 16/8 16 62",
                                         "t=11001 16/8 16 61"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().RstWaitFlg, 1);
  r.run_to(10500 + 1000);
  set_tst(r, 10);
  r.run_to(11503);
  EXPECT_EQ(r.x().TstOutA, 1);
  EXPECT_EQ(r.o().OpSttCode, 68);
  set_tst(r, 13);
  r.run_to(11505);
  EXPECT_EQ(r.x().TstOutA, 0);
  EXPECT_EQ(r.x().TstOutB, 1);
  // Leaving SpecialMod clears the held output and the test state.
  r.in.OpCmd = 1;
  r.period();
  EXPECT_EQ(r.top(), kOpStop);
  EXPECT_EQ(r.x().TstOutB, 0);
  EXPECT_EQ(r.mode().B.TstStt, 0);
}

}  // namespace
}  // namespace korva::qtxop
