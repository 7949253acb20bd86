// A breaker and an AC source on a small network solved by the per-step
// network solution: the current follows the closed-form R-L solution while
// the breaker is closed, and the breaker opens at the current zero after it
// is commanded open.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../network/net_fixture.hpp"
#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;

// Source E sin(wt) behind Rs from ground to node 1, breaker from node 1 to
// node 2, load R-L from node 2 to ground.
struct Circuit {
  f64 E = 10.0, w = 2 * kPi * 50.0, Rs = 0.5, Ron = 0.01, Roff = 1e6, R = 3.0, L = 20e-3;
  int32 bs = 0, bb = 0, bl = 0;
  std::vector<f64> current;  // load current at the end of each step
  std::vector<bool> open;    // breaker open at the end of each step

  void run(int32 steps, int32 open_command_step) {
    net_allocate(3, 1, 4);
    bs = add_branch(1, 0, 1);
    bb = add_branch(1, 1, 2, true);
    bl = add_branch(1, 2, 0);
    SOURCE(bs, 1) = kTrue;
    run_start();
    SET_USEKLU();
    for (int32 k = 0; k < steps; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * g_run.DELT;
      g_run.ReadDataPass = k == 0;
      g_run.FirstStep = k == 0;
      g_run.InterpTime = (k - 1) * g_run.DELT;
      g_ptrs = StoragePointers{};
      g_netctl.CurCompRec = 1;
      // The dynamics code of the case.
      if (k == 0) {
        BR_RLC_SET(bs, 1, true, false, false, Rs, 0, 0);
        BR_RLC_SET(bl, 1, true, true, false, R, L, 0);
      }
      PVSRC_1P(1, bs, 0.0, true, E, w, 0.0);
      BREAKER_ENT(1, bb, Ron, Roff, 0.0, 0, k < open_command_step ? 1 : 0);
      if (k == 0) convert_gm_diagonal();
      FINISHUP();
      current.push_back(CBR(bl, 1));
      open.push_back(is_true(OPENBR(bb, 1)));
    }
  }

  // i(t) of the R-L circuit switched onto E sin(wt) at t = 0 with i(0) = 0.
  f64 closed_form(f64 t) const {
    const f64 Rt = Rs + Ron + R;
    const f64 Z = std::hypot(Rt, w * L), th = std::atan2(w * L, Rt);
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
