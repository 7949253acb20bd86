#include "controls/abc_dq0.hpp"

#include <cmath>

#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

constexpr f64 kTwoThirdsPi = 2.094395102393195;

// R(j) of the machine data record.
inline f64& rec(int32 j) { return g_nodes.STOR(g_ptrs.NEXC + j); }

// Lookup on ten interleaved points p[0] = X1, p[1] = Y1, ...
void lookup_points(const f64* p, f64 x, f64& y, f64& slope) {
  int32 last = 1;  // last valid point (1-based)
  for (int32 j = 2; j <= 10; ++j) {
    const f64 X = p[2 * (j - 1)], Y = p[2 * (j - 1) + 1];
    if (X < 0.0) break;
    last = j;
    if (X > x) {
      const f64 Xp = p[2 * (j - 2)], Yp = p[2 * (j - 2) + 1];
      y = Yp + (Y - Yp) * (x - Xp) / (X - Xp);
      slope = (Y * X - Yp * Xp) / (X - Xp);
      return;
    }
  }
  if (last < 2) {
    // A curve of one point is flat.
    y = p[1];
    slope = p[1];
    return;
  }
  const f64 X = p[2 * (last - 1)], Y = p[2 * (last - 1) + 1];
  const f64 Xp = p[2 * (last - 2)], Yp = p[2 * (last - 2) + 1];
  y = Yp * std::exp(std::log(Y / Yp) * (x - Xp) / (X - Xp));
  slope = (Y * X - Yp * Xp) / (X - Xp);
}

void rtcf_points(f64* p, int32 k) {
  const int32 first = g_ptrs.NRTCF + k - 2;
  for (int32 i = 0; i < 20; ++i) p[i] = g_stor.RTCF(first + i);
}

void record_points(f64* p, int32 k) {
  for (int32 i = 0; i < 20; ++i) p[i] = rec(k - 2 + i);
}

// Step 2 of the record normalisation: points in (current, flux) to the
// normalised form with the secant slope s of the second point and the X
// scale c.
void rec_normalise(int32 k, f64 s, f64 c) {
  rec(k - 1) = 1.0;
  for (int32 j = 2; j <= 10; ++j) {
    f64& X = rec(k - 2 + 2 * (j - 1));
    f64& Y = rec(k - 1 + 2 * (j - 1));
    if (X < 0.0) break;
    Y = Y / (X * s);
    X = c * X;
  }
}

// Step 3: message 264 at each point that breaks the monotony.
void rec_monotony(int32 k, f64 c) {
  for (int32 j = 2; j <= 10; ++j) {
    const f64 X = rec(k - 2 + 2 * (j - 1)), Y = rec(k - 1 + 2 * (j - 1));
    if (X < 0.0) break;
    const f64 Xp = rec(k - 2 + 2 * (j - 2)), Yp = rec(k - 1 + 2 * (j - 2));
    if (X < Xp || Y > Yp) OUTMSG(264, 0, 0, 0, c, 0.0, "");
  }
}

void set_curve(int32 start, const f64 (&pts)[20], int32 n) {
  for (int32 i = 0; i < 2 * n; ++i) rec(start + i) = pts[i];
}

}  // namespace

void ABC_DQ0(f64& a, f64& b, f64& c, f64& d, f64& q, f64& z, f64 theta, int32 direction) {
  const f64 ca = std::cos(theta), cb = std::cos(theta - kTwoThirdsPi);
  const f64 sa = std::sin(theta), sb = std::sin(theta - kTwoThirdsPi);
  const f64 cc = -ca - cb, sc = -sa - sb;
  if (direction >= 0) {
    z = (a + b + c) * 0.333333333333333;
    d = (ca * a + cb * b + cc * c) * 0.666666666666667;
    q = (sa * a + sb * b + sc * c) * 0.666666666666667;
  } else {
    a = ca * d + sa * q + z;
    b = cb * d + sb * q + z;
    c = cc * d + sc * q + z;
  }
}

// The cosine and sine of -theta are those of theta, the sine negated, bit
// for bit (the library's sine and cosine are symmetric about 0), so the
// frame at -theta takes them from the frame at theta: three sine-cosine
// pairs instead of four. Each frame's sums as in ABC_DQ0.
void abc_dq0_both_signs(f64 a, f64 b, f64 c, f64 theta, f64& dN, f64& qN, f64& zN, f64& dP, f64& qP, f64& zP) {
  const f64 minus = -theta;
  const f64 ca = std::cos(theta), sa = std::sin(theta);
  const f64 cbP = std::cos(theta - kTwoThirdsPi), sbP = std::sin(theta - kTwoThirdsPi);
  const f64 cbN = std::cos(minus - kTwoThirdsPi), sbN = std::sin(minus - kTwoThirdsPi);
  const f64 saN = -sa;
  const f64 ccN = -ca - cbN, scN = -saN - sbN;
  zN = (a + b + c) * 0.333333333333333;
  dN = (ca * a + cbN * b + ccN * c) * 0.666666666666667;
  qN = (saN * a + sbN * b + scN * c) * 0.666666666666667;
  const f64 ccP = -ca - cbP, scP = -sa - sbP;
  zP = (a + b + c) * 0.333333333333333;
  dP = (ca * a + cbP * b + ccP * c) * 0.666666666666667;
  qP = (sa * a + sbP * b + scP * c) * 0.666666666666667;
}

void SAT_CHECK(f64 p, f64* X, f64* Y) {
  if (std::fabs(Y[0] - 1.0) > 0.001) {
    const f64 s = Y[1] / X[1];
    Y[0] = 1.0;
    for (int32 j = 1; j < 10; ++j) {
      if (X[j] < 0.0) break;
      Y[j] = Y[j] / (s * X[j]);
      X[j] = X[j] * s / p;
    }
  }
  for (int32 j = 1; j < 10; ++j) {
    if (X[j] < 0.0) break;
    if (X[j] < X[j - 1] || Y[j] > Y[j - 1]) {
      COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Saturation Curve not Monotonic");
      break;
    }
  }
}

void SAT_NORM(f64 p, f64* X, f64* Y) {
  if (std::fabs(Y[1] - 1.0) <= 0.001) return;
  const f64 r = Y[1] / X[1];
  Y[0] = 1.0;
  for (int32 j = 1; j < 10; ++j) {
    if (X[j] < 0.0) break;
    Y[j] = (Y[j] / X[j] - p) / (r - p);
  }
}

void SAT_LOOKUP(f64 x, f64& y, f64& slope, int32 k) {
  f64 p[20];
  rtcf_points(p, k);
  lookup_points(p, x, y, slope);
}

void SAT_LOOKUP10(f64 x, f64& y, f64& slope, int32 k) {
  f64 p[20];
  rtcf_points(p, k);
  lookup_points(p, x, y, slope);
}

void SAT_REC_LOOK(f64 x, f64& y, f64& slope, int32 k) {
  f64 p[20];
  record_points(p, k);
  lookup_points(p, x, y, slope);
}

void SAT_REC_NORM(int32 k) {
  const f64 y1 = rec(k - 1);
  f64 c = 1.0;
  if (!(y1 > 0.999 && y1 <= 1.001)) {
    const f64 s = rec(k + 1) / rec(k);
    if (k == 63)
      c = s / rec(28) * 1.4142135623730951;
    else if (k == 83)
      c = s / (rec(27) + rec(29));
    rec_normalise(k, s, c);
  }
  rec_monotony(k, c);
}

void SAT_REC_NRM2() {
  const f64 y2 = rec(64);
  if (y2 >= 0.999 && y2 < 1.001) return;
  const f64 q = rec(64) / rec(63) - rec(27);
  rec(62) = 1.0;
  for (int32 j = 63; j <= 79; j += 2) {
    if (rec(j) < 0.0) break;
    rec(j + 1) = (rec(j + 1) / rec(j) - rec(27)) / q;
  }
}

void MACH_TYPICAL() {
  const f64 rating = -rec(24);
  const int32 cls = rating <= 10.0 ? 1 : rating <= 500.0 ? 2 : 3;
  static constexpr f64 kTable[3][10] = {
      // R(58) numerator, R(4), R(5), R(6), R(24), R(27), R(28), R(29), R(59)
      {136.0, 0.424, 0.071, 0.311, 0.0767, 0.0799, 1.917, 0.171, 0.01, 0.0},
      {200.0, 0.105, 0.298, 0.018, 0.066, 0.046, 3.86, 0.122, 0.008, 0.0},
      {373.3, 0.0539, 0.0507, 0.0095, 0.015, 0.091, 6.319, 0.1418, 0.0062, 0.0},
  };
  const f64* t = kTable[cls - 1];
  rec(58) = t[0] / rec(60);
  rec(4) = t[1];
  rec(5) = t[2];
  rec(6) = t[3];
  rec(24) = t[4];
  rec(27) = t[5];
  rec(28) = t[6];
  rec(29) = t[7];
  rec(59) = t[8];

  static constexpr f64 kFirst1[20] = {0, 1, 0.099, 1, 0.148, 0.98, 0.194, 0.978, 0.246, 0.965,
                                      0.301, 0.941, 0.358, 0.923, 0.424, 0.886, 0.894, 0.561, 1.219, 0.428};
  static constexpr f64 kSecond1[20] = {0, 1, 0.781, 1, 0.995, 0.951, 1.312, 0.934, 1.637, 0.872,
                                       2.094, 0.824, 2.856, 0.759, 3.821, 0.7, 4.714, 0.659, 5.287, 0.642};
  static constexpr f64 kFirst2[20] = {0, 1, 0.151, 1, 0.215, 0.984, 0.248, 0.975, 0.307, 0.919,
                                      0.342, 0.88, 0.377, 0.838, 0.429, 0.77, 0.493, 0.684, 0.555, 0.646};
  static constexpr f64 kFirst3[20] = {0, 0, 0.078, 0.5, 0.111, 0.7, 0.128, 0.8, 0.159, 0.938,
                                      0.177, 1.0, 0.195, 1.05, 0.222, 1.1, 0.255, 1.125, 0.287, 1.197};
  static constexpr f64 kSecond23[20] = {0, 0, 1.196, 0.286, 1.82, 0.4, 2.861, 0.564, 5.882, 0.981, -1, -1};

  if (cls == 1) {
    set_curve(61, kFirst1, 10);
    set_curve(81, kSecond1, 10);
    return;
  }
  if (cls == 2) {
    set_curve(61, kFirst2, 10);
  } else {
    set_curve(61, kFirst3, 10);
    SAT_REC_NRM2();
  }
  set_curve(81, kSecond23, 6);
  const f64 s = rec(84) / rec(83);
  const f64 c = s / (rec(27) + rec(29));
  rec_normalise(83, s, c);
  rec_monotony(83, c);
}

void AXIS_INV(int32 k, int32 size) {
  const f64 M = rec(k + 1);
  const f64 L11 = rec(54) + M;
  const f64 L22 = rec(k + 3) + rec(k + 2) + M;
  const f64 L23 = rec(k + 2) + M;
  const f64 L33 = rec(k + 4) + rec(k + 2) + M;
  f64 C11, C12, C13, C22, C23, C33, D;
  if (size == 2) {
    C11 = L22;
    C12 = -M;
    C22 = L11;
    C13 = C23 = C33 = 0.0;
    D = L11 * L22 - M * M;
  } else {
    C11 = L22 * L33 - L23 * L23;
    C12 = (L23 - L33) * M;
    C13 = (L23 - L22) * M;
    C22 = L11 * L33 - M * M;
    C23 = M * M - L11 * L23;
    C33 = L11 * L22 - M * M;
    D = L11 * C11 + M * (C12 + C13);
  }
  rec(k + 13) = C11 / D;
  rec(k + 14) = C12 / D;
  rec(k + 15) = C13 / D;
  rec(k + 16) = C22 / D;
  rec(k + 17) = C23 / D;
  rec(k + 18) = C33 / D;
}

void AXIS_CURR(const f64* A, f64* D, const f64* B, f64* Q, int32& kd, int32& kq) {
  const f64 ed[3] = {rec(7) - A[0] * rec(24) - ((B[0] + B[1] + B[2]) * rec(31) + rec(54) * B[0]) * rec(30),
                     rec(8) - A[1] * rec(5), -A[2] * rec(6)};
  const f64 eq[3] = {rec(37) - B[0] * rec(24) + ((A[0] + A[1] + A[2]) * rec(1) + rec(54) * A[0]) * rec(30),
                     rec(38) - B[1] * rec(35), -B[2] * rec(36)};
  const auto apply = [](int32 k, const f64* e, f64* out) {
    const f64 i1 = rec(k + 13), i2 = rec(k + 14), i3 = rec(k + 15);
    const f64 i4 = rec(k + 16), i5 = rec(k + 17), i6 = rec(k + 18);
    out[0] = i1 * e[0] + i2 * e[1] + i3 * e[2];
    out[1] = i2 * e[0] + i4 * e[1] + i5 * e[2];
    out[2] = i3 * e[0] + i5 * e[1] + i6 * e[2];
  };
  apply(kd, ed, D);
  apply(kq, eq, Q);
  kd += 13;
  kq += 13;
}

}  // namespace korva
