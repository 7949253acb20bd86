// Matrix rebuild and triangularisation: hand-checked factors, fill-in lists,
// the pivot, ground and list-length checks, the partial rebuild, and the
// sparse path's re-analysis when the pattern grows.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "components/branch_setup.hpp"
#include <gtest/gtest.h>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

std::vector<int32> upper(int32 r) {
  std::vector<int32> v;
  for (int32 p = g_spars.UpperFirst(r, 1); p <= g_spars.UpperLast(r, 1); ++p) v.push_back(g_spars.UpperCols(p, 1));
  return v;
}
std::vector<int32> lower(int32 r) {
  std::vector<int32> v;
  for (int32 p = g_spars.LowerFirst(r, 1); p <= g_spars.LowerLast(r, 1); ++p) v.push_back(g_spars.LowerCols(p, 1));
  return v;
}
f64 T(int32 r, int32 c) { return g_ssmat.TriangMatrix(r, c, 1); }

void resistor(int32 from, int32 to, f64 R) { BR_RLC_SET(add_branch(1, from, to), 1, true, false, false, R, 0, 0); }

TEST(Triang, TwoNodesClosedForm) {
  net_allocate(2, 1, 4);
  const f64 g1 = 0.5, g2 = 0.25, g12 = 0.125;
  resistor(1, 0, 1 / g1);
  resistor(2, 0, 1 / g2);
  resistor(1, 2, 1 / g12);
  convert_gm_diagonal();
  run_start();
  ITRIANG(1);
  EXPECT_EQ(upper(1), std::vector<int32>{2});
  EXPECT_EQ(lower(2), std::vector<int32>{1});
  EXPECT_DOUBLE_EQ(T(1, 1), 1 / (g1 + g12));
  EXPECT_DOUBLE_EQ(T(1, 2), -g12 / (g1 + g12));
  EXPECT_DOUBLE_EQ(T(2, 1), -g12);
  EXPECT_DOUBLE_EQ(T(2, 2), 1 / ((g2 + g12) - g12 * g12 / (g1 + g12)));
  EXPECT_EQ(g_nodes.MXINV(1), 3);
  EXPECT_EQ(g_solve.TriangCount(1), 1);
  EXPECT_TRUE(is_true(g_taps.ChatterPending(1)));
  // Nothing pending: no row is touched, no counter moves.
  ITRIANG(1);
  EXPECT_EQ(g_solve.TriangCount(1), 1);
}

TEST(Triang, StarCreatesFillIns) {
  net_allocate(3, 1, 6);
  resistor(1, 2, 1.0);
  resistor(1, 3, 1.0);
  resistor(2, 0, 1.0);
  resistor(3, 0, 1.0);
  convert_gm_diagonal();
  run_start();
  ITRIANG(1);
  EXPECT_NE(g_ssmat.FillPattern(2, 3, 1), 0);
  EXPECT_NE(g_ssmat.FillPattern(3, 2, 1), 0);
  EXPECT_EQ(upper(2), std::vector<int32>{3});
  EXPECT_EQ(lower(3), (std::vector<int32>{1, 2}));
  // The factors solve the node equations: check G x V = I for a right-hand side.
  g_nodes.RhsCurrent(1) = 1.0;
  g_nodes.RhsCurrent(2) = -2.0;
  g_nodes.RhsCurrent(3) = 0.5;
  SLVNEW(1, 0.0, false, false, false);
  const f64 G[3][3] = {{2, -1, -1}, {-1, 2, 0}, {-1, 0, 2}};
  for (int i = 0; i < 3; ++i) {
    f64 s = 0;
    for (int j = 0; j < 3; ++j) s += G[i][j] * g_solvec.SolVoltage(j + 1);
    EXPECT_NEAR(s, g_nodes.RhsCurrent(i + 1), 1e-14);
  }
}

// One node with a conductance g to ground, away from the time-zero ground check.
void single_node(f64 g) {
  net_allocate(1, 1, 2);
  g_nodes.BusCount(1) = 1;
  g_nodes.NortonG(1, 1) = g;
  run_start();
  g_run.StepCount = 1;
}

TEST(Triang, PivotBelowLimitStopsTheRun) {
  single_node(1e-21);
  ConsoleCapture cap;
  EXPECT_THROW(ITRIANG(1), RunAbort);
  EXPECT_NE(cap.text.find("Singularity (a zero diagonal) encountered"), std::string::npos);
  EXPECT_NE(cap.text.find("1 in subsystem 1"), std::string::npos);
  EXPECT_NE(cap.text.find("ERROR: Abnormal termination of KORVA by ITRIANG"), std::string::npos);
}

// A subsystem of one node solves to its injection times the reciprocal
// pivot, bit for bit (signed zeros included), in the node voltage and in
// the work copy of the right-hand side; I / g differs from it in the last
// bit for some of these pairs.
TEST(Triang, SingleNodeSolvesToInjectionTimesReciprocalPivot) {
  const struct {
    f64 g, I;
  } cases[] = {{3.0, 7.0}, {0.3, -1.1}, {7.0, 1e-3}, {1e-6, 2.5e3}, {49.0, -0.0}, {2.5, 0.0}, {1e-19, -3.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g);
    single_node(c.g);
    ITRIANG(1);
    g_nodes.RhsCurrent(1) = c.I;
    SLVNEW(1, 0.0, false, false, false);
    const f64 want = c.I * (1.0 / c.g);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(g_solvec.SolVoltage(1)), std::bit_cast<std::uint64_t>(want));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(g_taps.RhsWork(1)), std::bit_cast<std::uint64_t>(want));
  }
}

TEST(Triang, PivotAboveLimitPasses) {
  single_node(1e-19);
  ITRIANG(1);
  EXPECT_DOUBLE_EQ(T(1, 1), 1e19);
}

TEST(Triang, PivotThatIsNotANumberStopsTheRun) {
  for (const f64 g : {std::numeric_limits<f64>::quiet_NaN(), std::numeric_limits<f64>::infinity()}) {
    single_node(g);
    ConsoleCapture cap;
    EXPECT_THROW(ITRIANG(1), RunAbort);
    EXPECT_NE(cap.text.find("not a finite number"), std::string::npos);
    EXPECT_NE(cap.text.find("at node 1 in subsystem 1"), std::string::npos);
  }
}

// A pivot that loses most of its value in the elimination (node 2: 1 ohm
// to node 1, 1e15 ohm to ground) is reported at the end of the run, in a
// last step that rebuilds the matrix and in one that has nothing to rebuild.
TEST(Triang, SmallPivotReportedInTheLastStep) {
  for (const bool rebuild : {true, false}) {
    net_allocate(2, 1, 4);
    resistor(1, 2, 1.0);
    resistor(2, 0, 1e15);
    convert_gm_diagonal();
    run_start();
    g_run.StepCount = 1;  // away from the time-zero ground check
    g_run.FirstStep = true;
    g_run.LastStep = false;
    ITRIANG(1);
    ASSERT_TRUE(is_true(g_solve.SmallDiag(2, 1))) << rebuild;
    g_run.FirstStep = false;
    g_run.LastStep = true;
    if (rebuild) g_nodes.MXINV(1) = 2;
    ConsoleCapture cap;
    ITRIANG(1);
    EXPECT_NE(cap.text.find("A very small diagonal was encountered"), std::string::npos) << rebuild;
    // The node list follows, one node a line: node 2 alone.
    const std::size_t at = cap.text.find("this occurred at nodes:");
    ASSERT_NE(at, std::string::npos) << rebuild << cap.text;
    const std::size_t line = cap.text.find('\n', at) + 1;
    EXPECT_EQ(std::stoi(cap.text.substr(line, cap.text.find('\n', line) - line)), 2) << rebuild;
    EXPECT_EQ(cap.text.find("this occurred at nodes:", line), std::string::npos) << rebuild;
    EXPECT_EQ(g_solve.TriangCount(1), rebuild ? 2 : 1);
    g_run.LastStep = false;
  }
}

TEST(Triang, GroundCheckAtTimeZero) {
  struct Case {
    f64 gground;
    bool aborts;
  };
  for (const Case c : {Case{1e-12, true}, Case{0.5e-8, true}, Case{2e-8, false}}) {
    net_allocate(2, 1, 4);
    resistor(1, 2, 10.0);
    g_nodes.NortonG(1, 1) = c.gground;
    convert_gm_diagonal();
    run_start();
    ConsoleCapture cap;
    if (c.aborts) {
      EXPECT_THROW(ITRIANG(1), RunAbort) << c.gground;
      EXPECT_NE(cap.text.find("Ungrounded subsystem 1"), std::string::npos);
      EXPECT_NE(cap.text.find(". It may be due an open switch in the ground path."), std::string::npos);
    } else {
      EXPECT_NO_THROW(ITRIANG(1)) << c.gground;
    }
  }
}

// The ground check adds up every entry of the time-zero node matrix. A chain
// of 20 nodes grounded at one node only: the column sums cancel but for that
// node's ground conductance, wherever it lies. An open switch (1 MOhm)
// between nodes 2 and 7 whose pattern entries were taken away adds to
// positions outside the pattern, which count as well (its diagonal and
// off-diagonal parts cancel).
TEST(Triang, GroundCheckAddsEveryEntryOfTheMatrix) {
  struct Case {
    int32 grounded;
    f64 g;
    bool switch_off_pattern;
    bool aborts;
  };
  const Case cases[] = {
      {1, 2e-8, false, false},  {1, 0.5e-8, false, true},  {9, 2e-8, false, false}, {9, 0.5e-8, false, true},
      {20, 2e-8, false, false}, {20, 0.5e-8, false, true}, {20, 2e-8, true, false}, {20, 0.5e-8, true, true},
  };
  for (const Case& c : cases) {
    net_allocate(20, 1, 40);
    for (int32 n = 1; n <= 19; ++n) resistor(n, n + 1, 1.0);
    g_nodes.NortonG(c.grounded, 1) = c.g;
    int32 sw = 0;
    if (c.switch_off_pattern) {
      sw = add_branch(1, 2, 7, true);
      g_ssmat.SparsityMatrix(2, 7, 1) = 0;
      g_ssmat.SparsityMatrix(7, 2, 1) = 0;
    }
    convert_gm_diagonal();
    run_start();
    if (sw != 0) SWBR_INIT(1, sw, 0.01, 1e6, 0, 0, "TEST");
    ConsoleCapture cap;
    const std::string what = "ground at node " + std::to_string(c.grounded) + ", g " + std::to_string(c.g) +
                             (c.switch_off_pattern ? ", switch off the pattern" : "");
    if (c.aborts) {
      EXPECT_THROW(ITRIANG(1), RunAbort) << what;
      EXPECT_NE(cap.text.find("Ungrounded subsystem 1"), std::string::npos) << what;
    } else {
      EXPECT_NO_THROW(ITRIANG(1)) << what;
    }
  }
}

TEST(Triang, ListsLongerThanSparsityDimensionStopTheRun) {
  // A chain of 51 nodes needs 50 upper positions.
  net_allocate(51, 1, 60, 50);
  for (int32 n = 1; n <= 50; ++n) resistor(n, n + 1, 1.0);
  resistor(1, 0, 1.0);
  convert_gm_diagonal();
  run_start();
  ConsoleCapture cap;
  EXPECT_THROW(ITRIANG(1), RunAbort);
  EXPECT_NE(cap.text.find("Sparsity dimension ND19 = 50"), std::string::npos);
  EXPECT_NE(cap.text.find(" exceeded. It should be greater than 51"), std::string::npos);
  EXPECT_EQ(g_dims.NDUSED[19], 51);
}

TEST(Triang, PartialRebuildGivesTheFactorsOfAFullRebuild) {
  net_allocate(6, 1, 12);
  for (int32 n = 1; n <= 5; ++n) resistor(n, n + 1, 1.0 + n);
  for (int32 n = 1; n <= 6; ++n) resistor(n, 0, 10.0 * n);
  const int32 sw = add_branch(1, 5, 3, true);
  convert_gm_diagonal();
  run_start();
  SWBR_INIT(1, sw, 0.01, 1e6, 0, 0, "TEST");
  ITRIANG(1);
  g_run.FirstStep = false;
  g_run.StepCount = 1;
  SWBR_CLOSE(1, sw, 6, 0.0);
  EXPECT_EQ(g_nodes.MXINV(1), 3);
  ITRIANG(1);
  std::vector<f64> partial;
  for (int32 c = 1; c <= 6; ++c)
    for (int32 r = 1; r <= 6; ++r) partial.push_back(T(r, c));
  g_nodes.MXINV(1) = 1;
  ITRIANG(1);
  std::size_t k = 0;
  for (int32 c = 1; c <= 6; ++c)
    for (int32 r = 1; r <= 6; ++r) EXPECT_DOUBLE_EQ(partial[k++], T(r, c)) << r << "," << c;
}

// A three-node chain; at step 2 a new coupling between nodes 1 and 3 enters
// the pattern, as a conductance block added at run time does. Both paths
// must follow the new pattern (dense: new fill-in lists; sparse: a new
// analysis) and agree with the hand solution.
std::vector<f64> chain_with_growth(bool sparse, int32* analyses) {
  net_allocate(3, 1, 8);
  resistor(1, 2, 2.0);
  resistor(2, 3, 3.0);
  resistor(1, 0, 5.0);
  resistor(3, 0, 7.0);
  g_nodes.NortonI(1, 1) = 1.0;
  if (sparse) net_use_stores();
  convert_gm_diagonal();
  if (sparse) {
    g_params.USE_SPARSE = true;
    g_params.SPARSE_LIMIT = 1;
  }
  SET_USEKLU();
  run_start();
  std::vector<f64> v;
  for (int32 k = 0; k < 4; ++k) {
    if (k == 2) {
      GmView gm;
      SSV_GM(1, gm);
      const f64 g = 0.5;
      gm(1, 3) += g;
      gm(3, 1) += g;
      gm(1, 1) += g;
      gm(3, 3) += g;
      // Through a view of the pattern, as the models change it.
      SpView sp;
      SSV_SPARS(1, sp);
      sp.set(1, 3);
      sp.set(3, 1);
      g_nodes.MXINV(1) = 1;
    }
    run_step(k);
    for (int32 n = 1; n <= 3; ++n) v.push_back(g_nodes.NodeVoltage(n, 1));
  }
  if (analyses) *analyses = sparse_analysis_count(1);
  return v;
}

TEST(Triang, SparsePathAnalysesAgainWhenThePatternGrows) {
  int32 analyses = 0;
  const auto dense = chain_with_growth(false, nullptr);
  const auto sparse = chain_with_growth(true, &analyses);
  EXPECT_TRUE(is_true(g_solve.UseKlu(1)));
  EXPECT_EQ(analyses, 2);
  EXPECT_EQ(sparse_stored_nonzeros(1), 9);
  ASSERT_EQ(dense.size(), sparse.size());
  for (std::size_t k = 0; k < dense.size(); ++k) EXPECT_NEAR(sparse[k], dense[k], 1e-12 * std::fabs(dense[k]));
  // Hand solutions before (3.529.., 2.941.., 2.058..) and after the coupling.
  EXPECT_NEAR(dense[0], 60.0 / 17.0, 1e-12);
  EXPECT_NEAR(dense[9], 3.1382978723404253, 1e-12);
  EXPECT_NEAR(dense[10], 2.925531914893617, 1e-12);
  EXPECT_NEAR(dense[11], 2.606382978723404, 1e-12);
}

TEST(Triang, SetUseKluNeedsMoreNodesThanTheLimit) {
  net_allocate(3, 2, 4);
  g_nodes.BusCount(1) = 3;
  g_nodes.BusCount(2) = 4;
  g_params.USE_SPARSE = true;
  g_params.SPARSE_LIMIT = 3;
  SET_USEKLU();
  EXPECT_FALSE(is_true(g_solve.UseKlu(1)));
  EXPECT_TRUE(is_true(g_solve.UseKlu(2)));
}

}  // namespace
}  // namespace korva::test
