// The shared PI controller: delay line, clamp, back-calculation, enable and
// disable steps, against the closed forms of its recurrences.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controllers/mardo/model/mardo_pi.hpp"

namespace {

using namespace korva::mardo;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Pi {
  PiCtrlState st{};
  float out = -7.0f;
  Pi() { PiCtrl_init(&st); }
  float step(float r, float y = 0.0f, float Kp = 1.0f, float Ki = 0.0f, float Kb = 0.0f, float S = 0.0f,
             float U = 1e6f, float L = -1e6f, std::uint32_t n = 0, float D = 0.0f, std::uint8_t hold = 0,
             std::uint8_t reset = 0, std::uint8_t enable = 1) {
    PiCtrl_step(enable, Kp, Ki, Kb, 1.0f, S, U, L, r, n, y, hold, D, reset, &out, &st);
    return out;
  }
};

TEST(MardoPi, DelayLineHoldsTheFirstSetpointBeforeTheFirstStep) {
  Pi p;
  const float want[5] = {10, 10, 10, 10, 20};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(p.step(10.0f * static_cast<float>(j + 1), 0, 1, 0, 0, 0, 1e6f, -1e6f, 3, 1), want[j]) << j;
}

TEST(MardoPi, DelayCountAndSwitch) {
  const struct {
    std::uint32_t n;
    float D;
    int lag;  // steps of delay seen
  } cases[] = {{0, 1.0f, 0}, {3, 0.0f, 0}, {3, -0.0f, 0}, {3, kNaN, 3}, {250, 1.0f, 100}, {100, 1.0f, 100}};
  for (const auto& c : cases) {
    Pi p;
    for (int j = 0; j < 130; ++j) {
      const float r = static_cast<float>(j + 1);
      const float want = j < c.lag ? 1.0f : static_cast<float>(j + 1 - c.lag);
      ASSERT_EQ(p.step(r, 0, 1, 0, 0, 0, 1e6f, -1e6f, c.n, c.D), want) << c.n << " " << c.D << " step " << j;
    }
  }
}

// Constant error e: u_k = Kp e + S + k Ki e up to the clamp; then the
// back-calculation drives the excess to its fixed point (Kp + Ki) e with
// Kb = 1 / (Kp + Ki).
TEST(MardoPi, IntegratorAgainstItsClosedFormAndTheBackCalculationFixedPoint) {
  const double Kp = 0.5, Ki = 0.1, e = 10.0, S = 5.0, U = 30.0;
  Pi p;
  int k = 1;
  for (; Kp * e + S + k * Ki * e <= U; ++k) {
    ASSERT_NEAR(p.step(10.0f, 0.0f, 0.5f, 0.1f, 1.0f / 0.6f, 5.0f, 30.0f, -30.0f), Kp * e + S + k * Ki * e, 1e-4) << k;
  }
  EXPECT_EQ(k, 21);
  for (int j = 0; j < 400; ++j) ASSERT_EQ(p.step(10.0f, 0.0f, 0.5f, 0.1f, 1.0f / 0.6f, 5.0f, 30.0f, -30.0f), 30.0f);
  EXPECT_NEAR(p.st.SatExcess, (Kp + Ki) * e, 1e-4);
  // The error turns: the output leaves the clamp within a step of the
  // unwound excess (no windup beyond it).
  p.step(0.0f, 20.0f, 0.5f, 0.1f, 1.0f / 0.6f, 5.0f, 30.0f, -30.0f);
  EXPECT_LT(p.out, 30.0f);
}

TEST(MardoPi, EdgeCases) {
  {  // hold with a = 1: error 0, the integral part unwinds through Kb after a clamp
    Pi p;
    p.step(10.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, 5.0f, -5.0f);  // u = 20, out 5, excess 15
    EXPECT_EQ(p.out, 5.0f);
    EXPECT_EQ(p.st.SatExcess, 15.0f);
    p.step(10.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, 5.0f, -5.0f, 0, 0, 1);
    EXPECT_EQ(p.st.IntState, 10.0f - 15.0f * 0.5f);  // (0 - 15 x 0.5) x 1 + 10
    EXPECT_EQ(p.out, 2.5f);
  }
  {  // Ki = 0: integral part 0 whatever S; Ki = 0.1, S = 40: starts from 40
    Pi p;
    EXPECT_EQ(p.step(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 40.0f), 0.0f);
    Pi q;
    EXPECT_EQ(q.step(0.0f, 0.0f, 1.0f, 0.1f, 0.0f, 40.0f), 40.0f);
    Pi z;  // a NaN gain makes the unclamped output NaN: the upper limit
    EXPECT_EQ(z.step(0.0f, 0.0f, 1.0f, kNaN, 0.0f, 40.0f), 1e6f);
  }
  {  // u = 120 with U = 100; U NaN leaves it unclamped; a NaN u gives U
    Pi p;
    EXPECT_EQ(p.step(120.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 100.0f), 100.0f);
    EXPECT_EQ(p.st.SatExcess, 20.0f);
    Pi q;
    EXPECT_EQ(q.step(120.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kNaN), 120.0f);
    Pi r;
    EXPECT_EQ(r.step(kNaN, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 100.0f, -100.0f), 100.0f);
    Pi s;
    EXPECT_EQ(s.step(kNaN, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kNaN, -100.0f), -100.0f);
    Pi t;
    EXPECT_EQ(t.step(-120.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 100.0f, kNaN), -120.0f);
  }
  {  // disable: output 0 once; later disabled steps leave the place alone
    Pi p;
    p.step(50.0f);
    EXPECT_EQ(p.out, 50.0f);
    p.step(50.0f, 0, 1, 0, 0, 0, 1e6f, -1e6f, 0, 0, 0, 0, 0);
    EXPECT_EQ(p.out, 0.0f);
    EXPECT_EQ(p.st.Enabled, 0);
    p.out = 3.0f;
    p.step(50.0f, 0, 1, 0, 0, 0, 1e6f, -1e6f, 0, 0, 0, 0, 0);
    EXPECT_EQ(p.out, 3.0f);
    // never enabled: nothing happens at all
    Pi q;
    q.step(50.0f, 0, 1, 0, 0, 0, 1e6f, -1e6f, 0, 0, 0, 0, 0);
    EXPECT_EQ(q.out, -7.0f);
    EXPECT_EQ(q.st.HistFirst, 1);
  }
  {  // reset restarts the integrator from S, ignoring the excess of that step
    Pi p;
    p.step(10.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 5.0f, -5.0f);
    p.step(10.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 5.0f, -5.0f);
    p.step(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 5.0f, -5.0f, 0, 0, 0, 1);
    EXPECT_EQ(p.st.IntState, 2.0f);
  }
}

}  // namespace
