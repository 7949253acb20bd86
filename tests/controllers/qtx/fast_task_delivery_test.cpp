// What the fast task reads of the slower tasks and of its settings, after
// the model ran through its entry alone (all four tasks, no stand-ins) on
// a rated 50 Hz three-phase voltage: each value against the figure the
// configuration and the coefficient formulas give; then the dq current
// controller and the alpha-beta freeze on those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "qtx_case_block.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_delivery {

using namespace korva;
using namespace korva::qtxtest;

constexpr float kTs = 0.00016666666f;
constexpr double kPi = 3.14159265358979323846;

// One instance driven through the wrapper: rated line voltages at 50 Hz on
// both AC sets, no current, 700 V on the DC input.
struct EntryRun : QtxCaseBlock {
  void call() {
    const double t = calls * (1.0 / 6000.0);
    for (int k = 0; k < 3; ++k) {
      const double v = b()->par.VolRtg * std::sqrt(2.0) * std::sin(2.0 * kPi * 50.0 * t - k * 2.0 * kPi / 3.0 + kPi / 6.0);
      in.Vol1[k] = in.Vol2[k] = v;
    }
    in.DcIn = 700.0;
    QtxCaseBlock::call();
  }
};

template <class P>
auto pair_value(const P& p) {
  return p.Slot[p.Idx & 1u];
}

// Task 3 ran twice (calls 600 and 1200): the gains, the filter's constants,
// the high-dynamic set, the voltage setpoint ramp, the bridge filters'
// coefficient set and the settings without a key stand where the fast task
// reads them, each as its formula gives it from the configuration.
TEST(QtxFastDelivery, TheFastTaskReadsTaskThreesValuesAndItsSettings) {
  EntryRun r;
  for (int i = 0; i < 1300; ++i) r.call();
  const QtxParameters& p = r.b()->par;
  const QtxTask3Gains g = qtx_rec_get<QtxTask3Gains>(r.b());
  const QtxFastWork w = qtx_rec_get<QtxFastWork>(r.b());
  const QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(r.b());
  // The filter of the bundled rating: 48 uH, 3 mOhm, at 50 Hz.
  ASSERT_EQ(p.HzRtg, 50.0f);
  const double X = 2.0 * kPi * 50.0 * p.Hw_SfInduc;
  EXPECT_NEAR(g.Hw_SfReact, X, 1e-6);
  EXPECT_NEAR(g.Hw_SfReact, 0.01508, 1e-5);
  EXPECT_EQ(g.Hw_SfRisOut, p.Hw_SfRis);
  EXPECT_EQ(g.Hw_SfRisLoAmpOut, p.Hw_SfRis);  // the finishing step's low-current resistance
  EXPECT_NEAR(g.Hw_SfRisCompOut, 1e-6 * p.Hw_SfRisComp, 1e-12);
  // Without the high-dynamic mode a purely inductive rotation.
  ASSERT_NE(p.AcCtl_HiDynMod, 1);
  EXPECT_EQ(g.Hw_SfImpSin, 1.0f);
  EXPECT_EQ(g.Hw_SfImpCos, 0.0f);
  // The current controller's set: kp, ki Ts, 1/(kp + ki Ts), 1.
  const double kp = std::max(0.0f, p.AcCtl_AmpDQkp), ki = std::max(0.0, double(p.AcCtl_AmpDQki) * kTs);
  EXPECT_NEAR(g.AcCtl_AmpDQGain[0], kp, 1e-9);
  EXPECT_NEAR(g.AcCtl_AmpDQGain[1], ki, 1e-10);
  EXPECT_NEAR(g.AcCtl_AmpDQGain[1], 1e-5, 1e-10);
  EXPECT_NEAR(g.AcCtl_AmpDQGain[2], 1.0 / (kp + ki), 1e-3 / (kp + ki));
  EXPECT_EQ(g.AcCtl_AmpDQGain[3], 1.0f);
  // The voltage controller's set (0.3, 3.1 per second) and its setpoint
  // ramp, 10 peak rated phase voltages per second.
  EXPECT_NEAR(g.AcCtl_VolDQGain[0], 0.3, 1e-7);
  EXPECT_NEAR(g.AcCtl_VolDQGain[1], 3.1 * kTs, 1e-9);
  EXPECT_NEAR(g.AcCtl_VolDQGain[2], 1.0 / (0.3 + 3.1 * kTs), 1e-5);
  const double vpk = std::sqrt(2.0 / 3.0) * p.VolRtg;
  EXPECT_NEAR(g.AcCtl_VolDQSptRis, 10.0 * vpk * kTs, 1e-6);
  EXPECT_NEAR(w.VolDQRamp_RiseLim, 10.0 * vpk * kTs, 1e-6);  // taken on the call after task 3
  // The high-dynamic set: 0.002, 0.6 per second, 100 A, 20 / 100 / 500 ms.
  EXPECT_NEAR(g.AcCtl_HiDynKpOut, 0.002, 1e-9);
  EXPECT_NEAR(g.AcCtl_HiDynKiTs, 0.6 * kTs, 1e-10);
  EXPECT_EQ(g.AcCtl_HiDynDifLimOut, 100.0f);
  EXPECT_EQ(pair_value(g.AcCtl_HiDynWaitCnt1Pair), 120);
  EXPECT_EQ(pair_value(g.AcCtl_HiDynWaitCnt2Pair), 600);
  EXPECT_EQ(pair_value(g.AcCtl_HiDynWaitCnt3Pair), 3000);
  // The bridge resonant filters: 1 - exp(-2 Ts / 0.015 s).
  EXPECT_NEAR(c.MeasFilCoefB, 1.0 - std::exp(-2.0 * kTs / 0.015), 1e-6);
  EXPECT_NEAR(c.MeasFilCoefB, 0.02198, 1e-5);
  EXPECT_EQ(c.MeasFilTsB, kTs);
  // The carrier offset filter: first order of 0.05 s.
  EXPECT_NEAR(c.MeasFilCoefC, 1.0 - std::exp(-kTs / 0.05), 1e-7);
  // The DC-link notch: the filter round the rated frequency, 10 Hz wide.
  const QtxT3DcCoef dc = qtx_t3coef_get<QtxT3DcCoef>(r.b(), offsetof(QtxTask3CoefExt, Dc));
  EXPECT_EQ(dc.Dcs_HzFilFrq, 50.0f);
  EXPECT_EQ(dc.Dcs_HzFilTs, kTs);
  EXPECT_NEAR(dc.Dcs_HzFilCoef, 1.0 - std::exp(-2.0 * kPi * 10.0 * 2.0 * kTs), 1e-6);
  // Settings without a key.
  EXPECT_EQ(p.AcCtl_VolCtlLim, 300.0f);  // 50 V, 300 V after the finishing step
  EXPECT_EQ(p.Dcs_GriChaBandMax, 100.0f);
  EXPECT_EQ(p.Dcs_GriChaFacAlt, 1.0f);
  EXPECT_EQ(w.AcCtl_AmpNsDQCtlEna, 1);
  EXPECT_EQ(w.HzDevCor_HzSel, 1);
  EXPECT_EQ(w.HzDevCor_Mod, 1);
  EXPECT_EQ(w.DcCtl_DclNotchEna, 2);
  EXPECT_EQ(w.DcsVol_FfSel, 1);
  EXPECT_EQ(w.DcsVol_FfFac, 0.95f);
  EXPECT_EQ(w.Hw_DclVolMax, 1150.0f);
  // The grid-forming current limitation enabled.
  EXPECT_EQ(qtx_rec_get<QtxFastHandOverB>(r.b()).GriForm_AcCtl_AmpLimEna, 1);
}

// Control mode 5 through the entry alone: configuration file 17 asks for
// grid feeding with a current controller of kp = 0.2 V/A and ki = 0.6
// V/(A s); the frame's inputs of a feeding unit bring the operating chart to
// feed-in (status code 97), where task 1 hands the fast task mode 5. The
// frame's current is fixed (100 A measured), so the errors stand against
// the references of the DC-link control: each step, until an output meets
// the controllers' limit AcCtl_VolCtlLim (300 V), the PI's output follows
// u_n = kp e_n + ki Ts (e_1 + ... + e_n-1) with the configured gains, and
// from then on it stays within the limit; the voltage reference carries
// the filter's feed-forward R I_d - X I_q on d and X I_d + R I_q on q,
// X = 2 pi 50 Hz x 48 uH.
TEST(QtxFastDelivery, InFeedInTheCurrentControllerMovesWithTheConfiguredGains) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = 17;
  for (long i = 0; i < 24000 && qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod != 5; ++i) d.call();
  ASSERT_EQ(qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod, 5) << d.console;
  EXPECT_EQ(qtx_rec_get<QtxGriMngWork>(d.b()).GriMngOut.OpSttCode, 97);
  const QtxParameters& p = d.b()->par;
  ASSERT_EQ(p.AcCtl_AmpDQkp, 0.2f);
  ASSERT_EQ(p.AcCtl_AmpDQki, 0.6f);
  const double kp = 0.2, ki = 0.6 * kTs;
  const double X = 2.0 * kPi * p.HzRtg * p.Hw_SfInduc, R = p.Hw_SfRis;
  // Task 1 hands the mode over after the call's fast step: the next call's
  // step is the mode's first, with the integral just reset.
  d.call();
  QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
  const double lim = p.AcCtl_VolCtlLim;
  double sum[2] = {0.0, 0.0};  // ki Ts times the errors of the steps so far
  bool limited = false;
  int free_steps = 0;
  for (int n = 1; n <= 3000; ++n) {
    const double e[2] = {w.AcCtl_AmpPsDSpt - w.AcCtl_AmpPsDMeas, w.AcCtl_AmpPsQSpt - w.AcCtl_AmpPsQMeas};
    for (int k = 0; k < 2; ++k) {
      const double u = kp * e[k] + sum[k];
      if (std::fabs(u) >= lim) limited = true;
      sum[k] += ki * e[k];
    }
    for (int k = 0; k < 2; ++k) {
      const double u = kp * e[k] + sum[k] - ki * e[k];
      if (!limited) {
        ASSERT_NEAR(w.AcCtl_AmpDQCtlOut[k], u, 1e-4 * (std::fabs(u) + 1.0)) << n << " axis " << k;
      } else {
        ASSERT_LE(std::fabs(w.AcCtl_AmpDQCtlOut[k]), lim * (1.0 + 1e-6)) << n << " axis " << k;
      }
    }
    if (!limited) ++free_steps;
    if (n == 3000) {
      // The law held over a good part of the run before any limit.
      EXPECT_GT(free_steps, 500);
      const double id = w.AcCtl_AmpPsDSpt, iq = w.AcCtl_AmpPsQSpt;
      EXPECT_NEAR(w.AcCtl_AmpDQCtlVol[0], R * id - X * iq - w.AcCtl_AmpDQCtlOut[1], 1e-3);
      EXPECT_NEAR(w.AcCtl_AmpDQCtlVol[1], X * id + R * iq + w.AcCtl_AmpDQCtlOut[0], 1e-3);
    }
    d.call();
    w = qtx_rec_get<QtxFastWork>(d.b());
    ASSERT_EQ(w.In.GriMng_OpMod, 5) << n;
  }
}

// The alpha-beta control switched on holds the dq integral gain at 0 for the
// freeze time (240 steps) and then releases it: the step itself keeps the
// enable of the previous step.
TEST(QtxFastDelivery, AlphaBetaFreezeEndsAfterItsTime) {
  EntryRun r;
  for (int i = 0; i < 1300; ++i) r.call();
  QtxInstanceBlock* b = r.b();
  b->par.AcCtl_AmpABCtlEna = 1;
  qtx_static_put<uint16_t>(kSt_AcCtl_AmpABCtlFrt, 0);  // active without a ride-through
  const float ki = qtx_rec_get<QtxTask3Gains>(b).AcCtl_AmpDQGain[1];
  ASSERT_GT(ki, 0.0f);
  const uint16_t frz = qtx_static_get<uint16_t>(kSt_AcCtl_AmpABDQFrzTm_FrtIn);
  ASSERT_EQ(frz, 240);
  int frozen = 0;
  for (int n = 1; n <= 1000; ++n) {
    QTX_Task0Step(QTX_RecordOf(b));
    const QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
    if (w.AcCtl_AmpDQKiEff == 0.0f) ++frozen;
    else EXPECT_EQ(w.AcCtl_AmpDQKiEff, ki) << n;
  }
  EXPECT_GE(frozen, 240);
  EXPECT_LE(frozen, 242);
}

// The ride-through test through the entry alone: configuration file 70
// runs the inverter as a voltage source under operating command 15 with
// two faults of 150 ms, 1 s apart, and a setpoint filter of 10 ms; the
// caller's command code 1 asks for a single series. With no voltage at
// either measuring point the chart passes its AC-low check, closes the
// switch and enters its run (status code 19, converter mode 8), whose run
// flag enables the fast task's test. Task 3 then hands over 6 x 150 = 900
// and 6 x 1000 = 6000 steps, the count and the trigger mode, and the
// filter coefficient 1 - exp(-Ts / 0.01 s); the sequence holds each fault
// for 900 steps and the pause between them for 6000, applies the
// configured factor to the positive-sequence d setpoint and publishes it
// through the first-order filter with that coefficient. The voltage the
// test forms rotates forwards, in the a-b-c order of a normal grid: the
// integrated grid-forming angle advances by 2 pi x 50 Hz x Ts a step.
TEST(QtxFastDelivery, RideThroughTestRunsItsFaultsAndPauseForTheSetTimes) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = 70;
  d.in.CmdCode = 1;  // the call keeps the caller's command code
  d.vol1_pk = d.vol2_pk = 0.0;
  d.amp_pk = 0.0;
  constexpr uint8_t kSingle = 1, kPause = 5, kStateMask = 7;
  std::vector<std::pair<uint8_t, long>> runs;  // the chart's states and how long each held
  long enabled = -1;  // the call on which the test's enable rose
  QtxFrtTestWork prev{};
  // Task 3's filter coefficient as the previous call's fast step read it
  // (task 3 runs after the fast step of its call), and as this call's did.
  float coef_prev = 0.0f, coef = 0.0f;
  long filtered = 0;  // steps whose published setpoints were checked against the filter
  double ang_prev = 0.0;
  bool integrating_prev = false;
  long advanced = 0;  // steps whose grid-forming angle was checked
  for (long i = 0; i < 16000; ++i) {
    coef_prev = coef;
    coef = qtx_rec_get<QtxTask3Work>(d.b()).FrtTest_VolSptCoef;
    d.call();
    const QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
    const QtxFrtTestWork f = qtx_rec_get<QtxFrtTestWork>(d.b());
    const double ang = qtx_rec_get<QtxGriFormSyncWork>(d.b()).GriForm_Ang;
    const bool integrating = w.In.SyncSrcMod == 1;
    if (integrating && integrating_prev) {
      // The rated frequency of the configuration read by the model.
      const double ang_step = 2.0 * kPi * double(d.b()->par.HzRtg) * double(kTs);
      double da = ang - ang_prev;
      if (da > kPi) da -= 2.0 * kPi;
      if (da <= -kPi) da += 2.0 * kPi;
      ASSERT_NEAR(da, ang_step, 1e-5) << i << ": sequence sign " << w.In.GriForm_PhsSeq;
      ++advanced;
    }
    ang_prev = ang;
    integrating_prev = integrating;
    if (w.In.FrtTest_Ena == 0) {
      ASSERT_LT(enabled, 0) << i << ": the enable fell again";
      ASSERT_EQ(f.FrtTest_Chart, 0) << i;
      continue;
    }
    if (enabled < 0) {
      enabled = i;
      const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
      EXPECT_EQ(g.GriMngOut.OpSttCode, 19) << d.console;
      EXPECT_EQ(w.In.GriMng_OpMod, 8);
    }
    const uint8_t st = f.FrtTest_Chart & kStateMask;
    if (runs.empty() || runs.back().first != st) {
      runs.push_back({st, 0});
      if (st == kSingle) {
        // The fault's first step: the configured factor on the vector length.
        EXPECT_NEAR(f.FrtTest_VolRaw[0], d.b()->par.FrtTest_VolPsDFac * w.VecLenRefPos, 1e-6) << i;
      }
    }
    ++runs.back().second;
    if (i > enabled + 1) {
      // The output is the filter's state before the step's update.
      const double want = prev.FrtTest_VolOut[0] + (prev.FrtTest_VolRaw[0] - prev.FrtTest_VolOut[0]) * double(coef_prev);
      ASSERT_NEAR(f.FrtTest_VolOut[0], want, 1e-5 * (std::fabs(want) + 1.0)) << i;
      ++filtered;
    }
    prev = f;
  }
  ASSERT_GE(enabled, 0) << d.console;
  const QtxParameters& p = d.b()->par;
  ASSERT_EQ(p.FrtTest_FltTm, 150);
  ASSERT_EQ(p.FrtTest_FltCntWaitTm, 1000);
  ASSERT_EQ(p.FrtTest_FltCnt, 2);
  const QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(d.b());
  EXPECT_EQ(pair_value(c.FrtTest_FltStpPair), 6u * 150u);
  EXPECT_EQ(pair_value(c.FrtTest_WaitStpPair), 6u * 1000u);
  EXPECT_EQ(pair_value(c.FrtTest_FltCntPair), 2u);
  EXPECT_EQ(pair_value(c.FrtTest_FltTypAPair), 1u);  // the command code's single series
  EXPECT_EQ(p.FrtTest_FltTypA, 1);
  EXPECT_EQ(p.FrtTest_FltTypB, 0);
  const QtxTask3Work t = qtx_rec_get<QtxTask3Work>(d.b());
  EXPECT_NEAR(t.FrtTest_VolSptCoef, 1.0 - std::exp(-kTs / 0.01), 1e-6);
  EXPECT_NEAR(t.FrtTest_VolSptCoef, 0.0165, 1e-4);
  std::vector<long> faults, pauses;
  for (const auto& [st, len] : runs) {
    if (st == kSingle) faults.push_back(len);
    if (st == kPause) pauses.push_back(len);
  }
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0], 900);
  EXPECT_EQ(faults[1], 900);
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_EQ(pauses[0], 6000);
  EXPECT_GT(filtered, 7000);
  EXPECT_GT(advanced, 7000);
}

// Control mode 4, the block alone: the test writes task 1's mode word, the
// block's input, before each entry call. No input of the frame reaches
// mode 4: the chart gives it only in the special modes of operating
// commands 12 and 13, which the frame's command mapping never produces (the
// model's command override stays 0), and in the stacks' check after a
// switch-off from feeding, which a stack switch-off command word asks for
// that nothing writes. The dq voltage feedback is the grid loop's voltage
// through the ramp that rises by task 3's 10 peak rated phase voltages per
// second, 10 x sqrt(2/3) x 385 V x Ts = 0.5238 V a step, from 0 until it
// meets the grid voltage.
TEST(QtxFastDelivery, ModeFourRampsTheVoltageFeedbackAtTheDeliveredRate) {
  EntryRun r;
  for (int i = 0; i < 1300; ++i) r.call();
  const double rise = 10.0 * std::sqrt(2.0 / 3.0) * r.b()->par.VolRtg * kTs;
  const std::size_t mode = kQtxAlloc[kRecFastWork].off + offsetof(QtxFastWork, In) + offsetof(QtxFastHandOver, GriMng_OpMod);
  for (int n = 1; n <= 200; ++n) {
    qtx_work_put<int32_t>(r.b(), mode, 4);
    r.call();
    const double vd = qtx_rec_get<QtxPllOut>(r.b()).VolPsDQ[0];
    ASSERT_GT(vd, 250.0);  // the grid loop sees the rated voltage
    const QtxVolDQWork v = qtx_rec_get<QtxVolDQWork>(r.b());
    ASSERT_NEAR(v.AcCtl_VolDQMeas[0], n * rise, 1e-4 * n * rise) << n;
  }
}

// Control mode 2 through the entry alone: configuration file 16 asks for
// the converter under the frequency and voltage setpoints; with the frame's
// inputs of a feeding unit, but no grid voltage at the grid's measuring
// point (the converter forms an island), the operating chart runs its start sequence and
// reaches the run state (status code 25), where task 1 hands the fast task
// control mode 2. There the dq voltage reference is the vector-length
// reference of parameter set 0: from 0 it rises by 0.1 rated peak phase
// voltages per second, sqrt(2/3) x 385 V x 0.1 x Ts = 5.239 mV a step,
// towards the setpoint of 1 per unit, with no q part; the current and the
// voltage controllers stay off.
TEST(QtxFastDelivery, ModeTwoRampsTheVoltageReferenceAtTheFixedGradient) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  d.par.CfgFileNo = 16;
  // With a grid there the chart would wait in its AC-low check.
  d.vol2_pk = 0.0;
  long entered = -1;
  for (long i = 0; i < 12000 && entered < 0; ++i) {
    d.call();
    if (qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod == 2) entered = i;
  }
  ASSERT_GE(entered, 0) << d.console;
  EXPECT_EQ(qtx_rec_get<QtxGriMngWork>(d.b()).GriMngOut.OpSttCode, 25);
  const QtxParameters& p = d.b()->par;
  const double vpk = std::sqrt(2.0 / 3.0) * p.VolRtg;
  const double rise = 0.1 * vpk * kTs;
  long n = 0;  // steps of the ramp so far
  for (long i = 0; i < 3000; ++i) {
    d.call();
    const QtxFastWork w = qtx_rec_get<QtxFastWork>(d.b());
    const QtxAmpDQCtlWork c = qtx_rec_get<QtxAmpDQCtlWork>(d.b());
    ASSERT_EQ(w.In.GriMng_OpMod, 2) << i;
    ASSERT_EQ(qtx_rec_get<QtxFastHandOverB>(d.b()).CtlSetSel, 0) << i;
    ASSERT_NEAR(w.VecLenRiseLim, rise, 1e-6 * rise) << i;
    if (n > 0 || c.AcCtl_VolPsDRef > 0.0f) {
      ++n;
      ASSERT_NEAR(w.VecLenSptIn, vpk, 1e-3) << i;
      ASSERT_NEAR(c.AcCtl_VolPsDRef, n * rise, 1e-4 * n * rise + 1e-6) << i;  // float sums
    } else {
      ASSERT_EQ(c.AcCtl_VolPsDRef, 0.0f) << i;
    }
    ASSERT_EQ(c.AcCtl_VolPsQRef, 0.0f) << i;
    ASSERT_EQ(w.AcCtl_AmpDQCtlOut[0], 0.0f) << i;
    ASSERT_EQ(w.AcCtl_AmpDQCtlOut[1], 0.0f) << i;
    ASSERT_EQ(w.AcCtl_VolDQCtlOut[0], 0.0f) << i;
  }
  // The ramp started within a few steps of the mode and rose for the rest.
  EXPECT_GT(n, 2980);
}

}  // namespace qtx_delivery
