// Integrators and PI blocks against their closed forms and edge values.
#include <cmath>
#include <vector>

#include "block_fixture.hpp"
#include "controls/integrators.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

const f64 kNoReset[2] = {0.0, 0.0};

TEST_F(BlockTest, IntegResetOfASineIsTheTrapezoidSum) {
  const f64 w = 2 * M_PI * 50, T = 0.02;
  f64 sum = 0.0, worst_closed = 0.0;
  for (int32 k = 0; k < 400; ++k) {
    at_step(k);
    const f64 x = std::sin(w * k * DELT());
    const f64 in[2] = {x, 0.0};
    const f64 y = INTEG_RESET(0, 0, 1, 0.0, T, 0.0, -1e20, 1e20, kNoReset, in);
    if (k > 0) sum += DELT() / 2 * (x + std::sin(w * (k - 1) * DELT())) / T;
    EXPECT_NEAR(y, sum, 1e-12 * (1.0 / (w * T))) << k;
    worst_closed = std::max(worst_closed, std::fabs(y - (1 - std::cos(w * k * DELT())) / (w * T)));
  }
  EXPECT_LT(worst_closed, std::pow(w * DELT(), 2) * 2.0 / (w * T));
}

TEST_F(BlockTest, IntegResetEdges) {
  // T = 0 integrates with gain 1; constant 1 with T = 1 rises DELT a step.
  for (const f64 T : {0.0, 1.0}) {
    allocate_pools();
    for (int32 k = 0; k < 5; ++k) {
      at_step(k);
      const f64 in[2] = {1.0, 0.0};
      EXPECT_NEAR(INTEG_RESET(0, 0, 1, 0.0, T, 0.0, -1e20, 1e20, kNoReset, in), k * DELT(), 1e-15) << T;
    }
  }
  // A true reset pair with reset mode 0 gives R in that step.
  at_step(5);
  const f64 in[2] = {1.0, 0.0}, rst[2] = {1.0, 0.0};
  EXPECT_EQ(INTEG_RESET(0, 0, 1, 0.0, 1.0, 0.25, -1e20, 1e20, rst, in), 0.25);
  // Disabled reset: integrates on.
  at_step(6);
  EXPECT_NEAR(INTEG_RESET(0, 0, 0, 0.0, 1.0, 0.25, -1e20, 1e20, rst, in), 0.25 + DELT(), 1e-15);
}

TEST_F(BlockTest, IntegResetHoldsItsUpperLimit) {
  f64 y = 0;
  for (int32 k = 0; k < 2000; ++k) {
    at_step(k);
    const f64 in[2] = {1.0, 0.0};
    y = INTEG_RESET(0, 0, 1, 0.0, 0.5, 0.0, 0.0, 1.01, kNoReset, in);
    EXPECT_LE(y, 1.01);
  }
  EXPECT_EQ(y, 1.01);
}

TEST_F(BlockTest, IntegResetModeOneWithInterpolationIntegratesFromTheResetInstant) {
  at_step(0);
  const f64 x = 2.0, T = 0.1, R = 0.5;
  const f64 in[2] = {x, 0.0};
  (void)INTEG_RESET(1, 1, 1, 0.0, T, R, -1e20, 1e20, kNoReset, in);
  at_step(1);
  const f64 rst[2] = {1.0, 0.4 * DELT()};
  EXPECT_NEAR(INTEG_RESET(1, 1, 1, 0.0, T, R, -1e20, 1e20, rst, in), R + x * 0.4 * DELT() / T, 1e-15);
  // Without interpolation: the trapezoid from the reset instant.
  at_step(2);
  const f64 in2[2] = {4.0, 0.0};
  const f64 want = R + (4.0 + 4.0 - (4.0 - 2.0) * 0.4) * 0.5 * 0.4 * DELT() / T;
  EXPECT_NEAR(INTEG_RESET(0, 1, 1, 0.0, T, R, -1e20, 1e20, rst, in2), want, 1e-15);
}

TEST_F(BlockTest, PiCtrlIsTheLimitedIntegralPlusProportional) {
  const f64 KP = 2.0, T = 0.01;
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    const f64 in[2] = {0.1, 0.0};
    const f64 z = 0.3 + k * 0.1 * DELT() / T;
    EXPECT_NEAR(PI_CTRL(0, KP, T, -1.0, 1.0, 0.3, in), z + KP * 0.1, 1e-14) << k;
  }
}

TEST_F(BlockTest, PiAntiwindHoldsHiWithoutGrowingItsIntegral) {
  f64 integral_at_limit = 0;
  for (int32 k = 0; k < 200; ++k) {
    at_step(k);
    const f64 in[2] = {1.0, 0.0};
    const f64 y = PI_ANTIWIND(0, 0.5, 0.01, -1.0, 1.0, 0.0, in);
    if (y == 1.0 && integral_at_limit == 0) integral_at_limit = g_stor.STORF(2);
    if (integral_at_limit != 0) {
      EXPECT_EQ(y, 1.0);
      EXPECT_EQ(g_stor.STORF(2), integral_at_limit);
    }
  }
  EXPECT_GT(integral_at_limit, 0.0);
  EXPECT_LT(integral_at_limit, 0.5 + 1e-12);
}

TEST_F(BlockTest, IntegratorTrapezoidOfAConstant) {
  for (int32 k = 0; k < 6; ++k) {
    at_step(k);
    EXPECT_NEAR(INTEGRATOR(0.2, -10, 10, 0.5, 1.0), 0.2 + k * DELT() / 0.5, 1e-15) << k;
  }
}

TEST_F(BlockTest, IntegLrEveryFourthStepUsesFourStepsAndRecomputesOnAPatternChange) {
  const f64 T = 0.01;
  f64 y = 0, expect = 0;
  for (int32 k = 0; k < 12; ++k) {
    at_step(k);
    const int32 ev = (k + 1) % 4 == 0;
    y = INTEG_LR(0.0, -1e20, 1e20, T, 1.0, 0, ev);
    if (ev) {
      // The stored input starts at 0: the first evaluation adds k (0 + 1).
      expect += 4 * DELT() * 0.5 / T * (k == 3 ? 1.0 : 2.0);
      EXPECT_EQ(g_nodes.STOR(7), 4.0);
      EXPECT_NEAR(g_nodes.STOR(4), 4 * DELT() * 0.5 / T, 1e-15);
    }
    EXPECT_NEAR(y, expect, 1e-13) << k;
  }
  // Every second step from now on: n = 2.
  for (int32 k = 12; k < 16; ++k) {
    at_step(k);
    const int32 ev = (k + 1) % 2 == 0;
    (void)INTEG_LR(0.0, -1e20, 1e20, T, 1.0, 0, ev);
  }
  EXPECT_EQ(g_nodes.STOR(7), 2.0);
  EXPECT_NEAR(g_nodes.STOR(4), 2 * DELT() * 0.5 / T, 1e-15);
  // A zero time constant gives a coefficient of 0.
  at_step(16);
  (void)INTEG_LR(0.0, -1e20, 1e20, 0.0, 1.0, 0, 1);
  EXPECT_EQ(g_nodes.STOR(4), 0.0);
}

TEST_F(BlockTest, DecimatedPiBlocksResetAndLimit) {
  // PI_LR with reset: the integral becomes R - P, the result LIMITER(P + I).
  at_step(1);
  EXPECT_EQ(PI_LR(2.0, 0.01, -1.0, 1.0, 0.5, 0.1, 1, 1), 0.5);
  EXPECT_EQ(g_nodes.STOR(2), 0.5 - 0.2);
  // PI_AW_LR at its limit puts the integral back.
  allocate_pools();
  f64 held = -1;
  for (int32 k = 0; k < 100; ++k) {
    at_step(k);
    const f64 y = PI_AW_LR(0.5, 0.01, -1.0, 1.0, 0.0, 1.0, 0, 1);
    if (y == 1.0) {
      if (held < 0) held = g_nodes.STOR(2);
      EXPECT_EQ(g_nodes.STOR(2), held);
    }
  }
  EXPECT_GE(held, 0.0);
}

TEST_F(BlockTest, PidResetOutsideTheLimitsWarnsAndStartsFromTheLimit) {
  ConsoleCapture cap;
  at_step(3);
  (void)PID_CTRL(1.0, 1.0, 0.0, 0.0, -1.0, 1.0, 5.0, 0.1, 1);
  EXPECT_NE(cap.text.find("Initial/Reset value is outside the specified limits."), std::string::npos) << cap.text;
  EXPECT_EQ(g_stor.STORF(1), 1.0);
  for (int32 j = 2; j <= 5; ++j) EXPECT_EQ(g_stor.STORF(j), 0.0);
  at_step(4);
  (void)PID_CTRL(1.0, 1.0, 0.0, 0.0, -1.0, 1.0, -5.0, 0.1, 1);
  EXPECT_EQ(g_stor.STORF(1), -1.0);
}

TEST_F(BlockTest, PidProportionalIntegralAndDerivative) {
  // e = 1 constant: P = KP, I by the trapezoid of KI e, D from the step of e.
  const f64 KP = 0.5, KI = 10.0, KD = 0.001;
  for (int32 k = 0; k < 4; ++k) {
    at_step(k);
    const f64 y = PID_CTRL(KP, KI, KD, 0.0, -100.0, 100.0, 0.0, 1.0, 0);
    const f64 I = k == 0 ? DELT() / 2 * KI : DELT() / 2 * KI + k * DELT() * KI;
    const f64 D = k == 0 ? KD / DELT() : 0.0;
    EXPECT_NEAR(y, KP + I + D, 1e-12) << k;
  }
}

}  // namespace
}  // namespace korva::test
