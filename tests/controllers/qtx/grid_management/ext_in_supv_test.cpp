// The external input supervision chart, run through the step's standby
// chart with its mode switched on: the freeze check, the countdown and
// hold flag, the time budget, the status word and the request pulses.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "t1_fixture.hpp"

namespace {

using namespace korva;

struct Ext : qtxt1::Sections {
  QtxOpOut op{};
  int16_t val = 0;
  uint32_t word = 0;
  uint32_t mode_in = 0;
  explicit Ext(int32_t mode = 1) {
    p.ExtInSupvMod = mode;
    QTX_StandbyChart(t, op);  // activation
  }
  void tst_out_b(uint8_t v) { qtx_rec_field_put<QtxOpChartExt, uint8_t>(b, offsetof(QtxOpChartExt, TstOutB), v); }
  void dc_mod_sel(uint32_t v) { qtx_rec_field_put<QtxOpChartWork, uint32_t>(b, offsetof(QtxOpChartWork, DcModSel), v); }
  QtxGriMngHelperWork h() const { return qtx_rec_get<QtxGriMngHelperWork>(b); }
  uint16_t run(int n = 1) {
    uint16_t r = 0;
    for (int i = 0; i < n; ++i) {
      QtxGriMngHelperWork w = h();
      w.ExtInVal = val;
      w.ExtInWord = word;
      w.ExtInSupv_ModeIn = mode_in;
      qtx_rec_put(b, w);
      r = QTX_StandbyChart(t, op);
    }
    return r;
  }
};

TEST(QtxExtInSupv, FrozenValueAndItsRecovery) {
  Ext e;
  EXPECT_EQ(e.run(), 1);  // entry: InFrozen
  EXPECT_EQ(e.st.ExtInSupv_ChartStt, 1);
  EXPECT_EQ(e.run(), 2);  // not frozen: InAlive
  // The entry's period was the first without a change.
  e.run(9999);
  EXPECT_EQ(e.g.ExtInSupv_Frz, 0);
  EXPECT_EQ(e.run(), 1);  // the 10002nd period without a change
  EXPECT_EQ(e.g.ExtInSupv_Frz, 1);
  EXPECT_EQ(e.h().ExtInSupv_InStt, 1);
  e.run();
  EXPECT_NE(e.g.ExtInSupv_SttWord & (1u << 7), 0u);
  e.val = 3;
  EXPECT_EQ(e.run(), 2);  // one change clears it at once
  EXPECT_EQ(e.g.ExtInSupv_Frz, 0);
  EXPECT_EQ(e.g.ExtInSupv_FrzCnt, 0);
}

TEST(QtxExtInSupv, CountdownAndHoldFlag) {
  Ext e;
  e.op.OpStartFlg = 1;
  e.val = 5000;
  e.run(2);
  EXPECT_EQ(e.g.ExtInSupv_ValTrk, 5000);
  EXPECT_EQ(e.g.ExtInSupv_HoldOut, 0);
  // 3000: the countdown takes it, then counts down one a period; forced
  // below 500, released again at -100.
  e.val = 3000;
  std::vector<int> forced;
  int first_forced = 0, released_at = 0;
  for (int n = 1; n <= 3200; ++n) {
    e.run();
    if (n == 1) {
      EXPECT_EQ(e.g.ExtInSupv_ValTrk, 3000);
    }
    if (first_forced == 0 && e.g.ExtInSupv_HoldOut == 1) {
      first_forced = n;
      EXPECT_EQ(e.g.ExtInSupv_ValTrk, 499);
      EXPECT_EQ(e.g.ExtInSupv_ModeOut, 1.0);
    }
    if (first_forced != 0 && released_at == 0 && e.g.ExtInSupv_HoldOut == 0) {
      released_at = n;
      EXPECT_EQ(e.g.ExtInSupv_ValTrk, -100);
      EXPECT_EQ(e.g.ExtInSupv_ModeOut, 1.0 * e.op.OpStartFlg);
    }
  }
  EXPECT_EQ(first_forced, 2502);
  EXPECT_EQ(released_at, 3101);
  EXPECT_EQ(e.g.ExtInSupv_ValTrk, -100);
  // Between 500 and 699 the flag of the previous period decides.
  struct Row {
    uint16_t rst_wait;
    int16_t first, second;
    uint16_t want;
  } rows[] = {{0, 5000, 600, 0}, {1, 5000, 600, 1}, {1, 5000, 700, 1}, {0, 5000, 499, 1}};
  for (const Row& r : rows) {
    Ext x;
    x.op.StaRec_StbyVal2 = r.rst_wait;  // the restart-wait output
    x.val = r.first;
    x.run(2);
    x.val = r.second;
    x.run();
    EXPECT_EQ(x.g.ExtInSupv_HoldOut, r.want) << r.rst_wait << " " << r.first << " " << r.second;
  }
}

TEST(QtxExtInSupv, TimeBudget) {
  Ext e;
  e.op.RstPermit = 1;
  e.op.StartChkOk = 1;
  e.val = 5000;
  int n = 0;
  do {
    e.run();
    ++n;
    if (e.g.ExtInSupv_Budget > 0) {
      ASSERT_EQ(e.g.ExtInSupv_BudgetOut, 0);
    }
  } while (e.g.ExtInSupv_Budget > 0 && n < 6000);
  EXPECT_EQ(n, 5000);
  e.run(5001);
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5001);
  EXPECT_EQ(e.g.ExtInSupv_BudgetOut, 1);
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5002);  // the slow steps begin
  e.run(100);
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5002);
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5003);
  int16_t last = e.g.ExtInSupv_Budget;
  for (int i = 0; i < 101 * 1000 && e.g.ExtInSupv_Budget <= last; ++i) {
    last = e.g.ExtInSupv_Budget;
    e.run();
  }
  EXPECT_EQ(last, -6000);
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5000);  // -6001 goes back to -5000
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_Budget, -5001);  // and the fast steps resume
  // The condition drops: the budget is back in the same period.
  e.op.StartChkOk = 0;
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_Budget, 5000);
  EXPECT_EQ(e.g.ExtInSupv_BudgetOut, 1);
  // DC mode selection 1 passes the permission on while the budget runs.
  Ext d;
  d.op.RstPermit = d.op.StartChkOk = 1;
  d.dc_mod_sel(1);
  d.run(10);
  EXPECT_EQ(d.g.ExtInSupv_Budget, 4990);
  EXPECT_EQ(d.g.ExtInSupv_BudgetOut, 1);
}

TEST(QtxExtInSupv, StatusWordAndRequestPulses) {
  Ext e;
  e.mode_in = 2;
  e.op.RstPermit = 1;
  e.tst_out_b(1);
  e.word = 1u << 8;
  std::vector<int> edges;  // periods where the request changes
  uint32_t prev = 0;
  for (int n = 1; n <= 14000; ++n) {
    e.val = static_cast<int16_t>(5000 + n % 2);  // alive, and high enough to hold nothing
    e.run();
    if (e.g.ExtInSupv_Req != prev) edges.push_back(n);
    prev = e.g.ExtInSupv_Req;
  }
  // Entry at 1, InAlive at 2, armed at 3: pulses of 4000 with 2000 between.
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0], 2003);
  EXPECT_EQ(edges[1] - edges[0], 4000);
  EXPECT_EQ(edges[2] - edges[1], 2000);
  EXPECT_EQ(edges[3] - edges[2], 4000);
  EXPECT_EQ(e.g.ExtInSupv_SttWord, (1u << 4) | (1u << 5) | (1u << 8));
  // The request input absent while waiting: code 2; the arming input gone:
  // idle, code 0.
  e.word = 0;
  e.run(4000);
  EXPECT_EQ(e.g.ExtInSupv_ReqCode, 2u);
  e.tst_out_b(0);
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_ReqCode, 0u);
  EXPECT_EQ(e.h().ExtInSupv_ReqArmStt, 1);
  // Mode off: ExtOff, the outputs pass through.
  e.p.ExtInSupvMod = 0;
  e.op.StaRec_StbyVal2 = 1;
  EXPECT_EQ(e.run(), 0);
  EXPECT_EQ(e.st.ExtInSupv_ChartStt, 2);
  EXPECT_EQ(e.g.ExtInSupv_Budget, 5000);
  EXPECT_EQ(e.g.ExtInSupv_SttWord, 0u);
  e.run();
  EXPECT_EQ(e.g.ExtInSupv_HoldOut, 1);
  EXPECT_EQ(e.g.ExtInSupv_BudgetOut, 1);
  EXPECT_EQ(e.g.ExtInSupv_ModeOut, 0.0);
}

}  // namespace
