// The type-3 (single-phase, two-winding) core's magnetic circuit worked out
// by hand, the independent truth of the winding matrix tests.
#pragma once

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

}  // namespace korva::xfmrtest
