// Currents of ideal branches from Kirchhoff's current law at their nodes.
#include <gtest/gtest.h>

#include <vector>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

struct Ideal {
  int32 from, to;
};

// Subsystem 1 with the given ideal branches, all nodes at voltage v,
// injections into nodes (RhsCurrent) and Norton conductances to ground.
std::vector<int32> ideal_case(const std::vector<Ideal>& br, const std::vector<f64>& rhs, const std::vector<f64>& ng,
                              f64 v) {
  net_allocate(4, 1, 6);
  std::vector<int32> ids;
  for (const Ideal& b : br) {
    const int32 id = add_branch(1, b.from, b.to);
    g_branch.IDEALBR(id, 1) = kTrue;
    ids.push_back(id);
  }
  g_nodes.IdealSubsystem(1) = kTrue;
  for (std::size_t n = 0; n < rhs.size(); ++n) g_nodes.RhsCurrent(static_cast<int32>(n + 1)) = rhs[n];
  for (std::size_t n = 0; n < ng.size(); ++n) g_nodes.NortonG(static_cast<int32>(n + 1), 1) = ng[n];
  for (int32 n = 1; n <= 4; ++n) g_solvec.SolVoltage(n) = v;
  return ids;
}

void all_currents() {
  f64 scratch = 0;
  IDLCUR(1, 1.0, 0, scratch, true, false);
}

}  // namespace

TEST(IdealLoops, RadialGroupFromTheLeavesInward) {
  // 5 A into node 1, through ideal 1-2 and 2-3, out of node 3 through 1 S at 5 kV.
  const auto b = ideal_case({{1, 2}, {2, 3}}, {5.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 5.0);
  all_currents();
  EXPECT_NEAR(g_branch.CBR(b[0], 1), 5.0, 1e-12);
  EXPECT_NEAR(g_branch.CBR(b[1], 1), 5.0, 1e-12);
}

TEST(IdealLoops, GroundedFromEndIsTestedAtItsToEnd) {
  // 2 A into node 1 return to ground through the ideal branch 0 -> 1.
  const auto b = ideal_case({{0, 1}}, {2.0}, {}, 0.0);
  all_currents();
  EXPECT_NEAR(g_branch.CBR(b[0], 1), -2.0, 1e-12);
}

TEST(IdealLoops, ParallelPairNeedsOneRelaxation) {
  const auto b = ideal_case({{1, 2}, {1, 2}}, {3.0, 0.0}, {0.0, 1.0}, 3.0);
  all_currents();
  EXPECT_NEAR(g_branch.CBR(b[0], 1) + g_branch.CBR(b[1], 1), 3.0, 1e-12);
  EXPECT_TRUE(std::fabs(g_branch.CBR(b[0], 1)) < 1e-12 || std::fabs(g_branch.CBR(b[1], 1)) < 1e-12);
}

TEST(IdealLoops, SingleBranchRequestLeavesCurrentsAlone) {
  const auto b = ideal_case({{1, 2}, {2, 3}}, {5.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 5.0);
  g_branch.CBR(b[1], 1) = 7.0;
  f64 cur = 0;
  IDLCUR(1, 1.0, b[1], cur, false, false);
  EXPECT_NEAR(cur, 5.0, 1e-12);
  EXPECT_DOUBLE_EQ(g_branch.CBR(b[1], 1), 7.0);
  g_nodes.IdealSubsystem(1) = kFalse;
  cur = -1;
  IDLCUR(1, 1.0, b[1], cur, false, false);
  EXPECT_DOUBLE_EQ(cur, -1.0) << "not written without ideal branches";
}

TEST(IdealLoops, LoopsThatCannotBeResolvedEndTheRun) {
  {
    ideal_case({{1, 2}, {2, 3}, {3, 1}}, {1.0}, {}, 1.0);
    ConsoleCapture cap;
    EXPECT_THROW(all_currents(), RunAbort);
    EXPECT_NE(cap.text.find("Ideal loop processing is incomplete"), std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find("IDLCUR"), std::string::npos);
  }
  ideal_case({{1, 2}, {1, 2}, {3, 4}, {3, 4}}, {1.0}, {}, 1.0);
  ConsoleCapture cap;
  EXPECT_THROW(all_currents(), RunAbort);
  EXPECT_NE(cap.text.find("More than 1 loops entirely "), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("consisting of ideal branches. "), std::string::npos);
  EXPECT_NE(cap.text.find(" in subsystem 1."), std::string::npos);
}

TEST(IdealLoops, NodeSumCountsEveryOtherCurrentAtTheNode) {
  // Node 1 (4 kV): 5 A injected, 0.1 S Norton to ground, 0.5 S constant
  // conductance to node 3 (2 kV) and a closed switch of 0.25 S to ground.
  // By Kirchhoff the ideal branch 1 -> 2 carries 5 - 0.4 - 1 - 1 = 2.6 A.
  const auto b = ideal_case({{1, 2}}, {5.0}, {0.1}, 4.0);
  const int32 sw = add_branch(1, 1, 0, true);
  g_branch.GEQ(sw, 1) = 0.25;
  g_nodes.BusCount(1) = 3;
  g_solvec.SolVoltage(3) = 2.0;
  g_ssmat.GM(1, 1, 1) = 0.5;  // total constant conductance of node 1
  g_ssmat.GM(1, 3, 1) = 0.5;
  g_ssmat.GM(3, 1, 1) = 0.5;
  g_branch.CBR(b[0], 1) = 1.0;
  g_branch.CCBR(b[0], 1) = 3.0;
  g_branch.CCBRD(b[0], 1) = 1.0;
  f64 scratch = 0;
  IDLCUR(1, 0.4, 0, scratch, false, false);
  EXPECT_NEAR(g_solvec.SolBranchCur(b[0]), 2.6, 1e-12);
  // Moved 40 % of the way to the reached instant.
  EXPECT_NEAR(g_branch.CBR(b[0], 1), 1.0 + 0.4 * 1.6, 1e-12);
  EXPECT_NEAR(g_branch.CCBR(b[0], 1), 1.0 + 0.4 * 2.0, 1e-12);
  // A re-solution at the instant leaves the history source alone.
  g_branch.CCBR(b[0], 1) = 3.0;
  IDLCUR(1, 0.4, 0, scratch, false, true);
  EXPECT_EQ(g_branch.CCBR(b[0], 1), 3.0);
}

TEST(IdealLoops, BranchWithBothEndsAtGroundCarriesNothing) {
  const auto b = ideal_case({{0, 0}, {1, 0}}, {2.0}, {}, 0.0);
  g_branch.CBR(b[0], 1) = 5.0;
  all_currents();
  EXPECT_EQ(g_branch.CBR(b[0], 1), 0.0);
  EXPECT_NEAR(g_branch.CBR(b[1], 1), 2.0, 1e-12);
}

}  // namespace korva::test
