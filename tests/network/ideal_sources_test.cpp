// Ideal voltage sources by node merging: the rows that the merging leaves in
// the working matrix, the loop test, and whole solutions of small networks
// with ideal sources checked against hand-solved values and the trapezoidal
// closed form, on the dense and the sparse path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"
#include "net_fixture.hpp"
#include "network/idlsrc_sctest.hpp"
#include "network/var_branch.hpp"

namespace korva::test {
namespace {

constexpr int32 kNodes = 7;

// Subsystem 1 with nodes 1..7 whose working matrix is full: T(i, i) = 10 + i,
// T(i, j) = -(0.1 i + 0.01 j) off the diagonal; every pattern entry is set.
// The listed ideal branches are the subsystem's only branches.
struct MatrixCase {
  std::vector<int32> br;
  RtArray<f64> T;
  RtArray<blogical> F;
  f64 old[kNodes + 1][kNodes + 1] = {};

  explicit MatrixCase(const std::vector<std::pair<int32, int32>>& ideal, bool klu = false) {
    net_allocate(kNodes, 1, 8);
    for (const auto& [f, t] : ideal) {
      const int32 b = add_branch(1, f, t);
      g_branch.IDEALBR(b, 1) = kTrue;
      br.push_back(b);
    }
    g_nodes.BusCount(1) = kNodes;
    g_nodes.IdealSubsystem(1) = kTrue;
    g_solve.UseKlu(1) = to_logical(klu);
    g_nodes.MXINV(1) = 1;
    SSV_TRIANG(1, T);
    SSV_FILL(1, F);
    for (int32 i = 1; i <= kNodes; ++i)
      for (int32 j = 1; j <= kNodes; ++j) {
        T(i, j) = i == j ? 10.0 + i : -(0.1 * i + 0.01 * j);
        F(i, j) = kByteTrue;
      }
  }
  void keep() {
    for (int32 i = 1; i <= kNodes; ++i)
      for (int32 j = 1; j <= kNodes; ++j) old[i][j] = T(i, j);
  }
  // Row m must read V(m) - V(r): 1 at m, -1 at r, zero elsewhere.
  void expect_merged_row(int32 m, int32 r) const {
    for (int32 j = 1; j <= kNodes; ++j)
      EXPECT_EQ(T(m, j), j == m ? 1.0 : j == r ? -1.0 : 0.0) << "row " << m << " column " << j;
    EXPECT_TRUE(is_true(g_taps.NodeMerged(m)));
  }
  // Row r must hold the sum of the listed original rows.
  void expect_sum_row(int32 r, const std::vector<int32>& rows) const {
    for (int32 j = 1; j <= kNodes; ++j) {
      f64 want = 0.0;
      for (int32 q : rows) want += old[q][j];
      EXPECT_NEAR(T(r, j), want, 1e-15) << "row " << r << " column " << j;
    }
  }
};

TEST(IdealSourceMerge, SingleFloatingSourceMergesTheRightEnd) {
  struct Case {
    const char* what;
    int32 from, to;
    bool isolate_to;  // the to-node has no conductance apart from the from-node
    int32 merged, partner, sign;
    bool flip;
  };
  const Case cases[] = {
      {"3 to 5: the lower end 3 joins 5", 3, 5, false, 3, 5, +1, false},
      {"5 to 3: still 3 joins 5", 5, 3, false, 3, 5, -1, true},
      {"3 to 5, 5 held only by 3: 5 joins 3", 3, 5, true, 5, 3, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatrixCase m({{c.from, c.to}});
    if (c.isolate_to) m.T(c.to, c.to) = -m.T(c.from, c.to);
    m.keep();
    IDLSRC(1);
    EXPECT_EQ(g_switch.IdlSrcFloatCount(1), 1);
    EXPECT_EQ(g_switch.IdlSrcCount(1), 1);
    EXPECT_EQ(g_switch.IdlSrcList(1, 1), c.sign * m.br[0]);
    EXPECT_EQ(is_true(g_branch.FLIPIDLBR(m.br[0], 1)), c.flip);
    m.expect_merged_row(c.merged, c.partner);
    m.expect_sum_row(c.partner, {c.merged, c.partner});
    m.expect_sum_row(1, {1});
    // Dense path: the merged row's pattern is its two entries only.
    for (int32 j = 1; j <= kNodes; ++j)
      EXPECT_EQ(m.F(c.merged, j) != 0, j == c.merged || j == c.partner) << j;
  }
}

TEST(IdealSourceMerge, ChainMergesIntoTheLastNode) {
  MatrixCase m({{2, 4}, {4, 6}});
  m.keep();
  IDLSRC(1);
  EXPECT_EQ(g_switch.IdlSrcList(1, 1), m.br[0]);
  EXPECT_EQ(g_switch.IdlSrcList(2, 1), m.br[1]);
  EXPECT_EQ(g_switch.IdlSrcNodes(2, 1), 4);
  EXPECT_EQ(g_switch.IdlSrcNodes(2, 2), 6);
  m.expect_merged_row(2, 4);
  m.expect_merged_row(4, 6);
  m.expect_sum_row(6, {2, 4, 6});
}

TEST(IdealSourceMerge, SparsePathKeepsThePatternOfMergedRows) {
  MatrixCase m({{3, 5}}, true);
  IDLSRC(1);
  for (int32 j = 1; j <= kNodes; ++j) EXPECT_NE(m.F(3, j), 0) << j;
  EXPECT_EQ(m.T(3, 1), 0.0);
  EXPECT_EQ(m.T(3, 3), 1.0);
}

TEST(IdealSourceMerge, GroundedSourcesFollowTheFloatingOnes) {
  // Branch order: 7 to ground, ground to 2, then 1 to 6.
  MatrixCase m({{7, 0}, {0, 2}, {1, 6}});
  m.keep();
  IDLSRC(1);
  EXPECT_EQ(g_switch.IdlSrcFloatCount(1), 1);
  EXPECT_EQ(g_switch.IdlSrcCount(1), 3);
  EXPECT_EQ(g_switch.IdlSrcList(1, 1), m.br[2]);
  EXPECT_EQ(g_switch.IdlSrcList(2, 1), m.br[0]);
  EXPECT_EQ(g_switch.IdlSrcList(3, 1), -m.br[1]);
  EXPECT_FALSE(is_true(g_branch.FLIPIDLBR(m.br[0], 1)));
  EXPECT_TRUE(is_true(g_branch.FLIPIDLBR(m.br[1], 1)));
  m.expect_merged_row(1, 6);
  m.expect_sum_row(6, {1, 6});
  for (int32 g : {7, 2})
    for (int32 j = 1; j <= kNodes; ++j) EXPECT_EQ(m.T(g, j), j == g ? 1.0 : 0.0) << g << "," << j;
  m.expect_sum_row(3, {3});
}

TEST(IdealSourceMerge, RowsBelowTheStartRowAreLeftAlone) {
  MatrixCase m({{1, 2}, {5, 6}});
  g_nodes.MXINV(1) = 4;
  g_branch.FLIPIDLBR(m.br[0], 1) = kTrue;  // kept from the pass that built rows 1..3
  m.keep();
  IDLSRC(1);
  EXPECT_EQ(g_switch.IdlSrcList(1, 1), -m.br[0]);
  m.expect_sum_row(1, {1});
  m.expect_sum_row(2, {2});
  m.expect_merged_row(5, 6);
}

TEST(IdealSourceMerge, BranchAcrossTheStartRowEndsTheRun) {
  MatrixCase m({{2, 5}});
  g_nodes.MXINV(1) = 4;  // IDL_NODES would have lowered it; IDLSRC alone must not go on
  ConsoleCapture cap;
  EXPECT_THROW(IDLSRC(1), RunAbort);
  EXPECT_NE(cap.text.find("Internal problem in IDLSRC processing"), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find(" branch 1 of subsystem 1"), std::string::npos) << cap.text;
}

TEST(IdealSourceLoops, LoopsAreSetAsideOrReported) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32, int32>> ideal;
    int32 source;  // index of the branch with a source voltage, -1 none
    int32 aside;   // list entry set aside
    const char* report;  // second message line, null when the run goes on
  };
  const Case cases[] = {
      {"parallel shorts 2-4", {{2, 4}, {2, 4}}, -1, 2, nullptr},
      {"parallel 2-4, first with a source", {{2, 4}, {2, 4}}, 0, 2, "4 and 2 of subsystem 1"},
      {"parallel 2-4, second with a source", {{2, 4}, {2, 4}}, 1, 2, "4 and 2 of subsystem 1"},
      {"two shorts 7 to ground", {{7, 0}, {7, 0}}, -1, 2, nullptr},
      {"7 to ground twice, second with a source", {{7, 0}, {7, 0}}, 1, 2, "0 and 7 of subsystem 1"},
      {"7 to ground twice, first with a source", {{7, 0}, {7, 0}}, 0, 2, "0 and 7 of subsystem 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatrixCase m(c.ideal);
    if (c.source >= 0) g_branch.SOURCE(m.br[static_cast<std::size_t>(c.source)], 1) = kTrue;
    ConsoleCapture cap;
    if (c.report == nullptr) {
      IDLSRC(1);
      EXPECT_EQ(g_switch.IdlSrcList(c.aside, 1), 0);
      EXPECT_NE(g_switch.IdlSrcList(1, 1), 0);
    } else {
      EXPECT_THROW(IDLSRC(1), RunAbort);
      EXPECT_NE(cap.text.find("Short circuited or parallel ideal voltage source between nodes "), std::string::npos)
          << cap.text;
      EXPECT_NE(cap.text.find(c.report), std::string::npos) << cap.text;
    }
  }
}

TEST(IdealSourceLoops, LoopTestOnlyReportsSourcesOnLoops) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32, int32>> ideal;
    std::vector<int32> sources;
    bool reported;
  };
  const Case cases[] = {
      {"a tree of sources", {{1, 2}, {2, 3}, {2, 0}, {3, 4}}, {0, 1, 2, 3}, false},
      {"a single source to ground", {{5, 0}}, {0}, false},
      {"a short loop with a source on a pendant", {{1, 2}, {2, 3}, {3, 1}, {3, 4}}, {3}, false},
      {"a loop through ground with a source on it", {{1, 0}, {1, 2}, {2, 0}}, {1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatrixCase m(c.ideal);
    for (int32 s : c.sources) g_branch.SOURCE(m.br[static_cast<std::size_t>(s)], 1) = kTrue;
    ConsoleCapture cap;
    if (c.reported) {
      EXPECT_THROW(SCTEST(1), RunAbort);
      EXPECT_NE(cap.text.find("Short circuited or parallel ideal voltage source"), std::string::npos) << cap.text;
    } else {
      EXPECT_NO_THROW(SCTEST(1));
      EXPECT_EQ(cap.text.find("Short circuited"), std::string::npos) << cap.text;
    }
  }
}

// ---- whole solutions

struct Net {
  std::vector<int32> ideal;  // the ideal branches in order
  int32 add_r(int32 f, int32 t, f64 R) {
    const int32 b = add_branch(1, f, t);
    BR_RLC_SET(b, 1, true, false, false, R, 0, 0);
    return b;
  }
  int32 add_l(int32 f, int32 t, f64 L) {
    const int32 b = add_branch(1, f, t);
    BR_RLC_SET(b, 1, false, true, false, 0, L, 0);
    return b;
  }
  // An ideal source: V(from) - V(to) + E = 0.
  int32 add_e(int32 f, int32 t, f64 E) {
    const int32 b = add_branch(1, f, t);
    g_branch.IDEALBR(b, 1) = kTrue;
    g_nodes.IdealSubsystem(1) = kTrue;
    g_branch.EBR(b, 1) = g_branch.EBRD(b, 1) = E;
    g_branch.SOURCE(b, 1) = to_logical(E != 0.0);
    ideal.push_back(b);
    return b;
  }
  static void start(bool sparse) { start_solution(sparse); }
};

struct DcCase {
  const char* what;
  void (*build)(Net&);
  std::vector<f64> volts;  // node voltages 1..n
  std::vector<f64> ideal_cur;  // currents of the ideal branches, from IEF to IET
};

TEST(IdealSourceSolution, ResistiveNetworksHoldTheirNodes) {
  const DcCase cases[] = {
      {"source from ground to node 1, divider 2 + 3 ohm",
       [](Net& n) {
         n.add_e(0, 1, 10.0);
         n.add_r(1, 2, 2.0);
         n.add_r(2, 0, 3.0);
       },
       {10.0, 6.0},
       {2.0}},
      {"floating source on a grounded one (merged node then grounded)",
       [](Net& n) {
         n.add_e(1, 2, 3.0);  // V2 = V1 + 3, node 1 joins node 2
         n.add_e(0, 1, 10.0);
         n.add_r(1, 0, 10.0);
         n.add_r(2, 0, 13.0);
       },
       {10.0, 13.0},
       {1.0, 2.0}},
      {"chain of two floating sources ending in a grounded one",
       [](Net& n) {
         n.add_r(1, 0, 4.0);
         n.add_r(1, 2, 4.0);
         n.add_e(2, 3, 2.0);  // V2 = V3 - 2
         n.add_e(3, 4, 1.0);  // V3 = V4 - 1
         n.add_e(4, 0, 5.0);  // V4 = -5
         n.add_r(3, 0, 6.0);
         n.add_r(4, 0, 5.0);
       },
       {-4.0, -8.0, -6.0, -5.0},
       {1.0, 2.0, 3.0}},
      {"a later source whose to-node is the node just merged (offset raised)",
       [](Net& n) {
         n.add_e(2, 3, 2.0);  // V2 = V3 - 2: node 2 joins node 3
         n.add_e(1, 2, 1.0);  // V1 = V2 - 1: node 1 joins 2, now 3
         n.add_e(0, 3, 6.0);  // V3 = 6
         n.add_r(1, 0, 1.0);
         n.add_r(2, 0, 2.0);
         n.add_r(3, 0, 3.0);
       },
       {3.0, 4.0, 6.0},
       {-5.0, -3.0, 7.0}},
      {"to-node held only through the from-node (it is the merged one)",
       [](Net& n) {
         n.add_r(1, 0, 5.0);
         n.add_e(1, 2, 4.0);  // V2 = V1 + 4
         n.add_r(1, 2, 2.0);
         g_nodes.NortonI(2, 1) = 1.0;
       },
       {5.0, 9.0},
       {1.0}},
  };
  for (const bool sparse : {false, true})
    for (const DcCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sparse ? " (sparse)" : " (dense)"));
      net_allocate(4, 1, 8);
      Net n;
      c.build(n);
      Net::start(sparse);
      for (int32 k = 0; k < 3; ++k) {
        run_step(k);
        for (std::size_t j = 0; j < c.volts.size(); ++j)
          EXPECT_NEAR(g_nodes.NodeVoltage(static_cast<int32>(j + 1), 1), c.volts[j], 1e-12)
              << "step " << k << " node " << j + 1;
        for (std::size_t j = 0; j < c.ideal_cur.size(); ++j)
          EXPECT_NEAR(g_branch.CBR(n.ideal[j], 1), c.ideal_cur[j], 1e-12) << "step " << k << " ideal branch " << j + 1;
      }
    }
}

TEST(IdealSourceSolution, RlBehindAnIdealSourceFollowsTheTrapezoidalClosedForm) {
  // Ideal 10 V at node 1, 2 ohm to node 2, 5 mH to ground. With the source
  // on from step 0 and nothing flowing before, the trapezoidal recurrence
  // i(n)(1 + a) = i(n-1)(1 - a) + 2 g E (n >= 1), i(0)(1 + a) = g E, with
  // g = h / 2L and a = g R, has the closed form
  // i(n) = E/R (1 - rho^n / (1 + a)), rho = (1 - a) / (1 + a).
  const f64 E = 10.0, R = 2.0, L = 5e-3, h = 50e-6;
  const f64 g = h / (2 * L), a = g * R, rho = (1 - a) / (1 + a);
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "sparse" : "dense");
    net_allocate(2, 1, 4);
    Net n;
    const int32 be = n.add_e(0, 1, E);
    const int32 br = n.add_r(1, 2, R);
    const int32 bl = n.add_l(2, 0, L);
    Net::start(sparse);
    for (int32 k = 0; k < 400; ++k) {
      run_step(k);
      const f64 i = E / R * (1 - std::pow(rho, k) / (1 + a));
      ASSERT_NEAR(g_nodes.NodeVoltage(1, 1), E, 1e-12) << "step " << k;
      EXPECT_NEAR(g_branch.CBR(bl, 1), i, 1e-12) << "step " << k;
      EXPECT_NEAR(g_branch.CBR(br, 1), i, 1e-12) << "step " << k;
      EXPECT_NEAR(g_branch.CBR(be, 1), i, 1e-12) << "step " << k;
      EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), E - R * i, 1e-11) << "step " << k;
    }
  }
}

TEST(IdealSourceSolution, IdealSwitchChangesTheMergesDuringTheRun) {
  // Ideal 10 V at node 3, 1 ohm from 3 to node 1, 10 ohm from 1 to ground,
  // an ideal switch (ON resistance 0, OFF 1e12 ohm) from 1 to 2, then
  // 2 ohm from 2 to 4 and 3 ohm from 4 to ground. Closing the switch merges
  // node 1 into node 2, whose equation then couples to node 3: the sparse
  // factorisation must follow the new pattern, and again after reopening.
  const f64 Vc = 10.0 / 1.3;  // closed: (10 - V) / 1 = V / 10 + V / 5
  const f64 Vo = 10.0 * 10.0 / 11.0;
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "sparse" : "dense");
    net_allocate(4, 1, 8);
    Net n;
    n.add_e(0, 3, 10.0);
    n.add_r(3, 1, 1.0);
    n.add_r(1, 0, 10.0);
    const int32 sw = add_branch(1, 1, 2, true);
    n.add_r(2, 4, 2.0);
    n.add_r(4, 0, 3.0);
    SWBR_INIT(1, sw, 0.0, 1e12, 0.0, 0.0, "SW");
    Net::start(sparse);
    for (int32 k = 0; k < 9; ++k) {
      const bool closed = k >= 3 && k < 6;
      if (k == 3) SWBR_CLOSE(1, sw, 0, 0.0);
      if (k == 6) SWBR_OPEN(1, sw, 0, 0.0);
      run_step(k);
      EXPECT_NEAR(g_nodes.NodeVoltage(3, 1), 10.0, 1e-12) << k;
      if (closed) {
        EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), Vc, 1e-12) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), Vc, 1e-12) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(4, 1), Vc * 0.6, 1e-12) << k;
        EXPECT_NEAR(g_branch.CBR(sw, 1), Vc / 5.0, 1e-12) << k;
      } else {
        // 1e-12 S across the open switch leaves well under 1e-9 V at node 2.
        EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), Vo, 1e-9) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), 0.0, 1e-9) << k;
      }
    }
    if (sparse) {
      EXPECT_GE(sparse_analysis_count(1), 2) << "the merged pattern needs an analysis of its own";
    }
  }
}

TEST(IdealSourceSolution, BranchTurnedIdealByItsModelJoinsTheMerges) {
  // Node 1 is held by an ideal 10 V source, or fed by 10 A parallel 1 S (the
  // subsystem then has no ideal branch until the model makes one); 2 + 3 ohm
  // from 1 over node 4 to ground; a branch from 1 to 2 whose resistance a
  // model sets (5 ohm, then 0 for steps 3 to 5, when it becomes ideal); then
  // 5 + 5 ohm from 2 over node 3 to ground. The ideal branch merges node 1
  // into node 2, whose equation then couples to node 4: the matrix pattern
  // changes during the run.
  for (const bool held : {true, false})
    for (const bool sparse : {false, true}) {
      SCOPED_TRACE(std::string(held ? "ideal source" : "Norton source") + (sparse ? ", sparse" : ", dense"));
      net_allocate(4, 1, 8);
      Net n;
      if (held) {
        n.add_e(0, 1, 10.0);
      } else {
        g_nodes.NortonI(1, 1) = 10.0;
        g_nodes.NortonG(1, 1) = 1.0;
      }
      n.add_r(1, 4, 2.0);
      n.add_r(4, 0, 3.0);
      const int32 bv = add_branch(1, 1, 2, true);
      n.add_r(2, 3, 5.0);
      n.add_r(3, 0, 5.0);
      auto model = [bv](int32 k) {
        g_ptrs = StoragePointers{};
        g_run.ReadDataPass = k == 0;
        VAR_RLC_BR(0, 1, bv, 0, k >= 3 && k < 6 ? 0.0 : 5.0, 0.0);
      };
      model(0);
      Net::start(sparse);
      for (int32 k = 0; k < 9; ++k) {
        if (k > 0) model(k);
        run_step(k);
        const bool ideal = k >= 3 && k < 6;
        EXPECT_EQ(is_true(g_branch.IDEALBR(bv, 1)), ideal) << k;
        const f64 Gload = 0.2 + (ideal ? 0.1 : 1.0 / 15.0);
        const f64 V1 = held ? 10.0 : 10.0 / (1.0 + Gload);
        const f64 V2 = ideal ? V1 : V1 * 10.0 / 15.0;
        EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), V1, 1e-12) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), V2, 1e-12) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(3, 1), V2 / 2.0, 1e-12) << k;
        EXPECT_NEAR(g_nodes.NodeVoltage(4, 1), V1 * 0.6, 1e-12) << k;
        EXPECT_NEAR(g_branch.CBR(bv, 1), V2 / 10.0, 1e-12) << k;
      }
      if (sparse) {
        EXPECT_GE(sparse_analysis_count(1), 2) << "the merged pattern needs an analysis of its own";
      }
    }
}

TEST(IdealSourceSolution, LoopBelowTheStartRowKeepsItsRightHandSide) {
  // 1 A into node 1; ideal shorts with a loop joining node 1 to node n (two in
  // parallel from 1 to 2, or 1-2 followed by two in parallel from 2 to 3,
  // whose closing branch reads 3-3 only after both merges); 2 ohm from n to
  // ground; 1 ohm from n to node n + 1, and a switch (1 ohm ON, 1e6 OFF) from
  // there to ground that closes at step 2. The change starts the rebuild at
  // row n + 1: the rows of the loop with their merges (and the set-aside
  // entry) stay.
  struct Case {
    const char* what;
    std::vector<std::pair<int32, int32>> shorts;
    int32 n;                         // the node the loop ends in
    std::vector<std::size_t> out1;   // the shorts that leave node 1
  };
  const Case cases[] = {
      {"two in parallel", {{1, 2}, {1, 2}}, 2, {0, 1}},
      {"a short, then two in parallel", {{1, 2}, {2, 3}, {2, 3}}, 3, {0}},
  };
  const f64 Ro = 1.0 + 1e6;
  const f64 Vo = 2.0 * Ro / (2.0 + Ro), Vc = 1.0;
  for (const Case& c : cases)
    for (const bool sparse : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (sparse ? ", sparse" : ", dense"));
      net_allocate(c.n + 1, 1, 8);
      Net n;
      for (const auto& [f, t] : c.shorts) n.add_e(f, t, 0.0);
      n.add_r(c.n, 0, 2.0);
      n.add_r(c.n, c.n + 1, 1.0);
      const int32 sw = add_branch(1, c.n + 1, 0, true);
      g_nodes.NortonI(1, 1) = 1.0;
      SWBR_INIT(1, sw, 1.0, 1e6, 0.0, 0.0, "SW");
      Net::start(sparse);
      for (int32 k = 0; k < 5; ++k) {
        if (k == 2) SWBR_CLOSE(1, sw, 0, 0.0);
        run_step(k);
        const f64 V = k >= 2 ? Vc : Vo;
        for (int32 node = 1; node <= c.n; ++node)
          EXPECT_NEAR(g_nodes.NodeVoltage(node, 1), V, 1e-12) << k << " node " << node;
        f64 out = 0.0;
        for (std::size_t j : c.out1) out += g_branch.CBR(n.ideal[j], 1);
        EXPECT_NEAR(out, 1.0, 1e-12) << k;
      }
    }
}

// A 50 Hz source feeding an R-L load through a breaker commanded open at
// step kCommand, run twice per case: once with the ideal element and once with
// an equivalent network without it. The node voltages and breaker currents at
// every step end must agree, also when the breaker opens at an interpolated
// current zero inside a step (source voltages at the reached instant, new
// merges after the switching).
struct BreakerRun {
  static constexpr int32 kCommand = 200, kSteps = 300;
  std::vector<f64> v1, v2, ib;  // per step: V(1), V(2), breaker current
  int32 kopen = -1;

  // ideal_source: the source is an ideal branch from ground to node 3 with
  // its 0.5 ohm as a branch from 3 to node 1 (else one 0.5 ohm source branch
  // from ground to node 1); Ron: breaker ON resistance (0: ideal when closed).
  BreakerRun(bool ideal_source, f64 Ron, bool interpolate, bool remove_chatter, bool sparse) {
    const f64 E = 10.0, w = 2 * 3.141592653589793 * 50.0, Rs = 0.5, R = 3.0, L = 20e-3;
    net_allocate(3, 1, 6);
    const int32 bs = add_branch(1, 0, ideal_source ? 3 : 1);
    const int32 br = ideal_source ? add_branch(1, 3, 1) : 0;
    const int32 bb = add_branch(1, 1, 2, true);
    const int32 bl = add_branch(1, 2, 0);
    g_branch.SOURCE(bs, 1) = kTrue;
    g_solve.SsInterpolate(1) = to_logical(interpolate);
    g_solve.SsRemoveChatter(1) = to_logical(remove_chatter);
    if (sparse) {
      g_params.USE_SPARSE = true;
      g_params.SPARSE_LIMIT = 0;
      net_use_stores();
    }
    ConsoleCapture quiet;  // the banners of branches turned ideal
    for (int32 k = 0; k < kSteps; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * g_run.DELT;
      g_run.ReadDataPass = k == 0;
      g_run.FirstStep = k == 0;
      g_ptrs = StoragePointers{};
      g_netctl.CurCompRec = 1;
      if (k == 0) {
        BR_RLC_SET(bs, 1, true, false, false, ideal_source ? 0.0 : Rs, 0, 0);
        if (ideal_source) BR_RLC_SET(br, 1, true, false, false, Rs, 0, 0);
        BR_RLC_SET(bl, 1, true, true, false, R, L, 0);
      }
      PVSRC_1P(1, bs, 0.0, true, E, w, 0.0);
      BREAKER_ENT(1, bb, Ron, 1e6, 0.0, 0, k < kCommand ? 1 : 0);
      if (k == 0) {
        convert_gm_diagonal();
        run_start();
        SET_USEKLU();
      }
      FINISHUP();
      if (k == 10) {
        EXPECT_EQ(is_true(g_branch.IDEALBR(bb, 1)), Ron == 0.0);
      }
      v1.push_back(g_nodes.NodeVoltage(1, 1));
      v2.push_back(g_nodes.NodeVoltage(2, 1));
      ib.push_back(g_branch.CBR(bb, 1));
      if (kopen < 0 && is_true(g_branch.OPENBR(bb, 1))) kopen = k;
    }
  }
};

TEST(IdealSourceSolution, BreakerOpeningMatchesTheNetworkWithoutTheIdealElement) {
  struct Case {
    const char* what;
    bool ideal_source;
    f64 Ron_ideal, Ron_ref;  // ON resistance of the run under test and of the reference
    bool remove_chatter;
    f64 tol;
  };
  const Case cases[] = {
      {"ideal source behind its resistance", true, 0.01, 0.01, false, 1e-10},
      {"ideal breaker against a 1e-7 ohm one", false, 0.0, 1e-7, false, 1e-4},
      {"ideal breaker with chatter removal", false, 0.0, 1e-7, true, 1e-4},
  };
  for (const Case& c : cases)
    for (const bool interpolate : {true, false})
      for (const bool sparse : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (interpolate ? ", interpolated" : "") + (sparse ? ", sparse" : ", dense"));
        const BreakerRun ref(false, c.Ron_ref, interpolate, c.remove_chatter, sparse);
        const BreakerRun got(c.ideal_source, c.Ron_ideal, interpolate, c.remove_chatter, sparse);
        ASSERT_GT(ref.kopen, BreakerRun::kCommand - 1);
        EXPECT_EQ(got.kopen, ref.kopen);
        for (std::size_t k = 0; k < ref.v1.size(); ++k) {
          EXPECT_NEAR(got.v1[k], ref.v1[k], c.tol) << "step " << k;
          EXPECT_NEAR(got.v2[k], ref.v2[k], c.tol) << "step " << k;
          EXPECT_NEAR(got.ib[k], ref.ib[k], c.tol) << "step " << k;
        }
      }
}

}  // namespace
}  // namespace korva::test
