// Task 3's ride-through values and power setpoint paths of task 1: the
// closed forms in double, the step counts and curves of the edge lists bit
// for bit, seeded random curves, and the run through the wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_frt_pwr_test {

using namespace korva;
using namespace korva::qtxtest;

QtxParameters defaults() { return qtx_t3_defaults(); }
// The tolerance is relative, so a wanted value of 0 would leave no margin and demand an exact
// match. Use it for values that are not 0.
void rel(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what; }
// Checks a first-order filter coefficient against 1 - exp(-ts / t). expm1 keeps the digits that a
// plain subtraction from 1 would lose when ts is much smaller than t.
void pt1(double got, double t, double ts, const char* what) {
  const double want = -std::expm1(-ts / t);
  // The absolute part, 6e-8, is about the rounding of a float just below 1 and carries the check
  // for slow filters. With t = 60 and ts = 0.001 the wanted value is 1.67e-5, so the relative part
  // alone would allow only 1.7e-11.
  EXPECT_NEAR(got, want, 6e-8 + 1e-6 * want) << what;
}

TEST(QtxFrtCoef, LimitsCopiesAndFilters) {
  QtxParameters p = defaults();
  p.AmpRtgPk = 2828.427f;
  p.VolRtgPk = 326.6f;
  p.Frt_AmpQLim = 1.1f;
  p.Frt_AmpDLim = 0.9f;
  p.Frt_AmpQGra = 0.02f;
  p.Frt_AmpDGra = 2.0f;
  p.F2200 = 60.0f;
  p.F2204 = 30.0f;
  p.FrtStep_VolFilTm = 0.02f;
  QtxT3Frt f{};
  // Both functions write into the same record, and the checks below read it only after the two
  // have run.
  QTX_T3FrtAmpLim(p, f);
  QTX_T3FrtCoef(p, f);
  // Expectations start from the float literal widened to double, so they carry the same input
  // rounding as the parameter and the tolerance is left for the arithmetic under test.
  const double a = double(2828.427f);
  rel(f.Frt_AmpQMax, a * double(1.1f), "Q limit");
  rel(f.Frt_AmpDMax, a * double(0.9f), "D limit");
  // This limit is 5 percent of the peak rating, 141.42 here, and does not follow Frt_AmpDLim,
  // which is 0.9.
  rel(f.Frt_AmpDMaxAlt, a * 0.05, "alternative D limit");
  // Gradients are per second and relative to the peak rating, the steps per 1 ms call: 2.0 *
  // 2828.427 * 0.001 = 5.657 for D, and 0.02 gives 0.0566 for Q.
  rel(f.Frt_AmpDStp, 2.0 * a * 0.001, "D step");
  rel(f.Frt_AmpQStp, double(0.02f) * a * 0.001, "Q step");
  rel(f.Frt_VolRefHi, 1.08 * double(326.6f), "band high");
  rel(f.Frt_VolRefLo, 0.92 * double(326.6f), "band low");
  EXPECT_EQ(f.Frt_RefTrkStpA, 40000);
  EXPECT_EQ(f.Frt_RefTrkStpB, 40000);
  pt1(f.Frt_VolRefFilCoef, 60.0, 0.001, "reference filter");
  pt1(f.Frt_VolPairFilCoef, 30.0, 0.001, "pair filter");
  pt1(f.FrtStep_VolFilCoef, double(0.02f), 0.001, "step filter");
  EXPECT_EQ(f.FrtStep_VolFilIni, double(326.6f));
  EXPECT_EQ(f.Frt_HiDbHyst, p.Frt_HiDbHyst);
  EXPECT_EQ(f.Frt_VolFilMod, p.Frt_VolFilMod);
  // Step counts: 1000 per second, held to the unsigned range.
  struct Case {
    float t;
    uint32_t steps;
  };
  // Half a step counts as 0 and a negative time as 0 instead of wrapping to a huge unsigned count.
  // 5e6 s would need 5e9 steps and stops at 4294967295.
  for (const Case& c : {Case{0.0005f, 0}, Case{-1.0f, 0}, Case{5e6f, 4294967295u}, Case{0.5f, 500}, Case{60.0f, 60000}}) {
    // One time goes into all five parameters, so the inner loop shows that the five counts share
    // the same conversion and limits.
    p.Frt_WaitTmHi = p.Frt_WaitTmLo = p.Frt_ExpryTm = p.Frt_ExpryEndTm = p.FrtStep_ExpryTm = c.t;
    QTX_T3FrtCoef(p, f);
    for (uint32_t s : {f.Frt_WaitTmHiStp, f.Frt_WaitTmLoStp, f.Frt_ExpryTmStp, f.Frt_ExpryEndTmStp, f.FrtStep_ExpryTmStp})
      EXPECT_EQ(s, c.steps) << c.t;
  }
  // The reference selection.
  struct Sel {
    int32_t mod, fil, sel;
  };
  // Mode 2 depends on the filter flag and gives 0 without it and 1 with it. Modes 0 and 3 come
  // through unchanged, whatever their flag is here.
  for (const Sel& c : {Sel{2, 0, 0}, Sel{2, 1, 1}, Sel{0, 1, 0}, Sel{3, 0, 3}}) {
    p.Frt_VolRefMod = c.mod;
    p.Frt_VolFilMod = c.fil;
    QTX_T3FrtCoef(p, f);
    EXPECT_EQ(f.Frt_VolRefSel, c.sel) << c.mod << " " << c.fil;
  }
  // A time of 0 would divide by zero in the closed form. The wanted 1 is the limit for t going to
  // 0: the filter output equals its input.
  p.FrtStep_VolFilTm = 0.0f;
  QTX_T3FrtCoef(p, f);
  EXPECT_EQ(f.FrtStep_VolFilCoef, 1.0);
}

TEST(QtxFrtCoef, CurvesOfTheEdgeList) {
  QtxParameters p = defaults();
  QtxT3Frt f{};
  struct Lo {
    float r1, r2, r3, g1, g2, g3;
    float dip[4], amp[4];
  };
  // Replacement points just below -1, at -1.00001, -1.00002 and -1.00003. They are built by
  // repeated float subtraction because the comparisons are exact, and a decimal literal could
  // differ in the last bit.
  const float e1 = -1.0f - 1e-5f, e2 = e1 - 1e-5f, e3 = e2 - 1e-5f;
  // A dip is 1 minus the voltage, and each amplitude adds voltage difference times gradient to the
  // one before. In the first case 0.9 to 0 at gradient 2 adds 1.8, and gradient 0 then keeps it
  // flat. In the second, a first point of 1.2 moves to -1 and pulls the others onto the
  // replacements. In the third, a third point already at -1 pushes the end point to -1.00003.
  for (const Lo& c :
       {Lo{1.0f, 0.9f, 0.0f, 0.0f, 2.0f, 0.0f, {0.0f, 1.0f - 0.9f, 1.0f, 2.0f}, {0.0f, 0.0f, 0.9f * 2.0f, 0.9f * 2.0f}},
        Lo{1.2f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, {2.0f, 1.0f - e1, 1.0f - e2, 1.0f - e3},
           {0.0f, -1.0f - e1, (-1.0f - e1) + (e1 - e2), ((-1.0f - e1) + (e1 - e2)) + (e2 - e3)}},
        Lo{0.9f, 0.5f, -1.0f, 1.0f, 1.0f, 1.0f, {1.0f - 0.9f, 0.5f, 2.0f, 1.0f - e3},
           {0.0f, 0.9f - 0.5f, (0.5f - -1.0f) + (0.9f - 0.5f), (-1.0f - e3) + ((0.5f - -1.0f) + (0.9f - 0.5f))}}}) {
    p.Frt_LoVolRef1 = c.r1;
    p.Frt_LoVolRef2 = c.r2;
    p.Frt_LoVolRef3 = c.r3;
    p.Frt_LoGra1 = c.g1;
    p.Frt_LoGra2 = c.g2;
    p.Frt_LoGra3 = c.g3;
    QTX_T3FrtCoef(p, f);
    for (int i = 0; i < 4; ++i) {
      // Exact comparison works only while the sums in the table are grouped as the function groups
      // them, since float addition is not associative.
      EXPECT_EQ(f.Frt_LoCrvDip[i], c.dip[i]) << c.r1 << " " << i;
      EXPECT_EQ(f.Frt_LoCrvAmp[i], c.amp[i]) << c.r1 << " " << i;
    }
  }
  // Reads the record left by the last case of the loop, as a plain decimal check on the
  // replacement points themselves.
  EXPECT_NEAR(f.Frt_LoCrvDip[3], 2.00003, 1e-6);
  // The rise curve: an equal second point moves to 3.00001.
  const float h1 = 3.0f + 1e-5f, h2 = h1 + 1e-5f;
  // The third point, 1.3, is above the first but below the moved second one, so it moves as well,
  // to 3.00002. The rises are then 2.00001 and 2.00002, and the amplitude is negative: (1.1 -
  // 3.00001) * 2 = -3.80002.
  p.Frt_HiVolRef1 = 1.1f;
  p.Frt_HiVolRef2 = 1.1f;
  p.Frt_HiVolRef3 = 1.3f;
  p.Frt_HiGra1 = p.Frt_HiGra2 = p.Frt_HiGra3 = 2.0f;
  QTX_T3FrtCoef(p, f);
  EXPECT_EQ(f.Frt_HiCrvRise[1], h1 - 1.0f);
  EXPECT_EQ(f.Frt_HiCrvRise[2], h2 - 1.0f);
  EXPECT_EQ(f.Frt_HiCrvAmp[1], (1.1f - h1) * 2.0f);
  p.Frt_HiVolRef3 = 3.5f;
  QTX_T3FrtCoef(p, f);
  EXPECT_EQ(f.Frt_HiCrvRise[2], 2.5f);
  EXPECT_EQ(f.Frt_HiCrvRise[3], (h2 + 1e-5f) - 1.0f);
}

// Seeded random settings: strictly ascending breakpoints and, with
// positive gradients, a rising dip curve and a falling rise curve.
TEST(QtxFrtCoef, RandomSettingsGiveAscendingCurves) {
  // The fixed seed repeats the same settings on each run with the same standard library, so the
  // index printed on a failure leads back to the failing setting.
  std::mt19937 rng(141);
  // The ranges stay between the replacement points near -1 and 3, but they cross 1 from both
  // sides, so first points on the wrong side of nominal are drawn as well as unordered ones.
  std::uniform_real_distribution<float> lo(-0.99f, 1.2f), hi(0.8f, 2.99f), g(0.0f, 5.0f);
  QtxParameters p = defaults();
  QtxT3Frt f{};
  for (int i = 0; i < 3000; ++i) {
    p.Frt_LoVolRef1 = lo(rng);
    p.Frt_LoVolRef2 = lo(rng);
    p.Frt_LoVolRef3 = lo(rng);
    p.Frt_HiVolRef1 = hi(rng);
    p.Frt_HiVolRef2 = hi(rng);
    p.Frt_HiVolRef3 = hi(rng);
    p.Frt_LoGra1 = g(rng);
    p.Frt_LoGra2 = g(rng);
    p.Frt_LoGra3 = g(rng);
    p.Frt_HiGra1 = g(rng);
    p.Frt_HiGra2 = g(rng);
    p.Frt_HiGra3 = g(rng);
    QTX_T3FrtCoef(p, f);
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(f.Frt_LoCrvDip[k], f.Frt_LoCrvDip[k + 1]) << i;
      ASSERT_LT(f.Frt_HiCrvRise[k], f.Frt_HiCrvRise[k + 1]) << i;
      // Amplitudes may be equal between neighbours, since a gradient can be 0 or tiny, whereas the
      // breakpoints above must differ strictly.
      ASSERT_LE(f.Frt_LoCrvAmp[k], f.Frt_LoCrvAmp[k + 1]) << i;
      ASSERT_GE(f.Frt_HiCrvAmp[k], f.Frt_HiCrvAmp[k + 1]) << i;
    }
  }
}

TEST(QtxPwrCoef, ActiveAndReactiveValues) {
  QtxParameters p = defaults();
  p.Gra_Corr = 1.0f;
  // The three ratings differ on purpose, so that each expected step shows which of them it scales
  // with.
  p.WRtg = 2200.0f;
  p.VArRtg = 1300.0f;
  p.VARtg = 2500.0f;
  p.VArRtgQoD = 660.0f;
  p.WFilTm = 0.5f;
  p.WSptMaxMinFilTm = 0.2f;
  p.WSptMaxMinGra = 0.1f;
  p.WGraRecon = 0.1f;
  p.WGraStr = 0.2f;
  p.WCtlVol_WFilTm = 3.0f;
  p.WCtlVol_WGraPos = 100.0f;
  p.WCtlVol_WGraNeg = 50.0f;
  p.VArCtlW_VArFilTm = 1.5f;
  p.VArCtlW_VArGraPos = 10.0f;
  p.VArCtlW_VArGraNeg = 20.0f;
  QtxT3Pwr w{};
  QTX_T3PwrActive(p, 10.0f, w);
  QTX_T3PwrVoltWatt(p, w);
  QTX_T3PwrReactive(p, w);
  // 2.5 is VARtg times the 1 ms step, 2500 * 0.001, and not 2.2 as WRtg would give. The correction
  // factor of 1 leaves it unchanged.
  rel(w.WGraStp, 2.5, "ramp factor");
  pt1(w.WFilCoef, 0.5, 0.001, "filter");
  pt1(w.WSptMaxMinFilCoef, double(0.2f), 0.001, "limits filter");
  rel(w.WSptMaxMinStpPos, double(0.1f) * 2.5, "limits up");
  rel(w.WSptMaxMinStpNeg, -double(0.1f) * 2.5, "limits down");
  // The setpoint limits lie one unit outside the rating, so a setpoint of exactly the rating is
  // not touched by them.
  EXPECT_EQ(w.WSptMax, 2201.0f);
  EXPECT_EQ(w.WSptMin, -2201.0f);
  EXPECT_EQ(w.WSgnBand, 100.0f);
  EXPECT_EQ(w.WSgnHoldStpOut, 5000.0f);
  EXPECT_EQ(w.WGraPosEna, 1.0);
  EXPECT_EQ(w.WGraNegEna, 1.0);
  // WGraStr feeds two steps on different bases: the limiter uses WRtg, 0.2 * 2200 * 0.001 = 0.44,
  // while the start ramp below uses the VARtg step, 0.2 * 2.5 = 0.5.
  rel(w.WGraPos, double(0.2f) * 2200.0 * double(0.001f), "limiter up");
  rel(w.WGraNeg, -double(0.2f) * 2200.0 * double(0.001f), "limiter down");
  EXPECT_EQ(w.WGraStrVal, 2200.0f);
  rel(w.WGraReconStp, 2.5 * double(0.1f), "reconnection");
  rel(w.WGraStrStp, double(0.2f) * 2.5, "start");
  EXPECT_EQ(w.WGraStrIni, 0.0f);
  // Settling times of three time constants, gradients in percent.
  pt1(w.WCtlVol_WFilCoef, 1.0, 0.001, "volt-watt filter");
  // Percent per second of WRtg: 100 * 2200 * 0.001 * 0.01 = 2.2 per step up and 1.1 down, the
  // latter stored with a negative sign. The filter above turns a settling time of 3 s into a time
  // constant of 1 s.
  rel(w.WCtlVol_WGraPosStp, 100.0 * 2200.0 * 0.001 * 0.01, "volt-watt up");
  rel(w.WCtlVol_WGraNegStp, -50.0 * 2200.0 * 0.001 * 0.01, "volt-watt down");
  pt1(w.VArCtlW_VArFilCoef, 0.5, 0.001, "var filter");
  // The reactive path scales with VArRtg instead: 10 percent of 1300 per second is 0.13 per step
  // up, and 20 percent is 0.26 down.
  rel(w.VArCtlW_VArGraPosStp, 10.0 * 1300.0 * 0.001 * 0.01, "var up");
  rel(w.VArCtlW_VArGraNegStp, -20.0 * 1300.0 * 0.001 * 0.01, "var down");
  pt1(w.VArAux_FilCoef, 10.0 / 3.0, 0.001, "aux filter");
  rel(w.VArAux_GraPosStp, 1200.0 * 1300.0 * 0.001 * 0.01, "aux up");
  EXPECT_EQ(w.VArSptMax, 1301.0f);
  EXPECT_EQ(w.VArSptMin, -1301.0f);
  EXPECT_EQ(w.VArRtgQoDLim, 660.0f);
  EXPECT_EQ(w.VArSgnBand, 100.0f);
  // The sign bands are 100 but never wider than the rating: ratings of 50 and 40 bring them down
  // to 50 and 40.
  p.WRtg = 50.0f;
  p.VArRtg = 40.0f;
  QTX_T3PwrActive(p, 10.0f, w);
  QTX_T3PwrReactive(p, w);
  EXPECT_EQ(w.WSgnBand, 50.0f);
  EXPECT_EQ(w.VArSgnBand, 40.0f);
}

TEST(QtxPwrCoef, GradientCorrectionAndDelaySteps) {
  struct Case {
    float corr, g, want;
  };
  // With a setting of 0.94 the result falls as the gradient grows: 0.98 at 0.00001, 0.945 at 0.5
  // and 0.9 at 20. A setting of 1 stays 1 at gradient 5, and a setting of 0 still gives 0.8 at
  // gradient 1, so the ramp does not stop.
  for (const Case& c : {Case{1.0f, 5.0f, 1.0f}, Case{0.94f, 0.00001f, 0.98f}, Case{0.94f, 20.0f, 0.9f},
                        Case{0.94f, 0.5f, 0.945f}, Case{0.0f, 1.0f, 0.8f}})
    EXPECT_EQ(QTX_T3WGraCorr(c.corr, c.g), c.want) << c.corr << " " << c.g;
  EXPECT_NEAR(QTX_T3WGraCorr(0.94f, 1.5f), 0.932, 1e-6);
  QtxParameters p = defaults();
  QtxT3Pwr w{};
  struct Dl {
    float t;
    int32_t steps;
  };
  // Unlike the ride-through counts, this one is signed and rounds to nearest: 3.5 steps give 4 and
  // 2.5 give 2, which fits ties going to even. Out-of-range times stop at the 32-bit limits; the
  // lowest is written as a difference because 2147483648 does not fit an int.
  for (const Dl& c : {Dl{0.0035f, 4}, Dl{0.0025f, 2}, Dl{0.0f, 0}, Dl{-0.0035f, -4}, Dl{1e9f, 2147483647},
                      Dl{-1e9f, -2147483647 - 1}}) {
    p.WCtlVol_ActDlTm = c.t;
    QTX_T3PwrVoltWatt(p, w);
    EXPECT_EQ(w.WCtlVol_ActDlStp, c.steps) << c.t;
  }
  // No filtering for a settling time of 0 or below.
  for (float t : {0.0f, -1.0f}) {
    p.WCtlVol_WFilTm = t;
    QTX_T3PwrVoltWatt(p, w);
    // The closed form would give a negative coefficient for a negative time, which would drive the
    // filter away from its input, so such times are treated like 0.
    EXPECT_EQ(w.WCtlVol_WFilCoef, 1.0f);
  }
}

TEST(QtxFrtPwrTask3Step, WrittenOnTheRun) {
  QtxT3Block k;
  while (k.calls < 599) k.call();
  // The wanted count is a nonzero value after the write, so a 0 after 599 calls shows that the
  // record is still unwritten. The next call, the 600th, fills it.
  EXPECT_EQ(qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0).Frt.Frt_RefTrkStpA, 0);
  k.call();
  const QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  const QtxParameters& p = k.b()->par;
  EXPECT_EQ(x.Frt.Frt_RefTrkStpA, 40000);
  // Exact equality holds because the expectation is the same single float product, taken from the
  // block's own parameters.
  EXPECT_EQ(x.Frt.Frt_AmpQMax, p.AmpRtgPk * p.Frt_AmpQLim);
  QtxT3Pwr w{};
  // The ramp factor also depends on a command value, so the expectation is computed with the
  // command read from the block rather than with a constant.
  QTX_T3PwrActive(p, qtx_get<float>(k.b(), kCmd_WGra), w);
  EXPECT_EQ(x.Pwr.WGraStp, w.WGraStp);
  EXPECT_EQ(x.Pwr.WSptMax, p.WRtg + 1.0f);
}

}  // namespace qtx_frt_pwr_test

namespace qtx_hz_coef_test {

using namespace korva;
using namespace korva::qtxtest;

QtxParameters defaults() { return qtx_t3_defaults(); }

TEST(QtxHzCoef, DroopRampsAndFilters) {
  QtxParameters p = defaults();
  p.WRtg = 2200.0f;
  p.WCtlHzLoHi_WGra = 9.0f;
  p.WCtlHzLoHi_WSptFilTm = 1.5f;
  p.WCtlHzLoHi_HzStopTm = 0.25f;
  p.WCtlHz_WGraPos = 1.0f;
  p.WCtlHz_WGraNeg = 2.0f;
  p.WCtlHz_WGraPosEna = 1;
  p.WCtlHz_WGraNegEna = 0;
  QtxT3Hz h{};
  QTX_T3HzCoef(p, 0.1f, h);
  // The setting is again a settling time: 1.5 s gives a time constant of 0.5 s, hence 0.001 / 0.5.
  EXPECT_NEAR(h.WCtlHzLoHi_WSptFilCoef, -std::expm1(-0.001 / 0.5), 6e-8 + 1e-6 * 0.002);
  // This ramp is in percent of WRtg per minute, hence the division by 60: 9 * 2200 * 0.001 * 0.01
  // / 60 = 0.0033 per step, the same size in both directions.
  const double u = 9.0 * 2200.0 * 0.001 * 0.01 / 60.0;
  EXPECT_NEAR(h.WCtlHzLoHi_WGraPosStp, u, 1e-6 * u);
  EXPECT_NEAR(h.WCtlHzLoHi_WGraNegStp, -u, 1e-6 * u);
  EXPECT_EQ(h.WCtlHzLoHi_HzStopStp, 250);
  EXPECT_EQ(h.WCtlHz_WFilCoef, 1.0f);
  EXPECT_EQ(h.WCtlHz_WGraPosEnaOut, 1);
  EXPECT_EQ(h.WCtlHz_WGraNegEnaOut, 0);
  // These gradients are fractions of WRtg per second, not percent: 1.0 * 2200 * 0.001 = 2.2. The
  // downward step is filled in as -4.4 although its enable flag is 0.
  EXPECT_NEAR(h.WCtlHz_WGraPosStp, 2.2, 1e-6 * 2.2);
  EXPECT_NEAR(h.WCtlHz_WGraNegStp, -4.4, 1e-6 * 4.4);
  EXPECT_EQ(h.WCtlHz_WGraStrVal, 2200.0f);
  // The second argument of QTX_T3HzCoef is the time constant of the frequency filter in seconds.
  EXPECT_NEAR(h.WCtlHz_HzFilCoef, -std::expm1(-0.001 / double(0.1f)), 6e-8 + 1e-6 * 0.01);
  p.WCtlHzLoHi_WSptFilTm = 0.0f;
  QTX_T3HzCoef(p, 0.1f, h);
  EXPECT_EQ(h.WCtlHzLoHi_WSptFilCoef, 1.0f);
}

// The delay in task-1 steps through its fixed-point form, over every value.
TEST(QtxHzCoef, DelayStepsOverAllValues) {
  QtxParameters p = defaults();
  QtxT3Hz h{};
  // The counter is wider than the parameter because a 16-bit one would wrap to 0 after 65535 and
  // the loop would never end.
  for (uint32_t v = 0; v <= 65535; ++v) {
    p.WCtlHzLoHi_WSptDl = static_cast<uint16_t>(v);
    QTX_T3HzCoef(p, 0.1f, h);
    const int32_t n = h.WCtlHzLoHi_WSptDlStp;
    // The fixed-point factor is slightly too small for an exact result over the whole range. The
    // count is exact up to 38715, and above that it may fall short by one step, never more.
    if (v <= 38715)
      ASSERT_EQ(n, int32_t(v));
    else
      ASSERT_TRUE(n == int32_t(v) || n == int32_t(v) - 1) << v;
  }
  for (auto [v, n] : {std::pair<uint16_t, int32_t>{100, 100}, {38716, 38715}, {65535, 65534}}) {
    p.WCtlHzLoHi_WSptDl = v;
    QTX_T3HzCoef(p, 0.1f, h);
    EXPECT_EQ(h.WCtlHzLoHi_WSptDlStp, n) << v;
  }
}

TEST(QtxHzCoef, CurvesOfTheEdgeList) {
  QtxParameters p = defaults();
  QtxT3Hz h{};
  // At 70 the spacing of floats is about 8e-6, so steps of 0.001 keep the replacement points
  // distinct.
  const float s70a = 70.0f + 0.001f, s70b = s70a + 0.001f;
  // An equal second point: 70, then 70.001 and 70.002.
  p.WCtlHz_Hz1 = 50.2f;
  // 51 and 52 would be in order after 50.2, but they lie below the second point once it has moved
  // to 70, so they have to move too.
  p.WCtlHz_Hz2 = 50.2f;
  p.WCtlHz_Hz3 = 51.0f;
  p.WCtlHz_Hz4 = 52.0f;
  p.WCtlHz_HzGra1 = 0.4f;
  p.WCtlHz_W2 = 0.5f;
  p.WCtlHz_W3 = 0.8f;
  p.WCtlHz_W4 = 0.2f;
  QTX_T3HzCoef(p, 0.1f, h);
  // The breakpoints sit in a pair of slots, and Idx names the one to read. It is read after the
  // call, as is done for the under-frequency curve below.
  const float* f = h.WCtlHz_CrvHzPair.Slot[h.WCtlHz_CrvHzPair.Idx];
  EXPECT_EQ(f[0], 50.2f);
  EXPECT_EQ(f[1], 70.0f);
  EXPECT_EQ(f[2], s70a);
  EXPECT_EQ(f[3], s70b);
  // The drop over the first segment is frequency difference times gradient: (50.2 - 70) * 0.4 =
  // -7.92.
  EXPECT_EQ(h.WCtlHz_CrvGra[0], (50.2f - 70.0f) * 0.4f);
  EXPECT_EQ(h.WCtlHz_CrvW[0], 0.5f);
  // Levels may not rise with frequency, so each is held to the one before it: 0.5, 0.8, 0.2 become
  // 0.5, 0.5, 0.2.
  EXPECT_EQ(h.WCtlHz_CrvW[1], 0.5f);
  EXPECT_EQ(h.WCtlHz_CrvW[2], 0.2f);
  // Under frequency: 30 Hz is raised to 40, the rest become sentinels;
  // levels are raised to be non-decreasing.
  const float s40a = 40.0f - 0.0001f, s40b = s40a - 0.0001f, s40c = s40b - 0.0001f;
  p.WCtlLoHz_Hz1 = 30.0f;
  p.WCtlLoHz_Hz2 = 49.0f;
  p.WCtlLoHz_Hz3 = 48.0f;
  p.WCtlLoHz_Hz4 = 47.0f;
  p.WCtlLoHz_W2 = 0.5f;
  p.WCtlLoHz_W3 = 0.2f;
  p.WCtlLoHz_W4 = 0.9f;
  QTX_T3HzCoef(p, 0.1f, h);
  const float* g = h.WCtlLoHz_CrvHzPair.Slot[h.WCtlLoHz_CrvHzPair.Idx];
  EXPECT_EQ(g[0], 40.0f);
  EXPECT_EQ(g[1], s40a);
  EXPECT_EQ(g[2], s40b);
  EXPECT_EQ(g[3], s40c);
  EXPECT_EQ(h.WCtlLoHz_CrvW[1], 0.5f);
  EXPECT_EQ(h.WCtlLoHz_CrvW[2], 0.9f);
  // The battery curve: a fourth point at the rated frequency is bad, the
  // inner points move to their sentinels and the inner powers are 0.
  p.HzRtg = 50.0f;
  const float hz[8] = {47.0f, 48.0f, 49.0f, 50.0f, 50.5f, 51.0f, 51.5f, 52.0f};
  const float w[8] = {1.0f, 0.8f, 0.5f, 0.3f, -0.3f, -0.5f, -0.8f, -1.0f};
  // The settings are separate members and not arrays, so tables of pointers let one loop fill all
  // eight points.
  float* ph[8] = {&p.WCtlHzBat_Hz1, &p.WCtlHzBat_Hz2, &p.WCtlHzBat_Hz3, &p.WCtlHzBat_Hz4,
                  &p.WCtlHzBat_Hz5, &p.WCtlHzBat_Hz6, &p.WCtlHzBat_Hz7, &p.WCtlHzBat_Hz8};
  float* pw[8] = {&p.WCtlHzBat_W1, &p.WCtlHzBat_W2, &p.WCtlHzBat_W3, &p.WCtlHzBat_W4,
                  &p.WCtlHzBat_W5, &p.WCtlHzBat_W6, &p.WCtlHzBat_W7, &p.WCtlHzBat_W8};
  for (int k = 0; k < 8; ++k) {
    *ph[k] = hz[k];
    *pw[k] = w[k];
  }
  QTX_T3HzCoef(p, 0.1f, h);
  // The first four points must lie below the rated frequency. The fourth falls back to 40, and 49,
  // 48 and 47 then follow it to just below 40, while the upper side keeps its values. The arrays
  // are double, so 0.8 is widened from float to match exactly.
  const double bh[8] = {s40c, s40b, s40a, 40.0, 50.5, 51.0, 51.5, 52.0};
  const double bw[8] = {1.0, double(0.8f), 0.5, 0.0, 0.0, -0.5, double(-0.8f), -1.0};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(h.WCtlHzBat_CrvHz[k], bh[k]) << k;
    EXPECT_EQ(h.WCtlHzBat_CrvW[k], bw[k]) << k;
  }
}

// Seeded random settings between the sentinels (40 and 70 Hz): strictly
// monotonic breakpoints, monotone levels.
TEST(QtxHzCoef, RandomSettingsGiveWellFormedCurves) {
  std::mt19937 rng(143);
  // The two battery ranges keep points one to four below the rated 50 Hz and five to eight above
  // it; only their order is random. Powers are drawn with either sign, so the wrong sign for a
  // side occurs too.
  std::uniform_real_distribution<float> f(41.0f, 69.0f), w(-1.0f, 1.0f), lo(40.0f, 49.9f), hi(50.1f, 69.0f);
  QtxParameters p = defaults();
  p.HzRtg = 50.0f;
  QtxT3Hz h{};
  for (int i = 0; i < 3000; ++i) {
    p.WCtlHz_Hz1 = f(rng);
    p.WCtlHz_Hz2 = f(rng);
    p.WCtlHz_Hz3 = f(rng);
    p.WCtlHz_Hz4 = f(rng);
    p.WCtlHz_W2 = w(rng);
    p.WCtlHz_W3 = w(rng);
    p.WCtlHz_W4 = w(rng);
    p.WCtlLoHz_Hz1 = f(rng);
    p.WCtlLoHz_Hz2 = f(rng);
    p.WCtlLoHz_Hz3 = f(rng);
    p.WCtlLoHz_Hz4 = f(rng);
    p.WCtlLoHz_W2 = w(rng);
    p.WCtlLoHz_W3 = w(rng);
    p.WCtlLoHz_W4 = w(rng);
    for (float* x : {&p.WCtlHzBat_Hz1, &p.WCtlHzBat_Hz2, &p.WCtlHzBat_Hz3, &p.WCtlHzBat_Hz4}) *x = lo(rng);
    for (float* x : {&p.WCtlHzBat_Hz5, &p.WCtlHzBat_Hz6, &p.WCtlHzBat_Hz7, &p.WCtlHzBat_Hz8}) *x = hi(rng);
    for (float* x : {&p.WCtlHzBat_W1, &p.WCtlHzBat_W2, &p.WCtlHzBat_W3, &p.WCtlHzBat_W4, &p.WCtlHzBat_W5,
                     &p.WCtlHzBat_W6, &p.WCtlHzBat_W7, &p.WCtlHzBat_W8})
      *x = w(rng);
    QTX_T3HzCoef(p, 0.1f, h);
    const float* a = h.WCtlHz_CrvHzPair.Slot[h.WCtlHz_CrvHzPair.Idx];
    const float* b = h.WCtlLoHz_CrvHzPair.Slot[h.WCtlLoHz_CrvHzPair.Idx];
    for (int k = 0; k < 3; ++k) {
      // Over-frequency points ascend and under-frequency points descend, since both curves are
      // stored moving away from the rated frequency. The battery curve runs from low to high over
      // all eight points.
      ASSERT_LT(a[k], a[k + 1]) << i;
      ASSERT_GT(b[k], b[k + 1]) << i;
    }
    for (int k = 0; k < 2; ++k) {
      ASSERT_GE(h.WCtlHz_CrvW[k], h.WCtlHz_CrvW[k + 1]);
      ASSERT_LE(h.WCtlLoHz_CrvW[k], h.WCtlLoHz_CrvW[k + 1]);
    }
    for (int k = 0; k < 7; ++k) {
      ASSERT_LT(h.WCtlHzBat_CrvHz[k], h.WCtlHzBat_CrvHz[k + 1]) << i << " " << k;
      ASSERT_GE(h.WCtlHzBat_CrvW[k], h.WCtlHzBat_CrvW[k + 1]) << i << " " << k;
    }
  }
}

}  // namespace qtx_hz_coef_test

namespace qtx_aux_pf_test {

using namespace korva;
using namespace korva::qtxtest;

// One sixth-thousandth of a second, as a float, so that the expectations use the same rounded
// period as the float literal.
constexpr float kTs0f = 0.00016666666f;
QtxParameters defaults() { return qtx_t3_defaults(); }

TEST(QtxPfCurve, EdgeListAndRandomCurves) {
  QtxParameters p = defaults();
  QtxTask3Work t{};
  // Replacement points above full power, one per position: the second point would go to 1.00001,
  // the third to 1.00002, and so on.
  const float e1 = 1.0f + 1e-5f, e2 = e1 + 1e-5f, e3 = e2 + 1e-5f, e4 = e3 + 1e-5f;
  struct Case {
    float w[5], pf[5];
    float cw[5], cpf[5];
  };
  // A negative factor is stored plus 2, so -0.9 becomes 1.1, and -1.2 is first limited to -1 and
  // becomes 1. In the first case a third point at 1.0 moves to 1.00002 but keeps its factor, which
  // the points after it repeat. In the second, points below the first take over its 0.9. In the
  // third, 0.2 after 0.3 moves only to 0.30001.
  for (const Case& c : {Case{{0.2f, 0.5f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -0.9f, 1.0f, 1.0f},
                             {0.2f, 0.5f, e2, e3, e4}, {1.0f, 1.0f, -0.9f + 2.0f, -0.9f + 2.0f, -0.9f + 2.0f}},
                        Case{{1.0f, 0.5f, 0.6f, 0.7f, 0.8f}, {0.9f, -0.5f, 0.3f, 0.2f, 0.1f},
                             {1.0f, e1, e2, e3, e4}, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f}},
                        Case{{0.3f, 0.2f, 0.6f, 0.7f, 0.8f}, {-1.2f, 1.5f, 0.95f, -0.95f, 1.0f},
                             {0.3f, 0.3f + 1e-5f, 0.6f, 0.7f, 0.8f}, {1.0f, 1.0f, 0.95f, -0.95f + 2.0f, 1.0f}}}) {
    p.PFCtlW_WRef1 = c.w[0];
    p.PFCtlW_WRef2 = c.w[1];
    p.PFCtlW_WRef3 = c.w[2];
    p.PFCtlW_WRef4 = c.w[3];
    p.PFCtlW_WRef5 = c.w[4];
    p.PFCtlW_PFRef1 = c.pf[0];
    p.PFCtlW_PFRef2 = c.pf[1];
    p.PFCtlW_PFRef3 = c.pf[2];
    p.PFCtlW_PFRef4 = c.pf[3];
    p.PFCtlW_PFRef5 = c.pf[4];
    QTX_T3PfCurve(p, t);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(t.PFCtlW_CrvW[k], c.cw[k]) << c.w[0] << " " << k;
      EXPECT_EQ(t.PFCtlW_CrvPF[k], c.cpf[k]) << c.w[0] << " " << k;
    }
  }
  EXPECT_NEAR(t.PFCtlW_FilCoef, -std::expm1(-0.001 / 0.5), 6e-8 + 1e-6 * 0.002);
  p.PFCtlW_FilTm = 0.0f;
  QTX_T3PfCurve(p, t);
  EXPECT_EQ(t.PFCtlW_FilCoef, 1.0f);
  // Seeded random points: strictly ascending, encoded factors in [0, 2].
  std::mt19937 rng(144);
  // Both ranges go beyond -1 and 1 so that the limits on power and factor are exercised along with
  // the ordering.
  std::uniform_real_distribution<float> w(-1.5f, 1.5f), pf(-1.5f, 1.5f);
  for (int i = 0; i < 3000; ++i) {
    for (float* x : {&p.PFCtlW_WRef1, &p.PFCtlW_WRef2, &p.PFCtlW_WRef3, &p.PFCtlW_WRef4, &p.PFCtlW_WRef5}) *x = w(rng);
    for (float* x : {&p.PFCtlW_PFRef1, &p.PFCtlW_PFRef2, &p.PFCtlW_PFRef3, &p.PFCtlW_PFRef4, &p.PFCtlW_PFRef5})
      *x = pf(rng);
    QTX_T3PfCurve(p, t);
    for (int k = 0; k < 4; ++k) ASSERT_LT(t.PFCtlW_CrvW[k], t.PFCtlW_CrvW[k + 1]) << i;
    for (float v : t.PFCtlW_CrvPF) ASSERT_TRUE(v >= 0.0f && v <= 2.0f);
  }
}

TEST(QtxAuxCoef, FiltersRotationAndGainSet) {
  QtxParameters p = defaults();
  p.Aid_HzFilTm = 0.5f;
  p.Pld_ThetaOfs = 2.1f;
  QtxT3Aux a{};
  QTX_T3AidCoef(p, a);
  QTX_T3PldRot(p, a);
  QTX_T3AuxGains(p, a);
  const double ts0 = double(kTs0f);
  auto pt1 = [](double got, double x) { EXPECT_NEAR(got, -std::expm1(-x), 6e-8 + 1e-6 * -std::expm1(-x)); };
  pt1(a.Aid_HzFilCoef, ts0 / 0.5);
  pt1(a.Aid_SlowFilCoef, ts0 / 2.5);
  // This filter runs on the 1 ms step; the others here use the shorter period kTs0f.
  pt1(a.GriVolFilCoef, 0.001 / double(0.04f));
  pt1(a.AuxFilCoefA, ts0 / double(0.085f));
  pt1(a.AuxFilCoefB, ts0 / double(0.05f));
  EXPECT_NEAR(a.Pld_RotA[0], std::sin(double(2.1f)), 1e-7);
  EXPECT_NEAR(a.Pld_RotA[1], std::cos(double(2.1f)), 1e-7);
  // The second rotation is by the opposite angle: the sine changes sign and the cosine stays.
  EXPECT_EQ(a.Pld_RotB[0], -a.Pld_RotA[0]);
  EXPECT_EQ(a.Pld_RotB[1], a.Pld_RotA[1]);
  // The defaults: a pure integrator of 0.3 per second.
  EXPECT_EQ(a.AuxPi_Gain[0], 0.0f);
  // The integral gain per step is 0.3 / 6000 = 0.00005, and the next entry is the reciprocal of
  // proportional plus integral gain, 1 / 0.00005 = 20000.
  EXPECT_NEAR(a.AuxPi_Gain[1], 0.00005, 1e-11);
  EXPECT_NEAR(a.AuxPi_Gain[2], 20000.0, 0.01);
  EXPECT_EQ(a.AuxPi_Gain[3], 1.0f);
  // The edge list.
  p.Aid_HzFilTm = 0.0f;
  p.Pld_ThetaOfs = 0.0f;
  p.AuxPi_Ki = -1.0f;
  QTX_T3AidCoef(p, a);
  QTX_T3PldRot(p, a);
  QTX_T3AuxGains(p, a);
  EXPECT_EQ(a.Aid_HzFilCoef, 1.0f);
  EXPECT_EQ(a.Pld_RotA[0], 0.0f);
  EXPECT_EQ(a.Pld_RotA[1], 1.0f);
  // The negated sine of 0 is -0.0, which compares equal to 0, so only the sign bit can tell the
  // two apart.
  EXPECT_TRUE(std::signbit(a.Pld_RotB[0]));
  EXPECT_EQ(a.AuxPi_Gain[1], 0.0f);
  // A negative integral setting is held to 0. With both gains 0 the reciprocal is set to 0 instead
  // of dividing by zero.
  EXPECT_EQ(a.AuxPi_Gain[2], 0.0f);
  EXPECT_EQ(a.AuxPi_Gain[3], 1.0f);
}

// Task 1 takes the hold times, the reconnection ramp and the droop's step
// counts over from task 3's record for it.
TEST(QtxAuxCoefTask3Step, TaskOnesCopiesFollowTheRun) {
  QtxT3Block k;
  // Both settings must be in place before the run, because the coefficients are computed from the
  // parameters during it. The delay of 500 lies in the range where the step count is exact.
  k.b()->par.Frt_WaitTmHi = 0.5f;
  k.b()->par.WCtlHzLoHi_WSptDl = 500;
  k.run();
  const QtxT3ToT1 t = qtx_rec_get<QtxTask3Work>(k.b()).ToT1;
  const QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  EXPECT_EQ(t.FrtDb_HiHoldPrd, 500u);
  EXPECT_EQ(t.FrtDb_LoHoldPrd, x.Frt.Frt_WaitTmLoStp);
  EXPECT_EQ(t.WGraRecon_Step, x.Pwr.WGraReconStp);
  EXPECT_EQ(t.WCtlHzLoHi_DlPrd, 500u);
  EXPECT_EQ(qtx_rec_get<QtxTask3Work>(k.b()).PFCtlW_CrvW[0], k.b()->par.PFCtlW_WRef1);
}

}  // namespace qtx_aux_pf_test

namespace qtx_var_coef_test {

using namespace korva;
using namespace korva::qtxtest;

QtxParameters defaults() { return qtx_t3_defaults(); }

// Holds both output records across runs, so a pointer into one of them stays valid and shows the
// values of the latest run.
struct VAr {
  QtxT3VAr v{};
  QtxT3ToT1 k{};
  void run(const QtxParameters& p) { QTX_T3VArCoef(p, v, k); }
};

// The first value is the centre point shared by both sides; then come the two lower points going
// down and the two upper points going up.
void set_points(QtxParameters& p, float v1, float l2, float l3, float h2, float h3) {
  p.VArCtlVol_LoVolRef1HiVolRef1 = v1;
  p.VArCtlVol_LoVolRef2 = l2;
  p.VArCtlVol_LoVolRef3 = l3;
  p.VArCtlVol_HiVolRef2 = h2;
  p.VArCtlVol_HiVolRef3 = h3;
}

TEST(QtxVArCoef, DeStyleCurveAndTheEdgeList) {
  QtxParameters p = defaults();
  VAr c;
  // Gradient mode: a deadband from 0.945 to 1.055 and a slope of 15.
  p.VArCtlVol_CfgMod = 0;
  set_points(p, 1.0f, 0.945f, 0.0f, 1.055f, 2.0f);
  p.VArCtlVol_LoGra1 = p.VArCtlVol_HiGra1 = p.VArCtlVol_LoGra3 = p.VArCtlVol_HiGra3 = 0.0f;
  p.VArCtlVol_LoGra2 = p.VArCtlVol_HiGra2 = 15.0f;
  c.run(p);
  // Seven points in ascending voltage with the centre at index 3. Outer settings at exactly 0 and
  // 2 count as being on the limit and move to -0.00002 and 2.00002, and the end points lie another
  // 0.00001 outside.
  const float vol[7] = {-0.00003f, -0.00002f, 0.945f, 1.0f, 1.055f, 2.00002f, 2.00003f};
  // The value at an outer point is voltage difference times gradient: (0.945 + 0.00002) * 15 =
  // 14.1753. The third gradient is 0, so the end points repeat it.
  const float lo = (0.945f - -0.00002f) * 15.0f, hi = (1.055f - 2.00002f) * 15.0f;
  const float var[7] = {lo, lo, 0.0f, 0.0f, 0.0f, hi, hi};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(c.k.VArCtlVol_CrvVolBase[i], vol[i]) << i;
    EXPECT_EQ(c.k.VArCtlVol_CrvVAr[i], var[i]) << i;
  }
  EXPECT_NEAR(c.k.VArCtlVol_CrvVAr[0], 15.0 * 0.94502, 1e-4);
  EXPECT_NEAR(c.k.VArCtlVol_CrvVAr[6], -15.0 * 0.94502, 1e-4);
  // A centre above 2 and a lower point above the centre.
  set_points(p, 2.5f, 2.6f, 0.5f, 1.5f, 1.8f);
  c.run(p);
  // The centre 2.5 is limited to 2, and 1.5 and 1.8 then lie below it and move above 2. On the
  // lower side 2.6 moves to -0.00001, which forces 0.5 down to -0.00002 although it was below the
  // centre.
  const float vol2[7] = {-0.00003f, -0.00002f, -0.00001f, 2.0f, 2.00001f, 2.00002f, 2.00003f};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.k.VArCtlVol_CrvVolBase[i], vol2[i]) << i;
  // Reactive mode: values never rising with voltage.
  p.VArCtlVol_CfgMod = 1;
  set_points(p, 1.0f, 0.9f, 0.8f, 1.1f, 1.2f);
  p.VArCtlVol_LoVAr3 = 0.44f;
  p.VArCtlVol_LoVAr2 = p.VArCtlVol_LoVAr1HiVAr1 = p.VArCtlVol_HiVAr2 = 0.0f;
  p.VArCtlVol_HiVAr3 = -0.44f;
  c.run(p);
  const float q[7] = {0.44f, 0.44f, 0.0f, 0.0f, 0.0f, -0.44f, -0.44f};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.k.VArCtlVol_CrvVAr[i], q[i]) << i;
  // An upper value of 0.3 would rise above the centre's 0, so it is cut to 0.
  p.VArCtlVol_HiVAr2 = 0.3f;
  c.run(p);
  EXPECT_EQ(c.k.VArCtlVol_CrvVAr[4], 0.0f);
  // The reference power.
  p.WRtg = 2200.0f;
  p.VArRtg = 1300.0f;
  p.VARtg = 2500.0f;
  // Mode 0 takes the active rating and mode 1 the reactive one. All other values tried, including
  // -1, fall back to VARtg.
  for (auto [m, want] : {std::pair<int32_t, float>{0, 2200.0f}, {1, 1300.0f}, {2, 2500.0f}, {3, 2500.0f}, {-1, 2500.0f}}) {
    p.VArCtlVol_VArRefMod = m;
    c.run(p);
    EXPECT_EQ(c.k.VArCtlVol_VArRef, want) << m;
  }
}

TEST(QtxVArCoef, FiltersLimitsAndGains) {
  QtxParameters p = defaults();
  p.VARtg = 2500.0f;
  p.VArRtg = 1300.0f;
  p.VArFilTm = 0.5f;
  p.VArCtlVol_VArSptFilTm = 0.2f;
  p.VArCtlVol_VolFilTm = 60.0f;
  p.VArCtlVol_VolNomSptInit = 1.02f;
  p.VArCtlVol_GraPosNeg = 0.5f;
  p.VArCtlVol_GraPosNegEna = 0;
  p.VArCtlVol_VolNomKp = 1.0f;
  p.VArCtlVol_VolNomKi = 12.0f;
  VAr c;
  c.run(p);
  auto pt1 = [](double got, double x) { EXPECT_NEAR(got, -std::expm1(-x), 6e-8 + 1e-6 * -std::expm1(-x)); };
  pt1(c.v.VArFilCoef, 0.001 / 0.5);
  pt1(c.k.VArCtlVol_FilCoef, 0.001 / double(0.2f));
  pt1(c.k.VArCtlVol_VolNomCoef, 0.001 / 60.0);
  EXPECT_EQ(c.k.VArCtlVol_VolNomInit, double(1.02f));
  EXPECT_NEAR(c.v.VARtgStp, 2.5, 1e-6);
  EXPECT_NEAR(c.v.VArStpMax, 0.25, 1e-7);
  EXPECT_NEAR(c.v.VArGraPos, 0.5, 1e-6);
  EXPECT_NEAR(c.v.VArGraNeg, -0.5, 1e-6);
  EXPECT_EQ(c.v.VArGraPosEna, 1.0);
  EXPECT_EQ(c.v.VArGraStrVal, 1300.0f);
  // A disabled limiter still has both limits.
  EXPECT_NEAR(c.k.VArCtlVol_RisStep, 1.25, 1e-6);
  EXPECT_NEAR(c.k.VArCtlVol_FalStep, -1.25, 1e-6);
  EXPECT_EQ(c.v.VArCtlVol_GraEnaPos, 0);
  EXPECT_EQ(c.v.VArCtlVol_GraEnaNeg, 0);
  const float* g = c.v.VArCtlVol_VolNomGain;
  EXPECT_EQ(g[0], 1.0f);
  EXPECT_NEAR(g[1], 0.012, 1e-9);
  // The third gain is the reciprocal of the sum of the first two, 1 / 1.012, so the product is
  // checked against 1 within one float step, 2^-23.
  EXPECT_NEAR(double(g[2]) * (double(g[0]) + g[1]), 1.0, std::ldexp(1.0, -23));
  p.VArCtlVol_VolNomKp = 0.0f;
  p.VArCtlVol_VolNomKi = -12.0f;
  c.run(p);
  // g still points into the record that the second run has rewritten. The negative integral
  // setting is held to 0, and the reciprocal of a zero sum is given as 0.
  EXPECT_EQ(g[1], 0.0f);
  EXPECT_EQ(g[2], 0.0f);
}

// Seeded random settings: strictly ascending breakpoints and, in both
// modes with positive gradients, values never rising with voltage.
TEST(QtxVArCoef, RandomSettingsGiveWellFormedCurves) {
  std::mt19937 rng(150);
  // Voltages are drawn from beyond 0 to 2 so that the replacement points at both ends come into
  // play.
  std::uniform_real_distribution<float> v(-0.5f, 2.5f), q(-1.0f, 1.0f), g(0.0f, 20.0f);
  QtxParameters p = defaults();
  VAr c;
  for (int i = 0; i < 3000; ++i) {
    set_points(p, v(rng), v(rng), v(rng), v(rng), v(rng));
    for (float* x : {&p.VArCtlVol_LoVAr1HiVAr1, &p.VArCtlVol_LoVAr2, &p.VArCtlVol_LoVAr3, &p.VArCtlVol_HiVAr2,
                     &p.VArCtlVol_HiVAr3})
      *x = q(rng);
    for (float* x : {&p.VArCtlVol_LoGra1, &p.VArCtlVol_LoGra2, &p.VArCtlVol_LoGra3, &p.VArCtlVol_HiGra1,
                     &p.VArCtlVol_HiGra2, &p.VArCtlVol_HiGra3})
      *x = g(rng);
    // Alternating the mode gives gradient and reactive mode 1500 settings each.
    p.VArCtlVol_CfgMod = i % 2;
    c.run(p);
    for (int k = 0; k < 6; ++k) {
      ASSERT_LT(c.k.VArCtlVol_CrvVolBase[k], c.k.VArCtlVol_CrvVolBase[k + 1]) << i;
      ASSERT_GE(c.k.VArCtlVol_CrvVAr[k], c.k.VArCtlVol_CrvVAr[k + 1]) << i;
    }
  }
}

}  // namespace qtx_var_coef_test

namespace qtx_pwrctl_imp_test {

using namespace korva;
using namespace korva::qtxtest;

QtxParameters defaults() { return qtx_t3_defaults(); }

TEST(QtxImpAdpt, ImpedancesFollowTheRatings) {
  QtxParameters p = defaults();
  p.HzRtg = 50.0f;
  p.VolRtg = 385.0f;
  p.ImpAdpt_VolNomMVTrf = 0.063f;
  p.ImpAdpt_ImpRisFacMVTrf = 5.0f;
  p.Hw_Const12 = 2200.0f;
  p.Ctl_ImpAdptPwrBas = 2500.0f;
  QtxFastHandOverB hb{};
  QtxFastHandOver in{};
  QTX_T3ImpAdpt(p, hb, in);
  const double v2 = 385.0 * 385.0;
  // The per-unit impedance times V^2 / S gives ohms. It is split by the ratio of reactance to
  // resistance: with x = 5 r, z = r * sqrt(1 + 25), hence sqrt(26). The second transformer is done
  // the same way with a ratio of 26.
  const double z1 = double(0.063f) * v2 / (1000.0 * 2200.0), r1 = z1 / std::sqrt(26.0), x1 = 5.0 * r1;
  const double z2 = double(0.161f) * v2 / (1000.0 * 31500.0), r2 = z2 / std::sqrt(1.0 + 26.0 * 26.0), x2 = 26.0 * r2;
  // The base admittance, power over voltage squared: 2.5e6 / 148225 = 16.87. It scales the
  // per-unit entries of the table.
  const double y = 2500.0 * 1000.0 / v2;
  const double want[14] = {1.0, x2, r2, y * r2, x1, y * r2 * x1, y * x2, y * x1 * x2, r1, y * r1 * x2, y * r1 * r2,
                           y, y * x1, y * r1};
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(hb.ImpAdpt_Coef[i], want[i], 1e-5 * std::fabs(want[i])) << i;
  // The second record receives the first 11 entries as exact copies; the last three exist only in
  // the first.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(in.ImpAdpt_CoefGri[i], hb.ImpAdpt_Coef[i]) << i;
  // The default base of 0: the per-unit products 0, the ohm values kept.
  p.Ctl_ImpAdptPwrBas = 0.0f;
  QTX_T3ImpAdpt(p, hb, in);
  EXPECT_EQ(hb.ImpAdpt_Coef[11], 0.0f);
  EXPECT_EQ(hb.ImpAdpt_Coef[3], 0.0f);
  EXPECT_NEAR(hb.ImpAdpt_Coef[8], r1, 1e-5 * r1);
  // A rated voltage or frequency of 0 leaves every value finite.
  for (float QtxParameters::*key : {&QtxParameters::VolRtg, &QtxParameters::HzRtg}) {
    QtxParameters q = defaults();
    q.Ctl_ImpAdptPwrBas = 2500.0f;
    q.*key = 0.0f;
    QTX_T3ImpAdpt(q, hb, in);
    for (float v : hb.ImpAdpt_Coef) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(QtxPwrCtl, PowerControlAndTheFastTasksConstants) {
  QtxParameters p = defaults();
  p.WRtg = 2200.0f;
  p.VARtg = 2500.0f;
  p.HzRtg = 50.0f;
  p.Hw_Const01 = 0.000445f;
  p.Hw_Const15 = 0.0f;
  QtxT3PwrCtl c{};
  QtxFastHandOverB hb{};
  p.PwrCtl_VolDQFilTm = 0.0f;
  QTX_T3PwrCtl(p, c, hb);
  EXPECT_EQ(c.PwrCtl_VolDQFilCoef, 1.0f);
  // The fast coefficient is three times the normal one but no more than 1, so a coefficient of 1
  // gives 1 here and not 3.
  EXPECT_EQ(c.PwrCtl_VolDQFilCoefFast, 1.0f);
  // A coefficient of 0.2 gives a fast one of 0.6.
  p.PwrCtl_VolDQFilTm = float(-0.001 / std::log(0.8));
  // The time comes from solving 1 - exp(-0.001 / t) = 0.2 for t, which gives about 0.00448 s.
  QTX_T3PwrCtl(p, c, hb);
  // A tolerance of 0 makes this an exact comparison: the factor of 3 must be applied to the stored
  // float coefficient.
  EXPECT_NEAR(c.PwrCtl_VolDQFilCoefFast, 3.0f * c.PwrCtl_VolDQFilCoef, 0.0f);
  EXPECT_NEAR(c.PwrCtl_VolDQFilCoefFast, 0.6, 1e-6);
  EXPECT_EQ(c.PwrCtl_WBand, 0.05f * 2200.0f);
  EXPECT_NEAR(c.PwrCtl_StpLim, 0.0002, 1e-10);
  EXPECT_NEAR(c.PwrCtl_GraPos, 1.25, 1e-6);
  EXPECT_NEAR(c.PwrCtl_GraNeg, -1.25, 1e-6);
  EXPECT_NEAR(c.PwrCtl_VolDQFilCoefFix, -std::expm1(-0.001 / double(0.03f)), 6e-8 + 1e-6);
  // The value is 2 * pi * f * C: with 50 Hz and 0.000445 it is about 0.14, which the tolerance is
  // scaled to.
  EXPECT_NEAR(c.AcFilReact, 2.0 * 3.14159265358979 * 50.0 * double(0.000445f), 1e-6 * 0.14);
  EXPECT_EQ(hb.AcFil_CapAdm, c.AcFilReact * 3.0f);
  EXPECT_EQ(hb.AmpPhsDl_SinCos[0], 0.0f);
  EXPECT_EQ(hb.AmpPhsDl_SinCos[1], 1.0f);
  EXPECT_EQ(hb.Aux_AmpNum, 0.0f);
  EXPECT_NEAR(hb.AmpInv_AuxFilCoef, -std::expm1(-double(0.00016666666f)), 6e-8 + 1e-6 * 1.7e-4);
  p.Hw_Const15 = -0.16666f;
  QTX_T3PwrCtl(p, c, hb);
  // The constant acts as a time in milliseconds, turned into an angle at the rated frequency: 2 *
  // pi * 50 * -0.16666 / 1000 = -0.0524 rad, about -3 degrees.
  const double phi = 2.0 * 3.14159265358979 / 1000.0 * 50.0 * double(-0.16666f);
  EXPECT_NEAR(hb.AmpPhsDl_SinCos[0], std::sin(phi), 1e-6);
  EXPECT_NEAR(hb.AmpPhsDl_SinCos[1], std::cos(phi), 1e-6);
  p.HzRtg = 0.0f;
  QTX_T3PwrCtl(p, c, hb);
  EXPECT_EQ(c.AcFilReact, 0.0f);
}

}  // namespace qtx_pwrctl_imp_test
