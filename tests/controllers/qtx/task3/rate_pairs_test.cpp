// Task 3's rate pairs of task 1, the values of task 2's operating-point
// chart and the ride-through test's two-slot buffers: the pairs against
// gradient x rating x step in double, the counts of the edge list bit for
// bit, the slot order, and the run through the wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_rate_pairs_test {

using namespace korva;
using namespace korva::qtxtest;

void rel(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what; }

// One symmetric pair: both enables on, rise = g * k * ts, fall its negative.
void pair(uint16_t on_r, float rise, uint16_t on_f, float fall, double g, double k, double ts, const char* what) {
  EXPECT_EQ(on_r, 1) << what;
  EXPECT_EQ(on_f, 1) << what;
  rel(rise, g * k * ts, what);
  rel(fall, -g * k * ts, what);
}

TEST(QtxRatePairs, PairsAndTaskTwoValuesFromTheSettings) {
  QtxT3Block blk;
  QtxParameters& p = blk.b()->par;
  g_qtx.Current = blk.b();
  p.Ctl_FixGra = 40.0f;
  p.F3132 = 300.0f;  // Ctl_FixGra2
  p.GriForm_HzSptGra = 2.0f;
  p.Hw_Const04 = 1000.0f;  // Ctl_MppVolGra
  p.Ctl_MppVolGraB = 20.0f;
  QtxT3ToT1Spt k{};
  QtxTask2Ext e{};
  QTX_T3RatePairs(p, 0, k, e);
  pair(k.DcVolGra_RiseOn[0], k.DcVolGra_Rise[0], k.DcVolGra_FallOn[0], k.DcVolGra_Fall[0], 0.2, 1000.0, 0.001,
       "DC voltage ramp 1, 0.2 kV/s");
  for (int i = 1; i < 3; ++i)
    pair(k.DcVolGra_RiseOn[i], k.DcVolGra_Rise[i], k.DcVolGra_FallOn[i], k.DcVolGra_Fall[i], 40.0, 1.0, 0.001,
         "DC voltage ramps 2 and 3");
  pair(k.DcAmp_RiseOn, k.DcAmp_Rise, k.DcAmp_FallOn, k.DcAmp_Fall, 300.0, 1.0, 0.001, "DC current ramp");
  // 2 Hz/s gives 0.002 Hz per task-1 step.
  pair(k.HzSpt_RiseOn, k.HzSpt_Rise, k.HzSpt_FallOn, k.HzSpt_Fall, 2.0, 1.0, 0.001, "frequency ramp");
  EXPECT_EQ(k.HzSpt_Rise, 2.0f * (1.0f * 0.001f));
  // The current-limit factor: the rise limit on, the fall limit off.
  EXPECT_EQ(k.AmpLim_HiEna, 1.0f);
  EXPECT_EQ(k.AmpLim_Hi, 0.0002f);
  EXPECT_EQ(k.AmpLim_LoEna, 0.0f);
  EXPECT_EQ(k.AmpLim_Lo, -0.001f);
  // Task 2: volts per 10-ms step, steps per phase, the power filter.
  rel(e.MppVolStp, 10.0, "sweep step");
  rel(e.MppVolStpB, 0.2, "tracking step");
  rel(e.MppVolStpC, 0.1, "DC-mode step");
  EXPECT_EQ(e.MppCntA, 200u);
  EXPECT_EQ(e.MppCntB, 100u);
  const double c = -std::expm1(-0.01 / 0.2);
  EXPECT_NEAR(e.MppFilCoef, c, 6e-8 + 1e-6 * c);
  EXPECT_EQ(e.MppFilIni, 0.0f);
}

TEST(QtxRatePairs, TaskTwoCountsSaturate) {
  QtxT3Block blk;
  QtxParameters& p = blk.b()->par;
  g_qtx.Current = blk.b();
  struct Case {
    float t;
    uint32_t n;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{2.0f, 200}, Case{-1.0f, 0}, Case{5e7f, 4294967295u}, Case{nan, 4294967295u},
                        Case{0.0f, 0}, Case{0.005f, 0}, Case{0.25f, 25}}) {
    p.Ctl_MppTmA = p.Ctl_MppTmB = c.t;
    QtxT3ToT1Spt k{};
    QtxTask2Ext e{};
    QTX_T3RatePairs(p, 0, k, e);
    EXPECT_EQ(e.MppCntA, c.n) << c.t;
    EXPECT_EQ(e.MppCntB, c.n) << c.t;
  }
}

// Before task 1's test chart has run the buffers stay as they are; after
// it, each run writes the free slot and then points the flag at it.
TEST(QtxRatePairs, TestTransferAlternatesTheSlots) {
  QtxT3Block blk;
  QtxParameters& p = blk.b()->par;
  g_qtx.Current = blk.b();
  p.FrtTest_HzOfs = 0.8f;
  p.FrtTest_HzOfsTm = 80;
  QtxT3ToT1Spt k;
  std::memset(&k, 0x5A, sizeof k);
  QtxTask2Ext e{};
  QTX_T3RatePairs(p, 0, k, e);
  uint8_t canary[4];
  std::memset(canary, 0x5A, sizeof canary);
  EXPECT_EQ(std::memcmp(&k.FrtTest_HzOfs, canary, 4), 0);
  EXPECT_EQ(k.FrtTest_TrgIdx, 0x5A);
  EXPECT_EQ(k.FrtTest_HzOfsTm[0], 0x5A5A5A5Au);
  // Task 1's entry clears slot 0 and both flags.
  k.FrtTest_Trg[0] = 0;
  k.FrtTest_HzOfsTm[0] = 0;
  k.FrtTest_TrgIdx = k.FrtTest_TmIdx = 0;
  k.FrtTest_HzOfs = 0.0f;
  QTX_T3RatePairs(p, 1, k, e);
  EXPECT_EQ(k.FrtTest_HzOfs, 0.8f);
  EXPECT_EQ(k.FrtTest_TrgIdx, 1);
  EXPECT_EQ(k.FrtTest_TmIdx, 1);
  EXPECT_EQ(k.FrtTest_Trg[1], 0);  // the mode word no setting assigns
  EXPECT_EQ(k.FrtTest_HzOfsTm[1], 80u);
  EXPECT_EQ(k.FrtTest_HzOfsTm[0], 0u);
  p.FrtTest_HzOfsTm = 120;
  QTX_T3RatePairs(p, 1, k, e);
  EXPECT_EQ(k.FrtTest_TrgIdx, 0);
  EXPECT_EQ(k.FrtTest_TmIdx, 0);
  EXPECT_EQ(k.FrtTest_HzOfsTm[0], 120u);  // what task 1 now reads
  EXPECT_EQ(k.FrtTest_HzOfsTm[1], 80u);
}

// Through the wrapper: written on the 600th call, task 2's filter reactance
// beside them, a changed key on the next run, the transfer once task 1
// opens it.
TEST(QtxRatePairsTask3Step, WrittenOnTheRun) {
  QtxT3Block blk;
  while (blk.calls < 599) blk.call();
  EXPECT_EQ(qtx_rec_get<QtxT3ToT1Spt>(blk.b()).HzSpt_RiseOn, 0);
  blk.call();
  const QtxParameters& p = blk.b()->par;
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(blk.b());
  EXPECT_EQ(k.HzSpt_Rise, p.GriForm_HzSptGra * (1.0f * 0.001f));
  EXPECT_EQ(k.DcVolGra_Rise[1], p.Ctl_FixGra * (1.0f * 0.001f));
  EXPECT_EQ(k.AmpLim_HiEna, 1.0f);
  EXPECT_EQ(k.FrtTest_HzOfs, 0.0f);  // task 1 has not opened the transfer
  EXPECT_EQ(k.FrtTest_TrgIdx, 0);
  QtxTask2Ext e = qtx_t2ext_get(blk.b());
  EXPECT_EQ(e.MppCntA, 200u);
  EXPECT_EQ(e.MppVolStp, p.Hw_Const04 * 0.01f);
  EXPECT_EQ(e.AcFilReact, (6.2831855f * p.HzRtg) * p.Hw_Const01);
  blk.b()->par.GriForm_HzSptGra = 0.5f;
  blk.b()->par.FrtTest_HzOfs = -0.4f;
  QtxTask3RateExt x = qtx_t3rate_get(blk.b());
  x.FrtTest_XferRdy = 1;
  qtx_t3rate_put(blk.b(), x);
  blk.run();
  const QtxT3ToT1Spt k2 = qtx_rec_get<QtxT3ToT1Spt>(blk.b());
  EXPECT_EQ(k2.HzSpt_Rise, 0.5f * (1.0f * 0.001f));
  EXPECT_EQ(k2.DcVolGra_Rise[1], k.DcVolGra_Rise[1]);
  EXPECT_EQ(k2.FrtTest_HzOfs, -0.4f);
  EXPECT_EQ(k2.FrtTest_TrgIdx, 1);
  EXPECT_EQ(k2.FrtTest_HzOfsTm[1], static_cast<uint32_t>(p.FrtTest_HzOfsTm));
}

TEST(QtxRatePairsRestore, DamagedSlotFlagsAreReset) {
  QtxT3Block blk;
  blk.run();
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(blk.b());
  k.FrtTest_TrgIdx = 2;
  k.FrtTest_TmIdx = 255;
  qtx_rec_put(blk.b(), k);
  {
    Console con;
    QTX_RestoreCheckTask3(blk.b());
    EXPECT_NE(con.text.find("Restored state out of range: FrtTest_TrgIdx 2, reset\n"), std::string::npos) << con.text;
    EXPECT_NE(con.text.find("Restored state out of range: FrtTest_TmIdx 255, reset\n"), std::string::npos) << con.text;
  }
  k = qtx_rec_get<QtxT3ToT1Spt>(blk.b());
  EXPECT_EQ(k.FrtTest_TrgIdx, 0);
  EXPECT_EQ(k.FrtTest_TmIdx, 0);
  k.FrtTest_TmIdx = 1;
  qtx_rec_put(blk.b(), k);
  Console quiet;
  QTX_RestoreCheckTask3(blk.b());
  EXPECT_EQ(quiet.text, "");
  EXPECT_EQ(qtx_rec_get<QtxT3ToT1Spt>(blk.b()).FrtTest_TmIdx, 1);
}

}  // namespace qtx_rate_pairs_test
