// Task 2's hand-over to task 1's status record, on the QTX instance of the
// hand-over test (qtx_feed_drive.hpp) run through the wrapper: task 2's
// monitors of the DC-side words and the DC voltage form the status words
// that task 1 takes into its error record (the double-toggle count is the
// error chart's fault acknowledge counter), and its feedback bytes the
// auxiliaries' feedback. The DC-side words that the wrapper sets only at
// its set-up (the state word, the level word, the flag bytes) are task 2's
// inputs: the tests set them on the block between task-2 steps; the DC
// voltage comes through the wrapper's DC input. Each row of a table holds
// for the steps it names; the expected figures are the monitors' counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_feed_drive.hpp"

namespace {

using namespace korva;
using korva::qtxtest::QtxFeedDrive;

constexpr int kCallsPerStep = 60;  // wrapper calls per task-2 step

struct Drive : QtxFeedDrive {
  Drive() : QtxFeedDrive(KORVA_TEST_CASES_DIR) {
    // set-up, the first runs of every task
    while (calls < 1200) call();
  }
  // n task-2 steps (each sees the inputs as they stand)
  void steps(int n) {
    for (int i = 0; i < n * kCallsPerStep; ++i) call();
  }
  QtxT2ToT1Status status() { return qtx_rec_get<QtxT2ToT1Status>(b()); }
  QtxGriMngWork task1() { return qtx_rec_get<QtxGriMngWork>(b()); }
};

// The double-toggle count (2, 1, 2, 1 of the DC-side state word, each held
// one task-2 step) is task 1's Tsk2_CycCnt and the error chart's fault
// acknowledge counter: it counts the sequences, 255 then 0.
TEST(QtxTask2StatusHandOver, FaultAcknowledgeCounterCountsTheDoubleTogglesOfTheDcSideStateWord) {
  Drive d;
  EXPECT_EQ(d.status().Tsk2_CycCnt.read(), 0);
  EXPECT_EQ(d.task1().ChartIn.FltAckCnt, 0);
  struct Row {
    int sequences;  // sequences in all so far
    uint16_t count;
  };
  const Row rows[] = {{1, 1}, {2, 2}, {10, 10}, {254, 254}, {255, 255}, {256, 0}, {257, 1}};
  int done = 0;
  for (const Row& row : rows) {
    for (; done < row.sequences; ++done)
      for (const int32_t v : {2, 1, 2, 1}) {
        qtx_put<int32_t>(d.b(), kDc_DcDevTgl, v);
        d.steps(1);
      }
    EXPECT_EQ(d.status().Tsk2_CycCnt.read(), row.count) << row.sequences << " sequences";
    // a step without a toggle (the word back at the wrapper's 1): task 1
    // has taken the count over into its error record and the chart's input
    d.steps(1);
    const QtxGriMngWork g = d.task1();
    EXPECT_EQ(g.ErrRec_Tsk2Cyc, row.count) << row.sequences << " sequences";
    EXPECT_EQ(g.ChartIn.FltAckCnt, row.count) << row.sequences << " sequences";
    EXPECT_EQ(g.FltAckOut, row.count) << row.sequences << " sequences";
  }
  // half a sequence (2, 1) and the word held: no count
  for (const int32_t v : {2, 1}) {
    qtx_put<int32_t>(d.b(), kDc_DcDevTgl, v);
    d.steps(1);
  }
  d.steps(5);
  EXPECT_EQ(d.task1().ChartIn.FltAckCnt, 1);
}

// The DC-side level word against 7500: Tsk2_LimFlg2 rises on the 102nd
// step at or above it (the counter reaches 101 first) and falls on the
// 102nd step below it; 7499 never counts.
TEST(QtxTask2StatusHandOver, LevelFlagRisesAndFallsAfterItsCounts) {
  Drive d;
  struct Row {
    int16_t level;
    int steps;       // steps with this level
    uint16_t flag;   // the flag after them
  };
  const Row rows[] = {{7499, 300, 0}, {7500, 101, 0}, {7500, 1, 1},  {32767, 50, 1},
                      {7499, 101, 1}, {0, 1, 0},      {7500, 101, 0}, {7500, 1, 1}};
  for (const Row& row : rows) {
    qtx_put<int16_t>(d.b(), kDc_DcDevLvl, row.level);
    d.steps(row.steps);
    EXPECT_EQ(d.status().Tsk2_LimFlg2.read(), row.flag) << row.level << " for " << row.steps << " steps";
  }
  d.steps(1);
  EXPECT_EQ(d.task1().ErrRec_Tsk2Lim2, 1);
  // the other debouncer's input (task 1's level) is never high
  EXPECT_EQ(d.status().Tsk2_LimFlg1.read(), 0);
}

// The DC voltage below its threshold (the rated voltage VolRtg of the
// configuration) for 500 steps after the first low one sets DcVolStr_Flg;
// a voltage back above it clears the flag on the fifth step.
TEST(QtxTask2StatusHandOver, LowDcVoltageFlagAfterFiveSecondsBelowTheRatedVoltage) {
  Drive d;
  const double u = d.b()->par.VolRtg;
  ASSERT_GT(u, 100.0);
  ASSERT_GT(d.dc_vol, u + 50.0);
  EXPECT_EQ(d.status().DcVolStr_Flg.read(), 0);
  d.dc_vol = u - 50.0;
  struct Row {
    int steps;
    uint16_t flag;
  };
  for (const Row& row : {Row{1, 0}, Row{499, 0}, Row{1, 1}, Row{20, 1}}) {
    d.steps(row.steps);
    EXPECT_EQ(d.status().DcVolStr_Flg.read(), row.flag) << "low for " << row.steps << " more steps";
  }
  d.steps(1);
  EXPECT_EQ(d.task1().ErrRec_DcVolStr, 1);
  d.dc_vol = u + 50.0;
  for (const Row& row : {Row{4, 1}, Row{1, 0}}) {
    d.steps(row.steps);
    EXPECT_EQ(d.status().DcVolStr_Flg.read(), row.flag) << "back above for " << row.steps << " more steps";
  }
}

// The auxiliaries' feedback: bytes and states (2 closed, 1 open) of the
// DC-side flag bytes 8 and 9 and of the auxiliary bridge feedback, which
// the wrapper returns from the status output (0 here); the any-bridge flag.
TEST(QtxTask2StatusHandOver, AuxiliaryFeedbackBytesAndStates) {
  Drive d;
  struct Row {
    uint8_t flag8, flag9;
  };
  for (const Row& row : {Row{0, 0}, Row{1, 0}, Row{0, 1}, Row{1, 1}, Row{0, 0}}) {
    qtx_put<uint8_t>(d.b(), kDc_DcDevFlag7 + 1, row.flag8);
    qtx_put<uint8_t>(d.b(), kDc_DcDevFlag7 + 2, row.flag9);
    d.steps(1);
    const QtxT2ToT1Status s = d.status();
    const uint8_t want[3] = {qtx_get<uint8_t>(d.b(), kDc_Sta883), row.flag8, row.flag9};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(s.Aux_Fb[k], want[k]) << "auxiliary " << k + 1;
      EXPECT_EQ(s.Aux_FbSt[k].read(), want[k] != 0 ? 2 : 1) << "auxiliary " << k + 1;
    }
    bool any = false;
    for (int k = 0; k < 3; ++k) any = any || qtx_get<uint8_t>(d.b(), kDc_Sta + k) != 0;
    EXPECT_EQ(s.Aux1_Fb2, any ? 1 : 0);
  }
}

}  // namespace
