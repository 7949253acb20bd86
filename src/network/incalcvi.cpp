// Voltages and currents of one subsystem at the instant the sub-step reached.
#include "components/source_records.hpp"
#include "controls/branch_measures.hpp"
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <immintrin.h>
#include <type_traits>
#include <vector>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

// The scan of the branch kinds (BranchKinds) of branches 1..nb: one pass in
// AVX2 words of eight branches where the processor has it (the record of a
// served branch looked at only in a word that holds one), else branch by
// branch.
// Whether branch br, not a source, is served by an AC source record.
inline bool ac_served(const int32* thisbr, const logical* source, int32 br) {
  const int32 rec = thisbr[br];
  return rec >= 1 && !is_true(source[br]) && g_stor.STORI(rec) == kSourceRecordAC;
}
// The branches from br on after the words (fewer than a word).
inline BranchKinds kinds_tail(const logical* idealbr, const logical* defrd, const int32* iorv, const int32* thisbr,
                              const logical* source, int32 br, int32 nb, int32 d, int32 i, int32 q, bool ac) {
  for (; br <= nb; ++br) {
    d |= defrd[br];
    i |= idealbr[br];
    q |= iorv[br] == 5 ? 1 : 0;
    ac |= ac_served(thisbr, source, br);
  }
  return {(i & 1) != 0, (d & 1) != 0, q != 0, ac};
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load8(const int32* a) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
}
[[gnu::target("avx2")]] BranchKinds branch_kinds_avx2(const logical* idealbr, const logical* defrd,
                                                      const int32* iorv, const int32* thisbr, const logical* source,
                                                      int32 nb) {
  const __m256i one = _mm256_set1_epi32(1);
  __m256i deferred = _mm256_setzero_si256();
  __m256i ideals = _mm256_setzero_si256();
  __m256i arresters = _mm256_setzero_si256();
  bool ac = false;
  int32 br = 1;
  for (; br + 7 <= nb; br += 8) {
    deferred = _mm256_or_si256(deferred, load8(defrd + br));
    ideals = _mm256_or_si256(ideals, load8(idealbr + br));
    arresters = _mm256_or_si256(arresters, _mm256_cmpeq_epi32(load8(iorv + br), _mm256_set1_epi32(5)));
    const __m256i served =
        _mm256_andnot_si256(load8(source + br), _mm256_cmpgt_epi32(load8(thisbr + br), _mm256_setzero_si256()));
    if (!_mm256_testz_si256(served, one))
      for (int32 j = br; j < br + 8; ++j) ac |= ac_served(thisbr, source, j);
  }
  const bool d = !_mm256_testz_si256(deferred, one);
  const bool i = !_mm256_testz_si256(ideals, one);
  const bool q = !_mm256_testz_si256(arresters, arresters);
  return kinds_tail(idealbr, defrd, iorv, thisbr, source, br, nb, d, i, q, ac);
}
BranchKinds branch_kinds(const logical* idealbr, const logical* defrd, const int32* iorv, const int32* thisbr,
                         const logical* source, int32 nb) {
  if (kAvx2) return branch_kinds_avx2(idealbr, defrd, iorv, thisbr, source, nb);
  return kinds_tail(idealbr, defrd, iorv, thisbr, source, 1, nb, 0, 0, 0, false);
}

// Subsystem ss's branch kinds: those kept from its last scan unless they may
// have changed since (see NetworkScalars::KeptKinds). A build with checks
// scans them anyway and ends the run if the kept ones differ.
BranchKinds kept_branch_kinds(int32 ss, const logical* idealbr, const logical* defrd, const int32* iorv,
                              const int32* thisbr, const logical* source, int32 nb) {
  std::vector<KeptBranchKinds>& all = g_netctl.KeptKinds;
  if (all.size() < static_cast<std::size_t>(ss)) all.resize(static_cast<std::size_t>(ss));
  KeptBranchKinds& kept = all[static_cast<std::size_t>(ss - 1)];
  if (kept.may_change || kept.count != nb) {
    kept.kinds = branch_kinds(idealbr, defrd, iorv, thisbr, source, nb);
    kept.count = nb;
    kept.may_change = false;
    return kept.kinds;
  }
#ifndef NDEBUG
  if (branch_kinds(idealbr, defrd, iorv, thisbr, source, nb) != kept.kinds) stale_branch_kinds(ss, "kept branch kinds", "INCALCVI");
#endif
  return kept.kinds;
}

// The columns the plain quiet loop at the step's end works on (see INCALCVI).
// The slot columns are read by branch number (with kParts: every branch in
// its own slot).
struct PlainColumns {
  const logical *source, *inductor, *capacitr, *idealbr, *defrd;
  const int32 *ief, *iet, *iorv, *thisbr;
  const f64 *sv, *ebr, *geq, *rlg, *rcg, *rcl, *rsc, *rsl, *ccld, *cccd;
  f64 *inew, *ccbr, *ccbrd, *ccl, *ccc, *v12l, *v20l, *ebrd, *geqd;
  // Without kParts: each branch's voltage U, by branch, for plain_end_parts.
  f64* volts;
  // Chatter counted in the words (see plain_end_quads): the branch chatter
  // counts and level, or counts null.
  int32* counts;
  f64 level;
};

// Four logicals as 32-bit lane masks (bit 0 is the truth); wide4 widens such
// masks to the 64-bit lanes of four doubles.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i truth4(const logical* a) {
  const __m128i one = _mm_set1_epi32(1);
  return _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), one), one);
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d wide4(__m128i m) {
  return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(m));
}
// The voltages of four nodes, 0 for the ground node (sv one-based; node
// numbers are never negative, so the nodes read are those above 0).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d node4(const f64* sv, const int32* idx) {
  const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(idx));
  const __m256d m = wide4(_mm_cmpgt_epi32(n, _mm_setzero_si128()));
  return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), sv, n, m, 8);
}

// The plain quiet loop at the step's end for words of four branches, one
// to an AVX2 word, on a processor that has it: each branch gets the scalar
// loop's operations in its order (no fused operations), so the results are
// the same. The ground node reads as 0 through masked loads. With kParts 1
// (every branch in its own slot) the inductor and capacitor terms are
// computed in every lane and kept only where the branch has the element;
// with 0 (slots by kind) they are left to plain_end_parts, which takes them
// slot by slot.
// The end-of-step copies (EBRD, GEQD, CCBRD) of
// these branches are stored here; the caller copies those of the rest.
// Without kBreaks (a subsystem without ideal branches, arresters or records
// in use, whose every branch takes the present EBR and GEQ) the words copy
// EBR only where they hold a source: the run reads EBRD only for sources
// before the next step end (see StepEndCopiesBehind). In the plain form
// (neither kBreaks nor kDeferred) they copy GEQ not at all: the run reads
// GEQD only for the switch branches before the next step end, and the
// caller copies the switch branches'.
// With kBreaks (a subsystem with ideal branches, arresters or records) the
// words run from branch br on and stop before the first word that holds an
// ideal or surge-arrester branch or, with served, a branch other than a
// source that a record serves: such a word is the scalar loop's, which then
// hands on to the next word. With kDeferred (a subsystem with deferred
// branches) a deferred branch is taken in its word: its history term stays
// and is copied, its inductor and capacitor are left as they are. Without
// kBreaks the words take every branch to the last full word. Returns the
// first branch left to the scalar loop.
// With chatter counts (inew then the branch currents CBR themselves), each
// word's currents are counted against the ones they replace, as CHATTER_DET
// would; the words stop before the first word where a count would pass 5.
template <bool kCount, bool kBreaks, bool kDeferred, int kParts>
[[gnu::target("avx2")]] int32 plain_end_quads(const PlainColumns& c, int32 br, int32 nb, f64 F, bool served) {
  // Every word copies EBR where breaks are taken, and GEQ but in the plain
  // form.
  constexpr bool kChecks = kBreaks;
  constexpr bool kCopyG = kBreaks || kDeferred;
  const __m256d f = _mm256_set1_pd(F);
  // Local copies: the stores below may alias anything, the struct included.
  const logical *source = c.source, *inductor = c.inductor, *capacitr = c.capacitr, *idealbr = c.idealbr,
                *defrd = c.defrd;
  const int32 *ief = c.ief, *iet = c.iet, *iorv = c.iorv, *thisbr = c.thisbr;
  const f64 *sv = c.sv, *ebr = c.ebr, *geq = c.geq, *rlg = c.rlg, *rcg = c.rcg, *rcl = c.rcl, *rsc = c.rsc,
            *rsl = c.rsl, *ccld = c.ccld, *cccd = c.cccd;
  f64 *inew = c.inew, *ccbr = c.ccbr, *ccbrd = c.ccbrd, *ccl = c.ccl, *ccc = c.ccc, *v12l = c.v12l,
      *v20l = c.v20l, *ebrd = c.ebrd, *geqd = c.geqd, *volts = c.volts;
  int32* counts = c.counts;
  [[maybe_unused]] const __m256d level = _mm256_set1_pd(c.level);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i five = _mm_set1_epi32(5);
  const __m128i served_mask = served ? one : _mm_setzero_si128();
  for (; br + 3 <= nb; br += 4) {
    if constexpr (kBreaks) {
      auto load = [br](const int32* a) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + br)); };
      const __m128i src = load(source);
      const __m128i by_record = _mm_andnot_si128(src, _mm_cmpgt_epi32(load(thisbr), _mm_setzero_si128()));
      const __m128i odd = _mm_and_si128(_mm_or_si128(load(idealbr), _mm_and_si128(by_record, served_mask)), one);
      const __m128i other = _mm_or_si128(odd, _mm_cmpeq_epi32(load(iorv), five));
      if (!_mm_testz_si128(other, other)) break;
    }
    // A deferred branch keeps its history term and its inductor and
    // capacitor currents: only CCBRD takes CCBR.
    const __m128i def32 = kDeferred ? truth4(defrd + br) : _mm_setzero_si128();
    // Only a word that holds a source reads its source voltages (E is +0
    // in the other lanes, as the masked value would be) and copies them.
    // With breaks (a subsystem with ideal branches, arresters or records)
    // every word copies both.
    const __m128i src32 = truth4(source + br);
    const bool any_src = kChecks || !_mm_testz_si128(src32, src32);
    __m256d eb = _mm256_setzero_pd();
    __m256d E = _mm256_setzero_pd();
    if (any_src) {
      eb = _mm256_loadu_pd(ebr + br);
      E = _mm256_and_pd(wide4(src32), eb);
      if constexpr (!kCount) _mm256_storeu_pd(ebrd + br, eb);
    }
    const __m256d U = _mm256_add_pd(E, _mm256_sub_pd(node4(sv, ief + br), node4(sv, iet + br)));
    if constexpr (kParts == 0) _mm256_storeu_pd(volts + br, U);
    const __m256d cb = _mm256_loadu_pd(ccbr + br);
    const __m256d g = _mm256_loadu_pd(geq + br);
    const __m256d I = _mm256_add_pd(cb, _mm256_mul_pd(g, U));
    if constexpr (kCount) {
      // Nothing of the word is stored before its counts are known.
      __m128i over;
      const __m128i n = chatter_counts4(_mm256_loadu_pd(inew + br), I,
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + br)), level, over);
      if (!_mm_testz_si128(over, over)) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + br), n);
      if (any_src) _mm256_storeu_pd(ebrd + br, eb);
    }
    const __m256d cd = _mm256_loadu_pd(ccbrd + br);
    _mm256_storeu_pd(inew + br, I);
    if constexpr (kCopyG) _mm256_storeu_pd(geqd + br, g);
    __m256d h = _mm256_add_pd(cd, _mm256_mul_pd(_mm256_sub_pd(cb, cd), f));
    if constexpr (kDeferred) h = _mm256_blendv_pd(h, cb, wide4(def32));
    _mm256_storeu_pd(ccbr + br, h);
    _mm256_storeu_pd(ccbrd + br, h);
    if constexpr (kParts == 1) {
      const __m128i ind32 = _mm_andnot_si128(def32, truth4(inductor + br));
      const __m128i cap32 = _mm_andnot_si128(def32, truth4(capacitr + br));
      if (_mm_testz_si128(_mm_or_si128(ind32, cap32), _mm_or_si128(ind32, cap32))) continue;
      const __m256d ind = wide4(ind32);
      const __m256d cap = wide4(cap32);
      // A word without inductors or without capacitors leaves the columns of
      // the missing element unread and unwritten.
      const bool any_ind = !_mm_testz_si128(ind32, ind32);
      const bool any_cap = !_mm_testz_si128(cap32, cap32);
      const __m256d l = _mm256_loadu_pd(ccl + br);
      const __m256d k = _mm256_loadu_pd(ccc + br);
      const __m256d rc = _mm256_loadu_pd(rcl + br);
      __m256d l2 = l;
      if (any_ind) {
        const __m256d v12 = _mm256_sub_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(rlg + br), U), _mm256_mul_pd(rc, k)),
            _mm256_mul_pd(_mm256_loadu_pd(rsc + br), l));
        _mm256_storeu_pd(v12l + br, _mm256_blendv_pd(_mm256_loadu_pd(v12l + br), v12, ind));
        const __m256d lo = _mm256_loadu_pd(ccld + br);
        l2 = _mm256_blendv_pd(l, _mm256_add_pd(lo, _mm256_mul_pd(_mm256_sub_pd(l, lo), f)), ind);
        _mm256_storeu_pd(ccl + br, l2);
      }
      if (any_cap) {
        const __m256d v20 = _mm256_sub_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(rcg + br), U), _mm256_mul_pd(rc, l2)),
            _mm256_mul_pd(_mm256_loadu_pd(rsl + br), k));
        _mm256_storeu_pd(v20l + br, _mm256_blendv_pd(_mm256_loadu_pd(v20l + br), v20, cap));
        const __m256d ko = _mm256_loadu_pd(cccd + br);
        _mm256_storeu_pd(ccc + br, _mm256_blendv_pd(k, _mm256_add_pd(ko, _mm256_mul_pd(_mm256_sub_pd(k, ko), f)), cap));
      }
    }
  }
  return br;
}

// The columns of the inductor and capacitor parts at the step's end: those
// by branch number and the slot columns (see SlotColumn) with the branch of
// each slot (SlotBranchShift).
struct PartColumns {
  const logical *inductor, *capacitr, *idealbr, *defrd;
  const int32* to_branch;
  // The branch voltages U the words and the scalar loop found, by branch.
  const f64* volts;
  const f64 *rlg, *rcg, *rcl, *rsc, *rsl, *ccld, *cccd;
  f64 *ccl, *ccc, *v12l, *v20l;
};

// The inductor and capacitor parts of slot s at the step's end, as the
// scalar quiet loop makes them for its branch (with kSpecial, in a
// subsystem with special branches: nothing for an ideal or a deferred one).
template <bool kSpecial>
inline void plain_end_part(const PartColumns& c, int32 s, f64 F) {
  const int32 br = s + c.to_branch[s];
  if (kSpecial && (is_true(c.idealbr[br]) || is_true(c.defrd[br]))) return;
  const bool ind = is_true(c.inductor[br]);
  const bool cap = is_true(c.capacitr[br]);
  if (!ind && !cap) return;
  const f64 U = c.volts[br];
  if (ind) {
    c.v12l[s] = c.rlg[s] * U + c.rcl[s] * c.ccc[s] - c.rsc[s] * c.ccl[s];
    c.ccl[s] = c.ccld[s] + (c.ccl[s] - c.ccld[s]) * F;
  }
  if (cap) {
    c.v20l[s] = c.rcg[s] * U + c.rcl[s] * c.ccl[s] - c.rsl[s] * c.ccc[s];
    c.ccc[s] = c.cccd[s] + (c.ccc[s] - c.cccd[s]) * F;
  }
}

// The inductor and capacitor parts at the step's end of slots first..last
// after the words of plain_end_quads and the scalar loop between them (which
// leave them), one kind group of them (kInd: inductors, kCap: capacitors;
// see ORDER_BRANCH_SLOTS), four slots to an AVX2 word: each part gets the
// scalar loop's operations in its order (no fused operations); a part
// depends only on its own branch's entries and voltage, so the order of the
// slots leaves the results as they are. Within a group the slots follow the
// branch order: where a word's four slots hold four branches in a row (their
// shifts equal), the branches' voltages (and with kSpecial their ideal and
// deferred marks, whose lanes are left) are read as words, else gathered.
// The group's slots from its first, first, to last are taken from slot from
// on: the words of four up to last and, with tail, the slots after them.
// Returns the first slot not taken.
template <bool kInd, bool kCap, bool kSpecial, int kSpacing>
[[gnu::target("avx2")]] int32 plain_end_group(const PartColumns& c, int32 first, int32 from, int32 last, int32 b0,
                                              int32 step, bool tail, f64 F) {
  const logical *idealbr = c.idealbr, *defrd = c.defrd;
  const int32* to_branch = c.to_branch;
  const f64 *volts = c.volts, *rlg = c.rlg, *rcg = c.rcg, *rcl = c.rcl, *rsc = c.rsc, *rsl = c.rsl,
            *ccld = c.ccld, *cccd = c.cccd;
  f64 *ccl = c.ccl, *ccc = c.ccc, *v12l = c.v12l, *v20l = c.v20l;
  const __m256d f = _mm256_set1_pd(F);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i steps = lane_steps(step);
  int32 s = from;
  for (; s + 3 <= last; s += 4) {
    const SlotWord w = slot_word<kSpacing>(to_branch, s, first, b0, step, steps);
    const int32 br = w.br;
    const bool row = w.row;
    const __m128i b = w.b;
    // on: the lanes of branches that are neither ideal nor deferred.
    __m256d on = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    if constexpr (kSpecial) {
      auto at = [&](const logical* a) __attribute__((target("avx2"), always_inline)) {
        return row ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + br)) : _mm_i32gather_epi32(a, b, 4);
      };
      const __m128i off = _mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(at(idealbr), at(defrd)), one), one);
      if (_mm_test_all_ones(off)) continue;
      on = wide4(_mm_xor_si128(off, _mm_set1_epi32(-1)));
    }
    const __m256d U = row ? _mm256_loadu_pd(volts + br)
                      : kSpacing == 2 ? load4_step(volts, br, step)
                                      : load4_at(volts, b);
    auto keep = [&](__m256d old, __m256d nw) __attribute__((target("avx2"), always_inline)) {
      if constexpr (kSpecial) return _mm256_blendv_pd(old, nw, on);
      return nw;
    };
    const __m256d l = _mm256_loadu_pd(ccl + s);
    const __m256d k = _mm256_loadu_pd(ccc + s);
    const __m256d rc = _mm256_loadu_pd(rcl + s);
    __m256d l2 = l;
    if constexpr (kInd) {
      const __m256d v12 = _mm256_sub_pd(
          _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(rlg + s), U), _mm256_mul_pd(rc, k)),
          _mm256_mul_pd(_mm256_loadu_pd(rsc + s), l));
      _mm256_storeu_pd(v12l + s, keep(_mm256_loadu_pd(v12l + s), v12));
      const __m256d lo = _mm256_loadu_pd(ccld + s);
      l2 = keep(l, _mm256_add_pd(lo, _mm256_mul_pd(_mm256_sub_pd(l, lo), f)));
      _mm256_storeu_pd(ccl + s, l2);
    }
    if constexpr (kCap) {
      const __m256d v20 = _mm256_sub_pd(
          _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(rcg + s), U), _mm256_mul_pd(rc, l2)),
          _mm256_mul_pd(_mm256_loadu_pd(rsl + s), k));
      _mm256_storeu_pd(v20l + s, keep(_mm256_loadu_pd(v20l + s), v20));
      const __m256d ko = _mm256_loadu_pd(cccd + s);
      _mm256_storeu_pd(ccc + s, keep(k, _mm256_add_pd(ko, _mm256_mul_pd(_mm256_sub_pd(k, ko), f))));
    }
  }
  if (tail)
    for (; s <= last; ++s) plain_end_part<kSpecial>(c, s, F);
  return s;
}

// The inductor and capacitor parts of the three kind groups of slots
// (plain_end_group) whose branches the branch loop has passed (1..upto; all
// of them where upto is nb), from the slots next[0..2] on, which move on;
// without groups, of every slot one by one once the loop is through.
template <bool kSpecial>
void plain_end_parts(const PartColumns& c, const SlotKindGroups* g, int32 nb, int32 upto, int32* next, f64 F) {
  if (g == nullptr) {
    if (upto == nb)
      for (int32 s = 1; s <= nb; ++s) plain_end_part<kSpecial>(c, s, F);
    return;
  }
  for (int32 k = 0; k < 3; ++k) {
    const int32 first = group_first_slot(*g, k);
    const int32 last = group_last_passed(*g, k, upto);
    const bool tail = last == g->ends[k];
    next[k] = with_group_kinds(k, [&](auto ind, auto cap) {
      return with_spacing(g->step[k], [&](auto sp) {
        return plain_end_group<decltype(ind)::value, decltype(cap)::value, kSpecial, decltype(sp)::value>(
            c, first, next[k], last, g->first[k], g->step[k], tail, F);
      });
    });
  }
}

// The branch voltages at the step's end of a subsystem whose slots go by
// kind (see INCALCVI), kept from call to call: where every group's branches
// are evenly spaced at most kVoltStepMax apart, a window of the kVoltChunk
// branches the loop has just passed and the few before them that the parts
// of a word of four slots may reach back to (so that they stay in the
// nearest cache), else one entry a branch. A run-time array, as the columns are: it takes its memory
// where they have theirs, not pages of the heap of its own.
RtArray<f64> g_step_volts;
constexpr int32 kVoltChunk = 256;
constexpr int32 kVoltStepMax = (kVoltChunk - 1) / 3;

// The arguments of quiet_branches: subsystem ss's kept branch columns and
// what INCALCVI's quiet sub-step found for it.
struct QuietBranches {
  const BranchColumns* bc;
  // Slots by kind: branch br's slot is br + to_slot[br].
  const int32* to_slot;
  const f64* sv;
  f64* inew;
  // The branch voltages for the parts slot by slot (kParts 0).
  f64* volts;
  f64 F;
  bool extrap;
  int32 ss;
  // The ideal branches passed at the step's end, counted on.
  int32 nideal;
};

// INCALCVI's quiet sub-step for branches first..last, branch by branch (see
// there; kEnds: the sub-step that ends the step, kSpecials: a subsystem with
// ideal, deferred or arrester branches, kRecords: with branches other than
// sources served by an AC record while records are extrapolated; kParts: 0,
// the inductor and capacitor parts are left to plain_end_parts; 1, made here,
// every branch in its own slot; 2, made here through the slot map). The
// columns are taken from the kept ones at each call, so that a caller that
// does not come here builds nothing for it.
template <bool kEnds, bool kSpecials, bool kRecords, int kParts>
void quiet_branches(QuietBranches& q, int32 first, int32 last) {
  const BranchColumns& bc = *q.bc;
  const int32 *thisbr = bc.thisbr, *ief = bc.ief, *iet = bc.iet, *iorv = bc.iorv;
  const logical *source = bc.source, *idealbr = bc.idealbr, *defrd = bc.defrd, *inductor = bc.inductor,
                *capacitr = bc.capacitr;
  const f64 *ebr = bc.ebr, *geq = bc.geq;
  f64 *ebrd = bc.ebrd, *geqd = bc.geqd, *ccbr = bc.ccbr, *ccbrd = bc.ccbrd;
  const f64 *rlg = bc.rlg, *rcg = bc.rcg, *rcl = bc.rcl, *rsc = bc.rsc, *rsl = bc.rsl, *ccld = bc.ccld,
            *cccd = bc.cccd;
  f64 *ccl = bc.ccl, *ccc = bc.ccc, *v12l = bc.v12l, *v20l = bc.v20l;
  const int32* to_slot = q.to_slot;
  const f64* sv = q.sv;
  f64* inew = q.inew;
  f64* volts = q.volts;
  const f64 F = q.F;
  const bool extrap = q.extrap;
  const int32 ss = q.ss;
  int32 nideal = 0;
  // The plain form at the step's end (every branch takes the copies)
  // leaves the copies that need nothing of the loop to whole-column
  // copies after it.
  constexpr bool block = !kSpecials && !kRecords;
  constexpr bool copies = kEnds && !block;
  for (int32 br = first; br <= last; ++br) {
    const int32 rec = thisbr[br];
    f64 E = 0.0;
    const bool src = is_true(source[br]);
    if (src) {
      if (extrap && rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC) ebrd[br] = ebr[br];
      E = ebr[br];
    }
    if (kSpecials && is_true(idealbr[br])) {
      if (kEnds) ++nideal;
      continue;
    }
    if (copies && (!kRecords || !extrap || src || rec < 1 || g_stor.STORI(rec) != kSourceRecordAC))
      ebrd[br] = ebr[br];
    const int32 f = ief[br];
    const int32 t = iet[br];
    const f64 U = E + ((f != 0 ? sv[f] : 0.0) - (t != 0 ? sv[t] : 0.0));
    if (kParts == 0) volts[br] = U;
    const f64 g = geq[br];
    const f64 I = ccbr[br] + g * U;
    inew[br] = I;
    if (copies) geqd[br] = g;
    if (!kSpecials || !is_true(defrd[br])) {
      const f64 h = ccbrd[br] + (ccbr[br] - ccbrd[br]) * F;
      ccbr[br] = h;
      if (copies) ccbrd[br] = h;
      const int32 s = kParts == 2 ? br + to_slot[br] : br;
      if (kParts != 0 && is_true(inductor[br])) {
        v12l[s] = rlg[s] * U + rcl[s] * ccc[s] - rsc[s] * ccl[s];
        ccl[s] = ccld[s] + (ccl[s] - ccld[s]) * F;
      }
      if (kParts != 0 && is_true(capacitr[br])) {
        v20l[s] = rcg[s] * U + rcl[s] * ccl[s] - rsl[s] * ccc[s];
        ccc[s] = cccd[s] + (ccc[s] - cccd[s]) * F;
      }
    } else if (kEnds) {
      ccbrd[br] = ccbr[br];
    }
    if (kSpecials && iorv[br] == 5) {
      g_netctl.CurCompRec = thisbr[br];
      INCALC_ARRESTER(ss, br);
    }
  }
  if constexpr (kEnds && block) {
    if (first <= last) {
      const std::size_t bytes = static_cast<std::size_t>(last - first + 1) * sizeof(f64);
      std::memcpy(ebrd + first, ebr + first, bytes);
      std::memcpy(geqd + first, geq + first, bytes);
      std::memcpy(ccbrd + first, ccbr + first, bytes);
    }
  }
  q.nideal += nideal;
}

}  // namespace

// Energy of a surge arrester accumulated up to the reached instant.
void INCALC_ARRESTER(int32 ss, int32 br) {
  const int32 rec = g_branch.THISBR(br, ss);
  if (rec < 1) return;
  const int32 p = g_stor.STORI(rec + 1);
  const f64 t = g_run.InterpTime;
  if (t < g_nodes.STOR(p + 2)) g_nodes.STOR(p + 2) = t;
  if (std::lround(g_nodes.STOR(p + 3)) == 1) {
    const int32 k = static_cast<int32>(std::lround(g_nodes.STOR(p + 1)));
    const f64 dt = t - g_nodes.STOR(p + 2);
    const f64 Vn = BR_VOLTAGE(ss, br);
    g_nodes.STOR(k) = g_nodes.STOR(k) +
                      250.0 * dt * std::fabs((g_nodes.STOR(k - 1) + Vn) * (g_nodes.STOR(k - 2) + g_branch.CBR(br, ss)));
    g_nodes.STOR(k - 2) = g_branch.CBR(br, ss);
    g_nodes.STOR(k - 1) = Vn;
  }
  g_nodes.STOR(p + 2) = t;
}

void INCALCVI(int32 ss, f64 A, f64 F, bool StepDone, bool Interpolated, bool StartSolve, bool InstantSolve) {
  const int32 NN = g_nodes.BusCount(ss);
  const int32 NB = g_solve.BranchCount(ss);
  const bool detect = StepDone && is_true(g_solve.SsDetectChatter(ss));
  // The end-of-step copies are taken over only when asked for this very call.
  const bool step_end = StepDone && g_netctl.StepEndAsked == ss;
  g_netctl.StepEndAsked = 0;
  g_netctl.StepEndMade = 0;

  // Not interpolated, the node voltages take the solution's: under chatter
  // detection in its comparison's pass.
  if (detect) CHATTER_DET(ss, 1, !Interpolated);

  const f64* sv = g_solvec.SolVoltage.data() - 1;
  if (NN >= 1) {
    f64* nv = &g_nodes.NodeVoltage(1, ss) - 1;
    if (!Interpolated) {
      if (!detect) std::memcpy(nv + 1, sv + 1, static_cast<std::size_t>(NN) * sizeof(f64));
    } else {
      if (!InstantSolve) {
        f64* nh = &g_nodes.NodeHistCur(1, ss) - 1;
        const f64* nhp = &g_nodes.NodeHistCurPrev(1, ss) - 1;
        for (int32 i = 1; i <= NN; ++i) nh[i] = nhp[i] + (nh[i] - nhp[i]) * F;
      }
      for (int32 i = 1; i <= NN; ++i) nv[i] = nv[i] + (sv[i] - nv[i]) * F;
    }
  }

  const bool extrap = is_true(g_solve.SsExtrapolate(ss));
  // Set by the quiet sub-step (never interpolated) when it found no ideal
  // branch.
  bool no_ideal = false;
  // The first branch whose chatter count is left to CHATTER_DET.
  int32 counted_to = 1;
  if (NB >= 1) {
    // Column pointers of this subsystem's branch arrays, fetched once: the
    // loop below calls out (source voltages, arrester records) and would
    // otherwise recompute every (br, ss) offset from the array headers.
    const BranchColumns& bc = branch_columns(ss);
    const int32 *thisbr = bc.thisbr, *ief = bc.ief, *iet = bc.iet, *iorv = bc.iorv;
    const logical *source = bc.source, *idealbr = bc.idealbr, *defrd = bc.defrd, *inductor = bc.inductor,
                  *capacitr = bc.capacitr;
    const f64 *ebr = bc.ebr, *geq = bc.geq;
    f64 *ebrd = bc.ebrd, *cbr = bc.cbr, *ccbr = bc.ccbr, *ccbrd = bc.ccbrd;
    // The series R-L-C parts' columns in slot order: by kind, branch br's
    // entries are at slot br + to_slot[br] (see SlotColumn), else at br.
    const bool by_kind = slots_by_kind(ss);
    const int32* to_slot = by_kind ? slot_shift_column(g_branch.BranchSlotShift, ss, NB) : nullptr;
    const int32* to_branch = by_kind ? slot_shift_column(g_branch.SlotBranchShift, ss, NB) : nullptr;
    const f64 *rlg = bc.rlg, *rcg = bc.rcg, *rcl = bc.rcl, *rsc = bc.rsc, *rsl = bc.rsl, *ccld = bc.ccld,
              *cccd = bc.cccd;
    f64 *ccl = bc.ccl, *ccc = bc.ccc, *v12l = bc.v12l, *v20l = bc.v20l;
    f64* sbc = detect ? g_solvec.SolBranchCur.data() - 1 : nullptr;
    // Under chatter detection the new currents go to the solution's branch
    // currents first, to be compared with the previous ones below.
    f64* inew = detect ? sbc : cbr;

    if (!Interpolated && !StartSolve && !InstantSolve) {
      // A regular sub-step to the end of the step (the quiet step): the
      // source voltage is EBR and the history term CCBR, as the general
      // loop below takes them in this case; the same operations on every
      // branch in the same order, without the per-branch case analysis.
      // The record of the branch being served is only read by the source
      // records, which this case does not call.
      //
      // When the step ends here its end-of-step copies follow at once: the
      // non-ideal branches get them in this loop, where their entries are at
      // hand (the plain form, which copies every branch, takes them in its
      // AVX2 words and as whole columns after the loop); nothing before the
      // copies writes those entries (the ideal
      // branch currents touch only ideal branches, the windings only their
      // own arrays). A source keeps the copy rule of the step's end: the
      // previous voltage of a non-source branch driven by an AC record stays,
      // every other branch takes the present one (an AC-driven source has
      // taken it above already in this loop).
      //
      // The loop is compiled in six forms: for the sub-step that ends the
      // step or not, for subsystems with and without ideal branches,
      // deferred branches or surge arresters (most have none), and, at the
      // step's end, with and without branches other than sources served by an
      // AC record while source records are extrapolated (the only ones that
      // keep their previous source voltage), so that no test is made per
      // branch where it cannot hold. At the step's end the words of four
      // branches run in AVX2 where the processor has it, all but those that
      // hold an ideal branch, an arrester or (in the records' form) a branch
      // served by a record.
      f64* geqd = bc.geqd;
      QuietBranches q{&bc, to_slot, sv, inew, nullptr, F, extrap, ss, 0};
      // Slots by kind at the step's end: the branch voltages, by branch, for
      // the parts slot by slot (volts[br] is branch br's; see g_step_volts).
      f64*& volts = q.volts;
      int32& nideal = q.nideal;
      // parts: 0, the inductor and capacitor parts of its branches are left
      // to plain_end_parts; 1, the loop makes them, every branch in its own
      // slot; 2, the loop makes them through the slot map.
      auto quiet_loop = [&q](auto ends, auto specials, auto records, auto parts, int32 first, int32 last) {
        quiet_branches<decltype(ends)::value, decltype(specials)::value, decltype(records)::value,
                       decltype(parts)::value>(q, first, last);
      };
      // Without branches other than sources served by an AC record, or
      // without extrapolation, every non-ideal branch takes the present source voltage
      // at the step's end.
      const BranchKinds kinds = kept_branch_kinds(ss, idealbr, defrd, iorv, thisbr, source, NB);
      no_ideal = !kinds.ideal;
      // At the step's end the AVX2 words take the plain runs of branches
      // and the scalar loop the words between them, in branch order (a
      // branch's results depend on its own entries only; the arresters and
      // the ideal count keep their order, as only the scalar loop has them).
      // Set where the plain words at the step's end left EBRD and GEQD behind.
      bool behind = false;
      auto in_words = [&](auto ends, auto specials, auto records) __attribute__((always_inline)) {
        // A subsystem of fewer than four branches has no word: the scalar
        // loop takes them all, with every copy.
        if (!kAvx2 || NB < 4) {
          if (by_kind)
            quiet_loop(ends, specials, records, std::integral_constant<int, 2>{}, 1, NB);
          else
            quiet_loop(ends, specials, records, std::integral_constant<int, 1>{}, 1, NB);
          return;
        }
        PlainColumns cols{source, inductor, capacitr, idealbr, defrd, ief,  iet,  iorv,  thisbr, sv,
                          ebr,    geq,      rlg,      rcg,     rcl,   rsc,  rsl,  ccld,  cccd,   inew,
                          ccbr,   ccbrd,    ccl,      ccc,     v12l,  v20l, ebrd, geqd,  volts,  nullptr,
                          0.0};
        // The plain form at the step's end under chatter detection (no count
        // passed 5 on the nodes) counts the branch currents in its first run
        // of words, which then go straight to CBR; CHATTER_DET counts the
        // rest from the first branch after that run. This saves a pass over
        // the currents and counts only where the step's branch columns
        // (about 250 bytes a branch) do not stay in the cache until the
        // detector's pass; in a smaller subsystem the words' added work would
        // cost more than it saves.
        constexpr int32 kCountHereFrom = 1024;
        const bool count_here = decltype(ends)::value && !decltype(specials)::value &&
                                !decltype(records)::value && detect && NB >= kCountHereFrom &&
                                !is_true(g_taps.ChatterPending(ss));
        if (count_here) {
          cols.counts = column1(g_chatter.BranchChatterCount, ss);
          cols.level = g_solve.SsChatterLevel(ss);
          cols.inew = cbr;
        }
        // parts: whether and how the words and the scalar loop make the
        // inductor and capacitor parts (see plain_end_quads). The branches
        // go in chunks of chunk (a multiple of four), after each of which
        // passed(end) is called with its last branch.
        auto words = [&](auto parts, int32 chunk, auto passed) __attribute__((always_inline)) {
          constexpr int kParts = decltype(parts)::value;
          int32 end = NB - chunk > 0 ? chunk : NB;
          for (int32 br = 1; br <= NB;) {
            // The words of a subsystem whose only special branches are
            // deferred ones need no breaks.
            constexpr bool special = decltype(specials)::value;
            constexpr bool served = decltype(records)::value;
            const bool breaks = served || kinds.ideal || kinds.arrester;
            if (cols.counts != nullptr)
              br = plain_end_quads<true, false, false, kParts>(cols, br, end, F, false);
            else if (!special && !served)
              br = plain_end_quads<false, false, false, kParts>(cols, br, end, F, false);
            else if (!breaks)
              br = plain_end_quads<false, false, true, kParts>(cols, br, end, F, false);
            else
              br = plain_end_quads<false, true, true, kParts>(cols, br, end, F, served);
            if (br <= end) {
              // A word the words left (or the last branches, fewer than
              // four) to the scalar loop: the counts in the words end here.
              if (cols.counts != nullptr) {
                counted_to = br;
                cols.counts = nullptr;
                cols.inew = inew;
              }
              const int32 last = end - br > 3 ? br + 3 : end;
              quiet_loop(ends, specials, records, std::integral_constant<int, kParts>{}, br, last);
              br = last + 1;
            }
            if (br > end) {
              passed(end);
              end = NB - end > chunk ? end + chunk : NB;
            }
          }
          if (cols.counts != nullptr) {
            counted_to = NB + 1;
            cols.counts = nullptr;
            cols.inew = inew;
          }
        };
        if (!by_kind) {
          words(std::integral_constant<int, 1>{}, NB, [](int32) {});
        } else {
          // The inductor and capacitor parts of every branch, slot by slot,
          // as the loop passes their branches.
          const SlotKindGroups* groups = current_slot_groups(ss, NB);
          bool window = groups != nullptr && NB > 2 * kVoltChunk;
          // The branches kept from the chunk before: those a word of four
          // slots may reach back to (three steps), in whole words.
          int32 keep = 0;
          for (int32 k = 0; window && k < 3; ++k) {
            window = groups->step[k] >= 1 && groups->step[k] <= kVoltStepMax;
            if (window && 3 * groups->step[k] > keep) keep = 3 * groups->step[k];
          }
          keep = (keep + 3) / 4 * 4;
          const int32 need = window ? 2 * kVoltChunk : NB;
          RtArray<f64>& step_volts = g_step_volts;
          if (!step_volts.allocated() || step_volts.extent(1) < need || (window && step_volts.extent(1) > need)) {
            step_volts.release();
            step_volts.allocate(need);
          }
          f64* buf = column1(step_volts, 1);
          // In the window, branches b..b + kVoltChunk - 1 of the chunk from b
          // go to buf[keep + 1..]; the last keep branches of the chunk before
          // it are in buf[1..keep].
          volts = window ? buf + keep : buf;
          cols.volts = volts;
          PartColumns parts{inductor, capacitr, idealbr, defrd, to_branch, volts, rlg,  rcg,
                            rcl,      rsc,      rsl,     ccld,  cccd,      ccl,   ccc,  v12l, v20l};
          int32 next[3] = {1, 1, 1};
          for (int32 k = 0; groups != nullptr && k < 3; ++k) next[k] = group_first_slot(*groups, k);
          auto passed = [&](int32 upto) __attribute__((always_inline)) {
            if constexpr (decltype(specials)::value)
              plain_end_parts<true>(parts, groups, NB, upto, next, F);
            else
              plain_end_parts<false>(parts, groups, NB, upto, next, F);
            if (window && upto < NB) {
              // The end of the chunk just passed is kept for the next.
              for (int32 k = 1; k <= keep; ++k) buf[k] = buf[kVoltChunk + k];
              volts -= kVoltChunk;
              cols.volts = volts;
              parts.volts = volts;
            }
          };
          words(std::integral_constant<int, 0>{}, window ? kVoltChunk : NB, passed);
        }
        if constexpr (decltype(ends)::value && !decltype(specials)::value && !decltype(records)::value) {
          // The plain words copied GEQ only where the run reads GEQD before
          // the next step end: the switch branches, copied here.
          const int32 nsw = g_branch.SwitchCount(ss);
          const int32* list = column1(g_branch.SwitchList, ss);
          for (int32 i = 1; i <= nsw; ++i) geqd[list[i]] = geq[list[i]];
        }
        // The words without breaks (no ideal branch, arrester or record in
        // use) copied EBR only in the words that hold a source.
        if (decltype(ends)::value && !decltype(records)::value && !kinds.ideal && !kinds.arrester) behind = true;
      };
      auto with_records = [&](auto ends, auto specials) __attribute__((always_inline)) {
        // Only the end of the step copies source voltages: a sub-step that
        // does not end it has no use for the records' form.
        if constexpr (decltype(ends)::value) {
          if (kinds.records && extrap)
            in_words(ends, specials, std::true_type{});
          else
            in_words(ends, specials, std::false_type{});
        } else {
          if (by_kind)
            quiet_loop(ends, specials, std::false_type{}, std::integral_constant<int, 2>{}, 1, NB);
          else
            quiet_loop(ends, specials, std::false_type{}, std::integral_constant<int, 1>{}, 1, NB);
        }
      };
      auto with_specials = [&](auto ends) __attribute__((always_inline)) {
        if (kinds.special())
          with_records(ends, std::true_type{});
        else
          with_records(ends, std::false_type{});
      };
      if (step_end) {
        with_specials(std::true_type{});
        g_netctl.StepEndMade = ss;
        g_netctl.StepEndIdeal = nideal;
        std::vector<std::uint8_t>& lag = g_netctl.StepEndCopiesBehind;
        if (behind && lag.size() < static_cast<std::size_t>(ss)) lag.resize(static_cast<std::size_t>(ss), 0);
        if (lag.size() >= static_cast<std::size_t>(ss)) lag[static_cast<std::size_t>(ss - 1)] = behind ? 1 : 0;
      } else {
        with_specials(std::false_type{});
      }
      g_netctl.CurCompRec = thisbr[NB];
    } else {
    for (int32 br = 1; br <= NB; ++br) {
      const int32 rec = thisbr[br];
      g_netctl.CurCompRec = rec;
      const bool ac = rec >= 1 && g_stor.STORI(rec) == kSourceRecordAC;
      f64 E = 0.0;
      if (is_true(source[br])) {
        if (!StartSolve && !InstantSolve && ac && extrap) {
          if (!Interpolated)
            ebrd[br] = ebr[br];
          else
            ebrd[br] = ebrd[br] + (ebr[br] - ebrd[br]) * F;
        }
        E = BR_SRCVOLT(br, ss, InstantSolve, ac, Interpolated, false, StartSolve, A);
      }
      if (is_true(idealbr[br])) continue;
      const int32 f = ief[br];
      const int32 t = iet[br];
      const f64 Vb = (f != 0 ? sv[f] : 0.0) - (t != 0 ? sv[t] : 0.0);
      const f64 U = E + Vb;
      const bool deferred = is_true(defrd[br]);
      const f64 H = HISTCUR_AT(ccbr[br], ccbrd[br], is_true(g_branch.BrChanged(br)), deferred, InstantSolve,
                               Interpolated, StartSolve, A);
      const f64 I = H + geq[br] * U;
      if (detect)
        sbc[br] = I;
      else
        cbr[br] = Interpolated ? cbr[br] + (I - cbr[br]) * F : I;

      if (!deferred) {
        if (!InstantSolve) ccbr[br] = ccbrd[br] + (ccbr[br] - ccbrd[br]) * F;
        const int32 s = by_kind ? br + to_slot[br] : br;
        if (is_true(inductor[br])) {
          const f64 V12 = rlg[s] * U + rcl[s] * ccc[s] - rsc[s] * ccl[s];
          v12l[s] = Interpolated ? v12l[s] + (V12 - v12l[s]) * F : V12;
          if (!InstantSolve) ccl[s] = ccld[s] + (ccl[s] - ccld[s]) * F;
        }
        if (is_true(capacitr[br])) {
          const f64 V20 = rcg[s] * U + rcl[s] * ccl[s] - rsl[s] * ccc[s];
          v20l[s] = Interpolated ? v20l[s] + (V20 - v20l[s]) * F : V20;
          if (!InstantSolve) ccc[s] = cccd[s] + (ccc[s] - cccd[s]) * F;
        }
      }
      if (iorv[br] == 5) INCALC_ARRESTER(ss, br);
    }
    }
  }

  if (detect) {
    // Without ideal branches every branch current takes the new one, in the
    // comparison's pass.
    CHATTER_DET(ss, 2, NB >= 1 && no_ideal, counted_to);
    if (NB >= 1 && !no_ideal) {
      const logical* idealbr = column1(g_branch.IDEALBR, ss);
      f64* cbr = column1(g_branch.CBR, ss);
      const f64* sbc = g_solvec.SolBranchCur.data() - 1;
      for (int32 br = 1; br <= NB; ++br) {
        if (is_true(idealbr[br])) continue;
        cbr[br] = Interpolated ? cbr[br] + (sbc[br] - cbr[br]) * F : sbc[br];
      }
    }
  }

  if (g_nodes.SsTrfCount(ss) > 0 && g_map.NumTransformers > 0)
    INCALC_WINDINGS(ss, F, Interpolated, StartSolve, InstantSolve);
  if (g_mna.IdealBrCount(ss) > 0) IDLBR_CURR(ss);
  // Currents of the ideal branches (nothing to do in a subsystem without them).
  f64 scratch = 0.0;
  IDLCUR(ss, F, 0, scratch, StepDone, InstantSolve);
}

}  // namespace korva
