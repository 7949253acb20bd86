// A set-up QTX block whose operating chart runs period by period under the
// grid-management step's contract: OpChartEvt -1 and the timers advanced
// before the calls, an optional event call first, the fed-back RstPermit
// and SwCmd2 returned as MeasInFlgA and MeasInFlgD after the period, and
// the chart's invariants checked after every period.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../grid_management/t1_fixture.hpp"
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva::qtxop {

// A chart view on plain records, for the routines tested on their own.
struct View {
  QtxOpChartWork w{};
  QtxOpChartStatics st{};
  QtxOpChartExt x{};
  QtxOpChartSub s{};
  QtxOpModeExt m{};
  QtxChartIn in{};
  QtxT2ToT1 t2{};
  QtxT3ToT1 t3{};
  QtxOp c{w, w.OpOut, st, x, s, m, in, t2, t3};
};

struct Rig : qtxt1::Sections {
  QtxChartIn& in = g.ChartIn;
  int now = 0;                     // the period number of the last period run
  std::vector<std::string> trace;  // "t=N top/sub OpStt code" on each change

  QtxOpChartWork w() const { return qtx_rec_get<QtxOpChartWork>(b); }
  QtxOpOut o() const { return w().OpOut; }
  uint32_t top() const { return w().OpChartStt & 31u; }
  template <class F>
  void edit_w(F f) {
    QtxOpChartWork r = w();
    f(r);
    qtx_rec_put(b, r);
  }
  template <class F>
  void edit_x(F f) {
    QtxOpChartExt r = qtx_rec_get<QtxOpChartExt>(b);
    f(r);
    qtx_rec_put(b, r);
    // The chart takes its fault words from the error chart's record.
    QtxGriMngChartWork ec = qtx_rec_get<QtxGriMngChartWork>(b);
    ec.FltWord = r.FltWord;
    ec.FltWord2 = r.FltWord2;
    qtx_rec_put(b, ec);
  }
  template <class F>
  void edit_t2(F f) {
    QtxTask2Work r = qtx_rec_get<QtxTask2Work>(b);
    f(r.ToT1[r.ToT1Idx != 0 ? 1 : 0]);
    qtx_rec_put(b, r);
  }
  template <class F>
  void edit_t3(F f) {
    QtxTask3Work r = qtx_rec_get<QtxTask3Work>(b);
    f(r.ToT1);
    qtx_rec_put(b, r);
  }
  QtxOpChartSub sub() const { return qtx_rec_get<QtxOpChartSub>(b); }
  QtxOpChartExt x() const { return qtx_rec_get<QtxOpChartExt>(b); }
  template <class F>
  void edit_s(F f) {
    QtxOpChartSub r = sub();
    f(r);
    qtx_rec_put(b, r);
  }
  template <class F>
  void edit_st(F f) {
    QtxOpChartStatics r = st();
    f(r);
    qtx_rec_put_statics(g_qtxstatics.image, r);
  }
  QtxOpModeExt mode() const { return qtx_opmode_get(b); }
  template <class F>
  void edit_m(F f) {
    QtxOpModeExt r = mode();
    f(r);
    qtx_opmode_put(b, r);
  }
  QtxOpChartStatics st() const { return qtx_rec_get_statics<QtxOpChartStatics>(g_qtxstatics.image); }

  Rig() {
    in.StkCfgMsk = in.StkRtgMsk = in.StkOkMsk = 7;
    in.StkHwMsk = 7;
    in.StrPathMsk = 3;
    in.StopCauseDef = 1;
    in.DcVolRiseBase = 10.0f;
  }

  // Period 1: the step's first entry.
  void first() {
    advance(-1);
    QTX_OpChartFirstEntry(t);
    finish();
  }
  // One later period, with an event call (0, 1, 2) before the plain call.
  void period(int evt = -1) {
    advance(evt);
    if (evt >= 0) {
      edit_w([&](QtxOpChartWork& r) { r.OpChartEvt = evt; });
      QTX_OpChart(t);
      edit_w([](QtxOpChartWork& r) { r.OpChartEvt = -1; });
    }
    QTX_OpChart(t);
    finish();
  }
  void run_to(int t_end) {
    while (now < t_end) period();
  }

  std::string last_line;
  bool feed_back_a = true;  // false: the restart permission never comes back
  void advance(int) {
    ++now;
    edit_w([](QtxOpChartWork& r) {
      r.OpChartEvt = -1;
      if (r.OpSttTm < 4294967295u) ++r.OpSttTm;
      if (r.OpSubTm < 4294967295u) ++r.OpSubTm;
    });
  }
  void finish() {
    const QtxOpChartWork r = w();
    const QtxOpOut& oo = r.OpOut;
    QtxOpChartStatics s = st();
    s.MeasInFlgA = feed_back_a ? oo.RstPermit : 0;
    s.MeasInFlgD = oo.SwCmd2;
    qtx_rec_put_statics(g_qtxstatics.image, s);
    const QtxOpChartSub sb = sub();
    check(r, sb);
    check_modes(r, mode().B);
    char line[96];
    const uint32_t tp = r.OpChartStt & 31u;
    std::snprintf(line, sizeof line, "%u/%u %d %d", tp, sub_of(r, sb, qtx_rec_get<QtxOpChartExt>(b), tp), oo.OpStt, oo.OpSttCode);
    if (last_line != line) {
      last_line = line;
      trace.push_back("t=" + std::to_string(now) + " " + line);
    }
  }
  // The sub-state shown in the trace (FeedAlt: the variant's state).
  static uint32_t sub_of(const QtxOpChartWork& r, const QtxOpChartSub& sb, const QtxOpChartExt& x, uint32_t tp) {
    auto f = [&](QtxOpField fl) { return (r.OpChartStt >> fl.shift) & ((1u << fl.width) - 1u); };
    switch (tp) {
      case kOpGriFeed: return sb.FeedModStt;
      case kOpFeedHold: return sb.HoldSub;
      case kOpStartChk: return sb.StartChkStt;
      case kOpConnect: return sb.CnctStt;
      case kOpConnected: return sb.ConnStt;
      case kOpStkOff:
        return sb.StkOffStt == 1 ? 10 + sb.StkOffTstStt : sb.StkOffStt == 2 ? 20 + sb.StkOffChkStt : sb.StkOffStt;
      case kOpDcStartPrep: return x.DcStartPrepStt;
      case kOpDcStartRun: return x.DcStartRunStt;
      case kOpFeedAlt:
        return sb.FeedAltVar == kAltStd ? sb.AltStdStt : sb.FeedAltVar == kAltLim ? sb.AltLimStt : sb.AltBatStt;
      case kOpShutdown: return f(kOpFldShut);
      case kOpInit: return f(kOpFldInit);
      case kOpFault: return f(kOpFldFlt);
      case kOpSpecialMod: return f(kOpFldSpc);
      case kOpStandby: return f(kOpFldStby);
      default: return 0;
    }
  }
  // The invariants of every period.
  bool allow_top0 = false;
  void check(const QtxOpChartWork& r, const QtxOpChartSub& sb) const {
    const QtxOpOut& oo = r.OpOut;
    const uint32_t tp = r.OpChartStt & 31u;
    if (!allow_top0) {
      EXPECT_TRUE(tp >= 1 && tp <= 19) << "t=" << now << " top " << tp;
    }
    EXPECT_EQ(oo.OpStt, oo.OpSttNxt) << "t=" << now;
    EXPECT_TRUE(oo.OpStt >= 0 && oo.OpStt <= 30) << "t=" << now;
    const int c = oo.OpSttCode;
    const bool unused = c == 3 || c == 82 || c == 101 || (c >= 174 && c <= 199) || (c >= 211 && c <= 299) ||
                        c == 304 || (c >= 313 && c <= 500) || (c >= 503 && c <= 599) || c >= 614;
    EXPECT_FALSE(unused) << "t=" << now << " code " << c;
    auto f = [&](QtxOpField fl) { return (r.OpChartStt >> fl.shift) & ((1u << fl.width) - 1u); };
    if (tp != kOpShutdown) {
      EXPECT_EQ(f(kOpFldShut), 0u) << "t=" << now;
    }
    if (tp != kOpInit) {
      EXPECT_EQ(f(kOpFldInit), 0u) << "t=" << now;
    }
    if (tp != kOpFault) {
      EXPECT_EQ(f(kOpFldFlt), 0u) << "t=" << now;
    }
    if (tp != kOpSpecialMod) {
      EXPECT_EQ(f(kOpFldSpc), 0u) << "t=" << now;
    }
    if (tp != kOpStandby) {
      EXPECT_EQ(f(kOpFldStby), 0u) << "t=" << now;
    }
    // The sub-charts kept beside the state word: 0 outside their state,
    // and only the active variant's state in FeedAlt.
    if (tp != kOpGriFeed) {
      EXPECT_EQ(sb.FeedModStt, 0) << "t=" << now;
    }
    if (sb.FeedModStt != kMod17) {
      EXPECT_EQ(sb.Dir17Stt, 0) << "t=" << now;
    }
    if (sb.FeedModStt != kMod19) {
      EXPECT_EQ(sb.Dir19Stt, 0) << "t=" << now;
    }
    if (tp != kOpFeedHold) {
      EXPECT_EQ(sb.HoldSub, 0) << "t=" << now;
    }
    if (tp != kOpStartChk) {
      EXPECT_EQ(sb.StartChkStt, 0) << "t=" << now;
    }
    if (tp != kOpConnect) {
      EXPECT_EQ(sb.CnctStt, 0) << "t=" << now;
    }
    if (sb.CnctStt != 4) {
      EXPECT_EQ(sb.CnctPreChaStt, 0) << "t=" << now;
    }
    if (tp != kOpConnected) {
      EXPECT_EQ(sb.ConnStt, 0) << "t=" << now;
    }
    if (tp != kOpFeedAlt) {
      EXPECT_EQ(sb.FeedAltVar, 0) << "t=" << now;
    }
    if (sb.FeedAltVar != kAltStd) {
      EXPECT_EQ(sb.AltStdStt, 0) << "t=" << now;
    }
    if (sb.FeedAltVar != kAltLim) {
      EXPECT_EQ(sb.AltLimStt, 0) << "t=" << now;
    }
    if (sb.FeedAltVar != kAltBat) {
      EXPECT_EQ(sb.AltBatStt, 0) << "t=" << now;
    }
    if (tp != kOpStkOff) {
      EXPECT_EQ(sb.StkOffStt, 0) << "t=" << now;
    }
    if (sb.StkOffStt != 1) {
      EXPECT_EQ(sb.StkOffTstStt, 0) << "t=" << now;
    }
    if (sb.StkOffStt != 2) {
      EXPECT_EQ(sb.StkOffChkStt, 0) << "t=" << now;
    }
    if (sb.StkOffStt != 4) {
      EXPECT_EQ(sb.StkOffRstStt, 0) << "t=" << now;
    }
    // The special modes' sub-charts: 0 outside their mode and their state.
    const uint32_t spc = tp == kOpSpecialMod ? f(kOpFldSpc) : 0;
    const struct {
      uint8_t v;
      bool active;
    } modes[] = {{sb.CtlStt, spc == 1},
                 {sb.CwgStt, spc == 2},
                 {sb.CwgMppStt, spc == 3},
                 {sb.MppStopStt, spc == 3 && sb.CwgMppStt == kMppStop},
                 {sb.Spc18Stt, spc == 5},
                 {sb.DcSrcStt, spc == 6},
                 {sb.DcSrcStartStt, spc == 6 && sb.DcSrcStt == kDcSrcStart},
                 {sb.DcSrcPreChaStt, spc == 6 && sb.DcSrcStt == kDcSrcPreCha}};
    for (const auto& m : modes) {
      if (!m.active) {
        EXPECT_EQ(m.v, 0) << "t=" << now << " mode " << (&m - modes);
      }
    }
    if (tp != kOpRampDown && tp != kOpFeedAlt) {
      EXPECT_EQ(oo.OpRampScale, 1.0f) << "t=" << now;
    }
  }

  // The special modes' states: each only while its mode (its test, its
  // letter) is active.
  void check_modes(const QtxOpChartWork& r, const QtxOpModeB& B) const {
    const uint32_t spc = (r.OpChartStt & 31u) == kOpSpecialMod ? (r.OpChartStt >> kOpFldSpc.shift) & 15u : 0u;
    EXPECT_TRUE(spc == 7 || B.FrtTstStt == 0) << "t=" << now;
    EXPECT_TRUE(spc == 11 || B.VLoopStt == 0) << "t=" << now;
    EXPECT_TRUE(B.FrtTstStt == kVlpRun || r.OpOut.SpcRunFlg == 0) << "t=" << now;
    EXPECT_TRUE(spc == 10 || B.RlcStt == 0) << "t=" << now;
    EXPECT_TRUE(B.RlcStt == kRlcChk || B.RlcChkStt == 0) << "t=" << now;
    EXPECT_TRUE(spc == 8 || (B.TstStt == 0 && r.TstModFlg == 0)) << "t=" << now;
    const std::pair<uint8_t, uint8_t> inner[] = {
        {kTstSwChk, B.TstSwChkStt},     {kTstRstPermit, B.TstRstPermitStt}, {kTstSwCmd2, B.TstSwCmd2Stt},
        {kTstDcCha, B.TstDcChaStt},     {kTstDcDsch1, B.TstDcDsch1Stt},     {kTstDcDsch2, B.TstDcDsch2Stt},
        {kTstSwCmd3, B.TstSwCmd3Stt},   {kTstStkStart, B.TstStkStartStt},   {kTstReco, B.TstRecoStt},
        {kTstRstOut, B.TstRstOutStt},   {kTstPls, B.TstPlsStt},             {kTstDcSeq, B.TstDcSeqStt}};
    for (const auto& [id, v] : inner) {
      EXPECT_TRUE(B.TstStt == id || v == 0) << "t=" << now << " test " << int(id);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(B.TstPlsStt == 3 - i || B.TstPlsLtr[i] == 0) << "t=" << now << " letter " << i;
    }
  }

  // Init through to Stop: both start words and command 1 from the start.
  // The chart input record as the grid-management step's input stage
  // writes it (its settings and tunables instead of the rig's own).
  void step_inputs() { QTX_Task1InputStage(t, true); }
  void to_stop() {
    in.InitCmdA = in.InitCmdB = 1;
    in.OpCmd = 1;
    first();
    while (top() != kOpStop) period();
  }
  // Stop, then a special mode's command in the next period (numbered 0 in
  // the trace).
  void enter_mode(int32_t cmd) {
    to_stop();
    in.OpCmd = cmd;
    now = -1;
    trace.clear();
    last_line.clear();
    period();
  }
};

// A rig in Stop with Connected arranged in ConnWait after its 40 ms; the
// next period enters GriFeed under the rig's command (stack code 2).
struct FeedRig : Rig {
  FeedRig() {
    to_stop();
    in.StbyPwrLim = 10.0f;
    in.DcVolMarg = 100.0f;
    in.FeedAltWaitTm = 2000;
    edit_w([](QtxOpChartWork& w) {
      w.OpChartStt = kOpConnected;
      QTX_OpEnterN(w.OpOut, 6);
      w.OpSttTm = 100;
    });
    edit_s([](QtxOpChartSub& s) { s.ConnStt = 1; });
    in.StkSeqStt[0] = 2;
  }
  void feed(int32_t cmd) {
    in.OpCmd = cmd;
    period();
    ASSERT_EQ(top(), kOpGriFeed);
    now = 0;
    trace.clear();
    last_line.clear();
  }
  void low_power(float pwr, uint32_t cnt) {
    edit_t2([&](QtxT2ToT1& t2) {
      t2.PwrAvg3s = pwr;
      t2.PwrAvgCnt = cnt;
    });
  }
};

// Standby's settings at their model values, the DC link 700 V over an AC
// peak of 565 V, command 3 with control type 2 (the type fits).
inline void stby_settings(Rig& r) {
  r.in.RstRdyDly = 250;
  r.in.DcVolWaitTm = 1200000;
  r.in.RstPermitClrSel = 2;
  r.in.LatchSel = 1;
  r.in.StbyStopSel = 2;
  r.in.StartModSel = 2;
  r.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
  r.edit_t2([](QtxT2ToT1& t2) {
    t2.DcVol = 700.0f;
    t2.PwrAvg3s = -5.0f;
  });
  r.edit_w([](QtxOpChartWork& w) {
    w.OpOut.OpCtlTyp = 2;
    w.OpOut.StartMod = 2;
    w.PllStt = w.PllStt2 = 3;
    w.RetryReq = 0;
    w.OpOut.RetryEna = 0;
  });
}

// The special modes' scripted inputs.
inline void mode_pll(Rig& r, uint32_t a, uint32_t b) {
  r.edit_w([&](QtxOpChartWork& w) {
    w.PllStt = a;
    w.PllStt2 = b;
  });
}
inline void mode_dc(Rig& r, float v) {
  r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = v; });
}
inline void mode_stk_dc(Rig& r, float a, float b, float c) {
  r.edit_x([&](QtxOpChartExt& x) {
    x.StkDcVol[0] = a;
    x.StkDcVol[1] = b;
    x.StkDcVol[2] = c;
  });
}

// The command-9 and -10 modes' common settings: an AC peak of 565.6 V
// (1.414 x 400), the ramp at 0.5 Hz/s down to 50 Hz, every step released.
inline void mode_cwg_settings(Rig& r) {
  r.in.CwgStepSel = 4;
  r.in.AcLowWaitTm = 1000;
  r.in.VolRtg = 400.0f;
  r.in.HzSptIn = 50.0f;
  r.in.VolAmpNom = 326.6f;
  r.in.SupvWordA = 1u << 3;  // the main switch closed
  r.edit_t2([](QtxT2ToT1& t2) { t2.HzSptGra = 0.5f; });
  mode_dc(r, 600.0f);
}

// The command-10 mode's: no standby power, a 5 s DC wait with a 50 V
// margin, stop cause 5, the recovery and retry waits at 3 s and 0.5 s, the
// DC link at 500 V (below the AC peak).
inline void mode_mpp_settings(Rig& r) {
  mode_cwg_settings(r);
  r.in.StbyPwrLim = 0.0f;
  r.in.DcVolWaitTm = 5000;
  r.in.DcVolMarg = 50.0f;
  r.in.FeedAltWaitTm = 2000;
  r.in.StopCauseDef = 5;
  r.edit_t3([](QtxT3ToT1& t3) {
    t3.RecoTmLim = 3000;
    t3.RetryTmLim = 500;
  });
  mode_dc(r, 500.0f);
}

}  // namespace korva::qtxop
