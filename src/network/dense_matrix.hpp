// Small dense-matrix routines for models that carry their own matrices.
// Matrices are plain arrays of doubles stored by columns: element (i, j) of
// an m-row matrix at position (i - 1) + (j - 1) * m. Nothing is allocated;
// work lists come from the caller. A singular matrix is signalled only
// through the determinant D = 0.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Inverts the n x n matrix A in place (Gauss-Jordan, full pivoting). x is not
// used; D receives the determinant; LR and LC are n-entry work lists.
void MATINV_FP(f64* A, f64& x, int32 n, f64& D, int32* LR, int32* LC);
inline void MATINV_ENTRY(f64* A, f64& x, int32 n, f64& D, int32* LR, int32* LC) { MATINV_FP(A, x, n, D, LR, LC); }

// B := inverse of A, A unchanged; W is an n x n work matrix.
void MINV_COPY(const f64* A, f64* B, int32 n, f64& x, f64* W, int32* LR, int32* LC);

// C := s * A * B with A m x k, B k x n, C m x n.
void MATMUL(const f64* A, const f64* B, int32 m, int32 k, int32 n, f64* C, f64 s);
inline void MATMUL2(const f64* A, const f64* B, int32 m, int32 k, int32 n, f64* C, f64 s) {
  MATMUL(A, B, m, k, n, C, s);
}

}  // namespace korva
