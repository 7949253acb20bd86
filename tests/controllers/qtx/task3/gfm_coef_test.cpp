// The grid-forming coefficients of task 3: the alpha-beta voltage and
// harmonic controllers, the droops and current limiters, the ride-through
// and overcurrent values. Against their discretisation computed here in
// double, the edge values bit for bit, the divisor guards, and through the
// wrapper's task-3 runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_gfm_coef_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kPi = 3.14159265358979323846;
// Both steps are widened from the float constants, so the double expectations start from the same
// rounded values as the code under test.
constexpr double kTs0 = static_cast<double>(0.00016666666f);
constexpr double kTs1 = static_cast<double>(0.001f);

QtxParameters defaults() { return qtx_t3_defaults(); }
// The initialiser is positional and must follow the member order of the struct. Tests below repeat
// these values as literals, such as 0.26 in the phase delay and 0.02 for the voltage filter.
QtxT3CoefStatics statics() { return {0.26f, 0.02f, 0.5f, 40.0f, 0.1f, 0.004f, 0.3f}; }

// The tolerance scales with the magnitude of the wanted value, so negative values work too. A
// wanted 0 leaves no tolerance and demands exactly 0.
void rel(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << what; }
// A first-order coefficient 1 - exp(-ts/t) (t > 0).
void pt1(float got, double t, double ts, const char* what) {
  // expm1 keeps the digits that 1 - exp would lose when ts/t is small. The absolute 6e-8, about
  // 2^-24, covers float rounding near 1: for 1/6 ms over 0.2 s the coefficient is about 8.3e-4,
  // where the relative part alone would allow only 8e-10.
  const double want = -std::expm1(-ts / t);
  EXPECT_NEAR(got, want, 6e-8 + 1e-6 * want) << what;
}
// A direct gain set: kp, ki ts, an inverse with inverse (kp + ki) = 1, and 1.
void gain_set(const float* g, double kp, double ki, double ts, const char* what) {
  rel(g[0], kp, what);
  rel(g[1], ki * ts, what);
  // With kp 0.7, ki 25 and the 1/6 ms step, the sum is about 0.70417 and the inverse about 1.4201.
  // A sum of 0 has no inverse, and the set must then carry 0 instead of an infinity.
  if (kp + ki * ts > 0.0)
    EXPECT_NEAR(double(g[2]) * (double(g[0]) + g[1]), 1.0, std::ldexp(1.0, -23)) << what;
  else
    EXPECT_EQ(g[2], 0.0f) << what;
  EXPECT_EQ(g[3], 1.0f) << what;
}

// Every float of a record (the listed byte ranges) is finite.
template <class T>
bool floats_finite(const T& r, std::size_t from, std::size_t to) {
  // The range is read in steps of four bytes as floats, so it must hold nothing but floats.
  // Callers bound it with offsetof to stay clear of index pairs and byte flags.
  for (std::size_t o = from; o < to; o += 4) {
    float v;
    // Copying the bytes avoids reading the record through a float pointer, which the aliasing
    // rules would not allow for a general T.
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + o, 4);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The filter times all differ, as do the gains, so a coefficient computed from a neighbouring key
// misses its expected value.
TEST(QtxGfmAcVol, CoefficientsFollowTheirDiscretisation) {
  QtxParameters p = defaults();
  p.HzRtg = 60.0f;
  p.GriForm_Frt_ActDmpKpVirtImpFilTm = 0.004f;
  p.GriForm_Frt_ActDmpBPFilTm = 0.0025f;
  p.GriForm_Frt_VirtImpKeFilTm = 0.003f;
  p.Pll_Inv_VolDQFilTm = 0.01f;
  p.AcCtl_AmpAB0FilTm = 0.2f;
  p.GriForm_AcCtl_VecLenCtlKp = 0.7f;
  p.GriForm_AcCtl_VecLenCtlKi = 25.0f;
  p.AcCtl_AmpAB0kp = 0.05f;
  p.AcCtl_AmpAB0ki = 3.0f;
  p.GriForm_AcCtl_VolABPhs = 0.3f;
  p.GriForm_AcCtl_VolABKi = 120.0f;
  p.FrtTest_AcCtl_VolABKi = -500.0f;
  p.AcCtl_AmpAB2ki = 10.0f;
  p.AcCtl_AmpAB4ki = 20.0f;
  p.AcCtl_AmpAB5ki = 30.0f;
  p.AcCtl_AmpAB7ki = 40.0f;
  p.VolRtgPk = 326.6f;
  p.VARtg = 2500.0f;
  QtxT3GfmAcVol a{};
  QTX_T3GfmAcVol(p, statics(), a);
  pt1(a.GriForm_Frt_ActDmpKpVirtImpCoef, 0.004, kTs0, "ActDmpKpVirtImp");
  // This filter is discretised over two steps: 2/6000 s over 0.0025 s gives about 0.1248. The step
  // stored beside it is still the single one, as the next check shows.
  pt1(a.GriForm_Frt_ActDmpBPCoef, 0.0025, 2.0 * kTs0, "ActDmpBP (2 Ts)");
  EXPECT_EQ(a.GriForm_Frt_ActDmpBPTs, 0.00016666666f);
  pt1(a.GriForm_Frt_VirtImpKeCoef, 0.003, kTs0, "VirtImpKe");
  pt1(a.Pll_Inv_VolDQCoef, 0.01, kTs0, "Pll_Inv_VolDQ");
  pt1(a.AcCtl_AmpAB0Coef, 0.2, kTs0, "AmpAB0");
  gain_set(a.GriForm_AcCtl_VecLenCtlGain, 0.7, 25.0, kTs0, "VecLenCtl");
  gain_set(a.AcCtl_AmpAB0Gain, 0.05, 3.0, kTs0, "AmpAB0");
  // The step is per hertz, about 0.0010472 rad, so the rated 60 Hz does not enter it. The rated
  // frequency does enter the phase delay further down: 2 pi x 60 Hz x 0.26 ms is about 0.098 rad.
  rel(a.GriForm_AcCtl_VolABAngStp, 2.0 * kPi * kTs0, "angle step");
  EXPECT_EQ(a.FrtTest_AcCtl_VolABAngStp, a.GriForm_AcCtl_VolABAngStp);
  rel(a.GriForm_AcCtl_VolABPhsCos, std::cos(0.3), "cos");
  EXPECT_EQ(a.FrtTest_AcCtl_VolABPhsCos, a.GriForm_AcCtl_VolABPhsCos);
  rel(a.GriForm_AcCtl_VolABKiTs, 120.0 * kTs0, "ki Ts");
  rel(a.FrtTest_AcCtl_VolABKiTs, -500.0 * kTs0, "test ki Ts, not clamped");
  rel(a.GriForm_AcCtl_PhsAngDl, 2.0 * kPi / 1000.0 * 60.0 * double(0.26f), "phase delay");
  // The rating counts in thousands, so this is 2500 x 1000 x 2/3 over 326.6 squared, about 15.625.
  rel(a.GriForm_AcCtl_AdmBase, 2500.0 * 1000.0 * 2.0 / 3.0 / (double(326.6f) * double(326.6f)), "admittance");
  EXPECT_EQ(a.GriForm_AcCtl_VecLenCtlMaxOut, 300.0f);
  struct H {
    // The coefficients are held by reference, so the record they come from must outlive the list.
    const QtxT3HarmCoef& h;
    double n, deg, ki;
  };
  // The wanted phases are not set above and so come from the defaults. They follow 45 + 6 n
  // degrees, for example 75 for the fifth harmonic. The angle step grows with n and is again per
  // hertz.
  for (const H& c : {H{a.AcCtl_AmpAB2, 2, 57, 10}, H{a.AcCtl_AmpAB4, 4, 69, 20}, H{a.AcCtl_AmpAB5, 5, 75, 30},
                     H{a.AcCtl_AmpAB7, 7, 87, 40}}) {
    rel(c.h.AngStp, 2.0 * kPi * c.n * kTs0, "harmonic angle step");
    rel(c.h.PhsOut, c.deg * kPi / 180.0, "harmonic phase");
    rel(c.h.PhsCos, std::cos(c.deg * kPi / 180.0), "harmonic cosine");
    rel(c.h.KiTs, c.ki * kTs0, "harmonic ki Ts");
  }
}

TEST(QtxGfmAcVol, EdgeValues) {
  QtxParameters p = defaults();
  QtxT3GfmAcVol a{};
  // The defaults: no phase compensation.
  QTX_T3GfmAcVol(p, statics(), a);
  // A phase of 0 must give a cosine of exactly 1, so these checks are exact and not relative.
  EXPECT_EQ(a.GriForm_AcCtl_VolABPhsOut, 0.0f);
  EXPECT_EQ(a.GriForm_AcCtl_VolABPhsCos, 1.0f);
  EXPECT_EQ(a.FrtTest_AcCtl_VolABPhsCos, 1.0f);
  // Ratings not above 1 count as 1.
  struct Adm {
    float v, s, want;
  };
  // Ratings of 0.5 and 0.8 are both raised to 1, which leaves 1000 x 2/3. The second product is
  // grouped and multiplied twice by the inverse voltage because the comparison is exact, and
  // another grouping could round differently.
  for (const Adm& c : {Adm{0.5f, 0.8f, 1000.0f * 0.6666667f},
                       Adm{400.0f, 1000.0f, (((1000.0f * 1000.0f) * 0.6666667f) * (1.0f / 400.0f)) * (1.0f / 400.0f)}}) {
    p.VolRtgPk = c.v;
    p.VARtg = c.s;
    QTX_T3GfmAcVol(p, statics(), a);
    EXPECT_EQ(a.GriForm_AcCtl_AdmBase, c.want) << c.v;
  }
  // The record still holds the last case, 400 and 1000. This compares it with the plain closed
  // form, about 4.1667, independently of the float grouping above.
  EXPECT_NEAR(a.GriForm_AcCtl_AdmBase, 1e6 * (2.0 / 3.0) / 160000.0, 1e-5);
  // Only a mode word of 1 is voltage mode.
  for (int32_t m : {0, 1, 2, -1, 7}) {
    p.GriForm_AcCtl_Harm2CtlMod = p.GriForm_AcCtl_Harm4CtlMod = p.GriForm_AcCtl_Harm5CtlMod = m;
    p.GriForm_AcCtl_Harm7CtlMod = p.GriForm_AcCtl_Harm0CtlMod = m;
    QTX_T3GfmAcVol(p, statics(), a);
    const uint8_t want = m == 1 ? 1 : 0;
    for (uint8_t b : {a.GriForm_AcCtl_Harm2VolMod, a.GriForm_AcCtl_Harm4VolMod, a.GriForm_AcCtl_Harm5VolMod,
                      a.GriForm_AcCtl_Harm7VolMod, a.GriForm_AcCtl_Harm0VolMod})
      EXPECT_EQ(b, want) << m;
  }
  // Negative gains: the vector-length set clamps, the resonant ki does not.
  p.GriForm_AcCtl_VecLenCtlKi = -3.0f;
  p.GriForm_AcCtl_VolABKi = -3.0f;
  // A filter time of 0 must give a coefficient of 1, so that the output takes the input at once,
  // rather than a division by 0. The stored step does not depend on the time and stays as it was.
  p.GriForm_Frt_ActDmpBPFilTm = 0.0f;
  QTX_T3GfmAcVol(p, statics(), a);
  EXPECT_EQ(a.GriForm_AcCtl_VecLenCtlGain[1], 0.0f);
  EXPECT_EQ(a.GriForm_AcCtl_VolABKiTs, -3.0f * 0.00016666666f);
  EXPECT_EQ(a.GriForm_Frt_ActDmpBPCoef, 1.0f);
  EXPECT_EQ(a.GriForm_Frt_ActDmpBPTs, 0.00016666666f);
  EXPECT_EQ(a.GriForm_Frt_ActDmpBPIni, 0.0f);
}

// Holds the three records that one droop run fills. They persist between runs, so the enable
// pair's index carries over from one run to the next unless a test clears it.
struct Droop {
  QtxT3GfmDroop d{};
  QtxGriFormLimIn lim{};
  QtxFastHandOverB hb{};
  void run(const QtxParameters& p, const QtxT3CoefStatics& st = statics()) { QTX_T3GfmDroop(p, st, d, lim, hb); }
};

TEST(QtxGfmDroop, ValuesFollowTheirClosedForms) {
  QtxParameters p = defaults();
  p.VolRtgPk = 326.6f;
  p.WRtg = 2200.0f;
  p.VArRtg = 1300.0f;
  p.VARtg = 2500.0f;
  p.GriForm_AcCtl_DrpHz = -1.0f;
  p.GriForm_AcCtl_DrpVol = 0.03f;
  p.GriForm_AcCtl_DrpTheta = -0.12f;
  p.GriForm_AcCtl_DrpThetaH = 2.5f;
  p.GriForm_AcCtl_DrpVolH = 1.5f;
  p.GriForm_AcCtl_WSptScal = -0.8f;
  p.GriForm_AcCtl_VArSptScal = 1.2f;
  p.GriForm_Ctl_HzOutLim = 2.0f;
  p.GriForm_AcCtl_AmpDLimKp = 0.02f;
  p.GriForm_AcCtl_AmpDLimKi = 15.0f;
  p.GriForm_AcCtl_AmpPsDLim_I2RocofLim = 6.0f;
  p.GriForm_AcCtl_AmpPsQLim_I2GraLim = 6.0f;
  p.GriForm_AmpDQFilTm = 0.002f;
  p.GriForm_AcCtl_AmpDQFilTm = 0.003f;
  p.GriForm_AcCtl_DrpAmpDFilTm = 0.01f;
  p.GriForm_AcCtl_DrpAmpD2FilTm = 0.02f;
  p.GriForm_AcCtl_DrpAmpQFilTm = 0.03f;
  p.GriForm_AcCtl_DrpAmpQ2FilTm = 0.04f;
  p.GriForm_AcCtl_DrpThetaFilTm = 0.05f;
  p.GriForm_Frt_VolPsQFilTm = 0.06f;
  Droop k;
  k.run(p);
  const double V = double(326.6f);
  // The bases come to about 4490.7 for the active, 2653.6 for the reactive and 5103.1 for the
  // apparent rating. Three different ratings make a mix-up between them visible.
  const double iw = 2200.0 * 1000.0 * 2.0 / 3.0 / V, ivar = 1300.0 * 1000.0 * 2.0 / 3.0 / V;
  const double iva = 2500.0 * 1000.0 * 2.0 / 3.0 / V;
  rel(k.lim.IbW, iw, "IbW");
  rel(k.lim.IbVar, ivar, "IbVar");
  rel(k.lim.IbVa, iva, "IbVa");
  rel(k.d.GriForm_AcCtl_VolRtgInv, 1.0 / V, "1/V");
  // The frequency droop is divided by the active base and the voltage droop, first scaled by the
  // rated voltage, by the reactive one: D is about -2.227e-4 and E about 3.692e-3.
  const double D = -1.0 / iw, E = double(0.03f) * V / ivar;
  rel(k.d.GriForm_AcCtl_DrpHzAmp, D, "D");
  rel(k.d.GriForm_AcCtl_DrpVolAmp, E, "E");
  rel(k.d.GriForm_AcCtl_DrpThetaAmp, double(-0.12f) / iw, "theta droop");
  rel(k.lim.ClampQ, iw / double(0.03f), "DrpVolGain");
  // The limit uses the magnitude of the droop, so a negative D still gives a positive clamp: 2 /
  // 2.227e-4 is about 8981.
  rel(k.lim.ClampD, 2.0 / std::fabs(D), "HzOutLimAmp");
  // The factors 1.0 and 0.8 are the magnitudes of a droop of -1 and a setpoint scale of -0.8. The
  // product is about 0.0909, so the step per cycle is about 0.001833.
  const double mt = 1.0 / 2200.0 * 2.5 * 2500.0 * 0.04 * 1.0 * double(0.8f);
  const double mv = 1.0 / 1300.0 * 1.5 * 2500.0 * 2.0 * double(0.03f) * double(1.2f);
  rel(k.d.GriForm_AcCtl_DrpThetaInrStp, kTs0 / mt, "theta inertia");
  rel(k.d.GriForm_AcCtl_DrpVolInrStp, kTs0 / mv, "voltage inertia");
  pt1(k.d.GriForm_AmpDQCoef, 0.002, kTs0, "AmpDQ");
  pt1(k.lim.kAmp, 0.003, kTs0, "kAmp");
  pt1(k.d.GriForm_AcCtl_DrpAmpDCoef, 0.01, kTs0, "DrpAmpD");
  pt1(k.d.GriForm_AcCtl_DrpAmpD2Coef, 0.02, kTs0, "DrpAmpD2");
  pt1(k.d.GriForm_AcCtl_DrpAmpQCoef, 0.03, kTs0, "DrpAmpQ");
  pt1(k.d.GriForm_AcCtl_DrpAmpQ2Coef, 0.04, kTs0, "DrpAmpQ2");
  pt1(k.d.GriForm_AcCtl_DrpThetaCoef, 0.05, kTs0, "DrpTheta");
  pt1(k.d.GriForm_Frt_VolPsQCoef, 0.06, kTs0, "VolPsQ");
  // The 10 s time is not set above and comes from the defaults. The coefficient is only about
  // 1.67e-5, so the absolute part of the tolerance decides here.
  pt1(k.d.GriForm_AcCtl_DrpSlowCoef, 10.0, kTs0, "DrpSlow");
  pt1(k.lim.kVol, 0.02, kTs0, "kVol");
  pt1(k.lim.kLim, 0.1, kTs0, "kLim");
  EXPECT_EQ(k.d.GriForm_VolPsIni, 1.0f);
  EXPECT_EQ(k.d.GriForm_VolFixIni, 1.0f);
  gain_set(k.d.GriForm_AcCtl_AmpDLimGain2, 0.02, 15.0, kTs0, "limiter set");
  // The limiter input carries copies of the first three values of the gain set, so they must match
  // exactly and not just closely.
  EXPECT_EQ(k.lim.kpD, k.d.GriForm_AcCtl_AmpDLimGain2[0]);
  EXPECT_EQ(k.lim.kiD, k.d.GriForm_AcCtl_AmpDLimGain2[1]);
  EXPECT_EQ(k.lim.awD, k.d.GriForm_AcCtl_AmpDLimGain2[2]);
  // D is negative, so it is negated to keep the clamp positive: 0.001 / 2.227e-4 is about 4.49. E
  // is positive already and gives about 0.271.
  rel(k.lim.ClampI2D, kTs0 * 6.0 / -D, "ClampI2D");
  rel(k.lim.ClampI2Q, kTs0 * 6.0 / E, "ClampI2Q");
  EXPECT_EQ(k.lim.DownQ, 3.0f);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpEnaPair.Idx, 1);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpEnaPair.Slot[1], 1);
}

TEST(QtxGfmDroop, EdgeValuesAndGuards) {
  QtxParameters p = defaults();
  Droop k;
  // Ratings of 0.5: bases from 1, the inertia from the ratings as set.
  p.WRtg = p.VArRtg = p.VARtg = 0.5f;
  p.VolRtgPk = 0.5f;
  p.GriForm_AcCtl_DrpHz = -1.0f;
  p.GriForm_AcCtl_WSptScal = 1.0f;
  p.GriForm_AcCtl_DrpThetaH = 2.5f;
  k.run(p);
  EXPECT_EQ(k.lim.IbW, 1000.0f * 0.6666667f);
  EXPECT_EQ(k.lim.IbVar, k.lim.IbW);
  EXPECT_EQ(k.lim.IbVa, k.lim.IbW);
  EXPECT_EQ(k.d.GriForm_AcCtl_VolRtgInv, 1.0f);
  // The grouping repeats the order of the float operations, since the result is compared exactly.
  // The value is 0.1.
  const float mt = ((((1.0f / 0.5f) * 2.5f) * 0.5f) * 0.04f) * 1.0f;
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpThetaInrStp, (1.0f / mt) * 0.00016666666f);
  // A frequency droop of 0: its magnitude held at 1e-9 in the output limit,
  // the inertia at its floor, the rate clamp from the floor of -D.
  p = defaults();
  // Only the divisors are floored; the droop itself must stay exactly 0. The output limit becomes
  // 2 / 1e-9, a huge but finite number.
  p.GriForm_AcCtl_DrpHz = 0.0f;
  p.GriForm_Ctl_HzOutLim = 2.0f;
  k.run(p);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpHzAmp, 0.0f);
  EXPECT_EQ(k.lim.ClampD, 2.0f / 1e-9f);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpThetaInrStp, (1.0f / 1e-9f) * 0.00016666666f);
  EXPECT_EQ(k.lim.ClampI2D, (0.00016666666f * p.GriForm_AcCtl_AmpPsDLim_I2RocofLim) / 1e-9f);
  // A positive droop: the rate clamp from the floor too.
  p.GriForm_AcCtl_DrpHz = 1.0f;
  k.run(p);
  EXPECT_EQ(k.lim.ClampI2D, (0.00016666666f * p.GriForm_AcCtl_AmpPsDLim_I2RocofLim) / 1e-9f);
  // A voltage droop of 0 (either sign) and one just at the floor.
  for (float v : {0.0f, -0.0f, 1e-9f, -1e-9f}) {
    p.GriForm_AcCtl_DrpVol = v;
    k.run(p);
    EXPECT_EQ(k.lim.ClampQ, std::fabs(k.lim.IbW / (std::fabs(v) < 1e-9f ? 1e-9f : v))) << v;
    EXPECT_TRUE(std::isfinite(k.lim.ClampQ));
  }
  // Negative damping, the droop's enable, filter times of 0.
  p.GriForm_AcCtl_DrpThetaDmp = -1.0f;
  p.GriForm_AcCtl_DrpVolDmp = 0.4f;
  p.GriForm_AcCtl_DrpEna = 2;
  p.GriForm_AmpDQFilTm = p.GriForm_AcCtl_AmpDQFilTm = p.GriForm_AcCtl_DrpAmpDFilTm = 0.0f;
  p.GriForm_AcCtl_DrpAmpD2FilTm = p.GriForm_AcCtl_DrpAmpQFilTm = p.GriForm_AcCtl_DrpAmpQ2FilTm = 0.0f;
  p.GriForm_AcCtl_DrpThetaFilTm = p.GriForm_Frt_VolPsQFilTm = p.GriForm_AcCtl_DrpSlowFilTm = 0.0f;
  QtxT3CoefStatics st = statics();
  // The filter behind kVol takes its time from the statics and not from the parameters, so it has
  // to be zeroed separately.
  st.GriForm_VolPsFilTm = 0.0f;
  // Earlier runs have already moved the pair's index. Clearing it makes the next write land in
  // slot 1, where the check reads it.
  k.d.GriForm_AcCtl_DrpEnaPair = {};
  k.run(p, st);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpThetaDmpOut, 0.0f);
  // Positive damping passes through unchanged, while the -1 beside it is held at 0.
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpVolDmpOut, 0.4f);
  EXPECT_EQ(k.d.GriForm_AcCtl_DrpEnaPair.Slot[1], 0);
  for (float c : {k.d.GriForm_AmpDQCoef, k.lim.kAmp, k.d.GriForm_AcCtl_DrpAmpDCoef, k.d.GriForm_AcCtl_DrpAmpD2Coef,
                  k.d.GriForm_AcCtl_DrpAmpQCoef, k.d.GriForm_AcCtl_DrpAmpQ2Coef, k.d.GriForm_AcCtl_DrpThetaCoef,
                  k.d.GriForm_Frt_VolPsQCoef, k.d.GriForm_AcCtl_DrpSlowCoef, k.lim.kVol})
    EXPECT_EQ(c, 1.0f);
  // The priority flags for the fast task.
  for (int32_t m : {0, 1, 2}) {
    p.VADrtPriMod = m;
    p.GriForm_AcCtl_PriModPsRelEna = m;
    k.run(p);
    EXPECT_EQ(k.hb.GriForm_PriModVa, m == 1 ? 1 : 0);
    EXPECT_EQ(k.hb.GriForm_PriModRel, m == 1 ? 1 : 0);
  }
}

// Holds the ride-through record; x is the filter reactance, which the function takes as an
// argument and not from the parameters.
struct Frt {
  QtxT3GfmFrt f{};
  void run(const QtxParameters& p, float x = 0.015f) { QTX_T3GfmFrt(p, statics(), x, f); }
};

TEST(QtxGfmFrt, ValuesFollowTheirClosedForms) {
  QtxParameters p = defaults();
  p.VolRtgPk = 326.6f;
  p.VARtg = 2500.0f;
  p.WRtg = 2200.0f;
  p.VArRtg = 1300.0f;
  p.AmpRtg = 2000.0f;
  p.GriForm_Frt_AmpCtlKp = 0.3f;
  p.GriForm_Frt_AmpCtlKi = 50.0f;
  p.GriForm_Frt_VecLenCtlKp = 0.2f;
  p.GriForm_Frt_VecLenCtlKi = 0.1f;
  p.GriForm_Frt_AmpCtlFilTm = 0.007f;
  p.GriForm_Frt_VirtImpRisFilTm = 0.05f;
  p.GriForm_Frt_VirtImpRisInit = 0.4f;
  p.GriForm_OvAmp_AmpMaxNomSecFilTm = 0.2f;
  Frt k;
  k.run(p);
  const double V = double(326.6f);
  const double iva = 2500.0 * 1000.0 * 2.0 / 3.0 / V;
  // The ride-through values are discretised with the 1 ms step, not the 1/6 ms one of the droop
  // and voltage values, so a ki of 40 becomes 0.04.
  gain_set(k.f.GriForm_Frt_AmpCtlRGain, 0.5, 40.0, kTs1, "resistance controller");
  gain_set(k.f.GriForm_Frt_VecLenCtlGain, 0.2, double(0.1f), kTs1, "vector length");
  // The current controller's set, negated but for its fourth value.
  const float* n = k.f.GriForm_Frt_AmpCtlNegGain;
  // Since kp and ki are both negated, their sum is -0.35 and the inverse about -2.857. The product
  // with the sum is therefore still +1.
  rel(n[0], -0.3, "-kp");
  rel(n[1], -50.0 * kTs1, "-ki");
  EXPECT_NEAR(double(n[2]) * (double(n[0]) + n[1]), 1.0, std::ldexp(1.0, -23));
  EXPECT_EQ(n[3], 1.0f);
  pt1(k.f.GriForm_Frt_AmpCtlCoef, 0.007, kTs1, "AmpCtl");
  pt1(k.f.GriForm_Frt_VirtImpRisCoef, 0.05, kTs1, "VirtImpRis");
  EXPECT_EQ(k.f.GriForm_Frt_VirtImpRisIni, 0.4f);
  pt1(k.f.GriForm_Frt_OvAmpSecCoef, 0.2, kTs1, "OvAmpSec");
  EXPECT_EQ(k.f.GriForm_OvAmp_SecCoef, k.f.GriForm_Frt_OvAmpSecCoef);
  pt1(k.f.GriForm_OvAmp_FixCoef, 0.5, kTs1, "OvAmp fixed");
  pt1(k.f.GriForm_OvAmp_VolPsCoef, 0.02, kTs1, "OvAmp VolPs");
  EXPECT_EQ(k.f.GriForm_OvAmp_VolPsIni, 1.0f);
  EXPECT_EQ(k.f.GriForm_VolPsCoefT1, k.f.GriForm_OvAmp_VolPsCoef);
  // The reactance is scaled by the admittance base: 0.015 x 15.625 is about 0.234.
  rel(k.f.GriForm_Frt_SfReactNom, double(0.015f) * 2500.0 * 1000.0 * 2.0 / 3.0 / (V * V), "reactance per unit");
  rel(k.f.GriForm_Frt_AmpBaseVA, iva, "I_VA");
  rel(k.f.GriForm_Frt_AmpBaseVAInv, 1.0 / iva, "1/I_VA");
  rel(k.f.GriForm_Frt_ImpBase, V / iva, "impedance base");
  rel(k.f.GriForm_OvAmp_AmpBaseW, 2200.0 * 1000.0 * 2.0 / 3.0 / V, "I_W");
  rel(k.f.GriForm_OvAmp_AmpBaseVAr, 1300.0 * 1000.0 * 2.0 / 3.0 / V, "I_VAr");
  // The limit is the smaller of the current rating times the root of 2 and the apparent-power
  // base. Here 2828.4 is below 5103.1, so the current rating decides.
  rel(k.f.GriForm_OvAmp_AmpMax, std::min(2000.0 * std::sqrt(2.0), iva), "AmpMax");
  rel(k.f.GriForm_OvAmp_AmpMaxInv, 1.0 / std::min(2000.0 * std::sqrt(2.0), iva), "1/AmpMax");
  EXPECT_EQ(k.f.GriForm_Frt_VecLenCtlIni, 2.0f);
  EXPECT_EQ(k.f.GriForm_Frt_AmpCtlPsQSptOut, 0.1f);
  // The slot is read through the pair's own index, so the check holds whichever slot the last run
  // wrote.
  EXPECT_EQ(k.f.GriForm_Frt_ModPair.Slot[k.f.GriForm_Frt_ModPair.Idx], 2);
  EXPECT_EQ(k.f.GriForm_Frt_SubEnaPair.Slot[k.f.GriForm_Frt_SubEnaPair.Idx], 1);
  EXPECT_EQ(k.f.GriForm_Frt_CtlOn, 1);
}

TEST(QtxGfmFrt, EdgeValuesAndGuards) {
  QtxParameters p = defaults();
  Frt k;
  struct R {
    float react, min, lo;
  };
  // The low value is the smaller of the two reactances. The cases cover both orders and the tie,
  // so neither key is taken for granted as the smaller one.
  for (const R& c : {R{0.1f, 0.3f, 0.1f}, R{0.3f, 0.1f, 0.1f}, R{0.2f, 0.2f, 0.2f}}) {
    p.GriForm_Frt_VirtImpReact = c.react;
    p.GriForm_Frt_VirtImpReactMin = c.min;
    k.run(p);
    EXPECT_EQ(k.f.GriForm_Frt_VirtImpReactLo, c.lo);
  }
  p.AmpRtg = 1000.0f;
  p.VARtg = 1000.0f;
  p.VolRtgPk = 400.0f;
  k.run(p);
  // The rating gives 1414.2 against a power base of 1666.7, so the rating sets the limit and can
  // be compared exactly.
  EXPECT_EQ(k.f.GriForm_OvAmp_AmpMax, 1000.0f * 1.4142135f);
  EXPECT_NEAR(k.f.GriForm_Frt_AmpBaseVA, 1666.667, 1e-3);
  // Zero gains: -0, -0, -0 and +1.
  p.GriForm_Frt_AmpCtlKp = 0.0f;
  p.GriForm_Frt_AmpCtlKi = 0.0f;
  p.GriForm_Frt_Mod = 3;
  p.GriForm_Frt_CtlEna = 2;
  k.run(p);
  // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is checked separately. The inverse is 0
  // for a zero sum and becomes -0 when the set is negated.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(k.f.GriForm_Frt_AmpCtlNegGain[i], 0.0f);
    EXPECT_TRUE(std::signbit(k.f.GriForm_Frt_AmpCtlNegGain[i])) << i;
  }
  EXPECT_EQ(k.f.GriForm_Frt_AmpCtlNegGain[3], 1.0f);
  EXPECT_EQ(k.f.GriForm_Frt_ModPair.Slot[k.f.GriForm_Frt_ModPair.Idx], 3);
  EXPECT_EQ(k.f.GriForm_Frt_CtlOn, 0);
  // A rated current of 0: the limit 0, its inverse held finite; 1e-9 and
  // above pass unchanged.
  p.AmpRtg = 0.0f;
  k.run(p);
  EXPECT_EQ(k.f.GriForm_OvAmp_AmpMax, 0.0f);
  EXPECT_EQ(k.f.GriForm_OvAmp_AmpMaxInv, 1.0f / 1e-9f);
  // The floor applies to the limit after the factor of root 2: 1.414e-9 lies above 1e-9, so its
  // true inverse, about 7.07e8, is kept.
  p.AmpRtg = 1e-9f;
  k.run(p);
  EXPECT_EQ(k.f.GriForm_OvAmp_AmpMaxInv, 1.0f / (1e-9f * 1.4142135f));
}

// Each key of the divisor list at 0 leaves every float output finite.
TEST(QtxGfmCoef, ZeroKeysLeaveEveryFloatFinite) {
  const QtxParameters base = defaults();
  for (float QtxParameters::*key :
       {&QtxParameters::GriForm_AcCtl_DrpHz, &QtxParameters::GriForm_AcCtl_DrpVol, &QtxParameters::AmpRtg,
        &QtxParameters::WRtg, &QtxParameters::VArRtg, &QtxParameters::VARtg, &QtxParameters::VolRtgPk,
        &QtxParameters::GriForm_AcCtl_DrpThetaH, &QtxParameters::GriForm_AcCtl_WSptScal}) {
    // A fresh copy for each key means that just one of them is 0 at a time, and a failure points
    // to that key.
    QtxParameters p = base;
    p.*key = 0.0f;
    Droop k;
    k.run(p);
    Frt f;
    f.run(p);
    QtxT3GfmAcVol a{};
    QTX_T3GfmAcVol(p, statics(), a);
    // Each range covers the float part of its record: up to the enable pair for the droop, from
    // the named first member onward for the limiter and ride-through records, and up to the mode
    // flags for the voltage record.
    EXPECT_TRUE(floats_finite(k.d, 0, offsetof(QtxT3GfmDroop, GriForm_AcCtl_DrpEnaPair)));
    EXPECT_TRUE(floats_finite(k.lim, offsetof(QtxGriFormLimIn, IbW), sizeof(QtxGriFormLimIn)));
    EXPECT_TRUE(floats_finite(f.f, offsetof(QtxT3GfmFrt, GriForm_Frt_AmpCtlNegGain), sizeof(QtxT3GfmFrt)));
    EXPECT_TRUE(floats_finite(a, 0, offsetof(QtxT3GfmAcVol, GriForm_AcCtl_Harm2VolMod)));
  }
}

// Seeded random settings: every gain set has kp, ki >= 0 and an inverse
// with inverse (kp + ki) = 1 within 2^-23, or 0.
TEST(QtxGfmCoef, RandomSettingsGiveWellFormedGainSets) {
  // The seed is fixed, so a failure comes back on the next run with the same standard library. The
  // generator's sequence is standardised, but that of the distribution is not.
  std::mt19937 rng(56);
  // About one draw in a hundred is negative, so over 500 rounds the clamp of kp and ki at 0 is
  // exercised as well as the ordinary range.
  std::uniform_real_distribution<float> g(-5.0f, 500.0f);
  QtxParameters p = defaults();
  for (int i = 0; i < 500; ++i) {
    p.GriForm_AcCtl_VecLenCtlKp = g(rng) * 0.01f;
    p.GriForm_AcCtl_VecLenCtlKi = g(rng);
    p.AcCtl_AmpAB0kp = g(rng) * 0.01f;
    p.AcCtl_AmpAB0ki = g(rng);
    p.GriForm_AcCtl_AmpDLimKp = g(rng) * 0.01f;
    p.GriForm_AcCtl_AmpDLimKi = g(rng);
    p.GriForm_Frt_VecLenCtlKp = g(rng) * 0.01f;
    p.GriForm_Frt_VecLenCtlKi = g(rng);
    QtxT3GfmAcVol a{};
    QTX_T3GfmAcVol(p, statics(), a);
    Droop d;
    d.run(p);
    Frt f;
    f.run(p);
    for (const float* s : {a.GriForm_AcCtl_VecLenCtlGain, a.AcCtl_AmpAB0Gain, d.d.GriForm_AcCtl_AmpDLimGain2,
                           f.f.GriForm_Frt_VecLenCtlGain, f.f.GriForm_Frt_AmpCtlRGain}) {
      ASSERT_GE(s[0], 0.0f);
      ASSERT_GE(s[1], 0.0f);
      // An inverse of 0 is accepted because both gains may have been clamped to 0.
      if (s[2] != 0.0f) {
        ASSERT_NEAR(double(s[2]) * (double(s[0]) + s[1]), 1.0, std::ldexp(1.0, -23));
      }
      ASSERT_EQ(s[3], 1.0f);
    }
  }
}

// Through the wrapper: written on the task-3 run, the fast task's records
// filled, and a changed key changes only its dependants on the next run.
TEST(QtxGfmCoefTask3Step, WrittenOnTheRunAndAChangedKeyChangesItsDependantsOnly) {
  QtxT3Block k;
  while (k.calls < 599) k.call();
  // After 599 calls the record is still zero. The next call is the one that runs task 3 and fills
  // it.
  EXPECT_EQ(qtx_rec_get<QtxGriFormLimIn>(k.b()).IbW, 0.0f);
  k.call();
  // This is a reference into the block, so it follows later changes to the parameters, whereas the
  // records fetched below are copies that keep the state before the change.
  const QtxParameters& p = k.b()->par;
  const QtxTask3CoefExt a = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  const QtxGriFormLimIn la = qtx_rec_get<QtxGriFormLimIn>(k.b());
  EXPECT_EQ(la.IbW, QTX_T3AmpBase(p.WRtg, 1.0f / (p.VolRtgPk > 1.0f ? p.VolRtgPk : 1.0f)));
  EXPECT_EQ(a.AcVol.GriForm_AcCtl_VecLenCtlMaxOut, 300.0f);
  EXPECT_EQ(a.Drp.GriForm_AcCtl_DrpEnaPair.Slot[a.Drp.GriForm_AcCtl_DrpEnaPair.Idx], 1);
  // The filter reactance of this run reaches the ride-through values.
  const float X = qtx_rec_get<QtxTask3Gains>(k.b()).Hw_SfReact;
  QtxT3GfmFrt f{};
  // The values are recomputed outside the wrapper from the reactance that the run left in the
  // gains record, so the two results must agree exactly.
  QTX_T3GfmFrt(p, QTX_T3CoefStaticsGet(), X, f);
  EXPECT_EQ(a.GfmFrt.GriForm_Frt_SfReactNom, f.GriForm_Frt_SfReactNom);
  k.b()->par.GriForm_AcCtl_DrpVol = 0.05f;
  k.run();
  QtxTask3CoefExt b = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  QtxGriFormLimIn lb = qtx_rec_get<QtxGriFormLimIn>(k.b());
  EXPECT_NE(b.Drp.GriForm_AcCtl_DrpVolAmp, a.Drp.GriForm_AcCtl_DrpVolAmp);
  EXPECT_NE(b.Drp.GriForm_AcCtl_DrpVolInrStp, a.Drp.GriForm_AcCtl_DrpVolInrStp);
  EXPECT_NE(lb.ClampQ, la.ClampQ);
  EXPECT_NE(lb.ClampI2Q, la.ClampI2Q);
  // All else is as before, but for the pairs' slots and indices.
  b.Drp.GriForm_AcCtl_DrpVolAmp = a.Drp.GriForm_AcCtl_DrpVolAmp;
  b.Drp.GriForm_AcCtl_DrpVolInrStp = a.Drp.GriForm_AcCtl_DrpVolInrStp;
  b.Drp.GriForm_AcCtl_DrpEnaPair = a.Drp.GriForm_AcCtl_DrpEnaPair;
  b.GfmFrt.GriForm_Frt_ModPair = a.GfmFrt.GriForm_Frt_ModPair;
  b.GfmFrt.GriForm_Frt_SubEnaPair = a.GfmFrt.GriForm_Frt_SubEnaPair;
  std::memcpy(b.Ramp.GriForm_VolSptRisEnaPair, a.Ramp.GriForm_VolSptRisEnaPair, sizeof a.Ramp.GriForm_VolSptRisEnaPair);
  std::memcpy(b.Ramp.GriForm_VolSptFalEnaPair, a.Ramp.GriForm_VolSptFalEnaPair, sizeof a.Ramp.GriForm_VolSptFalEnaPair);
  b.Dc.Dcs_HiDynRsInitStpPair = a.Dc.Dcs_HiDynRsInitStpPair;
  b.Dc.Dcs_TmoStpPair = a.Dc.Dcs_TmoStpPair;
  b.Hz.WCtlHz_CrvHzPair = a.Hz.WCtlHz_CrvHzPair;
  b.Hz.WCtlLoHz_CrvHzPair = a.Hz.WCtlLoHz_CrvHzPair;
  lb.ClampQ = la.ClampQ;
  lb.ClampI2Q = la.ClampI2Q;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // The comparison starts at IbW, so the members before it are left out.
  EXPECT_EQ(std::memcmp(&la.IbW, &lb.IbW, sizeof(QtxGriFormLimIn) - offsetof(QtxGriFormLimIn, IbW)), 0);
}

}  // namespace qtx_gfm_coef_test

namespace qtx_gfm_coef_restore_test {

using namespace korva;
using namespace korva::qtxtest;

// A damaged pair index of the coefficient records is reset and logged;
// indices in range are left alone.
TEST(QtxCoefExtRestore, PairIndicesOutsideTheirSlotsAreReset) {
  QtxT3Block k;
  k.run();
  QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  // The damage is made in a plain member, in one element of an array and in another sub-record, so
  // the check has to reach each of these places and name the array element in its message.
  x.Drp.GriForm_AcCtl_DrpEnaPair.Idx = 2;
  x.Ramp.GriForm_VolSptFalEnaPair[3].Idx = 200;
  x.Hz.WCtlLoHz_CrvHzPair.Idx = 7;
  // This index is left undamaged and remembered, to show that the check does not reset pairs that
  // are in range.
  const uint8_t mod_idx = x.GfmFrt.GriForm_Frt_ModPair.Idx;
  qtx_t3coef_put(k.b(), 0, x);
  {
    Console con;
    QTX_RestoreCheckTask3(k.b());
    for (const char* line : {"Restored state out of range: GriForm_AcCtl_DrpEnaPair 2, reset\n",
                             "Restored state out of range: GriForm_VolSptFalEnaPair[3] 200, reset\n",
                             "Restored state out of range: WCtlLoHz_CrvHzPair 7, reset\n"})
      EXPECT_NE(con.text.find(line), std::string::npos) << con.text;
    // An index in range must not be logged either.
    EXPECT_EQ(con.text.find("GriForm_Frt_ModPair"), std::string::npos);
  }
  // The earlier x is a copy and still holds the damaged indices, so the record is fetched again to
  // see the reset.
  x = qtx_t3coef_get<QtxTask3CoefExt>(k.b(), 0);
  EXPECT_EQ(x.Drp.GriForm_AcCtl_DrpEnaPair.Idx, 0);
  EXPECT_EQ(x.Ramp.GriForm_VolSptFalEnaPair[3].Idx, 0);
  EXPECT_EQ(x.Hz.WCtlLoHz_CrvHzPair.Idx, 0);
  EXPECT_EQ(x.GfmFrt.GriForm_Frt_ModPair.Idx, mod_idx);
  // A second check prints nothing, which shows that the resets were stored in the block and not
  // just reported.
  Console quiet;
  QTX_RestoreCheckTask3(k.b());
  EXPECT_EQ(quiet.text, "");
}

}  // namespace qtx_gfm_coef_restore_test
