// Switchings inside a step: the sub-step loop with interpolated switching
// instants and the chatter-removal half step, a breaker opening at the
// interpolated current zero, and numerical chatter after an inductor current
// is interrupted.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "breaker_circuit.hpp"
#include "components/branch_setup.hpp"
#include "chatter_cases.hpp"
#include "input/run_setup.hpp"

namespace korva::test {
namespace {

// Norton source into node 1 with 1 ohm to ground; switched branches from
// node 1 to ground (10 ohm ON, 1e6 ohm OFF), all open.
void timed_switch_case(int32 nswitch) {
  net_allocate(2, 1, 4);
  for (int32 i = 0; i < nswitch; ++i) add_branch(1, 1, 0, true);
  g_solve.SsInterpolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = kTrue;
  g_nodes.NortonI(1, 1) = 1.0;
  g_ssmat.GM(1, 1, 1) = 1.0;
  run_start();
  SET_USEKLU();
  for (int32 k = 0; k <= 3; ++k) {
    if (k == 0)
      for (int32 b = 1; b <= nswitch; ++b) SWBR_INIT(1, b, 10.0, 1e6, 0, 0, "SW");
    if (k == 0) convert_gm_diagonal();
    run_step(k);
  }
}

// Arms the timed test of branch br at the given fraction of step k (as a
// model does that leaves the conductance alone).
void arm_timed(int32 br, int32 k, f64 frac) {
  g_solve.IORV(br, 1) = 8;
  g_branch.SwThreshold(br, 1) = (k - 1 + frac) * g_run.DELT;
}

// What a step's sub-steps leave: the instant reached, the switching
// fractions cleared, whether the chatter-removal half step is still due,
// and the node voltage of the closed (10/11) or open switches.
void expect_step_end(int32 k, bool half_step_due, f64 v1) {
  EXPECT_NEAR(g_run.InterpTime, k * g_run.DELT, 1e-15);
  for (int32 i = 1; i <= g_branch.SwitchCount(1); ++i)
    EXPECT_EQ(g_solve.SwFraction(g_branch.SwitchList(i, 1), 1), 1.5) << i;
  EXPECT_EQ(is_true(g_taps.ChatterPending(1)), half_step_due);
  EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), v1, 1e-9);
}

const f64 kOpen = 1.0 / (1.0 + 1e-6), kClosed = 10.0 / 11.0;

}  // namespace

TEST(SubStepLoop, QuietStepIsOneSubStep) {
  timed_switch_case(1);
  g_nodes.MXINV(1) = 99;
  run_step(4);
  expect_step_end(4, false, kOpen);
  EXPECT_TRUE(is_true(g_branch.OPENBR(1, 1)));
  EXPECT_EQ(g_nodes.MXINV(1), 99);  // no switching: no new matrix
}

TEST(SubStepLoop, SwitchingAtThreeTenthsThenHalfStep) {
  timed_switch_case(1);
  arm_timed(1, 4, 0.3);
  run_step(4);
  // The switching at 0.3 leaves room for the half step in the same step:
  // nothing is due at its end.
  expect_step_end(4, false, kClosed);
  EXPECT_FALSE(is_true(g_branch.OPENBR(1, 1)));
  EXPECT_EQ(g_solve.IORV(1, 1), 6);
  EXPECT_EQ(g_branch.SwThreshold(1, 1), 0.0);
}

TEST(SubStepLoop, SwitchingAtSixTenthsDefersHalfStep) {
  timed_switch_case(1);
  arm_timed(1, 4, 0.6);
  run_step(4);
  // No room for a half step after 0.6: it is still due at the step's end
  // and taken at the start of the next step.
  expect_step_end(4, true, kClosed);
  EXPECT_FALSE(is_true(g_branch.OPENBR(1, 1)));
  run_step(5);
  expect_step_end(5, false, kClosed);
}

TEST(SubStepLoop, GroupWithinToleranceSwitchesTogether) {
  timed_switch_case(3);
  arm_timed(1, 4, 0.40000);
  arm_timed(2, 4, 0.40005);
  arm_timed(3, 4, 0.40011);
  run_step(4);
  // All three closed within the step, the third in a sub-step of its own:
  // 1 ohm parallel three times 10 ohm.
  expect_step_end(4, false, 10.0 / 13.0);
  for (int32 b = 1; b <= 3; ++b) {
    EXPECT_FALSE(is_true(g_branch.OPENBR(b, 1))) << b;
    EXPECT_EQ(g_solve.IORV(b, 1), 6) << b;
  }
}

TEST(SubStepLoop, NoInterpolationNoSwitchingInsideTheStep) {
  timed_switch_case(1);
  g_solve.SsInterpolate(1) = kFalse;
  arm_timed(1, 4, 0.3);
  run_step(4);
  EXPECT_TRUE(is_true(g_branch.OPENBR(1, 1)));
  EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), kOpen, 1e-9);
}

// Two subsystems of the timed-switch circuit, their switches under the same
// branch numbers (the switching test's enable marks and counts are kept by
// branch number for the subsystem being solved). Each table row arms the
// switches of one step as given (fraction per subsystem and branch, 0 = not
// armed, type 6) and names the switches closed at its end. Subsystem 2's
// tests of a step must see its own switches whatever subsystem 1's scan
// enabled under the same numbers, and a switch armed in a later step (its
// type made testable between steps) must be tested then.
TEST(SubStepLoop, SubsystemsSharingBranchNumbersTestTheirOwnSwitches) {
  net_allocate(2, 2, 4);
  for (int32 ss = 1; ss <= 2; ++ss) {
    for (int32 i = 0; i < 2; ++i) add_branch(ss, 1, 0, true);
    g_solve.SsInterpolate(ss) = kTrue;
    g_solve.SsRemoveChatter(ss) = kTrue;
    g_nodes.NortonI(1, ss) = 1.0;
    g_ssmat.GM(1, 1, ss) = 1.0;
  }
  g_solve.SsInterpolate(1) = kFalse;  // subsystem 1's switches are never tested inside a step
  run_start();
  SET_USEKLU();
  for (int32 k = 0; k <= 3; ++k) {
    if (k == 0)
      for (int32 ss = 1; ss <= 2; ++ss)
        for (int32 b = 1; b <= 2; ++b) SWBR_INIT(ss, b, 10.0, 1e6, 0, 0, "SW");
    if (k == 0) convert_gm_diagonal();
    run_step(k);
  }
  struct Row {
    f64 arm[2][2];        // [subsystem - 1][branch - 1]
    bool closed[2][2];    // at the step's end
  };
  const Row rows[] = {
      {{{0.3, 0.0}, {0.0, 0.4}}, {{false, false}, {false, true}}},
      {{{0.0, 0.0}, {0.5, 0.0}}, {{false, false}, {true, true}}},
  };
  int32 k = 4;
  for (const Row& row : rows) {
    for (int32 ss = 1; ss <= 2; ++ss)
      for (int32 b = 1; b <= 2; ++b)
        if (row.arm[ss - 1][b - 1] > 0.0) {
          g_solve.IORV(b, ss) = 8;
          g_branch.SwThreshold(b, ss) = (k - 1 + row.arm[ss - 1][b - 1]) * g_run.DELT;
        }
    run_step(k);
    for (int32 ss = 1; ss <= 2; ++ss)
      for (int32 b = 1; b <= 2; ++b)
        EXPECT_EQ(!is_true(g_branch.OPENBR(b, ss)), row.closed[ss - 1][b - 1]) << "step " << k << " ss " << ss << " br " << b;
    ++k;
  }
  // Subsystem 1 without interpolation: its armed switch was never tested.
  // Subsystem 2 with both switches closed: 1 ohm parallel twice 10 ohm.
  EXPECT_NEAR(g_nodes.NodeVoltage(1, 2), 10.0 / 12.0, 1e-9);
}

// A timed switch that turns testable between steps is served at its instant
// wherever it stands in a long switch list (the step's scan takes the list
// eight switches at a time, the rest one by one). Node 1: a Norton source
// of 1 A behind 1 ohm, a 100 uF capacitor and the timed switch (10 ohm ON,
// 1e6 ohm OFF) to ground, so that its voltage at every step end depends on
// the switching instants; node 2, apart: 1 ohm to ground and the idle
// switches, which never change. The switch closes at 0.3 of step 4 and
// opens at 0.6 of step 7: node 1's voltages must be those of the switch
// alone in its list, bit for bit, and end near the source's 1 V behind
// 1 ohm once the capacitor has charged.
TEST(SubStepLoop, SwitchArmedBetweenStepsIsServedAtItsInstantAnywhereInALongList) {
  struct Layout {
    int32 count, position;  // switches in the list, the timed one's place
  };
  const auto run = [](Layout l) {
    net_allocate(3, 1, 24);
    const int32 cap = add_branch(1, 1, 0);
    BR_RLC_SET(cap, 1, false, false, true, 0.0, 0.0, 100.0);
    int32 timed = 0;
    for (int32 p = 1; p <= l.count; ++p) {
      const int32 br = add_branch(1, p == l.position ? 1 : 2, 0, true);
      if (p == l.position) timed = br;
    }
    BR_RLC_SET(add_branch(1, 1, 0), 1, true, false, false, 1.0, 0.0, 0.0);
    if (l.count > 1) BR_RLC_SET(add_branch(1, 2, 0), 1, true, false, false, 1.0, 0.0, 0.0);
    g_solve.SsInterpolate(1) = kTrue;
    g_solve.SsRemoveChatter(1) = kTrue;
    g_nodes.NortonI(1, 1) = 1.0;
    run_start();
    SET_USEKLU();
    std::vector<f64> v;
    for (int32 k = 0; k <= 40; ++k) {
      if (k == 0)
        for (int32 p = 1; p <= l.count; ++p) SWBR_INIT(1, g_branch.SwitchList(p, 1), 10.0, 1e6, 0, 0, "SW");
      if (k == 0) convert_gm_diagonal();
      if (k == 4 || k == 7) {
        g_solve.IORV(timed, 1) = 8;
        g_branch.SwThreshold(timed, 1) = (k - 1 + (k == 4 ? 0.3 : 0.6)) * g_run.DELT;
      }
      run_step(k);
      v.push_back(g_nodes.NodeVoltage(1, 1));
      const bool closed = k >= 4 && k < 7;
      EXPECT_EQ(!is_true(g_branch.OPENBR(timed, 1)), closed) << "step " << k << ", " << l.count << " switches";
    }
    return v;
  };
  const std::vector<f64> alone = run({1, 1});
  // Charged: 1 A into 1 ohm parallel 1e6 ohm.
  EXPECT_NEAR(alone.back(), 1.0 / (1.0 + 1e-6), 1e-3);
  for (const Layout l : {Layout{13, 6}, Layout{13, 12}, Layout{20, 16}}) {
    const std::vector<f64> v = run(l);
    for (std::size_t k = 0; k < v.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(v[k]), std::bit_cast<std::uint64_t>(alone[k]))
          << "step " << k << ", switch " << l.position << " of " << l.count;
  }
}

// ---- breaker on an R-L circuit fed by a sine source

namespace {

struct RLBreaker : BreakerCircuit {
  int32 kopen = -1;     // first step whose end sees the breaker open
  f64 left = -1.0;      // |load current| at the end of that step
  f64 leakage = -1.0;   // |breaker voltage| / Roff then
  bool sparse = false;  // solved through the sparse LU interface

  void run(bool interpolate, int32 steps, int32 command) {
    build(interpolate, sparse);
    for (int32 k = 0; k < steps && kopen < 0; ++k) {
      step(k, command);
      if (is_true(g_branch.OPENBR(bb, 1))) {
        kopen = k;
        left = std::fabs(g_branch.CBR(bl, 1));
        leakage = std::fabs(g_nodes.NodeVoltage(1, 1) - g_nodes.NodeVoltage(2, 1)) / Roff;
      }
    }
  }

  // Steady-state current zeros: t = (theta + k pi) / w.
  f64 zero_after(f64 t) const {
    const f64 k = std::ceil((w * t - theta()) / kPi);
    return (theta() + k * kPi) / w;
  }
};

}  // namespace

// The breaker opens in the step that holds the current zero (the step's
// end sees it open), and opening at the zero leaves no current in the load
// but the leakage of the open breaker.
TEST(BreakerInterpolation, OpensAtTheInterpolatedCurrentZero) {
  RLBreaker c;
  const int32 command = 2000;  // 100 ms: the DC offset has died out
  c.run(true, command + 400, command);
  ASSERT_GE(c.kopen, command);
  const f64 DELT = g_run.DELT;
  const f64 exact = c.zero_after((command - 1) * DELT);
  EXPECT_EQ(c.kopen, static_cast<int32>(std::floor(exact / DELT)) + 1);
  EXPECT_LT(c.left, 1.01 * c.leakage + 1e-9);
}

TEST(BreakerInterpolation, IdealBreakerOpensAtTheCurrentZeroOfItsLoopCurrent) {
  // Ron = 0: the closed breaker is an ideal branch without conductance; the
  // interpolation takes its current from the ideal-branch node sums.
  // The same on the sparse path, where closing and opening the ideal
  // branch changes the merged pattern of the matrix.
  for (const bool sparse : {false, true}) {
    RLBreaker c;
    c.Ron = 0.0;
    c.sparse = sparse;
    const int32 command = 2000;
    c.run(true, command + 400, command);
    ASSERT_GE(c.kopen, command) << sparse;
    EXPECT_EQ(is_true(g_solve.UseKlu(1)), sparse);
    const f64 DELT = g_run.DELT;
    const f64 exact = c.zero_after((command - 1) * DELT);
    EXPECT_EQ(c.kopen, static_cast<int32>(std::floor(exact / DELT)) + 1) << sparse;
    EXPECT_LT(c.left, 1.01 * c.leakage + 1e-9) << sparse;
  }
}

TEST(BreakerInterpolation, OpensAtTheNextStepBoundaryWithoutInterpolation) {
  RLBreaker c;
  const int32 command = 2000;
  c.run(false, command + 400, command);
  ASSERT_GE(c.kopen, command);
  const f64 DELT = g_run.DELT;
  const f64 exact = c.zero_after((command - 1) * DELT);
  // No switching inside a step: the dynamics code of step kopen sees the
  // passed zero and opens at the step's start instant (kopen - 1) DELT, the
  // first boundary after the zero, one step later than with interpolation.
  EXPECT_GT(exact, (c.kopen - 2) * DELT);
  EXPECT_LE(exact, (c.kopen - 1) * DELT);
  EXPECT_EQ(c.kopen, static_cast<int32>(std::floor(exact / DELT)) + 2);
}

// ---- numerical chatter after an inductor current is interrupted

namespace {

// 1 A into node 1 (1 ohm to ground), switch from node 1 to node 2, inductor
// from node 2 to ground. The switch opens at 0.3 of step 200.
std::vector<f64> interrupted_inductor(bool remove, bool detect, std::string* console) {
  net_allocate(2, 1, 4);
  const int32 sw = add_branch(1, 1, 2, true);
  const int32 bl = add_branch(1, 2, 0);
  g_solve.SsInterpolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = to_logical(remove);
  g_solve.SsDetectChatter(1) = to_logical(detect);
  g_solve.SsChatterLevel(1) = 1e-3;
  g_nodes.NortonI(1, 1) = 1.0;
  g_ssmat.GM(1, 1, 1) = 1.0;
  g_run.LinkActive = false;
  run_start();
  SET_USEKLU();
  std::vector<f64> v2;
  ConsoleCapture cap;
  for (int32 k = 0; k < 230; ++k) {
    if (k == 0) {
      SWBR_INIT(1, sw, 0.01, 1e9, 0, 0, "SW");
      SWBR_CLOSE(1, sw, 6, 0.0);
      BR_RLC_SET(bl, 1, false, true, false, 0.0, 0.1, 0.0);
      convert_gm_diagonal();
    }
    if (k == 200) {
      g_solve.IORV(sw, 1) = 8;
      g_branch.SwThreshold(sw, 1) = (k - 1 + 0.3) * g_run.DELT;
    }
    g_run.LinkActive = true;  // lets the detector write its lines
    run_step(k);
    g_run.LinkActive = false;
    if (k >= 200) v2.push_back(g_nodes.NodeVoltage(2, 1));
  }
  if (console) *console = cap.text;
  return v2;
}

// Sign changes between successive values above a level.
int32 sign_changes(const std::vector<f64>& v, std::size_t from, std::size_t to, f64 level) {
  int32 n = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if ((v[i] > 0) != (v[i - 1] > 0) && std::fabs(v[i]) > level && std::fabs(v[i - 1]) > level) ++n;
  return n;
}

}  // namespace

TEST(Chatter, InterruptedInductorAlternatesWithoutRemoval) {
  const std::vector<f64> v = interrupted_inductor(false, false, nullptr);
  // Every step after the opening the inductor voltage changes sign, with
  // hardly any damping (the OFF conductance is tiny against DELT/2L).
  const f64 level = 1e-3 * std::fabs(v[0]);
  EXPECT_EQ(sign_changes(v, 0, 30, level), 29);
  EXPECT_GT(std::fabs(v[29]), 0.99 * std::fabs(v[0]));
}

TEST(Chatter, HalfStepRemovesTheAlternation) {
  const std::vector<f64> off = interrupted_inductor(false, false, nullptr);
  const std::vector<f64> on = interrupted_inductor(true, false, nullptr);
  // The half step after the triangularisation averages the alternating
  // solution away: what is left is far below the swing without removal.
  const f64 level = 1e-3 * std::fabs(off[0]);
  EXPECT_EQ(sign_changes(on, 0, 30, level), 0);
  for (std::size_t i = 1; i < 30; ++i) EXPECT_LT(std::fabs(on[i]), level) << i;
}

TEST(Chatter, DetectorReportsTheChatteringNodeAndBranch) {
  std::string console;
  interrupted_inductor(false, true, &console);
  EXPECT_NE(console.find("Voltage chatter:        SS#  1 Node#    2"), std::string::npos) << console;
  // Reported once per run.
  EXPECT_EQ(console.find("Voltage chatter:"), console.rfind("Voltage chatter:"));
}

TEST(Chatter, BranchCurrentLinesOnlyInModeTwoAndOncePerRun) {
  // Branch 3 of subsystem 1 alternates 0, 1, 0, ... with level 0.1: the
  // sixth alternation is chatter. Mode 2 writes its line (once per run),
  // mode 4 counts the same way but writes nothing. The console plot on
  // writes as the link does; without either nothing is written.
  struct Case {
    int32 mode;
    bool link;
    bool progress;
    bool line;
  };
  for (const Case c : {Case{2, true, false, true}, Case{2, false, true, true}, Case{4, true, false, false},
                       Case{2, false, false, false}}) {
    net_allocate(1, 1, 3);
    g_solve.BranchCount(1) = 3;
    g_solve.SsChatterLevel(1) = 0.1;
    run_start();
    g_taps.ChatterPending(1) = kFalse;
    g_run.LinkActive = c.link;
    g_setup.ShowProgress = c.progress;
    ConsoleCapture cap;
    for (int32 round = 0; round < 2; ++round) {
      g_taps.ChatterPending(1) = kFalse;
      for (int32 k = 1; k <= 6; ++k) {
        g_branch.CBR(3, 1) = (k + 1) % 2;
        g_solvec.SolBranchCur(3) = k % 2;
        CHATTER_DET(1, c.mode);
      }
      EXPECT_TRUE(is_true(g_taps.ChatterPending(1))) << c.mode;
      EXPECT_EQ(g_chatter.BranchChatterCount(3, 1), 0);
    }
    g_run.LinkActive = false;
    g_setup.ShowProgress = false;
    if (c.line) {
      EXPECT_EQ(cap.text, "Current chatter:        SS#  1   Br#    3\n");
    } else {
      EXPECT_EQ(cap.text, "") << c.mode;
    }
  }
}

// One count per branch in one call, across words of several branches: every
// rule of the count, and a chatter met in the middle, after which the
// remaining counts are cleared. The chatter is met in either word of a pair
// of words, in a lone word and in the last items, past the words.
TEST(Chatter, CountsOfManyBranchesInOneCall) {
  // The detector's count rule (chatter_cases.hpp).
  const std::vector<ChatterCase>& items = chatter_cases();
  for (const int32 chatter : {0, 2, 6, 10, 14}) {
    const int32 n = static_cast<int32>(items.size());
    net_allocate(1, 1, n + 1);
    g_solve.BranchCount(1) = n;
    g_solve.SsChatterLevel(1) = 0.1;
    run_start();
    g_taps.ChatterPending(1) = kFalse;
    g_run.LinkActive = true;
    for (int32 b = 1; b <= n; ++b) {
      const ChatterCase& it = items[static_cast<std::size_t>(b - 1)];
      g_branch.CBR(b, 1) = it.old;
      g_solvec.SolBranchCur(b) = it.now;
      g_chatter.BranchChatterCount(b, 1) = it.before;
    }
    if (chatter != 0) {
      // From -5, a rise by more than the level makes 6: chatter.
      g_branch.CBR(chatter, 1) = -1.0;
      g_solvec.SolBranchCur(chatter) = 1.0;
      g_chatter.BranchChatterCount(chatter, 1) = -5;
    }
    ConsoleCapture cap;
    CHATTER_DET(1, 2);
    g_run.LinkActive = false;
    for (int32 b = 1; b <= n; ++b) {
      const int32 want = chatter != 0 && b >= chatter ? 0 : items[static_cast<std::size_t>(b - 1)].after;
      EXPECT_EQ(g_chatter.BranchChatterCount(b, 1), want) << "branch " << b << ", chatter at " << chatter;
    }
    EXPECT_EQ(is_true(g_taps.ChatterPending(1)), chatter != 0);
    const std::string br = std::to_string(chatter);
    EXPECT_EQ(cap.text, chatter != 0 ? "Current chatter:        SS#  1   Br#" + std::string(5 - br.size(), ' ') + br + "\n" : "")
        << chatter;
  }
}

}  // namespace korva::test
