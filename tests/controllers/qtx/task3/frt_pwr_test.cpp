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
void rel(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what; }
void pt1(double got, double t, double ts, const char* what) {
  const double want = -std::expm1(-ts / t);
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
  QTX_T3FrtAmpLim(p, f);
  QTX_T3FrtCoef(p, f);
  const double a = double(2828.427f);
  rel(f.Frt_AmpQMax, a * double(1.1f), "Q limit");
  rel(f.Frt_AmpDMax, a * double(0.9f), "D limit");
  rel(f.Frt_AmpDMaxAlt, a * 0.05, "alternative D limit");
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
  for (const Case& c : {Case{0.0005f, 0}, Case{-1.0f, 0}, Case{5e6f, 4294967295u}, Case{0.5f, 500}, Case{60.0f, 60000}}) {
    p.Frt_WaitTmHi = p.Frt_WaitTmLo = p.Frt_ExpryTm = p.Frt_ExpryEndTm = p.FrtStep_ExpryTm = c.t;
    QTX_T3FrtCoef(p, f);
    for (uint32_t s : {f.Frt_WaitTmHiStp, f.Frt_WaitTmLoStp, f.Frt_ExpryTmStp, f.Frt_ExpryEndTmStp, f.FrtStep_ExpryTmStp})
      EXPECT_EQ(s, c.steps) << c.t;
  }
  // The reference selection.
  struct Sel {
    int32_t mod, fil, sel;
  };
  for (const Sel& c : {Sel{2, 0, 0}, Sel{2, 1, 1}, Sel{0, 1, 0}, Sel{3, 0, 3}}) {
    p.Frt_VolRefMod = c.mod;
    p.Frt_VolFilMod = c.fil;
    QTX_T3FrtCoef(p, f);
    EXPECT_EQ(f.Frt_VolRefSel, c.sel) << c.mod << " " << c.fil;
  }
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
  const float e1 = -1.0f - 1e-5f, e2 = e1 - 1e-5f, e3 = e2 - 1e-5f;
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
      EXPECT_EQ(f.Frt_LoCrvDip[i], c.dip[i]) << c.r1 << " " << i;
      EXPECT_EQ(f.Frt_LoCrvAmp[i], c.amp[i]) << c.r1 << " " << i;
    }
  }
  EXPECT_NEAR(f.Frt_LoCrvDip[3], 2.00003, 1e-6);
  // The rise curve: an equal second point moves to 3.00001.
  const float h1 = 3.0f + 1e-5f, h2 = h1 + 1e-5f;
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
  std::mt19937 rng(141);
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
      ASSERT_LE(f.Frt_LoCrvAmp[k], f.Frt_LoCrvAmp[k + 1]) << i;
      ASSERT_GE(f.Frt_HiCrvAmp[k], f.Frt_HiCrvAmp[k + 1]) << i;
    }
  }
}

TEST(QtxPwrCoef, ActiveAndReactiveValues) {
  QtxParameters p = defaults();
  p.Gra_Corr = 1.0f;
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
  rel(w.WGraStp, 2.5, "ramp factor");
  pt1(w.WFilCoef, 0.5, 0.001, "filter");
  pt1(w.WSptMaxMinFilCoef, double(0.2f), 0.001, "limits filter");
  rel(w.WSptMaxMinStpPos, double(0.1f) * 2.5, "limits up");
  rel(w.WSptMaxMinStpNeg, -double(0.1f) * 2.5, "limits down");
  EXPECT_EQ(w.WSptMax, 2201.0f);
  EXPECT_EQ(w.WSptMin, -2201.0f);
  EXPECT_EQ(w.WSgnBand, 100.0f);
  EXPECT_EQ(w.WSgnHoldStpOut, 5000.0f);
  EXPECT_EQ(w.WGraPosEna, 1.0);
  EXPECT_EQ(w.WGraNegEna, 1.0);
  rel(w.WGraPos, double(0.2f) * 2200.0 * double(0.001f), "limiter up");
  rel(w.WGraNeg, -double(0.2f) * 2200.0 * double(0.001f), "limiter down");
  EXPECT_EQ(w.WGraStrVal, 2200.0f);
  rel(w.WGraReconStp, 2.5 * double(0.1f), "reconnection");
  rel(w.WGraStrStp, double(0.2f) * 2.5, "start");
  EXPECT_EQ(w.WGraStrIni, 0.0f);
  // Settling times of three time constants, gradients in percent.
  pt1(w.WCtlVol_WFilCoef, 1.0, 0.001, "volt-watt filter");
  rel(w.WCtlVol_WGraPosStp, 100.0 * 2200.0 * 0.001 * 0.01, "volt-watt up");
  rel(w.WCtlVol_WGraNegStp, -50.0 * 2200.0 * 0.001 * 0.01, "volt-watt down");
  pt1(w.VArCtlW_VArFilCoef, 0.5, 0.001, "var filter");
  rel(w.VArCtlW_VArGraPosStp, 10.0 * 1300.0 * 0.001 * 0.01, "var up");
  rel(w.VArCtlW_VArGraNegStp, -20.0 * 1300.0 * 0.001 * 0.01, "var down");
  pt1(w.VArAux_FilCoef, 10.0 / 3.0, 0.001, "aux filter");
  rel(w.VArAux_GraPosStp, 1200.0 * 1300.0 * 0.001 * 0.01, "aux up");
  EXPECT_EQ(w.VArSptMax, 1301.0f);
  EXPECT_EQ(w.VArSptMin, -1301.0f);
  EXPECT_EQ(w.VArRtgQoDLim, 660.0f);
  EXPECT_EQ(w.VArSgnBand, 100.0f);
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
    EXPECT_EQ(w.WCtlVol_WFilCoef, 1.0f);
  }
}

TEST(QtxFrtPwrTask3Step, WrittenOnTheRun) {
  QtxT3Block k;
  while (k.calls < 599) k.call();
  EXPECT_EQ(qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0).Frt.Frt_RefTrkStpA, 0);
  k.call();
  const QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  const QtxParameters& p = k.b()->par;
  EXPECT_EQ(x.Frt.Frt_RefTrkStpA, 40000);
  EXPECT_EQ(x.Frt.Frt_AmpQMax, p.AmpRtgPk * p.Frt_AmpQLim);
  QtxT3Pwr w{};
  QTX_T3PwrActive(p, qtx_get<float>(k.b(), kCmd_WGra), w);
  EXPECT_EQ(x.Pwr.WGraStp, w.WGraStp);
  EXPECT_EQ(x.Pwr.WSptMax, p.WRtg + 1.0f);
}

}  // namespace qtx_frt_pwr_test
