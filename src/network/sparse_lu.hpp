// Sparse LU interface: the subsystems marked UseKlu are factorised and solved
// through KLU. Per subsystem it keeps a compressed-column matrix, KLU's
// symbolic analysis and its numeric factorisation. A subsystem without ideal
// branches or ideal sources keeps its matrix there alone: its rebuild writes
// the values of its changed rows into the stored matrix (sparse_assemble)
// and no triangular matrix is allocated for it. For the others the dense
// arrays (TriangMatrix, FillPattern) stay the place where the matrix is
// assembled, and the stored matrix is a copy of them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "network/net_arrays.hpp"

namespace korva {

// Byte-pattern helpers for the matrix rebuild: whole segments of a pattern
// column are tested eight bytes at a time instead of entry by entry.
namespace pattern_ops {

using Bytes16 = signed char __attribute__((vector_size(16)));

// Number of set entries among p[0..len-1].
inline int32 count_set(const blogical* p, int32 len) {
  const Bytes16 zero = {};
  int32 n = 0;
  int32 i = 0;
  while (i + 16 <= len) {
    // Lane counters of one byte each: at most 127 blocks before they are summed.
    Bytes16 lanes = {};
    const int32 stop = (len - i) / 16 > 127 ? i + 127 * 16 : i + ((len - i) / 16) * 16;
    for (; i < stop; i += 16) {
      Bytes16 a;
      std::memcpy(&a, p + i, 16);
      lanes -= (a != zero);
    }
    for (int k = 0; k < 16; ++k) n += lanes[k];
  }
  for (; i < len; ++i) n += p[i] != 0 ? 1 : 0;
  return n;
}

// next_set and copy_detect_new in AVX2 words (64 entries at a time).
int32 next_set_avx2(const blogical* p, int32 from, int32 len);
bool copy_detect_new_avx2(const blogical* src, blogical* dst, int32 len);

// The first set entry of p[from..len-1], or len when there is none. Unset
// entries are passed over 32 at a time, then eight at a time (a pattern's
// column is mostly unset: a pass down every column of a large subsystem
// spends nearly all its time here); in the first word with an entry set,
// the entry is found from the word's lowest set bit. With AVX2, 64 at a
// time and then 32.
[[gnu::always_inline]] inline int32 next_set(const blogical* p, int32 from, int32 len) {
  if (kAvx2) return next_set_avx2(p, from, len);
  int32 k = from;
  while (k + 32 <= len) {
    std::uint64_t w[4];
    std::memcpy(w, p + k, sizeof w);
    if (((w[0] | w[1]) | (w[2] | w[3])) != 0) break;
    k += 32;
  }
  for (; k + 8 <= len; k += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, p + k, sizeof w);
    if (w == 0) continue;
    if constexpr (std::endian::native == std::endian::little) return k + std::countr_zero(w) / 8;
    break;
  }
  for (; k < len; ++k)
    if (p[k] != 0) return k;
  return len;
}

// dst[0..len-1] := src[0..len-1]; true when src had an entry set where dst
// had none.
inline bool copy_detect_new(const blogical* src, blogical* dst, int32 len) {
  if (kAvx2) return copy_detect_new_avx2(src, dst, len);
  const Bytes16 zero = {};
  Bytes16 fresh = {};
  int32 i = 0;
  for (; i + 16 <= len; i += 16) {
    Bytes16 a, b;
    std::memcpy(&a, src + i, 16);
    std::memcpy(&b, dst + i, 16);
    fresh |= (a != zero) & (b == zero);
    std::memcpy(dst + i, &a, 16);
  }
  bool any = false;
  for (int k = 0; k < 16; ++k) any = any || fresh[k] != 0;
  for (; i < len; ++i) {
    if (src[i] != 0 && dst[i] == 0) any = true;
    dst[i] = src[i];
  }
  return any;
}

}  // namespace pattern_ops

// Status values.
inline constexpr int32 kSparseOk = 0;
inline constexpr int32 kSparseSingular = -1;
inline constexpr int32 kSparseNoMemory = -2;
inline constexpr int32 kSparseTooLarge = -3;
inline constexpr int32 kSparseFactorFailed = -4;
inline constexpr int32 kSparseSolveFailed = -5;
inline constexpr int32 kSparseNonFinite = -6;  // a pivot that is not a finite number

// Analyses (when first is set and the subsystem is not known), refactors
// rows lo..n from matrix/pattern when request is 2, and solves x := A \ b
// (b and x of n entries; b may be x).
int32 sparse_solve(bool first, bool last, int32 request, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                   const RtArray<blogical>& pattern, const f64* b, f64* x);

// Prepares rows lo..hi of target from source (the node conductance matrix):
// zeroes the stored sparse pattern of those rows, then target(r, c) :=
// -source(r, c) where pattern(r, c) is set (mode 0) or at the stored
// positions (other modes). The subsystem must have a stored matrix.
int32 sparse_load(int32 mode, int32 ss, int32 hi, int32 lo, RtArray<f64>& target, const GmView& source,
                  const SpView& pattern);

// The matrix of a subsystem kept in the sparse structure alone. Rows lo..n
// of the stored matrix of ss are made from the node conductance matrix gm
// and its structural pattern: entry (r, c) of the pattern takes -gm(r, c),
// the diagonal gm(r, r) + diag[r] (diag one-based); a stored position of
// those rows that left the pattern holds an explicit zero. A subsystem
// without a stored matrix gets one of the whole pattern (every row); one
// whose pattern in rows lo..n has an entry outside the stored positions gets
// a new matrix of the stored positions of the rows above lo and the pattern
// of the rows from lo (kept: nobody can have changed the pattern since the
// last call, so that search is skipped). Either kind of new matrix is
// analysed at its next solution. Status kSparseOk, kSparseNoMemory or
// kSparseSolveFailed (the stored matrix has another order).
int32 sparse_assemble(int32 ss, int32 n, int32 lo, bool kept, const GmView& gm, const SpView& pattern,
                      const f64* diag);
// The stored value of entry (r, c) of subsystem ss, or null when (r, c) is not
// a stored position.
f64* sparse_stored_value(int32 ss, int32 r, int32 c);
// The sum of the stored values of ss, column by column with rows ascending.
f64 sparse_stored_sum(int32 ss);
// The solution of a subsystem assembled by sparse_assemble: a new matrix is
// analysed and factorised, a changed one refactorised from row lo on when
// request is 2 (sparse_assemble has refilled the changed rows); then
// x := A \ b (b may be x). first: the first step of a run.
int32 sparse_solve_stored(bool first, int32 request, int32 ss, int32 n, const f64* b, f64* x);

// Releases every stored matrix, analysis and factorisation.
int32 sparse_free();

// Inner operations.
int32 sparse_analyse(int32 ss, int32 n, const RtArray<f64>& matrix, const RtArray<blogical>& pattern);
int32 sparse_resolve(int32 request, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                     const RtArray<blogical>& pattern, const f64* b, f64* x);
int32 sparse_refactor(int32 mode, int32 ss, int32 n, int32 lo, const RtArray<f64>& matrix,
                      const RtArray<blogical>& pattern);

// Introspection for tests and reports: whether ss has a stored analysis, how
// many symbolic analyses it had, and the number of stored entries.
bool sparse_known(int32 ss);
int32 sparse_analysis_count(int32 ss);
int32 sparse_stored_nonzeros(int32 ss);
// Full numeric factorisations (the analysis's included) and refactorisations
// in a kept pivot order that ss had.
int32 sparse_factor_count(int32 ss);
int32 sparse_refactor_count(int32 ss);
// KLU's own solution with the stored factorisation, in place (the reference
// that the per-step solution reproduces bit for bit); whether the per-step
// solution uses the copied factors; the number of diagonal blocks of the
// analysis; 1 when the last full factorisation took a pivot off the diagonal.
int32 sparse_klu_solve(int32 ss, int32 n, f64* rhs);
bool sparse_own_solve(int32 ss);
int32 sparse_block_count(int32 ss);
// Whether a refactorisation takes the values of the per-step solution
// straight from KLU's numeric object (else through a copy of the factors).
bool sparse_direct_values(int32 ss);
int32 sparse_offdiag_pivots(int32 ss);
// a / d as the backward pass forms it on processors with fused multiply-add:
// from the reciprocal of d and its rest, with c for a times that rest (any
// value: a poor one only sends the quotient to the division).
f64 sparse_pivot_quotient(f64 a, f64 c, f64 d);
// The rest of 1/d that the backward pass keeps beside the pivot d.
f64 sparse_reciprocal_rest(f64 d);

// The structural pattern of a stored subsystem between rebuilds. The rebuild
// passes the count of pattern_changes: when it has not moved since the last
// rebuild the pattern cannot have changed, and the load and the refactorisation skip
// their search for set entries outside the stored positions (they then work
// on the stored positions alone).
bool sparse_views_unchanged(int32 ss, std::uint64_t views);
// Records the view count after a rebuild, whether the pattern was found
// kept (cleared again by the next refactorisation) and whether the rebuild
// left the structural pattern in the fill pattern (a rebuild with the
// triangular matrix does, one in the stored matrix alone does not).
void sparse_note_views(int32 ss, std::uint64_t views, bool kept, bool fill);
bool sparse_pattern_kept(int32 ss);
// Whether the last rebuild of ss left its structural pattern in the fill
// pattern.
bool sparse_fill_current(int32 ss);

}  // namespace korva
