// End of a time step: every branch's previous-step values take the present
// ones, except the source voltage of a branch driven by an AC record, which
// keeps its own.
#include <gtest/gtest.h>

#include "components/branch_setup.hpp"
#include "components/source_records.hpp"
#include "net_fixture.hpp"

namespace korva::test {
namespace {

TEST(StepEnd, PreviousValuesAfterQuietSteps) {
  net_allocate(3, 1, 8);
  // A source behind 1 ohm at node 1, an R-L section to node 2, a capacitor
  // and a deferred inductor to ground at node 2, and a resistor to ground at
  // node 1 that an AC record drives (its EBR is not a series source).
  const int32 src = add_branch(1, 1, 0);
  BR_RLC_SET(src, 1, true, false, false, 1.0, 0.0, 0.0);
  g_branch.SOURCE(src, 1) = kTrue;
  g_branch.EBR(src, 1) = 10.0;
  g_branch.EBRD(src, 1) = 4.0;
  const int32 rl = add_branch(1, 1, 2);
  BR_RLC_SET(rl, 1, true, true, false, 0.1, 1e-3, 0.0);
  const int32 cap = add_branch(1, 2, 0);
  BR_RLC_SET(cap, 1, false, false, true, 0.0, 0.0, 1.0);
  const int32 def = add_branch(1, 2, 0);
  BR_RLC_SET(def, 1, true, true, false, 5.0, 2e-3, 0.0);
  g_branch.DEFRDBR(def, 1) = kTrue;
  const int32 rec = add_branch(1, 1, 0);
  BR_RLC_SET(rec, 1, true, false, false, 100.0, 0.0, 0.0);
  g_stor.STORI(7) = kSourceRecordAC;
  g_branch.THISBR(rec, 1) = 7;
  g_branch.EBR(rec, 1) = 7.0;
  g_branch.EBRD(rec, 1) = 3.0;
  start_solution(false);

  for (int32 k = 0; k <= 3; ++k) {
    // The deferred branch's history term comes from its model, between steps.
    g_branch.CCBR(def, 1) = 0.25 * k;
    g_branch.GEQ(def, 1) = g_branch.GEQD(def, 1);
    run_step(k);
    SCOPED_TRACE(k);
    for (int32 br = 1; br <= g_solve.BranchCount(1); ++br) {
      EXPECT_EQ(g_branch.CCBRD(br, 1), g_branch.CCBR(br, 1)) << "branch " << br;
      EXPECT_EQ(g_branch.GEQD(br, 1), g_branch.GEQ(br, 1)) << "branch " << br;
      if (br != rec) {
        EXPECT_EQ(g_branch.EBRD(br, 1), g_branch.EBR(br, 1)) << "branch " << br;
      }
    }
    EXPECT_EQ(g_branch.EBRD(rec, 1), 3.0);
    EXPECT_EQ(g_branch.CCBR(def, 1), 0.25 * k);
    EXPECT_EQ(g_netctl.CurCompRec, 7);
  }
  // The steps moved the network: the history terms are not all zero.
  EXPECT_NE(g_branch.CCBR(rl, 1), 0.0);
  EXPECT_NE(g_branch.CCBR(cap, 1), 0.0);
}

// The step's switch scan marks the switches whose conductance differs from
// the previous step's by more than 1e-10 of it; equal values (a zero of
// either sign included) and smaller differences leave the mark clear.
TEST(StepStart, SwitchesMarkedChangedByTheirConductance) {
  struct Case {
    f64 previous, present;
    bool changed;
  };
  const Case cases[] = {{2.0, 2.0, false},        {0.0, -0.0, false},  {-0.0, 0.0, false}, {1.0, 1.0 + 1e-12, false},
                        {1.0, 1.001, true},       {0.0, 1e-300, true}, {1e6, 1e-6, true}};
  constexpr int32 n = static_cast<int32>(sizeof cases / sizeof cases[0]);
  net_allocate(2, 1, n + 1);
  const int32 src = add_branch(1, 1, 0);
  BR_RLC_SET(src, 1, true, false, false, 1.0, 0.0, 0.0);
  g_branch.SOURCE(src, 1) = kTrue;
  g_branch.EBR(src, 1) = 1.0;
  g_branch.EBRD(src, 1) = 1.0;
  int32 first = 0;
  for (const Case& c : cases) {
    const int32 br = add_branch(1, 1, 0, true);
    if (first == 0) first = br;
    g_branch.GEQD(br, 1) = c.previous;
    g_branch.GEQ(br, 1) = c.present;
  }
  start_solution(false);
  run_step(1);
  for (int32 k = 0; k < n; ++k)
    EXPECT_EQ(is_true(g_branch.BrChanged(first + k)), cases[k].changed)
        << cases[k].previous << " to " << cases[k].present;
}

}  // namespace
}  // namespace korva::test
