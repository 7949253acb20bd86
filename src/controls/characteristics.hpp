// Limiting characteristics, the compensator susceptance and the polynomial
// and matrix utilities of filter design. Complex values are two consecutive
// reals (real part first); coefficient arrays hold the coefficient of s^0
// first.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Limiting characteristic of a, b, c, v, d, e into two outputs.
void CHAR_LIMIT(f64 a, f64 b, f64 c, f64 v, f64 d, f64 e, f64& out1, f64& out2);
// The same with a sloped segment whose coefficients are computed once and
// kept (3 STOR: flag, slope, offset).
void CHAR_LIMIT_S(f64 a, f64 r, f64 b, f64 angle1, f64 angle2, f64 angle3, f64 c, f64 v, f64 d, f64 e, f64& out1,
                  f64& out2);
// (x - (1 - p q / r) p q) / (1 - (2 p q + s) / r).
f64 SUSCEPT_CALC(f64 x, f64 p, f64 q, f64 r, f64 s);
// SUSCEPT_CALC with r, s, q from the three constants of the compensator's
// set-up (3 RTCF); out2 := s.
void SVC_SUSCEPT(f64 x, f64 p, f64& out1, f64& out2);
// Coefficients 0..n of A and B: mode 1 divides coefficient k by w^k; mode 2
// multiplies it by w^k and reverses both arrays; other modes do nothing.
void POLY_SCALE(int32 n, f64 w, int32 mode, f64* A, f64* B);
// Real parts of the coefficients s^0..s^10 of the product of the n (at
// most 5) quadratics C(k) + B(k) s + A(k) s^2.
void POLY_QUADS(const c64* A, const c64* B, const c64* C, int32 n, f64* out);
// Real parts of the coefficients s^0..s^10 of the product of (s - root k)
// over n (at most 10) roots.
void POLY_ROOTS(const c64* roots, int32 n, f64* out);
// inverse := the inverse of the n x n matrix (columns m apart in both).
void MAT_INVERT(const f64* matrix, int32 n, int32 m, f64* inverse);

}  // namespace korva
