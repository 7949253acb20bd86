// Closed-form and recurrence checks of the per-step solution.
#include <cmath>
#include <vector>

#include "components/branch_setup.hpp"
#include <gtest/gtest.h>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

// E behind R1 from ground to node 1, L from node 1 to node 2, C and R2 from
// node 2 to ground: x = (iL, vC), x' = A x + B E.
struct RlcCase {
  f64 E = 10.0, R1 = 2.0, L = 5e-3, C = 20.0 /* uF */, R2 = 50.0;
  int32 bsrc = 0, bl = 0, bc = 0, br2 = 0;
  void build(int32 ss) {
    bsrc = add_branch(ss, 0, 1);
    bl = add_branch(ss, 1, 2);
    bc = add_branch(ss, 2, 0);
    br2 = add_branch(ss, 2, 0);
    BR_RLC_SET(bsrc, ss, true, false, false, R1, 0, 0);
    BR_RLC_SET(bl, ss, false, true, false, 0, L, 0);
    BR_RLC_SET(bc, ss, false, false, true, 0, 0, C);
    BR_RLC_SET(br2, ss, true, false, false, R2, 0, 0);
    g_branch.EBR(bsrc, ss) = g_branch.EBRD(bsrc, ss) = E;
    g_branch.SOURCE(bsrc, ss) = kTrue;
  }
};

// x(n+1) = (I - hA/2)^-1 [(I + hA/2) x(n) + (h/2) B (u(n) + u(n+1))].
struct Recurrence2 {
  f64 M[2][2];   // (I - hA/2)^-1
  f64 P[2][2];   // I + hA/2
  f64 b[2];      // (h/2) B
  Recurrence2(const f64 A[2][2], const f64 B[2], f64 h) {
    const f64 a = 1 - h / 2 * A[0][0], bb = -h / 2 * A[0][1], c = -h / 2 * A[1][0], d = 1 - h / 2 * A[1][1];
    const f64 det = a * d - bb * c;
    M[0][0] = d / det, M[0][1] = -bb / det, M[1][0] = -c / det, M[1][1] = a / det;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) P[i][j] = (i == j ? 1.0 : 0.0) + h / 2 * A[i][j];
    b[0] = h / 2 * B[0];
    b[1] = h / 2 * B[1];
  }
  void step(f64 x[2], f64 u0, f64 u1) const {
    const f64 r0 = P[0][0] * x[0] + P[0][1] * x[1] + b[0] * (u0 + u1);
    const f64 r1 = P[1][0] * x[0] + P[1][1] * x[1] + b[1] * (u0 + u1);
    x[0] = M[0][0] * r0 + M[0][1] * r1;
    x[1] = M[1][0] * r0 + M[1][1] * r1;
  }
};

std::vector<std::pair<f64, f64>> run_rlc(bool sparse, int32 steps) {
  net_allocate(4, 1, 8);
  RlcCase c;
  c.build(1);
  start_solution(sparse);
  std::vector<std::pair<f64, f64>> out;
  for (int32 k = 0; k < steps; ++k) {
    run_step(k);
    out.emplace_back(g_branch.CBR(c.bl, 1), g_nodes.NodeVoltage(2, 1));
  }
  return out;
}

TEST(Solution, RlcWithDcSourceFollowsTrapezoidalRecurrence) {
  const RlcCase c;
  const f64 h = 50e-6, Cf = c.C * 1e-6;
  const f64 A[2][2] = {{-c.R1 / c.L, -1.0 / c.L}, {1.0 / Cf, -1.0 / (c.R2 * Cf)}};
  const f64 B[2] = {1.0 / c.L, 0.0};
  const Recurrence2 rec(A, B, h);
  const auto got = run_rlc(false, 600);
  // Before the first step nothing flows and the source counts as 0.
  f64 x[2] = {0.0, 0.0};
  f64 u_prev = 0.0;
  for (std::size_t n = 0; n < got.size(); ++n) {
    rec.step(x, u_prev, c.E);
    u_prev = c.E;
    EXPECT_NEAR(got[n].first, x[0], 1e-12 * std::fabs(x[0]) + 1e-15) << "step " << n;
    EXPECT_NEAR(got[n].second, x[1], 1e-12 * std::fabs(x[1]) + 1e-15) << "step " << n;
  }
  // The final value tends to the DC solution E * R2 / (R1 + R2).
  EXPECT_NEAR(got.back().second, c.E * c.R2 / (c.R1 + c.R2), 0.05);
}

TEST(Solution, DenseAndSparsePathsAgree) {
  const auto dense = run_rlc(false, 300);
  const auto sparse = run_rlc(true, 300);
  ASSERT_EQ(dense.size(), sparse.size());
  for (std::size_t n = 0; n < dense.size(); ++n) {
    EXPECT_NEAR(dense[n].first, sparse[n].first, 1e-12 * std::fabs(dense[n].first) + 1e-15);
    EXPECT_NEAR(dense[n].second, sparse[n].second, 1e-12 * std::fabs(dense[n].second) + 1e-15);
  }
}

TEST(Solution, RcChargingMatchesRecurrenceAndContinuousSolution) {
  net_allocate(2, 1, 4);
  const f64 E = 1.0, R = 100.0, C = 50.0 /* uF */, h = 50e-6, tau = R * C * 1e-6;
  const int32 bs = add_branch(1, 0, 1);
  const int32 bc = add_branch(1, 1, 0);
  BR_RLC_SET(bs, 1, true, false, false, R, 0, 0);
  BR_RLC_SET(bc, 1, false, false, true, 0, 0, C);
  g_branch.EBR(bs, 1) = g_branch.EBRD(bs, 1) = E;
  g_branch.SOURCE(bs, 1) = kTrue;
  convert_gm_diagonal();
  run_start();
  // v(n+1) = ((1 - a) v(n) + a (u(n) + u(n+1))) / (1 + a), a = h / (2 tau).
  const f64 a = h / (2 * tau);
  f64 v = 0.0, u_prev = 0.0;
  for (int32 k = 0; k < 2000; ++k) {
    run_step(k);
    v = ((1 - a) * v + a * (u_prev + E)) / (1 + a);
    u_prev = E;
    ASSERT_NEAR(g_nodes.NodeVoltage(1, 1), v, 1e-12);
    // The continuous solution of a step applied half a step earlier (the
    // first step sees the source ramp up over [-h, 0]).
    const f64 t = k * h + h / 2;
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), E * (1 - std::exp(-t / tau)), 1e-4);
    EXPECT_NEAR(g_branch.CBR(bc, 1), (E - g_nodes.NodeVoltage(1, 1)) / R, 1e-12);
  }
}

TEST(Solution, LcRingHasTrapezoidalPeriodAndConstantEnergy) {
  // Tank of 1 mH and 10 uF at node 1 driven by a constant current injection.
  net_allocate(1, 1, 2);
  const f64 L = 1e-3, C = 10e-6, h = 50e-6, I0 = 1.0;
  const int32 bl = add_branch(1, 1, 0);
  const int32 bc = add_branch(1, 1, 0);
  BR_RLC_SET(bl, 1, false, true, false, 0, L, 0);
  BR_RLC_SET(bc, 1, false, false, true, 0, 0, C * 1e6);
  g_nodes.NortonI(1, 1) = I0;
  convert_gm_diagonal();
  run_start();
  std::vector<f64> v, iL;
  for (int32 k = 0; k < 4000; ++k) {
    run_step(k);
    v.push_back(g_nodes.NodeVoltage(1, 1));
    iL.push_back(g_branch.CBR(bl, 1));
  }
  (void)bc;
  // Upward zero crossings by linear interpolation.
  std::vector<f64> ups;
  for (std::size_t n = 1; n < v.size(); ++n)
    if (v[n - 1] < 0.0 && v[n] >= 0.0) ups.push_back((n - 1 + v[n - 1] / (v[n - 1] - v[n])) * h);
  ASSERT_GT(ups.size(), 100u);
  const f64 period = (ups.back() - ups.front()) / static_cast<f64>(ups.size() - 1);
  const f64 expected = 2 * M_PI / ((2 / h) * std::atan(h / (2 * std::sqrt(L * C))));
  EXPECT_NEAR(expected, 641.20e-6, 0.005e-6);
  EXPECT_NEAR(period, expected, 0.01e-6);
  // The trapezoidal rule keeps the tank's energy about its equilibrium exactly.
  auto energy = [&](std::size_t n) { return L * (iL[n] - I0) * (iL[n] - I0) + C * v[n] * v[n]; };
  const f64 e1 = energy(1);
  for (std::size_t n = 1; n < v.size(); ++n) ASSERT_NEAR(energy(n), e1, 1e-10 * e1) << n;
}

// Resistive networks whose node numbering makes the elimination lists skip
// neighbouring rows (a row's last lower entry is not the row before it, its
// first upper entry not the row after it), solved by the dense path against
// their node voltages by hand. Every branch is 1 ohm.
struct ResistiveCase {
  const char* name;
  int32 nodes;
  std::vector<std::pair<int32, int32>> links;     // node to node (0: ground)
  std::vector<std::pair<int32, f64>> sources;     // E behind 1 ohm from ground to the node
  std::vector<f64> expected;                      // node voltages 1..nodes
};

TEST(Solution, DenseSubstitutionWithRowsThatSkipNeighbours) {
  const std::vector<ResistiveCase> cases = {
      // Two dividers interleaved: 1-3-ground and 2-4-ground, V = 2E/3 and E/3.
      {"interleaved dividers", 4, {{1, 3}, {3, 0}, {2, 4}, {4, 0}}, {{1, 3.0}, {2, 6.0}}, {2.0, 4.0, 1.0, 2.0}},
      // Star on the last node: V4 = (E1 + E2 + E3) / 5, Vk = (Ek + V4) / 2.
      {"star on the last node", 4, {{1, 4}, {2, 4}, {3, 4}, {4, 0}}, {{1, 1.0}, {2, 2.0}, {3, 3.0}},
       {1.1, 1.6, 2.1, 1.2}},
      // Star on the first node: V1 = (E2 + E3 + E4) / 5, Vk = (Ek + V1) / 2
      // (the elimination of node 1 fills the rows of the others).
      {"star on the first node", 4, {{2, 1}, {3, 1}, {4, 1}, {1, 0}}, {{2, 1.0}, {3, 2.0}, {4, 3.0}},
       {1.2, 1.1, 1.6, 2.1}},
  };
  for (const ResistiveCase& c : cases) {
    net_allocate(c.nodes, 1, 16);
    for (const auto& [a, b] : c.links) BR_RLC_SET(add_branch(1, a, b), 1, true, false, false, 1.0, 0, 0);
    for (const auto& [n, E] : c.sources) {
      const int32 br = add_branch(1, 0, n);
      BR_RLC_SET(br, 1, true, false, false, 1.0, 0, 0);
      g_branch.EBR(br, 1) = g_branch.EBRD(br, 1) = E;
      g_branch.SOURCE(br, 1) = kTrue;
    }
    start_solution(false);
    for (int32 k = 0; k < 3; ++k) run_step(k);
    for (int32 n = 1; n <= c.nodes; ++n)
      EXPECT_NEAR(g_nodes.NodeVoltage(n, 1), c.expected[static_cast<std::size_t>(n - 1)], 1e-12)
          << c.name << ", node " << n;
  }
}

}  // namespace
}  // namespace korva::test
