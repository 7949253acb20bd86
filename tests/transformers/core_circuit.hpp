// The type-3 (single-phase, two-winding) core's magnetic circuit worked out
// by hand, the independent truth of the winding matrix tests.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva::xfmrtest {

// Inverse winding inductances of the type-3 core for given branch
// permeances (limbs P1, P2, leakages P3, P4, yoke P5) and turns, from the
// magnetic circuit's node equations. Magnetic node potentials u1, u2 for
// MMF sources s1, s2 in the limbs:
//   phi1 = P1 (s1 - u1 + u2), phi2 = P2 (s2 - u2), phi3 = P3 (u1 - u2),
//   phi4 = P4 u2, phi5 = P5 u1; node 1: phi1 - phi3 - phi5 = 0,
//   node 2: -phi1 + phi2 + phi3 - phi4 = 0;
// and the flux linkage per unit winding current L(i, j) = N_i phi_i(j).
inline void gamma_of_circuit(const f64 (&P)[6], const f64 (&N)[3], f64 (&G)[3][3]) {
  auto limb_fluxes = [&](f64 s1, f64 s2, f64& f1, f64& f2) {
    const f64 a11 = P[1] + P[3] + P[5], a12 = -(P[1] + P[3]);
    const f64 a21 = a12, a22 = P[1] + P[2] + P[3] + P[4];
    const f64 r1 = P[1] * s1, r2 = -P[1] * s1 + P[2] * s2;
    const f64 det = a11 * a22 - a12 * a21;
    const f64 u1 = (r1 * a22 - a12 * r2) / det, u2 = (a11 * r2 - a21 * r1) / det;
    f1 = P[1] * (s1 - u1 + u2);
    f2 = P[2] * (s2 - u2);
  };
  f64 Lm[3][3] = {};
  for (int j = 1; j <= 2; ++j) {
    f64 f1 = 0, f2 = 0;
    limb_fluxes(j == 1 ? N[1] : 0.0, j == 2 ? N[2] : 0.0, f1, f2);
    Lm[1][j] = N[1] * f1;
    Lm[2][j] = N[2] * f2;
  }
  const f64 det = Lm[1][1] * Lm[2][2] - Lm[1][2] * Lm[2][1];
  G[1][1] = Lm[2][2] / det;
  G[1][2] = -Lm[1][2] / det;
  G[2][1] = -Lm[2][1] / det;
  G[2][2] = Lm[1][1] / det;
}

// The magnetic circuit of any core type, described by its geometry: each
// branch carries flux from magnetic node `from` to node `to` (0 is the
// bottom yoke, the reference), phi = P (s + u_from - u_to), s the MMF of
// the winding on a limb section. Windings lie on their limb from the top
// (winding 1 of a phase) down to the bottom yoke.
struct CoreBranch {
  int from, to;
};

// Branches 1..NW the limb sections, NW+1..2NW the leakage paths (each
// beside its section, back the other way), then the core's own branches.
inline std::vector<CoreBranch> core_branches(int type) {
  std::vector<CoreBranch> b;
  if (type >= 3) {
    // One limb of n windings: sections from node w + 1 (0 below the last)
    // up to node w, the yoke from the top (node 1) round to the bottom.
    const int n = type - 1;
    for (int w = 1; w <= n; ++w) b.push_back({w == n ? 0 : w + 1, w});
    for (int w = 1; w <= n; ++w) b.push_back({w, w == n ? 0 : w + 1});
    b.push_back({1, 0});
    return b;
  }
  // Three phases of two windings each: top node 2k - 1 and middle node 2k
  // of the limb of phase k.
  auto top = [](int k) { return 2 * k - 1; };
  for (int k = 1; k <= 3; ++k) {
    b.push_back({2 * k, top(k)});
    b.push_back({0, 2 * k});
  }
  for (int k = 1; k <= 3; ++k) {
    b.push_back({top(k), 2 * k});
    b.push_back({2 * k, 0});
  }
  if (type == 0) {
    // Three single-phase cores: a yoke per phase from its top round to the
    // bottom.
    for (int k = 1; k <= 3; ++k) b.push_back({top(k), 0});
  } else {
    // Yokes join the tops of phases 1-2 and 3-2.
    b.push_back({top(1), top(2)});
    b.push_back({top(3), top(2)});
    if (type == 1) {
      for (int k = 1; k <= 3; ++k) b.push_back({top(k), 0});  // air paths
    } else {
      // Outer limb beside phase 1, air path of phase 2, outer limb beside
      // phase 3, air paths of phases 1 and 3.
      for (int k : {1, 2, 3, 1, 3}) b.push_back({top(k), 0});
    }
  }
  return b;
}

// Inverse winding inductances Gamma (nw x nw, row-major) of core `type`
// with branch permeances P[1..nb] and turns N[1..nw], from the node
// equations of the circuit above (nw magnetic nodes).
inline std::vector<f64> gamma_of_core(int type, int nw, const std::vector<f64>& P, const std::vector<f64>& N) {
  const std::vector<CoreBranch> br = core_branches(type);
  const int n = nw;
  // Dense solve of a small system (partial pivoting), a n x n row-major.
  auto solve = [](std::vector<f64> a, std::vector<f64> x, int m) {
    for (int c = 0; c < m; ++c) {
      int p = c;
      for (int r = c + 1; r < m; ++r)
        if (std::fabs(a[r * m + c]) > std::fabs(a[p * m + c])) p = r;
      for (int k = 0; k < m; ++k) std::swap(a[c * m + k], a[p * m + k]);
      std::swap(x[c], x[p]);
      for (int r = 0; r < m; ++r) {
        if (r == c) continue;
        const f64 f = a[r * m + c] / a[c * m + c];
        for (int k = 0; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
        x[r] -= f * x[c];
      }
    }
    for (int r = 0; r < m; ++r) x[r] /= a[r * m + r];
    return x;
  };
  std::vector<f64> Lm(static_cast<std::size_t>(n * n));
  for (int j = 1; j <= n; ++j) {
    // Unit current in winding j: MMF N_j in its limb section.
    std::vector<f64> s(br.size() + 1, 0.0), M(static_cast<std::size_t>(n * n), 0.0), rhs(static_cast<std::size_t>(n), 0.0);
    s[j] = N[j];
    for (std::size_t b = 1; b <= br.size(); ++b) {
      const int f = br[b - 1].from, t = br[b - 1].to;
      // Flux into node t, out of node f.
      for (auto [node, sign] : {std::pair{t, 1.0}, std::pair{f, -1.0}}) {
        if (node == 0) continue;
        if (f != 0) M[(node - 1) * n + f - 1] += sign * P[b];
        if (t != 0) M[(node - 1) * n + t - 1] -= sign * P[b];
        rhs[node - 1] -= sign * P[b] * s[b];
      }
    }
    const std::vector<f64> u = solve(M, rhs, n);
    for (int i = 1; i <= n; ++i) {
      const int f = br[i - 1].from, t = br[i - 1].to;
      const f64 phi = P[i] * (s[i] + (f != 0 ? u[f - 1] : 0.0) - (t != 0 ? u[t - 1] : 0.0));
      Lm[(i - 1) * n + j - 1] = N[i] * phi;
    }
  }
  // Gamma = L^-1, column by column.
  std::vector<f64> G(static_cast<std::size_t>(n * n));
  for (int j = 0; j < n; ++j) {
    std::vector<f64> e(static_cast<std::size_t>(n), 0.0);
    e[j] = 1.0;
    const std::vector<f64> c = solve(Lm, e, n);
    for (int i = 0; i < n; ++i) G[i * n + j] = c[i];
  }
  return G;
}

}  // namespace korva::xfmrtest
