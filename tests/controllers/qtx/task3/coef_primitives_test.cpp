// The coefficient primitives of the QTX task 3 against their
// discretisation (computed in double here), the PI gain sets, the limit
// pairs and the clipped lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"

namespace {

using namespace korva;

// The sample times the callers pass.
const float kTs[] = {0.00016666666f, 0.001f, 0.01f, 0.1f};

// Time constants from 1e-4 s to 1e3 s, eight per decade.
template <class F>
void for_each_t(F f) {
  // Both ends are included: 57 values over seven decades, index 8 giving 1e-3 s. Each is narrowed
  // to float before f sees it.
  for (int i = 0; i <= 56; ++i) f(static_cast<float>(1e-4 * std::pow(10.0, i / 8.0)));
}

// The tolerance is the sum of both parts. At T 1e3 s and Ts 1/6000 s the wanted coefficient is
// only 1.7e-7, so the absolute part governs; near 1 the relative part does.
void near_rel(double got, double want, double abs_tol, double rel_tol, const char* what, float t, float ts) {
  EXPECT_NEAR(got, want, abs_tol + rel_tol * std::fabs(want)) << what << " T " << t << " Ts " << ts;
}

TEST(QtxCoefPrimitives, FirstOrderCoefficientsFollowTheDiscretisation) {
  for (float ts : kTs) {
    for_each_t([ts](float t) {
      const double T = t, Ts = ts;
      near_rel(QTX_Pt1Coef(t, ts), -std::expm1(-Ts / T), 6e-8, 1e-6, "c", t, ts);
      float c2 = 0, p1 = 0, p2 = 0;
      // The coefficient belongs to a step of 2 Ts, but the sample time handed on is the single Ts.
      QTX_Pt1Coef2Ts(t, ts, 7.0f, &c2, &p1, &p2);
      near_rel(c2, -std::expm1(-2.0 * Ts / T), 6e-8, 1e-6, "c2", t, ts);
      EXPECT_EQ(p1, ts);
      EXPECT_EQ(p2, 7.0f);
      near_rel(QTX_Pt1CoefD(T, Ts), -std::expm1(-Ts / T), 2.3e-16, 1e-15, "cD", t, ts);
      // The corner frequency of the same filter.
      const float f = static_cast<float>(1.0 / (2.0 * M_PI * T));
      float ch = 0, pass = 0;
      QTX_HzCoef(f, ts, 3.0f, &ch, &pass);
      near_rel(ch, -std::expm1(-2.0 * M_PI * static_cast<double>(f) * Ts), 6e-8, 1e-6, "corner", t, ts);
      EXPECT_EQ(pass, 3.0f);
    });
  }
}

TEST(QtxCoefPrimitives, FilterTimesAtTheirBounds) {
  // Not above 0 (NaN included) passes the input; 1e-12 s is raised to 1e-9 s.
  for (float t : {0.0f, -1.0f, std::nanf("")}) {
    EXPECT_EQ(QTX_Pt1Coef(t, 0.1f), 1.0f);
    EXPECT_EQ(QTX_Pt1CoefD(t, 0.1), 1.0);
    float c = 0, p1 = 0, p2 = 0;
    QTX_Pt1Coef2Ts(t, 0.1f, 0.0f, &c, &p1, &p2);
    EXPECT_EQ(c, 1.0f);
  }
  // Ts/T is then about 1.7e5, the exponential vanishes and the coefficient is exactly 1.
  EXPECT_EQ(QTX_Pt1Coef(1e-12f, 0.00016666666f), 1.0f);
  // A corner frequency of 0 holds, a negative one gives a negative coefficient.
  float c = 1, p = 0;
  QTX_HzCoef(0.0f, 0.001f, 0.0f, &c, &p);
  EXPECT_EQ(c, 0.0f);
  // Frequencies have no lower bound as the filter times do: -10 Hz over 1 ms gives 1 -
  // exp(0.0628), about -0.065.
  QTX_HzCoef(-10.0f, 0.001f, 0.0f, &c, &p);
  EXPECT_LT(c, 0.0f);
  float c2 = 0, p1 = 0, p2 = 0;
  QTX_HzCoef2Ts(50.0f, 0.001f, 1.0f, &c2, &p1, &p2);
  EXPECT_NEAR(c2, -std::expm1(-2.0 * M_PI * 50.0 * 0.002), 6e-8);
  EXPECT_EQ(p1, 0.001f);
}

TEST(QtxCoefPrimitives, FilterAndGradientPair) {
  float coef = 0, z1 = 9, up = 0, lo = 0, z2 = 9;
  QTX_FilGraCoef(&coef, &z1, &up, &lo, &z2, 0.001f, 10.0f, 20.0f, 2200.0f, 0.0f);
  EXPECT_EQ(coef, 1.0f);
  EXPECT_EQ(z1, 0.0f);
  EXPECT_EQ(z2, 0.0f);
  // 2200 at 1 ms is 2.2 per step, so 10 and 20 give 0.22 up and -0.44 down. The brackets repeat
  // the order of operations that exact float equality depends on.
  EXPECT_EQ(up, (10.0f * (2200.0f * 0.001f)) * 0.01f);
  EXPECT_EQ(lo, (-20.0f * (2200.0f * 0.001f)) * 0.01f);
  QTX_FilGraCoef(&coef, &z1, &up, &lo, &z2, 0.001f, 10.0f, 20.0f, 2200.0f, 3.0f);
  EXPECT_NEAR(coef, -std::expm1(-0.001 / 1.0), 6e-8);
}

struct PiCase {
  float mode, kp, ki, set, k;
  float want_kp, want_ki, want_inv;  // want_inv -1: checked through the product
};

TEST(QtxCoefPrimitives, PiGainSets) {
  // The third row shows that no gain at all gives an inverse of 0 and not infinity; the last that
  // the divisor is held at 1e-9, since 1/1e-12 would be 1e12.
  const PiCase cases[] = {
      // direct gains: ki scaled by K, negatives replaced by 0
      {1, 2.0f, 6000.0f, 1, 1.0f / 6000.0f, 2.0f, 6000.0f * (1.0f / 6000.0f), -1.0f},
      {1, 2.0f, -5.0f, 1, 1.0f, 2.0f, 0.0f, 0.5f},
      {1, -3.0f, -5.0f, 1, 1.0f, 0.0f, 0.0f, 0.0f},
      {1, 1e-12f, 0.0f, 1, 1.0f, 1e-12f, 0.0f, 1e9f},
  };
  for (const PiCase& c : cases) {
    float kp = 0, ki = 0, inv = 0, one = 0, pass = 0;
    QTX_PiGainDesignB(c.mode, c.kp, c.ki, 1.0f, 0.0f, c.set, c.k, 4.0f, &kp, &ki, &inv, &one, &pass);
    EXPECT_EQ(kp, c.want_kp);
    EXPECT_EQ(ki, c.want_ki);
    if (c.want_inv < 0.0f)  // inverse·(kp + ki) = 1
      EXPECT_NEAR(static_cast<double>(inv) * (static_cast<double>(kp) + ki), 1.0, std::ldexp(1.0, -23));
    else
      EXPECT_EQ(inv, c.want_inv);
    EXPECT_EQ(one, 1.0f);
    EXPECT_EQ(pass, 4.0f);
  }
  // inverse·(kp + ki) = 1 within 2^-23 over a spread of gains.
  for (float kp : {1e-6f, 0.003f, 0.6f, 2.4f, 90.0f}) {
    for (float ki : {0.0f, 0.1f, 22.5f, 6000.0f}) {
      float okp = 0, oki = 0, inv = 0, one = 0, pass = 0;
      QTX_PiGainDesignB(1.0f, kp, ki, 1.0f, 0.0f, 1.0f, 1.0f / 6000.0f, 0.0f, &okp, &oki, &inv, &one, &pass);
      // The sum is formed in double to keep a second rounding out of the check. The smallest one,
      // 1e-6, lies well above the 1e-9 floor under which the product would fall below 1.
      EXPECT_NEAR(static_cast<double>(inv) * (static_cast<double>(okp) + oki), 1.0, std::ldexp(1.0, -23));
    }
  }
  // The negated set: -kp, -0.0, -inverse and +1.
  float kp = 0, ki = 0, inv = 0, one = 0, pass = 0;
  QTX_PiGainDesignNeg(1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, &kp, &ki, &inv, &one, &pass);
  EXPECT_EQ(kp, -2.0f);
  EXPECT_EQ(ki, 0.0f);
  // The comparison above accepts 0.0 as well as -0.0; only the sign bit tells them apart.
  EXPECT_TRUE(std::signbit(ki));
  EXPECT_EQ(inv, -0.5f);
  EXPECT_EQ(one, 1.0f);
  // The design mode: set 3 (or 0) takes (2.642, 2.665), set 1 (1.7835, 2.1719).
  for (float set : {0.0f, 3.0f}) {
    // The two gains passed are 0 here; the results come from 0.5 and 2.0 instead: kp about 1.527
    // and ki about 4.34e-4.
    QTX_PiGainDesignB(0.0f, 0.0f, 0.0f, 0.5f, 2.0f, set, 0.001f, 0.0f, &kp, &ki, &inv, &one, &pass);
    const float f = 2.642f, g = 2.665f;
    EXPECT_EQ(ki, (0.001f * 2.0f) / ((((0.5f * 0.5f) * f) * f) * f));
    EXPECT_EQ(kp, (((g * 2.0f) / f) / f) / 0.5f);
  }
  QTX_PiGainDesignB(0.0f, 0.0f, 0.0f, 0.5f, 2.0f, 1.0f, 0.001f, 0.0f, &kp, &ki, &inv, &one, &pass);
  EXPECT_EQ(kp, (((2.1719f * 2.0f) / 1.7835f) / 1.7835f) / 0.5f);
}

TEST(QtxCoefPrimitives, BlocksThatReadTheParameterRecord) {
  auto block = std::make_unique<QtxInstanceBlock>();
  std::memset(block.get(), 0, sizeof(QtxInstanceBlock));
  block->par.Ctl_FixGra = 50.0f;
  block->par.GriForm_AcCtl_AmpDLimKp = 0.6f;
  block->par.GriForm_AcCtl_AmpDLimKi = 22.5f;
  // These two blocks take their parameters from the global current instance and not from
  // arguments, so the test puts its own block there.
  QtxInstanceBlock* saved = g_qtx.Current;
  g_qtx.Current = block.get();
  uint16_t e1 = 0, e2 = 0;
  float up = 0, lo = 0;
  QTX_FixGraPair(&e1, &up, &e2, &lo);
  EXPECT_EQ(e1, 1);
  EXPECT_EQ(e2, 1);
  EXPECT_EQ(up, 50.0f * (1.0f * 0.001f));
  EXPECT_EQ(lo, -50.0f * (1.0f * 0.001f));
  EXPECT_NEAR(up, 0.05f, 1e-9);
  float kp = 0, ki = 0, inv = 0, one = 0;
  QTX_PiGainDesign(1.0f, 1.0f, 0.0f, 1.0f, 1.0f / 6000.0f, &kp, &ki, &inv, &one);
  EXPECT_EQ(kp, 0.6f);
  EXPECT_EQ(ki, 22.5f * (1.0f / 6000.0f));
  EXPECT_NEAR(static_cast<double>(inv) * (static_cast<double>(kp) + ki), 1.0, std::ldexp(1.0, -23));
  // The block is freed when the test ends, so the pointer must go back first. The checks above are
  // EXPECT, which continue after a failure; an ASSERT could return past this line.
  g_qtx.Current = saved;
}

TEST(QtxCoefPrimitives, LimitPairsAndProducts) {
  float up = 0, lo = 0, pass = 0;
  // Both limits are entered as magnitudes and the fall comes back negated: 2200 at 1 ms gives 2.2,
  // hence 6.6 and -11.
  QTX_LimPairScale(3.0f, 5.0f, 2200.0f, 0.001f, 9.0f, &up, &lo, &pass);
  const float m = 2200.0f * 0.001f;
  EXPECT_EQ(up, 3.0f * m);
  EXPECT_EQ(lo, -5.0f * m);
  EXPECT_EQ(pass, 9.0f);
  uint16_t e1 = 7, e2 = 7;
  QTX_LimPairScaleEnaPass(1, 3.0f, 0, 5.0f, 2200.0f, 0.001f, 2.0f, &e1, &up, &e2, &lo, &pass);
  EXPECT_EQ(e1, 1);
  EXPECT_EQ(e2, 0);
  EXPECT_EQ(pass, 2.0f);
  double d1 = 0, d2 = 0;
  QTX_LimPairScaleEnaPassD(1.0, 3.0f, 0.0, 5.0f, 2200.0f, 0.001f, 2.0f, &d1, &up, &d2, &lo, &pass);
  EXPECT_EQ(d1, 1.0);
  EXPECT_EQ(d2, 0.0);
  EXPECT_EQ(lo, -5.0f * m);
  EXPECT_EQ(QTX_Mul3(0.1f, 3.0f, 7.0f), (0.1f * 3.0f) * 7.0f);
  float prod = 0;
  QTX_Mul3Pass(0.1f, 3.0f, 7.0f, 5.0f, &prod, &pass);
  EXPECT_EQ(prod, (0.1f * 3.0f) * 7.0f);
  EXPECT_EQ(pass, 5.0f);
}

TEST(QtxCoefPrimitives, LookupClipMatchesLinearInterpolation) {
  const float bp[] = {-1.0f, 0.0f, 0.5f, 0.5f, 2.0f, 4.0f};
  const float t[] = {10.0f, 20.0f, -5.0f, 7.0f, 1.0f, 3.0f};
  // n is the index of the last breakpoint, not the number of the six entries.
  const uint32_t n = 5;
  // At and outside the ends: clipped.
  EXPECT_EQ(QTX_LookupClipF(-5.0f, bp, t, n), 10.0f);
  EXPECT_EQ(QTX_LookupClipF(-1.0f, bp, t, n), 10.0f);
  EXPECT_EQ(QTX_LookupClipF(4.0f, bp, t, n), 3.0f);
  EXPECT_EQ(QTX_LookupClipF(100.0f, bp, t, n), 3.0f);
  // At an inner breakpoint the table value; the pair of equal breakpoints
  // never forms the interval (the search ends on the last one not above x).
  EXPECT_EQ(QTX_LookupClipF(0.0f, bp, t, n), 20.0f);
  // The curve jumps here: it runs down to -5 from the left, and at 0.5 itself index 3 already
  // applies and gives 7.
  EXPECT_EQ(QTX_LookupClipF(0.5f, bp, t, n), 7.0f);
  EXPECT_EQ(QTX_LookupClipF(2.0f, bp, t, n), 1.0f);
  // Inside intervals: linear interpolation in double within float rounding.
  for (int i = 0; i <= 100; ++i) {
    const float x = -1.0f + 5.0f * i / 100.0f;
    double want = 0;
    if (x <= bp[0]) {
      want = t[0];
    } else if (x >= bp[n]) {
      want = t[n];
    } else {
      // j ends on the last breakpoint not above x, so the divisor below is never 0. At x 1.0, j is
      // 3 and the result is 7 - 6/3 = 5.
      uint32_t j = 0;
      while (j + 1 < n && bp[j + 1] <= x) ++j;
      want = t[j] + (static_cast<double>(x) - bp[j]) / (static_cast<double>(bp[j + 1]) - bp[j]) * (t[j + 1] - t[j]);
    }
    EXPECT_NEAR(QTX_LookupClipF(x, bp, t, n), want, 1e-5 * (1.0 + std::fabs(want))) << x;
  }
}

TEST(QtxCoefPrimitives, SaturatingConversion) {
  EXPECT_EQ(QTX_SatCast<int32_t>(2.9), 2);
  EXPECT_EQ(QTX_SatCast<int32_t>(-2.9), -2);
  EXPECT_EQ(QTX_SatCast<int32_t>(1e30), 2147483647);
  EXPECT_EQ(QTX_SatCast<int32_t>(-1e30), -2147483647 - 1);
  EXPECT_EQ(QTX_SatCast<uint32_t>(-1.0), 0u);
  EXPECT_EQ(QTX_SatCast<uint32_t>(1e30), 4294967295u);
  EXPECT_EQ(QTX_SatCast<int32_t>(std::nan("")), 0);
  // Floats are 256 apart at this size: 4294960000 lies halfway between two of them and rounds to
  // the even one, 4294960128, before the conversion.
  EXPECT_EQ(QTX_SatCast<uint32_t>(static_cast<double>(1000.0f * 4294960.0f)), 4294960128u);
  // 2^32 is the first value out of range and saturates instead of wrapping to 0.
  EXPECT_EQ(QTX_SatCast<uint32_t>(4294967296.0), 4294967295u);
}

}  // namespace
