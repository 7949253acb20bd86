// The case modules pass over a breaker's step where it would change
// nothing (breaker_step_keeps): over a table of breaker states, commands
// and branch words, a step said to keep must leave every word of the
// branch as it is, and the steady steps must be found; the kept columns
// follow arrays that move.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "../components/component_net.hpp"
#include "case/breaker_displays.hpp"
#include "components/breakers.hpp"

using namespace korva;
namespace tn = korva::testnet;

namespace {

constexpr int kSS = 2;
constexpr int kBr = 5;

// The words of subsystem kSS that a breaker's step may write, as bits.
std::vector<std::uint64_t> branch_words() {
  std::vector<std::uint64_t> w;
  for (int b = 1; b <= 12; ++b) {
    for (RtArray<f64>* a : {&g_branch.GEQ, &g_branch.SwThreshold, &g_solve.SwFraction, &g_branch.SwGOn,
                            &g_branch.SwGOff, &g_branch.BRANCH_R, &g_branch.EBR})
      w.push_back(std::bit_cast<std::uint64_t>((*a)(b, kSS)));
    w.push_back(static_cast<std::uint64_t>(g_solve.IORV(b, kSS)));
    w.push_back(static_cast<std::uint64_t>(g_branch.OPENBR(b, kSS)));
  }
  w.push_back(static_cast<std::uint64_t>(g_nodes.MXINV(kSS)));
  return w;
}

struct Case {
  bool open;        // the breaker's state before the step
  int32 command;    // its command in the step
  int32 iorv;       // its switching type before the step
  f64 fraction;     // its switching fraction before the step
  bool r_of_state;  // its resistance that of its state (else 7.0)
  f64 Ron;
  bool keeps;       // the step changes nothing
};

}  // namespace

TEST(BreakerKeeps, AStepPassedOverWouldHaveChangedNothing) {
  const Case cases[] = {
      // Steady: closed and commanded closed (1 or any state but 0), open
      // and commanded open (0 or any state but 1); an ideal breaker's floor.
      {false, 1, 6, 1.5, true, 0.005, true},
      {false, 2, 6, 1.5, true, 0.005, true},
      {false, 1, 6, 1.5, true, 0.0, true},
      {true, 0, 6, 1.5, true, 0.005, true},
      {true, 2, 6, 1.5, true, 0.005, true},
      // A command that switches it.
      {false, 0, 6, 1.5, true, 0.005, false},
      {true, 1, 6, 1.5, true, 0.005, false},
      // Armed, an arrester's code or another type, a fraction of a switching
      // in the step, a resistance that is not its state's.
      {false, 1, 13, 1.5, true, 0.005, false},
      {false, 1, -13, 1.5, true, 0.005, false},
      {false, 1, 5, 1.5, true, 0.005, false},
      {true, 0, 5, 1.5, true, 0.005, false},
      {false, 1, 0, 1.5, true, 0.005, false},
      {false, 1, 6, 0.25, true, 0.005, false},
      {true, 0, 6, 0.25, true, 0.005, false},
      {false, 1, 6, 1.5, false, 0.005, false},
      {true, 0, 6, 1.5, false, 0.005, false},
      {false, 1, 6, 1.5, true, 1e-13, false},  // the resistance 1e-13 where the step writes 1e-12
  };
  const f64 Roff = 1e6;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.open << " command " << c.command << " type " << c.iorv
                                    << " fraction " << c.fraction << " own R " << c.r_of_state << " Ron " << c.Ron);
    tn::setup();
    tn::step(0);
    BREAKER_ENT(kSS, kBr, c.Ron, Roff, 0.01, 0, c.open ? 0 : 1);
    ASSERT_EQ(is_true(g_branch.OPENBR(kBr, kSS)), c.open);
    tn::step(2);
    g_solve.IORV(kBr, kSS) = c.iorv;
    g_solve.SwFraction(kBr, kSS) = c.fraction;
    const f64 r = c.open ? Roff : (c.Ron > 1e-12 ? c.Ron : 1e-12);
    g_branch.BRANCH_R(kBr, kSS) = c.r_of_state ? r : 7.0;
    if (c.Ron == 1e-13) g_branch.BRANCH_R(kBr, kSS) = 1e-13;
    g_branch.CBR(kBr, kSS) = 0.001;  // below the margin: an armed breaker does not open yet

    BreakerColumns kept;
    const BreakerColumns& cols = breaker_columns(kept, kSS);
    const bool keeps = breaker_step_keeps(true, cols, kBr, c.Ron, Roff, c.command);
    EXPECT_EQ(keeps, c.keeps);
    // Off the steady steps nothing is passed over.
    EXPECT_FALSE(breaker_step_keeps(false, cols, kBr, c.Ron, Roff, c.command));
    const std::vector<std::uint64_t> before = branch_words();
    BREAKER_ENT(kSS, kBr, c.Ron, Roff, 0.01, 0, c.command);
    if (keeps) EXPECT_EQ(branch_words(), before);
    else EXPECT_NE(branch_words(), before);
  }
}

TEST(BreakerKeeps, KeptColumnsFollowAMovedArrayAndAMissingOneKeepsNothing) {
  tn::setup();
  tn::step(0);
  BREAKER_ENT(kSS, kBr, 0.005, 1e6, 0.01, 0, 1);
  tn::step(2);
  BreakerColumns kept;
  ASSERT_TRUE(breaker_step_keeps(true, breaker_columns(kept, kSS), kBr, 0.005, 1e6, 1));

  // The switching types move to a new block, where this breaker's type is
  // an armed one: the kept columns must read the new block.
  RtArray<int32> moved;
  moved.allocate_cleared(12, 2);
  for (int b = 1; b <= 12; ++b)
    for (int ss = 1; ss <= 2; ++ss) moved(b, ss) = g_solve.IORV(b, ss);
  moved(kBr, kSS) = 13;
  g_solve.IORV = std::move(moved);
  EXPECT_FALSE(breaker_step_keeps(true, breaker_columns(kept, kSS), kBr, 0.005, 1e6, 1));
  g_solve.IORV(kBr, kSS) = 6;
  EXPECT_TRUE(breaker_step_keeps(true, breaker_columns(kept, kSS), kBr, 0.005, 1e6, 1));

  // Another subsystem's columns are taken for it.
  g_solve.IORV(kBr, 1) = 13;
  EXPECT_FALSE(breaker_step_keeps(true, breaker_columns(kept, 1), kBr, 0.005, 1e6, 1));

  // With the resistances not allocated, no step is passed over.
  g_branch.BRANCH_R = RtArray<f64>{};
  const BreakerColumns& none = breaker_columns(kept, kSS);
  EXPECT_EQ(none.r, nullptr);
  EXPECT_FALSE(breaker_step_keeps(true, none, kBr, 0.005, 1e6, 1));
}

TEST(BreakerKeeps, AGroupIsPassedOverOnlyWhenEachOfItsBreakersKeeps) {
  // Three closed breakers on branches 4, 5, 6 with one command; one of them
  // at a time holds a fraction of a switching in the step.
  for (int odd = 0; odd <= 3; ++odd) {
    SCOPED_TRACE(testing::Message() << "breaker " << odd << " switching (0: none)");
    tn::setup();
    tn::step(0);
    const int32 br[3] = {4, 5, 6};
    for (int32 b : br) BREAKER_ENT(kSS, b, 0.0001, 1e8, 0.0, 0, 1);
    tn::step(2);
    if (odd > 0) g_solve.SwFraction(br[odd - 1], kSS) = 0.5;
    BreakerColumns kept;
    const bool keeps = breaker_steps_keep(true, breaker_columns(kept, kSS), br, 3, 0.0001, 1e8, 1);
    EXPECT_EQ(keeps, odd == 0);
    const std::vector<std::uint64_t> before = branch_words();
    for (int32 b : br) BREAKER_ENT(kSS, b, 0.0001, 1e8, 0.0, 0, 1);
    EXPECT_EQ(branch_words() == before, odd == 0);
  }
}
