// abc-dq0 transformation, saturation curves and the machine-record helpers
// against values computed here: the inverse transformation, direct matrix
// inverses, the normalisation formulas and the typical-data table.
#include <cmath>
#include <string>

#include "block_fixture.hpp"
#include "controls/abc_dq0.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.14159265358979323846;

// The index counts from the current NEXC, so the same j names another cell once NEXC changes: with
// NEXC = 7, R(54) is STOR(61). Set NEXC before filling a record.
f64& R(int32 j) { return g_nodes.STOR(g_ptrs.NEXC + j); }

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count separately.
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST_F(BlockTest, AbcDq0BalancedCosinesGiveUnitD) {
  for (const f64 theta : {0.0, 0.3, 1.7, -2.5, 6.0, 100.0}) {
    f64 a = std::cos(theta), b = std::cos(theta - 2 * kPi / 3), c = std::cos(theta + 2 * kPi / 3);
    // The start values differ from each expected result, so an output that the call leaves
    // unwritten fails the check.
    f64 d = -9, q = -9, z = -9;
    ABC_DQ0(a, b, c, d, q, z, theta, 0);
    EXPECT_NEAR(d, 1.0, 1e-12) << theta;
    EXPECT_NEAR(q, 0.0, 1e-12) << theta;
    EXPECT_NEAR(z, 0.0, 1e-12) << theta;
  }
}

TEST_F(BlockTest, AbcDq0RoundTrip) {
  // The first three values of each set do not sum to zero (0.95, 5 and 8.5), so the zero-sequence
  // part has to survive the round trip too.
  const f64 cases[][4] = {{1.0, -0.3, 0.25, 0.4}, {0.0, 0.0, 5.0, -1.2}, {-2.0, 7.5, 3.0, 3.0}};
  for (const auto& k : cases) {
    f64 a = k[0], b = k[1], c = k[2], d = 0, q = 0, z = 0;
    ABC_DQ0(a, b, c, d, q, z, k[3], 1);
    f64 a2 = 0, b2 = 0, c2 = 0;
    ABC_DQ0(a2, b2, c2, d, q, z, k[3], -1);
    EXPECT_NEAR(a2, k[0], 1e-12);
    EXPECT_NEAR(b2, k[1], 1e-12);
    EXPECT_NEAR(c2, k[2], 1e-12);
  }
  // dq0 -> abc leaves d, q and z as they are.
  f64 a = 0, b = 0, c = 0, d = 2, q = 0, z = 0.5;
  // At angle 0, a = d + z = 2 + 0.5 = 2.5 and b = 2 cos(-120 deg) + 0.5 = -0.5.
  ABC_DQ0(a, b, c, d, q, z, 0.0, -1);
  EXPECT_NEAR(a, 2.5, 1e-12);
  EXPECT_NEAR(b, 2 * std::cos(-2 * kPi / 3) + 0.5, 1e-12);
  EXPECT_EQ(d, 2.0);
}

// Inverse of a symmetric 3 x 3 matrix by Gauss-Jordan elimination.
void invert3(f64 (&m)[3][3], f64 (&inv)[3][3]) {
  // The left half starts as m and the right half as the identity; row operations that turn the
  // left into the identity leave the inverse on the right.
  f64 a[3][6];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) a[i][j] = j < 3 ? m[i][j] : (j - 3 == i ? 1.0 : 0.0);
  for (int col = 0; col < 3; ++col) {
    // The largest remaining entry of the column becomes the pivot, which avoids dividing by a zero
    // or tiny diagonal. A singular matrix still ends in a division by zero.
    int piv = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
    for (int j = 0; j < 6; ++j) std::swap(a[col][j], a[piv][j]);
    // The pivot is copied first because the loop overwrites a[col][col] with 1 on its way along
    // the row; f below is copied for the same reason.
    const f64 p = a[col][col];
    for (int j = 0; j < 6; ++j) a[col][j] /= p;
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      const f64 f = a[r][col];
      for (int j = 0; j < 6; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv[i][j] = a[i][j + 3];
}

void axis_record(int32 k) {
  // R(54) lies outside the k-based part, so records at different k share this one value.
  R(54) = 0.15;
  R(k + 1) = 1.7;   // M
  R(k + 2) = 0.02;
  R(k + 3) = 0.09;
  R(k + 4) = 0.31;
}

TEST_F(BlockTest, AxisInvMatchesADirectInverse) {
  g_ptrs.NEXC = 7;  // the record need not start at the pool's beginning
  const int32 k = 10;
  axis_record(k);
  AXIS_INV(k, 3);
  const f64 M = R(k + 1);
  f64 L[3][3] = {{R(54) + M, M, M},
                 {M, R(k + 3) + R(k + 2) + M, R(k + 2) + M},
                 {M, R(k + 2) + M, R(k + 4) + R(k + 2) + M}};
  f64 inv[3][3];
  invert3(L, inv);
  // The six results are the upper triangle row by row (11, 12, 13, 22, 23, 33); symmetry gives the
  // rest.
  const f64 want[6] = {inv[0][0], inv[0][1], inv[0][2], inv[1][1], inv[1][2], inv[2][2]};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(R(k + 13 + i), want[i], 1e-12 * std::fabs(want[0])) << i;

  // Size 2: the 2 x 2 matrix of L11 and L22 with the coupling M.
  AXIS_INV(k, 2);
  // Here l11 = 1.85, l22 = 1.81 and det = 3.3485 - 2.89 = 0.4585.
  const f64 l11 = R(54) + M, l22 = R(k + 3) + R(k + 2) + M, det = l11 * l22 - M * M;
  EXPECT_NEAR(R(k + 13), l22 / det, 1e-12);
  EXPECT_NEAR(R(k + 14), -M / det, 1e-12);
  // The size 3 call left values in the third row and column, so these zeros must be written by the
  // size 2 call.
  EXPECT_EQ(R(k + 15), 0.0);
  EXPECT_NEAR(R(k + 16), l11 / det, 1e-12);
  EXPECT_EQ(R(k + 17), 0.0);
  EXPECT_EQ(R(k + 18), 0.0);
  EXPECT_EQ(g_ptrs.NEXC, 7);
}

TEST_F(BlockTest, AxisCurrSolvesBothAxes) {
  const int32 kd0 = 110, kq0 = 140;  // inverses clear of the record entries read
  axis_record(kd0);
  // This gives M = 1.25 and 0.10, 0.15, 0.20 for the q axis, unlike the d axis, so mixing up the
  // two records would show.
  for (int j = 1; j <= 4; ++j) R(kq0 + j) = 0.05 * j + (j == 1 ? 1.2 : 0.0);
  AXIS_INV(kd0, 3);
  AXIS_INV(kq0, 3);
  const f64 vals[][2] = {{1, 0.01}, {7, 1.1}, {8, 0.7}, {5, 0.02}, {6, 0.03}, {24, 0.004},
                         {30, 0.8}, {31, 0.05}, {37, -0.6}, {38, 0.2}, {35, 0.015}, {36, 0.025}};
  for (const auto& v : vals) R(static_cast<int32>(v[0])) = v[1];
  const f64 A[3] = {0.9, -0.2, 0.1}, B[3] = {0.3, 0.4, -0.5};
  f64 D[3], Q[3];
  // AXIS_CURR moves both offsets on by 13, to the first inverse entry; the copies keep kd0 and kq0
  // usable for the check below.
  int32 kd = kd0, kq = kq0;
  AXIS_CURR(A, D, B, Q, kd, kq);
  EXPECT_EQ(kd, kd0 + 13);
  EXPECT_EQ(kq, kq0 + 13);
  // L D = ed and L Q = eq with the axis matrices.
  const f64 ed[3] = {R(7) - A[0] * R(24) - ((B[0] + B[1] + B[2]) * R(31) + R(54) * B[0]) * R(30), R(8) - A[1] * R(5),
                     -A[2] * R(6)};
  // The cross terms differ in sign: the d side subtracts the one built from B, while the q side
  // adds the one built from A.
  const f64 eq[3] = {R(37) - B[0] * R(24) + ((A[0] + A[1] + A[2]) * R(1) + R(54) * A[0]) * R(30),
                     R(38) - B[1] * R(35), -B[2] * R(36)};
  // The currents are multiplied back by the axis matrix and compared with the right sides, so no
  // second inverse is needed.
  for (int axis = 0; axis < 2; ++axis) {
    const int32 k = axis == 0 ? kd0 : kq0;
    const f64 M = R(k + 1);
    const f64 L[3][3] = {{R(54) + M, M, M},
                         {M, R(k + 3) + R(k + 2) + M, R(k + 2) + M},
                         {M, R(k + 2) + M, R(k + 4) + R(k + 2) + M}};
    const f64* x = axis == 0 ? D : Q;
    const f64* e = axis == 0 ? ed : eq;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(L[i][0] * x[0] + L[i][1] * x[1] + L[i][2] * x[2], e[i], 1e-12) << axis << i;
  }
}

TEST_F(BlockTest, SatCheckNormalisesCurrentFluxAndWarnsOnce) {
  ConsoleCapture cap;
  // Already normalised and monotonic: unchanged, silent.
  f64 X[10] = {0, 0.1, 0.2, 0.4, -1, 0, 0, 0, 0, 0}, Y[10] = {1, 1, 0.9, 0.7, -1, 0, 0, 0, 0, 0};
  SAT_CHECK(2.0, X, Y);
  EXPECT_EQ(X[2], 0.2);
  EXPECT_EQ(Y[3], 0.7);
  EXPECT_EQ(cap.text.find("Monotonic"), std::string::npos);
  // (current, flux): Y := Y / (s X), X := X s / p with s = Y2 / X2.
  f64 X2[10] = {0, 0.1, 0.2, 0.4, -1}, Y2[10] = {0, 0.5, 0.9, 1.2, -1};
  SAT_CHECK(2.0, X2, Y2);
  // s = 0.5 / 0.1 = 5, so the third Y is 0.9 / (5 * 0.2) = 0.9 and the fourth X is 0.4 * 5 / 2 =
  // 1.
  const f64 s = 5.0;
  // Y / (s X) would be 0 / 0 at the first point, which is expected to be exactly 1.
  EXPECT_EQ(Y2[0], 1.0);
  EXPECT_NEAR(Y2[1], 1.0, 1e-15);
  EXPECT_NEAR(Y2[2], 0.9 / (s * 0.2), 1e-15);
  EXPECT_NEAR(X2[3], 0.4 * s / 2.0, 1e-15);
  // The -1 that ends the curve must not be scaled, or the end of the points would be lost.
  EXPECT_EQ(X2[4], -1.0);
  EXPECT_EQ(cap.text.find("Monotonic"), std::string::npos);
  // Two falls: one warning.
  f64 X3[10] = {0, 0.3, 0.2, 0.1, -1}, Y3[10] = {1, 1, 0.9, 0.8, -1};
  SAT_CHECK(1.0, X3, Y3);
  EXPECT_EQ(count_of(cap.text, "Saturation Curve not Monotonic"), 1u);
}

TEST_F(BlockTest, SatNormAboutAnOffset) {
  f64 X[10] = {0, 0.2, 0.5, -1}, Y[10] = {0, 0.6, 1.0, -1};
  SAT_NORM(0.5, X, Y);
  // r = 0.6 / 0.2 is the second point's ratio; less the offset 0.5 it is the divisor, so the third
  // Y becomes (2 - 0.5) / 2.5 = 0.6.
  const f64 r = 3.0;
  EXPECT_EQ(Y[0], 1.0);
  EXPECT_NEAR(Y[1], 1.0, 1e-15);
  EXPECT_NEAR(Y[2], (1.0 / 0.5 - 0.5) / (r - 0.5), 1e-15);
  // Second Y already 1: unchanged.
  f64 X2[10] = {0, 0.2, 0.5, -1}, Y2[10] = {0.3, 1.0, 0.7, -1};
  SAT_NORM(0.5, X2, Y2);
  EXPECT_EQ(Y2[0], 0.3);
  EXPECT_EQ(Y2[2], 0.7);
}

TEST_F(BlockTest, SatLookupInterpolatesAndExtrapolatesGeometrically) {
  g_ptrs.NRTCF = 11;
  const int32 k = 4;  // first point at RTCF(11 + 4 - 2)
  const f64 pts[] = {0, 1, 1, 1, 2, 0.8, 3, 0.64, -1, -1};
  for (int i = 0; i < 10; ++i) g_stor.RTCF(13 + i) = pts[i];
  f64 y, slope;
  SAT_LOOKUP(1.5, y, slope, k);
  EXPECT_NEAR(y, 0.9, 1e-15);
  // The slope is that of the product X Y, not of Y: (1.6 - 1) / 1 = 0.6.
  EXPECT_NEAR(slope, (0.8 * 2 - 1 * 1) / 1.0, 1e-15);
  // Beyond the last point: the same ratio per X step (0.8 per unit).
  SAT_LOOKUP10(5.0, y, slope, k);
  // X = 5 lies three units past the point (2, 0.8), giving 0.8 * 0.8^3 = 0.4096; the slope stays
  // that of the last segment, 0.32.
  EXPECT_NEAR(y, 0.8 * std::pow(0.8, 3.0), 1e-14);
  EXPECT_NEAR(slope, 0.64 * 3 - 0.8 * 2, 1e-15);
  EXPECT_EQ(g_ptrs.NRTCF, 11);
  // The record form on the same points.
  g_ptrs.NEXC = 3;
  for (int i = 0; i < 10; ++i) R(61 + i) = pts[i];
  // The argument 63 is the second point's X; the curve itself starts two cells earlier, at R(61).
  SAT_REC_LOOK(4.0, y, slope, 63);
  EXPECT_NEAR(y, 0.64 * 0.8, 1e-14);
  SAT_REC_LOOK(0.5, y, slope, 63);
  EXPECT_EQ(y, 1.0);
}

TEST_F(BlockTest, SatRecNormScalesAndReportsAFall) {
  ConsoleCapture cap;
  R(28) = 2.0;
  const f64 pts[] = {0, 0, 0.1, 0.5, 0.2, 0.8, 0.15, 0.9, -1, -1};
  for (int i = 0; i < 10; ++i) R(61 + i) = pts[i];
  SAT_REC_NORM(63);
  // R(28) = 2 enters the X scale only: c = 5 / 2 * sqrt(2), about 3.536, while Y is divided by s
  // X.
  const f64 s = 5.0, c = s / 2.0 * 1.4142135623730951;
  EXPECT_EQ(R(62), 1.0);
  EXPECT_NEAR(R(64), 1.0, 1e-15);
  EXPECT_NEAR(R(63), c * 0.1, 1e-15);
  EXPECT_NEAR(R(66), 0.8 / (0.2 * s), 1e-15);
  EXPECT_NEAR(R(67), c * 0.15, 1e-15);
  // Point 4 falls back in X.
  EXPECT_EQ(count_of(cap.text, "SATURATION CURVE NOT MONOTONIC"), 1u);
  // A normalised curve is only checked.
  cap.text.clear();
  const f64 ok[] = {0, 1.0005, 0.1, 1, 0.2, 0.9, -1, -1};
  for (int i = 0; i < 8; ++i) R(81 + i) = ok[i];
  SAT_REC_NORM(83);
  // A first Y of 1.0005 would become 1 if the curve were normalised again, so its survival shows
  // that the values were left alone.
  EXPECT_EQ(R(82), 1.0005);
  EXPECT_EQ(R(85), 0.2);
  EXPECT_EQ(cap.text.find("NOT MONOTONIC"), std::string::npos);
}

TEST_F(BlockTest, MachTypicalClasses) {
  struct Case {
    f64 rating;
    f64 r58, r4, r24, r27, r28, r29, r59;
  };
  // The ratings sit on and just above the limits 10 and 500; a rating equal to a limit belongs to
  // the lower class.
  const Case cases[] = {{10.0, 136.0, 0.424, 0.0767, 0.0799, 1.917, 0.171, 0.01},
                        {10.5, 200.0, 0.105, 0.066, 0.046, 3.86, 0.122, 0.008},
                        {500.0, 200.0, 0.105, 0.066, 0.046, 3.86, 0.122, 0.008},
                        {500.5, 373.3, 0.0539, 0.015, 0.091, 6.319, 0.1418, 0.0062}};
  for (const Case& t : cases) {
    // Each case needs fresh pools, since the call replaces the rating in R(24) and would otherwise
    // leave the previous class's curves behind.
    allocate_pools();
    // The rating goes in negated, and the call overwrites it with the class's own value.
    R(24) = -t.rating;
    R(60) = 4.0;
    MACH_TYPICAL();
    EXPECT_NEAR(R(58), t.r58 / 4.0, 1e-15) << t.rating;
    EXPECT_EQ(R(4), t.r4);
    EXPECT_EQ(R(24), t.r24);
    EXPECT_EQ(R(27), t.r27);
    EXPECT_EQ(R(28), t.r28);
    EXPECT_EQ(R(29), t.r29);
    EXPECT_EQ(R(59), t.r59);
    if (t.rating <= 10.0) {
      EXPECT_EQ(R(79), 1.219);
      EXPECT_EQ(R(100), 0.642);
      continue;
    }
    // The second curve normalised: Y2 = 1, X2 scaled by s / (R(27) + R(29)).
    const f64 s = 0.286 / 1.196, c = s / (t.r27 + t.r29);
    EXPECT_EQ(R(82), 1.0);
    EXPECT_NEAR(R(84), 1.0, 1e-15);
    EXPECT_NEAR(R(83), c * 1.196, 1e-15);
    EXPECT_NEAR(R(86), 0.4 / (1.82 * s), 1e-15);
    EXPECT_EQ(R(91), -1.0);
    if (t.rating > 500.0) {
      // The first curve (current, flux) normalised about R(27).
      const f64 q = 0.5 / 0.078 - 0.091;
      EXPECT_EQ(R(62), 1.0);
      EXPECT_NEAR(R(64), 1.0, 1e-14);
      EXPECT_NEAR(R(66), (0.7 / 0.111 - 0.091) / q, 1e-14);
      // This normalisation changes Y only, so the second X keeps its table value.
      EXPECT_EQ(R(63), 0.078);
    } else {
      EXPECT_EQ(R(80), 0.646);
    }
  }
}

}  // namespace
}  // namespace korva::test
