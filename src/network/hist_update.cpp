// Branch history update (trapezoidal companion models) and chatter detection.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <string>
#include <vector>

#include "input/run_setup.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

// The counts of items k..k + 3 (chatter_counts4) and their stores.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i chatter_word(const f64* olds,
                                                                       const int32* counts, int32 k, __m256d nw,
                                                                       __m256d lev, __m128i& over) {
  return chatter_counts4(_mm256_loadu_pd(olds + k), nw, _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + k)),
                         lev, over);
}

template <bool kTake>
[[gnu::target("avx2"), gnu::always_inline]] inline void store_chatter_word(f64* olds, int32* counts, int32 k,
                                                                          __m256d nw, __m128i n) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + k), n);
  if constexpr (kTake) _mm256_storeu_pd(olds + k, nw);
}

// Two 64-bit lane masks of four items each (items 0-3 and 4-7) as eight
// 32-bit masks in item order.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i narrow8(__m256d lo, __m256d hi) {
  // Per 128-bit half: the low words of lo's two doubles, then hi's: items
  // 0, 1, 4, 5 | 2, 3, 6, 7; the 64-bit pairs then go back in order.
  const __m256 pairs = _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(pairs), _MM_SHUFFLE(3, 1, 2, 0));
}

// The chatter counts of items first..4q, four to an AVX2 word, on a
// processor that has it (chatter_counts4). Stops before the first word where
// a count would pass 5 either way, which the scalar loop takes. Returns the
// first item left to the scalar loop. With take, each word's new values are
// stored over its old ones once compared. Two words are taken at a time
// (the second word's values are not among the first's stores): their
// comparisons in 64-bit lanes, then the counts of all eight items in 32-bit
// lanes, the same sums as chatter_counts4_wide's low halves, under one test
// of the lanes whose count goes s - c, the only ones that may pass 5; where
// there are any, each word is tested in turn.
template <bool kTake>
[[gnu::target("avx2")]] int32 chatter_quads(f64* olds, const f64* news, int32* counts, int32 first, int32 count,
                                            f64 level) {
  const __m256d lev = _mm256_set1_pd(level);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  int32 i = first;
  for (; i + 7 <= count; i += 8) {
    const __m256d nw0 = _mm256_loadu_pd(news + i);
    const __m256d nw1 = _mm256_loadu_pd(news + i + 4);
    const __m256d mid0 = _mm256_mul_pd(_mm256_add_pd(_mm256_loadu_pd(olds + i), nw0), half);
    const __m256d mid1 = _mm256_mul_pd(_mm256_add_pd(_mm256_loadu_pd(olds + i + 4), nw1), half);
    const __m256i down = narrow8(_mm256_cmp_pd(nw0, mid0, _CMP_NGE_UQ), _mm256_cmp_pd(nw1, mid1, _CMP_NGE_UQ));
    const __m256i big =
        narrow8(_mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(nw0, mid0), magnitude), lev, _CMP_GT_OQ),
                _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(nw1, mid1), magnitude), lev, _CMP_GT_OQ));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + i));
    const __m256i neg = _mm256_cmpgt_epi32(_mm256_setzero_si256(), c);
    const __m256i back = _mm256_and_si256(_mm256_and_si256(_mm256_xor_si256(down, neg), big), c);
    const __m256i n = _mm256_sub_epi32(_mm256_or_si256(down, _mm256_set1_epi32(1)), back);
    if (!_mm256_testz_si256(back, back)) [[unlikely]] {
      const __m128i n0 = _mm256_castsi256_si128(n);
      const __m128i over0 = chatter_over4(n0);
      if (!_mm_testz_si128(over0, over0)) return i;
      store_chatter_word<kTake>(olds, counts, i, nw0, n0);
      const __m128i n1 = _mm256_extracti128_si256(n, 1);
      const __m128i over1 = chatter_over4(n1);
      if (!_mm_testz_si128(over1, over1)) return i + 4;
      store_chatter_word<kTake>(olds, counts, i + 4, nw1, n1);
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts + i), n);
    if constexpr (kTake) {
      _mm256_storeu_pd(olds + i, nw0);
      _mm256_storeu_pd(olds + i + 4, nw1);
    }
  }
  if (i + 3 <= count) {
    const __m256d nw = _mm256_loadu_pd(news + i);
    __m128i over;
    const __m128i n = chatter_word(olds, counts, i, nw, lev, over);
    if (!_mm_testz_si128(over, over)) return i;
    store_chatter_word<kTake>(olds, counts, i, nw, n);
    i += 4;
  }
  return i;
}

// The columns of the history update (see HIST_UPDATE).
struct HistColumns {
  const logical *defrd, *inductor, *capacitr;
  const int32 *ief, *iet;
  const f64 *cbr, *g2l, *g2c, *v12l, *v20l, *rlg, *rcg;
  f64 *ccl, *ccld, *ccc, *cccd, *ccbr, *ccbrd, *nh;
};

// Four logicals as the 64-bit lane masks of four doubles (bit 0 is the truth).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d truth4d(const logical* a) {
  const __m128i one = _mm_set1_epi32(1);
  const __m128i m = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), one), one);
  return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(m));
}

// The history update of the branches 1..4q, four to an AVX2 word, on a
// processor that has it: each branch that is visited (an inductor or a
// capacitor, not deferred) gets the scalar loop's operations in its order
// (no fused operations), so the results are the same; the other lanes keep
// their entries. The node injections follow in branch order, as in the
// scalar loop. Returns the first branch left to the scalar loop.
// With kDown (a subsystem whose branch columns outgrow the cache) the words
// are taken from the last down to the first: the step's last branch loop
// went up through the same columns, so the words it left last in the cache
// come first. Each word's visited lanes then go to visits[word], and the
// node injections (each branch's new history term, as stored in CCBR)
// follow word by word in branch order after all words. Otherwise each word
// makes its injections at once.
template <bool kDown>
[[gnu::target("avx2")]] int32 hist_quads(const HistColumns& c, int32 nb, std::uint8_t* visits) {
  // Local copies: the stores below may alias anything, the struct included.
  const logical *defrd = c.defrd, *inductor = c.inductor, *capacitr = c.capacitr;
  const int32 *ief = c.ief, *iet = c.iet;
  const f64 *cbr = c.cbr, *g2l = c.g2l, *g2c = c.g2c, *v12l = c.v12l, *v20l = c.v20l, *rlg = c.rlg, *rcg = c.rcg;
  f64 *ccl = c.ccl, *ccld = c.ccld, *ccc = c.ccc, *cccd = c.cccd, *ccbr = c.ccbr, *ccbrd = c.ccbrd, *nh = c.nh;
  const __m256d sign = _mm256_set1_pd(-0.0);
  const int32 words = nb / 4;
  // One word: the branches from 4 w - 3.
  auto word = [&](int32 w) __attribute__((target("avx2"), always_inline)) {
    const int32 br = 4 * w - 3;
    const __m256d deferred = truth4d(defrd + br);
    const __m256d ind = _mm256_andnot_pd(deferred, truth4d(inductor + br));
    const __m256d cap = _mm256_andnot_pd(deferred, truth4d(capacitr + br));
    const __m256d visit = _mm256_or_pd(ind, cap);
    const int bits = _mm256_movemask_pd(visit);
    if constexpr (kDown) visits[w] = static_cast<std::uint8_t>(bits);
    if (bits == 0) return;
    const __m256d i = _mm256_loadu_pd(cbr + br);
    // h: 0, or the inductor's term, then plus the capacitor's term. A word
    // without inductors or without capacitors leaves their columns unread.
    __m256d h = _mm256_setzero_pd();
    if (_mm256_movemask_pd(ind) != 0) {
      const __m256d l = _mm256_loadu_pd(ccl + br);
      const __m256d l2 = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(g2l + br), _mm256_loadu_pd(v12l + br)), i);
      h = _mm256_and_pd(_mm256_mul_pd(l2, _mm256_loadu_pd(rlg + br)), ind);
      _mm256_storeu_pd(ccld + br, _mm256_blendv_pd(_mm256_loadu_pd(ccld + br), l, ind));
      _mm256_storeu_pd(ccl + br, _mm256_blendv_pd(l, l2, ind));
    }
    if (_mm256_movemask_pd(cap) != 0) {
      const __m256d k = _mm256_loadu_pd(ccc + br);
      const __m256d k2 = _mm256_sub_pd(
          _mm256_mul_pd(_mm256_xor_pd(_mm256_loadu_pd(g2c + br), sign), _mm256_loadu_pd(v20l + br)), i);
      h = _mm256_blendv_pd(h, _mm256_add_pd(h, _mm256_mul_pd(k2, _mm256_loadu_pd(rcg + br))), cap);
      _mm256_storeu_pd(cccd + br, _mm256_blendv_pd(_mm256_loadu_pd(cccd + br), k, cap));
      _mm256_storeu_pd(ccc + br, _mm256_blendv_pd(k, k2, cap));
    }
    const __m256d b = _mm256_loadu_pd(ccbr + br);
    _mm256_storeu_pd(ccbrd + br, _mm256_blendv_pd(_mm256_loadu_pd(ccbrd + br), b, visit));
    _mm256_storeu_pd(ccbr + br, _mm256_blendv_pd(b, h, visit));
    if constexpr (!kDown) {
      alignas(32) f64 hv[4];
      _mm256_store_pd(hv, h);
      for (int j = 0; j < 4; ++j) {
        if (((bits >> j) & 1) == 0) continue;
        const int32 t = iet[br + j];
        const int32 f = ief[br + j];
        if (t != 0) nh[t - 1] -= hv[j];
        if (f != 0) nh[f - 1] += hv[j];
      }
    }
  };
  if constexpr (kDown) {
    for (int32 w = words; w >= 1; --w) word(w);
  } else {
    // Two words at a time are passed over at once where neither holds a
    // branch to visit (most branches have no history).
    int32 w = 1;
    for (; w + 1 <= words; w += 2) {
      const int32 br = 4 * w - 3;
      const __m256i held = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inductor + br)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(capacitr + br)));
      const __m256i def = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(defrd + br));
      if (_mm256_testz_si256(_mm256_andnot_si256(def, held), _mm256_set1_epi32(1))) continue;
      word(w);
      word(w + 1);
    }
    if (w <= words) word(w);
    return 4 * words + 1;
  }
  for (int32 w = 1; w <= words; ++w) {
    const int bits = visits[w];
    if (bits == 0) continue;
    const int32 br = 4 * w - 3;
    for (int j = 0; j < 4; ++j) {
      if (((bits >> j) & 1) == 0) continue;
      const f64 h = ccbr[br + j];
      const int32 t = iet[br + j];
      const int32 f = ief[br + j];
      if (t != 0) nh[t - 1] -= h;
      if (f != 0) nh[f - 1] += h;
    }
  }
  return 4 * words + 1;
}


// The columns of the history update (see HIST_UPDATE): those by branch
// number and the slot columns (see SlotColumn) with the branch of each slot.
struct SlotHistColumns {
  const logical *defrd, *inductor, *capacitr;
  const int32* to_branch;
  const f64 *cbr, *g2l, *g2c, *v12l, *v20l, *rlg, *rcg;
  f64 *ccl, *ccld, *ccc, *cccd, *ccbr, *ccbrd;
};

// Branch br's history terms, its slot columns taken at slot s (s is br where
// the branch keeps its own slot): the inductor's and the capacitor's history
// currents, their previous values and the branch's history current h, which
// it returns. Cols: HistColumns or SlotHistColumns.
template <class Cols>
[[gnu::always_inline]] inline f64 branch_history(const Cols& c, bool ind, bool cap, int32 br, int32 s) {
  const f64 i = c.cbr[br];
  f64 h = 0.0;
  if (ind) {
    c.ccld[s] = c.ccl[s];
    c.ccl[s] = c.g2l[s] * c.v12l[s] + i;
    h = c.ccl[s] * c.rlg[s];
  }
  if (cap) {
    c.cccd[s] = c.ccc[s];
    c.ccc[s] = -c.g2c[s] * c.v20l[s] - i;
    h = h + c.ccc[s] * c.rcg[s];
  }
  c.ccbrd[br] = c.ccbr[br];
  c.ccbr[br] = h;
  return h;
}

// The history term of slot s's branch (an inductor or a capacitor, not
// deferred), as the scalar loop has always made it: the new inductor and
// capacitor currents and the term in CCBR (its old value to CCBRD).
inline void hist_slot(const SlotHistColumns& c, int32 s) {
  const int32 br = s + c.to_branch[s];
  const bool ind = is_true(c.inductor[br]);
  const bool cap = is_true(c.capacitr[br]);
  if ((!ind && !cap) || is_true(c.defrd[br])) return;
  branch_history(c, ind, cap, br, s);
}

// A present value's word p (old value o, new one n) and its previous-step
// word q: q takes o and p takes n, with kDeferred only in the lanes of keep.
template <bool kDeferred>
[[gnu::target("avx2"), gnu::always_inline]] inline void store_step(f64* q, f64* p, __m256d o, __m256d n,
                                                                  __m256d keep) {
  if constexpr (kDeferred) {
    _mm256_storeu_pd(q, _mm256_blendv_pd(_mm256_loadu_pd(q), o, keep));
    _mm256_storeu_pd(p, _mm256_blendv_pd(o, n, keep));
  } else {
    _mm256_storeu_pd(q, o);
    _mm256_storeu_pd(p, n);
  }
}

// The history terms of slots first..last (hist_slot), one kind group of
// them (kInd: inductors, kCap: capacitors; see ORDER_BRANCH_SLOTS), four
// slots to an AVX2 word, on a processor that has it: each branch that is
// visited gets the scalar loop's operations in its order (no fused
// operations), so the results are the same. Within a group the slots follow
// the branch order: where a word's four slots hold four branches in a row
// (their shifts equal), the branches' entries by number (currents, history
// terms) are read and stored as words, else gathered and stored lane by
// lane. With kDeferred (a subsystem that may have deferred branches) a
// deferred branch's lane keeps its entries; without it DEFRDBR is not read.
// The group's slots from its first, first, to last are taken from slot from
// on: the words of four up to last and, with tail, the slots after them.
// Returns the first slot not taken.
template <bool kInd, bool kCap, bool kDeferred, int kSpacing>
[[gnu::target("avx2")]] int32 hist_group(const SlotHistColumns& c, int32 first, int32 from, int32 last, int32 b0,
                                         int32 step, bool tail) {
  // Local copies: the stores below may alias anything, the struct included.
  const logical* defrd = c.defrd;
  const int32* to_branch = c.to_branch;
  const f64 *cbr = c.cbr, *g2l = c.g2l, *g2c = c.g2c, *v12l = c.v12l, *v20l = c.v20l, *rlg = c.rlg, *rcg = c.rcg;
  f64 *ccl = c.ccl, *ccld = c.ccld, *ccc = c.ccc, *cccd = c.cccd, *ccbr = c.ccbr, *ccbrd = c.ccbrd;
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i steps = lane_steps(step);
  int32 s = from;
  for (; s + 3 <= last; s += 4) {
    const SlotWord w = slot_word<kSpacing>(to_branch, s, first, b0, step, steps);
    const int32 br = w.br;
    const bool row = w.row;
    const __m128i b = w.b;
    // visit: the lanes of branches that are not deferred.
    __m256d visit = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    if constexpr (kDeferred) {
      const __m128i d = row ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(defrd + br))
                            : _mm_i32gather_epi32(defrd, b, 4);
      const __m128i off = _mm_cmpeq_epi32(_mm_and_si128(d, one), one);
      if (_mm_test_all_ones(off)) continue;
      visit = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_xor_si128(off, _mm_set1_epi32(-1))));
    }
    // Evenly spaced branches are read and stored at their spacing.
    constexpr bool kSpaced = kSpacing == 2;
    const __m256d i = row ? _mm256_loadu_pd(cbr + br) : kSpaced ? load4_step(cbr, br, step) : load4_at(cbr, b);
    // h: 0, or the inductor's term, then plus the capacitor's term.
    __m256d h = _mm256_setzero_pd();
    if constexpr (kInd) {
      const __m256d l = _mm256_loadu_pd(ccl + s);
      const __m256d l2 = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(g2l + s), _mm256_loadu_pd(v12l + s)), i);
      h = _mm256_mul_pd(l2, _mm256_loadu_pd(rlg + s));
      store_step<kDeferred>(ccld + s, ccl + s, l, l2, visit);
    }
    if constexpr (kCap) {
      const __m256d k = _mm256_loadu_pd(ccc + s);
      const __m256d k2 = _mm256_sub_pd(
          _mm256_mul_pd(_mm256_xor_pd(_mm256_loadu_pd(g2c + s), sign), _mm256_loadu_pd(v20l + s)), i);
      h = _mm256_add_pd(h, _mm256_mul_pd(k2, _mm256_loadu_pd(rcg + s)));
      store_step<kDeferred>(cccd + s, ccc + s, k, k2, visit);
    }
    if (row) {
      store_step<kDeferred>(ccbrd + br, ccbr + br, _mm256_loadu_pd(ccbr + br), h, visit);
      continue;
    }
    if constexpr (kSpaced && !kDeferred) {
      store4_step(ccbrd, br, step, load4_step(ccbr, br, step));
      store4_step(ccbr, br, step, h);
      continue;
    }
    alignas(32) f64 hv[4];
    alignas(16) int32 bv[4];
    _mm256_store_pd(hv, h);
    _mm_store_si128(reinterpret_cast<__m128i*>(bv), b);
    const int bits = _mm256_movemask_pd(visit);
    for (int j = 0; j < 4; ++j) {
      if (((bits >> j) & 1) == 0) continue;
      const int32 at = bv[j];
      ccbrd[at] = ccbr[at];
      ccbr[at] = hv[j];
    }
  }
  if (tail)
    for (; s <= last; ++s) hist_slot(c, s);
  return s;
}

// The history terms of the three kind groups of slots (hist_group) whose
// branches a loop in branch order has passed once through branch upto (see
// group_last_passed), from the slots next[0..2] on, which move on. Returns
// the first branch whose term may still be missing: every branch before it
// that has a term has it stored.
template <bool kDeferred>
int32 hist_groups(const SlotHistColumns& c, const SlotKindGroups& g, int32 upto, int32* next) {
  int32 ready = g.count + 1;
  for (int32 k = 0; k < 3; ++k) {
    const int32 first = group_first_slot(g, k);
    const int32 last = group_last_passed(g, k, upto);
    const bool tail = last == g.ends[k];
    next[k] = with_group_kinds(k, [&](auto ind, auto cap) {
      return with_spacing(g.step[k], [&](auto sp) {
        return hist_group<decltype(ind)::value, decltype(cap)::value, kDeferred, decltype(sp)::value>(
            c, first, next[k], last, g.first[k], g.step[k], tail);
      });
    });
    // The branch of the group's next slot (evenly spaced: the group goes
    // on only before the loop is through).
    if (next[k] <= g.ends[k]) {
      const int32 br = g.first[k] + (next[k] - first) * g.step[k];
      if (br < ready) ready = br;
    }
  }
  return ready;
}

// The injections of the history terms (as stored in CCBR) of the branches
// b0 + k of the set bits k of visit into the nodes, in branch order.
inline void inject_block(std::uint64_t visit, int32 b0, const int32* ief, const int32* iet, const f64* ccbr,
                         f64* nh) {
  for (; visit != 0; visit &= visit - 1) {
    const int32 br = b0 + std::countr_zero(visit);
    const f64 h = ccbr[br];
    const int32 t = iet[br];
    const int32 f = ief[br];
    if (t != 0) nh[t - 1] -= h;
    if (f != 0) nh[f - 1] += h;
  }
}

// The history terms' injections into the nodes, branch by branch in branch
// order (each term as stored in CCBR), 64 branches at a time: the inductors
// and capacitors as grouped (g, whose kinds are the branches' own), with
// kDeferred less the deferred ones.
// Only branches lo..hi are taken.
template <bool kDeferred>
void inject_words(const SlotKindGroups& g, const logical* defrd, const int32* ief, const int32* iet,
                  const f64* ccbr, f64* nh, int32 nb, int32 lo, int32 hi) {
  if (hi < lo) return;
  const std::size_t to = static_cast<std::size_t>((hi - 1) / 64);
  for (std::size_t w = static_cast<std::size_t>((lo - 1) / 64); w <= to; ++w) {
    const int32 b0 = 64 * static_cast<int32>(w) + 1;
    std::uint64_t visit = g.inductor[w] | g.capacitr[w];
    // The bits of the branches before lo and after hi are cleared.
    if (lo > b0) visit &= ~std::uint64_t{0} << (lo - b0);
    if (hi - b0 < 63) visit &= (std::uint64_t{1} << (hi - b0 + 1)) - 1;
    if constexpr (kDeferred) {
      for (int32 half = 0; half < 64 && b0 + half <= nb; half += 32) {
        const int32 count = nb - (b0 + half) < 32 ? nb - (b0 + half) + 1 : 32;
        visit &= ~(static_cast<std::uint64_t>(truth_bits(defrd, defrd, b0 + half, count)) << half);
      }
    }
    inject_block(visit, b0, ief, iet, ccbr, nh);
  }
}

// The history update of subsystem ss (nb branches) whose slots are ordered
// by kind (see ORDER_BRANCH_SLOTS).
void hist_by_slots(int32 ss, int32 nb) {
  // The kind groups, where the slot loops take them (grouped again first
  // where a branch's kinds changed).
  const SlotKindGroups* groups = kAvx2 ? current_slot_groups(ss, nb) : nullptr;
  f64* nh = &g_nodes.NodeHistCur(1, ss);  // nh[n - 1] is node n
  const BranchColumns& bc = branch_columns(ss);
  const logical *defrd = bc.defrd, *inductor = bc.inductor, *capacitr = bc.capacitr;
  const int32 *ief = bc.ief, *iet = bc.iet;
  f64* ccbr = bc.ccbr;
  const SlotHistColumns cols{defrd,   inductor, capacitr, slot_shift_column(g_branch.SlotBranchShift, ss, nb),
                             bc.cbr,  bc.g2l,   bc.g2c,   bc.v12l,
                             bc.v20l, bc.rlg,   bc.rcg,   bc.ccl,
                             bc.ccld, bc.ccc,   bc.cccd,  ccbr,
                             bc.ccbrd};
  // The history terms slot by slot (each depends on its own branch's
  // entries only), then their injections into the nodes in branch order:
  // the sums of every node are formed in the same order whatever the slots.
  // Only the inductors and capacitors that are not deferred have a history.
  // DEFRDBR is left unread where the kinds INCALCVI keeps (see KeptKinds)
  // are up to date and hold no deferred branch.
  const std::vector<KeptBranchKinds>& kept = g_netctl.KeptKinds;
  const KeptBranchKinds* k =
      kept.size() >= static_cast<std::size_t>(ss) ? &kept[static_cast<std::size_t>(ss - 1)] : nullptr;
  const bool none_deferred = k != nullptr && !k->may_change && k->count == nb && !k->kinds.deferred;
  if (groups != nullptr) {
    // Where the groups' branches are evenly spaced, the terms and their
    // injections go in chunks of branches, so that the branches' entries
    // that both groups and the injections of a chunk take stay in the
    // nearest cache; otherwise in one chunk.
    constexpr int32 kChunk = 512;
    const int32 chunk = groups->step[0] > 0 && groups->step[1] > 0 && groups->step[2] > 0 ? kChunk : nb;
    int32 next[3];
    for (int32 g = 0; g < 3; ++g) next[g] = group_first_slot(*groups, g);
    int32 injected = 1;
    auto chunks = [&](auto deferred) {
      constexpr bool kDeferred = decltype(deferred)::value;
      for (int32 upto = nb - chunk > 0 ? chunk : nb;; upto = nb - upto > chunk ? upto + chunk : nb) {
        const int32 ready = hist_groups<kDeferred>(cols, *groups, upto, next);
        inject_words<kDeferred>(*groups, defrd, ief, iet, ccbr, nh, nb, injected, ready - 1);
        injected = ready;
        if (upto == nb) break;
      }
    };
    if (none_deferred)
      chunks(std::false_type{});
    else
      chunks(std::true_type{});
    return;
  }
  for (int32 s = 1; s <= nb; ++s) hist_slot(cols, s);
  // The branches are taken in blocks of 32 and only those visited, in order.
  for (int32 b0 = 1; b0 <= nb; b0 += 32) {
    const int32 count = nb - b0 < 32 ? nb - b0 + 1 : 32;
    inject_block(truth_bits(inductor, capacitr, b0, count) & ~truth_bits(defrd, defrd, b0, count), b0, ief, iet,
                 ccbr, nh);
  }
}

}  // namespace

void HIST_UPDATE(int32 ss) {
  DSMDYN(ss);
  const int32 nb = g_solve.BranchCount(ss);
  if (nb < 1) return;
  if (slots_by_kind(ss)) {
    hist_by_slots(ss, nb);
    return;
  }
  // Every branch in its own slot: the slot columns are by branch number.
  f64* nh = &g_nodes.NodeHistCur(1, ss);  // nh[n - 1] is node n
  const BranchColumns& bc = branch_columns(ss);
  const logical *defrd = bc.defrd, *inductor = bc.inductor, *capacitr = bc.capacitr;
  const HistColumns cols{defrd,  inductor, capacitr, bc.ief,  bc.iet,  bc.cbr,  bc.g2l,   bc.g2c,   bc.v12l, bc.v20l,
                         bc.rlg, bc.rcg,   bc.ccl,   bc.ccld, bc.ccc,  bc.cccd, bc.ccbr,  bc.ccbrd, nh};
  int32 first = 1;
  // A subsystem of fewer than four branches has no word: the scalar loop
  // below takes them all.
  if (kAvx2 && nb >= 4) {
    // From this many branches on, the columns the history update and the
    // step's last branch loop share (about 200 bytes a branch) no longer
    // stay in the cache between them: the words go down. In a smaller
    // subsystem the second pass would cost more than it saves.
    constexpr int32 kDownFrom = 1024;
    if (nb >= kDownFrom) {
      // The words' visited lanes, one byte a word (kept from call to call).
      static std::vector<std::uint8_t> visits;
      const std::size_t need = static_cast<std::size_t>(nb / 4) + 1;
      if (visits.size() < need) visits.resize(need);
      first = hist_quads<true>(cols, nb, visits.data());
    } else {
      first = hist_quads<false>(cols, nb, nullptr);
    }
  }
  // Only the inductors and capacitors that are not deferred have a history:
  // the branches are taken in blocks of 32 and only those visited, in order.
  for (int32 b0 = first; b0 <= nb; b0 += 32) {
    const int32 count = nb - b0 < 32 ? nb - b0 + 1 : 32;
    std::uint32_t visit = truth_bits(inductor, capacitr, b0, count) & ~truth_bits(defrd, defrd, b0, count);
    for (; visit != 0; visit &= visit - 1) {
      const int32 br = b0 + std::countr_zero(visit);
      const f64 h = branch_history(cols, is_true(inductor[br]), is_true(capacitr[br]), br, br);
      const int32 t = cols.iet[br];
      const int32 f = cols.ief[br];
      if (t != 0) nh[t - 1] -= h;
      if (f != 0) nh[f - 1] += h;
    }
  }
}

void CHATTER_DET(int32 ss, int32 mode, bool take, int32 from) {
  if (mode == 3) return;
  const f64 level = g_solve.SsChatterLevel(ss);
  const bool nodes = mode == 1;
  const int32 count = nodes ? g_nodes.BusCount(ss) : g_solve.BranchCount(ss);
  if (count < 1) return;
  bool pending = is_true(g_taps.ChatterPending(ss));
  // Chatter is reported while the console plot is on or the link is active.
  const bool write = g_setup.ShowProgress || g_run.LinkActive;
  // Node voltages (mode 1) or branch currents: the counts, the values at the
  // start of the sub-step and the new solution, as one-based columns.
  int32* counts = nodes ? column1(g_chatter.NodeChatterCount, ss) : column1(g_chatter.BranchChatterCount, ss);
  f64* olds = nodes ? column1(g_nodes.NodeVoltage, ss) : column1(g_branch.CBR, ss);
  const f64* news = (nodes ? g_solvec.SolVoltage.data() : g_solvec.SolBranchCur.data()) - 1;
  int32 first = from;
  // Fewer than four items from the first make no word.
  if (kAvx2 && !pending && count - from >= 3)
    first = take ? chatter_quads<true>(olds, news, counts, from, count, level)
                 : chatter_quads<false>(olds, news, counts, from, count, level);
  for (int32 i = first; i <= count; ++i) {
    if (pending) {
      if (take) olds[i] = news[i];
      counts[i] = 0;
      continue;
    }
    const f64 old = olds[i];
    const f64 nw = news[i];
    if (take) olds[i] = nw;
    const f64 mid = (old + nw) * 0.5;
    int32 c = counts[i];
    if (nw >= mid)
      c = (c < 0 && std::fabs(nw - mid) > level) ? 1 - c : 1;
    else
      c = (c >= 0 && std::fabs(nw - mid) > level) ? -c - 1 : -1;
    if (c > 5 || c < -5) {
      g_taps.ChatterPending(ss) = kTrue;
      pending = true;
      c = 0;
      if (write) {
        if (nodes && is_true(g_chatter.NodeChatterMsg(i, ss))) {
          textio::console_write("Voltage chatter:        SS# " + textio::fmt_I(ss, 2) + " Node# " +
                                textio::fmt_I(i, 4) + "\n");
          g_chatter.NodeChatterMsg(i, ss) = kFalse;
        } else if (mode == 2 && is_true(g_chatter.BranchChatterMsg(i, ss))) {
          textio::console_write("Current chatter:        SS# " + textio::fmt_I(ss, 2) + "   Br# " +
                                textio::fmt_I(i, 4) + "\n");
          g_chatter.BranchChatterMsg(i, ss) = kFalse;
        }
      }
    }
    counts[i] = c;
  }
}

void SET_CHATOPT(int32 ss, int32 interpolate, int32 remove) {
  g_solve.SsInterpolate(ss) = to_logical(interpolate == 1);
  g_solve.SsRemoveChatter(ss) = to_logical(remove == 1);
}

}  // namespace korva
