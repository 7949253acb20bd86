// The DC-source, command-11, command-9, command-10 and command-12 modes run
// period by period from Stop, their inputs scripted by period; and the
// DC-source ramp's lead stack and limits on a plain chart view.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;
// An input change made before the period of the given number runs.
using ModeStep = std::pair<int, std::function<void(Rig&)>>;

void mode_play(Rig& r, int t_end, const std::vector<ModeStep>& steps) {
  std::size_t i = 0;
  while (r.now < t_end) {
    for (; i < steps.size() && steps[i].first == r.now + 1; ++i) steps[i].second(r);
    r.period();
  }
}

// Stop, then the mode's command in the next period (numbered 0).
void mode_enter(Rig& r, int32_t cmd) {
  r.to_stop();
  r.in.OpCmd = cmd;
  r.now = -1;
  r.trace.clear();
  r.last_line.clear();
  r.period();
  ASSERT_EQ(r.top(), kOpSpecialMod);
}

constexpr uint32_t kModeSwClosed = 1u << 3;
constexpr uint32_t kModeSwOpen = 1u << 2;

TEST(QtxOpModes, DcSourceRunsThroughItsStartRampsAndPauses) {
  Rig r;
  r.in.StkStartModCfg = 2;
  r.in.StkChaFac = 0.7f;
  r.in.DcVolSptCmd = 700.0f;
  r.in.DcVolSptStep = 0.05f;
  r.in.AcCtl_RevAmpMax = 1.5f;
  r.in.Mod6Spt2 = 7;
  r.in.SupvWordA = kModeSwClosed;
  r.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
  mode_dc(r, 750.0f);
  mode_enter(r, 5);
  float spt = 0.0f;
  QtxOpOut wait{};
  mode_play(r, 745,
       {{1, [](Rig& q) { q.in.StkSeqStt[0] = 1; }},
        {150, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
        {200, [](Rig& q) { mode_pll(q, 3, 3); }},
        {250, [](Rig& q) { mode_stk_dc(q, 600.0f, 580.0f, 620.0f); }},
        {652, [&](Rig& q) { spt = q.o().DcVolSpt; }},
        {700, [](Rig& q) { mode_stk_dc(q, 700.0f, 690.5f, 700.0f); }},
        {720, [](Rig& q) { q.in.StbySptCmd = 1; }},
        {730, [](Rig& q) { q.in.StbySptCmd = 0; }},
        {740, [](Rig& q) { mode_pll(q, 3, 2); }},
        {741, [&](Rig& q) { wait = q.o(); }}});
  const Trace want = {"t=0 16/6 17 27",   "t=100 16/6 17 28", "t=150 16/6 17 29", "t=200 16/6 17 30",
                      "t=210 16/6 17 31", "t=250 16/6 17 32", "t=350 16/6 17 33", "t=450 16/6 17 34",
                      "t=550 16/6 17 35", "t=650 16/6 17 36", "t=651 16/6 17 37", "t=700 16/6 17 38",
                      "t=720 16/6 17 39", "t=730 16/6 17 38", "t=740 16/6 17 29", "t=741 16/6 17 30"};
  EXPECT_EQ(r.trace, want);
  // The ramp starts at the lowest stack.
  EXPECT_EQ(spt, 580.0f);
  // The second loop lost in the run: the loop wait, which the first loop
  // alone leaves again for the start-up.
  const QtxOpOut& o = wait;
  EXPECT_EQ(o.RstPermit, 1);
  EXPECT_EQ(o.StartChkOk, 0);
  EXPECT_EQ(o.StkActMsk, 0);
  EXPECT_EQ(o.CnvMod, 1u);
  EXPECT_EQ(o.OpCtlTyp, 2);
  EXPECT_EQ(o.OpModAux, 0);
  EXPECT_EQ(o.RevAmpMaxAct, 1.5f);
  EXPECT_EQ(o.Mod6Out2, 7u);
  EXPECT_EQ(o.DcVolSpt, 700.0f);
  EXPECT_EQ(r.w().StkStartMod, 0);
}

// The ramp's periods on a plain view: the step, the two limits and the lead
// stack by the lowest voltage or, while no stack is released, the cyclic
// search from the first stack still starting.
TEST(QtxOpModes, DcSourceRampLimitsAndLeadStack) {
  struct Case {
    float stk[3];
    uint16_t seq[3];
    uint16_t cfg;
    uint8_t hw;
    float spt0, dc;
    uint8_t stt;  // the state after the period
    float cap;    // the limit of the setpoint
    uint16_t lead;
  } cases[] = {
      // A stack released: the lowest voltage leads (the lower number on a
      // tie), the setpoint at most the command; 690.5 is above 700 - 10.
      {{650, 640, 640}, {2, 0, 0}, 7, 7, 600.0f, 800.0f, kDcSrcRamp, 700.0f, 2},
      {{700, 690.5f, 700}, {2, 0, 0}, 7, 7, 600.0f, 800.0f, kDcSrcRun, 700.0f, 1},
      {{700, 690.0f, 700}, {2, 0, 0}, 7, 7, 699.99f, 800.0f, kDcSrcRamp, 700.0f, 2},
      // None released: at most DcVol; the lead from the first stack still
      // starting, on to the next configured one; from stack 1 with none.
      {{500, 500, 500}, {10, 10, 0}, 7, 7, 600.0f, 600.02f, kDcSrcRamp, 600.02f, 3},
      {{500, 500, 500}, {10, 0, 0}, 5, 7, 600.0f, 800.0f, kDcSrcRamp, 800.0f, 3},
      {{500, 500, 500}, {10, 10, 10}, 6, 6, 600.0f, 800.0f, kDcSrcRamp, 800.0f, 2},
  };
  for (const Case& k : cases) {
    View v;
    v.in.StkCfgMsk = v.in.StkRtgMsk = k.cfg;
    v.in.StkHwMsk = k.hw;
    v.in.StkOkMsk = 7;
    v.in.DcVolSptCmd = 700.0f;
    v.in.DcVolSptStep = 0.05f;
    for (int i = 0; i < 3; ++i) {
      v.x.StkDcVol[i] = k.stk[i];
      v.in.StkSeqStt[i] = k.seq[i];
    }
    v.t2.DcVol = k.dc;
    v.w.PllStt = v.w.PllStt2 = 3;
    v.s.DcSrcStt = kDcSrcRamp;
    v.w.OpOut.DcVolSpt = k.spt0;
    v.w.OpOut.StkActMsk = 0x30;
    QTX_OpDcSrcMod(v.c);
    EXPECT_EQ(v.s.DcSrcStt, k.stt) << k.stk[1];
    EXPECT_EQ(v.w.OpOut.DcVolSpt, k.stt == kDcSrcRun ? 700.0f : std::min(k.spt0 + 0.05f, k.cap)) << k.stk[1];
    EXPECT_EQ(v.w.OpOut.StkLead, k.lead) << k.cfg << " " << k.seq[0] << k.seq[1] << k.seq[2];
    // Bits 3-15 of the active mask are never touched.
    EXPECT_EQ(v.w.OpOut.StkActMsk & ~7u, 0x30u);
  }
  // The ramp's entry: from the lowest configured stack, lead by the mask.
  View v;
  v.in.StkCfgMsk = v.in.StkRtgMsk = v.in.StkHwMsk = 7;
  v.x.StkDcVol[0] = 500.0f, v.x.StkDcVol[1] = 480.0f, v.x.StkDcVol[2] = 520.0f;
  v.s.DcSrcStt = kDcSrcStart;
  v.s.DcSrcStartStt = kStrtPermitWait;
  v.st.MeasInFlgA = 1;
  QTX_OpDcSrcMod(v.c);
  EXPECT_EQ(v.s.DcSrcStt, kDcSrcRamp);
  EXPECT_EQ(v.w.OpOut.OpSttCode, 37);
  EXPECT_EQ(v.w.OpOut.DcVolSpt, 480.0f);
  EXPECT_EQ(v.w.OpOut.StkLead, 1);
  EXPECT_EQ(v.w.OpOut.CnvMod, 5u);
}

// The loop wait and the start-up's waits: the first loop alone starts it;
// without a configured stack only the 60 s charge time-out follows; the
// pre-charge needs the DC link strictly above the margin after 3 s.
TEST(QtxOpModes, DcSourceWaitsAndTimeOuts) {
  View v;
  v.s.DcSrcStt = kDcSrcPllWait;
  v.w.PllStt = 3;
  v.w.PllStt2 = 2;
  QTX_OpDcSrcMod(v.c);
  EXPECT_EQ(v.s.DcSrcStt, kDcSrcStart);
  EXPECT_EQ(v.s.DcSrcStartStt, kStrtDcChk);
  EXPECT_EQ(v.w.OpOut.OpSttCode, 30);
  EXPECT_EQ(v.w.ErrOutTglCnt, 1u);
  EXPECT_EQ(v.w.OpOut.PrtLatchRls, 1);
  v.s.DcSrcStartStt = kStrtPllWait;
  v.w.OpSttTm = 5000;
  QTX_OpDcSrcMod(v.c);
  EXPECT_EQ(v.s.DcSrcStartStt, kStrtPllWait) << "the second loop is not locked";

  View z;
  z.in.StkCfgMsk = 0;
  z.s.DcSrcStt = kDcSrcStart;
  z.s.DcSrcStartStt = kStrtDcChk;
  z.w.OpSttTm = 10;
  QTX_OpDcSrcMod(z.c);
  EXPECT_EQ(z.s.DcSrcStartStt, kStrtChaWait);
  EXPECT_EQ(z.w.OpOut.SwCmd2, 1);
  z.w.OpSttTm = 59999;
  QTX_OpDcSrcMod(z.c);
  EXPECT_EQ(z.w.StkChaTmo, 0);
  z.w.OpSttTm = 60000;
  QTX_OpDcSrcMod(z.c);
  EXPECT_EQ(z.w.StkChaTmo, 1);
  EXPECT_EQ(z.s.DcSrcStartStt, kStrtChaWait);
  // Leaving the mode in the charge wait clears the time-out.
  z.w.OpChartStt = kOpSpecialMod | (6u << kOpFldSpc.shift);
  QTX_OpSpecialModExit(z.c);
  EXPECT_EQ(z.w.StkChaTmo, 0);
  EXPECT_EQ(z.s.DcSrcStt, 0);
  EXPECT_EQ(z.s.DcSrcStartStt, 0);

  for (const float dc : {665.0f, 665.1f}) {
    View p;
    p.st.AcPkMax = 565.0f;
    p.in.DcVolMarg = 100.0f;
    p.t2.DcVol = dc;
    p.s.DcSrcStt = kDcSrcPreCha;
    p.s.DcSrcPreChaStt = kDcPreChaStkWait;
    p.w.OpSttTm = 3000;
    QTX_OpDcSrcMod(p.c);
    EXPECT_EQ(p.s.DcSrcStt, dc > 665.0f ? kDcSrcPllWait : kDcSrcPreCha) << dc;
    EXPECT_EQ(p.w.StkSeqTmo, dc > 665.0f ? 0 : 1) << dc;
  }
}

TEST(QtxOpModes, Command11WaitsForQuietStacksAndPauses) {
  Rig r;
  r.in.StkStartModCfg = 2;
  r.in.HzSptIn = 50.0f;
  r.in.VolAmpNom = 326.6f;
  r.in.SupvWordA = kModeSwClosed;
  mode_dc(r, 300.0f);
  r.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[0] = -25.0f; });
  mode_enter(r, 11);
  uint16_t tmo = 9;
  mode_play(r, 575,
       {{500, [&](Rig& q) {
          q.in.StkSeqStt[1] = 2;
          tmo = q.w().StkSeqTmo;
        }},
        {510,
         [](Rig& q) {
           q.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[0] = 19.9f; });
           q.edit_st([](QtxOpChartStatics& s) { s.StkAcRms[2] = 20.0f; });
         }},
        {520, [](Rig& q) { q.edit_st([](QtxOpChartStatics& s) { s.StkAcRms[2] = 19.9f; }); }},
        {525, [](Rig& q) { q.in.StbySptCmd = 1; }},
        {540, [](Rig& q) { q.in.StbySptCmd = 0; }},
        {560, [](Rig& q) { q.in.StbySptCmd = 1; }},
        {570, [](Rig& q) { q.in.StbySptCmd = 0; }}});
  const Trace want = {"t=0 16/1 8 21",   "t=10 16/1 8 22",  "t=500 16/1 8 23", "t=520 16/1 8 24",
                      "t=540 16/1 8 25", "t=560 16/1 8 26", "t=570 16/1 8 25"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(tmo, 0) << "490 ms of stack wait";
  const QtxOpOut o = r.o();
  EXPECT_EQ(o.CnvMod, 2u);
  EXPECT_EQ(o.OpCtlTyp, 1);
  EXPECT_EQ(o.StkActMsk, 7);
  EXPECT_EQ(o.StartChkOk, 1);
  EXPECT_EQ(o.OpHzSpt, 50.0f);
  EXPECT_EQ(o.OpVolSpt, 326.6f);
}

TEST(QtxOpModes, Command12RunsWhileTheFirstLoopIsLocked) {
  Rig r;
  r.in.StkStartModCfg = 2;
  r.in.SupvWordA = kModeSwClosed;
  mode_dc(r, 300.0f);
  mode_enter(r, 12);
  QtxOpOut run{};
  mode_play(r, 175,
       {{50, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
        {100, [](Rig& q) { q.in.SupvWordA = kModeSwOpen; }},
        {120,
         [](Rig& q) {
           mode_pll(q, 3, 0);
           q.in.StbySptCmd = 1;
         }},
        {130, [](Rig& q) { q.in.StbySptCmd = 0; }},
        {131, [&](Rig& q) { run = q.o(); }},
        {140, [](Rig& q) { mode_pll(q, 2, 3); }},
        {150, [](Rig& q) { mode_pll(q, 3, 0); }},
        {160, [](Rig& q) { q.in.StbySptCmd = 1; }},
        {170,
         [](Rig& q) {
           mode_pll(q, 2, 3);
           q.in.StbySptCmd = 0;
         }}});
  const Trace want = {"t=0 16/5 18 70",   "t=10 16/5 18 71",  "t=50 16/5 18 72",  "t=100 16/5 18 73",
                      "t=120 16/5 18 75", "t=130 16/5 18 74", "t=140 16/5 18 73", "t=150 16/5 18 74",
                      "t=160 16/5 18 75", "t=170 16/5 18 73"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(run.CnvMod, 4u);
  EXPECT_EQ(run.OpCtlTyp, 3);
  EXPECT_EQ(run.StkActMsk, 7);
  EXPECT_EQ(r.o().StkActMsk, 0);
  EXPECT_EQ(r.o().CnvMod, 1u);
  // Leaving from the stack wait clears its outputs.
  Rig s;
  s.in.StkStartModCfg = 2;
  mode_enter(s, 12);
  s.run_to(1010);
  EXPECT_EQ(s.w().StkSeqTmo, 1);
  s.in.OpCmd = 1;
  s.period();
  EXPECT_EQ(s.top(), kOpStop);
  EXPECT_EQ(s.w().StkSeqTmo, 0);
  EXPECT_EQ(s.w().StkStartMod, 0);
}

TEST(QtxOpModes, Command9StepsThroughItsSequenceAndRampsTheFrequency) {
  Rig r;
  mode_cwg_settings(r);
  mode_enter(r, 9);
  EXPECT_EQ(r.w().SpcFbWaitFlg, 1);
  uint32_t tm300 = 9;
  float hz = 0.0f;
  mode_play(r, 1415,
       {{20, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
        {300, [](Rig& q) { q.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[1] = 30.5f; }); }},
        {301,
         [&](Rig& q) {
           tm300 = q.w().OpSttTm;
           q.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[1] = 30.0f; });
           q.edit_st([](QtxOpChartStatics& s) { s.StkAcRms[0] = 20.0f; });
         }},
        {1400,
         [&](Rig& q) {
           hz = q.o().OpHzSpt;
           q.in.StbySptCmd = 1;
         }},
        {1410, [](Rig& q) { q.in.StbySptCmd = 0; }}});
  const Trace want = {"t=0 16/2 20 114",    "t=10 16/2 20 115",   "t=11 16/2 20 116",   "t=20 16/2 20 117",
                      "t=21 16/2 20 118",   "t=1300 16/2 20 119", "t=1310 16/2 20 120", "t=1400 16/2 20 121",
                      "t=1410 16/2 20 118"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(tm300, 0u) << "one period above 30 restarts the wait";
  // 53 Hz at the run's entry, then 89 ramp periods of 0.0005 Hz in f32.
  float ref = 53.0f;
  for (int i = 0; i < 89; ++i) ref -= 0.5f / 1000.0f;
  EXPECT_EQ(hz, ref);
  const QtxOpOut o = r.o();
  EXPECT_EQ(o.OpHzSpt, 53.0f) << "the pause's end resets the setpoint";
  EXPECT_EQ(o.OpVolSpt, 326.6f);
  EXPECT_EQ(o.StkActMsk, 0);
  EXPECT_EQ(o.StartChkOk, 1);
  const QtxOpChartWork w = r.w();
  EXPECT_EQ(w.SpcFbWaitFlg + w.SpcDcSelFlg + w.SpcAcSelFlg, 0);
  // Leaving while paused sets the restart frequency.
  r.in.StbySptCmd = 1;
  r.edit_s([](QtxOpChartSub& s) { s.CwgStt = kCwgPause; });
  r.edit_w([](QtxOpChartWork& q) { q.OpOut.OpHzSpt = 51.0f; });
  r.period();
  ASSERT_EQ(r.sub().CwgStt, kCwgPause);
  r.in.OpCmd = 1;
  r.period();
  EXPECT_EQ(r.top(), kOpStop);
  EXPECT_EQ(r.o().OpHzSpt, 53.0f);
}

// Other step selections stop the sequence in the first state they do not
// release; the flag of that state stays up.
TEST(QtxOpModes, Command9StopsWhereTheStepSelectionEnds) {
  struct Case {
    uint32_t sel;
    uint8_t stt;
    int32_t code;
  } cases[] = {{0, kCwgFbWait, 114}, {1, kCwgDcSel, 115}, {2, kCwgFbWait, 114}, {3, kCwgFbWait, 114}};
  for (const Case& k : cases) {
    Rig r;
    mode_cwg_settings(r);
    r.in.CwgStepSel = k.sel;
    r.in.StkSeqStt[0] = 2;
    mode_enter(r, 9);
    r.run_to(100);
    EXPECT_EQ(r.sub().CwgStt, k.stt) << k.sel;
    EXPECT_EQ(r.o().OpSttCode, k.code) << k.sel;
    EXPECT_EQ(k.stt == kCwgFbWait ? r.w().SpcFbWaitFlg : r.w().SpcDcSelFlg, 1) << k.sel;
  }
}

TEST(QtxOpModes, Command10StopsOnRequestAndLowPowerAndRestarts) {
  Rig r;
  mode_mpp_settings(r);
  mode_enter(r, 10);
  QtxOpChartWork lo{}, retry{};
  uint16_t tmo_dc_low = 9;
  mode_play(r, 44015,
       {{20, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
        {1023, [&](Rig& q) { tmo_dc_low = q.w().DcVolWaitTmo; }},
        {1100, [](Rig& q) { mode_dc(q, 600.0f); }},
        {2200, [](Rig& q) { q.in.StbySptCmd = 1; }},
        {2210, [](Rig& q) { q.in.StbySptCmd = 0; }},
        {3300,
         [](Rig& q) {
           q.edit_t2([](QtxT2ToT1& t2) {
             t2.PwrAvg3s = -5.0f;
             t2.PwrAvgCnt = 60;
           });
         }},
        {3301, [&](Rig& q) { lo = q.w(); }},
        {7390, [](Rig& q) { q.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvg3s = 0.0f; }); }},
        {7400, [](Rig& q) { mode_dc(q, 625.0f); }},
        {7500,
         [](Rig& q) {
           q.in.StrInhCmd = 1;
           mode_dc(q, 500.0f);
         }},
        {37600, [](Rig& q) { q.in.StrInhCmd = 0; }},
        {38000,
         [](Rig& q) {
           mode_dc(q, 700.0f);
           q.edit_w([](QtxOpChartWork& w) { w.OpOut.RetryEna = 1; });
         }},
        {40001, [&](Rig& q) { retry = q.w(); }}});
  const Trace want = {
      "t=0 16/3 21 122",     "t=10 16/3 21 123",    "t=11 16/3 21 124",    "t=20 16/3 21 125",
      "t=21 16/3 21 126",    "t=22 16/3 21 127",    "t=1100 16/3 21 126",  "t=2100 16/3 21 128",
      "t=2110 16/3 21 129",  "t=2200 16/3 21 130",  "t=2210 16/3 21 127",  "t=2211 16/3 21 126",
      "t=3211 16/3 21 128",  "t=3221 16/3 21 129",  "t=3300 16/3 21 131",  "t=7300 16/3 21 132",
      "t=7400 16/3 21 129",  "t=7500 16/3 21 130",  "t=37500 16/3 21 133", "t=39999 16/3 21 134",
      "t=42999 16/3 21 123", "t=43000 16/3 21 124", "t=43001 16/3 21 125", "t=43002 16/3 21 126",
      "t=44002 16/3 21 128", "t=44012 16/3 21 129"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(tmo_dc_low, 1) << "1 s in the DC wait";
  EXPECT_EQ(lo.DcVolRiseStep, 20.0f) << "2 x the base at -5 kW";
  EXPECT_EQ(lo.OpOut.FeedSubMod, 1u);
  EXPECT_EQ(lo.OpOut.StkActMsk, 0);
  EXPECT_EQ(lo.OpOut.CnvMod, 1u);
  // Retry step B at the recovery wait's end keeps the retry enabled under
  // a limit of 500 and counts; step A at the retry wait's end clears it.
  EXPECT_EQ(retry.OpOut.RetryEna, 1);
  EXPECT_EQ(retry.OpOut.RetryMod, 2);
  EXPECT_EQ(retry.OpOut.RetryCnt, 1u);
  EXPECT_EQ(retry.RecoDly, 2000u);
  const QtxOpChartWork w = r.w();
  EXPECT_EQ(w.OpOut.RetryEna, 0);
  EXPECT_EQ(w.OpOut.RetryMod, 1);
  EXPECT_EQ(w.DcVolRstLim, 620.0f) << "DcVol 600 + 20 at the DC rise";
  EXPECT_EQ(w.DcVolWaitTmo, 0);
  EXPECT_EQ(w.OpOut.CnvMod, 7u);
  EXPECT_EQ(w.OpOut.OpModSel, 2u);
  EXPECT_EQ(w.OpOut.FeedSubMod, 3u);
}

// The stop's and the DC waits' other ways, each from an arranged state.
TEST(QtxOpModes, Command10WaitsAndLeaves) {
  struct Case {
    const char* what;
    uint8_t stt, stop;
    uint32_t sel, tm;
    float dc;
    uint8_t want;
    int32_t code;
    uint16_t tmo;
  };
  const float pk = 1.414f * 400.0f;
  const Case cases[] = {
      {"DC rise on the timer alone", kMppStop, kStopDcRise, 4, 5000, 500.0f, kMppRun, 129, 0},
      {"DC rise, high DC, 1 s", kMppStop, kStopDcRise, 4, 1000, 600.0f, kMppStop, 0, 1},
      {"DC rise, low DC, all steps", kMppStop, kStopDcRise, 4, 10, 500.0f, kMppDcRecoWait, 133, 1},
      {"DC rise, low DC, step 3", kMppStop, kStopDcRise, 3, 10, 500.0f, kMppDcLowWait, 127, 0},
      {"stop request gone", kMppStop, kStopDcWait, 4, 10, 500.0f, kMppDcLowWait, 127, 0},
      {"DC wait, 10 min, step 3", kMppDcLowWait, 0, 3, 600000, 500.0f, kMppDcLowWait, 0, 1},
      {"DC wait, 10 min, all steps", kMppDcLowWait, 0, 4, 600000, 500.0f, kMppDcRecoWait, 133, 1},
      {"recovery, DC at peak + margin", kMppDcRecoWait, 0, 4, 2000, pk + 50.0f, kMppDcSel, 123, 0},
      {"recovery, DC below", kMppDcRecoWait, 0, 4, 2000, std::nextafter(pk + 50.0f, 0.0f), kMppDcRecoWait, 133, 1},
  };
  for (const Case& k : cases) {
    View v;
    v.in.VolRtg = 400.0f;
    v.in.DcVolWaitTm = 5000;
    v.in.DcVolMarg = 50.0f;
    v.in.FeedAltWaitTm = 2000;
    v.in.StopCauseDef = 1;
    v.in.StkCfgMsk = v.in.StkRtgMsk = v.in.StkOkMsk = v.in.StkHwMsk = 7;
    v.in.CwgStepSel = k.sel;
    v.t2.DcVol = k.dc;
    v.w.DcVolRstLim = 1000.0f;
    v.s.CwgMppStt = k.stt;
    v.s.MppStopStt = k.stop;
    v.w.OpSttTm = k.tm;
    QTX_OpCwgMppMod(v.c);
    EXPECT_EQ(v.s.CwgMppStt, k.want) << k.what;
    if (k.code != 0) {
      EXPECT_EQ(v.w.OpOut.OpSttCode, k.code) << k.what;
    }
    EXPECT_EQ(v.w.DcVolWaitTmo, k.tmo) << k.what;
    if (k.want != kMppStop) {
      EXPECT_EQ(v.s.MppStopStt, 0) << k.what;
    }
  }
}

// The command-10 mode's exit by its state: what each state leaves behind.
TEST(QtxOpModes, Command10ExitByState) {
  struct Case {
    uint8_t stt, stop;
    uint16_t fb, dcsel, acsel, aclow, dctmo, stkmod;
    uint32_t cnv, feed;
    float lim, hz;
  } cases[] = {
      // flags, time-outs and the stack start mode as set before: 1 each
      {kMppFbWait, 0, 0, 1, 1, 1, 1, 1, 5, 9, 0.0f, 49.0f},
      {kMppDcSel, 0, 1, 0, 1, 1, 1, 1, 5, 9, 0.0f, 49.0f},
      {kMppStkWait, 0, 1, 1, 1, 1, 1, 0, 5, 9, 0.0f, 49.0f},
      {kMppAcSel, 0, 1, 1, 0, 1, 1, 1, 5, 9, 0.0f, 49.0f},
      {kMppAcLowWait, 0, 1, 1, 1, 0, 1, 1, 5, 9, 0.0f, 49.0f},
      {kMppRun, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0.0f, 49.0f},
      {kMppStop, kStopLoPwr, 1, 1, 1, 1, 1, 1, 5, 9, 620.0f, 53.0f},
      {kMppStop, kStopDcRise, 1, 1, 1, 1, 0, 1, 5, 9, 0.0f, 53.0f},
      {kMppDcRecoWait, 0, 1, 1, 1, 1, 0, 1, 5, 9, 0.0f, 49.0f},
  };
  for (const Case& k : cases) {
    View v;
    v.in.HzSptIn = 50.0f;
    v.t2.DcVol = 600.0f;
    QtxOpChartWork& w = v.w;
    w.OpChartStt = kOpSpecialMod | (3u << kOpFldSpc.shift);
    w.SpcFbWaitFlg = w.SpcDcSelFlg = w.SpcAcSelFlg = w.AcLowTmo = w.DcVolWaitTmo = w.StkStartMod = 1;
    w.DcVolRiseStep = 20.0f;
    w.OpOut.CnvMod = 5;
    w.OpOut.FeedSubMod = 9;
    w.OpOut.OpHzSpt = 49.0f;
    v.s.CwgMppStt = k.stt;
    v.s.MppStopStt = k.stop;
    QTX_OpSpecialModExit(v.c);
    const int id = k.stt * 10 + k.stop;
    EXPECT_EQ(v.s.CwgMppStt + v.s.MppStopStt, 0) << id;
    EXPECT_EQ(w.SpcFbWaitFlg, k.fb) << id;
    EXPECT_EQ(w.SpcDcSelFlg, k.dcsel) << id;
    EXPECT_EQ(w.SpcAcSelFlg, k.acsel) << id;
    EXPECT_EQ(w.AcLowTmo, k.aclow) << id;
    EXPECT_EQ(w.DcVolWaitTmo, k.dctmo) << id;
    EXPECT_EQ(w.StkStartMod, k.stkmod) << id;
    EXPECT_EQ(w.OpOut.CnvMod, k.cnv) << id;
    EXPECT_EQ(w.OpOut.FeedSubMod, k.feed) << id;
    EXPECT_EQ(w.DcVolRstLim, k.lim) << id;
    EXPECT_EQ(w.OpOut.OpHzSpt, k.hz) << id;
    EXPECT_EQ(op_fld(v.c, kOpFldSpc), 0u) << id;
  }
}

// A nearly empty DC link releases the steps the selection does not; the
// mode then waits for the DC link.
TEST(QtxOpModes, Command10NearlyEmptyDcReleasesTheSteps) {
  Rig r;
  mode_cwg_settings(r);
  r.in.CwgStepSel = 0;
  r.in.StkSeqStt[0] = 2;
  mode_dc(r, 50.0f);
  mode_enter(r, 10);
  r.run_to(1100);
  const Trace want = {"t=0 16/3 21 122", "t=10 16/3 21 123", "t=11 16/3 21 124",
                      "t=12 16/3 21 125", "t=13 16/3 21 126", "t=14 16/3 21 127"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.w().DcVolWaitTmo, 1);
}

}  // namespace
}  // namespace korva::qtxop
