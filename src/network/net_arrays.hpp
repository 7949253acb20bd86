// Network arrays as the network solution reaches them.
//
// The run-time arrays of the network (node, branch, switch and per-subsystem
// arrays, the per-subsystem matrices and the fill-in index lists) belong to
// the storage subsystem; the solution code names them through their blocks
// (g_nodes, g_branch, g_solve, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>
#include <type_traits>
#include <vector>

#include "input/map_state.hpp"
#include "platform/cpu.hpp"
#include "storage/storage.hpp"

namespace korva {

// What the branches 1..nb of a subsystem hold (bit 0 of a logical being its
// truth): any ideal, deferred or surge-arrester (IORV 5) branch (`special`
// if any of them); `records`, any branch other than a source that is served
// by an AC source record (the only branches that keep their previous source
// voltage at the step's end); `ideal`, any ideal branch.
struct BranchKinds {
  bool ideal = false, deferred = false, arrester = false, records = false;
  bool special() const { return ideal || deferred || arrester; }
  bool operator==(const BranchKinds&) const = default;
};
// The branch kinds of a subsystem as INCALCVI last found them, for the
// branch count they were found for, and whether they may have changed since.
struct KeptBranchKinds {
  BranchKinds kinds;
  int32 count = 0;
  bool may_change = true;
};

// Where ORDER_BRANCH_SLOTS put the kind groups of a subsystem whose slots go
// by kind, and the kinds it grouped its branches by.
struct SlotKindGroups {
  // The branch count the groups were formed for; 0: none formed.
  int32 count = 0;
  // The last slot of each group: inductor alone, inductor and capacitor,
  // capacitor alone (the slots after the third hold neither).
  int32 ends[3] = {0, 0, 0};
  // Per group, where its branches are evenly spaced (branch first[g] + k *
  // step[g] in its k-th slot; step 1: a run of consecutive branches), step
  // and first; step 0: the loops read each slot's branch from the slot map.
  int32 step[3] = {0, 0, 0};
  int32 first[3] = {0, 0, 0};
  // The truths of INDUCTOR and CAPACITR of branches 1..count as they were
  // grouped: bit j of word w is branch 64 w + 1 + j's.
  std::vector<std::uint64_t> inductor, capacitr;
  // Whether a branch's kinds may have changed since (see
  // branch_kinds_may_change): their truths are then compared with the above.
  bool may_change = true;
};

// One-based columns of subsystem ss of the branch arrays the step's branch
// loops take (column1; the slot columns in slot order), as kept from call to
// call: they hold while no owning run-time array has moved since they were
// formed (changes, see RtMemory::Changes).
struct BranchColumns {
  std::uint64_t changes = ~std::uint64_t{0};
  int32 *thisbr, *ief, *iet, *iorv;
  logical *source, *idealbr, *defrd, *inductor, *capacitr;
  f64 *ebr, *ebrd, *geq, *geqd, *cbr, *ccbr, *ccbrd;
  f64 *rlg, *rcg, *rcl, *rsc, *rsl, *ccl, *ccld, *ccc, *cccd, *v12l, *v20l, *g2l, *g2c;
};

// Scalars of the network data model that no other block holds. The numbers
// of subsystems and transformers are those of the case input (g_map), which
// the network reads through the references below.
struct NetworkScalars {
  // STORI index of the component record being served.
  int32 CurCompRec = 1;
  // Rows of the harmonic solution table in use.
  int32 HarmCount = 0;
  // Highest branch number whose changed mark (BrChanged) may be set: marks
  // are set only by the step's switched-branch scan, which raises this, so
  // that a step without switchings clears nothing.
  int32 BrChangedTop = 0;
  // Highest entry of RhsCurrent that may be non-zero beyond the subsystem
  // that RHS_BUILD fills: its entries 1..BusCount are written by every call,
  // those beyond must be zero, and no other routine writes the vector. The
  // mark is that of the array at RhsMarkData (another array is cleared
  // whole).
  int32 RhsTop = 0;
  const f64* RhsMarkData = nullptr;
  // The step's last branch loop may take over the end-of-step copies of the
  // non-ideal branches (CCBR, GEQ and EBR into their previous-step arrays):
  // StepEndAsked names the subsystem whose next INCALCVI ends its step and
  // is followed by the copies at once; StepEndMade the subsystem whose
  // INCALCVI made them (0: none), StepEndIdeal the ideal branches it left.
  int32 StepEndAsked = 0;
  int32 StepEndMade = 0;
  int32 StepEndIdeal = 0;
  // The switches whose switching test the step's scan of subsystem
  // SwTestedFor enabled (0: no subsystem's step under way), its first
  // SwTestedCount entries, in the order of the subsystem's switch list. An
  // enable mark may be cleared within the step (by a switching), but only
  // the scan sets one: the switches enabled at any point of the step are
  // among these.
  std::vector<int32> SwTested;
  int32 SwTestedCount = 0;
  int32 SwTestedFor = 0;
  // What the scan of the switches needs to leave out the switches that have
  // nothing to be done (see scan_switch_list): per subsystem (index ss - 1)
  // the switches its last scan enabled (with the counts it started them
  // at), with the step of that scan and the arrays it wrote.
  // With them, what the scan's quick check (switches_unmoved_avx2) takes to
  // find that nothing moved since that scan: the switches' types and
  // conductances in words of four branches from the lowest switch (lo) on
  // (nwords of them), a lane mask per word (all ones for a switch branch),
  // the types of those branches at the scan (types), the list positions of
  // the switches beyond the words (tail) with their types (tail_types), and
  // the columns the quick scan reads and writes. They hold for the switch
  // list at list with count entries while RtMemory::Changes stays changes,
  // for scans with interpolation or without it as interp says; kept is
  // false until formed.
  struct SwitchScanRecord {
    std::vector<int32> enabled;
    std::vector<int32> starts;
    int32 step = -1;
    int32 count = -1;
    const void* fractions = nullptr;
    const void* marks = nullptr;
    bool kept = false;
    bool interp = false;
    const int32* list = nullptr;
    const int32* iorv = nullptr;
    const f64 *geqd = nullptr, *geq = nullptr;
    f64* frac = nullptr;
    std::uint64_t changes = 0;
    int32 lo = 0;
    int32 nwords = 0;
    std::vector<std::uint64_t> mask;
    std::vector<int32> tail;
    std::vector<int32> types;
    std::vector<int32> tail_types;
  };
  std::vector<SwitchScanRecord> SwScans;
  // The subsystem (index + 1 into SwScans) whose last scan's enabled
  // switches are the enable marks that a scan set and no scan has cleared
  // since (a switching within a step may have cleared one already); 0: none.
  int32 SwMarkedBy = 0;
  // The scan's work list: the list positions it visits.
  std::vector<int32> SwVisit;
  // Per subsystem (index ss - 1; missing entries are 0): 1 where the last
  // step end took the branch loop in words without breaks (no ideal
  // branch, arrester or record in use), which copies EBR into EBRD only in
  // the words that hold a source and GEQ into GEQD only for the switch
  // branches, the only entries the solution reads before the next
  // step end (a source's previous voltage, the switch rescan's previous
  // conductance). The other entries are brought in step by
  // catch_up_step_end_copies before the arrays are read whole.
  std::vector<std::uint8_t> StepEndCopiesBehind;
  // Per subsystem (index ss - 1; missing entries are 0): 1 where the line
  // injections NodeLineCur and NodeLineCurPrev of the subsystem's nodes hold
  // zero bits for the whole run: the case has no line, cable or line-link
  // end (their step is the only writer of NodeLineCur after the set-up) and
  // both columns held zero bits in the run's first step (after a reset or a
  // snapshot's restore). Set by RHS_BUILD in the first step of every run.
  std::vector<std::uint8_t> LineCurZero;
  // Per subsystem (index ss - 1; a missing entry is to be scanned): the
  // kinds of its branches, which INCALCVI keeps between steps rather than
  // read IDEALBR, DEFRDBR, IORV, THISBR and SOURCE of every branch at every
  // step. It scans them again where the entry may have changed or was found
  // for another branch count. Every writer of those columns marks its
  // subsystem (branch_kinds_may_change); the set-up of the network and a
  // restore clear the vector. A record's type, which `records` depends on,
  // is written only with the record, where its branch's THISBR is marked.
  std::vector<KeptBranchKinds> KeptKinds;
  // Per subsystem (index ss - 1): how ORDER_BRANCH_SLOTS left its slots:
  // 1 every branch in its own slot, 2 by kind (or in any order); 0 or a
  // missing entry: to be ordered. The set-up of the network clears it.
  std::vector<std::uint8_t> SlotsOrdered;
  // Per subsystem (index ss - 1): its kind groups where its slots go by kind
  // (see current_slot_groups). Every writer of INDUCTOR or CAPACITR marks its
  // subsystem (branch_kinds_may_change); the set-up of the network and a
  // restore clear the vector.
  std::vector<SlotKindGroups> SlotGroups;
  // Per subsystem (index ss - 1): 0 where no model has written the Norton
  // currents or conductances (NortonI, NortonG) of the subsystem since the
  // step start cleared them, so that rows 1..BusCount(ss) of both hold zero
  // bits and the next clear need not read them. Missing entries count as
  // written: an empty vector stands for "every subsystem written". Every
  // writer of the two arrays sets its subsystem's entry (mark_norton_rows);
  // the clear at the start of a step (RESET_DYNPTRS) reads and resets them.
  std::vector<std::uint8_t> NortonRowsWritten;
  // Per subsystem (index ss - 1): its branch columns (see branch_columns).
  std::vector<BranchColumns> Columns;
};

inline NetworkScalars g_netctl;

// Marks subsystem ss's branch kinds as possibly changed: its next step end
// scans them again, and the next slot loop compares the kinds of its slot
// groups (INDUCTOR, CAPACITR) with the branches' own.
inline void branch_kinds_may_change(int32 ss) {
  std::vector<KeptBranchKinds>& kept = g_netctl.KeptKinds;
  if (ss >= 1 && kept.size() >= static_cast<std::size_t>(ss)) kept[static_cast<std::size_t>(ss - 1)].may_change = true;
  std::vector<SlotKindGroups>& groups = g_netctl.SlotGroups;
  if (ss >= 1 && groups.size() >= static_cast<std::size_t>(ss))
    groups[static_cast<std::size_t>(ss - 1)].may_change = true;
}

// Notes that a model writes subsystem ss's Norton currents or conductances
// this step (see NortonRowsWritten).
inline void mark_norton_rows(int32 ss) {
  std::vector<std::uint8_t>& written = g_netctl.NortonRowsWritten;
  const std::size_t k = static_cast<std::size_t>(ss) - 1;
  if (k < written.size()) written[k] = 1;
}

// One-based pointer to subsystem ss's column of a (branch or node, subsystem)
// array: column1(A, ss)[i] is A(i, ss). For the per-step loops, which would
// otherwise recompute every (i, ss) offset from the array header.
//
// The pointer is formed here once and handed on as an opaque value: a loop
// over many such columns runs short of registers, and the optimiser would
// otherwise keep every array's base and column offset apart and reload and
// add both at each access.
template <typename T>
inline T* column1(RtArray<T>& a, int32 ss) {
  T* p = a.data() + static_cast<std::size_t>(ss - 1) * static_cast<std::size_t>(a.extent(1)) - 1;
  asm("" : "+r"(p));
  return p;
}

// Subsystem ss's branch columns: those kept where no array moved since they
// were formed, else formed anew (form_branch_columns).
const BranchColumns& form_branch_columns(int32 ss);
inline const BranchColumns& branch_columns(int32 ss) {
  const std::vector<BranchColumns>& all = g_netctl.Columns;
  if (all.size() >= static_cast<std::size_t>(ss)) [[likely]] {
    const BranchColumns& c = all[static_cast<std::size_t>(ss - 1)];
    if (c.changes == g_rtmem.Changes) [[likely]] return c;
  }
  return form_branch_columns(ss);
}

// One-based column of subsystem ss of a slot array (BranchSlotShift,
// SlotBranchShift) for branches 1..nb: all zero (every branch in its own
// slot) where the array is not allocated.
// The zeros for branches 1..nb (kept out of line: the step's callers find the
// arrays allocated).
[[gnu::noinline, gnu::cold]] inline const int32* zero_slot_shifts(int32 nb) {
  static std::vector<int32> zeros;
  if (zeros.size() < static_cast<std::size_t>(nb) + 1) zeros.resize(static_cast<std::size_t>(nb) + 1, 0);
  return zeros.data();
}
inline const int32* slot_shift_column(RtArray<int32>& a, int32 ss, int32 nb) {
  if (a.allocated()) [[likely]] return column1(a, ss);
  return zero_slot_shifts(nb);
}

// Bit k of the result is the truth of a[first + k] or b[first + k], for
// k < count <= 32: the branches of a block of up to 32 that a branch loop
// must visit, taken in ascending order from the set bits. Four logicals at a
// time in SSE2 words (bit 0 moved to the sign bit).
inline std::uint32_t truth_bits(const logical* a, const logical* b, int32 first, int32 count) {
  std::uint32_t m = 0;
  int32 k = 0;
  for (; k + 3 < count; k += 4) {
    const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + first + k)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + first + k)));
    m |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(x, 31)))) << k;
  }
  for (; k < count; ++k) m |= static_cast<std::uint32_t>((a[first + k] | b[first + k]) & 1) << k;
  return m;
}

// The 64-bit lane masks of a comparison as four 32-bit masks.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i narrow4(__m256d m) {
  const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(m), low));
}

// The chatter counts of four items (see CHATTER_DET) from their values at
// the sub-step's start and their new ones, in AVX2 words: the scalar rule
// lane by lane, in one form: with s = -1 on a fall (or no number), 1
// otherwise, the count goes s - c where its sign says the other way (c < 0
// on a rise, c >= 0 on a fall) and the value moved by more than the level,
// else s. The counts are taken in the 64-bit lanes of the comparisons, so
// that only the result need be narrowed (narrow4); its low 32 bits are those
// of the 32-bit sums. back gets c in the lanes whose count goes s - c, 0
// elsewhere: only there can a count pass 5. Returns the new counts in
// 64-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i chatter_counts4_wide(__m256d old, __m256d nw, __m128i c,
                                                                               __m256d level, __m256i& back) {
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256d mid = _mm256_mul_pd(_mm256_add_pd(old, nw), _mm256_set1_pd(0.5));
  const __m256i down = _mm256_castpd_si256(_mm256_cmp_pd(nw, mid, _CMP_NGE_UQ));
  const __m256i big =
      _mm256_castpd_si256(_mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(nw, mid), magnitude), level, _CMP_GT_OQ));
  const __m256i c64 = _mm256_cvtepi32_epi64(c);
  const __m256i neg = _mm256_cmpgt_epi64(_mm256_setzero_si256(), c64);
  back = _mm256_and_si256(_mm256_and_si256(_mm256_xor_si256(down, neg), big), c64);
  const __m256i s = _mm256_or_si256(down, _mm256_set1_epi64x(1));
  return _mm256_sub_epi64(s, back);
}

// The lanes of four counts that lie outside -5..5: n + 5 above 10 unsigned,
// that is n + 5 + 2^31 above 10 - 2^31 signed.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i chatter_over4(__m128i n) {
  return _mm_cmpgt_epi32(_mm_add_epi32(n, _mm_set1_epi32(static_cast<int>(0x80000005u))),
                         _mm_set1_epi32(static_cast<int>(0x8000000au)));
}

// The new counts as four 32-bit ones; over gets the lanes whose count would
// pass 5 either way (which the scalar loop takes: it reports the chatter and
// clears the rest).
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i chatter_counts4(__m256d old, __m256d nw, __m128i c,
                                                                          __m256d level, __m128i& over) {
  __m256i back;
  const __m128i n = narrow4(_mm256_castsi256_pd(chatter_counts4_wide(old, nw, c, level, back)));
  over = chatter_over4(n);
  return n;
}

// The entries a[br], a[br + step], a[br + 2 step] and a[br + 3 step] as a
// word, and a word v stored to them.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d load4_step(const f64* a, int32 br, int32 step) {
  const f64* p = a + br;
  const __m128d lo = _mm_loadh_pd(_mm_load_sd(p), p + step);
  const __m128d hi = _mm_loadh_pd(_mm_load_sd(p + 2 * step), p + 3 * step);
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
}
[[gnu::target("avx2"), gnu::always_inline]] inline void store4_step(f64* a, int32 br, int32 step, __m256d v) {
  f64* p = a + br;
  const __m128d lo = _mm256_castpd256_pd128(v);
  const __m128d hi = _mm256_extractf128_pd(v, 1);
  _mm_storel_pd(p, lo);
  _mm_storeh_pd(p + step, lo);
  _mm_storel_pd(p + 2 * step, hi);
  _mm_storeh_pd(p + 3 * step, hi);
}

// The first slot of kind group k of g (0: inductor alone, 1: inductor and
// capacitor, 2: capacitor alone).
inline int32 group_first_slot(const SlotKindGroups& g, int32 k) { return k == 0 ? 1 : g.ends[k - 1] + 1; }
// The last slot of kind group k whose branch a loop in branch order has
// passed once through branch upto: where the group's branches are evenly
// spaced, read from its spacing; otherwise none until upto is the last
// branch (g.count), when every slot of every group is passed.
inline int32 group_last_passed(const SlotKindGroups& g, int32 k, int32 upto) {
  const int32 first = group_first_slot(g, k);
  const int32 end = g.ends[k];
  if (upto >= g.count) return end;
  const int32 step = g.step[k];
  if (step <= 0 || upto < g.first[k]) return first - 1;
  const int32 last = first + (upto - g.first[k]) / step;
  return last < end ? last : end;
}

// The entries a[b0], a[b1], a[b2], a[b3] of the four lanes of b, loaded one
// by one: on the processors this runs on that costs less than a gather.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d load4_at(const f64* a, __m128i b) {
  const __m128d lo = _mm_loadh_pd(_mm_load_sd(a + _mm_cvtsi128_si32(b)), a + _mm_extract_epi32(b, 1));
  const __m128d hi = _mm_loadh_pd(_mm_load_sd(a + _mm_extract_epi32(b, 2)), a + _mm_extract_epi32(b, 3));
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
}

// The branches of a word of four slots s..s + 3 of a kind group whose first
// slot is s0 (see SlotKindGroups): the first of them, br, and whether they
// are four branches in a row (row); where not, the four in 32-bit lanes.
// kSpacing is the group's (spacing_form): 1, consecutive branches from
// branch b0 in slot s0; 2, evenly spaced ones, step apart (lane_steps: 0,
// step, 2 step, 3 step); 0, read from the slot map to_branch (the branch of
// each slot less the slot).
struct SlotWord {
  int32 br;
  bool row;
  __m128i b;
};
template <int kSpacing>
[[gnu::target("avx2"), gnu::always_inline]] inline SlotWord slot_word(const int32* to_branch, int32 s, int32 s0,
                                                                     int32 b0, int32 step, __m128i lane_steps) {
  if constexpr (kSpacing == 1) {
    return {b0 + (s - s0), true, _mm_setzero_si128()};
  } else if constexpr (kSpacing == 2) {
    const int32 br = b0 + (s - s0) * step;
    return {br, false, _mm_add_epi32(_mm_set1_epi32(br), lane_steps)};
  } else {
    const int32 br = s + to_branch[s];
    if (to_branch[s] == to_branch[s + 3]) return {br, true, _mm_setzero_si128()};
    return {br, false,
            _mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(s), _mm_setr_epi32(0, 1, 2, 3)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(to_branch + s)))};
  }
}
// The lanes 0, step, 2 step and 3 step of slot_word.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i lane_steps(int32 step) {
  return _mm_mullo_epi32(_mm_set1_epi32(step), _mm_setr_epi32(0, 1, 2, 3));
}
// Calls f with the kinds of kind group k (0: inductor alone, 1: inductor and
// capacitor, 2: capacitor alone) as constants: f(has inductor, has
// capacitor).
template <class F>
[[gnu::always_inline]] inline auto with_group_kinds(int32 k, F&& f) {
  if (k == 0) return f(std::true_type{}, std::false_type{});
  if (k == 1) return f(std::true_type{}, std::true_type{});
  return f(std::false_type{}, std::true_type{});
}
// Calls f with the spacing form of a group whose branches are step apart
// (see SlotKindGroups::step) as a constant: 1 consecutive, 2 evenly spaced,
// 0 by the slot map.
template <class F>
[[gnu::always_inline]] inline auto with_spacing(int32 step, F&& f) {
  if (step == 1) return f(std::integral_constant<int, 1>{});
  if (step > 1) return f(std::integral_constant<int, 2>{});
  return f(std::integral_constant<int, 0>{});
}

}  // namespace korva
