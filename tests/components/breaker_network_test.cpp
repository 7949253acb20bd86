// A breaker and an AC source on a small network solved by the per-step
// network solution: the current follows the closed-form R-L solution while
// the breaker is closed, and the breaker opens at the current zero after it
// is commanded open.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../network/breaker_circuit.hpp"

namespace korva::test {
namespace {

struct Circuit : BreakerCircuit {
  std::vector<f64> current;  // load current at the end of each step
  std::vector<bool> open;    // breaker open at the end of each step

  void run(int32 steps, int32 open_command_step) {
    build(false);
    for (int32 k = 0; k < steps; ++k) {
      step(k, open_command_step);
      current.push_back(g_branch.CBR(bl, 1));
      open.push_back(is_true(g_branch.OPENBR(bb, 1)));
    }
  }

  // i(t) of the R-L circuit switched onto E sin(wt) at t = 0 with i(0) = 0.
  f64 closed_form(f64 t) const {
    const f64 Rt = Rs + Ron + R;
    const f64 Z = std::hypot(Rt, w * L), th = theta();
    return E / Z * (std::sin(w * t - th) + std::sin(th) * std::exp(-t * Rt / L));
  }
};

}  // namespace

TEST(BreakerOnNetwork, ClosedFormWhileClosedThenOpensAtCurrentZero) {
  Circuit c;
  const int32 steps = 1000, command = 500;  // 25 ms: commanded open
  c.run(steps, command);
  const f64 amp = c.E / std::hypot(c.Rs + c.Ron + c.R, c.w * c.L);

  int32 kopen = -1;
  for (int32 k = 0; k < steps; ++k)
    if (c.open[k]) {
      kopen = k;
      break;
    }
  ASSERT_GT(kopen, command) << "the breaker opens only after the command";
  ASSERT_LE(kopen, command + 220) << "within half a period and a step";
  for (int32 k = kopen; k < steps; ++k) EXPECT_TRUE(c.open[k]) << k;

  // Closed: the trapezoidal solution follows the closed form (relative 1e-3
  // of the amplitude at 50 us).
  for (int32 k = 0; k < kopen; ++k)
    ASSERT_NEAR(c.current[k], c.closed_form(k * g_run.DELT), 1e-3 * amp) << "step " << k;

  // Without interpolation the breaker opens in the first step after the
  // current has passed zero: the step before the opening saw the passage.
  const f64 before = c.current[kopen - 2], at = c.current[kopen - 1];
  EXPECT_TRUE((before > 0 && at <= 0) || (before < 0 && at >= 0)) << before << " " << at;
  EXPECT_LT(std::fabs(at), 0.1 * amp);

  // Open: the load current dies out through the inductance and Roff.
  for (int32 k = kopen + 5; k < steps; ++k) ASSERT_LT(std::fabs(c.current[k]), 1e-4 * amp) << "step " << k;
}

}  // namespace korva::test
