/*
 * Computes limits from piecewise characteristics, a susceptance, polynomial coefficients and a
 * matrix inverse. The two limit routines first condition their inputs through the same helper,
 * then choose a formula by where B lies relative to E and V. The polynomial routines hold
 * coefficients in ascending powers of s, and the two that build products work in complex numbers
 * and return real parts. Sizes too large for the fixed work arrays end the run.
 */
#include "controls/characteristics.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/slots.hpp"
#include "network/dense_matrix.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {
namespace {

// Coefficients of s^0..s^10.
constexpr int32 kCoefficients = 11;
// Largest matrix MAT_INVERT works on without allocating.
constexpr int32 kMaxInvert = 32;

// The levels shared by both characteristics.
struct Levels {
  // Magnitudes made fit for use as divisors and breakpoints: B at least 0.001, V within 0.01 to 1,
  // E from 0.009 up to V.
  f64 B, V, E, H;
};
Levels levels(f64 b, f64 v, f64 e) {
  Levels l;
  l.B = std::max(0.001, std::fabs(b));
  l.V = std::min(1.0, std::max(0.01, std::fabs(v)));
  // An E above V is pulled back to 0.9 V: e = 0.8 with v = 0.5 gives 0.45. The floor of 0.009
  // still fits under the smallest V, 0.01.
  l.E = std::max(0.009, std::fabs(e) > l.V ? 0.9 * l.V : std::fabs(e));
  // H shrinks to half the remaining gap near 1, so V + H stays within 1: V = 0.95 gives H = 0.025.
  l.H = 1.0 - l.V < 0.1 ? (1.0 - l.V) * 0.5 : 0.1;
  return l;
}

// Callers go straight on to fill fixed arrays after their size check, so they depend on the run
// ending here.
void refuse(const char* routine, const std::string& text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(routine, 0);
}

}  // namespace

void CHAR_LIMIT(f64 a, f64 b, f64 c, f64 v, f64 d, f64 e, f64& out1, f64& out2) {
  const Levels l = levels(b, v, e);
  const f64 A = std::fabs(a), C = std::fabs(c), M = std::min(C, std::fabs(d));
  out2 = A / (std::fabs(b) + 0.001);
  if (l.H + l.E > l.B)
    out1 = (l.H / (0.001 + l.E) + 1.0) * l.B;
  else
    out1 = l.V > l.B ? l.B + l.H : std::max(l.V + l.H, l.B);
  // At or below E the cap is M; between E and V it follows a line; from V up only A / |b| and C
  // limit.
  if (l.B <= l.E) {
    out2 = std::min(out2, M);
  } else if (l.V > l.B) {
    // The line runs from about M at B = E to about A / V at B = V. With E = 0.4, V = 0.9, M = 0.2
    // and A = 0.9, B = 0.65 lies halfway and gives about 0.6. The 1e-5 keeps the divisor off zero
    // when both ends are equal.
    const f64 k = (l.V - l.E) / (A / (l.V + 0.001) + 1e-5 - M);
    const f64 w = (l.B - l.E + M * k) / (0.001 + k);
    out2 = std::min(out2, w);
  }
  out2 = std::min(out2, C);
}

void CHAR_LIMIT_S(f64 a, f64 r, f64 b, f64 angle1, f64 angle2, f64 angle3, f64 c, f64 v, f64 d, f64 e, f64& out1,
                  f64& out2) {
  const int32 s = take_slots(Pool::STOR, 3, "CHAR_LIMIT_S");
  auto& S = g_nodes.STOR;
  const Levels l = levels(b, v, e);
  const f64 A = std::fabs(a), M = std::min(std::fabs(c), std::fabs(d)), R = std::max(0.01, r);
  const f64 u = std::cos(angle1), g1 = std::cos(angle2), g2 = std::cos(angle3);
  // The root is clamped at 0 and the divisor floored, so out1 stays finite when the expression
  // under the root turns negative or the cosines cancel.
  out1 = (u + std::sqrt(std::max(0.0, u * u - A / (R + 0.001) * (g1 * g1 - g2 * g2)))) * l.B /
         (std::max(0.01, g1 + g2) + 0.001);
  out2 = A / (out1 + 0.001);
  // Must follow out2, which is taken from the first value of out1; below V that value is then
  // replaced.
  if (l.B < l.V) out1 = l.H + l.E <= l.B ? std::min(l.B + l.H, l.V) : (l.H / (l.E + 0.001) + 1.0) * l.B;
  if (l.B <= l.E) {
    out2 = std::min(out2, M);
  } else if (l.V <= l.B) {
    // B back at V or above releases the stored line, so the next dip computes a new one.
    S(s + 1) = 0.0;
  } else {
    // The line is computed on the first step between E and V and then kept, so later changes of R,
    // M or the levels do not move it during the dip. Falling to E or below does not release it.
    if (S(s + 1) < 0.5) {
      const f64 k = (l.V - l.E) / (1e-5 - M + R / (l.V + 0.001));
      S(s + 2) = k;
      S(s + 3) = l.E - M * k;
      S(s + 1) = 1.0;
    }
    out2 = std::min(out2, (l.B - S(s + 3)) / (S(s + 2) + 0.001));
  }
  out2 = std::min(out2, std::fabs(c));
}

f64 SUSCEPT_CALC(f64 x, f64 p, f64 q, f64 r, f64 s) {
  return (x - (1.0 - p * q / r) * p * q) / (1.0 - (2.0 * p * q + s) / r);
}

void SVC_SUSCEPT(f64 x, f64 p, f64& out1, f64& out2) {
  const int32 k = take_slots(Pool::RTCF, 3, "SVC_SUSCEPT");
  // The stored order is r, s, q, not the argument order of SUSCEPT_CALC.
  const f64 r = g_stor.RTCF(k), s = g_stor.RTCF(k + 1), q = g_stor.RTCF(k + 2);
  out1 = SUSCEPT_CALC(x, p, q, r, s);
  out2 = s;
}

// Mode 1 replaces s by s / w; mode 2 replaces s by w / s and multiplies by s^n, hence the
// reversal. For 1, 2, 3 and w = 10 they give 1, 0.2, 0.03 and 300, 20, 1.
void POLY_SCALE(int32 n, f64 w, int32 mode, f64* A, f64* B) {
  if (n < 0 || (mode != 1 && mode != 2)) return;
  f64 wk = 1.0;
  for (int32 k = 0; k <= n; ++k) {
    if (mode == 1) {
      A[k] /= wk;
      B[k] /= wk;
    } else {
      A[k] *= wk;
      B[k] *= wk;
    }
    wk *= w;
  }
  if (mode == 2) {
    std::reverse(A, A + n + 1);
    std::reverse(B, B + n + 1);
  }
}

// Multiplies the factors A s^2 + B s + C one by one; n = 0 leaves the constant 1. Each raises the
// degree by 2, so five reach s^10.
void POLY_QUADS(const c64* A, const c64* B, const c64* C, int32 n, f64* out) {
  if (n > 5) refuse("POLY_QUADS", "POLY_QUADS - At most 5 quadratic factors fit in 11 coefficients.");
  c64 p[kCoefficients] = {};
  p[0] = 1.0;
  int32 degree = 0;
  for (int32 k = 0; k < n; ++k) {
    c64 q[kCoefficients] = {};
    for (int32 j = 0; j <= degree; ++j) {
      q[j] += p[j] * C[k];
      q[j + 1] += p[j] * B[k];
      q[j + 2] += p[j] * A[k];
    }
    degree += 2;
    std::copy(q, q + kCoefficients, p);
  }
  // Imaginary parts are dropped, so the result is the full product only if complex factors come in
  // conjugate pairs.
  for (int32 j = 0; j < kCoefficients; ++j) out[j] = p[j].real();
}

void POLY_ROOTS(const c64* roots, int32 n, f64* out) {
  if (n > 10) refuse("POLY_ROOTS", "POLY_ROOTS - At most 10 roots fit in 11 coefficients.");
  c64 p[kCoefficients] = {};
  p[0] = 1.0;
  // The update is in place, so j runs downwards to read p[j - 1] before it changes. Roots 1 and 2
  // give 2, -3, 1.
  for (int32 k = 0; k < n; ++k) {
    // p := p (s - root): shift up and subtract root times p.
    for (int32 j = k + 1; j >= 1; --j) p[j] = p[j - 1] - roots[k] * p[j];
    p[0] = -roots[k] * p[0];
  }
  for (int32 j = 0; j < kCoefficients; ++j) out[j] = p[j].real();
}

void MAT_INVERT(const f64* matrix, int32 n, int32 m, f64* inverse) {
  if (n < 1) return;
  if (n > kMaxInvert || m < n)
    refuse("MAT_INVERT", "MAT_INVERT - The matrix must have 1 to " + std::to_string(kMaxInvert) +
                             " rows and no more rows than its leading dimension.");
  // The inversion works on a closely packed n by n copy, so the input's leading dimension m drops
  // out and matrix and inverse may be the same array.
  f64 work[kMaxInvert * kMaxInvert];
  int32 rows[kMaxInvert], cols[kMaxInvert];
  for (int32 j = 0; j < n; ++j)
    for (int32 i = 0; i < n; ++i) work[i + j * n] = matrix[i + j * m];
  f64 unused = 0.0, det = 0.0;
  MATINV_ENTRY(work, unused, n, det, rows, cols);
  for (int32 j = 0; j < n; ++j)
    for (int32 i = 0; i < n; ++i) inverse[i + j * m] = work[i + j * n];
}

}  // namespace korva
