// The QTX task-2 step frame on a set-up block, stepped directly: the DC
// quantities and the sub-rate sampling of task 3's scale factors, the
// moving mean, the rms currents with the filter correction, the reading
// flags that skip a store, the per-unit guard and the restore check.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <deque>

#include "controllers/qtx/task2/seq_chart.hpp"
#include "task2_test_block.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

struct Block : T2Block {
  template <class F>
  void edit(F f) {
    QtxTask2Ext e = ext();
    f(e);
    qtx_t2ext_put(b(), e);
  }
  void scales(float sd, float se) {
    QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(b());
    t3.MeasSclD = sd;
    t3.MeasSclE = se;
    qtx_rec_put(b(), t3);
  }
};

void expect_rel(double got, double want, double tol) {
  EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << "want " << want;
}

TEST(QtxTask2Frame, DcQuantitiesScaleTheWordsByTask3sFactorsTakenOnSubRateOne) {
  Block k;
  const double fsd = 1700.0, fse = 1650.0;
  k.scales(static_cast<float>(fsd / 32767.0), static_cast<float>(fse / 32767.0));
  const int16_t amp[3] = {12000, -3000, 32767};
  const int16_t vol[2] = {20000, -500};
  for (int i = 0; i < 3; ++i) qtx_put<int16_t>(k.b(), kDc_Stk + 2 * i, amp[i]);
  qtx_put<int16_t>(k.b(), kDc_In, vol[0]);
  qtx_put<int16_t>(k.b(), kDc_568, vol[1]);
  k.step();  // the sub-rate counter reads 1: the factors are taken

  const QtxT2Snap s = k.snap();
  const double a[3] = {amp[0] * fse / 32767.0, amp[1] * fse / 32767.0, amp[2] * fse / 32767.0};
  const double v = (vol[0] + vol[1]) * fsd / 32767.0;
  expect_rel(s.DcAmp1, a[0], 1e-6);
  expect_rel(s.DcAmp2, a[1], 1e-6);
  expect_rel(s.DcAmp3, a[2], 1e-6);
  expect_rel(s.DcAmp, a[0] + a[1] + a[2], 1e-6);
  expect_rel(s.DcVol1, vol[0] * fsd / 32767.0, 1e-6);
  expect_rel(s.DcVol, v, 1e-6);
  expect_rel(s.DcPwr, (a[0] + a[1] + a[2]) * v * 0.001, 1e-6);
  const QtxTask2Ext e = k.ext();
  EXPECT_EQ(e.ToT0.DcVolT0, s.DcVol);
  EXPECT_EQ(e.ToT0.DcAmpMaxTot, 0.0f);  // no bridge count from task 1 yet
  EXPECT_EQ(e.ToT0.DcInWordPair[0].read(), amp[0]);
  EXPECT_EQ(e.ToT0.DcInWordPair[3].read(), vol[0]);

  // A new factor reaches the step only on the next step with the counter
  // at 1, ten steps later.
  k.scales(static_cast<float>(2.0 * fsd / 32767.0), static_cast<float>(fse / 32767.0));
  for (int n = 2; n <= 11; ++n) {
    k.step();
    const double want = n < 11 ? s.DcVol : 2.0 * v;
    expect_rel(k.snap().DcVol, want, 1e-6);
  }
}

TEST(QtxTask2Frame, MovingMeanSamplesEveryFifthStepOverSixtySamples) {
  // A constant input: the first sample on the fourth step after the
  // activation, then k x / 60, then x once 60 samples are in.
  QtxT2MovMean m{};
  uint32_t chart = 0;
  const float x = 123.25f;
  QTX_T2MovMean(&m, &chart, 1u, x, true);
  EXPECT_EQ(m.Cnt, 1);
  for (int i = 1; i <= 3; ++i) QTX_T2MovMean(&m, &chart, 1u, x, true);
  EXPECT_EQ(m.Avg, 0.0f);
  QTX_T2MovMean(&m, &chart, 1u, x, true);
  EXPECT_FLOAT_EQ(m.Avg, x / 60.0f);
  EXPECT_EQ(m.Cnt, 2);
  for (int k = 2; k <= 70; ++k) {
    for (int i = 0; i < 5; ++i) QTX_T2MovMean(&m, &chart, 1u, x, k != 40);
    expect_rel(m.Avg, k >= 60 ? x : k * x / 60.0, 1e-5);
  }
  EXPECT_EQ(m.Cnt, 30);  // cleared on the 40th sample, then 30 more

  // A varying input against a 60-sample moving mean in double.
  QtxT2MovMean v{};
  chart = 0;
  std::deque<double> win(60, 0.0);
  QTX_T2MovMean(&v, &chart, 1u, 0.0f, false);
  for (int i = 0; i < 3; ++i) QTX_T2MovMean(&v, &chart, 1u, -1.0e6f, false);  // not sampled
  for (int n = 0; n < 300; ++n) {
    const float in = static_cast<float>(500.0 + 300.0 * std::sin(0.37 * n));
    if (n > 0)
      for (int i = 0; i < 4; ++i) QTX_T2MovMean(&v, &chart, 1u, -1.0e6f, false);  // not sampled
    QTX_T2MovMean(&v, &chart, 1u, in, false);
    win.pop_front();
    win.push_back(in);
    double sum = 0.0;
    for (double w : win) sum += w;
    expect_rel(v.Avg, sum / 60.0, 1e-5);
    ASSERT_LE(v.Idx, 60);
  }

  // The run counter wraps by defined arithmetic.
  m.Cnt = INT32_MAX;
  for (int i = 0; i < 5; ++i) QTX_T2MovMean(&m, &chart, 1u, x, true);
  EXPECT_EQ(m.Cnt, INT32_MIN);
}

TEST(QtxTask2Frame, RmsCurrentsAndTheFilterCorrectionOnHandMadePhasors) {
  Block k;
  k.b()->par.AmpRtg = 1800.0f;
  const float kr = 0.37f;
  const uint16_t cnt = 3;
  k.edit([&](QtxTask2Ext& e) {
    for (int g = 0; g < 4; ++g)
      for (int i = 0; i < 6; ++i) e.PhsBuf[g][i] = static_cast<float>(10.0 * (g + 1) + 3.0 * i - 7.0 * (i % 2));
    e.AcFilReact = kr;
    e.AcFilCnt = cnt;
  });
  k.step();
  const QtxTask2Ext e = k.ext();
  const QtxT2Snap s = e.ToT1.Snap.read();
  auto ph = [&](int g, int p) { return std::complex<double>(e.PhsBuf[g][p], e.PhsBuf[g][p + 3]); };
  const double r2 = std::sqrt(0.5);
  for (int p = 0; p < 3; ++p) {
    for (int n = 0; n < 3; ++n) {
      expect_rel(s.BrAmpRmsSnap[n][p], std::abs(ph(n, p)) * r2, 1e-6);
      // Task 0 gets the bridges in reverse order.
      EXPECT_EQ(e.ToT0.BrAmpRms[3 * (2 - n) + p], s.BrAmpRmsSnap[n][p]);
    }
    const int q = (p + 2) % 3;
    const std::complex<double> sum = ph(0, p) + ph(1, p) + ph(2, p);
    const std::complex<double> corr =
        sum - std::complex<double>(0.0, 1.0) * (static_cast<double>(cnt) * kr) * (ph(3, p) - ph(3, q));
    expect_rel(s.GriAmpRmsRaw[p], std::abs(sum) * r2, 1e-6);
    expect_rel(s.GriAmpRms[p], std::abs(corr) * r2, 1e-6);
    expect_rel(s.GriAmpRmsPu[p], std::abs(corr) * r2 / 1800.0, 1e-6);
    EXPECT_EQ(e.GriAmpRmsHold[p], s.GriAmpRms[p]);
    EXPECT_EQ(e.ToT1.GriAmpRmsPub.read().v[p], s.GriAmpRms[p]);
  }
}

TEST(QtxTask2Frame, ASetReadingFlagSkipsItsStore) {
  Block k;
  k.edit([](QtxTask2Ext& e) {
    e.PhsBuf[0][0] = 100.0f;
    e.GriAmpRmsHold_Busy = 1;
    e.AcPwrT0 = 50.0f;
  });
  QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(k.b());
  t3.Eff_PwrFilCoef = 0.01f;
  qtx_rec_put(k.b(), t3);
  QtxTask3Sup u = qtx_rec_get<QtxTask3Sup>(k.b());
  u.T2_WFilRdBusy = 1;
  u.T2_WAcFil = -7.0f;
  qtx_rec_put(k.b(), u);
  k.step(3);
  EXPECT_EQ(k.ext().GriAmpRmsHold[0], 0.0f);
  EXPECT_EQ(qtx_rec_get<QtxTask3Sup>(k.b()).T2_WAcFil, -7.0f);

  k.edit([](QtxTask2Ext& e) { e.GriAmpRmsHold_Busy = 0; });
  u = qtx_rec_get<QtxTask3Sup>(k.b());
  u.T2_WFilRdBusy = 0;
  qtx_rec_put(k.b(), u);
  const float state = k.ext().PwrFilAc;  // the filter state the next step hands over
  k.step();
  EXPECT_GT(k.ext().GriAmpRmsHold[0], 0.0f);
  EXPECT_EQ(qtx_rec_get<QtxTask3Sup>(k.b()).T2_WAcFil, state);
  EXPECT_GT(k.ext().PwrFilAc, state);  // rising towards 50
}

TEST(QtxTask2Frame, AZeroCurrentRatingLeavesThePerUnitCurrentFinite) {
  for (float rtg : {0.0f, -0.0f}) {
    Block k;
    k.b()->par.AmpRtg = rtg;
    k.edit([](QtxTask2Ext& e) { e.PhsBuf[1][2] = 40.0f; });
    k.step();
    const QtxT2Snap s = k.snap();
    for (float pu : s.GriAmpRmsPu) EXPECT_TRUE(std::isfinite(pu)) << pu;
    EXPECT_GT(std::fabs(s.GriAmpRmsPu[2]), 1.0e9f);
  }
}

TEST(QtxTask2Frame, TheRestoreCheckResetsWhatIsOutOfRange) {
  Block k;
  k.step(2);
  k.edit([](QtxTask2Ext& e) {
    e.DcPwrAvg.Idx = 200;
    e.Mon.TglSt = 9;
    e.ToT1.VecHi.Idx = 3;
  });
  Console con;
  QTX_RestoreCheckTask2(k.b());
  EXPECT_NE(con.text.find("Restored state out of range: DcPwrAvgIdx 200, reset\n"), std::string::npos) << con.text;
  EXPECT_NE(con.text.find("Restored state out of range: TglChart 9, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: VecHi 3, reset\n"), std::string::npos);
  const QtxTask2Ext e = k.ext();
  EXPECT_EQ(e.DcPwrAvg.Idx, 0);
  EXPECT_EQ(e.ToT1.VecHi.Idx, 0);
  EXPECT_EQ(e.ChartWord & kT2ActTgl, 0u);
  k.step();
  EXPECT_EQ(k.ext().Mon.TglSt, 1);  // its first activation again

  // An intact state logs nothing.
  Console quiet;
  QTX_RestoreCheckTask2(k.b());
  EXPECT_EQ(quiet.text, "");
}

// The sequence chart's restored state: a state or region outside its codes
// sends the chart to its first activation, a pair index outside 0..1 to 0.
TEST(QtxTask2Frame, TheRestoreCheckRestartsTheSequenceChart) {
  Block k;
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(k.b());
  t2.Seq_Cmd = 4;
  qtx_rec_put(k.b(), t2);
  k.step(3);
  QtxSeqChart c = qtx_rec_get<QtxSeqChart>(k.b());
  ASSERT_EQ(c.State, kSeqMode4);
  c.Mon[3] = 7;
  c.Seq_CmdBitsPub.Idx = 2;
  qtx_rec_put(k.b(), c);
  Console con;
  QTX_RestoreCheckTask2(k.b());
  EXPECT_NE(con.text.find("Restored state out of range: SeqMonitor 7, reset\n"), std::string::npos) << con.text;
  EXPECT_NE(con.text.find("Restored state out of range: Seq_CmdBitsPub 2, reset\n"), std::string::npos);
  c = qtx_rec_get<QtxSeqChart>(k.b());
  EXPECT_EQ(c.State, 0);
  EXPECT_EQ(c.Seq_CmdBitsPub.Idx, 0);
  k.step();
  c = qtx_rec_get<QtxSeqChart>(k.b());
  EXPECT_EQ(c.State, kSeqMode4);
  EXPECT_EQ(c.Sub, kSqStart) << "entered afresh";
  Console quiet;
  QTX_RestoreCheckTask2(k.b());
  EXPECT_EQ(quiet.text, "");
}

// The chart inside the step: task 1's command and the DC-side inputs of
// the block, the results published to task 1 as value pairs; task 1's own
// request word wins over the chart's.
TEST(QtxTask2Frame, TheSequenceChartRunsOnTheBlocksInputsAndPublishes) {
  Block k;
  QtxSeqChart c = qtx_rec_get<QtxSeqChart>(k.b());
  EXPECT_EQ(c.Seq_PulseT1, 1);
  EXPECT_EQ(c.Seq_ChkReqT1, 1);
  k.step();
  c = qtx_rec_get<QtxSeqChart>(k.b());
  EXPECT_EQ(c.State, kSeqIdle);
  EXPECT_EQ(qtx_rec_get<QtxTask2Work>(k.b()).Seq_StepCode, 404);
  EXPECT_EQ(c.Seq_PulseT1, 0);
  EXPECT_EQ(c.Seq_ChkReqT1, 0);
  EXPECT_EQ(c.Seq_DcLimT1, 1.0e7f);

  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(k.b());
  t2.Seq_Cmd = 5;
  t2.Seq_Enable = 1;
  qtx_rec_put(k.b(), t2);
  qtx_put<uint8_t>(k.b(), kDc_DcDevFlt, 1);
  qtx_put<uint16_t>(k.b(), kDc_DcDevLim, 1234);
  k.step(3);  // enter, Idle, trip: the device fault
  t2 = qtx_rec_get<QtxTask2Work>(k.b());
  EXPECT_EQ(t2.Seq_StepCode, 3);
  c = qtx_rec_get<QtxSeqChart>(k.b());
  EXPECT_EQ(c.Seq_CmdBitsPub.read(), t2.Seq_CmdBits);
  EXPECT_TRUE(c.Seq_CmdBitsPub.read() & (1u << 5));
  EXPECT_FLOAT_EQ(c.Seq_DcLimT1, 123.4f);
  EXPECT_EQ(c.Seq_ReqPub.read(), 0);
  c.Seq_ReqT1 = 7;
  qtx_rec_put(k.b(), c);
  k.step();
  EXPECT_EQ(qtx_rec_get<QtxSeqChart>(k.b()).Seq_ReqPub.read(), 7);

  // The setpoint pair of the alternation chart is sent to the device.
  t2 = qtx_rec_get<QtxTask2Work>(k.b());
  EXPECT_EQ(t2.Seq_Spt1, static_cast<uint16_t>(std::lround(k.b()->par.Hw_Const10 * 10.0f)));
  EXPECT_EQ(qtx_rec_get<QtxSeqChart>(k.b()).Seq_Spt1Pub.read(), t2.Seq_Spt1);
}

}  // namespace

namespace {

// The record task 1's charts read: distinct inputs in each source land in
// their fields of the slot that task 1 did not read, the index then names
// that slot, and the slot task 1 reads stays as it was until the next step.
TEST(QtxTask2Frame, TheChartRecordFillsTheOtherSlotAndThenNamesIt) {
  Block k;
  k.scales(1700.0f / 32767.0f, 1650.0f / 32767.0f);
  const int16_t amp[3] = {12000, -3000, 7000};
  for (int i = 0; i < 3; ++i) qtx_put<int16_t>(k.b(), kDc_Stk + 2 * i, amp[i]);
  qtx_put<int16_t>(k.b(), kDc_In, 20000);
  qtx_put<int16_t>(k.b(), kDc_568, -500);
  const uint8_t fb[3] = {1, 0, 1};
  for (int i = 0; i < 3; ++i) qtx_put<uint8_t>(k.b(), kDc_Sta + i, fb[i]);
  for (int w = 0; w < 18; ++w) qtx_put<int16_t>(k.b(), kCtlOut1584 + 2 * w, static_cast<int16_t>(100 * w - 300));
  k.edit([](QtxTask2Ext& e) {
    e.PhsBuf[0][0] = 30.0f;
    e.PhsBuf[1][4] = -80.0f;
    e.PhsBuf[2][2] = 55.0f;
  });
  // Task 1 reads slot 0: a marker of its own hand-over there.
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(k.b());
  t2.ToT1[0].DcRecOkB = 1;
  t2.ToT1[0].DcVol = -1.0f;
  qtx_rec_put(k.b(), t2);

  k.step();
  t2 = qtx_rec_get<QtxTask2Work>(k.b());
  ASSERT_EQ(t2.ToT1Idx, 1);
  EXPECT_EQ(t2.ToT1[0].DcRecOkB, 1);
  EXPECT_EQ(t2.ToT1[0].DcVol, -1.0f);
  const QtxT2Snap s = k.snap();
  const QtxT2ToT1& d = t2.ToT1[1];
  EXPECT_EQ(d.DcVol, s.DcVol);
  EXPECT_EQ(d.DcVolPos, s.DcVol1);
  EXPECT_EQ(d.DcVolNeg, s.DcVol2);
  EXPECT_LT(d.DcVolNeg, 0.0f);
  EXPECT_EQ(d.StkDcAmp[0], s.DcAmp1);
  EXPECT_EQ(d.StkDcAmp[1], s.DcAmp2);
  EXPECT_EQ(d.StkDcAmp[2], s.DcAmp3);
  EXPECT_EQ(d.StkDcAmpSum, s.DcAmp);
  EXPECT_EQ(d.DcPwr, s.DcPwr);
  EXPECT_EQ(d.BatDc_Vol, s.DcVol);
  EXPECT_EQ(d.BatDc_Amp, s.DcAmp);
  for (int w = 0; w < 18; ++w) EXPECT_EQ(d.StkSnsVal[w], 100 * w - 300) << w;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.BatRecFlg[i], fb[i]) << i;
    EXPECT_EQ(d.AcAmpRms[i], s.GriAmpRms[i]) << i;
    EXPECT_GT(d.AcAmpRms[i], 0.0f) << i;
  }
  // What no value of the task feeds, and the release flag task 1 sets.
  EXPECT_EQ(d.DcRecOkB, 0);
  EXPECT_EQ(d.SptModBits, 0);
  EXPECT_EQ(d.HzSptGra, 0.0f);
  EXPECT_EQ(d.BatStbyMod, 0u);

  // The next step writes slot 0 and names it again.
  qtx_put<int16_t>(k.b(), kDc_In, 10000);
  k.step();
  t2 = qtx_rec_get<QtxTask2Work>(k.b());
  ASSERT_EQ(t2.ToT1Idx, 0);
  EXPECT_EQ(t2.ToT1[0].DcVol, k.snap().DcVol);
  EXPECT_EQ(t2.ToT1[0].DcRecOkB, 0);
  EXPECT_EQ(t2.ToT1[1].DcVol, s.DcVol);
  EXPECT_LT(t2.ToT1[0].DcVol, s.DcVol);
}

// The two 3-second means with their run counters: the AC one of task 1's
// power, the DC one of the DC power; and the sequence chart's check request.
TEST(QtxTask2Frame, TheChartRecordCarriesTheMeansAndTheCheckRequest) {
  Block k;
  k.scales(1700.0f / 32767.0f, 1650.0f / 32767.0f);
  qtx_put<int16_t>(k.b(), kDc_Stk, 10000);
  qtx_put<int16_t>(k.b(), kDc_In, 20000);
  k.edit([](QtxTask2Ext& e) {
    e.AcPwr = 42.5f;
    e.OpStaT2 = 7;  // producing
    e.OpModeT2 = 12;
    e.BrRun = 0;  // the DC mean's run counter stays 0
  });
  QtxTask2Work w = qtx_rec_get<QtxTask2Work>(k.b());
  w.Seq_Cmd = 7;
  w.Seq_Enable = 1;
  qtx_rec_put(k.b(), w);
  k.step(1 + 4 + 5 * 11);  // the activation, then twelve samples
  const QtxTask2Ext e = k.ext();
  w = qtx_rec_get<QtxTask2Work>(k.b());
  const QtxT2ToT1& d = w.ToT1[w.ToT1Idx != 0 ? 1 : 0];
  EXPECT_FLOAT_EQ(d.PwrAvg3s, 42.5f * 12.0f / 60.0f);
  EXPECT_EQ(d.PwrAvgCnt, 13u);
  EXPECT_EQ(d.PwrAvgB, e.DcPwrAvg.Avg);
  EXPECT_GT(d.PwrAvgB, 0.0f);
  EXPECT_NE(d.PwrAvgB, d.PwrAvg3s);
  EXPECT_EQ(d.PwrAvgBCnt, 0u);
  ASSERT_EQ(w.Seq_ChkReq, 1) << "Arming of the seventh sequence mode";
  EXPECT_EQ(d.StbyChkReq, 1);
}

}  // namespace
