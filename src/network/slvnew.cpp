// Node-voltage solution of one subsystem: dense forward and back substitution
// with the stored factors and fill-in lists, or the sparse LU interface.
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <string>

#include "network/network.hpp"
#include "network/sparse_lu.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

[[noreturn]] void sparse_failure(int32 status, int32 ss) {
  switch (status) {
    case kSparseSingular:
      COMP_MESSAGE(0, 0, 2, 2, "The matrix is close to singular! ");
      COMP_MESSAGE(0, 0, 2, -1, "Disable sparse solution to get more details.");
      break;
    case kSparseNoMemory:
      COMP_MESSAGE(0, 0, 2, 1, "Failed to allocate memeory!");
      break;
    case kSparseTooLarge:
      COMP_MESSAGE(0, 0, 2, 1, "The size of the matrix is too large!");
      break;
    case kSparseNonFinite:
      COMP_MESSAGE(0, 0, 2, 2,
                   "A pivot that is not a finite number was met in the sparse factorization of subsystem " +
                       std::to_string(ss) + ". ");
      COMP_MESSAGE(0, 0, 2, -1, "A model has set a conductance that is not a number or infinite.");
      break;
    default:
      COMP_MESSAGE(0, 0, 2, 2, "Unknown solver error! ");
      COMP_MESSAGE(0, 0, 2, -1, "Try disabling sparse solution.");
      break;
  }
  ABNORMAL_END("SLVNEW", 0);
}

// Forward and back substitution of a dense subsystem of order N with the
// factors of its last triangularisation: b holds the right-hand side (the
// subsystem's own or its work copy), w takes the forward results, v the
// node voltages. Out of line: the step's solution around it holds many
// values of its own, and the two loops keep theirs in registers.
//
// Forward: row r takes its lower terms, then its reciprocal pivot; the
// sum stays in a register for the scaling instead of a store and reload.
// The last lower term of a row is mostly the row just solved: its value
// is taken from the register that holds it, so that the chain from row
// to row does not wait for a store to reach the next load. The terms are
// the same and are taken in the same order. Rows are short (a handful of
// terms): a row's terms are read through the column list alone, as a
// test for columns that follow each other costs more than it saves, and
// counted by a negative offset k that runs up to 0 at the end of them.
// Row r's own entry comes from the right-hand side (or its work copy);
// the rows before it from the forward results in w.
//
// The symbolic pass of the triangularisation numbers the list positions
// row after row without gaps: row r's lower terms start right after row
// r - 1's (LowerFirst(r) = LowerLast(r - 1) + 1), and its upper terms end
// right before row r + 1's (UpperLast(r) = UpperFirst(r + 1) - 1). Each
// pass thus reads one extent of a row and takes the other from the row
// before it.
namespace {

// s less the terms f[j] * x[cols[j]] for the list positions j = end + m ..
// end - 1 (m <= 0), one after the other.
struct ScalarTerms {
  [[gnu::always_inline]] static f64 less(f64 s, const f64* f, const int32* cols, const f64* x, std::ptrdiff_t end,
                                         std::ptrdiff_t m) {
    for (std::ptrdiff_t k = m; k != 0; ++k) s -= f[end + k] * x[cols[end + k]];
    return s;
  }
};

// The same with the products formed in AVX2 words, the values x[cols[j]]
// gathered through the column list: each lane is the product the scalar
// loop forms, and the lanes are then taken from s one after the other, in
// the order of the list (m < 0). One to three terms are taken one by one;
// of more, the first one to three (the count less a multiple of four)
// one and two at a time, the rest four at a time.
struct Avx2Terms {
  [[gnu::target("avx2")]] static f64 less(f64 s, const f64* f, const int32* cols, const f64* x, std::ptrdiff_t end,
                                          std::ptrdiff_t m) {
    // The gathers with every lane on.
    const __m128d all2 = _mm_castsi128_pd(_mm_set1_epi32(-1));
    const __m256d all4 = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    std::ptrdiff_t k = m;
    if (k > -4) {
      // One at a time, as a loop: fewer instructions than the tests of the words.
#pragma GCC unroll 1
      for (; k != 0; ++k) s -= f[end + k] * x[cols[end + k]];
      return s;
    }
    const std::ptrdiff_t lead = -m & 3;
    if (lead & 1) {
      s -= f[end + k] * x[cols[end + k]];
      ++k;
    }
    if (lead & 2) {
      const __m128i idx = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + end + k));
      const __m128d t =
          _mm_mul_pd(_mm_loadu_pd(f + end + k), _mm_mask_i32gather_pd(_mm_setzero_pd(), x, idx, all2, 8));
      s -= _mm_cvtsd_f64(t);
      s -= _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
      k += 2;
    }
    for (; k != 0; k += 4) {
      const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + end + k));
      const __m256d t =
          _mm256_mul_pd(_mm256_loadu_pd(f + end + k), _mm256_mask_i32gather_pd(_mm256_setzero_pd(), x, idx, all4, 8));
      const __m128d lo = _mm256_castpd256_pd128(t);
      const __m128d hi = _mm256_extractf128_pd(t, 1);
      s -= _mm_cvtsd_f64(lo);
      s -= _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
      s -= _mm_cvtsd_f64(hi);
      s -= _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
    }
    return s;
  }
};

// The two passes of the substitution, a row's terms beyond its neighbour
// taken by Terms. A row with no such terms (a chain of rows, each coupled
// only to its neighbour) passes with one test; the back pass reads a row's
// terms from its end. Each form below takes it, and the terms' routine, into
// its own body (flatten): the AVX2 form's code is compiled for AVX2 alone.
template <typename Terms>
inline void substitute(int32 ss, int32 N, const f64* b, f64* w, f64* v) {
  const ElimLists el = elim_lists(ss);
  const int32 *const uf = el.uf, *const ll = el.ll, *const uc = el.uc, *const lc = el.lc;
  // The factors T(r, c) at the list positions, packed by the triangularisation.
  const auto [uv, lv, dv] = packed_factors(ss);

  f64 prev = b[1] * dv[1];
  w[1] = prev;
  std::ptrdiff_t e = ll[1];
  for (std::ptrdiff_t r = 2; r <= N; ++r) {
    f64 s = b[r];
    const std::ptrdiff_t p = e + 1;
    e = ll[r];
    if (p <= e) {
      if (p != e) s = Terms::less(s, lv, lc, w, e, p - e);
      const int32 c = lc[e];
      if (c == r - 1) [[likely]]
        s -= lv[e] * prev;
      else
        s -= lv[e] * w[c];
    }
    prev = s * dv[r];
    w[r] = prev;
  }
  // Back: the first upper term of a row is mostly the row solved just
  // before it (column r + 1), taken from its register in the same way.
  f64 next = w[N];
  v[N] = next;
  // stop: the first position of row r + 1, one past row r's last.
  std::ptrdiff_t stop = uf[N];
  for (std::ptrdiff_t r = N - 1; r >= 1; --r) {
    f64 s = w[r];
    const std::ptrdiff_t p = uf[r];
    if (p < stop) {
      const int32 c = uc[p];
      if (c == r + 1) [[likely]]
        s -= uv[p] * next;
      else
        s -= uv[p] * v[c];
      if (p + 1 != stop) s = Terms::less(s, uv + stop, uc + stop, v, 0, p + 1 - stop);
    }
    stop = p;
    next = s;
    v[r] = s;
  }
}

}  // namespace

[[gnu::noinline, gnu::flatten]] void dense_substitution(int32 ss, int32 N, const f64* b, f64* w, f64* v) {
  substitute<ScalarTerms>(ss, N, b, w, v);
}

// The same substitution with the terms of a row before its last (forward)
// or after its first (back) taken in AVX2 words: the same products, taken
// from the row's sum in the same order, so the same results.
[[gnu::target("avx2"), gnu::noinline, gnu::flatten]] void dense_substitution_avx2(int32 ss, int32 N, const f64* b, f64* w, f64* v) {
  substitute<Avx2Terms>(ss, N, b, w, v);
}

namespace {

// The lanes of a four-lane word stored to the rows of a group.
[[gnu::target("avx2"), gnu::always_inline]] inline void store_lanes(f64* x, const int32* rows, __m256d s) {
  const __m128d lo = _mm256_castpd256_pd128(s);
  _mm_storel_pd(x + rows[0], lo);
  _mm_storeh_pd(x + rows[1], lo);
  const __m128d hi = _mm256_extractf128_pd(s, 1);
  _mm_storel_pd(x + rows[2], hi);
  _mm_storeh_pd(x + rows[3], hi);
}

// s less the products of one block's factors and the gathered values.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d block_term(__m256d s, const int32* cols, const f64* mask,
                                                                     const f64* vals, const f64* x, __m256d zero) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols));
  const __m256d t = _mm256_mask_i32gather_pd(zero, x, c, _mm256_loadu_pd(mask), 8);
  return _mm256_sub_pd(s, _mm256_mul_pd(_mm256_loadu_pd(vals), t));
}

// One pass of the four-lane form: each group's sums start from the values
// of its rows in `from`, take the products of its blocks' factors and the
// values of `x` at their columns (gathered; masked-off lanes take +0), are
// scaled by the group's reciprocal pivots (forward) and go to the rows in
// `to`. The blocks are taken four at a time, after the one, two or three
// (one, then two) that a count not a multiple of four leaves. A group's
// rows, extents and pivots are read from its record alone.
template <bool Scaled>
[[gnu::target("avx2"), gnu::always_inline]] inline void scheduled_pass(const SubstPass& P, const f64* from,
                                                                       const f64* x, f64* to) {
  const SubstGroup* g = P.group.data();
  const SubstGroup* const last = g + P.groups;
  const int32* cols = P.cols.data();
  const f64* mask = reinterpret_cast<const f64*>(P.mask.data());
  const f64* vals = P.vals.data();
  const __m256d zero = _mm256_setzero_pd();
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
  std::ptrdiff_t k = 0;
  for (; g != last; ++g) {
    __m256d s =
        _mm256_mask_i32gather_pd(zero, from, _mm_load_si128(reinterpret_cast<const __m128i*>(g->rows)), all, 8);
    if (g->lead & 1) {
      s = block_term(s, cols + k, mask + k, vals + k, x, zero);
      k += 4;
    }
    if (g->lead & 2) {
      s = block_term(s, cols + k, mask + k, vals + k, x, zero);
      s = block_term(s, cols + k + 4, mask + k + 4, vals + k + 4, x, zero);
      k += 8;
    }
    for (const std::ptrdiff_t end = g->end; k != end; k += 16) {
      s = block_term(s, cols + k, mask + k, vals + k, x, zero);
      s = block_term(s, cols + k + 4, mask + k + 4, vals + k + 4, x, zero);
      s = block_term(s, cols + k + 8, mask + k + 8, vals + k + 8, x, zero);
      s = block_term(s, cols + k + 12, mask + k + 12, vals + k + 12, x, zero);
    }
    if constexpr (Scaled) s = _mm256_mul_pd(s, _mm256_load_pd(g->diag));
    store_lanes(to, g->rows, s);
  }
}

}  // namespace

// The same substitution in four lanes, by the subsystem's schedule (see
// SubstSchedule): each lane forms its row's products and subtractions in the
// order of the one-row forms, so the results are the same bit for bit. The
// rows of one group read only rows of the groups before. Without a schedule
// (the one-row form costs less, see subst_schedule_build), the one-row AVX2
// form solves.
[[gnu::target("avx2"), gnu::noinline]] void dense_substitution_lanes(int32 ss, int32 N, const f64* b, f64* w, f64* v) {
  if (!subst_schedule_ready(ss, N)) {
    dense_substitution_avx2(ss, N, b, w, v);
    return;
  }
  const SubstSchedule& S = g_subst[static_cast<std::size_t>(ss - 1)];
  scheduled_pass<true>(S.fwd, b, w, w);
  scheduled_pass<false>(S.back, w, v, v);
}

void SLVNEW(int32 ss, f64 A, bool Interpolated, bool InstantSolve, bool StartSolve) {
  const int32 NN = g_nodes.BusCount(ss);

  f64* w = g_taps.RhsWork.data() - 1;
  const f64* rhs = g_nodes.RhsCurrent.data() - 1;
  // A sparse subsystem without ideal sources or ideal branches solves from
  // the right-hand side itself: nothing changes its work copy.
  // A dense one reads the right-hand side in its forward pass in the same
  // case, where the copy would hold the same values.
  const bool direct = g_switch.IdlSrcCount(ss) == 0 && g_mna.IdealBrCount(ss) == 0;
  const bool sparse_direct = is_true(g_solve.UseKlu(ss)) && direct;
  if (NN >= 1 && !direct) std::memcpy(w + 1, rhs + 1, static_cast<std::size_t>(NN) * sizeof(f64));

  // Ideal voltage sources (node merging) and the extended right-hand side of
  // ideal-branch rows.
  if (g_switch.IdlSrcCount(ss) > 0) IDLSRC_RHS(ss, A, Interpolated, InstantSolve, StartSolve);
  if (g_mna.IdealBrCount(ss) > 0) MNA_RHS(ss, A, Interpolated, InstantSolve, StartSolve);

  f64* v = g_solvec.SolVoltage.data() - 1;
  if (!is_true(g_solve.UseKlu(ss))) {
    const int32 N = NN;
    if (N < 1) return;
    const f64* from = direct ? rhs : w;
    if (N == 1) {
      // A single node: the forward pass scales its entry, the back pass
      // takes it as it is.
      const f64 x = from[1] * packed_factors(ss).dv[1];
      w[1] = x;
      v[1] = x;
      return;
    }
    if (kAvx2)
      dense_substitution_lanes(ss, N, from, w, v);
    else
      dense_substitution(ss, N, from, w, v);
    return;
  }

  const int32 lo = g_nodes.MXINV(ss);
  int32 request = 0;
  if (lo != NN + 1) {
    request = 2;
    g_nodes.MXINV(ss) = NN + 1;
  }
  int32 status;
  // A subsystem without ideal branches or sources: its matrix is the stored
  // one, which ITRIANG has brought up to date.
  if (sparse_on_structural_pattern(ss)) {
    status = sparse_solve_stored(g_run.FirstStep, request, ss, NN, sparse_direct ? rhs + 1 : w + 1, v + 1);
    if (status != 0) sparse_failure(status, ss);
    return;
  }
  // The sparse interface takes the subsystem's matrix and fill pattern.
  RtArray<f64> T;
  RtArray<blogical> F;
  SSV_TRIANG(ss, T);
  SSV_FILL(ss, F);
  if (g_mna.IdealBrCount(ss) == 0)
    status = sparse_solve(g_run.FirstStep, g_run.LastStep, request, ss, NN, lo, T, F, sparse_direct ? rhs + 1 : w + 1,
                          v + 1);
  else
    status = sparse_solve(g_run.FirstStep, g_run.LastStep, request, ss, g_mna.MnaOrder(ss), lo, T, F,
                          g_mna.MnaRhs.data(), g_mna.MnaSol.data());
  if (status != 0) sparse_failure(status, ss);
  if (g_mna.IdealBrCount(ss) > 0) MNA_STORE(ss);
}

}  // namespace korva
