// The modulation values of task 3: the delay compensation's bounds, the
// mode chart's paths step by step, the merge rules, the pairs and the
// restore check of the chart state and the pair indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_svm_mode_test {

using namespace korva;
using namespace korva::qtxtest;

// The chart over a run of steps: SvmMod, the current sum and the two DC
// voltages of each step, the chart's mode expected after it.
struct Step {
  int32_t mod;
  float isum;
  float dcvol2;
  int32_t want;
};
void run_chart(const std::vector<Step>& steps, const char* what) {
  uint32_t st = 0;
  uint8_t cnt = 0;
  int32_t m = 1;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    QTX_SvmModeChart(s.mod, s.isum, 100.0f, s.dcvol2, 1000.0f, &st, &cnt, &m);
    EXPECT_EQ(m, s.want) << what << " step " << i;
    EXPECT_TRUE(QTX_SvmChartStateOk(st)) << what << " step " << i;
  }
}

// AmpRtg 100: heavy above 45, light below 30.
TEST(QtxSvmModeChart, AutomaticU7NEntersHeavyAndReleasesAfterFiftySteps) {
  std::vector<Step> s = {{6, 0, 0, 6},     // first run: FIXED passes the setting on
                         {6, 0, 0, 1},     // AUTO, LIGHT
                         {6, 45, 0, 1},    // at the threshold: still light
                         {6, 46, 0, 1},    // entry to HEAVY leaves the mode
                         {6, 46, 0, 3},    // then U7N
                         {6, 29, 0, 3}};   // below 30: RELEASE, the mode kept
  for (int i = 1; i <= 49; ++i) s.push_back({6, 45, 0, 3});
  s.push_back({6, 45, 0, 1});  // 50 steps after the release: STD
  run_chart(s, "release");
  // A rise above the threshold during the release returns to HEAVY at once.
  std::vector<Step> r = {{6, 0, 0, 6}, {6, 0, 0, 1}, {6, 50, 0, 1}, {6, 50, 0, 3}, {6, 10, 0, 3}};
  for (int i = 0; i < 10; ++i) r.push_back({6, 10, 0, 3});
  r.push_back({6, 50, 0, 3});
  r.push_back({6, 50, 0, 3});
  run_chart(r, "back to heavy");
}

// SvmMod 7 balances the second DC voltage between 40 and 60 percent of the
// sum (offsets 100 V): the bounds themselves keep the variant.
TEST(QtxSvmModeChart, BalancingAlternatesWithOneStdStep) {
  const float up = (1000.0f + 100.0f) * 0.6f;  // 660
  const float lo = (1000.0f - 100.0f) * 0.4f;  // 360
  run_chart({{7, 0, 500, 7},
             {7, 0, 500, 1},
             {7, 50, 500, 1},   // HEAVY in BALANCE, U0N
             {7, 50, up, 2},    // at the bound: U0N kept
             {7, 50, 661, 1},   // over it: one STD step, then U7N
             {7, 50, 661, 3},
             {7, 50, lo, 3},    // at the lower bound: U7N kept
             {7, 50, 359, 1},   // under it: STD, then U0N
             {7, 50, 500, 2},
             {5, 50, 500, 2},   // 7 to 5 in BALANCE: PLAIN, mode kept
             {5, 50, 500, 2},   // PLAIN with 5: U0N
             {1, 50, 500, 1},   // a fixed setting leaves AUTO
             {2, 50, 500, 2}},
            "balance");
}

TEST(QtxSvmMerge, RulesInOrder) {
  struct Case {
    uint16_t sel;
    int32_t c, m, want;
  };
  for (const Case& cs : {Case{0, 3, 2, 2}, Case{1, 3, 3, 2}, Case{2, 3, 3, 3}, Case{2, 1, 3, 3}, Case{2, 0, 1, 0},
                         Case{5, 3, 1, 3}, Case{2, 2, 3, 2}, Case{2, 3, 2, 2}, Case{2, 3, 0, 3}, Case{2, 0, 3, 3},
                         Case{2, 4, 5, 2}}) {
    uint32_t st = 0;
    EXPECT_EQ(QTX_SvmMerge(cs.sel, cs.c, cs.m, &st), 1);  // the first run
    EXPECT_EQ(QTX_SvmMerge(cs.sel, cs.c, cs.m, &st), cs.want) << cs.sel << " " << cs.c << " " << cs.m;
  }
}

using Block = QtxT3Block;

TEST(QtxSvmSection, DelayBoundsPairsAndTheAppliedMode) {
  Block k;
  struct Case {
    float tm, want;
  };
  for (const Case& cs : {Case{0.0f, 1e-5f}, Case{-1.0f, 1e-5f}, Case{1e9f, 100000.0f}, Case{2.0f, 2.0f * 0.00300012f}}) {
    QtxTask3Work t{};
    QtxTask3Svm s{};
    k.b()->par.AcCtl_IgbtDlTm = cs.tm;
    QTX_T3Modulation(k.b(), t, s);
    EXPECT_EQ(t.AcCtl_IgbtDlComp, cs.want) << cs.tm;
    EXPECT_EQ(t.AcCtl_PhsAngDl, (0.0062831854f * k.b()->par.HzRtg) * k.b()->par.PhsAngDlTm_HALDO);
    EXPECT_EQ(t.Svm_AmpRef, 0.1f * k.b()->par.AmpRtgPk);
    // Every pair written once: slot 1, index 1.
    EXPECT_EQ(s.Svm_SecModPair.Idx, 1);
    EXPECT_EQ(s.Svm_SecModPair.Slot[1], 2);
    EXPECT_EQ(s.Svm_FixVecPair.Slot[1][0], 1.0f);
    EXPECT_EQ(s.Svm_ActModPair.Slot[1], 1);
  }
  // Through the wrapper with the default setting 7: 1 from the first run
  // on (the chart in FIXED, then AUTO at light load), the pairs alternate.
  Block w;
  EXPECT_EQ(qtx_work_get<int32_t>(w.b(), kW_Svm_ActMod), 1);
  EXPECT_EQ(qtx_work_get<int32_t>(w.b(), kW_Svm_ChartMod), 1);
  w.b()->par.SvmMod = SVM_MODE_U7N;
  w.run();
  EXPECT_EQ(qtx_work_get<int32_t>(w.b(), kW_Svm_ChartMod), 3);
  EXPECT_EQ(qtx_work_get<int32_t>(w.b(), kW_Svm_ActMod), 1);
  w.run();
  EXPECT_EQ(qtx_work_get<int32_t>(w.b(), kW_Svm_ActMod), 3);
  const QtxTask3Svm s = qtx_rec_get<QtxTask3Svm>(w.b());
  EXPECT_EQ(s.Svm_ActModPair.Idx, 0);
  EXPECT_EQ(s.Svm_ActModPair.Slot[0], 3);
  EXPECT_EQ(s.Svm_ActModPair.Slot[1], 1);
}

// The section takes its currents and DC voltages from task 2's copies
// (QtxTask2Ext): with the automatic setting 7 and a phase current above
// 0.15 AmpRtg the applied mode is 2 from the fourth run (first run, FIXED to
// AUTO-LIGHT, LIGHT to HEAVY, then BAL_U0N); light load keeps STD; a second
// DC voltage above 0.6 (DcVol + 100) changes to U7N through one STD run.
TEST(QtxSvmSection, TheChartReadsTaskTwosCurrentsAndDcVoltages) {
  struct Case {
    float phase;  // rms current of each phase, in AmpRtg
    float dcvol, dcvol2;
    std::vector<int32_t> want;  // applied mode after each run
  };
  for (const Case& cs : {Case{0.2f, 800.0f, 400.0f, {1, 1, 1, 2, 2}}, Case{0.1f, 800.0f, 400.0f, {1, 1, 1, 1, 1}},
                         Case{0.2f, 800.0f, 600.0f, {1, 1, 1, 1, 3}}}) {
    QtxT3Block k;
    QtxInstanceBlock* b = k.b();
    b->par.SvmMod = SVM_MODE_AUTO_BAL;
    QtxTask2Ext e = qtx_t2ext_get(b);
    for (float& a : e.GriAmpRmsHold) a = cs.phase * b->par.AmpRtg;
    e.ToT0.DcVolT0 = cs.dcvol;
    e.ToT0.DcVol2T0 = cs.dcvol2;
    qtx_t2ext_put(b, e);
    QtxTask3Work t{};
    QtxTask3Svm s{};
    for (std::size_t run = 0; run < cs.want.size(); ++run) {
      QTX_T3Modulation(b, t, s);
      EXPECT_EQ(qtx_work_get<int32_t>(b, kW_Svm_ActMod), cs.want[run]) << cs.phase << " " << cs.dcvol2 << " run " << run + 1;
      EXPECT_EQ(qtx_t2ext_get(b).GriAmpRmsHold_Busy, 0);  // the reading flag is given back
    }
  }
}

TEST(QtxSvmSection, TheRestoreCheckResetsTheChartAndThePairIndices) {
  Block k;
  k.run();
  k.run();
  QtxTask3Svm s = qtx_rec_get<QtxTask3Svm>(k.b());
  const uint32_t good = s.Svm_ChartState;
  s.Svm_ChartState = 0x7u;  // a third top state
  s.Svm_ActModPair.Idx = 2;
  s.Svm_FixVecPair.Idx = 255;
  qtx_rec_put(k.b(), s);
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(k.b());
  c.FrtTest_WaitStpPair.Idx = 3;
  qtx_rec_put(k.b(), c);
  {
    Console con;
    QTX_RestoreCheckTask3(k.b());
    EXPECT_NE(con.text.find("Restored state out of range: FrtTest_WaitStpPair 3, reset\n"), std::string::npos);
    EXPECT_NE(con.text.find("Restored state out of range: Svm_ChartState 7, reset\n"), std::string::npos)
        << con.text;
    EXPECT_NE(con.text.find("Restored state out of range: Svm_ActModPair 2, reset\n"), std::string::npos);
    EXPECT_NE(con.text.find("Restored state out of range: Svm_FixVecPair 255, reset\n"), std::string::npos);
  }
  s = qtx_rec_get<QtxTask3Svm>(k.b());
  EXPECT_EQ(s.Svm_ChartState, 0u);
  EXPECT_EQ(s.Svm_ActModPair.Idx, 0);
  EXPECT_EQ(qtx_rec_get<QtxTask3Coef>(k.b()).FrtTest_WaitStpPair.Idx, 0);
  // The chart starts afresh; a state in range is left alone.
  k.run();
  EXPECT_TRUE(QTX_SvmChartStateOk(qtx_rec_get<QtxTask3Svm>(k.b()).Svm_ChartState));
  EXPECT_TRUE(QTX_SvmChartStateOk(good));
  Console quiet;
  QTX_RestoreCheckTask3(k.b());
  EXPECT_EQ(quiet.text.find("Svm_"), std::string::npos);
}

}  // namespace qtx_svm_mode_test
