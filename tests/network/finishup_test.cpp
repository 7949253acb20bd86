// End of a time step: every branch's previous-step values take the present
// ones, except the source voltage of a branch driven by an AC record, which
// keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// Subsystem 1 of room for nb branches, with its first: a 1 V source behind
// 1 ohm from node 1 to ground.
void switch_scan_case(int32 nb) {
  net_allocate(2, 1, nb);
  const int32 src = add_branch(1, 1, 0);
  BR_RLC_SET(src, 1, true, false, false, 1.0, 0.0, 0.0);
  g_branch.SOURCE(src, 1) = kTrue;
  g_branch.EBR(src, 1) = 1.0;
  g_branch.EBRD(src, 1) = 1.0;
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
  switch_scan_case(n + 1);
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

// The scan after a step where no switch's type or conductance moved takes
// the switches it enabled the step before without visiting the list; every
// change between steps must still reach it. Forty switches in runs between
// plain resistors (the scan's words of four branches, in its runs of four
// words and in the words after them, and a tail of switches beyond the
// last whole word), with interpolation, so that the
// types that test their switching are enabled. Between steps the script
// changes one type or conductance (of a switch, or of a resistor, which
// the scan does not read) or nothing; after each step the enable marks, the
// started counts and the changed marks are those of the types and
// conductances as the test set them. No switch meets its threshold (it is
// beyond any current or voltage of the case, or an instant beyond the run),
// so nothing but the scan writes them.
TEST(StepStart, SwitchScanFollowsEveryChangeOfTypeOrConductance) {
  constexpr int32 kBranches = 62;
  switch_scan_case(kBranches + 1);
  g_solve.SsInterpolate(1) = kTrue;
  // Types that never switch here, each with the threshold that keeps it so.
  const int32 types[] = {0, 6, 3, -6, 13, 2, 0, 8, -13, 6, 0, 3};
  std::vector<int32> switches, resistors;
  for (int32 k = 2; k <= kBranches; ++k) {
    const bool sw = k % 5 != 0 && k % 7 != 0 && k != 3;
    const int32 br = add_branch(1, 1, 0, sw);
    if (!sw) {
      BR_RLC_SET(br, 1, true, false, false, 100.0 + k, 0.0, 0.0);
      resistors.push_back(br);
      continue;
    }
    const int32 t = types[switches.size() % (sizeof types / sizeof types[0])];
    g_solve.IORV(br, 1) = t;
    g_branch.SwThreshold(br, 1) = t < 0 ? -1e9 : 1e9;
    g_branch.GEQ(br, 1) = 1e-3 * static_cast<f64>(br);
    g_branch.GEQD(br, 1) = g_branch.GEQ(br, 1);
    switches.push_back(br);
  }
  ASSERT_GE(switches.size(), 40u);
  const int32 first = switches.front(), last = switches.back(), mid = switches[17];
  const int32 wire = resistors[3];
  start_solution(false);

  struct Change {
    enum What { kNothing, kType, kConductance } what;
    int32 br;
    f64 value;
  };
  const Change script[] = {
      {Change::kNothing, 0, 0},          {Change::kNothing, 0, 0},           {Change::kType, mid, 3},
      {Change::kNothing, 0, 0},          {Change::kType, mid, 6},            {Change::kConductance, first, 2.5},
      {Change::kNothing, 0, 0},          {Change::kType, last, 13},          {Change::kNothing, 0, 0},
      {Change::kType, last, 0},          {Change::kConductance, last, 7.0},  {Change::kNothing, 0, 0},
      {Change::kType, first, -13},       {Change::kType, first, 0},          {Change::kConductance, mid, -0.0},
      {Change::kConductance, mid, 0.0},  {Change::kConductance, wire, 3.0},  {Change::kType, wire, 3},
      {Change::kNothing, 0, 0},          {Change::kConductance, mid, 1e-12}, {Change::kType, switches[38], 2},
      {Change::kNothing, 0, 0},          {Change::kType, switches[39], -6},  {Change::kNothing, 0, 0},
      {Change::kConductance, switches[33], 4.0}, {Change::kNothing, 0, 0},   {Change::kType, switches[34], 13},
      {Change::kNothing, 0, 0},          {Change::kConductance, switches[39], 0.5}, {Change::kNothing, 0, 0},
      {Change::kType, switches[12], 3},  {Change::kNothing, 0, 0},           {Change::kConductance, switches[25], 9.0},
      {Change::kNothing, 0, 0},
  };
  constexpr int32 kUntouched = 77;
  int32 step = 0;
  for (const Change& c : script) {
    std::vector<f64> before(static_cast<std::size_t>(kBranches + 1));
    for (int32 br = 1; br <= kBranches; ++br) before[static_cast<std::size_t>(br)] = g_branch.GEQ(br, 1);
    if (c.what == Change::kType) {
      g_solve.IORV(c.br, 1) = static_cast<int32>(c.value);
      g_branch.SwThreshold(c.br, 1) = c.value < 0 ? -1e9 : 1e9;
    } else if (c.what == Change::kConductance) {
      g_branch.GEQ(c.br, 1) = c.value;
    }
    for (const int32 br : switches) g_taps.SwStepCount(br) = kUntouched;
    run_step(step);
    SCOPED_TRACE("step " + std::to_string(step));
    for (const int32 br : switches) {
      const int32 t = g_solve.IORV(br, 1);
      const bool enabled = t != 0 && t != 6 && t != -6;
      EXPECT_EQ(is_true(g_taps.SwEnable(br)), enabled) << "switch " << br;
      EXPECT_EQ(g_taps.SwStepCount(br), enabled ? 10 : kUntouched) << "switch " << br;
      const f64 was = before[static_cast<std::size_t>(br)], now = g_branch.GEQ(br, 1);
      const bool changed = step > 0 && was != now && std::fabs(was - now) > 1e-10 * std::fabs(was);
      EXPECT_EQ(is_true(g_branch.BrChanged(br)), changed) << "switch " << br;
      EXPECT_EQ(g_solve.SwFraction(br, 1), 1.5) << "switch " << br;
    }
    for (const int32 br : resistors) EXPECT_FALSE(is_true(g_branch.BrChanged(br))) << "resistor " << br;
    ++step;
  }
}

}  // namespace
}  // namespace korva::test
