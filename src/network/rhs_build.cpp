// Current-injection vector of one subsystem, and the branch history term and
// series source voltage that the branch-current routines use with it.
//
// A = ReachedFraction. Interpolated value of X: XD + (X - XD) * A; the
// extrapolated value: X + (X - XD) * A.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "components/source_records.hpp"
#include "lines/lines.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
inline bool driven_by_ac_record(int32 rec) { return rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC; }

// The regular step's node injections rhs(n) = lc(n) + (lc(n) - lcp(n)) * A
// - hc(n), n = 1..nn, four nodes at a time in AVX2 words: the same
// operations on each node as the scalar form. The nodes after the last
// whole word (nn >= 4) go in one more word that ends at node nn, which
// writes its first nodes again with the values they hold: rhs is an array
// of its own, none of the inputs.
[[gnu::target("avx2"), gnu::always_inline]] inline void regular_word(f64* rhs, const f64* lc, const f64* lcp,
                                                                     const f64* hc, int32 n, __m256d a) {
  const __m256d x = _mm256_loadu_pd(lc + n);
  const __m256d e = _mm256_add_pd(x, _mm256_mul_pd(_mm256_sub_pd(x, _mm256_loadu_pd(lcp + n)), a));
  _mm256_storeu_pd(rhs + n, _mm256_sub_pd(e, _mm256_loadu_pd(hc + n)));
}

[[gnu::target("avx2")]] void regular_injections_avx2(f64* rhs, const f64* lc, const f64* lcp, const f64* hc, int32 nn,
                                                     f64 A) {
  if (nn < 4) {
    for (int32 n = 1; n <= nn; ++n) rhs[n] = lc[n] + (lc[n] - lcp[n]) * A - hc[n];
    return;
  }
  const __m256d a = _mm256_set1_pd(A);
  int32 n = 1;
  for (; n + 3 <= nn; n += 4) regular_word(rhs, lc, lcp, hc, n, a);
  if (n <= nn) regular_word(rhs, lc, lcp, hc, nn - 3, a);
}

// The same without line injections (all +0): rhs(n) = 0 - hc(n).
[[gnu::target("avx2")]] void lineless_injections_avx2(f64* rhs, const f64* hc, int32 nn) {
  const __m256d zero = _mm256_setzero_pd();
  if (nn < 4) {
    for (int32 n = 1; n <= nn; ++n) rhs[n] = 0.0 - hc[n];
    return;
  }
  int32 n = 1;
  for (; n + 3 <= nn; n += 4) _mm256_storeu_pd(rhs + n, _mm256_sub_pd(zero, _mm256_loadu_pd(hc + n)));
  if (n <= nn) _mm256_storeu_pd(rhs + nn - 3, _mm256_sub_pd(zero, _mm256_loadu_pd(hc + nn - 3)));
}

// The same two nodes at a time in SSE2 words.
void regular_injections_sse2(f64* rhs, const f64* lc, const f64* lcp, const f64* hc, int32 nn, f64 A) {
  using F64x2 = f64 __attribute__((vector_size(16)));
  int32 n = 1;
  for (; n < nn; n += 2) {
    F64x2 x, xp, h;
    std::memcpy(&x, lc + n, sizeof x);
    std::memcpy(&xp, lcp + n, sizeof xp);
    std::memcpy(&h, hc + n, sizeof h);
    const F64x2 r = x + (x - xp) * A - h;
    std::memcpy(rhs + n, &r, sizeof r);
  }
  if (n == nn) rhs[n] = lc[n] + (lc[n] - lcp[n]) * A - hc[n];
}

// Eight logicals of a or b with bit 0 moved to the sign bit.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i truth8(const logical* a, const logical* b) {
  return _mm256_slli_epi32(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b))),
                           31);
}

// truth_bits(a, b, first, 32) for a whole block in AVX2 words: the four
// words of eight truths are narrowed to bytes, which the packing does within
// each 128-bit half (the permutation puts the bytes back in branch order),
// and the bytes' sign bits are the result.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t block_truth_bits(const logical* a, const logical* b,
                                                                                 int32 first, __m256i order) {
  const __m256i w01 = _mm256_packs_epi32(truth8(a + first, b + first), truth8(a + first + 8, b + first + 8));
  const __m256i w23 =
      _mm256_packs_epi32(truth8(a + first + 16, b + first + 16), truth8(a + first + 24, b + first + 24));
  const __m256i w = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(w01, w23), order);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(w));
}

// A block of 32 branches from its first branch b0, with its truth bits.
struct TrueBlock {
  int32 b0;
  std::uint32_t bits;
};

// The first of the whole blocks of 32 branches b0.., b0 + 32.., ... (up to
// nb) in which a or b holds a truth, with its truth bits; when there is
// none, the part of a block after the last whole one (b0 <= nb) with its
// bits, which may be none, or b0 = nb + 1. Returned as a value, so that the
// caller keeps the bits in a register. The part after the last whole block
// is read as the block of the last 32 branches (nb >= 32), shifted past the
// branches that the whole blocks hold.
[[gnu::target("avx2")]] TrueBlock next_true_block_avx2(const logical* a, const logical* b, int32 b0, int32 nb) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (; b0 + 31 <= nb; b0 += 32) {
    const std::uint32_t bits = block_truth_bits(a, b, b0, order);
    if (bits != 0) return {b0, bits};
  }
  if (b0 > nb) return {b0, 0};
  if (nb < 32) return {b0, truth_bits(a, b, b0, nb - b0 + 1)};
  return {b0, block_truth_bits(a, b, nb - 31, order) >> (b0 - (nb - 31))};
}

enum InjectionMode { kRegularInjections, kInstantInjections, kStartInjections };

// The branch injections of RHS_BUILD for one kind of solution (the start
// instant, a re-solution at a reached instant, a regular sub-step) and one
// interpolation flag, which are the same for every branch of the call.
// CurCompRec is set only for the source-record evaluation that reads it;
// the caller leaves it at the last branch's record. Out of line: inside the
// step's solution its column addresses and bits would not stay in registers.
// Extrap: the subsystem extrapolates its sources' records (SsExtrapolate).
template <InjectionMode Mode, bool Interpolated, bool Extrap>
[[gnu::noinline]] void branch_injections(f64* rhs, int32 ss, int32 nb, f64 A) {
  const logical* defrd = column1(g_branch.DEFRDBR, ss);
  const logical* source = column1(g_branch.SOURCE, ss);
  const int32* thisbr = column1(g_branch.THISBR, ss);
  const int32* ief = column1(g_branch.IEF, ss);
  const int32* iet = column1(g_branch.IET, ss);
  const f64* ccbr = column1(g_branch.CCBR, ss);
  const f64* ccbrd = column1(g_branch.CCBRD, ss);
  const f64* ebrd = column1(g_branch.EBRD, ss);
  const f64* geq = column1(g_branch.GEQ, ss);
  f64* ebr = column1(g_branch.EBR, ss);
  // Only deferred branches and sources inject here, and most branches are
  // neither: the branches are scanned in blocks of 32, and only those that
  // inject are visited, one by one in branch order.
  // With AVX2 the blocks with nothing to visit are passed over in one call.
  for (int32 b0 = 1; b0 <= nb; b0 += 32) {
    std::uint32_t visit;
    if (kAvx2) {
      const TrueBlock next = next_true_block_avx2(defrd, source, b0, nb);
      b0 = next.b0;
      visit = next.bits;
      if (b0 > nb) break;
    } else {
      visit = truth_bits(defrd, source, b0, nb - b0 < 32 ? nb - b0 + 1 : 32);
    }
    for (; visit != 0; visit &= visit - 1) {
      const int32 br = b0 + std::countr_zero(visit);
      f64 h = 0.0;
      if (is_true(defrd[br])) {
        const f64 x = ccbr[br], xd = ccbrd[br];
        if constexpr (Mode == kStartInjections)
          h = is_true(g_branch.BrChanged(br)) ? x : xd;
        else if constexpr (Mode == kInstantInjections)
          h = Interpolated ? xd + (x - xd) * A : xd;
        else
          h = Interpolated ? x + (x - xd) * A : x;
      }
      if (is_true(source[br])) {
        f64 e;
        const f64 x = ebr[br], xd = ebrd[br];
        if constexpr (Mode == kStartInjections) {
          e = is_true(g_branch.BrChanged(br)) ? x : xd;
        } else if constexpr (Mode == kInstantInjections) {
          if (Extrap && driven_by_ac_record(thisbr[br]))
            e = xd;
          else
            e = Interpolated ? xd + (x - xd) * A : xd;
        } else {
          const int32 rec = Extrap ? thisbr[br] : 0;
          if (Extrap && driven_by_ac_record(rec)) {
            g_netctl.CurCompRec = rec;
            SRC_EBR();
            e = ebr[br];
          } else {
            e = Interpolated ? x + (x - xd) * A : x;
          }
        }
        h = h + e * geq[br];
      }
      const int32 t = iet[br];
      const int32 f = ief[br];
      if (t != 0) rhs[t] += h;
      if (f != 0) rhs[f] -= h;
    }
  }
}
// In the run's first step: whether subsystem ss's line injections lc and
// lcp (nodes 1..nn) hold zero bits, kept for the run (see
// NetworkScalars::LineCurZero).
void note_line_injections(int32 ss, int32 nn, const f64* lc, const f64* lcp) {
  if (!g_run.FirstStep || tlines_total() != 0) return;
  bool all = true;
  for (int32 n = 1; all && n <= nn; ++n)
    all = std::bit_cast<std::uint64_t>(lc[n]) == 0 && std::bit_cast<std::uint64_t>(lcp[n]) == 0;
  std::vector<std::uint8_t>& zero = g_netctl.LineCurZero;
  const std::size_t at = static_cast<std::size_t>(ss - 1);
  if (zero.size() <= at) zero.resize(at + 1, 0);
  zero[at] = all ? 1 : 0;
}
}  // namespace

bool line_injections_zero(int32 ss) {
  const std::vector<std::uint8_t>& zero = g_netctl.LineCurZero;
  return tlines_total() == 0 && ss >= 1 && static_cast<std::size_t>(ss) <= zero.size() &&
         zero[static_cast<std::size_t>(ss - 1)] != 0;
}

void RHS_BUILD(int32 ss, f64 A, bool Interpolated, bool InstantSolve, bool StartSolve) {
  f64* rhs = g_nodes.RhsCurrent.data() - 1;
  const int32 ext = g_nodes.RhsCurrent.extent(1);
  const int32 nn = g_nodes.BusCount(ss);
  // Entries 1..nn are written below; only those beyond are cleared, up to
  // the highest that an earlier call of a larger subsystem wrote.
  if (g_netctl.RhsMarkData != rhs) {
    g_netctl.RhsMarkData = rhs;
    g_netctl.RhsTop = ext;
  }
  const int32 top = g_netctl.RhsTop < ext ? g_netctl.RhsTop : ext;
  for (int32 n = nn + 1; n <= top; ++n) rhs[n] = 0.0;
  g_netctl.RhsTop = nn;
  {
    const f64* lc = &g_nodes.NodeLineCur(1, ss) - 1;
    const f64* lcp = &g_solve.NodeLineCurPrev(1, ss) - 1;
    const f64* hc = &g_nodes.NodeHistCur(1, ss) - 1;
    note_line_injections(ss, nn, lc, lcp);
    if (StartSolve) {
      for (int32 n = 1; n <= nn; ++n) rhs[n] = lcp[n] - hc[n];
    } else if (InstantSolve) {
      for (int32 n = 1; n <= nn; ++n) rhs[n] = lcp[n] + (lc[n] - lcp[n]) * A - hc[n];
    } else if (line_injections_zero(ss)) {
      // lc + (lc - lcp) * A is +0 for lc = lcp = +0 and a finite A.
      if (kAvx2)
        lineless_injections_avx2(rhs, hc, nn);
      else
        for (int32 n = 1; n <= nn; ++n) rhs[n] = 0.0 - hc[n];
    } else if (kAvx2) {
      regular_injections_avx2(rhs, lc, lcp, hc, nn, A);
    } else {
      regular_injections_sse2(rhs, lc, lcp, hc, nn, A);
    }
  }

  const bool extrap = is_true(g_solve.SsExtrapolate(ss));
  const int32 nb = g_solve.BranchCount(ss);
  if (StartSolve) {
    branch_injections<kStartInjections, false, false>(rhs, ss, nb, A);
  } else if (InstantSolve) {
    if (extrap)
      Interpolated ? branch_injections<kInstantInjections, true, true>(rhs, ss, nb, A)
                   : branch_injections<kInstantInjections, false, true>(rhs, ss, nb, A);
    else
      Interpolated ? branch_injections<kInstantInjections, true, false>(rhs, ss, nb, A)
                   : branch_injections<kInstantInjections, false, false>(rhs, ss, nb, A);
  } else if (extrap) {
    Interpolated ? branch_injections<kRegularInjections, true, true>(rhs, ss, nb, A)
                 : branch_injections<kRegularInjections, false, true>(rhs, ss, nb, A);
  } else {
    Interpolated ? branch_injections<kRegularInjections, true, false>(rhs, ss, nb, A)
                 : branch_injections<kRegularInjections, false, false>(rhs, ss, nb, A);
  }
  // A branch that is neither deferred nor a source leaves CurCompRec at the
  // THISBR of the last branch that was served, as the full pass would: keep
  // the last branch's record.
  if (nb >= 1) g_netctl.CurCompRec = g_branch.THISBR(nb, ss);

  const int32 nnb = g_solve.NortonBusCount(ss);
  if (nnb < 1) return;
  const bool ext_interp = extrap && Interpolated;
  const int32* list = column1(g_solve.NortonBusList, ss);
  const f64* ni = column1(g_nodes.NortonI, ss);
  const f64* nip = column1(g_solve.NortonIPrev, ss);
  for (int32 j = 1; j <= nnb; ++j) {
    const int32 n = list[j];
    const f64 x = ni[n], xd = nip[n];
    f64 v;
    if (StartSolve)
      v = is_true(g_solve.NodeChanged(n)) ? x : xd;
    else if (InstantSolve)
      v = ext_interp ? xd + (x - xd) * A : xd;
    else
      v = ext_interp ? x + (x - xd) * A : x;
    rhs[n] += v;
  }
}

f64 BR_HISTCUR(int32 br, int32 ss, bool InstantSolve, bool Interpolated, bool StartSolve, f64 A) {
  return HISTCUR_AT(g_branch.CCBR(br, ss), g_branch.CCBRD(br, ss), is_true(g_branch.BrChanged(br)),
                    is_true(g_branch.DEFRDBR(br, ss)), InstantSolve, Interpolated, StartSolve, A);
}

f64 BR_SRCVOLT(int32 br, int32 ss, bool InstantSolve, bool FromSourceRecord, bool Interpolated, bool Evaluate,
               bool StartSolve, f64 A) {
  const f64 x = g_branch.EBR(br, ss), xd = g_branch.EBRD(br, ss);
  if (StartSolve) return is_true(g_branch.BrChanged(br)) ? x : xd;
  const bool rec_extrap = FromSourceRecord && is_true(g_solve.SsExtrapolate(ss));
  if (InstantSolve) {
    if (rec_extrap) return xd;
    return Interpolated ? xd + (x - xd) * A : xd;
  }
  if (rec_extrap) {
    if (Evaluate) SRC_EBR();
    return g_branch.EBR(br, ss);
  }
  return Interpolated ? x + (x - xd) * A : x;
}

}  // namespace korva
