// The fast control task on a harness: a set-up block whose measurement
// words the test writes before each step, with the slower tasks' values
// from the stand-ins. Rate counters, measurement conversion, the
// grid-monitoring loop's lock on a clean sine of either phase sequence,
// the grid-point publication and the restored-state check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "fast_task_harness.hpp"
#include "fast_task_standins.hpp"
#include "qtx_test_util.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kPi = 3.14159265358979323846;

double wrap(double x) {
  while (x > kPi) x -= 2 * kPi;
  while (x <= -kPi) x += 2 * kPi;
  return x;
}

// ------------------------------------------------------------- frame ---
TEST(QtxFastTask, RateCountersReadOneOnTheirSteps) {
  Harness h(false);
  for (int i = 0; i < 3; ++i) qtx_put<uint16_t>(h.b(), kRec_RateCnt1 + 2 * i, 0);  // a fresh record
  std::vector<long> one[3];
  for (long k = 1; k <= 1201; ++k) {
    h.step();
    for (int i = 0; i < 3; ++i)
      if (h.rate(i) == 1) one[i].push_back(k);
  }
  EXPECT_EQ(one[0][0], 1);
  EXPECT_EQ(one[0][1], 7);
  EXPECT_EQ(one[0][2], 13);
  EXPECT_EQ(one[1], (std::vector<long>{1, 61, 121, 181, 241, 301, 361, 421, 481, 541, 601, 661, 721, 781, 841, 901,
                                       961, 1021, 1081, 1141, 1201}));
  EXPECT_EQ(one[2], (std::vector<long>{1, 601, 1201}));
}

TEST(QtxFastTask, BeforeTaskThreeEveryMeasurementReadsZeroAndNoLoopRuns) {
  Harness h(false);
  for (int k = 0; k < 40; ++k) h.word(k, 20000);
  for (int k = 0; k < 20; ++k) h.step();
  const QtxFastWork w = h.w();
  EXPECT_EQ(w.VolLLGri[0], 0.0f);
  EXPECT_EQ(w.Brg2Amp[1], 0.0f);
  EXPECT_EQ(w.BrgDcVol[2], 0.0f);
  // The carrier period word is the nominal one.
  EXPECT_EQ(qtx_get<uint16_t>(h.b(), kPwm_Period), 16666);
}

// ----------------------------------------------- measurement conversion ---
TEST(QtxFastTask, MeasurementWordsBecomeVoltsAndAmperes) {
  Harness h;
  h.word(23, -32767);  // grid ab
  h.word(24, 1000);
  h.word(25, 1000);
  h.word(5, 25598);    // bridge 1 a
  h.word(14, -25598);  // bridge 3 b
  h.word(12, 32767);   // DC bridge 2
  h.word(20, 16384);   // inverter ab
  h.word(34, -1);      // auxiliary words are unsigned: 65535
  h.word(33, -7);      // selector, copied
  h.step();
  const QtxFastWork w = h.w();
  const QtxParameters& p = h.b()->par;  // the rating set's nominal values
  EXPECT_FLOAT_EQ(w.VolLLGri[0], -p.ScalVolAc);
  EXPECT_FLOAT_EQ(w.Brg1Amp[0], p.ScalAmpAc);
  EXPECT_FLOAT_EQ(w.Brg3Amp[1], -p.ScalAmpAc);
  EXPECT_FLOAT_EQ(w.BrgDcVol[1], p.ScalMeasIn);
  EXPECT_NEAR(w.VolLL[0], p.ScalVolAc * 16384.0f / 32767.0f, 0.05f);
  EXPECT_NEAR(w.MeasAux[0], 65535.0f * p.ScalAmpAc / 25598.0f, 0.01f);
  EXPECT_EQ(w.MeasSyncSel, -7);
  EXPECT_NEAR(w.VolGriSumAbs, p.ScalVolAc + 2 * 1000.0f * p.ScalVolAc / 32767.0f, 1e-3f);
}

// The phase voltages of the grid point sum to 0 and do not see a common
// offset of the three line words.
TEST(QtxFastTask, PhaseVoltagesIgnoreACommonLineOffset) {
  Harness h;
  const int16_t ll[2][3] = {{1200, -3400, 2200}, {1700, -2900, 2700}};
  float ph[2][3];
  for (int n = 0; n < 2; ++n) {
    for (int k = 0; k < 3; ++k) h.word(23 + k, ll[n][k]);
    QtxFastStep s{h.b()};
    s.b = h.b();
    s.w = h.w();
    QTX_MeasConv(s);
    ph[n][0] = s.va;
    ph[n][1] = s.vb;
    ph[n][2] = s.vc;
    EXPECT_NEAR(s.va + s.vb + s.vc, 0.0f, 1e-4f);
  }
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(ph[1][k], ph[0][k]);
}

// ------------------------------------------------ the grid loop's lock ---
struct LockRun {
  std::vector<int> ids;   // state identifiers in the order met
  long locked_at = -1;    // step whose record first reads Locked
};

LockRun run_to_lock(Harness& h, double f, double phi, int seq, long steps) {
  LockRun r;
  const double v = h.b()->par.VolRtg;
  for (long k = 0; k < steps; ++k) {
    h.grid(v, 2 * kPi * f * k * kTs + phi, seq);
    h.step();
    const int id = static_cast<int>(h.w().GriMonPll.In.PllStId);
    if (id != 0 && (r.ids.empty() || r.ids.back() != id)) r.ids.push_back(id);
    if (r.locked_at < 0 && h.w().GriMonPll.In.PllSt == 3.0f) r.locked_at = h.n;
  }
  return r;
}

TEST(QtxFastTask, GridLoopLocksOnACleanSineFromAnyStartPhase) {
  for (double phi : {0.0, 1.0, 2.5, -2.0, -kPi + 0.01}) {
    SCOPED_TRACE(phi);
    Harness h;
    const LockRun r = run_to_lock(h, 50.0, phi, 1, 12000);
    EXPECT_EQ(r.ids, (std::vector<int>{1, 11, 12, 13, 14, 21}));
    EXPECT_GE(r.locked_at, 904);
    EXPECT_LE(r.locked_at, 12000);
  }
}

TEST(QtxFastTask, GridLoopSettlesOnTheSineAtStepSixThousand) {
  Harness h;
  const double v = h.b()->par.VolRtg, vp = v * std::sqrt(2.0 / 3.0);
  const double phi = 0.7;
  run_to_lock(h, 50.0, phi, 1, 6000);
  const QtxPllOut r = h.y().PllGriMonRaw;
  EXPECT_NEAR(r.Hz, 50.0, 1e-3);
  EXPECT_NEAR(r.HzFil, 50.0, 1e-3);
  EXPECT_NEAR(r.VolPsDQ[0], vp, 0.002 * vp);
  EXPECT_LT(std::fabs(r.VolPsDQRaw[1]), 0.005 * vp);
  EXPECT_LT(std::fabs(r.VolNsDQ[0]), 0.005 * vp);
  EXPECT_LT(std::fabs(r.VolNsDQ[1]), 0.005 * vp);
  // The output angle is the next sample's angle.
  EXPECT_NEAR(wrap(r.AngPsRad - (2 * kPi * 50.0 * 6000 * kTs + phi)), 0.0, 1e-3);
  EXPECT_EQ(r.PllSt, 3.0f);
  // The published record carries the magnitude per unit of the phase-peak
  // rating (1.0 at the rated voltage) and the carrier period of the
  // modulation.
  const QtxPllOut p = h.pub();
  EXPECT_NEAR(p.VolMagNom, 1.0, 0.002);
  EXPECT_EQ(p.PwmPrd, 16666.0f);
}

// After lock a frequency step of the grid: the loop's frequency follows the
// linearised loop (angle error e, angle += 2 pi Ts (Kp e + I), I += KiTs e,
// e clamped at the error limit) that the test runs beside it.
TEST(QtxFastTask, AfterLockAHalfHertzStepFollowsTheLinearisedLoop) {
  Harness h;
  run_to_lock(h, 50.0, 0.0, 1, 6000);
  const QtxPllCoef k = h.w().In.GriMonCoef;
  // The grid's angle phase-continuous through the step.
  double thg = 2 * kPi * 50.0 * 6000 * kTs;
  double thd = h.y().PllGriMonRaw.AngPsRad;  // the next demodulation angle
  double integ = h.w().GriMonPll.Pll_HzInt;
  double worst = 0.0;
  const double v = h.b()->par.VolRtg;
  for (long n = 0; n < 3000; ++n) {
    h.grid(v, thg);
    h.step();
    // The reference: the error of this step from the demodulation angle.
    double e = wrap(thg - thd);
    double el = std::clamp(e, -static_cast<double>(k.Pll_ErrLim), static_cast<double>(k.Pll_ErrLim));
    const double f_ref = integ;  // the clamped integrator of the previous step
    thd += 2 * kPi * kTs * (k.Pll_Kp * el + integ);
    integ += k.Pll_KiTs * el;
    worst = std::max(worst, std::fabs(h.y().PllGriMonRaw.Hz - f_ref));
    thg += 2 * kPi * 50.5 * kTs;
  }
  EXPECT_LT(worst, 0.01 * 0.5);
  EXPECT_NEAR(h.y().PllGriMonRaw.Hz, 50.5, 1e-3);
  EXPECT_EQ(h.y().PllGriMonRaw.PllSt, 3.0f);

  // The roots of that loop: damping ratio and natural frequency of the design.
  const QtxParameters& p = h.b()->par;
  const double a11 = 1 - 2 * kPi * kTs * k.Pll_Kp, a12 = -2 * kPi * kTs, a21 = k.Pll_KiTs, a22 = 1.0;
  const double tr = a11 + a22, det = a11 * a22 - a12 * a21;
  const std::complex<double> z = 0.5 * (tr + std::sqrt(std::complex<double>(tr * tr - 4 * det)));
  // The two roots (complex or, for a damping ratio above 1, real): their
  // product gives wn^2 and their sum -2 zeta wn.
  const std::complex<double> z2 = 0.5 * (tr - std::sqrt(std::complex<double>(tr * tr - 4 * det)));
  const double wn = std::sqrt(std::abs(std::log(z) * std::log(z2))) / kTs;
  const double zeta = -(std::log(z) + std::log(z2)).real() / kTs / (2 * wn);
  const double wn_design = 4.7438598 / (p.Pll_GriMon_SetTm * p.Pll_GriMon_DmpRto);
  EXPECT_NEAR(wn, wn_design, 0.015 * wn_design);
  EXPECT_NEAR(zeta, p.Pll_GriMon_DmpRto, 0.015 * p.Pll_GriMon_DmpRto);
}

// A 2 Hz step drives the error past its limit: the frequency then rises by
// HzGraLim/6000 per step, and the loop stays Locked.
TEST(QtxFastTask, ATwoHertzStepRaisesTheFrequencyAtTheGradientLimit) {
  Harness h;
  run_to_lock(h, 50.0, 0.0, 1, 6000);
  const QtxPllCoef k = h.w().In.GriMonCoef;
  const double lim = h.b()->par.Pll_GriMon_HzGraLim / 6000.0;
  double thg = 2 * kPi * 50.0 * 6000 * kTs;
  const double v = h.b()->par.VolRtg;
  double prev = h.y().PllGriMonRaw.Hz;
  int limited = 0;
  bool was_limited = false;
  for (long n = 0; n < 3000; ++n) {
    h.grid(v, thg);
    h.step();
    const QtxPllOut r = h.y().PllGriMonRaw;
    if (was_limited) {
      EXPECT_NEAR(r.Hz - prev, lim, 0.02 * lim) << n;
      ++limited;
    }
    was_limited = std::fabs(r.VolQErr) > k.Pll_ErrLim;
    prev = r.Hz;
    EXPECT_EQ(r.PllSt, 3.0f) << n;
    thg += 2 * kPi * 52.0 * kTs;
  }
  EXPECT_GT(limited, 10);
  EXPECT_NEAR(h.y().PllGriMonRaw.Hz, 52.0, 1e-3);
}

TEST(QtxFastTask, NegativeSequenceLocksAtMinusTheFrequency) {
  Harness h;
  const LockRun r = run_to_lock(h, 50.0, 0.3, -1, 6000);
  EXPECT_EQ(r.ids, (std::vector<int>{1, 11, 15, 12, 13, 14, 21}));
  const QtxPllOut rec = h.y().PllGriMonRaw;
  // The core runs at -f; the record presents the frequencies with the
  // sequence sign, so the chart's lock test (f >= 30) holds.
  EXPECT_EQ(rec.PhsSeq, -1);
  EXPECT_NEAR(h.y().GriMonCore.Hz, -50.0, 1e-3);
  EXPECT_NEAR(rec.Hz, 50.0, 1e-3);
  EXPECT_NEAR(rec.HzFil, 50.0, 1e-3);
}

TEST(QtxFastTask, AVoltageSumOfAHundredVoltsKeepsTheChartOff) {
  Harness h;
  h.word(23, 0);
  h.word(24, 0);
  h.word(25, 0);
  for (int k = 0; k < 50; ++k) h.step();
  EXPECT_EQ(h.w().GriMonPll.In.PllSt, 1.0f);
  EXPECT_EQ(h.w().GriMonPll.In.Pll_RunEna, 0);
}

// In Locked, 31 bad steps in a row trip to Search, 30 do not; a good step
// between them takes one off the count. A bad step here: f below 30 Hz.
TEST(QtxFastTask, LockedTripsToSearchAfterThirtyOneBadSteps) {
  struct Case {
    const char* steps;  // B bad, G good
    bool trips;
  } cases[] = {{"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", false},
               {"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", true},
               {"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBGB", false},
               {"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBGBB", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    Harness h;
    QtxPllState st{};
    st.Pll_ChartWord = qtx_pll_word(kPllLocked, 0, 3, true);
    const QtxPllCoef k = h.w().In.InvCoef;
    const float v = h.b()->par.VolRtg, vd = v * 0.8164966f;
    QtxPllOut r{};
    r.VolPsDQ[0] = vd;
    r.VolMag = r.VolMagRaw = vd;
    r.HzFil = 50.0f;
    r.PllSt = 3.0f;
    bool tripped = false;
    for (const char* p = c.steps; *p; ++p) {
      r.Hz = *p == 'B' ? 20.0f : 50.0f;
      QTX_PllChart(st, k, r, 3.0f * v, v, nullptr, h.b()->par, 0.0f);
      if (qtx_pll_top(st.Pll_ChartWord) == kPllSearch) tripped = true;
    }
    EXPECT_EQ(tripped, c.trips);
  }
}

// The frequency freeze of a dip and its release, on the loop's own voltage
// base: the loop's magnitudes are phase-peak values, so the chart's
// voltage levels (the freeze request below 0.3, the wait above 0.7) are
// fractions of the phase-peak rating. After lock at the rated voltage a
// dip to 0.2 of it with an 8 degree phase jump freezes the frequency (both
// limits at the filtered frequency: the jump's error sum exceeds 5); when
// the voltage comes back to 0.8 of the rating the chart waits 300 steps and
// releases the limits (the error sum stays below the 50 of the immediate
// release), and the loop then follows the jumped phase. (On the line rating 0.8 of the
// phase-peak rating lies below the wait level, 0.7 x 630 V = 0.86 of it,
// and the loop stays frozen up to the 4 s time-out.)
TEST(QtxFastTask, ADipFreezesTheFrequencyAndAReturnAboveTheWaitLevelReleasesIt) {
  for (const double back : {0.8, 1.0}) {
    SCOPED_TRACE(back);
    Harness h;
    run_to_lock(h, 50.0, 0.0, 1, 6000);
    ASSERT_EQ(h.w().GriMonPll.In.PllStId, 21.0f);
    const QtxParameters& p = h.b()->par;
    ASSERT_FLOAT_EQ(p.Pll_GriMon_HzFilOff2On_Vol, 0.3f);
    ASSERT_FLOAT_EQ(p.Pll_GriMon_HzFilOn2Wt_Vol, 0.7f);
    const double v = p.VolRtg, jump = 8.0 * kPi / 180.0;
    double th = 2 * kPi * 50.0 * 6000 * kTs;
    bool frozen = false;
    for (long n = 0; n < 600; ++n) {
      h.grid(0.2 * v, th + jump);
      h.step();
      th += 2 * kPi * 50.0 * kTs;
      const QtxPllState& st = h.w().GriMonPll;
      if (st.In.PllStId == 22.0f) {
        frozen = true;
        EXPECT_EQ(st.In.Pll_HzMax, st.In.Pll_HzMin) << n;
        EXPECT_NEAR(st.In.Pll_HzMax, 50.0, 0.05) << n;
      }
    }
    EXPECT_TRUE(frozen) << "the dip freezes the frequency";
    long released = -1;
    for (long n = 0; n < 3000; ++n) {
      h.grid(back * v, th + jump);
      h.step();
      th += 2 * kPi * 50.0 * kTs;
      if (released < 0 && h.w().GriMonPll.In.PllStId == 24.0f) released = n;
    }
    EXPECT_GE(released, 300) << "the wait before the release";
    EXPECT_LE(released, 400) << "the release";
    EXPECT_EQ(h.w().GriMonPll.In.Pll_HzMax, 70.0f);
    // Released, the loop has followed the phase jump.
    const QtxPllOut r = h.y().PllGriMonRaw;
    EXPECT_EQ(r.PllSt, 3.0f);
    EXPECT_LT(std::fabs(r.VolPsDQRaw[1]), 0.01 * back * v * std::sqrt(2.0 / 3.0));
  }
}

// ------------------------------------------ the error ring of the core ---
TEST(QtxFastTask, ErrorSumCarriesTheLastSixtyErrors) {
  QtxPllState st{};
  QtxPllCoef k{};
  k.Pll_Kp = 0.0f;
  k.Pll_SeqFilCoef = 0.0f;
  st.In.Pll_RunEna = 1;
  st.In.Pll_HzMax = 70.0f;
  st.In.Pll_HzMin = -70.0f;
  QtxPllCoreOut o{};
  // A constant beta with the angle held at 0 (Kp 0, no integral, f 0):
  // first step e = 0 (sin/cos 0), later e = q/100 with q = beta*c1.
  for (int i = 0; i < 61; ++i) QTX_PllCore(st, k, o, 0.0f, 0.866025f, -0.866025f, 1.0f, 0.0f);
  EXPECT_NEAR(o.VolQErr, 0.01f, 1e-5f);
  EXPECT_NEAR(o.VolQErrAbsSum, 0.6f, 1e-4f);
}

// --------------------------------------------------- grid-point values ---
TEST(QtxFastTask, MagnitudePerUnitKeepsItsSignWhenTheRatingIsZero) {
  // The base is the phase-peak rating VolRtgPk.
  struct Case {
    float volRtgPk;
    float expect;
  } cases[] = {{400.0f, 0.75f}, {-400.0f, -0.75f}, {0.0f, 3e11f}, {-0.0f, -3e11f}, {1e-12f, 3e11f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volRtgPk);
    Harness h;
    QtxFastStep s{h.b()};
    s.b = h.b();
    s.b->par.VolRtgPk = c.volRtgPk;
    s.w.In.InvCtl_RunFlg = 1;
    s.y.PllGriMonRaw.VolMag = 300.0f;
    QTX_VolGriMonStep(s);
    EXPECT_FLOAT_EQ(s.griMon.VolMag, 300.0f);
    EXPECT_FLOAT_EQ(s.griMon.VolMagNom, c.expect);
  }
}

TEST(QtxFastTask, ResonantFilterResidualDecaysWithItsTimeConstant) {
  Harness h;
  run_to_lock(h, 50.0, 0.0, 1, 6000);
  // Restart the filters on a locked loop and follow the residual's peak
  // over half periods: it falls by exp(-t/T) with T = 0.015 s (2Ts form).
  double peak0 = 0, peak1 = 0;
  const double v = h.b()->par.VolRtg;
  QtxFastSyncWork y = h.y();
  y.VolLLGriResRan = 0;
  qtx_rec_put(h.b(), y);
  for (long k = 0; k < 240; ++k) {
    h.grid(v, 2 * kPi * 50.0 * (6000 + k) * kTs);
    h.step();
    const double r = std::fabs(h.w().VolLLGri_Res[0]);
    if (k < 60) peak0 = std::max(peak0, r);
    if (k >= 180) peak1 = std::max(peak1, r);
  }
  const double t_eff = 180.0 * kTs / std::log(peak0 / peak1);
  EXPECT_NEAR(t_eff, 0.015, 0.1 * 0.015);
}

// ------------------------------------------------ carrier synchronisation ---
// Each call lasts the carrier period it set (ticks of 100 MHz): the grid
// angle advances by 2 pi f period/1e8 per call. The synchronisation engages
// after the loop locks and holds a whole window of samples per grid period.
TEST(QtxFastTask, CarrierLocksToTheGridPeriod) {
  for (double f : {50.5, 53.5}) {
    SCOPED_TRACE(f);
    Harness h;
    h.b()->par.Pll_Nsp_Mod = 1;
    h.word(33, 1);
    const double v = h.b()->par.VolRtg;
    double th = 0.4;
    double sum = 0;
    long cnt = 0;
    for (long n = 0; n < 48000; ++n) {
      h.grid(v, th);
      h.step();
      const double prd = qtx_get<uint16_t>(h.b(), kPwm_Period);
      th = wrap(th + 2 * kPi * f * prd / 1e8);
      if (n >= 48000 - 6000) {
        sum += prd;
        ++cnt;
      }
    }
    const QtxFastSyncWork y = h.y();
    EXPECT_EQ(y.Nsp_St, 3);
    const double nwin = h.w().Nsp_WinLenAct;
    EXPECT_EQ(nwin, f > 53.0 ? 116.0 : 120.0);  // 3.5 Hz above the rating: a window 4 samples shorter
    EXPECT_NEAR(sum / cnt, 1e8 / (nwin * f), 1.0);
    EXPECT_LT(std::fabs(y.Nsp_Err), 1e-3);
  }
}

// The window chart by the grid loop's frequency above the rating: 3.5 Hz
// gives state 2 (window N0 - 4); back at 2.4 Hz state 5 keeps the short
// window for 3000 steps, then state 1 gives N0 back. A period sum of
// 16666.9 gives the period 16666; an integrator of 16666.9 the frequency
// 1e8 / (16666 N0).
TEST(QtxFastTask, WindowChartDwellAndThePeriodsIntegerPart) {
  Harness h;
  QtxFastStep s{h.b()};
  s.b = h.b();
  s.w = h.w();
  s.w.Nsp_Eng = 1.0f;
  s.w.GriMonPll.In.Pll_PhsSeq = 1;
  s.w.In.PwmPll_Kp = 0.0f;
  qtx_work_put<float>(s.b, kW_Nsp_PrdMax, 20000.0f);
  qtx_work_put<float>(s.b, kW_Nsp_PrdMin, 10000.0f);
  const float hz = h.b()->par.HzRtg;
  struct Phase {
    float df;
    long steps;
    int state;
    int window;
  } phases[] = {{0.0f, 1, 1, 120}, {3.5f, 1, 2, 116}, {2.4f, 1, 5, 116}, {2.4f, 2999, 5, 116}, {2.4f, 1, 1, 120},
                {5.5f, 1, 2, 116}, {5.5f, 1, 3, 112}, {6.5f, 1, 4, 110}, {4.9f, 1, 7, 110}};
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.df);
    for (long k = 0; k < p.steps; ++k) {
      s.y.GriMonCore.Hz = hz + p.df;
      QTX_NspBlockStep(s);
    }
    EXPECT_EQ(s.y.Nsp_WinSt, p.state);
    EXPECT_EQ(s.w.Nsp_WinLen, p.window);
  }
  s.y.Nsp_PrdInt = 16666.9f;
  QTX_NspBlockStep(s);
  EXPECT_FLOAT_EQ(s.y.Nsp_PrdSat, 16666.9f);
  EXPECT_EQ(qtx_work_get<float>(s.b, kW_Nsp_Prd), 16666.0f);
  EXPECT_FLOAT_EQ(s.y.Nsp_Hz, 1e8f / (16666.0f * 120.0f));
  EXPECT_NEAR(s.y.Nsp_Hz, 50.002, 1e-3);
}

// A zero grid voltage publishes the clamped magnitude of 1 V, not 0.
TEST(QtxFastTask, AZeroGridVoltagePublishesOneVolt) {
  Harness h;
  for (int k = 0; k < 10; ++k) h.step();
  EXPECT_EQ(h.pub().VolMag, 1.0f);
  EXPECT_FLOAT_EQ(h.pub().VolMagNom, 1.0f / h.b()->par.VolRtgPk);
}

TEST(QtxFastTask, WithTheSynchronisationOffTheCarrierStaysNominal) {
  Harness h;
  h.b()->par.Pll_Nsp_Mod = 0;
  h.word(33, 1);
  run_to_lock(h, 50.5, 0.0, 1, 12000);
  EXPECT_EQ(h.y().Nsp_St, 1);
  EXPECT_EQ(h.w().Nsp_Eng, 0.0f);
  EXPECT_EQ(qtx_work_get<float>(h.b(), kW_PwmPrdRto), 1.0f);
  EXPECT_EQ(qtx_get<uint16_t>(h.b(), kPwm_Period), 16666);
}

// ------------------------------- inverter-point filters and DC voltage ---
TEST(QtxFastTask, InverterPointResidualDecaysWithItsTimeConstant) {
  Harness h;
  run_to_lock(h, 50.0, 0.0, 1, 6000);
  const double v = h.b()->par.VolRtg;
  double peak0 = 0, peak1 = 0;
  for (long k = 0; k < 240; ++k) {
    const double th = 2 * kPi * 50.0 * (6000 + k) * kTs;
    h.grid(v, th);
    h.grid(v, th + 0.3, 1, 20);  // the inverter point, from the first step on
    h.step();
    const double r = std::fabs(h.w().VolLL_Res[1]);
    if (k < 60) peak0 = std::max(peak0, r);
    if (k >= 180) peak1 = std::max(peak1, r);
  }
  const double t_eff = 180.0 * kTs / std::log(peak0 / peak1);
  EXPECT_NEAR(t_eff, 0.015, 0.1 * 0.015);
}

TEST(QtxFastTask, DcVoltageOfTheSelectedBridgeWithItsRipple) {
  struct Case {
    uint16_t sel;
    int bridge;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {65535, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sel);
    Harness h;
    QtxFastWork w = h.w();
    w.In.DcVol_SrcSel = c.sel;
    qtx_rec_put(h.b(), w);
    const int16_t words[3] = {10000, 20000, 30000};
    for (int i = 0; i < 3; ++i) h.word(8 + 4 * i, words[i]);
    for (int k = 0; k < 20000; ++k) h.step();
    const float expect = words[c.bridge] * h.b()->par.ScalMeasIn / 32767.0f;
    EXPECT_NEAR(h.y().DcVol, expect, 1e-3f * expect);
    EXPECT_NEAR(h.w().DcVol_Rip, 0.0f, 1e-3f * expect);
    // Every bridge's filtered voltage reaches task 1 through the snapshot.
    const QtxFastSnapshot sn = qtx_rec_get<QtxFastSnapshot>(h.b());
    for (int i = 0; i < 3; ++i) {
      float v;
      std::memcpy(&v, &sn.Published[kSnapW_BrgDcVol + i], sizeof v);
      EXPECT_EQ(v, h.y().BrgDcVol_Fil[i]) << "bridge " << i + 1;
      EXPECT_NEAR(v, words[i] * h.b()->par.ScalMeasIn / 32767.0f, 1e-3f * v) << "bridge " << i + 1;
    }
  }
}

// ------------------------------------------------- angle step alignment ---
TEST(QtxFastTask, AngleStepAlignGivesAnEvenIndexFromMinusPi) {
  const float h = 6.2831855f / 120.0f;
  struct Case {
    float x;
    float q;
  } cases[] = {{0.0f, 60.0f}, {61 * h - 3.1415927f, 62.0f}, {-3.1415927f, 0.0f}, {59.6f * h - 3.1415927f, 60.0f}};
  for (const Case& c : cases) {
    float a, lo, hi, q;
    QTX_AngleStepAlign(c.x, h, &a, &lo, &hi, &q);
    EXPECT_EQ(q, c.q);
    EXPECT_NEAR(a, c.q * h - 3.1415927f, 1e-5f);
    EXPECT_EQ(lo, -3.1415927f);
    EXPECT_EQ(hi, 3.1415927f);
  }
}

// ------------------------------------- inverter synchronisation source ---
void set_inputs(Harness& h, int32_t mod, uint16_t corr, float hzref) {
  QtxFastWork w = h.w();
  w.In.SyncSrcMod = mod;
  w.In.GriForm_CorrEna = corr;
  w.In.GriForm_HzRef = hzref;
  w.In.GriForm_PhsSeq = 1;
  qtx_rec_put(h.b(), w);
}
// Both points see the grid's sine (angle th).
void both(Harness& h, double th) {
  const double v = h.b()->par.VolRtg;
  h.grid(v, th);
  h.grid(v, th, 1, 20);
  h.step();
}

TEST(QtxFastTask, AnyOtherSourceModeGivesAZeroInverterRecord) {
  for (int32_t mod : {0, 4, -1}) {
    SCOPED_TRACE(mod);
    Harness h;
    set_inputs(h, mod, 0, 50.0f);
    for (long k = 0; k < 2000; ++k) both(h, 2 * kPi * 50.0 * k * kTs);
    const QtxPllOut r = h.w().PllInv;
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_TRUE(std::all_of(p, p + sizeof r, [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(qtx_work_get<uint8_t>(h.b(), kW_SyncSrcSel), 2);
  }
}

TEST(QtxFastTask, GridFormingAngleFollowsThenIntegratesWithoutAJump) {
  Harness h;
  set_inputs(h, 2, 0, 50.0f);
  long k = 0;
  for (; k < 6000; ++k) both(h, 2 * kPi * 50.5 * k * kTs);
  // Follow the grid loop with the correction ramps on: the frequency
  // correction starts at 0.5 Hz and reaches 0 after 0.5/Ts = 3000 steps.
  set_inputs(h, 3, 1, 50.0f);
  // Its chart, started on entering the branch, locks once the
  // decomposition's error sum has stayed low for 600 steps.
  long zero_at = -1, locked_after = -1;
  for (long n = 1; n <= 3100; ++n, ++k) {
    both(h, 2 * kPi * 50.5 * k * kTs);
    if (zero_at < 0 && h.w().GriForm_HzCorr == 0.0f) zero_at = n;
    if (locked_after < 0 && h.w().PllInv.PllSt == 3.0f) locked_after = n;
  }
  EXPECT_NEAR(zero_at, 3001, 2);
  EXPECT_GT(locked_after, 600);
  EXPECT_LT(locked_after, 3100);
  EXPECT_NEAR(h.w().PllInv.AngPsRad, h.pub().AngPsRad, 1e-6);
  // Integrate: the first angle is the grid angle of the step before plus
  // one increment.
  set_inputs(h, 1, 0, 50.5f);
  const float start = h.pub().AngPsRad;
  both(h, 2 * kPi * 50.5 * k * kTs);
  ++k;
  const float rto = qtx_work_get<float>(h.b(), kW_PwmPrdRto);
  EXPECT_NEAR(h.w().PllInv.AngPsRad, wrap(start + 50.5f * rto * 6.2831855f * kTs), 1e-5);
  // On the grid's own frequency the chart stays Locked.
  for (long n = 1; n <= 6000; ++n, ++k) both(h, 2 * kPi * 50.5 * k * kTs);
  EXPECT_EQ(h.w().PllInv.PllSt, 3.0f);
  EXPECT_EQ(h.w().PllInv.PllStId, 121.0f);
  EXPECT_NEAR(h.w().PllInv.VolPsDQ[0], h.b()->par.VolRtg * std::sqrt(2.0 / 3.0), 0.01 * h.b()->par.VolRtg);
}

// ---------------------------------------- inverter current processing ---
// The bridge phase-current words of a balanced current of peak i_pk at
// angle th (phase a's), split equally over the three bridges.
void bridge_amps(Harness& h, double i_pk, double th, int seq = 1) {
  const double scale = 25598.0 / h.b()->par.ScalAmpAc;
  for (int p = 0; p < 3; ++p) {
    const double i = i_pk / 3.0 * std::cos(th - seq * p * 2 * kPi / 3);
    for (int br = 0; br < 3; ++br) h.word(5 + 4 * br + p, static_cast<int16_t>(std::lround(i * scale)));
  }
}
QtxInvAmpWork inv_amp(Harness& h) { return qtx_rec_get<QtxInvAmpWork>(h.b()); }
void set_phase_comp(Harness& h, float phi) {
  QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(h.b());
  hb.AmpPhsDl_SinCos[0] = std::sin(phi);
  hb.AmpPhsDl_SinCos[1] = std::cos(phi);
  qtx_rec_put(h.b(), hb);
}

// The decoupled frame of a balanced current whose phase a leads the
// voltage's by psi: its peak times (cos, sin) of psi less the compensation
// angle, for either phase sequence (the record's sign turns the q axis
// with the sequence).
TEST(QtxFastTask, SequenceCurrentsOfABalancedSineInTheVoltageFrame) {
  struct Case {
    int seq;
    double psi;
    float phi;
  } cases[] = {{1, 0.5, 0.0f}, {1, -1.2, 0.1f}, {-1, 0.5, 0.0f}, {-1, 2.0, -0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seq * 10 + c.psi);
    Harness h;
    set_phase_comp(h, c.phi);
    const double v = h.b()->par.VolRtg, ipk = 1000.0;
    for (long k = 0; k < 9000; ++k) {
      const double th = 2 * kPi * 50.0 * k * kTs;
      h.grid(v, th, c.seq, 20);
      bridge_amps(h, ipk, th + c.psi, c.seq);
      h.step();
    }
    ASSERT_EQ(h.w().PllInv.PllSt, 3.0f);
    ASSERT_EQ(h.w().PllInv.PhsSeq, c.seq);
    const QtxInvAmpWork a = inv_amp(h);
    EXPECT_NEAR(a.AmpInv_PsDQ[0], ipk * std::cos(c.psi - c.phi), 5e-3 * ipk);
    EXPECT_NEAR(a.AmpInv_PsDQ[1], ipk * std::sin(c.psi - c.phi), 5e-3 * ipk);
    EXPECT_NEAR(std::hypot(a.AmpInv_NsDQ[0], a.AmpInv_NsDQ[1]), 0.0, 5e-3 * ipk);
    // Without the transformer model the grid side is the inverter side, the
    // ratio exactly 1 and the magnitude the loop's.
    EXPECT_EQ(h.w().AmpGri_PsDQ[0], a.AmpInv_PsDQ[0]);
    EXPECT_EQ(a.VolGri_Ratio, 1.0f);
    EXPECT_EQ(a.PllInvOut.VolMag, h.w().PllInv.VolMag);
    EXPECT_FLOAT_EQ(a.PllInvOut.VolMagNom, h.w().PllInv.VolMag / h.b()->par.VolRtgPk);
    EXPECT_EQ(qtx_rec_get<QtxFastSnapshot>(h.b()).PllInvOut.AngPsRad, a.PllInvOut.AngPsRad);
    // The bridge filters follow the fundamental: a small residual.
    EXPECT_LT(std::hypot(a.AmpRes_AB[0], a.AmpRes_AB[1]), 5e-3 * ipk);
    EXPECT_NEAR(a.BrgAmp_Fund[1][0], a.BrgAmp_Raw[1][0], 0.02 * ipk / 3.0);
  }
}

// Edge values: the damping gain's ends, the magnitude clamp, the auxiliary
// current's voltage floor of 200 V, the disable's outputs.
TEST(QtxFastTask, CurrentProcessingEdgeValues) {
  struct Case {
    float kdmp;
    double v;  // line-to-line rms at both points
  } cases[] = {{0.0f, 400.0}, {1.0f, 400.0}, {0.6f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kdmp);
    Harness h;
    h.b()->par.ActDmp_Kdmp = c.kdmp;
    QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(h.b());
    hb.Aux_AmpNum = 666.6667f * 30.0f;  // 30 kW of auxiliary power
    qtx_rec_put(h.b(), hb);
    for (long k = 0; k < 40000; ++k) {
      const double th = 2 * kPi * 50.0 * k * kTs;
      h.grid(c.v, th);
      h.grid(c.v, th, 1, 20);
      const QtxFastWork before = h.w();
      h.step();
      const QtxFastWork w = h.w();
      const float x = w.PllInv.VolPsDQ[1], f = before.ActDmp_VolPsFil[1];
      if (k > 0 && k % 997 == 0) {
        ASSERT_FLOAT_EQ(w.ActDmp_VolPsDQ[1], c.kdmp == 0.0f ? x : (c.kdmp == 1.0f ? f : x - c.kdmp * (x - f))) << k;
      }
    }
    const QtxFastWork w = h.w();
    const QtxInvAmpWork a = inv_amp(h);
    // The grid-point magnitude (1 V at zero voltage) floored at 200 V.
    const double vm = std::max(200.0, static_cast<double>(h.pub().VolMag));
    EXPECT_NEAR(w.AmpInv_AuxFil, 666.6667 * 30.0 / vm, 2e-3 * 666.6667 * 30.0 / vm);
    EXPECT_FLOAT_EQ(a.AmpInv_PsDQ[0], w.AmpInv_PsFil[0] - w.AmpInv_AuxFil);
    EXPECT_EQ(a.PllInvOut.VolMag, std::clamp(w.PllInv.VolMag, 1.0f, 1e6f));
  }
  // Disabled after running: the record and the published currents zero,
  // the ratio 1, the damped voltages kept.
  Harness h;
  for (long k = 0; k < 3000; ++k) both(h, 2 * kPi * 50.0 * k * kTs);
  QtxFastWork w = h.w();
  const float damped = w.ActDmp_VolPsDQ[0];
  w.In.InvCtl_RunFlg = 0;
  qtx_rec_put(h.b(), w);
  both(h, 0.0);
  const QtxInvAmpWork a = inv_amp(h);
  EXPECT_EQ(a.PllInvOut.VolMag, 0.0f);
  EXPECT_EQ(a.AmpInv_PsDQPub[0], 0.0f);
  EXPECT_EQ(h.w().AmpGri_PsDQ[1], 0.0f);
  EXPECT_EQ(a.VolGri_Ratio, 1.0f);
  EXPECT_EQ(h.w().ActDmp_VolPsDQ[0], damped);
}

// The vector-length ramp's limits by the control parameter set: 0..3 their
// sets, any other value set 4 (both 0 with the default gradient 0).
TEST(QtxFastTask, ControlSetSelectsTheVectorLengthRampLimits) {
  struct Case {
    uint16_t sel;
    int set;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sel);
    Harness h;
    QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(h.b());
    hb.CtlSetSel = c.sel;
    hb.VecLenRiseEnaSet[4] = 0;
    qtx_rec_put(h.b(), hb);
    h.step();
    const QtxFastWork w = h.w();
    EXPECT_EQ(w.VecLenRiseLim, hb.VecLenRiseLimSet[c.set]);
    EXPECT_EQ(w.VecLenFallLim, hb.VecLenFallLimSet[c.set]);
    EXPECT_EQ(w.VecLenRiseEna, c.set == 4 ? 0 : 1);
    EXPECT_EQ(w.VecLenFallEna, 1);
    if (c.set == 4) {
      EXPECT_EQ(w.VecLenRiseLim, 0.0f);
    }
  }
}

// ------------------------------------------------ restored-state check ---
TEST(QtxFastTask, RestoreCheckResetsRingIndicesChartsAndTheSelector) {
  Harness h;
  run_to_lock(h, 50.0, 0.0, 1, 1200);
  QtxFastWork w = h.w();
  w.GriMonPll.Pll_ErrAbsIdx = 75;
  w.GriMonPll.Pll_ChartWord = qtx_pll_word(0, 0, 3, true);
  w.InvPll.Pll_ErrAbsIdx = -1;
  qtx_rec_put(h.b(), w);
  qtx_work_put<uint8_t>(h.b(), kW_SyncSrcSel, 7);
  QtxFastSyncWork y = h.y();
  y.Nsp_ChartTop = 3;
  y.Nsp_ChartSub = 5;
  y.Nsp_WinDone = 1;
  y.Nsp_WinSt = 9;
  qtx_rec_put(h.b(), y);
  Console con;
  QTX_RestoreCheckFast(h.b());
  EXPECT_NE(con.text.find("Restored state out of range: Pll_ErrAbsIdx 75, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Pll_ChartTop 0, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Pll_ErrAbsIdx -1, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: SyncSrcSel 7, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Nsp_ChartTop 3, reset\n"), std::string::npos);
  EXPECT_NE(con.text.find("Restored state out of range: Nsp_WinSt 9, reset\n"), std::string::npos);
  EXPECT_EQ(h.y().Nsp_ChartTop, 0);
  EXPECT_EQ(h.y().Nsp_WinDone, 0);
  w = h.w();
  EXPECT_EQ(w.GriMonPll.Pll_ErrAbsIdx, 0);
  EXPECT_EQ(w.GriMonPll.Pll_ChartWord, 0u);
  EXPECT_EQ(qtx_work_get<uint8_t>(h.b(), kW_SyncSrcSel), 0xFF);
  // A good block logs nothing.
  Console con2;
  QTX_RestoreCheckFast(h.b());
  EXPECT_EQ(con2.text, "");
  // The loop starts again from Off and locks.
  const LockRun r = run_to_lock(h, 50.0, 0.0, 1, 6000);
  EXPECT_GT(r.locked_at, 0);
}

// ------------------------------------------- grid-forming current limit ---
// A set-up block's step copies for direct calls of one section.
// The current limitation on a direct call: every flag on, the currents'
// filter held (kAmp 0) so that the controllers see constant errors, the
// voltage filter at 1 (u follows V one step late).
struct LimRig : SectionRig {
  LimRig() {
    s.h.OvAmp_GfmAct = 1;
    s.h.CtlSetSel = 0;
    s.h.GriForm_AcCtl_AmpLimEna = 1;
    QtxGriFormLimIn& in = s.glIn;
    in.GriForm_AmpMax = 1000.0f;
    in.OvAmp_LimFil = 0.8f;
    in.OvAmp_AmpPsDMaxNomOut = 0.9f;
    in.OvAmp_AmpPsQMaxNomOut = 0.7f;
    in.IbW = 900.0f;
    in.IbVar = 600.0f;
    in.IbVa = 1000.0f;
    in.kAmp = 0.0f;
    in.kVol = 1.0f;
    in.kLim = 0.25f;
    in.kpD = 0.5f;
    in.kiD = 0.01f;
    in.awD = 1.0f / (0.5f + 0.01f);
    in.ClampD = 50.0f;
    in.ClampQ = 40.0f;
    in.ClampI2D = 0.2f;
    in.ClampI2Q = 0.2f;
    s.a.PllInvOut.VolMagNom = 1.0f;
  }
  void currents(float d, float q, float dn, float qn) {
    s.w.AmpGri_PsDQ[0] = d, s.w.AmpGri_PsDQ[1] = q, s.w.AmpGri_NsDQ[0] = dn, s.w.AmpGri_NsDQ[1] = qn;
  }
  void step() { QTX_GriFormCurLim(s); }
};

// The limits of both sequences by the priority rules, against their
// closed forms over a table of currents (first step: unfiltered currents,
// u = 1).
TEST(QtxFastTask, CurrentLimitsFollowThePriorityRules) {
  struct Case {
    float d, q, dn, qn;
    uint8_t rel, va, ov;
  } cases[] = {
      {500, 200, 30, -40, 0, 0, 0}, {500, 200, 30, -40, 0, 1, 0}, {500, 200, 30, -40, 1, 0, 0},
      {500, 200, 30, -40, 1, 1, 1}, {-700, 650, 0, 0, 0, 0, 1},   {-700, 650, 0, 0, 1, 0, 1},
      {0, 0, 0, 0, 0, 1, 0},        {100, -900, 600, 800, 0, 0, 0},  // 1.01 |I-| above Itot: A = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " " << c.q << " rel " << int(c.rel) << " va " << int(c.va));
    LimRig r;
    r.s.h.GriForm_PriModRel = c.rel;
    r.s.h.GriForm_PriModVa = c.va;
    r.s.h.OvAmp_AcCtlAct = c.ov;
    r.currents(c.d, c.q, c.dn, c.qn);
    r.step();
    const double LT = c.ov ? 0.8 : 1, LD = c.ov ? 0.9 : 1, LQ = c.ov ? 0.7 : 1;
    const double DV = LD * 900, QV = LQ * 600, It = LT * 1000;
    const double ip = std::hypot(c.d, c.q), in = std::hypot(c.dn, c.qn);
    const double A = std::max(It - 1.01 * in, 0.0), rr = A / std::max(ip, 1e-4);
    const double Qs = rr * std::max(std::fabs(double(c.q)), 1e-4), Qc = std::min(Qs, QV);
    double pd, pq;
    if (c.rel) {
      pd = std::min(rr * std::max(std::fabs(double(c.d)), 1e-4) + std::max(Qs - Qc, 0.0), DV), pq = Qc;
    } else if (c.va) {
      pd = std::min(A, DV), pq = std::min(std::sqrt(std::max(A * A - 1.0201 * c.d * c.d, 0.0)), QV);
    } else {
      pd = std::min(std::sqrt(std::max(A * A - 1.0201 * c.q * c.q, 0.0)), DV), pq = std::min(A, QV);
    }
    const double N = std::max(It - 0.5 * ip, 0.0);
    const double nq = std::sqrt(std::max(N * N - 1.1025 * c.qn * c.qn, 0.0));
    const double nd = std::sqrt(std::max(N * N - 1.1025 * c.dn * c.dn, 0.0));
    const bool vaOnly = !c.rel && c.va;
    const QtxGriFormLimWork& g = r.s.gl;
    EXPECT_NEAR(g.AmpPsDLim, pd, 1e-5 * std::max(pd, 1.0));
    EXPECT_NEAR(g.AmpPsQLim, pq, 1e-5 * std::max(pq, 1.0));
    EXPECT_NEAR(g.AmpNsDLim, vaOnly ? N : nq, 1e-5 * std::max(N, 1.0));
    EXPECT_NEAR(g.AmpNsQLim, vaOnly ? nd : N, 1e-5 * std::max(N, 1.0));
    if (A == 0.0) {
      EXPECT_EQ(g.AmpPsDLim, 0.0f);
      EXPECT_EQ(g.AmpPsQLim, 0.0f);
    }
    EXPECT_EQ(r.s.w.GriForm_DLimAtVol, g.AmpPsDLim == float(DV));
    // The power-limit filters publish their start value first.
    EXPECT_EQ(r.s.w.GriForm_PLimFil, 1.0f);
    r.step();
    EXPECT_NEAR(r.s.w.GriForm_PLimFil, 1.0 + 0.25 * (pd / 1000.0 - 1.0), 1e-6);
  }
}

// The voltage-dependent limit: below the floor the floor holds; a voltage
// of 0 with a floor of 0 gives a large but finite limit.
TEST(QtxFastTask, VoltageLimitHoldsAtItsFloorAndStaysFiniteAtZero) {
  struct Case {
    float v, floor, dv;
  } cases[] = {{0.5f, 1.0f, 900.0f}, {0.5f, 0.25f, 1800.0f}, {0.0f, 0.0f, 900.0f / 1e-9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    LimRig r;
    r.h.b()->par.GriForm_AcCtl_AmpDLim_VolPsNomLim = c.floor;
    r.s.glIn.GriForm_AmpMax = 1e15f;
    r.s.a.PllInvOut.VolMagNom = c.v;
    r.currents(100, 0, 0, 0);
    r.step();  // u = 1 on the first step, then V
    r.step();
    EXPECT_TRUE(std::isfinite(r.s.gl.AmpPsDLim));
    EXPECT_NEAR(r.s.gl.AmpPsDLim, c.dv, 1e-6 * c.dv);
    EXPECT_EQ(r.s.w.GriForm_DLimAtVol, 1);
  }
}

// A negative-sequence current above its limit: the upper branch is a PI
// on the constant error (its discrete formula, clamped to [-ClampQ, 0]),
// the lower branch stays 0; the Q correction is negated.
TEST(QtxFastTask, NegativeSequenceLimitControllerMatchesItsDiscreteFormula) {
  LimRig r;
  r.s.glIn.GriForm_AmpMax = 300.0f;
  r.currents(0, 0, 0, 320);  // qn above N = 300
  float I = 0;
  const float kp = 0.5f, ki = 0.01f, aw = r.s.glIn.awD, C = 40.0f;
  bool clamped = false;
  for (int n = 0; n < 3000; ++n) {
    r.step();
    const float e = r.s.gl.AmpNsQLim - 320.0f;
    const float v = kp * e + I, w = std::clamp(v, -C, 0.0f);
    I = I + ki * (e - (v - w) * aw);
    if (n < 3) {
      ASSERT_NEAR(w, -kp * 20.0f - n * ki * 20.0f, 1e-6f);  // u_n = kp e + n ki e
    }
    ASSERT_NEAR(r.s.w.GriForm_AmpNsQCor, -w, 1e-6 * std::max(std::fabs(w), 1.0f)) << n;
    clamped = clamped || w == -C;
  }
  EXPECT_TRUE(clamped);
  EXPECT_EQ(r.s.w.GriForm_AmpNsQCor, 40.0f);
  EXPECT_EQ(r.s.w.GriForm_AmpNsDCor, 0.0f);
}

// A current inside its band: no excess, no proportional term, and an
// output that only decays; leaving the block zeroes the terms and flags,
// sets the power limits to 1 and keeps the limits. CtlSetSel 4 leaves it
// as a cleared grid-forming flag does.
TEST(QtxFastTask, CurrentInsideItsBandAndTheDisablePath) {
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    LimRig r;
    r.currents(1200, 0, 0, 0);  // above the D limit: the controller acts
    for (int n = 0; n < 600; ++n) r.step();
    EXPECT_EQ(r.s.w.GriForm_DLimAct, 1);
    EXPECT_LT(r.s.gl.DLimOut, -0.5f);
    r.s.gl.AmpFil[0] = 100.0f;  // back inside its band
    float prev = std::fabs(r.s.gl.DLimOut);
    for (int n = 0; n < 600; ++n) {
      r.step();
      EXPECT_EQ(r.s.gl.DLimP, 0.0f);
      EXPECT_LE(std::fabs(r.s.gl.DLimOut), prev);
      prev = std::fabs(r.s.gl.DLimOut);
    }
    const float lim = r.s.gl.AmpPsDLim;
    if (how == 0) r.s.h.OvAmp_GfmAct = 0;
    else r.s.h.CtlSetSel = 4;
    r.step();
    EXPECT_EQ(r.s.gl.DLimOut, 0.0f);
    EXPECT_EQ(r.s.gl.DLimI, 0.0f);
    EXPECT_EQ(r.s.w.GriForm_DLimAct, 0);
    EXPECT_EQ(r.s.w.GriForm_PLimFil, 1.0f);
    EXPECT_EQ(r.s.w.GriForm_QLimFil, 1.0f);
    EXPECT_EQ(r.s.gl.AmpPsDLim, lim);
    EXPECT_EQ(r.s.gl.Ran, 0);
  }
}

// ------------------------------------------- alpha-beta enable, freeze ---
// The turn-off delay chart: 0 on its first call whatever the input, the
// rise on the next call that sees the input, the fall delay calls after the
// first clear (a delay of 0 as 1), a new rise during the hold.
TEST(QtxFastTask, OffDelayRisesFromItsSecondCallAndFallsAfterTheDelay) {
  for (uint16_t delay : {uint16_t(0), uint16_t(1), uint16_t(5), uint16_t(60)}) {
    SCOPED_TRACE(delay);
    QtxOffDelayChart c;
    QTX_OffDelay_Init(&c);
    uint8_t out = 7;
    QTX_OffDelay(delay, 1, &out, &c);
    EXPECT_EQ(out, 0);
    QTX_OffDelay(delay, 1, &out, &c);
    EXPECT_EQ(out, 1);
    QTX_OffDelay(delay, 0, &out, &c);  // the first clear
    const int fall = std::max<int>(delay, 1);
    for (int k = 1; k < fall; ++k) {
      QTX_OffDelay(delay, 0, &out, &c);
      ASSERT_EQ(out, 1) << k;
    }
    QTX_OffDelay(delay, 0, &out, &c);
    EXPECT_EQ(out, 0);
    // During a hold a set input holds the output up.
    QTX_OffDelay(delay, 1, &out, &c);
    QTX_OffDelay(delay, 0, &out, &c);
    QTX_OffDelay(delay, 1, &out, &c);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(c.Word & 3u, 3u);
  }
}

// The block through full steps; the test makes the end-of-step copies of
// the enable and the trigger word.
struct AbRig {
  Harness h;
  void set(uint8_t frt, uint16_t trg, float ki) {
    QtxFastWork w = h.w();
    w.In.Frt_ActOut = frt;
    w.In.AcCtl_DQFrzTrgWord = trg;
    qtx_rec_put(h.b(), w);
    QtxTask3Gains g = qtx_rec_get<QtxTask3Gains>(h.b());
    g.AcCtl_AmpDQGain[1] = ki;
    qtx_rec_put(h.b(), g);
  }
  void step() { h.step(); }
  QtxAbEnaWork ab() { return qtx_rec_get<QtxAbEnaWork>(h.b()); }
};

// With the defaults and the enable 1 the alpha-beta control follows the
// sampled ride-through flag and goes off on the 60th step after the first
// step that samples it clear; each change freezes the integral gain for 240
// steps, a change of the trigger word for 600; the enable at its default 2
// never turns the control on.
TEST(QtxFastTask, AlphaBetaControlFollowsTheDelayedRideThroughFlag) {
  AbRig r;
  r.h.b()->par.AcCtl_AmpABCtlEna = 1;
  r.set(1, 0, 0.003f);
  int on_at = -1, off_at = -1, clear_at = -1, thaw_at = -1, first_sample = -1, sample_after = -1;
  for (int n = 1; n <= 1200; ++n) {
    if (n == 600) r.set(0, 0, 0.003f);
    r.step();
    if (first_sample < 0 && r.h.rate(0) == 1) first_sample = n;
    if (sample_after < 0 && n >= 600 && r.h.rate(0) == 1) sample_after = n;
    const QtxAbEnaWork ab = r.ab();
    const QtxFastWork w = r.h.w();
    if (on_at < 0 && ab.AcCtl_AmpABCtlAct) on_at = n;
    if (on_at > 0 && thaw_at < 0 && w.AcCtl_AmpDQKiEff == 0.003f) thaw_at = n;
    if (clear_at < 0 && n >= 600 && w.AcCtl_AmpABFrtIn == 0) clear_at = n;
    if (on_at > 0 && off_at < 0 && !ab.AcCtl_AmpABCtlAct) off_at = n;
    if (on_at > 0 && ab.AcCtl_AmpABCtlAct && n < thaw_at) {
      EXPECT_EQ(ab.AcCtl_AmpABDQFrz, 1);
    }
  }
  // The flag is sampled on the steps where RateCnt1 reads 1 (the set-up's
  // call ran the charts' first call); the freeze falls 240 steps after the
  // step that follows the change.
  EXPECT_EQ(on_at, first_sample);
  EXPECT_EQ(thaw_at, on_at + 1 + 240);
  EXPECT_EQ(clear_at, sample_after);
  EXPECT_EQ(off_at, clear_at + 60);

  // A change of the trigger word freezes for 600 steps while the control is on.
  AbRig t;
  t.h.b()->par.AcCtl_AmpABCtlEna = 1;
  qtx_static_put<uint16_t>(kSt_AcCtl_AmpABCtlFrt, 0);
  t.set(0, 0, 0.002f);
  for (int n = 0; n < 300; ++n) t.step();
  EXPECT_EQ(t.h.w().AcCtl_AmpDQKiEff, 0.002f);  // the change at the first call only activated the chart
  t.set(0, 5, 0.002f);
  int frz = 0;
  for (int n = 0; n < 1200; ++n) {
    t.step();
    frz += t.ab().AcCtl_AmpABDQFrz;
  }
  EXPECT_GE(frz, 600);
  EXPECT_LE(frz, 606);
  EXPECT_EQ(t.h.w().AcCtl_AmpDQKiEff, 0.002f);
  qtx_static_put<uint16_t>(kSt_AcCtl_AmpABCtlFrt, 1);

  AbRig d;  // the default enable 2
  d.set(1, 0, 0.003f);
  for (int n = 0; n < 100; ++n) d.step();
  EXPECT_EQ(d.ab().AcCtl_AmpABCtlAct, 0);
  EXPECT_EQ(d.h.w().AcCtl_AmpDQKiEff, 0.003f);
}

// ------------------------------------------------- vector-length control ---
struct VecRig : SectionRig {
  VecRig() {
    s.vl = qtx_rec_get<QtxVecLenWork>(h.b());
    s.w.In.Dcs_LimEnaA = 1;
    s.vlIn.Kp = 2.0f;
    s.vlIn.Ki = 0.05f;
    s.vlIn.Kaw = 1.0f / (2.0f + 0.05f);
    s.vlIn.DcCtl_DclVolSpt = 900.0f;
    s.vlIn.DcCtl_DclVolMinSpt = 850.0f;
    s.y.DcVol = 880.0f;
    h.b()->par.DcCtl_VecLenSpt = 1.0f;
  }
  void step() { QTX_VecLenCtlStep(s); }
};

// The vector-length PI against its discrete formula: a fifth of the
// integral gain below the setpoint, the clamp [-700, 0.001] passing
// exactly, then the integrator resting at L + ki e.
TEST(QtxFastTask, VectorLengthControllerMatchesItsDiscreteFormula) {
  struct Case {
    float act, lim, kiUsed;
  } cases[] = {{0.98f, 0.001f, 0.01f}, {1.5f, -700.0f, 0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.act);
    VecRig r;
    if (c.lim < 0) r.s.vlIn.Kp = 0.0f, r.s.vlIn.Ki = 5.0f, r.s.vlIn.Kaw = 0.2f;
    const float kp = r.s.vlIn.Kp, ki = c.lim < 0 ? 5.0f : c.kiUsed;
    r.s.w.DcCtl_VecLenAct = c.act;
    const float e = 1.0f - c.act;
    float I = 0.0f;
    int n = 0;
    for (; n < 200000; ++n) {
      r.step();
      const float u = kp * e + I, w = std::clamp(u, -700.0f, 0.001f);
      if (w == u) {
        ASSERT_NEAR(r.s.vl.DcCtl_VecLenCor, kp * e + n * ki * e, 1e-6 * std::max(1.0f, std::fabs(u)));
      }
      ASSERT_NEAR(r.s.vl.DcCtl_VecLenCor, w, 1e-6 * std::max(1.0f, std::fabs(w))) << n;
      I = I + ki * (e - (u - w) * r.s.vlIn.Kaw);
      if (w == c.lim && n > 5 && std::fabs(r.s.w.DcCtl_VecLenInt - (c.lim + r.s.vlIn.Ki * e)) < 1e-4f) break;
    }
    EXPECT_LT(n, 200000);
    EXPECT_EQ(r.s.vl.DcCtl_VecLenCor, c.lim);
    EXPECT_EQ(r.s.w.DcCtl_VecLenCtlAct, c.lim < 0);
    // Outside mode 5 the lower reference is the setpoint (held while the
    // correction acts) minus the correction.
    EXPECT_EQ(r.s.w.DcCtl_DclVolRefMin, 900.0f - c.lim);
    EXPECT_EQ(r.s.w.DcCtl_DclVolLo, 850.0f);
  }
}

// Mode 5: the band chart starts in state 4, needs ten steps on the far side
// of the band before its one-step hold bit, then rests in state 1; while
// the correction acts and the hold is clear the sum holds its last value.
// With the reactive mode 0 its output stays 0.
TEST(QtxFastTask, ModeFiveBandChartHoldsAfterTenSteps) {
  VecRig r;
  r.s.w.In.GriMng_DcMod = 5;
  r.s.w.DcCtl_VecLenAct = 1.2f;  // above the setpoint: the correction falls below 0
  std::vector<int> states, holds;
  for (int n = 0; n < 16; ++n) {
    r.step();
    states.push_back(r.s.vl.BandChart & 7);
    holds.push_back((r.s.vl.BandChart >> 4) & 1);
  }
  const std::vector<int> want_states = {4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1, 1, 1, 1};
  EXPECT_EQ(states, want_states);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(holds[n], n == 11 ? 1 : 0) << n;
  EXPECT_EQ(r.s.w.DcCtl_DclVolRefMin, 900.0f);
  EXPECT_EQ(r.s.vl.DcCtl_VArLimOut, 0.0f);
  EXPECT_EQ(r.s.w.DcCtl_VArOut, 0.0f);
  EXPECT_EQ(qtx_work_get<uint8_t>(r.h.b(), kW_DcCtl_DcMod5Prev), 0);
}

// ----------------------------------------------------- DC band limiters ---
// The two bands over a table: inside both no excess and no proportional
// term; a voltage above its maximum a negative excess that the negated
// gains turn into a positive proportional term; a current below its minimum
// a positive one; every branch within C. Clearing the enable zeroes the
// outputs and flags.
TEST(QtxFastTask, DcBandLimitersByBand) {
  struct Case {
    float amp, vol, wantP;  // wantP: the proportional term's closed form
    uint8_t ampLo, ampHi, volHi, volLo;
  } cases[] = {
      {50, 850, 0.0f, 0, 0, 0, 0},
      {50, 960, -(-2.0f) * 10.0f, 0, 0, 1, 0},  // kpU (-2) times ex_U (-10)
      {-20, 850, 0.5f * 10.0f, 1, 0, 0, 0},     // kpI times ex_I (m - x = 10)
      {130, 700, 0.5f * -30.0f + -2.0f * 100.0f, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amp << " A " << c.vol << " V");
    Harness h;
    QtxFastStep s{h.b()};
    s.b = h.b();
    s.w = h.w();
    s.w.DcCtl_DclVolLo = 800.0f;
    s.y.DcVol = c.vol;
    QtxDcBandIn& in = s.dbIn;
    in.DcCtl_DclVolLimEna = 1;
    in.Dcs_DcAmpMinM5 = -10.0f, in.Dcs_DcAmpMaxM5 = 100.0f, in.Dcs_DclVolMaxSpt = 950.0f;
    qtx_ext_field_put(h.b()->T2Ext, offsetof(QtxTask2Ext, ToT0) + offsetof(QtxT2ToT0, DcAmpT0), c.amp);
    in.KpI = 0.5f, in.KiI = 0.02f, in.AwI = 1.0f / 0.52f, in.K2I = 0.001f, in.GI = 3.0f;
    in.KpU = -2.0f, in.KiU = -0.05f, in.AwU = -1.0f / 2.05f, in.K2U = 0.001f, in.GU = 3.0f;
    in.C = 60.0f, in.R = 0.05f;
    float prevOut = 0.0f;
    for (int n = 0; n < 3000; ++n) {
      QTX_GriFormDcBand(s);
      ASSERT_NEAR(s.w.GriForm_DcLimP, c.wantP, 1e-4f);
      ASSERT_LE(std::fabs(s.w.GriForm_DcLimOut), 2 * in.C);  // one branch of each band at most C
      ASSERT_TRUE(std::isfinite(s.w.GriForm_DcLimI));
      if (c.wantP == 0.0f) {
        ASSERT_EQ(s.w.GriForm_DcLimOut, 0.0f);
      }
      prevOut = s.w.GriForm_DcLimOut;
    }
    EXPECT_EQ(s.w.GriForm_DcAmpLimLoAct, c.ampLo);
    EXPECT_EQ(s.w.GriForm_DcAmpLimHiAct, c.ampHi);
    EXPECT_EQ(s.w.GriForm_DcVolLimHiAct, c.volHi);
    EXPECT_EQ(s.w.GriForm_DcVolLimLoAct, c.volLo);
    if (c.wantP != 0.0f) {
      EXPECT_NE(prevOut, 0.0f);
    }
    in.DcCtl_DclVolLimEna = 0;
    QTX_GriFormDcBand(s);
    EXPECT_EQ(s.w.GriForm_DcLimP, 0.0f);
    EXPECT_EQ(s.w.GriForm_DcLimOut, 0.0f);
    EXPECT_EQ(s.w.GriForm_DcVolLimHiAct + s.w.GriForm_DcAmpLimLoAct, 0);
    EXPECT_EQ(s.db.Ran, 0);
  }
}

// ------------------------------------------ DC-link notch, d setpoint ---
// The notch on DC plus a sine at the resonator's resonance (2 asin(w/2) per
// step): the ripple leaves, the DC stays; with the enable at anything but 1
// the output is the DC-link voltage itself.
TEST(QtxFastTask, NotchRemovesASineAtResonanceAndKeepsTheDc) {
  for (int32_t ena : {1, 2}) {
    SCOPED_TRACE(ena);
    Harness h;
    QtxFastStep s{h.b()};
    s.b = h.b();
    s.w = h.w();
    s.w.DcCtl_DclNotchEna = ena;
    // Task 3's filter round the centre frequency, here 100 Hz.
    QtxT3DcCoef k = qtx_t3coef_get<QtxT3DcCoef>(h.b(), offsetof(QtxTask3CoefExt, Dc));
    k.Dcs_HzFilTs = kTs, k.Dcs_HzFilFrq = 100.0f, k.Dcs_HzFilCoef = 0.05f, k.Dcs_HzFilIni = 0.0f;
    qtx_t3coef_put(h.b(), offsetof(QtxTask3CoefExt, Dc), k);
    const double wr = double(kTs) * 100.0 * 6.2831855;
    const double th = 2.0 * std::asin(wr / 2.0);
    double maxDev = 0, sum = 0;
    const int N = 60000;
    for (int n = 0; n < N; ++n) {
      s.y.DcVol = static_cast<float>(800.0 + 20.0 * std::sin(th * n));
      QTX_DclNotchStep(s);
      if (ena == 2) {
        ASSERT_EQ(s.w.DcCtl_DclVolNotch, s.y.DcVol);
      }
      if (n >= N - 6000) {
        maxDev = std::max(maxDev, std::fabs(s.w.DcCtl_DclVolNotch - 800.0));
        sum += s.w.DcCtl_DclVolNotch;
      }
    }
    if (ena == 1) {
      EXPECT_LT(maxDev, 0.2);  // 1 % of the ripple's amplitude
      EXPECT_NEAR(sum / 6000.0, 800.0, 0.01);
      s.w.DcCtl_DclNotchEna = 2;  // leaving: the ripple estimate goes to 0
      QTX_DclNotchStep(s);
      EXPECT_EQ(s.w.DcCtl_DclRipple, 0.0f);
      EXPECT_EQ(s.w.DcCtl_DclVolNotch, s.y.DcVol);
    }
  }
}

// The d setpoint filter: y_n = x + (y0 - x)(1 - k)^n with the state before
// the update as the output, the first output the unfiltered setpoint; off
// it passes the setpoint and later resumes from its old state.
TEST(QtxFastTask, DSetpointFilterLagsByOneStepPlusTheFilter) {
  Harness h;
  QtxFastStep s{h.b()};
  s.b = h.b();
  s.w = h.w();
  s.w.In.AcCtl_AmpDSptFilEna = 1;
  s.w.In.AcCtl_HiDynAct = 1;
  const float k = 0.01f;
  s.w.In.AcCtl_AmpDSptFilCoef = k;
  s.w.In.AcCtl_AmpDSptIn = -200.0f;
  QTX_DclNotchStep(s);
  EXPECT_EQ(s.w.AcCtl_AmpDSptAct, -200.0f);
  EXPECT_EQ(s.w.AcCtl_AmpDSptAbs, 200.0f);
  s.w.In.AcCtl_AmpDSptIn = 300.0f;
  for (int n = 0; n < 500; ++n) {
    QTX_DclNotchStep(s);
    const double want = 300.0 + (-200.0 - 300.0) * std::pow(1.0 - k, n);
    ASSERT_NEAR(s.w.AcCtl_AmpDSptAct, want, 1e-6 * 500) << n;
  }
  const float held = s.w.AcCtl_AmpDSptFilSt;
  s.w.In.AcCtl_HiDynAct = 0;
  QTX_DclNotchStep(s);
  EXPECT_EQ(s.w.AcCtl_AmpDSptAct, 300.0f);
  s.w.In.AcCtl_HiDynAct = 1;
  QTX_DclNotchStep(s);
  EXPECT_EQ(s.w.AcCtl_AmpDSptAct, held);
}

// Seeded random inputs through the limitation, the vector-length block and
// the DC bands: no NaN or inf, and every clamp holds.
TEST(QtxFastTask, RandomInputsKeepEveryClampAndStayFinite) {
  LimRig r;
  QtxFastStep& s = r.s;
  s.w.In.Dcs_LimEnaA = 1;
  s.vlIn.Kp = 2.0f, s.vlIn.Ki = 0.05f, s.vlIn.Kaw = 1.0f / 2.05f;
  QtxDcBandIn& in = s.dbIn;
  in.DcCtl_DclVolLimEna = 1;
  in.KpI = 0.5f, in.KiI = 0.02f, in.AwI = 1.0f / 0.52f, in.K2I = 0.01f, in.GI = 3.0f;
  in.KpU = -2.0f, in.KiU = -0.05f, in.AwU = -1.0f / 2.05f, in.K2U = 0.01f, in.GU = 3.0f;
  in.C = 60.0f, in.R = 0.05f;
  s.glIn.kAmp = 0.3f;
  s.glIn.kVol = 0.1f;
  uint32_t x = 12345u;
  auto rnd = [&x](float lo, float hi) {
    x = x * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
  };
  for (int n = 0; n < 1000000; ++n) {
    if (n % 50 == 0) {
      r.currents(rnd(-3000, 3000), rnd(-3000, 3000), rnd(-800, 800), rnd(-800, 800));
      s.a.PllInvOut.VolMagNom = rnd(0.0f, 1.5f);
      s.w.DcCtl_VecLenAct = rnd(0.0f, 2.0f);
      s.w.In.GriMng_DcMod = n % 400 < 200 ? 5 : 1;
      s.y.DcVol = rnd(500, 1200);
      qtx_ext_field_put(s.b->T2Ext, offsetof(QtxTask2Ext, ToT0) + offsetof(QtxT2ToT0, DcAmpT0), rnd(-300, 300));
      in.Dcs_DcAmpMinM5 = rnd(-200, 0), in.Dcs_DcAmpMaxM5 = rnd(0, 200), in.Dcs_DclVolMaxSpt = rnd(900, 1100);
      s.h.GriForm_PriModRel = n % 300 < 100, s.h.GriForm_PriModVa = n % 200 < 100;
    }
    QTX_GriFormCurLim(s);
    QTX_VecLenCtlStep(s);
    QTX_GriFormDcBand(s);
    const float vals[] = {s.gl.DLimOut, s.gl.DLimI, s.gl.QLimOut, s.gl.QLimI, s.w.GriForm_AmpNsDCor,
                          s.w.GriForm_AmpNsQCor, s.w.GriForm_PLimFil, s.vl.DcCtl_VecLenCor, s.w.DcCtl_DclVolLo,
                          s.w.DcCtl_DclVolRefMin, s.w.GriForm_DcLimOut, s.w.GriForm_DcLimI, s.w.GriForm_DcLimP};
    for (float v : vals) ASSERT_TRUE(std::isfinite(v)) << n;
    ASSERT_LE(std::fabs(s.gl.DLimOut), s.glIn.ClampD) << n;  // one branch acts at a time
    ASSERT_LE(std::fabs(s.gl.QLimOut), s.glIn.ClampQ) << n;
    ASSERT_LE(std::fabs(s.w.GriForm_AmpNsDCor), s.glIn.ClampQ) << n;
    ASSERT_TRUE(s.vl.DcCtl_VecLenCor >= -700.0f && s.vl.DcCtl_VecLenCor <= 0.001f) << n;
    ASSERT_LE(std::fabs(s.w.GriForm_DcLimOut), 2 * in.C) << n;
  }
}

// ------------------------------------------------ dq voltage controller ---
struct VolDQRig {
  Harness h;
  QtxFastStep s{h.b()};
  explicit VolDQRig(int32_t mode) {
    s.b = h.b();
    s.w = h.w();
    s.w.In.GriMng_OpMod = mode;
    s.t3g.AcCtl_VolDQGain[0] = 0.3f;
    s.t3g.AcCtl_VolDQGain[1] = 3.1f * kTs;
    s.t3g.AcCtl_VolDQGain[2] = 1.0f / (0.3f + 3.1f * kTs);
    h.b()->par.AcCtl_VolDQOutLim = 50.0f;
    s.t3g.AcCtl_VolDQSptRis = 10.0f * h.b()->par.VolRtgPk * kTs;  // held on the task-3 step
  }
  void step() { QTX_VolDQCtlStep(s); }
};

// At the defaults (kp 0.3, ki 3.1 Ts) on a constant error: u_n = kp e +
// n ki e up to the limit, the limit passing exactly, then the integrator
// resting at L + ki e; a limit of 0 gives zero outputs. Leaving mode 7 for 2
// zeroes the correction once and leaves it at 0.
TEST(QtxFastTask, DqVoltageControllerMatchesItsDiscreteFormula) {
  for (float L : {50.0f, 0.0f}) {
    SCOPED_TRACE(L);
    VolDQRig r(7);
    r.s.b->par.AcCtl_VolDQOutLim = L;
    r.s.w.GriForm_VolPsDSpt = 20.0f;   // e = 20 - 0 on d, -30 on q
    r.s.w.GriForm_VolPsQSpt = -30.0f;
    const float kp = 0.3f, ki = 3.1f * kTs, e[2] = {20.0f, -30.0f};
    bool passed = false;
    float I[2] = {0.0f, 0.0f};  // n ki e, summed in single precision
    for (int n = 0; n < 20000; ++n) {
      r.step();
      for (int k = 0; k < 2; ++k) {
        const float u = kp * e[k] + I[k];
        I[k] = I[k] + ki * e[k];
        if (std::fabs(u) <= L) {
          ASSERT_NEAR(r.s.vd.AcCtl_VolDQCorr[k], u, 1e-6 * std::max(1.0f, std::fabs(u))) << n;
        } else {
          ASSERT_EQ(std::fabs(r.s.vd.AcCtl_VolDQCorr[k]), L) << n;
          passed = true;
          I[k] = 1e30f;  // clamped from here on
        }
      }
    }
    EXPECT_TRUE(passed);
    // The integrator stops where its increment falls below a unit in the
    // last place of its value: that band around the rest point.
    const double band = 1e-6 + std::ldexp(1.0, -18) / (double(ki) * r.s.t3g.AcCtl_VolDQGain[2]);
    EXPECT_NEAR(r.s.w.AcCtl_VolDQCtlInt[0], L + ki * 20.0f, band);
    EXPECT_NEAR(r.s.w.AcCtl_VolDQCtlInt[1], -L - ki * 30.0f, band);
    r.s.w.In.GriMng_OpMod = 2;
    r.s.w.AcCtl_VolDQCtlOut[0] = 5.0f;  // (only the leaving step writes 0)
    r.step();
    EXPECT_EQ(r.s.vd.AcCtl_VolDQCorr[0], 0.0f);
    EXPECT_EQ(r.s.vd.AcCtl_VolDQCorr[1], 0.0f);
    r.step();
    EXPECT_EQ(r.s.vd.AcCtl_VolDQCorr[0], 0.0f);
  }
}

// Mode 4: the measured voltage rises by at most 10 VolRtg Ts per step from
// 0 and falls by any amount; outside mode 4 the damped voltage is the
// feedback and leaving the ramp zeroes it.
TEST(QtxFastTask, ModeFourRampLimitsRisesOnly) {
  VolDQRig r(4);
  const float rise = r.s.t3g.AcCtl_VolDQSptRis;
  r.s.griMon.VolPsDQ[0] = 300.0f;
  r.s.griMon.VolPsDQ[1] = -40.0f;
  for (int n = 1; n <= 10; ++n) {
    r.step();
    EXPECT_NEAR(r.s.vd.AcCtl_VolDQMeas[0], std::min(300.0f, n * rise), 1e-4f * n);
    EXPECT_EQ(r.s.vd.AcCtl_VolDQMeas[1], -40.0f);
  }
  r.s.griMon.VolPsDQ[0] = -500.0f;
  r.step();
  EXPECT_EQ(r.s.vd.AcCtl_VolDQMeas[0], -500.0f);
  r.s.w.In.GriMng_OpMod = 2;
  r.s.w.ActDmp_VolPsDQ[0] = 7.0f;
  r.step();
  EXPECT_EQ(r.s.vd.AcCtl_VolDQMeas[0], 7.0f);
  EXPECT_EQ(r.s.w.VolDQRamp_Out[0], 0.0f);
}

TEST(QtxFastTask, RestoreCheckResetsDelayAndVectorLengthChartsWithStrayBits) {
  Harness h;
  QtxAbEnaWork ab = qtx_rec_get<QtxAbEnaWork>(h.b());
  ab.FrzOut.Word = 0x1Du;
  ab.FrzOut.Cnt = 9;
  ab.FrtDly.Word = 6u;
  qtx_rec_put(h.b(), ab);
  QtxVecLenWork vl = qtx_rec_get<QtxVecLenWork>(h.b());
  vl.BandChart = 0x1C;  // active, hold, state 4: in range
  vl.RampChart = 0x0D;
  qtx_rec_put(h.b(), vl);
  Console con;
  QTX_RestoreCheckFast(h.b());
  EXPECT_EQ(con.text,
            "Restored state out of range: AcCtl_DQFrzOutChart 29, reset\n"
            "Restored state out of range: DcCtl_RefRampChart 13, reset\n");
  EXPECT_EQ(qtx_rec_get<QtxVecLenWork>(h.b()).BandChart, 0x1C);
  EXPECT_EQ(qtx_rec_get<QtxVecLenWork>(h.b()).RampChart, 0);
  ab = qtx_rec_get<QtxAbEnaWork>(h.b());
  EXPECT_EQ(ab.FrzOut.Word, 0u);
  EXPECT_EQ(ab.FrzOut.Cnt, 0);
  EXPECT_EQ(ab.FrtDly.Word, 6u);
}

// Task 2's measured DC currents as the DC-side limits read them: the total,
// the largest and the smallest bridge current.
inline void t2_dc_amp(QtxInstanceBlock* b, float total, float hi, float lo) {
  const std::size_t o = offsetof(QtxTask2Ext, ToT0);
  qtx_ext_field_put<float>(b->T2Ext, o + offsetof(QtxT2ToT0, DcAmpT0), total);
  qtx_ext_field_put<float>(b->T2Ext, o + offsetof(QtxT2ToT0, DcAmpMaxTot), hi);
  qtx_ext_field_put<float>(b->T2Ext, o + offsetof(QtxT2ToT0, DcAmpMinTot), lo);
}

// ------------------------------------------------ dq current control ---
// Direct calls of the current references and the dq current control, in
// mode 5 on task 1's reference pair, with the filter of the rated set
// (X = 2 pi 50 x 48 uH, R 3 mOhm, 8 mOhm at no current).
struct AmpRig : SectionRig {
  float X = 0.015079645f, R = 0.003f, R0 = 0.008f;
  AmpRig() {
    QtxFastHandOver& in = s.w.In;
    in.GriMng_OpMod = 5;
    in.AcCtl_AmpSptSel = 1;
    QtxTask3Gains& g = s.t3g;
    g.AcCtl_AmpDQGain[0] = 0.2f;
    s.w.AcCtl_AmpDQKiEff = 0.06f;
    g.AcCtl_AmpDQGain[2] = 1.0f / (0.2f + 0.06f);
    g.AcCtl_AmpDQGain[3] = 1.0f;
    g.Hw_SfReact = X, g.Hw_SfRisOut = R, g.Hw_SfRisLoAmpOut = R0, g.Hw_SfRisCompOut = 1e-6f;
    g.Hw_SfImpSin = 1.0f, g.Hw_SfImpCos = 0.0f;
    s.b->par.AcCtl_VolCtlLim = 300.0f;
    s.w.AcCtl_AmpNsDQCtlEna = 1;
    g.AcCtl_HiDynKpOut = 0.002f, g.AcCtl_HiDynKiTs = 0.6f * kTs, g.AcCtl_HiDynDifLimOut = 100.0f;
    qtx_pair_put(g.AcCtl_HiDynWaitCnt1Pair, 120);
    qtx_pair_put(g.AcCtl_HiDynWaitCnt2Pair, 600);
    qtx_pair_put(g.AcCtl_HiDynWaitCnt3Pair, 3000);
  }
  void step() {
    QTX_AmpRefStep(s);
    QTX_AmpDQCtlStep(s);
  }
};

// The positive-sequence controller on a constant error: u_n = kp e +
// n ki e up to the limit (a value at the limit passing), then the limit;
// the voltage is the feed-forward R(I) I + jX I plus the outputs, turned
// by the rotation (A, B). R(I) is the low-current resistance at I = 0 and
// approaches R at large currents. Leaving mode 5 zeroes the voltage.
TEST(QtxFastTask, DqCurrentControllerMatchesItsDiscreteFormula) {
  struct Case {
    float id, iq, md, mq, L, ra, rb;
  } cases[] = {
      {1000.0f, 300.0f, 900.0f, 320.0f, 300.0f, 1.0f, 0.0f},   // 90 degrees: Vd gets -uq
      {1000.0f, 300.0f, 900.0f, 320.0f, 30.0f, 0.98f, 0.19f},  // the high-dynamic rotation, limited
      {0.0f, 0.0f, 50.0f, -20.0f, 300.0f, 1.0f, 0.0f},        // no current: R0
      {30000.0f, 0.0f, 29990.0f, 0.0f, 300.0f, 1.0f, 0.0f},   // large current: towards R
      {400.0f, 0.0f, 390.0f, 0.0f, 2.6f, 1.0f, 0.0f},         // u reaches 2.6 exactly on step 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    AmpRig r;
    r.s.b->par.AcCtl_VolCtlLim = c.L;
    r.s.arIn.AcCtl_AmpPsDQSptGm[0] = c.id, r.s.arIn.AcCtl_AmpPsDQSptGm[1] = c.iq;
    r.s.w.AmpGri_PsDQ[0] = c.md, r.s.w.AmpGri_PsDQ[1] = c.mq;
    r.s.t3g.Hw_SfImpSin = c.ra, r.s.t3g.Hw_SfImpCos = c.rb;
    const double ri = (double(r.R0) - r.R) / ((double(c.id) * c.id + double(c.iq) * c.iq) * 1e-6 + 1.0) + r.R;
    const float e[2] = {c.id - c.md, c.iq - c.mq};
    const float kp = 0.2f, ki = 0.06f;
    float I[2] = {0.0f, 0.0f};  // n ki e, summed in single precision
    for (int n = 0; n < 400; ++n) {
      r.step();
      double u[2];
      for (int k = 0; k < 2; ++k) {
        u[k] = std::clamp(double(kp * e[k] + I[k]), double(-c.L), double(c.L));
        I[k] = I[k] + ki * e[k];
      }
      const double vd = ri * c.id - r.X * c.iq - c.ra * u[1] + c.rb * u[0];
      const double vq = r.X * c.id + ri * c.iq + c.ra * u[0] + c.rb * u[1];
      const double tol = 1e-6 * (std::fabs(vd) + std::fabs(vq) + 1.0);
      ASSERT_NEAR(r.s.w.AcCtl_AmpDQCtlOut[0], u[0], 1e-6 * (std::fabs(u[0]) + 1.0)) << n;
      ASSERT_NEAR(r.s.w.AcCtl_AmpDQCtlOut[1], u[1], 1e-6 * (std::fabs(u[1]) + 1.0)) << n;
      ASSERT_NEAR(r.s.w.AcCtl_AmpDQCtlVol[0], vd, tol) << n;
      ASSERT_NEAR(r.s.w.AcCtl_AmpDQCtlVol[1], vq, tol) << n;
    }
    if (c.id == 400.0f) {
      EXPECT_EQ(r.s.w.AcCtl_AmpDQCtlOut[0], 2.6f);
    }
    r.s.w.In.GriMng_OpMod = 4;
    r.step();
    EXPECT_EQ(r.s.w.AcCtl_AmpDQCtlVol[0], 0.0f);
    EXPECT_EQ(r.s.w.AcCtl_AmpDQCtlVol[1], 0.0f);
    EXPECT_EQ(r.s.cc.PsRef[0], 0.0f);
  }
}

// The sequence totals by control mode, 0 to 9: setpoints (1, 2), the
// voltage correction (10, 20), the feedback (100, 200); the negative
// sequence from the limit controllers' outputs through their gain, its
// feedback the damped voltage (the grid loop's in mode 4), its voltage
// controller kp 0.5 in modes 3, 6, 7, its current controller the
// feed-forward alone in mode 5 (gains 0).
TEST(QtxFastTask, SequenceTotalsFollowTheModeTable) {
  for (int32_t mode = 0; mode <= 9; ++mode) {
    SCOPED_TRACE(mode);
    AmpRig r;
    QtxFastStep& s = r.s;
    s.w.In.GriMng_OpMod = mode;
    s.t3g.AcCtl_AmpDQGain[0] = 0.0f, s.w.AcCtl_AmpDQKiEff = 0.0f;
    s.w.AcCtl_VolNsDQCtlEna = 1;
    s.t3g.AcCtl_VolDQGain[0] = 0.5f, s.t3g.AcCtl_VolDQGain[1] = 0.0f, s.b->par.AcCtl_VolDQOutLim = 1000.0f;
    s.w.GriForm_VolPsDSpt = 1.0f, s.w.GriForm_VolPsQSpt = 2.0f;
    s.vd.AcCtl_VolDQCorr[0] = 10.0f, s.vd.AcCtl_VolDQCorr[1] = 20.0f;
    s.vd.AcCtl_VolDQMeas[0] = 100.0f, s.vd.AcCtl_VolDQMeas[1] = 200.0f;
    s.arIn.AcCtl_AmpPsDQSptGm[0] = 1000.0f, s.arIn.AcCtl_AmpPsDQSptGm[1] = 300.0f;
    s.arIn.AcCtl_AmpNsDQSptGm[0] = 50.0f, s.arIn.AcCtl_AmpNsDQSptGm[1] = -40.0f;
    s.w.In.GriForm_VolNsGain = 2.0f;
    s.w.GriForm_AmpNsDCor = 3.0f, s.w.GriForm_AmpNsQCor = -4.0f;  // setpoints (-8, 6)
    s.w.ActDmp_VolNsDQ[0] = 7.0f, s.w.ActDmp_VolNsDQ[1] = 9.0f;
    s.griMon.VolNsDQ[0] = -70.0f, s.griMon.VolNsDQ[1] = -90.0f;
    r.step();
    const double ri = (double(r.R0) - r.R) / ((1000.0 * 1000.0 + 300.0 * 300.0) * 1e-6 + 1.0) + r.R;
    const double ps5[2] = {100.0 + ri * 1000.0 - r.X * 300.0, 200.0 + r.X * 1000.0 + ri * 300.0};
    const double nm[2] = {mode == 4 ? -70.0 : 7.0, mode == 4 ? -90.0 : 9.0};
    const double nc[2] = {0.5 * (-8.0 - nm[0]), 0.5 * (6.0 - nm[1])};
    const double ns5[2] = {nm[0] + r.R * 50.0 - r.X * -40.0, nm[1] + r.X * 50.0 + r.R * -40.0};
    double ps[2] = {0.0, 0.0}, ns[2] = {0.0, 0.0};
    switch (mode) {
      case 2: ps[0] = 1, ps[1] = 2, ns[0] = -8, ns[1] = 6; break;
      case 3: case 6: case 7: ps[0] = 11, ps[1] = 22, ns[0] = -8 + nc[0], ns[1] = 6 + nc[1]; break;
      case 4: ps[0] = 100, ps[1] = 200, ns[0] = nm[0], ns[1] = nm[1]; break;
      case 5: ps[0] = ps5[0], ps[1] = ps5[1], ns[0] = ns5[0], ns[1] = ns5[1]; break;
      default: break;
    }
    EXPECT_NEAR(s.cc.AcCtl_VolPsDRef, ps[0], 1e-4);
    EXPECT_NEAR(s.cc.AcCtl_VolPsQRef, ps[1], 1e-4);
    EXPECT_NEAR(s.cc.AcCtl_VolNsDRef, ns[0], 1e-4);
    EXPECT_NEAR(s.cc.AcCtl_VolNsQRef, ns[1], 1e-4);
    EXPECT_EQ(s.w.GriForm_VolNsDSpt, -8.0f);
    EXPECT_EQ(s.w.GriForm_VolNsQSpt, 6.0f);
    // Both negative-sequence enables 0: the total drops to 0 once.
    s.w.AcCtl_VolNsDQCtlEna = 0, s.w.AcCtl_AmpNsDQCtlEna = 0;
    r.step();
    EXPECT_EQ(s.cc.AcCtl_VolNsDRef, 0.0f);
    EXPECT_EQ(s.cc.AcCtl_VolNsQRef, 0.0f);
    EXPECT_EQ(s.vn.AcCtl_VolNsDQCorr[0], 0.0f);
  }
}

// The references by selector and the support currents: -V/R and V/(wL) -
// wC V on the positive sequence, the negative-sequence forms on (Nd, Nq);
// a support resistance, inductance or frequency of 0 gives finite values.
TEST(QtxFastTask, ReferencesBySelectorAndTheSupportCurrents) {
  struct Case {
    float r, c, l, hz;
  } cases[] = {
      {-100000.0f, 0.0f, 100000.0f, 50.0f},  // the defaults: milliamperes per volt
      {2.0f, 0.001f, 0.05f, 50.0f},
      {-5.0f, 0.002f, 0.01f, 60.0f},
      {0.0f, 0.001f, 0.0f, 0.0f},  // every divisor 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    AmpRig r;
    QtxFastStep& s = r.s;
    qtx_put<float>(s.b, kCmd_RisSpt, c.r);
    qtx_put<float>(s.b, kCmd_CapacSpt, c.c);
    qtx_put<float>(s.b, kCmd_InducSpt, c.l);
    s.w.In.AcCtl_AmpSptSel = 2;
    s.a.PllInvOut.HzFil = c.hz;
    const double V = 320.0, Nd = 12.0, Nq = -7.0;
    s.a.PllInvOut.VolPsDQ[0] = float(V), s.a.PllInvOut.VolPsDQ[1] = 33.0f;
    s.a.PllInvOut.VolNsDQ[0] = float(Nd), s.a.PllInvOut.VolNsDQ[1] = float(Nq);
    r.step();
    const float vals[4] = {s.w.AcCtl_AmpPsDSpt, s.w.AcCtl_AmpPsQSpt, s.w.AcCtl_AmpNsDSpt, s.w.AcCtl_AmpNsQSpt};
    if (c.r == 0.0f) {
      for (float v : vals) EXPECT_TRUE(std::isfinite(v));
      continue;
    }
    const double w = 2 * kPi * c.hz, wc = w * c.c, wl = w * c.l, R = c.r;
    const double want[4] = {-V / R, V / wl - wc * V, (wc * Nq - Nd / R) - Nq / wl, (Nd / wl - Nq / R) - wc * Nd};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(vals[k], want[k], 1e-5 * std::fabs(want[k]) + 1e-7) << k;
    if (c.r == -100000.0f) {
      EXPECT_LT(std::fabs(vals[0]) / V, 0.01);
    }
  }
  // Selectors 0, 1 and 3 (the mix of the DC side's d and task 1's q).
  AmpRig r;
  QtxFastStep& s = r.s;
  s.w.Dcs_AmpDRefTot = 111.0f;
  s.h.AcCtl_AmpQSptIn = 222.0f;
  s.arIn.AcCtl_AmpPsDQSptGm[0] = 333.0f, s.arIn.AcCtl_AmpPsDQSptGm[1] = 444.0f;
  s.arIn.AcCtl_AmpNsDQSptGm[0] = 5.0f, s.arIn.AcCtl_AmpNsDQSptGm[1] = 6.0f;
  s.arIn.AcCtl_AmpNsDQSptIn[0] = 7.0f, s.arIn.AcCtl_AmpNsDQSptIn[1] = 8.0f;
  qtx_put<uint16_t>(s.b, kRec_RateCnt1, 1);  // the samples are taken
  const float want[4][4] = {{111, 222, 7, 8}, {333, 444, 5, 6}, {0, 0, 0, 0}, {111, 444, 5, 6}};
  for (uint16_t sel : {0, 1, 3}) {
    s.w.In.AcCtl_AmpSptSel = sel;
    r.step();
    EXPECT_EQ(s.w.AcCtl_AmpPsDSpt, want[sel][0]) << sel;
    EXPECT_EQ(s.w.AcCtl_AmpPsQSpt, want[sel][1]) << sel;
    EXPECT_EQ(s.w.AcCtl_AmpNsDSpt, want[sel][2]) << sel;
    EXPECT_EQ(s.w.AcCtl_AmpNsQSpt, want[sel][3]) << sel;
  }
}

// The high-dynamic chart at the defaults: an error of exactly the limit
// starts the delay; the boost gains come 120 steps later for 600 steps;
// the error is watched again 3000 steps after the boost. Without the
// configuration's enable the gains stay normal.
TEST(QtxFastTask, HighDynamicBoostFollowsTheErrorAfterItsDelays) {
  for (int32_t mod : {1, 2}) {
    SCOPED_TRACE(mod);
    AmpRig r;
    QtxFastStep& s = r.s;
    s.b->par.AcCtl_HiDynMod = mod;
    s.w.In.AcCtl_HiDynReq = 1;
    s.arIn.AcCtl_AmpPsDQSptGm[0] = 500.0f;
    s.w.AmpGri_PsDQ[0] = 500.0f;
    for (int n = 0; n < 10; ++n) r.step();  // watching
    s.w.AmpGri_PsDQ[0] = 400.0f;            // |error| = 100 exactly
    std::vector<long> boost;
    long watched_again = -1;
    for (long n = 0; n < 5000; ++n) {
      r.step();
      if (n == 0) s.w.AmpGri_PsDQ[0] = 500.0f;  // one step of error
      if (s.w.AcCtl_AmpDQKpAct == 0.002f) {
        EXPECT_NEAR(s.w.AcCtl_AmpDQKiAct, 0.6f * kTs, 1e-12);
        boost.push_back(n);
      } else {
        EXPECT_EQ(s.w.AcCtl_AmpDQKpAct, 0.2f);
        EXPECT_EQ(s.w.AcCtl_AmpDQKiAct, 0.06f);
      }
      if (watched_again < 0 && n > 800 && (s.ar.HiDynChart & 7u) == 2) watched_again = n;
    }
    if (mod == 2) {
      EXPECT_TRUE(boost.empty());
      continue;
    }
    ASSERT_EQ(boost.size(), 600u);
    EXPECT_EQ(boost.front(), 120);
    EXPECT_EQ(boost.back(), 719);
    EXPECT_EQ(watched_again, 720 + 3000);
  }
}

// Seeded random inputs, 10^6 steps in each of modes 3, 5 and 7 with the
// controllers' enables flipping: finite outputs, every limited output
// within +-AcCtl_VolCtlLim or +-AcCtl_VolDQOutLim.
TEST(QtxFastTask, DqCurrentControlRandomInputsKeepTheirLimits) {
  uint32_t x = 777u;
  auto rnd = [&x](float lo, float hi) {
    x = x * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
  };
  for (int32_t mode : {3, 5, 7}) {
    SCOPED_TRACE(mode);
    AmpRig r;
    QtxFastStep& s = r.s;
    s.w.In.GriMng_OpMod = mode;
    s.b->par.AcCtl_HiDynMod = 1;
    s.w.In.AcCtl_HiDynReq = 1;
    s.t3g.AcCtl_VolDQGain[0] = 0.3f, s.t3g.AcCtl_VolDQGain[1] = 3.1f * kTs;
    s.t3g.AcCtl_VolDQGain[2] = 1.0f / (0.3f + 3.1f * kTs), s.b->par.AcCtl_VolDQOutLim = 50.0f;
    for (int n = 0; n < 1000000; ++n) {
      if (n % 50 == 0) {
        s.w.In.AcCtl_AmpSptSel = static_cast<uint16_t>(n / 50 % 4);
        s.w.AcCtl_VolNsDQCtlEna = n % 1000 < 500, s.w.AcCtl_AmpNsDQCtlEna = n % 700 < 400;
        s.arIn.AcCtl_AmpPsDQSptGm[0] = rnd(-3000, 3000), s.arIn.AcCtl_AmpPsDQSptGm[1] = rnd(-3000, 3000);
        s.arIn.AcCtl_AmpNsDQSptGm[0] = rnd(-500, 500), s.arIn.AcCtl_AmpNsDQSptGm[1] = rnd(-500, 500);
        s.w.AmpGri_PsDQ[0] = rnd(-3000, 3000), s.w.AmpGri_PsDQ[1] = rnd(-3000, 3000);
        s.w.AmpGri_NsDQ[0] = rnd(-500, 500), s.w.AmpGri_NsDQ[1] = rnd(-500, 500);
        s.a.PllInvOut.HzFil = rnd(0, 70), s.a.PllInvOut.VolPsDQ[0] = rnd(-600, 600);
        s.w.ActDmp_VolNsDQ[0] = rnd(-100, 100), s.w.ActDmp_VolNsDQ[1] = rnd(-100, 100);
        s.w.GriForm_AmpNsDCor = rnd(-50, 50), s.w.GriForm_AmpNsQCor = rnd(-50, 50);
        s.vd.AcCtl_VolDQMeas[0] = rnd(-600, 600), s.vd.AcCtl_VolDQMeas[1] = rnd(-600, 600);
      }
      r.step();
      const float vals[] = {s.cc.AcCtl_VolPsDRef, s.cc.AcCtl_VolPsQRef, s.cc.AcCtl_VolNsDRef, s.cc.AcCtl_VolNsQRef,
                            s.w.AcCtl_AmpDQCtlVol[0], s.w.AcCtl_AmpDQCtlVol[1], s.cc.PsInt[0], s.cc.NsInt[1]};
      for (float v : vals) ASSERT_TRUE(std::isfinite(v)) << n;
      for (int k = 0; k < 2; ++k) {
        ASSERT_LE(std::fabs(s.w.AcCtl_AmpDQCtlOut[k]), 300.0f) << n;
        ASSERT_LE(std::fabs(s.cc.AcCtl_AmpNsDQCtlOut[k]), 300.0f) << n;
        ASSERT_LE(std::fabs(s.vn.AcCtl_VolNsDQCorr[k]), 50.0f) << n;
      }
    }
  }
}

// ------------------------------------------------- ride-through test ---
// A series against a hand count: trigger angle 1 rad, the angle at 2 on
// steps 4, 16, 30 and 47 (0 otherwise), faults of 5 steps, pauses of 3,
// two faults a series, factors (0.5, 0.1, 0.2, 0.3) of a vector length of
// 100, filter coefficient 1 (each output the raw setpoint of the step
// before). Single series (mode 1): faults on steps 4-8 (armed on 2) and
// 16-20 (pause 10-13, armed 13); then FaultEnd until mode 0 on step 40
// returns to Idle. Repeated (mode 2 from step 45): armed 45, fault from 47,
// re-applied on 52, ended by mode 1 on step 55. Leaving the test zeroes
// its outputs and passes the vector length through.
TEST(QtxFastTask, RideThroughTestSeriesFollowsTheHandCount) {
  SectionRig r;
  QtxFastStep& s = r.s;
  s.w.In.FrtTest_Ena = 1;
  s.w.VecLenRefPos = 100.0f;
  // Task 3's trigger mode (its value pair of the fault type).
  const auto trg_mod = [&s](uint16_t m) {
    QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(s.b);
    qtx_pair_put(c.FrtTest_FltTypAPair, m);
    qtx_rec_put(s.b, c);
  };
  std::vector<long> fault;
  for (long k = 1; k <= 60; ++k) {
    if (k == 40) trg_mod(0);
    if (k == 45) trg_mod(2);
    if (k == 55) trg_mod(1);
    s.w.PllOut_ThetaPrv = (k == 4 || k == 16 || k == 30 || k == 47) ? 2.0f : 0.0f;
    s.w.In.FrtTest_TrgAngRad = 1.0f;
    QTX_FrtTestStep(s);
    if (k == 1) {
      // The entry set task 3's test values to 0 and the activity flag;
      // task 3 writes them again while the test runs.
      QtxTask3Work t = qtx_rec_get<QtxTask3Work>(s.b);
      EXPECT_EQ(t.FrtTest_VolPsDFacOut, 0.0f);
      t.FrtTest_VolPsDFacOut = 0.5f, t.FrtTest_VolPsQFacOut = 0.1f;
      t.FrtTest_VolNsDFacOut = 0.2f, t.FrtTest_VolNsQFacOut = 0.3f;
      EXPECT_EQ(t.FrtTest_VolSptCoef, 0.0f);
      t.FrtTest_VolSptCoef = 1.0f, t.FrtTest_VolSptIni = 0.0f;
      qtx_rec_put(s.b, t);
      QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(s.b);
      EXPECT_EQ(c.FrtTest_Active, 1);
      EXPECT_EQ(c.FrtTest_TmScal, 1.0f);
      EXPECT_EQ(c.FrtTest_FltStpPair.Idx, 0);
      qtx_pair_put(c.FrtTest_FltCntPair, uint16_t(2));
      qtx_pair_put(c.FrtTest_FltStpPair, uint32_t(5));
      qtx_pair_put(c.FrtTest_WaitStpPair, uint32_t(3));
      qtx_pair_put(c.FrtTest_FltTypAPair, uint16_t(1));
      qtx_rec_put(s.b, c);
      EXPECT_EQ(s.w.GriForm_VolPsDSpt, 0.0f);  // the start value
      continue;
    }
    const float* o = s.ft.FrtTest_VolOut;
    if (k == 2) {
      // The entry step's filter ran with task 3's zeroed coefficient: it
      // held its start value.
      EXPECT_EQ(o[0], 0.0f);
      continue;
    }
    if (o[0] == 50.0f) {
      fault.push_back(k - 1);  // the raw setpoint's step
      EXPECT_FLOAT_EQ(o[1], 10.0f);
      EXPECT_FLOAT_EQ(o[2], 20.0f);
      EXPECT_FLOAT_EQ(o[3], 30.0f);
    } else {
      EXPECT_EQ(o[0], 100.0f) << k;
      EXPECT_EQ(o[2], 0.0f) << k;
    }
    EXPECT_EQ(s.w.GriForm_VolPsDSpt, o[0]);
    EXPECT_EQ(s.w.GriForm_VolPsQSpt, o[1]);
  }
  std::vector<long> want;
  for (long k : {4, 5, 6, 7, 8, 16, 17, 18, 19, 20}) want.push_back(k);
  for (long k = 47; k <= 54; ++k) want.push_back(k);
  EXPECT_EQ(fault, want);
  s.w.In.FrtTest_Ena = 0;
  QTX_FrtTestStep(s);
  for (float v : s.ft.FrtTest_VolOut) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(s.w.GriForm_VolPsDSpt, 100.0f);
  EXPECT_EQ(s.w.GriForm_VolPsQSpt, 0.0f);
  EXPECT_EQ(qtx_rec_get<QtxTask3Coef>(s.b).FrtTest_Active, 0);
}

// The ride-through test's, the high-dynamic and the DC-link limit chart's
// bytes after a snapshot start: in range they stay, otherwise they restart.
TEST(QtxFastTask, RestoreCheckResetsTheTestAndGainChartsOutOfRange) {
  struct Case {
    uint8_t frt, hidyn, lim;
    const char* log;
  } cases[] = {
      {0x0F, 0x0C, 0x07, ""},  // active in the last states: kept
      {0x07, 0x04, 0x03, ""},  // inactive: kept (the next step activates)
      {0x08, 0x0D, 0x04, "Restored state out of range: FrtTest_Chart 8, reset\n"
                         "Restored state out of range: AcCtl_HiDynChart 13, reset\n"
                         "Restored state out of range: DcCtl_DclVolLimChart 4, reset\n"
                         "Restored state out of range: Dcs_PwrChart 4, reset\n"},
      {0x13, 0x08, 0x09, "Restored state out of range: FrtTest_Chart 19, reset\n"
                         "Restored state out of range: AcCtl_HiDynChart 8, reset\n"
                         "Restored state out of range: DcCtl_DclVolLimChart 9, reset\n"
                         "Restored state out of range: Dcs_PwrChart 9, reset\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    QtxFrtTestWork ft = qtx_rec_get<QtxFrtTestWork>(h.b());
    ft.FrtTest_Chart = c.frt;
    qtx_rec_put(h.b(), ft);
    QtxAmpRefWork ar = qtx_rec_get<QtxAmpRefWork>(h.b());
    ar.HiDynChart = c.hidyn;
    qtx_rec_put(h.b(), ar);
    QtxVecLenRefWork vr = qtx_rec_get<QtxVecLenRefWork>(h.b());
    vr.DcCtl_DclVolLimChart = c.lim;
    qtx_rec_put(h.b(), vr);
    QtxFastDcsExt dx = qtx_fastdcs_get(h.b());
    dx.W.PwrChart = c.lim;  // the same layout
    qtx_fastdcs_put(h.b(), dx);
    Console con;
    QTX_RestoreCheckFast(h.b());
    EXPECT_EQ(con.text, c.log);
    const bool reset = con.text.size() > 0;
    EXPECT_EQ(qtx_rec_get<QtxFrtTestWork>(h.b()).FrtTest_Chart, reset ? 0 : c.frt);
    EXPECT_EQ(qtx_rec_get<QtxAmpRefWork>(h.b()).HiDynChart, reset ? 0 : c.hidyn);
    EXPECT_EQ(qtx_rec_get<QtxVecLenRefWork>(h.b()).DcCtl_DclVolLimChart, reset ? 0 : c.lim);
    EXPECT_EQ(qtx_fastdcs_get(h.b()).W.PwrChart, reset ? 0 : c.lim);
  }
}

// ------------------------------------------------ vector-length reference ---
// The DC-link voltage controller in mode 7 on a constant error (filter
// coefficient 1): u_n = (kp e + n ki e) Vs with Vs the DC voltage held to
// [1, 1e6], the output 0 below 0 and exactly Lmax above it, the limit flag
// up on the step the output reaches Lmax; the reference is the controller's
// output in mode 7.
TEST(QtxFastTask, DcLinkVoltageControllerMatchesItsDiscreteFormula) {
  struct Case {
    float dc, spt, vs, lmax;
  } cases[] = {
      {0.5f, 2.5f, 1.0f, 50.0f},        // scaled by 1, not 0.5
      {700.0f, 720.0f, 700.0f, 1.0e6f},  // grows to 1e6 less nothing: no limit in 400 steps
      {700.0f, 690.0f, 700.0f, 500.0f},  // negative: 0
      {2.0e6f, 2.0e6f + 1.0f, 1.0e6f, 3.0e8f},
      {700.0f, 705.0f, 700.0f, 400.0f},  // reaches the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spt);
    SectionRig r;
    QtxFastStep& s = r.s;
    s.w.In.GriMng_OpMod = 7;
    s.vlIn.DcCtl_DclVolCtlEna = 1;
    s.vlIn.DcCtl_DclVolSpt = c.spt;
    s.w.DcCtl_DclVolRefMin = 0.0f;
    s.w.DcCtl_DclVolCtlMaxA = c.lmax, s.w.DcCtl_DclVolCtlMaxB = 2 * c.lmax;
    s.w.In.DcCtl_DclVolCtlKp = 0.1f, s.w.In.DcCtl_DclVolCtlKi = 0.002f;
    s.w.In.DcCtl_DclVolCtlKaw = 1.0f / 0.102f, s.w.In.DcCtl_DclVolRefFilCoef = 1.0f;
    s.y.DcVol = c.dc;
    const float e = c.spt - c.dc;
    float I = 0.0f;
    bool limited = false;
    for (int n = 0; n < 400; ++n) {
      QTX_VecLenRefStep(s);
      const double u = (double(0.1f * e) + I) * c.vs;
      const double want = u > c.lmax ? c.lmax : (u < 0 ? 0.0 : u);
      ASSERT_NEAR(s.w.DcCtl_DclVolCtlOut, want, 1e-6 * std::fabs(want) + 1e-9) << n;
      ASSERT_EQ(s.w.VecLenSel, s.w.DcCtl_DclVolCtlOut) << n;
      if (u > c.lmax) {
        ASSERT_EQ(s.w.DcCtl_DclVolCtlOut, c.lmax);
        if (!limited) {
          EXPECT_EQ(s.w.DcCtl_DclVolLim, 1) << n;
        }
        limited = true;
        I = 1e30f;
      } else if (u >= 0) {
        I = I + 0.002f * e;
      } else {
        I = std::nanf("");  // the anti-windup takes over: not followed further
        break;
      }
    }
    EXPECT_EQ(limited, c.lmax == 400.0f);
  }
}

// The current limiter in mode 6 on constant currents (filter coefficient 1,
// set 0: the limit 0.8944 of the base): u_n = kp e + n ki e within
// [-800, 0], active below 0; while it pulls down by 5 V or more the
// reference may not rise above the previous ramp output. The ramp starts
// at the damped d voltage less the droop part (at 0 with set 1) and rises
// by its limit per step. In mode 4 no sub-block runs.
TEST(QtxFastTask, VectorLengthLimiterAndRamp) {
  SectionRig r;
  QtxFastStep& s = r.s;
  s.w.In.GriMng_OpMod = 6;
  s.h.CtlSetSel = 0;
  QtxVecLenLimSets k{};
  k.Kp[0] = 0.05f, k.Ki[0] = 0.01f, k.Kaw[0] = 1.0f / 0.06f, k.FilCoef[0] = 1.0f;
  qtx_rec_put_statics(g_qtxstatics.image, k);
  s.w.VecLenAmpLimBase = 1000.0f;
  s.w.AmpGri_PsDQ[0] = 900.0f, s.w.AmpGri_PsDQ[1] = 400.0f;  // |I+| = 984.9
  s.w.AmpGri_NsDQ[0] = 30.0f, s.w.AmpGri_NsDQ[1] = 40.0f;    // |I-| = 50
  const float e = 894.4f - (std::sqrt(900.0f * 900.0f + 400.0f * 400.0f) + 50.0f);
  s.w.VecLenSptIn = 400.0f;
  s.w.ActDmp_VolPsDQ[0] = 310.0f;
  s.w.GriForm_VecLenDrp = 4.0f;
  s.w.VecLenRiseLim = 2.0f, s.w.VecLenFallLim = -3.0f, s.w.VecLenRiseEna = s.w.VecLenFallEna = 1;
  float I = 0.0f, ramp = 306.0f;
  for (int n = 0; n < 3000; ++n) {
    s.w.VecLenRampPrv = s.w.VecLenRampOut;  // the closing update
    const float prv = s.w.VecLenRampPrv;
    QTX_VecLenRefStep(s);
    const double u = 0.05 * e + I;
    const double lim = std::clamp(u, -800.0, 0.0);
    ASSERT_NEAR(s.w.VecLenAmpLimOut, lim, 1e-5 * std::fabs(lim) + 1e-6) << n;
    ASSERT_EQ(s.w.VecLenAmpLimAct, lim < 0 ? 1 : 0) << n;
    if (u > -800.0) I = I + 0.01f * e;
    const float sel = (400.0f <= prv || s.w.VecLenAmpLimOut > -5.0f) ? 400.0f : prv;
    ramp = ramp + std::clamp(sel - ramp, -3.0f, 2.0f);  // from the start value 306
    ASSERT_NEAR(s.w.VecLenRampOut, ramp, 1e-3) << n;
    ASSERT_NEAR(s.w.VecLenRef, ramp + s.w.VecLenAmpLimOut + 4.0f, 1e-3) << n;
  }
  EXPECT_EQ(s.w.VecLenAmpLimOut, -800.0f);
  EXPECT_EQ(s.w.VecLenRefPos, 0.0f);  // 300-odd less 800
  // Mode 4: both outputs drop to 0 once, the reference is the droop part.
  s.w.In.GriMng_OpMod = 4;
  QTX_VecLenRefStep(s);
  EXPECT_EQ(s.w.VecLenRef, 4.0f);
  EXPECT_EQ(s.w.VecLenAmpLimAct, 0);
  // Set 1 in mode 2: the ramp starts at 0.
  s.w.In.GriMng_OpMod = 2;
  s.h.CtlSetSel = 1;
  QTX_VecLenRefStep(s);
  EXPECT_EQ(s.w.VecLenRampOut, 2.0f);
}

// The limiter's gain sets are task 3's current-limit gains A, B and C
// (normal, second and ride-through set), which the section-10 input stage
// takes over once per task-3 period. With them the limiter stays at 0
// while the current is below its set's limit and pulls the vector length
// down once the current exceeds it: from its entry, the output of the
// second step is (kp + ki) e for the error e = limit - |I| < 0.
TEST(QtxFastTask, VectorLengthLimiterActsWithTask3GainSets) {
  SectionRig r;
  QtxFastStep& s = r.s;
  QTX_Task3Step(QTX_RecordOf(r.h.b()));
  qtx_put<uint16_t>(r.h.b(), kRec_RateCnt3, 1);
  QTX_GriFormInStage(s);
  const QtxVecLenLimSets k = qtx_rec_get_statics<QtxVecLenLimSets>(g_qtxstatics.image);
  const QtxParameters& par = r.h.b()->par;
  struct Case {
    uint16_t set;
    double kp, ki, limit;
  };
  const double ts = double(0.00016666666f), base = 1000.0;
  const Case cases[] = {{0, 0.001, 0.2, 0.8944 * base},
                        {1, double(0.005f), double(0.15f), 0.57 * par.AmpRtg},
                        {3, 0.0, double(0.45f), double(par.GriForm_Frt_AMaxNom) * base}};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    EXPECT_NEAR(k.Kp[i], c.kp, 1e-9) << i;
    EXPECT_NEAR(k.Ki[i], c.ki * ts, 1e-9) << i;
    EXPECT_NEAR(k.Kaw[i], 1.0 / (c.kp + c.ki * ts), 1e-3 / (c.kp + c.ki * ts)) << i;
    EXPECT_EQ(k.FilCoef[i], 1.0f) << i;
  }
  ASSERT_GT(par.AmpRtg, 0.0f);
  ASSERT_GT(par.GriForm_Frt_AMaxNom, 0.0f);
  s.w.In.GriMng_OpMod = 6;
  s.w.VecLenAmpLimBase = static_cast<float>(base);
  for (const Case& c : cases) {
    s.h.CtlSetSel = c.set;
    // Below the limit (0.9 of it, all in the positive sequence): no action.
    s.w.In.GriMng_OpMod = 4;
    QTX_VecLenRefStep(s);  // leaves the limiter: its next run is an entry
    s.w.In.GriMng_OpMod = 6;
    s.w.AmpGri_PsDQ[0] = static_cast<float>(0.9 * c.limit), s.w.AmpGri_PsDQ[1] = 0.0f;
    s.w.AmpGri_NsDQ[0] = s.w.AmpGri_NsDQ[1] = 0.0f;
    for (int n = 0; n < 1000; ++n) {
      QTX_VecLenRefStep(s);
      ASSERT_EQ(s.w.VecLenAmpLimOut, 0.0f) << c.set << " " << n;
      ASSERT_EQ(s.w.VecLenAmpLimAct, 0) << c.set << " " << n;
    }
    // Above it: 0.8 and 0.6 of 1.1 limits in d and q, negative sequence 0.
    s.w.In.GriMng_OpMod = 4;
    QTX_VecLenRefStep(s);
    s.w.In.GriMng_OpMod = 6;
    s.w.AmpGri_PsDQ[0] = static_cast<float>(0.88 * c.limit), s.w.AmpGri_PsDQ[1] = static_cast<float>(0.66 * c.limit);
    const double e = c.limit - 1.1 * c.limit;
    QTX_VecLenRefStep(s);
    EXPECT_NEAR(s.w.VecLenAmpLimOut, c.kp * e, 1e-4 * std::fabs(c.kp * e) + 1e-7) << c.set;
    QTX_VecLenRefStep(s);
    const double want = (c.kp + c.ki * ts) * e;
    EXPECT_NEAR(s.w.VecLenAmpLimOut, want, 1e-3 * std::fabs(want)) << c.set;
    EXPECT_LT(s.w.VecLenAmpLimOut, 0.0f) << c.set;
    EXPECT_EQ(s.w.VecLenAmpLimAct, 1) << c.set;
  }
}

// ------------------------------------------------------- DC-side limits ---
// Direct calls of the DC-side limits: DC 700 V, d voltage 600 V (the DC/AC
// factor 2/3 x 700/600), DC current limit 1000 A, the DC controllers' gains
// kp 0.5, ki 0.01 (filter coefficient 1), output limit 300.
struct DcsRig : SectionRig {
  DcsRig() {
    s.y.DcVol = 700.0f;
    s.a.PllInvOut.VolPsDQ[0] = 600.0f;
    QtxDcsLimIn& in = s.dx.In;
    in.Dcs_DcAmpMax = 1000.0f;
    in.Dcs_PwrMaxA = in.Dcs_PwrMaxB = 500.0f;
    in.Dcs_PwrChaMax = -500.0f;
    in.Dcs_AmpMinIn = -2000.0f, in.Dcs_AmpLoCapIn = 5000.0f;
    in.DcsAmp_Kp = 0.5f, in.DcsAmp_Ki = 0.01f, in.DcsAmp_Kaw = 1.0f / 0.51f;
    in.DcsAmp_FilCoef = 1.0f, in.DcsAmp_OutLim = 300.0f, in.DcsAmp_RefFilCoef = 1.0f;
    h.b()->par.Dcs_GriChaCtlFac = 1.0f;
  }
  float dmax() { return qtx_static_get<float>(kSt_Dcs_AmpDMax); }
  float dmin() { return qtx_static_get<float>(kSt_Dcs_AmpDMin); }
};

// Disabled: the limits +-10000 and the setpoint stage on them, by selector
// (0 the d setpoint, 1 its magnitude with task 1's lower current, 2 the
// mode-2 reference, 0 while that controller is off).
TEST(QtxFastTask, DcSideLimitsDisabledKeepTenThousandAndTheSetpointStage) {
  DcsRig r;
  QtxFastStep& s = r.s;
  s.w.AcCtl_AmpDSptAct = -1200.0f, s.w.AcCtl_AmpDSptAbs = 1200.0f;
  struct Case {
    uint16_t sel;
    float spt, minSpt;
  } cases[] = {{0, -1200.0f, -1200.0f}, {1, 1200.0f, -2000.0f}, {2, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    s.w.In.Dcs_SrcSel = c.sel;
    QTX_DcsLimStep(s);
    EXPECT_EQ(r.dmax(), 10000.0f);
    EXPECT_EQ(r.dmin(), -10000.0f);
    EXPECT_EQ(s.w.Dcs_AmpDSpt, c.spt) << c.sel;
    EXPECT_EQ(s.w.Dcs_AmpDMinSpt, c.minSpt) << c.sel;
  }
  // Enabled and left: +-10000 again, the selection flags 1.
  s.w.In.Dcs_LimEnaA = 1;
  QTX_DcsLimStep(s);
  EXPECT_LT(r.dmax(), 10000.0f);
  s.w.In.Dcs_LimEnaA = 0;
  QTX_DcsLimStep(s);
  EXPECT_EQ(r.dmax(), 10000.0f);
  EXPECT_EQ(r.dmin(), -10000.0f);
  EXPECT_EQ(s.w.Dcs_LimSelHi, 1);
  EXPECT_EQ(s.w.Dcs_LimSelLo, 1);
}

// A DC current above the limit: the upper controller's output follows
// kp e + n ki e (e = 1000 - 1100 = -100) down to -300 and lowers the d
// limit from its reserve part (1000 + R) x 2/3 x 700/600 by that much; the
// lower controller, on the headroom -1000 - 0, rests at -300 below its
// reserve part. A DC voltage below 100 V counts as 100 in the power
// conversions.
TEST(QtxFastTask, DcSideUpperControllerMatchesItsDiscreteFormula) {
  DcsRig r;
  QtxFastStep& s = r.s;
  s.w.In.Dcs_LimEnaA = 1;
  t2_dc_amp(s.b, 1100.0f, 1100.0f, 0.0f);
  const float e = -100.0f, toAc = 0.6666667f * 700.0f / 600.0f;
  float I = 0.0f;
  for (int n = 0; n < 300; ++n) {
    QTX_DcsLimStep(s);
    const double u = 0.5 * e + I;
    const double ctl = std::max(u, -300.0);
    ASSERT_NEAR(s.dx.W.Dcs_AmpDMaxCtl, ctl, 1e-5 * std::fabs(ctl)) << n;
    ASSERT_NEAR(r.dmax(), 1000.0f * toAc + ctl, 1e-3) << n;
    ASSERT_NEAR(r.dmin(), -1000.0f * toAc - 300.0f, 1e-3) << n;
    if (u > -300.0) I = I + 0.01f * e;
  }
  EXPECT_NEAR(s.dx.W.Dcs_AmpDMaxCtl, -300.0f, 1e-4);
  EXPECT_EQ(s.w.Dcs_LimSelHi, 0);  // the DC limit acts, not the mode-5 band
  s.y.DcVol = 50.0f;
  s.w.Dcs_PwrHi = 20.0f;
  s.dx.In.Dcs_PwrLo = 30.0f;
  QTX_DcsLimStep(s);
  EXPECT_FLOAT_EQ(s.dx.W.Dcs_AmpPwrHi, 200.0f);
  EXPECT_FLOAT_EQ(s.dx.W.Dcs_AmpPwrLo, -300.0f);
}

// The power-threshold flag: up above 0.95 of the power limit, cleared 300
// steps after the power fell below 0.9 of it, provided it stays below 0.95
// in between (a return to 0.95 restarts the wait).
TEST(QtxFastTask, PowerThresholdFlagClearsThreeHundredStepsAfterTheFall) {
  DcsRig r;
  QtxFastStep& s = r.s;
  s.w.In.Dcs_LimEnaA = 1;
  struct Phase {
    float p;
    int steps;
  } phases[] = {{400.0f, 5}, {480.0f, 5}, {440.0f, 100}, {475.0f, 1}, {440.0f, 400}};
  std::vector<float> flag;
  for (const Phase& ph : phases) {
    s.w.Dcs_PwrHi = ph.p;
    for (int k = 0; k < ph.steps; ++k) {
      QTX_DcsLimStep(s);
      flag.push_back(s.w.Dcs_PwrHiFlg);
    }
  }
  // Steps (from 0): 0-4 below, 5 up; 10 below 0.9, 110 back at 0.95, 111
  // below again: cleared on the step on which the counter reaches 300.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(flag[k], 0.0f) << k;
  for (int k = 5; k < 111 + 300; ++k) ASSERT_EQ(flag[k], 1.0f) << k;
  EXPECT_EQ(flag[111 + 300], 0.0f);
  EXPECT_EQ(flag.back(), 0.0f);
}

// The grid-charge controller's input: a DC current up to the band (100 A)
// enters by its magnitude, beyond it as it is (kp 1, ki 0: the output is
// 0 for a positive input, the input itself for a negative one).
TEST(QtxFastTask, GridChargeControllerTakesTheMagnitudeInsideItsBand) {
  for (float amp : {-50.0f, -150.0f, 50.0f}) {
    DcsRig r;
    QtxFastStep& s = r.s;
    s.dx.In.DcsAmp_Kp = 1.0f, s.dx.In.DcsAmp_Ki = 0.0f, s.dx.In.DcsAmp_OutLim = 1000.0f;
    s.w.In.Dcs_LimEnaA = 1, s.w.In.Dcs_GriChaAct = 1;
    t2_dc_amp(s.b, amp, 0.0f, 0.0f);
    QTX_DcsLimStep(s);
    EXPECT_EQ(s.dx.W.Dcs_GriCha_CtlOut, amp == -150.0f ? -150.0f : 0.0f) << amp;
  }
}

// The grid-priority controller on task 3's set (kp 0.3, ki 20 per second,
// the reference 0.05 of the rated peak current, no ramp limits): its
// integrator keeps the configured gain while its output holds (2 kW and
// more), ki Ts per step times the error between the reference and the
// upper DC current controller's output, here kp_dc (DcAmpMax - I_dc) with
// that controller's integral off.
TEST(QtxFastTask, GridPriorityIntegratesWithTheConfiguredGainWhileHolding) {
  DcsRig r;
  QtxFastStep& s = r.s;
  QtxParameters& p = s.b->par;
  p.Dcs_GriPriCtlKi = 20.0f;
  p.Dcs_GriPriCtlLim = 0.05f;
  QtxT3CoefStatics st{};
  st.Dcs_GriPriCtlKp = 0.3f;
  QtxT3DcCoef c{};
  QTX_T3DcCoef(p, st, c, s.dbIn, s.w.In, s.dx.In, s.fx.DvIn);
  s.dx.In.DcsAmp_Ki = 0.0f;
  s.dx.In.Dcs_PwrMaxB = 100.0f, s.dx.In.Dcs_PwrChaMax = -500.0f;  // output limit 500 kW
  s.w.In.Dcs_LimEnaA = 1, s.w.In.Dcs_GriPriAct = 1;
  t2_dc_amp(s.b, 990.0f, 990.0f, 0.0f);
  const double ki = 20.0 / 6000.0, kp = 0.3;
  const double e = 0.05 * double(p.AmpRtgPk) - double(s.dx.In.DcsAmp_Kp) * (1000.0 - 990.0);
  ASSERT_GT(kp * e * 0.7, 2.0);  // the output holds from the second step
  QTX_DcsLimStep(s);
  int held = 0;
  for (int n = 0; n < 200; ++n) {
    const double before = s.dx.W.GriPri_Int;
    QTX_DcsLimStep(s);
    ASSERT_GE(s.dx.W.Dcs_GriPri_Out, 2.0f) << n;
    ASSERT_LT(s.dx.W.Dcs_GriPri_Out, 500.0f) << n;
    EXPECT_NEAR(s.dx.W.GriPri_Int - before, e * ki, 1e-4 * e * ki) << n;
    ++held;
  }
  EXPECT_EQ(held, 200);
}

// Seeded random inputs, 10^6 steps with the sub-blocks switching: finite
// limits, every DC controller's output within +-DcsAmp_OutLim.
TEST(QtxFastTask, DcSideRandomInputsKeepTheirLimits) {
  DcsRig r;
  QtxFastStep& s = r.s;
  s.dx.In.Dcs_GriPri_Kp = 0.2f, s.dx.In.Dcs_GriPri_Ki = 0.01f, s.dx.In.Dcs_GriPri_KiFac = 2.0f;
  s.dx.In.Dcs_GriPri_Kaw = 1.0f, s.dx.In.Dcs_GriPri_FilCoef = 0.1f, s.dx.In.Dcs_GriPri_Ref = 50.0f;
  uint32_t x = 4242u;
  auto rnd = [&x](float lo, float hi) {
    x = x * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
  };
  const float L = s.dx.In.DcsAmp_OutLim;
  for (int n = 0; n < 1000000; ++n) {
    if (n % 50 == 0) {
      s.w.In.Dcs_LimEnaA = n % 5000 < 4500;
      s.w.In.Dcs_SrcSel = static_cast<uint16_t>(n / 50 % 3);
      s.w.In.Dcs_GriPriAct = n % 900 < 600, s.w.In.Dcs_GriChaAct = n % 700 < 500;
      s.w.In.Dcs_BrgNoMod2 = n % 1100 < 300, s.w.In.Dcs_ChaBits = static_cast<uint16_t>(n / 50 % 4);
      s.w.In.GriMng_DcMod = n % 1300 < 400 ? 5 : 6;
      s.w.Dcs_AmpAtMax = n % 1700 < 200;
      const float amp = rnd(-2000, 2000), hi = rnd(-2000, 2000);
      t2_dc_amp(s.b, amp, hi, rnd(-2000, 2000));
      s.dx.In.Dcs_DcAmpSpt2 = rnd(-1000, 1000);
      s.dbIn.Dcs_DcAmpMinM5 = rnd(-500, 0), s.dbIn.Dcs_DcAmpMaxM5 = rnd(0, 500);
      s.y.DcVol = rnd(0, 1200), s.a.PllInvOut.VolPsDQ[0] = rnd(-50, 600);
      s.w.Dcs_PwrHi = rnd(0, 600), s.dx.In.Dcs_PwrLo = rnd(0, 600), s.w.Dcs_PwrRef = rnd(-600, 600);
      s.w.AcCtl_AmpDSptAct = rnd(-3000, 3000), s.w.AcCtl_AmpDSptAbs = std::fabs(s.w.AcCtl_AmpDSptAct);
    }
    QTX_DcsLimStep(s);
    const QtxDcsLimWork& d = s.dx.W;
    const float vals[] = {r.dmax(), r.dmin(), s.w.Dcs_AmpDSpt, s.w.Dcs_AmpDMinSpt, d.Dcs_AmpRes, d.Dcs_GriPri_Out,
                          d.DcsAmp_IntHi, d.DcsAmp_IntLo, d.GriPri_Int, d.Mode2_Int};
    for (float v : vals) ASSERT_TRUE(std::isfinite(v)) << n;
    ASSERT_TRUE(d.Dcs_AmpDMaxCtl >= -L && d.Dcs_AmpDMaxCtl <= 0.0f) << n;
    ASSERT_TRUE(d.Dcs_AmpDMinCtl >= -L && d.Dcs_AmpDMinCtl <= 0.0f) << n;
    ASSERT_TRUE(d.Dcs_GriCha_CtlOut >= -L && d.Dcs_GriCha_CtlOut <= 0.0f) << n;
    if (s.w.In.Dcs_LimEnaA && s.w.In.Dcs_SrcSel == 2) {
      ASSERT_LE(std::fabs(d.Dcs_AmpMode2Out - s.dx.In.Dcs_DcAmpSpt2 * d.Dcs_AmpDcToAc), L * 1.0001f) << n;
    }
    ASSERT_GE(d.Dcs_GriPri_Out, 0.0f) << n;
  }
}

}  // namespace

namespace {

// Task 2's copy of task 1's filtered active power follows the value task 1
// hands the fast task, on every step.
TEST(QtxFastTask, TaskTwoGetsTheActivePowerOfTaskOneEveryStep) {
  Harness h;
  for (float p : {37.25f, -4.5f, 0.0f}) {
    QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(h.b());
    hb.GriMng_WMeas = p;
    hb.GriMng_VArMeas = 99.0f;  // not this value
    qtx_rec_put(h.b(), hb);
    h.step();
    EXPECT_EQ(qtx_t2ext_get(h.b()).AcPwrT0, p);
  }
}

}  // namespace
