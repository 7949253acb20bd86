// The induction machine numerics: Park transform, matrix transfer, winding
// inductance matrix, its inversion and the Heun flux step.
#include <gtest/gtest.h>

#include <cmath>

#include "../network/net_fixture.hpp"
#include "machines/induction_numerics.hpp"

namespace korva::test {
namespace {

constexpr f64 kTwoPiThird = 2.094395102393195;

// Fills a 1-based matrix from nested braces, one inner list per row. Entries past the lists keep
// the default value zero, so the caller passes the used order separately.
ImcMatrix mat(std::initializer_list<std::initializer_list<f64>> rows) {
  ImcMatrix m;
  int32 i = 1;
  for (auto r : rows) {
    int32 j = 1;
    for (f64 v : r) m(i, j++) = v;
    ++i;
  }
  return m;
}

// For each angle, a round trip must return the original phases, which holds only if both
// directions use the same angle and scaling.
TEST(ImcPark, ForwardThenInverseAndBalancedSet) {
  for (f64 th : {0.0, 0.3, 2.0, -1.1, 6.0}) {
    Imc3 abc, dq0, back;
    abc(1) = 0.7, abc(2) = -0.2, abc(3) = 1.3;
    IMC_PARK(abc, dq0, th, 1);
    IMC_PARK(back, dq0, th, 0);
    for (int32 k = 1; k <= 3; ++k) EXPECT_NEAR(back(k), abc(k), 1e-13) << th;
    // A unit cosine set with phase a at angle th lies wholly on the d axis. It must give d = 1,
    // not 1.5, so the forward transform carries the factor 2/3.
    abc(1) = std::cos(th), abc(2) = std::cos(th - kTwoPiThird), abc(3) = std::cos(th + kTwoPiThird);
    IMC_PARK(abc, dq0, th, 1);
    EXPECT_NEAR(dq0(1), 1.0, 1e-13);
    EXPECT_NEAR(dq0(2), 0.0, 1e-13);
    EXPECT_NEAR(dq0(3), 0.0, 1e-13);
  }
  // At angle 0: d = (2a - b - c)/3, q = (c - b)/sqrt(3).
  Imc3 abc, dq0;
  abc(1) = 1.0, abc(2) = 2.0, abc(3) = 4.0;
  IMC_PARK(abc, dq0, 0.0, 1);
  EXPECT_NEAR(dq0(1), (2.0 - 2.0 - 4.0) / 3.0, 1e-13);
  EXPECT_NEAR(dq0(2), 2.0 / std::sqrt(3.0), 1e-13);
  // Inverse of a pure zero sequence; dir 0 counts as inverse; abc untouched by forward.
  dq0(1) = 0.0, dq0(2) = 0.0, dq0(3) = 0.25;
  IMC_PARK(abc, dq0, 1.0, 0);
  // The zero sequence adds to each phase unscaled, so 0.25 comes back three times whatever the
  // angle is.
  for (int32 k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(abc(k), 0.25);
}

TEST(ImcLmatrix, ThreeWindingsAndPairTable) {
  ImcReactances X;
  X(1) = 3.0, X(2) = 0.1, X(3) = 0.2, X(4) = 0.3, X(7) = 0.05;
  ImcMatrix L;
  IMC_LMATRIX(X, 1.0, L, 3);
  // Every entry holds the magnetising X(1). The diagonal adds each winding's own leakage, and X(7)
  // is shared by windings 2 and 3: L(2,2) = 3.0 + 0.2 + 0.05 = 3.25 and L(2,3) = 3.0 + 0.05 =
  // 3.05.
  const f64 want[3][3] = {{3.1, 3.0, 3.0}, {3.0, 3.25, 3.05}, {3.0, 3.05, 3.35}};
  for (int32 i = 1; i <= 3; ++i)
    for (int32 j = 1; j <= 3; ++j) EXPECT_NEAR(L(i, j), want[i - 1][j - 1], 1e-15) << i << j;
  // Scaled by 1 / wb.
  IMC_LMATRIX(X, 2.0, L, 3);
  EXPECT_NEAR(L(2, 3), 3.05 / 2.0, 1e-15);
  // Each pair's mutual leakage goes to its own slot of the table.
  struct Pair {
    // Order of the matrix, index into the reactance table, and the two windings that share this
    // leakage.
    int32 n, slot, r, c;
  } pairs[] = {{5, 7, 2, 3}, {5, 8, 2, 4}, {5, 9, 2, 5}, {5, 10, 3, 4}, {5, 11, 3, 5}, {5, 12, 4, 5}, {4, 10, 3, 4}};
  for (const Pair& p : pairs) {
    ImcReactances Y;
    Y(1) = 1.0;
    Y(p.slot) = 0.5;
    ImcMatrix M;
    IMC_LMATRIX(Y, 1.0, M, p.n);
    for (int32 i = 1; i <= p.n; ++i)
      for (int32 j = 1; j <= p.n; ++j) {
        // A shared leakage links both windings, so it enters both diagonal entries as well as the
        // two off-diagonal ones. Slot 10, for example, gives 1.0 + 0.5 = 1.5 at (3,3), (3,4),
        // (4,3) and (4,4).
        const bool hit = (i == p.r || i == p.c) && (j == p.r || j == p.c);
        EXPECT_DOUBLE_EQ(M(i, j), hit ? 1.5 : 1.0) << p.slot << " " << i << j;
      }
  }
  // n = 4 leaves the slots of winding 5 unused.
  ImcReactances Z;
  // Slots 9, 11 and 12 belong to pairs with winding 5. If one leaked into the order 4 matrix, an
  // entry would read 8 instead of 1.
  Z(1) = 1.0, Z(9) = 7.0, Z(11) = 7.0, Z(12) = 7.0;
  IMC_LMATRIX(Z, 1.0, L, 4);
  for (int32 i = 1; i <= 4; ++i)
    for (int32 j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(L(i, j), 1.0);
}

TEST(ImcInvert, PivotsAndExchanges) {
  ImcMatrix inv;
  // The zero at (1,1) cannot serve as pivot, so this passes only with an exchange. The matrix is
  // its own inverse.
  IMC_INVERT(mat({{0, 1}, {1, 0}}), inv, 2);
  EXPECT_DOUBLE_EQ(inv(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(inv(1, 2), 1.0);
  EXPECT_DOUBLE_EQ(inv(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(inv(2, 2), 0.0);
  // Here the inverse differs from the input in sign, so an exchange undone on the wrong side or
  // not at all shows up.
  IMC_INVERT(mat({{0, 1}, {-1, 0}}), inv, 2);
  EXPECT_DOUBLE_EQ(inv(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(inv(1, 2), -1.0);
  EXPECT_DOUBLE_EQ(inv(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(inv(2, 2), 0.0);
  // A full 5 x 5 inductance matrix times its inverse is the identity.
  ImcReactances X;
  // All twelve slots are nonzero, so every pair leakage takes part in the product check.
  const f64 xs[12] = {3.0, 0.1, 0.12, 0.2, 0.25, 0.3, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06};
  for (int32 k = 1; k <= 12; ++k) X(k) = xs[k - 1];
  ImcMatrix L;
  IMC_LMATRIX(X, 314.0, L, 5);
  IMC_INVERT(L, inv, 5);
  for (int32 i = 1; i <= 5; ++i)
    for (int32 j = 1; j <= 5; ++j) {
      f64 s = 0.0;
      for (int32 k = 1; k <= 5; ++k) s += L(i, k) * inv(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
    }
}

TEST(ImcInvert, SingularMatricesEndTheRun) {
  // Three ways to run out of pivots: a column of zeros, a lone entry of 1e-21 that is nonzero but
  // still counts as zero, and equal rows that cancel during elimination.
  const ImcMatrix cases[] = {mat({{0, 1}, {0, 1}}), mat({{1e-21}}), mat({{1, 1}, {1, 1}})};
  const int32 order[] = {2, 1, 2};
  for (int32 c = 0; c < 3; ++c) {
    ConsoleCapture cap;
    ImcMatrix inv;
    EXPECT_THROW(IMC_INVERT(cases[c], inv, order[c]), RunAbort) << c;
    EXPECT_NE(cap.text.find("Unable to find the inverse of the matrix"), std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find("INDUCMC"), std::string::npos);
  }
  ImcMatrix inv;
  // The 9.0 is a marker: an order of zero must return before the output is written.
  inv(1, 1) = 9.0;
  IMC_INVERT(mat({{0}}), inv, 0);  // n < 1 does nothing
  EXPECT_DOUBLE_EQ(inv(1, 1), 9.0);
}

TEST(ImcMatstor, RowAfterRowFromNexc) {
  net_allocate(2, 1, 2);
  // NEXC is added to the base passed in, so element (1,1) lands at 55 + 10 + 1 = 66.
  g_ptrs.NEXC = 10;
  ImcMatrix M;
  for (int32 i = 1; i <= 3; ++i)
    for (int32 j = 1; j <= 3; ++j) M(i, j) = 10 * i + j;
  IMC_MATSTOR(M, 55, 1, 3);
  // Slots 65 and 75 lie just outside the nine values and must stay zero. Row 2 begins at 66 + 3 =
  // 69, and M(3,3) ends the block at 74.
  EXPECT_DOUBLE_EQ(g_nodes.STOR(65), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(66), 11.0);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(67), 12.0);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(69), 21.0);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(74), 33.0);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(75), 0.0);
  ImcMatrix B;
  // Direction 0 loads instead of storing. It finds the same block only while NEXC is still 10.
  IMC_MATSTOR(B, 55, 0, 3);
  for (int32 i = 1; i <= 3; ++i)
    for (int32 j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(B(i, j), M(i, j));
  ImcMatrix C;
  IMC_MATSTOR(C, 55, -1, 0);  // n < 1: nothing
  EXPECT_DOUBLE_EQ(C(1, 1), 0.0);
}

TEST(ImcFluxstep, ExactEulerStepWithoutResistanceOrSpeed) {
  net_allocate(2, 1, 2);
  g_run.DELT = 1e-4;
  ImcWindings R, pd, pq, ed, eq;
  ImcMatrix G;
  G(1, 1) = 2.0, G(1, 2) = 0.5, G(2, 1) = 0.5, G(2, 2) = 3.0;
  Imc3 v;
  v(1) = 0.3, v(2) = -0.4, v(3) = 0.1;
  const f64 va = 0.2, vb = -0.7;
  pd(1) = 1.0, pd(2) = 2.0, pq(1) = -1.0, pq(2) = 0.5;
  // With zero resistance and speed the derivatives are just the driving voltages. Given the same
  // values at the start, both Heun slopes agree and the step reduces to Euler, whatever G holds.
  ed(1) = v(1), ed(2) = va, eq(1) = v(2), eq(2) = vb;
  f64 p0 = 0.4;
  IMC_FLUXSTEP(R, 0.1, G, pd, pq, p0, ed, eq, v(3), 0.0, v, 314.0, va, vb, 2);
  EXPECT_NEAR(pd(1), 1.0 + 1e-4 * 0.3, 1e-15);
  EXPECT_NEAR(pd(2), 2.0 + 1e-4 * 0.2, 1e-15);
  EXPECT_NEAR(pq(1), -1.0 - 1e-4 * 0.4, 1e-15);
  EXPECT_NEAR(pq(2), 0.5 - 1e-4 * 0.7, 1e-15);
  EXPECT_NEAR(p0, 0.4 + 1e-4 * 0.1, 1e-15);
  // Nothing drives them: unchanged.
  ImcWindings z;
  Imc3 v0;
  IMC_FLUXSTEP(R, 0.1, G, pd, pq, p0, z, z, 0.0, 0.0, v0, 314.0, 0.0, 0.0, 2);
  EXPECT_NEAR(pd(1), 1.0 + 1e-4 * 0.3, 1e-15);
  EXPECT_NEAR(p0, 0.4 + 1e-4 * 0.1, 1e-15);
}

TEST(ImcFluxstep, HeunMatchesHandStepWithResistanceAndSpeed) {
  net_allocate(2, 1, 2);
  const f64 h = 1e-4, wb = 100.0, w = 0.9, Xs = 0.2;
  g_run.DELT = h;
  ImcWindings R, pd, pq, ed, eq;
  R(1) = 0.1;
  ImcMatrix G;
  G(1, 1) = 5.0;  // one winding
  pd(1) = 0.3, pq(1) = -0.2;
  // The step takes the starting derivatives as given; they need not follow from the fluxes.
  ed(1) = 1.0, eq(1) = 2.0;
  Imc3 v;
  v(1) = 0.5, v(2) = 0.25, v(3) = 0.05;
  f64 p0 = 0.01;
  const f64 e0 = 0.02;
  // By hand.
  const f64 Pd = 0.3 + h * 1.0, Pq = -0.2 + h * 2.0, P0 = 0.01 + h * e0;
  // Slopes at the predicted point. The speed terms cross the axes with opposite signs: Ed =
  // -0.15005 + 0.5 + 17.982 = 18.33195.
  const f64 Ed = -0.1 * 5.0 * Pd + 0.5 - Pq * w * wb;
  const f64 Eq = -0.1 * 5.0 * Pq + 0.25 + Pd * w * wb;
  const f64 E0 = 0.05 - wb * P0 / Xs * 0.1;
  IMC_FLUXSTEP(R, Xs, G, pd, pq, p0, ed, eq, e0, w, v, wb, 0.0, 0.0, 1);
  // The corrector averages both slopes: 0.3 + 0.5e-4 * 19.33195 = 0.3009666.
  EXPECT_NEAR(pd(1), 0.3 + h / 2 * (1.0 + Ed), 1e-15);
  EXPECT_NEAR(pq(1), -0.2 + h / 2 * (2.0 + Eq), 1e-15);
  EXPECT_NEAR(p0, 0.01 + h / 2 * (e0 + E0), 1e-15);
}

TEST(ImcNumerics, MoreThanFiveWindingsAreRefused) {
  ImcReactances X;
  ImcMatrix L;
  ConsoleCapture cap;
  EXPECT_THROW(IMC_LMATRIX(X, 1.0, L, 6), RunAbort);
  // L serves as input and output here; the order is refused before its contents matter.
  EXPECT_THROW(IMC_INVERT(L, L, 6), RunAbort);
}

}  // namespace
}  // namespace korva::test
