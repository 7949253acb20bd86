// Switching steps on sparse subsystems: a refactorisation in the kept pivot
// order instead of a new factorisation object, the same factors as a new
// factorisation would give, the fall-back when the pivots no longer hold, and
// no heap allocation per switching step while the pattern holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <klu.h>

#include "alloc_counter.hpp"
#include "components/branch_setup.hpp"
#include "net_fixture.hpp"

namespace korva::test {
namespace {

// ---- KLU itself: the premise that a refactorisation in the pivot order a
// new factorisation would choose gives the same bits.

struct Csc {
  int n;
  std::vector<int> p, i;
  std::vector<double> x;
};

// Nodal matrix of an r x c grid of conductances g with gg to ground.
Csc grid_matrix(int rows, int cols, double g, double gg) {
  const int n = rows * cols;
  Csc A{n, {0}, {}, {}};
  auto id = [cols](int a, int b) { return a * cols + b; };
  for (int a = 0; a < rows; ++a)
    for (int b = 0; b < cols; ++b) {
      const int k = id(a, b);
      std::vector<std::pair<int, double>> col;
      double d = gg;
      auto nb = [&](int aa, int bb) {
        if (aa < 0 || bb < 0 || aa >= rows || bb >= cols) return;
        col.push_back({id(aa, bb), -g});
        d += g;
      };
      nb(a - 1, b);
      nb(a, b - 1);
      nb(a, b + 1);
      nb(a + 1, b);
      col.push_back({k, d});
      std::sort(col.begin(), col.end());
      for (auto& e : col) {
        A.i.push_back(e.first);
        A.x.push_back(e.second);
      }
      A.p.push_back(static_cast<int>(A.i.size()));
    }
  return A;
}

std::vector<double> solve(klu_symbolic* s, klu_numeric* f, int n, klu_common* c) {
  std::vector<double> b(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) b[static_cast<std::size_t>(k)] = std::sin(1.0 + k);
  klu_solve(s, f, n, 1, b.data(), c);
  return b;
}

// Largest multiplier of the lower factor (its unit diagonal left out).
double max_multiplier(klu_numeric* f, klu_symbolic* s, klu_common* c) {
  const int n = f->n;
  std::vector<int> Lp(static_cast<std::size_t>(n) + 1), Li(static_cast<std::size_t>(f->lnz));
  std::vector<double> Lx(static_cast<std::size_t>(f->lnz));
  klu_extract(f, s, Lp.data(), Li.data(), Lx.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, c);
  double m = 0.0;
  for (int col = 0; col < n; ++col)
    for (int q = Lp[static_cast<std::size_t>(col)]; q < Lp[static_cast<std::size_t>(col) + 1]; ++q)
      if (Li[static_cast<std::size_t>(q)] != col) m = std::max(m, std::fabs(Lx[static_cast<std::size_t>(q)]));
  return m;
}

struct Factored {
  klu_common c;
  Csc A;
  klu_symbolic* s = nullptr;
  klu_numeric* kept = nullptr;
  explicit Factored(Csc a) : A(std::move(a)) {
    klu_defaults(&c);
    c.tol = 0.1;
    s = klu_analyze(A.n, A.p.data(), A.i.data(), &c);
    kept = klu_factor(A.p.data(), A.i.data(), A.x.data(), s, &c);
  }
  ~Factored() {
    klu_free_numeric(&kept, &c);
    klu_free_symbolic(&s, &c);
  }
  Factored(const Factored&) = delete;
  Factored& operator=(const Factored&) = delete;
};

TEST(SparseRefactor, KluRefactorInTheSamePivotOrderGivesTheBitsOfANewFactorisation) {
  Factored F(grid_matrix(12, 9, 2.0, 0.01));
  ASSERT_NE(F.kept, nullptr);
  ASSERT_EQ(F.c.noffdiag, 0);
  Csc& A = F.A;
  // New values on the same pattern, as switchings give them: more conductance
  // to ground at every fifth node, and some couplings changed.
  for (int col = 0; col < A.n; col += 5)
    for (int q = A.p[static_cast<std::size_t>(col)]; q < A.p[static_cast<std::size_t>(col) + 1]; ++q) {
      if (A.i[static_cast<std::size_t>(q)] == col)
        A.x[static_cast<std::size_t>(q)] += 0.37 * (1 + col % 3);
      else if (col % 10 == 0)
        A.x[static_cast<std::size_t>(q)] *= 1.05;
    }
  ASSERT_EQ(klu_refactor(A.p.data(), A.i.data(), A.x.data(), F.s, F.kept, &F.c), 1);
  EXPECT_LE(max_multiplier(F.kept, F.s, &F.c), 9.9);
  klu_numeric* fresh = klu_factor(A.p.data(), A.i.data(), A.x.data(), F.s, &F.c);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(F.c.noffdiag, 0);
  const auto a = solve(F.s, F.kept, A.n, &F.c);
  const auto b = solve(F.s, fresh, A.n, &F.c);
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
  klu_free_numeric(&fresh, &F.c);
}

// Values for which a new factorisation leaves the diagonal: the refactored
// factors in the old order then have a multiplier beyond 1/tol, which is what
// the interface checks before it keeps a refactorisation.
TEST(SparseRefactor, APivotANewFactorisationWouldRejectShowsAsALargeMultiplier) {
  Factored F(grid_matrix(12, 9, 2.0, 0.01));
  ASSERT_NE(F.kept, nullptr);
  Csc& A = F.A;
  for (std::size_t k = 0; k < A.x.size(); k += 7) A.x[k] *= 1.37;
  ASSERT_EQ(klu_refactor(A.p.data(), A.i.data(), A.x.data(), F.s, F.kept, &F.c), 1);
  const double m = max_multiplier(F.kept, F.s, &F.c);
  klu_numeric* fresh = klu_factor(A.p.data(), A.i.data(), A.x.data(), F.s, &F.c);
  ASSERT_NE(fresh, nullptr);
  EXPECT_GT(F.c.noffdiag, 0);
  EXPECT_GT(m, 9.9);
  klu_free_numeric(&fresh, &F.c);
}

// ---- the network solution.

constexpr int32 kNodes = 40;

// Ladder of kNodes nodes (source behind 1 ohm at node 1, R-L sections, C and
// R to ground at every node) with a switch of 10 ohm ON / 1 Mohm OFF from
// node `at` to ground, switched by a timed test at 0.3 of every step.
int32 switched_ladder(bool sparse, int32 at) {
  net_allocate(kNodes, 1, 3 * kNodes + 4, 4 * kNodes + 10);
  const int32 bs = add_branch(1, 1, 0);
  BR_RLC_SET(bs, 1, true, false, false, 1.0, 0, 0);
  g_branch.EBR(bs, 1) = g_branch.EBRD(bs, 1) = 1.0;
  g_branch.SOURCE(bs, 1) = kTrue;
  for (int32 k = 1; k < kNodes; ++k) BR_RLC_SET(add_branch(1, k, k + 1), 1, true, true, false, 0.1, 1e-3, 0);
  for (int32 k = 1; k <= kNodes; ++k) {
    BR_RLC_SET(add_branch(1, k, 0), 1, false, false, true, 0, 0, 1.0);
    BR_RLC_SET(add_branch(1, k, 0), 1, true, false, false, 1000.0, 0, 0);
  }
  const int32 sw = add_branch(1, at, 0, true);
  g_solve.SsInterpolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = kTrue;
  SWBR_INIT(1, sw, 10.0, 1e6, 0.0, 0.0, "TEST");
  start_solution(sparse);
  return sw;
}

void switching_step(int32 sw, int32 k) {
  g_solve.IORV(sw, 1) = 8;
  g_branch.SwThreshold(sw, 1) = (k - 1 + 0.3) * g_run.DELT;
  run_step(k);
}

std::vector<f64> run_switched(bool sparse, int32 steps) {
  const int32 sw = switched_ladder(sparse, kNodes / 2);
  std::vector<f64> v;
  run_step(0);
  for (int32 k = 1; k <= steps; ++k) {
    switching_step(sw, k);
    for (int32 n = 1; n <= kNodes; ++n) v.push_back(g_nodes.NodeVoltage(n, 1));
  }
  return v;
}

TEST(SparseRefactor, SwitchingStepsRefactorTheKeptFactorisation) {
  const auto dense = run_switched(false, 20);
  const auto sparse = run_switched(true, 20);
  EXPECT_TRUE(is_true(g_solve.UseKlu(1)));
  EXPECT_EQ(sparse_analysis_count(1), 1);
  // One full factorisation (with the analysis); every switching after it a
  // refactorisation: two rebuilds per step (the switching and its re-solution
  // after the half step are one rebuild each).
  EXPECT_EQ(sparse_factor_count(1), 1);
  EXPECT_GE(sparse_refactor_count(1), 20);
  ASSERT_EQ(dense.size(), sparse.size());
  for (std::size_t k = 0; k < dense.size(); ++k)
    EXPECT_NEAR(sparse[k], dense[k], 1e-11 * (1.0 + std::fabs(dense[k]))) << k;
}

// Without ideal branches or sources a sparse subsystem keeps its matrix in
// the sparse structure alone: the rebuilds, switchings and the sparse
// factorisation never write the triangular matrix or the fill pattern
// (SwitchingStepsRefactorTheKeptFactorisation checks the solution).
TEST(SparseRefactor, TheFillPatternOfASparseSubsystemStaysUntouched) {
  const int32 sw = switched_ladder(true, kNodes / 2);
  run_step(0);
  for (int32 k = 1; k <= 5; ++k) switching_step(sw, k);
  EXPECT_GE(sparse_refactor_count(1), 5);
  int32 set = 0, written = 0;
  for (int32 j = 1; j <= kNodes; ++j)
    for (int32 i = 1; i <= kNodes; ++i) {
      set += g_ssmat.FillPattern(i, j, 1) != 0 ? 1 : 0;
      written += g_ssmat.TriangMatrix(i, j, 1) != 0.0 ? 1 : 0;
    }
  EXPECT_EQ(set, 0);
  EXPECT_EQ(written, 0);
}

TEST(SparseRefactor, NoAllocationPerSwitchingStepWhileThePatternHolds) {
  if (!allocations_counted()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
  const int32 sw = switched_ladder(true, kNodes / 2);
  run_step(0);
  for (int32 k = 1; k <= 3; ++k) switching_step(sw, k);
  const int32 refactors = sparse_refactor_count(1);
  const std::uint64_t before = allocation_count();
  for (int32 k = 4; k <= 23; ++k) switching_step(sw, k);
  const std::uint64_t after = allocation_count();
  EXPECT_GE(sparse_refactor_count(1) - refactors, 20);
  EXPECT_EQ(after - before, 0u);
}

// A Norton conductance that nearly cancels node 1's own conductance makes
// the diagonal pivot of node 1 too small for the pivot rule: the kept pivot
// order no longer holds, a new factorisation chooses others, and the
// solution stays right.
TEST(SparseRefactor, APivotThatNoLongerHoldsFallsBackToANewFactorisation) {
  auto run = [](bool sparse) {
    net_allocate(3, 1, 6, 20);
    // 1 -- 2 -- 3 with 1 S couplings and 1 S to ground at node 3.
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 3}}) BR_RLC_SET(add_branch(1, a, b), 1, true, false, false, 1.0, 0, 0);
    BR_RLC_SET(add_branch(1, 3, 0), 1, true, false, false, 1.0, 0, 0);
    g_nodes.NortonI(1, 1) = 1.0;
    g_nodes.NortonFlag(1, 1) = kTrue;
    start_solution(sparse);
    std::vector<f64> v;
    for (int32 k = 0; k <= 3; ++k) {
      // Node 1 has 1 S to node 2; -0.999 S to ground leaves 0.001 S on the
      // diagonal, a hundredth of the coupling below it.
      if (k == 2) {
        g_nodes.NortonG(1, 1) = -0.999;
        g_nodes.MXINV(1) = 1;
      }
      run_step(k);
      for (int32 n = 1; n <= 3; ++n) v.push_back(g_nodes.NodeVoltage(n, 1));
    }
    return v;
  };
  const auto dense = run(false);
  const auto sparse = run(true);
  EXPECT_GE(sparse_factor_count(1), 2);
  ASSERT_EQ(dense.size(), sparse.size());
  for (std::size_t k = 0; k < dense.size(); ++k)
    EXPECT_NEAR(sparse[k], dense[k], 1e-9 * (1.0 + std::fabs(dense[k]))) << k;
  // Independent truth after the change: G = [[0.001, -1, 0], [-1, 2, -1],
  // [0, -1, 2]], I = (1, 0, 0): v1 = 3 / 0.003 * ... solved by hand:
  // v3 = v2 / 2, v2 = v1 / 1.5, 0.001 v1 - v1 / 1.5 = 1.
  const f64 v1 = 1.0 / (0.001 - 1.0 / 1.5);
  EXPECT_NEAR(sparse[9], v1, 1e-9 * std::fabs(v1));
  EXPECT_NEAR(sparse[10], v1 / 1.5, 1e-9 * std::fabs(v1));
}

}  // namespace
}  // namespace korva::test
