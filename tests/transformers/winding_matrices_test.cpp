// Winding matrices of magnetic-circuit cores: every core type against its
// magnetic circuit solved in the test, a single-phase core against the
// circuit solved by hand, and the edge cases of the inversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "transformers/transformers.hpp"
#include "core_circuit.hpp"

namespace korva {
namespace {

constexpr int L = kUmecOrder;
f64& at(std::vector<f64>& a, int i, int j) { return a[static_cast<std::size_t>((i - 1) + (j - 1) * L)]; }

struct Core {
  int type, nw, nb;
};
constexpr Core kCores[] = {{0, 6, 15}, {1, 6, 17}, {2, 6, 19}, {3, 2, 5}, {4, 3, 7}, {5, 4, 9}};

// Every core type against its magnetic circuit, built from the core's
// geometry and solved in the test: 2 G / DELT is the inverse winding
// inductance matrix. Every branch has a permeance of its own and every
// winding its turns, so a wrong incidence entry shows.
TEST(WindingMatrices, EveryCoreTypeAgainstItsMagneticCircuit) {
  g_run = RunControl{};
  g_run.DELT = 50e-6;
  for (const Core& c : kCores) {
    std::vector<f64> perm(L, 0.0), turns(L, 0.0), volt(L, 0.0), flux(L, 0.0), g(L * L, 7.0), hist(L, 7.0);
    std::vector<f64> P(static_cast<std::size_t>(c.nb) + 1, 0.0), N(static_cast<std::size_t>(c.nw) + 1, 0.0);
    for (int b = 1; b <= c.nb; ++b) P[b] = perm[b - 1] = 1e-6 * (1.0 + 0.37 * b + 0.05 * b * b);
    for (int w = 1; w <= c.nw; ++w) {
      N[w] = turns[w - 1] = 100.0 * w + 7.0 * w * w;
      volt[w - 1] = 3.0 * w - 5.0;
      flux[w - 1] = 0.2 * w;
    }
    ASSERT_EQ(xfmrtest::core_branches(c.type).size(), static_cast<std::size_t>(c.nb)) << c.type;
    const std::vector<f64> G = xfmrtest::gamma_of_core(c.type, c.nw, P, N);
    int32 flag = 1;
    TRF_WMAT(perm.data(), turns.data(), volt.data(), flux.data(), c.nw, c.nb, g.data(), hist.data(), c.type, flag);
    EXPECT_EQ(flag, 0) << c.type;
    f64 big = 0.0;
    for (const f64 v : G) big = std::max(big, std::fabs(v));
    for (int i = 1; i <= L; ++i)
      for (int j = 1; j <= L; ++j) {
        if (i > c.nw || j > c.nw) {
          ASSERT_EQ(at(g, i, j), 0.0) << c.type;
          continue;
        }
        EXPECT_NEAR(2.0 * at(g, i, j) / g_run.DELT, G[static_cast<std::size_t>((i - 1) * c.nw + j - 1)], 1e-9 * big)
            << "core type " << c.type << " " << i << "," << j;
      }
    for (int i = c.nw + 1; i <= L; ++i) EXPECT_EQ(hist[i - 1], 0.0);
    // hist = X (0.001 flux) + g volt with X = 2 g N / DELT: check against g.
    for (int i = 1; i <= c.nw; ++i) {
      f64 expect = 0.0;
      for (int k = 1; k <= c.nw; ++k)
        expect += at(g, i, k) * (2.0 / g_run.DELT * turns[k - 1] * 0.001 * flux[k - 1] + volt[k - 1]);
      EXPECT_NEAR(hist[i - 1], expect, 1e-9 * std::fabs(expect) + 1e-15) << c.type << " " << i;
    }
  }
}

TEST(WindingMatrices, SinglePhaseCoreAgainstItsMagneticCircuit) {
  // Type 3: limb sections P1, P2, leakage paths P3, P4, yoke P5, turns N1, N2.
  g_run = RunControl{};
  g_run.DELT = 1e-4;
  const f64 P[6] = {0, 2e-6, 3e-6, 0.1e-6, 0.2e-6, 1.5e-6};
  const f64 N[3] = {0, 200.0, 50.0};
  f64 G[3][3] = {};
  xfmrtest::gamma_of_circuit(P, N, G);

  std::vector<f64> perm(L, 0.0), turns(L, 0.0), zero(L, 0.0), g(L * L), hist(L);
  for (int b = 1; b <= 5; ++b) perm[b - 1] = P[b];
  turns[0] = N[1];
  turns[1] = N[2];
  int32 flag = 1;
  TRF_WMAT(perm.data(), turns.data(), zero.data(), zero.data(), 2, 5, g.data(), hist.data(), 3, flag);
  EXPECT_EQ(flag, 0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_NEAR(2.0 * at(g, i, j) / g_run.DELT, G[i][j], 1e-9 * std::fabs(G[1][1])) << i << j;
  // Zero voltages and fluxes: no history current.
  EXPECT_EQ(hist[0], 0.0);
  EXPECT_EQ(hist[1], 0.0);
}

TEST(WindingMatrices, InversionEdgeCases) {
  std::vector<f64> a(L * L, 0.0);
  int32 flag = 7;
  // One by one: a plain reciprocal, no threshold.
  at(a, 1, 1) = 1e-30;
  GJ_INVERT(a.data(), 1, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_DOUBLE_EQ(at(a, 1, 1), 1e30);
  // A small pivot is flagged and its column skipped.
  std::fill(a.begin(), a.end(), 0.0);
  at(a, 1, 1) = 1e-21;
  at(a, 2, 2) = 4.0;
  GJ_INVERT(a.data(), 2, flag);
  EXPECT_EQ(flag, -1);
  EXPECT_DOUBLE_EQ(at(a, 2, 2), 0.25);
  // A full 3 x 3 inverse.
  std::fill(a.begin(), a.end(), 0.0);
  const f64 m[3][3] = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) at(a, i, j) = m[i - 1][j - 1];
  GJ_INVERT(a.data(), 3, flag);
  EXPECT_EQ(flag, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      f64 s = 0.0;
      for (int k = 1; k <= 3; ++k) s += m[i - 1][k - 1] * at(a, k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  // A core type outside 0..5 has no incidence: the inversion reports it.
  g_run.DELT = 50e-6;
  std::vector<f64> perm(L, 1e-6), turns(L, 100.0), zero(L, 0.0), g(L * L), hist(L);
  TRF_WMAT(perm.data(), turns.data(), zero.data(), zero.data(), 2, 5, g.data(), hist.data(), 6, flag);
  EXPECT_EQ(flag, -1);
}

}  // namespace
}  // namespace korva
