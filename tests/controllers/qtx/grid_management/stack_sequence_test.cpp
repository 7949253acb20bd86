// The stack start sequence chart: its lifecycle, the staggered requests,
// the voltage band of the release check and the error codes.
#include <gtest/gtest.h>

#include <cstddef>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

enum : uint8_t { kStart = 1, kReady = 2, kSync = 3, kOff = 4, kErr = 5 };

struct Seq : qtxt1::Sections {
  QtxOpOut sta{};
  float dcv[3] = {800.0f, 800.0f, 800.0f};
  uint16_t cfg = 7;
  explicit Seq(uint8_t hw = 7) {
    g.ChartIn.StkHwMsk = hw;
    st.StkSeq_ChartStt = kOff;
    set_link(800.0f);
  }
  void set_link(float v) {
    QtxTask2Work w = qtx_rec_get<QtxTask2Work>(b);
    w.ToT1[w.ToT1Idx != 0 ? 1 : 0].DcVol = v;
    qtx_rec_put(b, w);
  }
  void set_stk_start_mod(uint16_t v) { qtx_rec_field_put<QtxOpChartWork, uint16_t>(b, offsetof(QtxOpChartWork, StkStartMod), v); }
  // The step's timer, then the chart, n periods.
  void run(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (g.StkSeq_Tmr < 4294967295u) ++g.StkSeq_Tmr;
      QTX_StkSeqChart(cfg, sta, dcv, t);
    }
  }
  uint8_t state() const { return st.StkSeq_ChartStt; }
};

TEST(QtxStkSeqChart, LifecycleTable) {
  // Each row: start mode, battery flags, error bits, periods, the state
  // after them.
  struct Row {
    uint16_t start_mod;
    uint8_t bat;
    uint16_t err;
    int n;
    uint8_t want;
  } rows[] = {
      {0, 0, 0, 3, kOff},       // no start
      {2, 0, 0, 1, kStart},     // start requested: restart
      {2, 0, 0, 999, kStart},   // one period short of the start wait
      {2, 0, 0, 1, kSync},      // delayed start after 1000 periods
      {2, 0, 0, 5, kSync},      // waiting for the batteries, checking the voltages
      {1, 0, 0, 1, kStart},     // no longer delayed: restart
      {2, 0, 0, 1000, kSync},
      {2, 7, 0, 1, kReady},     // every battery ready
      {2, 7, 0, 5, kReady},
      {1, 7, 0, 1, kStart},     // leaves Ready for a restart
      {2, 0, 1u << 2, 3, kErr}, // a stack error, whatever the state
      {2, 0, 0, 9, kErr},       // shown for 10 periods after the last error
      {2, 0, 0, 1, kStart},     // then restarts while a start is requested
      {0, 0, 0, 1, kOff},       // start withdrawn in SeqStart
      {0, 0, 1u << 5, 1, kErr},
      {0, 0, 0, 10, kOff},      // error gone, no start: off
      {1, 0, 0, 1, kStart},
      {1, 0, 0, 5000, kStart},  // direct start: never to SeqSync
  };
  Seq s;
  int i = 0;
  for (const Row& r : rows) {
    s.sta.StartMod = r.start_mod;
    for (int k = 0; k < 3; ++k) s.g.StkBatFlg[k] = (r.bat >> k) & 1u;
    s.g.StkErrBits = r.err;
    s.run(r.n);
    EXPECT_EQ(s.state(), r.want) << "row " << i;
    if (r.want == kOff) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(s.g.StkSeq_Req[k] | s.g.StkSeq_Rls[k] | s.g.StkSeq_Code[k], 0) << "row " << i;
    }
    if (r.want == kReady) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(s.g.StkSeq_Code[k], 2) << "row " << i;
    }
    ++i;
  }
}

TEST(QtxStkSeqChart, StaggeredRequests) {
  // The period of SeqStart in which each stack is first requested (0: never).
  struct Row {
    uint8_t mask;
    int want[3];
  } rows[] = {{7, {1, 200, 400}}, {5, {1, 0, 200}}, {6, {0, 1, 200}}, {3, {1, 200, 0}}, {4, {0, 0, 200}}};
  for (const Row& r : rows) {
    Seq s(r.mask);
    s.sta.StartMod = 1;
    s.run();  // Off -> SeqStart
    int first[3] = {0, 0, 0};
    for (int n = 1; n <= 500; ++n) {
      s.run();
      for (int k = 0; k < 3; ++k)
        if (first[k] == 0 && s.g.StkSeq_Req[k] == 1) {
          first[k] = n;
          EXPECT_EQ(s.g.StkSeq_Code[k], 1);
        }
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(first[k], r.want[k]) << "mask " << int(r.mask) << " stack " << k + 1;
  }
}

// Into SeqSync with the given stack voltages; one period there.
Seq& sync(Seq& s, float v1, float v2, float v3) {
  s.sta.StartMod = 2;
  s.run(1001);
  EXPECT_EQ(s.state(), kSync);
  s.dcv[0] = v1;
  s.dcv[1] = v2;
  s.dcv[2] = v3;
  s.run();
  return s;
}

TEST(QtxStkSeqChart, ReleaseBandAroundTheLink) {
  // Band half-width 15 V around a DC link of 800 V: the edges count as
  // outside, too low shows code 3.
  struct Row {
    float v;
    uint16_t rls, code;
  } rows[] = {{785.0f, 0, 3}, {785.01f, 1, 1}, {800.0f, 1, 1}, {814.99f, 1, 1}, {815.0f, 0, 1}, {900.0f, 0, 1}};
  for (const Row& r : rows) {
    Seq s;
    ASSERT_EQ(s.p.Hw_Const18, 15.0f);
    sync(s, r.v, 800.0f, 800.0f);
    EXPECT_EQ(s.g.StkSeq_Rls[0], r.rls) << r.v;
    EXPECT_EQ(s.g.StkSeq_Code[0], r.code) << r.v;
    EXPECT_EQ(s.g.StkSeq_Rls[1], 1);
    s.run();  // released: code 10 from now on
    if (r.rls == 1) {
      EXPECT_EQ(s.g.StkSeq_Code[0], 10);
    }
  }
  // Start mode 1 of the stacks releases without looking at the voltages.
  Seq s;
  s.set_stk_start_mod(1);
  sync(s, 0.0f, 2000.0f, 785.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.g.StkSeq_Rls[k], 1);
  // A stack that is not configured is checked on the next configured one.
  Seq q;
  q.cfg = 4;
  sync(q, 100.0f, 100.0f, 800.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(q.g.StkSeq_Rls[k], 1) << k;
  Seq e;
  e.cfg = 4;
  sync(e, 800.0f, 800.0f, 100.0f);
  EXPECT_EQ(e.g.StkSeq_Rls[0] | e.g.StkSeq_Rls[1] | e.g.StkSeq_Rls[2], 0);
  EXPECT_EQ(e.g.StkSeq_Code[2], 3);
}

TEST(QtxStkSeqChart, EmptyMaskAndErrorCodes) {
  Seq s(0);
  s.sta.StartMod = 2;
  s.run(1002);
  EXPECT_EQ(s.state(), kReady);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.g.StkSeq_Code[k] | s.g.StkSeq_Rls[k] | s.g.StkSeq_Req[k], 0);
  // Errors in SeqReady: B wins over A, every release taken back at once.
  Seq r;
  r.sta.StartMod = 2;
  r.run(1001);
  for (uint8_t& f : r.g.StkBatFlg) f = 1;
  r.run();
  ASSERT_EQ(r.state(), kReady);
  r.g.StkErrBits = (1u << 1) | (1u << 5) | (1u << 2) | (1u << 7);
  r.run();
  EXPECT_EQ(r.state(), kErr);
  EXPECT_EQ(r.g.StkSeq_Code[0], 5);
  EXPECT_EQ(r.g.StkSeq_Code[1], 4);
  EXPECT_EQ(r.g.StkSeq_Code[2], 5);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r.g.StkSeq_Rls[k], 0);
  EXPECT_EQ(r.g.StkSeq_Tmr, 0u);
  // Requests withdrawn while the error shows and no start is asked for.
  r.g.StkErrBits = 0;
  r.sta.StartMod = 0;
  r.run();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r.g.StkSeq_Req[k], 0);
  EXPECT_EQ(r.g.StkSeq_Code[0], 5);
}

}  // namespace

namespace {

TEST(QtxRestoreCheckGriMng, HelperChartStatesOutOfRange) {
  qtxt1::Sections x;
  x.step();
  x.step();
  x.st.StkSeq_ChartStt = 9;
  x.g.StkSeq_Req[0] = 1;
  x.store();
  QtxGriMngChartWork ec = qtx_rec_get<QtxGriMngChartWork>(x.b);
  ec.MainSw_FbASupv = 7;
  ec.FrtDb_ChartStt = 8;
  qtx_rec_put(x.b, ec);
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(x.b);
  h.ExtInSupv_ReqPhase = 3;
  qtx_rec_put(x.b, h);
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(x.b);
  textio::set_console_capture(nullptr);
  EXPECT_EQ(log,
            "Restored state out of range: ExtInSupv_ReqPhase 3, reset\n"
            "Restored state out of range: StkSeq_ChartStt 9, reset\n"
            "Restored state out of range: MainSw_FbASupv 7, reset\n"
            "Restored state out of range: FrtDb_ChartStt 8, reset\n");
  x.load();
  EXPECT_EQ(x.st.StkSeq_ChartStt, 4);
  EXPECT_EQ(x.g.StkSeq_Req[0], 0);
  ec = qtx_rec_get<QtxGriMngChartWork>(x.b);
  EXPECT_EQ(ec.MainSw_FbASupv, 3);
  EXPECT_EQ(ec.FrtDb_ChartStt, 5);
  EXPECT_EQ(qtx_rec_get<QtxGriMngHelperWork>(x.b).ExtInSupv_ReqPhase, 1);
  // The step runs on from there.
  x.step();
  EXPECT_EQ(x.st.StkSeq_ChartStt, 4);
}

}  // namespace
