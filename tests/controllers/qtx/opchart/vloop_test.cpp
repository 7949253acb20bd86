// The V-loop and ride-through test modes run from Stop: their start, the
// run with its pause, the exits, and where the two twins differ.
#include <cmath>
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

struct Twin {
  int32_t cmd;
  uint32_t sub;
  uint32_t cnv;
  bool frt;
};
constexpr Twin kTwins[] = {{8, 11, 3, false}, {15, 7, 8, true}};

void start(Rig& r, const Twin& k) {
  r.in.StkStartModCfg = 2;
  r.in.SupvWordA = 1u << 3;
  r.in.HzSptIn = 50.0f;
  r.in.VolAmpNom = 325.0f;
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.DcVol = 300.0f;
    t2.HzSptGra = 1.0f;
  });
  r.enter_mode(k.cmd);
  ASSERT_EQ(r.top(), kOpSpecialMod);
}

std::string line(int t, uint32_t sub, int code) {
  return "t=" + std::to_string(t) + " 16/" + std::to_string(sub) + " 9 " + std::to_string(code);
}

TEST(QtxOpVLoop, BothTwinsRunThroughTheirStartAndPauseAndResume) {
  for (const Twin& k : kTwins) {
    Rig r;
    start(r, k);
    r.run_to(19);
    EXPECT_EQ(r.w().StkStartMod, 2) << "300 V on the DC link: the configured start mode";
    r.in.StkSeqStt[1] = 2;
    r.run_to(40);
    EXPECT_EQ(r.o().CnvMod, k.cnv);
    EXPECT_EQ(r.o().SpcRunFlg, k.frt ? 1 : 0);
    EXPECT_EQ(r.o().OpHzSpt, 50.0f);
    // The setpoint input moves: the output follows at 1 Hz/s, 0.001 Hz a
    // period, and lands on the input.
    r.in.HzSptIn = 50.0105f;
    float ref = 50.0f;
    for (int i = 0; i < 10; ++i) ref = ref + 1.0f / 1000.0f;
    r.run_to(50);
    EXPECT_EQ(r.o().OpHzSpt, ref);
    r.period();
    EXPECT_EQ(r.o().OpHzSpt, 50.0105f);
    EXPECT_EQ(r.o().OpVolSpt, 325.0f);
    r.in.StbySptCmd = 1;
    r.run_to(60);
    const QtxOpOut p = r.o();
    EXPECT_EQ(p.CnvMod, 1u);
    EXPECT_EQ(r.o().SpcRunFlg, 0);
    EXPECT_EQ(p.StkActMsk, 0);
    EXPECT_EQ(p.StkActRat, 1.0f) << "the share keeps showing the available stacks";
    r.in.StbySptCmd = 0;
    r.run_to(70);
    EXPECT_EQ(r.o().CnvMod, k.cnv);
    EXPECT_EQ(r.o().SpcRunFlg, k.frt ? 1 : 0);
    EXPECT_EQ(r.o().StkActMsk, 7);
    EXPECT_EQ(r.o().OpCtlTyp, 1);
    // The stack wait is left without a timer reset: the switch wait's
    // 10 ms count from its own entry at t=21.
    const Trace want = {line(0, k.sub, 15),  line(10, k.sub, 16), line(20, k.sub, 17), line(21, k.sub, 18),
                        line(31, k.sub, 19), line(52, k.sub, 20), line(61, k.sub, 19)};
    EXPECT_EQ(r.trace, want) << k.cmd;
    // Leaving from the run: converter off, the run flag cleared.
    r.in.OpCmd = 1;
    r.period();
    EXPECT_EQ(r.top(), kOpStop);
    EXPECT_EQ(r.o().CnvMod, 1u);
    EXPECT_EQ(r.o().SpcRunFlg, 0);
    EXPECT_EQ(r.o().OpStartFlg, 0);
  }
}

TEST(QtxOpVLoop, AcLowWaitNeedsEveryValueBelowTwenty) {
  const struct {
    float meas;
    float rms;
    bool leaves;
  } cases[] = {{-20.0f, 0.0f, false}, {-19.9f, 0.0f, true}, {19.9f, 19.9f, true}, {0.0f, 20.0f, false}};
  for (const auto& k : cases) {
    Rig r;
    start(r, kTwins[0]);
    r.edit_w([&](QtxOpChartWork& w) { w.StkMeasVal[2] = k.meas; });
    r.edit_st([&](QtxOpChartStatics& st) { st.StkAcRms[1] = k.rms; });
    r.in.StkSeqStt[0] = 2;
    r.run_to(11);
    ASSERT_EQ(r.mode().B.VLoopStt, kVlpAcLowWait);
    r.period();
    EXPECT_EQ(r.mode().B.VLoopStt, k.leaves ? kVlpSwWait : kVlpAcLowWait) << k.meas << " " << k.rms;
    EXPECT_EQ(r.o().StartChkOk, k.leaves ? 1 : 0);
  }
}

// The switch closed but a standby request: the run waits for it to go.
TEST(QtxOpVLoop, SwitchWaitHoldsWhileStandbyIsRequested) {
  Rig r;
  start(r, kTwins[1]);
  r.in.StkSeqStt[0] = 2;
  r.in.StbySptCmd = 1;
  r.run_to(100);
  EXPECT_EQ(r.mode().B.FrtTstStt, kVlpSwWait);
  r.in.StbySptCmd = 0;
  r.period();
  EXPECT_EQ(r.mode().B.FrtTstStt, kVlpRun);
  EXPECT_EQ(r.o().OpSttCode, 19);
}

// Each twin ramps with its own counter; leaving the pause restores the
// setpoints.
TEST(QtxOpVLoop, SlowRampCountsInTheTwinsOwnCounterAndPauseExitRestoresSetpoints) {
  for (const Twin& k : kTwins) {
    Rig r;
    start(r, k);
    r.edit_t2([](QtxT2ToT1& t2) { t2.HzSptGra = 0.05f; });
    r.in.StkSeqStt[0] = 2;
    r.run_to(22);
    ASSERT_EQ(r.o().OpSttCode, 19) << "run entered at t=22";
    r.run_to(72);
    const QtxOpModeB B = r.mode().B;
    EXPECT_EQ(k.frt ? B.FrtTstHzRmpCnt : B.VLoopHzRmpCnt, 50) << k.cmd;
    EXPECT_EQ(k.frt ? B.VLoopHzRmpCnt : B.FrtTstHzRmpCnt, 0) << k.cmd;
    r.in.StbySptCmd = 1;
    r.period();
    r.in.HzSptIn = 49.0f;
    r.in.VolAmpNom = 300.0f;
    r.edit_w([](QtxOpChartWork& w) { w.OpOut.OpHzSpt = 0.0f; });
    r.in.OpCmd = 1;
    r.period();
    EXPECT_EQ(r.o().OpHzSpt, 49.0f);
    EXPECT_EQ(r.o().OpVolSpt, 300.0f);
  }
}

}  // namespace
}  // namespace korva::qtxop
