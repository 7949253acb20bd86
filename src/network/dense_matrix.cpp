/*
 * Inverts square matrices by elimination in the caller's storage and forms scaled products.
 * MINV_COPY runs MATINV_FP on a transposed copy held in W, then transposes the result back. No
 * state is kept between calls: LR and LC only carry the interchanges from the elimination to its
 * closing loop.
 */
#include "network/dense_matrix.hpp"

#include <cmath>
#include <cstddef>

namespace korva {

namespace {
inline f64& at(f64* A, int32 n, int32 i, int32 j) {
  return A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n)];
}
}  // namespace

void MATINV_FP(f64* A, f64& /*x*/, int32 n, f64& D, int32* LR, int32* LC) {
  D = 1.0;
  if (n < 1) return;
  for (int32 k = 1; k <= n; ++k) {
    LR[k - 1] = k;
    LC[k - 1] = k;
    f64 p = at(A, n, k, k);
    for (int32 j = k; j <= n; ++j) {
      for (int32 i = k; i <= n; ++i) {
        if (std::fabs(at(A, n, i, j)) > std::fabs(p)) {
          p = at(A, n, i, j);
          LR[k - 1] = i;
          LC[k - 1] = j;
        }
      }
    }
    const int32 r = LR[k - 1];
    if (r > k) {
      for (int32 j = 1; j <= n; ++j) {
        // One row changes sign as the two swap, so the determinant keeps its sign: for rows (0, 1)
        // and (1, 0) the pivots are 1 and -1, giving D = -1.
        const f64 h = -at(A, n, k, j);
        at(A, n, k, j) = at(A, n, r, j);
        at(A, n, r, j) = h;
      }
    }
    const int32 c = LC[k - 1];
    if (c > k) {
      for (int32 i = 1; i <= n; ++i) {
        const f64 h = -at(A, n, i, k);
        at(A, n, i, k) = at(A, n, i, c);
        at(A, n, i, c) = h;
      }
    }
    // A zero pivot means the whole remaining block is zero; A is left partly reduced.
    if (p == 0.0) {
      D = 0.0;
      return;
    }
    for (int32 i = 1; i <= n; ++i)
      if (i != k) at(A, n, i, k) = at(A, n, i, k) / (-p);
    for (int32 j = 1; j <= n; ++j) {
      if (j == k) continue;
      // Row k must still be undivided here, since column k already holds the division by -p.
      const f64 akj = at(A, n, k, j);
      for (int32 i = 1; i <= n; ++i)
        if (i != k) at(A, n, i, j) = at(A, n, i, j) + at(A, n, i, k) * akj;
    }
    for (int32 j = 1; j <= n; ++j)
      if (j != k) at(A, n, k, j) = at(A, n, k, j) / p;
    D = D * p;
    at(A, n, k, k) = 1.0 / p;
  }
  // Interchanges are undone last first, a row interchange on columns and a column interchange on
  // rows. Step n never has one.
  for (int32 k = n - 1; k >= 1; --k) {
    const int32 r = LR[k - 1];
    if (r > k) {
      for (int32 i = 1; i <= n; ++i) {
        const f64 h = at(A, n, i, k);
        at(A, n, i, k) = -at(A, n, i, r);
        at(A, n, i, r) = h;
      }
    }
    const int32 c = LC[k - 1];
    if (c > k) {
      for (int32 j = 1; j <= n; ++j) {
        const f64 h = at(A, n, k, j);
        at(A, n, k, j) = -at(A, n, c, j);
        at(A, n, c, j) = h;
      }
    }
  }
}

void MINV_COPY(const f64* A, f64* B, int32 n, f64& x, f64* W, int32* LR, int32* LC) {
  if (n < 1) return;
  const auto N = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) W[j + i * N] = A[i + j * N];
  f64 D = 0.0;
  MATINV_FP(W, x, n, D, LR, LC);
  // A was read completely before this, so B may be the same array as A.
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) B[i + j * N] = W[j + i * N];
}

void MATMUL(const f64* A, const f64* B, int32 m, int32 k, int32 n, f64* C, f64 s) {
  if (m < 1) return;
  const auto M = static_cast<std::size_t>(m);
  const auto K = static_cast<std::size_t>(k < 0 ? 0 : k);
  for (int32 j = 0; j < n; ++j) {
    const auto J = static_cast<std::size_t>(j);
    f64* cj = C + J * M;
    // Clearing C first means it must not overlap A or B; with k below 1 it stays zero.
    for (std::size_t i = 0; i < M; ++i) cj[i] = 0.0;
    for (std::size_t l = 0; l < K; ++l) {
      const f64 b = B[l + J * K];
      const f64* al = A + l * M;
      for (std::size_t i = 0; i < M; ++i) cj[i] += al[i] * s * b;
    }
  }
}

}  // namespace korva
