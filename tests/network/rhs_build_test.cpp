// The current injections of a regular step (RHS_BUILD): each node takes its
// extrapolated line current less its history current, and only the deferred
// branches (their history current) and the sources (their voltage times
// their conductance) inject besides, wherever they lie among the branches.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

// Branches 1..count of subsystem 1 from node `from` to node `to`, each with
// a history current (1024) and a source voltage (2048, conductance 1) that
// would inject if the branch were taken.
void branches_that_would_inject(int32 count, int32 from, int32 to) {
  for (int32 br = 1; br <= count; ++br) {
    g_branch.IEF(br, 1) = from;
    g_branch.IET(br, 1) = to;
    g_branch.CCBR(br, 1) = 1024.0;
    g_branch.EBR(br, 1) = 2048.0;
    g_branch.GEQ(br, 1) = 1.0;
  }
}

TEST(RegularStepInjections, OnlyDeferredBranchesAndSourcesInjectWhereverTheyLie) {
  constexpr int32 nodes = 18, branches = 100;  // 100: three whole blocks of 32 and four more
  net_allocate(nodes, 1, branches);
  g_nodes.BusCount(1) = nodes;
  g_solve.BranchCount(1) = branches;
  for (int32 n = 1; n <= nodes; ++n) {
    g_nodes.NodeLineCur(n, 1) = 2.0 * n;
    g_solve.NodeLineCurPrev(n, 1) = n;
    g_nodes.NodeHistCur(n, 1) = 0.25;
  }
  // Every branch, from node 17 to node 18, holds values that would inject
  // if it were taken.
  branches_that_would_inject(branches, 17, 18);
  // The branches that inject, each from ground into a node of its own: at
  // the ends of the blocks, inside them and in the last part.
  struct Injecting {
    int32 br;
    bool deferred, source;
  };
  const Injecting injecting[] = {{1, false, true},  {31, true, false}, {32, true, true},  {33, false, true},
                                 {64, true, false}, {65, false, true}, {90, true, true},  {96, false, true},
                                 {97, true, false}, {100, false, true}};
  int32 node = 0;
  for (const Injecting& i : injecting) {
    ++node;
    g_branch.IEF(i.br, 1) = 0;
    g_branch.IET(i.br, 1) = node;
    g_branch.DEFRDBR(i.br, 1) = to_logical(i.deferred);
    g_branch.SOURCE(i.br, 1) = to_logical(i.source);
    g_branch.CCBR(i.br, 1) = node;
    g_branch.EBR(i.br, 1) = 0.5 * node;
    g_branch.GEQ(i.br, 1) = 4.0;
  }
  RHS_BUILD(1, 0.5, false, false, false);
  node = 0;
  for (const Injecting& i : injecting) {
    ++node;
    const f64 h = (i.deferred ? node : 0.0) + (i.source ? 2.0 * node : 0.0);
    EXPECT_EQ(g_nodes.RhsCurrent(node), 2.5 * node - 0.25 + h) << "branch " << i.br;
  }
  for (int32 n = node + 1; n <= nodes; ++n) EXPECT_EQ(g_nodes.RhsCurrent(n), 2.5 * n - 0.25) << "node " << n;
}

// A branch that is both deferred and a source, from ground into node 1, in
// each kind of solution: its history current and its voltage are taken as
// they are (the changed or the previous value at the start instant),
// interpolated at a reached instant, extrapolated in a regular sub-step.
// The record of the last branch is the one being served afterwards.
TEST(RegularStepInjections, EachKindOfSolutionTakesItsOwnValues) {
  struct Case {
    const char* what;
    bool start, instant, interpolated, changed;
    f64 rhs;  // CCBR 8, CCBRD 4, EBR 2, EBRD 1, GEQ 4, A = 0.25
  };
  const Case cases[] = {
      {"start, changed", true, false, false, true, 8.0 + 2.0 * 4.0},
      {"start, unchanged", true, false, false, false, 4.0 + 1.0 * 4.0},
      {"instant, interpolated", false, true, true, false, 5.0 + 1.25 * 4.0},
      {"instant", false, true, false, false, 4.0 + 1.0 * 4.0},
      {"regular, interpolated", false, false, true, false, 9.0 + 2.25 * 4.0},
      {"regular", false, false, false, false, 8.0 + 2.0 * 4.0},
  };
  for (const Case& c : cases) {
    net_allocate(2, 1, 3);
    g_nodes.BusCount(1) = 2;
    g_solve.BranchCount(1) = 3;
    g_branch.IET(2, 1) = 1;
    g_branch.DEFRDBR(2, 1) = kTrue;
    g_branch.SOURCE(2, 1) = kTrue;
    g_branch.CCBR(2, 1) = 8.0;
    g_branch.CCBRD(2, 1) = 4.0;
    g_branch.EBR(2, 1) = 2.0;
    g_branch.EBRD(2, 1) = 1.0;
    g_branch.GEQ(2, 1) = 4.0;
    g_branch.BrChanged(2) = to_logical(c.changed);
    g_branch.THISBR(3, 1) = 7;
    RHS_BUILD(1, 0.25, c.interpolated, c.instant, c.start);
    EXPECT_EQ(g_nodes.RhsCurrent(1), c.rhs) << c.what;
    EXPECT_EQ(g_nodes.RhsCurrent(2), 0.0) << c.what;
    EXPECT_EQ(g_netctl.CurCompRec, 7) << c.what;
  }
}

// The vector is shared by the subsystems: after a larger subsystem's, the
// entries beyond a smaller one's nodes are zero again, in every later call.
TEST(RegularStepInjections, EntriesBeyondASmallerSubsystemAreCleared) {
  net_allocate(6, 2, 1);
  g_nodes.BusCount(1) = 6;
  g_nodes.BusCount(2) = 3;
  for (int32 n = 1; n <= 6; ++n) g_nodes.NodeLineCur(n, 1) = n;
  for (int32 step = 1; step <= 2; ++step) {
    RHS_BUILD(1, 0.0, false, false, false);
    for (int32 n = 1; n <= 6; ++n) EXPECT_EQ(g_nodes.RhsCurrent(n), n) << "step " << step;
    for (int32 pass = 1; pass <= 2; ++pass) {
      RHS_BUILD(2, 0.0, false, false, false);
      for (int32 n = 1; n <= 6; ++n) EXPECT_EQ(g_nodes.RhsCurrent(n), 0.0) << "step " << step << ", node " << n;
    }
  }
}

// A case without lines leaves the line injections out of a regular step
// (the node takes 0 - its history current, bit for bit what the whole
// formula gives for zero injections) and its step end copies none; a
// subsystem whose line columns hold other values in the run's first step
// (as after a snapshot's restore) takes them in every step.
TEST(RegularStepInjections, LineInjectionsLeftOutOnlyWhereZeroForTheRun) {
  struct Case {
    const char* what;
    f64 lc2, lcp2;  // node 2's injections in the first step
  };
  const Case cases[] = {{"zero", 0.0, 0.0}, {"restored present", 3.0, 0.0}, {"restored previous", 0.0, 1.0}};
  const f64 hist[] = {0.0, -0.0, 0.25, -3.0};
  for (const Case& c : cases) {
    net_allocate(4, 1, 1);
    g_nodes.BusCount(1) = 4;
    for (int32 n = 1; n <= 4; ++n) g_nodes.NodeHistCur(n, 1) = hist[n - 1];
    g_nodes.NodeLineCur(2, 1) = c.lc2;
    g_solve.NodeLineCurPrev(2, 1) = c.lcp2;
    for (int32 step = 1; step <= 2; ++step) {
      g_run.FirstStep = step == 1;
      const f64 lc = g_nodes.NodeLineCur(2, 1), lcp = g_solve.NodeLineCurPrev(2, 1);
      RHS_BUILD(1, 0.5, false, false, false);
      for (int32 n = 1; n <= 4; ++n) {
        const f64 line = n == 2 ? lc + (lc - lcp) * 0.5 : 0.0;
        const f64 want = line - hist[n - 1];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(g_nodes.RhsCurrent(n)), std::bit_cast<std::uint64_t>(want))
            << c.what << ", step " << step << ", node " << n;
      }
      FINISHUP_SS(1);
      EXPECT_EQ(g_solve.NodeLineCurPrev(2, 1), c.lc2) << c.what << ", step " << step;
    }
  }
  g_run.FirstStep = false;
}

// Every branch count from 1 to 70 (fewer than a block of 32, whole blocks
// and the branches after them) with one injecting branch at each place: it
// injects once, into its own node, and no other branch does, although each
// holds values that would inject into node 2 if it were taken.
TEST(RegularStepInjections, EveryPlaceOfEveryBranchCountInjectsOnce) {
  for (int32 nb = 1; nb <= 70; ++nb) {
    net_allocate(2, 1, nb);
    g_nodes.BusCount(1) = 2;
    g_solve.BranchCount(1) = nb;
    branches_that_would_inject(nb, 0, 2);
    for (int32 at = 1; at <= nb; ++at) {
      const bool deferred = at % 3 != 1, source = at % 3 != 2;
      g_branch.IET(at, 1) = 1;
      g_branch.DEFRDBR(at, 1) = to_logical(deferred);
      g_branch.SOURCE(at, 1) = to_logical(source);
      RHS_BUILD(1, 0.5, false, false, false);
      const f64 h = (deferred ? 1024.0 : 0.0) + (source ? 2048.0 : 0.0);
      EXPECT_EQ(g_nodes.RhsCurrent(1), h) << nb << " branches, branch " << at;
      EXPECT_EQ(g_nodes.RhsCurrent(2), 0.0) << nb << " branches, branch " << at;
      g_branch.IET(at, 1) = 2;
      g_branch.DEFRDBR(at, 1) = kFalse;
      g_branch.SOURCE(at, 1) = kFalse;
    }
  }
}

// Every subsystem size from 1 to 13 nodes (whole words of four, the nodes
// after them, fewer nodes than a word), with and without line injections:
// each node takes its own value bit for bit, and the entries beyond the
// subsystem's nodes stay cleared although the history currents there are
// not zero.
TEST(RegularStepInjections, EveryNodeOfEverySizeTakesItsOwnValue) {
  constexpr int32 kAllocated = 16;
  for (const bool lines : {false, true}) {
    for (int32 nn = 1; nn <= 13; ++nn) {
      net_allocate(kAllocated, 1, 1);
      g_nodes.BusCount(1) = nn;
      for (int32 n = 1; n <= kAllocated; ++n) {
        g_nodes.NodeHistCur(n, 1) = n % 3 == 0 ? -0.0 : 0.125 * n - 1.0;
        g_nodes.NodeLineCur(n, 1) = lines ? 3.0 * n : 0.0;
        g_solve.NodeLineCurPrev(n, 1) = lines ? 1.0 + n : 0.0;
      }
      g_run.FirstStep = true;
      RHS_BUILD(1, 0.5, false, false, false);
      g_run.FirstStep = false;
      for (int32 n = 1; n <= kAllocated; ++n) {
        const f64 lc = g_nodes.NodeLineCur(n, 1), lcp = g_solve.NodeLineCurPrev(n, 1);
        const f64 want = n > nn ? 0.0 : lc + (lc - lcp) * 0.5 - g_nodes.NodeHistCur(n, 1);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(g_nodes.RhsCurrent(n)), std::bit_cast<std::uint64_t>(want))
            << (lines ? "lines" : "no lines") << ", " << nn << " nodes, node " << n;
      }
    }
  }
}

}  // namespace
}  // namespace korva::test
