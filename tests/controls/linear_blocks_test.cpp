// Lags, lead-lags, washouts, delays and the limiter against closed forms
// computed here: unit steps from 0 to 1 at step 1 (the read-data step 0 sees
// 0), relative 1e-12 unless stated.
#include <algorithm>
#include <cmath>
#include <functional>
#include <complex>
#include <limits>
#include <vector>

#include "block_fixture.hpp"
#include "controls/linear_blocks.hpp"

namespace korva::test {
namespace {

constexpr f64 kRel = 1e-12;

// Outputs of steps 0..n-1 of one block instance for the unit step input.
template <typename Block>
std::vector<f64> step_response(int32 n, Block block) {
  std::vector<f64> y;
  for (int32 k = 0; k < n; ++k) {
    at_step(k);
    y.push_back(block(k, k >= 1 ? 1.0 : 0.0));
  }
  return y;
}

void expect_rel(f64 got, f64 want, f64 rel, const char* what, int32 k) {
  EXPECT_NEAR(got, want, rel * std::fabs(want) + 1e-300) << what << " step " << k;
}

TEST_F(BlockTest, LimiterEdgesAndNaN) {
  EXPECT_EQ(LIMITER(0, 100, 150), 100);
  EXPECT_EQ(LIMITER(0, 100, -5), 0);
  // LO > HI: values above HI give HI, the rest LO.
  EXPECT_EQ(LIMITER(5, 1, 3), 1);
  EXPECT_EQ(LIMITER(5, 1, 0.5), 5);
  // A NaN input is not above HI, and max(LO, NaN) is LO.
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  EXPECT_EQ(LIMITER(0, 1, nan), 0);
  EXPECT_EQ(LIMITER(-2, 1, nan), -2);
  EXPECT_EQ(LIMITER(5, 1, nan), 5);
}

TEST_F(BlockTest, RealPoleExactStepUpToFiveDelt) {
  const f64 T = 5 * DELT();
  const auto y = step_response(40, [&](int32, f64 x) { return REAL_POLE(1.0, T, x); });
  EXPECT_EQ(y[0], 0.0);
  for (int32 k = 1; k < 40; ++k) expect_rel(y[k], 1.0 - std::exp(-k * DELT() / T), kRel, "T = 5 DELT", k);
}

TEST_F(BlockTest, RealPoleTrapezoidalAboveFiveDelt) {
  for (const f64 m : {20.0, 5.01}) {
    allocate_pools();
    const f64 T = m * DELT(), a = DELT() / (2 * T), rho = (1 - a) / (1 + a);
    const auto y = step_response(200, [&](int32, f64 x) { return REAL_POLE(1.0, T, x); });
    for (int32 k = 1; k < 200; ++k) {
      expect_rel(y[k], 1.0 - std::pow(rho, k - 1) / (1 + a), kRel, "bilinear", k);
      // Within (DELT/T)^2 of the continuous lag, t from half a step before
      // the first sample of 1.
      if (m == 20.0) {
        EXPECT_NEAR(y[k], 1.0 - std::exp(-(k - 0.5) * DELT() / T), std::pow(DELT() / T, 2)) << k;
      }
    }
  }
}

TEST_F(BlockTest, RealPoleStartsAtGxAndPassesGxWithoutTimeConstant) {
  at_step(0);
  EXPECT_EQ(REAL_POLE(3.0, 0.05, 2.0), 6.0);
  allocate_pools();
  const auto y = step_response(4, [](int32, f64 x) { return REAL_POLE(2.0, 0.0, x); });
  EXPECT_EQ(y, (std::vector<f64>{0, 2, 2, 2}));
  // Slot layout: +1 G x - y, +2 y.
  allocate_pools();
  at_step(0);
  (void)REAL_POLE(2.0, 0.02, 1.0);
  at_step(1);
  const f64 y1 = REAL_POLE(2.0, 0.02, 3.0);
  EXPECT_EQ(g_nodes.STOR(2), y1);
  EXPECT_EQ(g_nodes.STOR(1), 6.0 - y1);
}

TEST_F(BlockTest, WashoutStepResponses) {
  {
    const f64 T = 4 * DELT();
    const auto y = step_response(30, [&](int32, f64 x) { return WASHOUT(T, x); });
    EXPECT_EQ(y[0], 0.0);
    for (int32 k = 1; k < 30; ++k) expect_rel(y[k], std::exp(-k * DELT() / T), 1e-11, "exact", k);
  }
  allocate_pools();
  {
    const f64 T = 20 * DELT(), a = DELT() / (2 * T), rho = (1 - a) / (1 + a);
    const auto y = step_response(100, [&](int32, f64 x) { return WASHOUT(T, x); });
    for (int32 k = 1; k < 100; ++k) expect_rel(y[k], std::pow(rho, k - 1) / (1 + a), 1e-11, "bilinear", k);
  }
}

TEST_F(BlockTest, LeadLagStepResponses) {
  const f64 G = 2.0;
  {
    const f64 TD = 4 * DELT(), TN = 2 * DELT(), r = TN / TD;
    const auto y = step_response(30, [&](int32, f64 x) { return LEAD_LAG(TN, TD, G, x); });
    for (int32 k = 1; k < 30; ++k) expect_rel(y[k], G * (1 - (1 - r) * std::exp(-k * DELT() / TD)), kRel, "exact", k);
  }
  allocate_pools();
  {
    // Trapezoidal: the jump of the lead at once, then the DC gain G.
    const f64 TD = 30 * DELT(), TN = 10 * DELT();
    const auto y = step_response(2000, [&](int32, f64 x) { return LEAD_LAG(TN, TD, G, x); });
    expect_rel(y[1], G * TN / TD, kRel, "jump", 1);
    EXPECT_NEAR(y[1999], G, 1e-9);
  }
  allocate_pools();
  {
    // No lag: u + (u - s) TN / DELT.
    const f64 TN = 0.5 * DELT();
    const auto y = step_response(3, [&](int32, f64 x) { return LEAD_LAG(TN, 0.0, G, x); });
    EXPECT_EQ(y[1], G + G * 0.5);
    EXPECT_EQ(y[2], G);
  }
}

TEST_F(BlockTest, DerivativeOfARamp) {
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    const f64 y = DERIVATIVE(3.0, 2.0 * k * DELT() + 1.0);
    EXPECT_NEAR(y, k == 0 ? 0.0 : 6.0, 1e-9) << k;  // 0 in the read-data step
  }
}

TEST_F(BlockTest, DelayLineGivesTheInputTenStepsEarlier) {
  g_run.DELT = 1.0 / 1024;  // sampling instants exact in binary
  for (int32 k = 0; k < 40; ++k) {
    at_step(k);
    const f64 y = DELAY_LINE(10 * DELT(), 100, static_cast<f64>(k));
    EXPECT_EQ(y, k <= 10 ? 0.0 : k - 10.0) << k;
  }
  EXPECT_EQ(g_ptrs.NEXC, 12);
}

TEST_F(BlockTest, DelayLineWithFourSamplesTakesThemEveryTwoAndAHalfSteps) {
  g_run.DELT = 1.0 / 1024;
  std::vector<f64> y;
  for (int32 k = 0; k < 24; ++k) {
    at_step(k);
    y.push_back(DELAY_LINE(10 * DELT(), 4, static_cast<f64>(k)));
  }
  EXPECT_EQ(g_ptrs.NEXC, 6);
  // Samples in steps 3, 5, 8, 10, 13, 15, 18, 20: the ring of 4 gives the
  // sample four intervals old (the ring starts full of the first input).
  const f64 want[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 5, 5, 8, 8, 8, 10, 10, 13, 13, 13};
  for (int32 k = 0; k < 24; ++k) EXPECT_EQ(y[k], want[k]) << k;
}

TEST_F(BlockTest, DelayInterpOfARamp) {
  g_run.DELT = 1.0 / 1024;
  for (int32 k = 0; k < 30; ++k) {
    at_step(k);
    const f64 y = DELAY_INTERP(4 * DELT(), 100, static_cast<f64>(k));
    EXPECT_EQ(y, k <= 4 ? 0.0 : k - 4.0) << k;
  }
  EXPECT_EQ(g_ptrs.NEXC, 7);
}

TEST_F(BlockTest, DelaysWithFewerThanOneSampleKeepOne) {
  // N < 1 or T below half a step: one sample, no division by zero.
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    EXPECT_TRUE(std::isfinite(DELAY_LINE(0.1, 0, 1.0 + k)));
    EXPECT_TRUE(std::isfinite(DELAY_INTERP(0.1 * DELT(), 10, 1.0 + k)));
  }
  EXPECT_EQ(g_ptrs.NEXC, 3 + 4);
}

TEST_F(BlockTest, SecondOrderDcGain) {
  const f64 G = 2.5;
  f64 y = 0;
  for (int32 k = 0; k < 20000; ++k) {
    at_step(k);
    y = SECOND_ORDER(1, G, 0.7, 300.0, 1.0);
  }
  EXPECT_NEAR(y, G, 1e-9);
}

// Selector 5 (b + e) in the settled response to a sine at W equals the
// response of its recurrence at z = exp(j W DELT).
TEST_F(BlockTest, SecondOrderSettledSineMatchesItsRecurrence) {
  const f64 G = 1.5, Z = 0.7, W = 2 * M_PI * 50, D = 50e-6;
  g_run.DELT = D;
  const f64 C = Z + D * W, k = 0.6666667 * D * W;
  // a z = 1.333333 a - 0.3333333 a / z + k e, b z = 1.333333 b - 0.333333 b / z + k a,
  // e = G x - 2 C a - b, x = 1: a = k e / pa, b = k a / pb.
  using cd = std::complex<f64>;
  const cd z = std::exp(cd(0, W * D));
  const cd pa = z - 1.333333 + 0.3333333 / z, pb = z - 1.333333 + 0.333333 / z;
  // e = G - 2 C k e / pa - k^2 e / (pa pb)
  const cd e = G / (1.0 + 2 * C * k / pa + k * k / (pa * pb));
  const cd a = k * e / pa, b = k * a / pb;
  const cd H = b + e;
  // The block outputs the states before its update: y_k = H(z) z^-1 x_k
  // for the states, so e and b are those of the previous step's update.
  f64 worst = 0;
  for (int32 n = 0; n < 40000; ++n) {
    at_step(n);
    const f64 y = SECOND_ORDER(5, G, Z, W, std::sin(W * n * D));
    if (n >= 36000) {
      const f64 want = (H * std::exp(cd(0, W * n * D))).imag();
      worst = std::max(worst, std::fabs(y - want));
    }
  }
  EXPECT_LT(worst, 1e-9 * std::abs(H)) << "|H| " << std::abs(H);
}

TEST_F(BlockTest, SlewLimitKeepsTheRatesOfTheFirstStep) {
  std::vector<f64> y;
  for (int32 k = 0; k < 6; ++k) {
    at_step(k);
    // Rates change after the first step; the block ignores that.
    const f64 ru = k == 0 ? 100.0 : 1e6, rd = k == 0 ? 200.0 : 1e6;
    y.push_back(SLEW_LIMIT(ru, rd, k < 4 ? 1.0 : 0.0));
  }
  // The first step starts at the input; the fall is 0.2 per step.
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[3], 1.0);
  EXPECT_NEAR(y[4], 1.0 - 0.2, 1e-15);
  EXPECT_NEAR(y[5], 1.0 - 0.4, 1e-15);
}

// The decimated lags evaluated every step (and REAL_POLE_LR also every
// fourth step) follow their exact step responses.
TEST_F(BlockTest, DecimatedLagStepResponses) {
  const f64 T = 7 * DELT(), G = 2.0, TN = 3 * DELT();
  struct Case {
    const char* name;
    int32 every;  // evaluation every n-th step (steps every-1, 2 every-1, ...)
    std::function<f64(int32 eval, f64 x)> call;
    std::function<f64(f64 t)> want;  // output at time t after the step
  };
  const Case cases[] = {
      {"REAL_POLE_LR", 1, [&](int32 ev, f64 x) { return REAL_POLE_LR(0, ev, 0, G, T, x, 0, -1e20, 1e20); },
       [&](f64 t) { return G * (1 - std::exp(-t / T)); }},
      {"REAL_POLE_LR every 4th", 4,
       [&](int32 ev, f64 x) { return REAL_POLE_LR(0, ev, 1, G, T, x, 0, -1e20, 1e20); },
       [&](f64 t) { return G * (1 - std::exp(-t / T)); }},
      {"WASHOUT_LR", 1, [&](int32 ev, f64 x) { return WASHOUT_LR(0, ev, 0, G, T, x, 0, -1e20, 1e20); },
       [&](f64 t) { return G * std::exp(-t / T); }},
      {"LEADLAG_LIM", 1, [&](int32 ev, f64 x) { return LEADLAG_LIM(0, ev, 0, TN, T, G, x, 0, -1e20, 1e20); },
       [&](f64 t) { return G * (1 - (1 - TN / T) * std::exp(-t / T)); }},
      {"LEAD_LAG_LR", 1, [&](int32 ev, f64 x) { return LEAD_LAG_LR(TN, T, G, x, 0, 0, ev); },
       [&](f64 t) { return G * (1 - (1 - TN / T) * std::exp(-t / T)); }},
      {"DERIV_LAG_LR", 1, [&](int32 ev, f64 x) { return DERIV_LAG_LR(G, T, x, 0, 0, ev); },
       [&](f64 t) { return G / T * std::exp(-t / T); }},
  };
  for (const Case& c : cases) {
    allocate_pools();
    int32 j = 0;  // evaluations since the step
    for (int32 k = 0; k < 60; ++k) {
      at_step(k);
      const int32 ev = (k + 1) % c.every == 0 ? 1 : 0;
      const f64 y = c.call(ev, k >= 1 ? 1.0 : 0.0);
      if (k >= 1 && ev == 1) ++j;
      if (k >= 1 && j >= 1) expect_rel(y, c.want(j * c.every * DELT()), kRel, c.name, k);
    }
  }
}

TEST_F(BlockTest, RealPoleLrResetAndLimits) {
  // Reset with limits: s = LIMITER(R) / G in any call; limit flag on the
  // evaluation keeps G s within [LO, HI].
  at_step(0);
  EXPECT_EQ(REAL_POLE_LR(1, 0, 1, 2.0, 0.01, 5.0, 9.0, -1.0, 3.0), 3.0);
  at_step(1);
  EXPECT_EQ(REAL_POLE_LR(0, 1, 1, 2.0, 0.01, 5.0, 0.0, -1.0, 3.0), 3.0);
  at_step(2);
  EXPECT_EQ(REAL_POLE_LR(1, 1, 0, 2.0, 0.01, 5.0, 0.5, -1.0, 3.0), 0.5);
  // A gain of 0 gives 0 (invG = 0), no division by zero.
  allocate_pools();
  at_step(0);
  EXPECT_EQ(REAL_POLE_LR(0, 1, 0, 0.0, 0.01, 5.0, 0.5, -1.0, 3.0), 0.0);
}

}  // namespace
}  // namespace korva::test
