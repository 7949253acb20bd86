// Slots of the series R-L-C parts of a subsystem's branches (SlotColumn).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <string>
#include <vector>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

namespace {

// True when every entry of a[1..n] is +0 (all its bits clear): the column
// then reads the same in any order of its slots.
[[gnu::target("avx2")]] bool all_bits_clear_avx2(const f64* a, int32 n) {
  int32 k = 1;
  for (; k + 15 <= n; k += 16) {
    const __m256i x = _mm256_or_si256(
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 4))),
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 8)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 12))));
    if (!_mm256_testz_si256(x, x)) return false;
  }
  std::uint64_t bits = 0;
  for (; k <= n; ++k) {
    std::uint64_t w;
    std::memcpy(&w, a + k, sizeof w);
    bits |= w;
  }
  return bits == 0;
}

bool all_bits_clear(const f64* a, int32 n) {
  if (kAvx2) return all_bits_clear_avx2(a, n);
  std::uint64_t bits = 0;
  for (int32 k = 1; k <= n; ++k) {
    std::uint64_t w;
    std::memcpy(&w, a + k, sizeof w);
    bits |= w;
    if ((k & 63) == 0 && bits != 0) return false;
  }
  return bits == 0;
}

// Bit j of the result: the truth of a[first + j], for j < 64 and
// first + j <= n (the bits beyond n clear). a is one-based.
[[gnu::target("avx2")]] std::uint64_t truth_word_avx2(const logical* a, int32 first, int32 n) {
  std::uint64_t word = 0;
  int32 j = 0;
  for (; j < 64 && first + j + 7 <= n; j += 8) {
    const __m256i x = _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + first + j)), 31);
    word |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(x)))) << j;
  }
  for (; j < 64 && first + j <= n; ++j) word |= static_cast<std::uint64_t>(a[first + j] & 1) << j;
  return word;
}

std::uint64_t truth_word(const logical* a, int32 first, int32 n) {
  if (kAvx2) return truth_word_avx2(a, first, n);
  std::uint64_t word = 0;
  for (int32 j = 0; j < 64 && first + j <= n; ++j) word |= static_cast<std::uint64_t>(a[first + j] & 1) << j;
  return word;
}

// to[s] := col[from[s]] for s = 1..n (one-based columns), then col := to.
[[gnu::target("avx2")]] void move_column_avx2(f64* col, f64* to, const int32* from, int32 n) {
  const __m256d none = _mm256_setzero_pd();
  const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  int32 s = 1;
  for (; s + 3 <= n; s += 4) {
    const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + s));
    _mm256_storeu_pd(to + s, _mm256_mask_i32gather_pd(none, col, at, every, 8));
  }
  for (; s <= n; ++s) to[s] = col[from[s]];
  s = 1;
  for (; s + 3 <= n; s += 4) _mm256_storeu_pd(col + s, _mm256_loadu_pd(to + s));
  for (; s <= n; ++s) col[s] = to[s];
}

void move_column(f64* col, f64* to, const int32* from, int32 n) {
  if (kAvx2) {
    move_column_avx2(col, to, from, n);
    return;
  }
  for (int32 s = 1; s <= n; ++s) to[s] = col[from[s]];
  // Two at a time in SSE2 words rather than a block copy (a large one
  // moves byte by byte).
  int32 s = 1;
  for (; s + 1 <= n; s += 2) _mm_storeu_pd(col + s, _mm_loadu_pd(to + s));
  if (s <= n) col[s] = to[s];
}

// The truths of a[1..n] as words of 64 branches (truth_word).
void truth_words(const logical* a, int32 n, std::vector<std::uint64_t>& words) {
  words.resize(static_cast<std::size_t>((n + 63) / 64));
  for (std::size_t w = 0; w < words.size(); ++w) words[w] = truth_word(a, 64 * static_cast<int32>(w) + 1, n);
}

// Whether the truths of a[1..n] are those of words.
bool same_truths(const logical* a, int32 n, const std::vector<std::uint64_t>& words) {
  for (std::size_t w = 0; w < words.size(); ++w)
    if (truth_word(a, 64 * static_cast<int32>(w) + 1, n) != words[w]) return false;
  return true;
}

// Whether the kinds of subsystem ss's branches are those its groups were
// formed from.
bool same_kinds(const SlotKindGroups& g, int32 ss) {
  return same_truths(column1(g_branch.INDUCTOR, ss), g.count, g.inductor) &&
         same_truths(column1(g_branch.CAPACITR, ss), g.count, g.capacitr);
}

}  // namespace

#ifndef NDEBUG
void stale_branch_kinds(int32 ss, std::string_view what, std::string_view routine) {
  COMP_MESSAGE(0, 0, 2, 2, "The " + std::string(what) + " of subsystem " + std::to_string(ss) + " are out of date. ");
  COMP_MESSAGE(0, 0, 2, -1, "A writer of the branch kinds did not mark its subsystem.");
  ABNORMAL_END(routine, 0);
}
#endif

const BranchColumns& form_branch_columns(int32 ss) {
  // Room for every subsystem at once: the step's loops hold on to their
  // subsystem's entry while other subsystems' are formed.
  std::vector<BranchColumns>& all = g_netctl.Columns;
  const int32 n = ss > g_map.NumSubsystems ? ss : g_map.NumSubsystems;
  if (all.size() < static_cast<std::size_t>(n)) all.resize(static_cast<std::size_t>(n));
  BranchColumns& c = all[static_cast<std::size_t>(ss - 1)];
  BranchGroup& b = g_branch;
  auto col = [ss](auto& a) { return column1(a, ss); };
  auto slot = [ss](SlotColumn& a) { return column1(a.in_slot_order(), ss); };
  c = BranchColumns{g_rtmem.Changes, col(b.THISBR),   col(b.IEF),       col(b.IET),     col(g_solve.IORV),
                    col(b.SOURCE),   col(b.IDEALBR),  col(b.DEFRDBR),   col(b.INDUCTOR), col(b.CAPACITR),
                    col(b.EBR),      col(b.EBRD),     col(b.GEQ),       col(b.GEQD),    col(b.CBR),
                    col(b.CCBR),     col(b.CCBRD),    slot(b.RLG),      slot(b.RCG),    slot(b.RCL),
                    slot(b.RSC),     slot(b.RSL),     slot(b.CCL),      slot(b.CCLD),   slot(b.CCC),
                    slot(b.CCCD),    slot(b.V12L),    slot(b.V20L),     slot(b.G2L),    slot(b.G2C)};
  return c;
}

const SlotKindGroups* current_slot_groups(int32 ss, int32 nb) {
  std::vector<SlotKindGroups>& all = g_netctl.SlotGroups;
  SlotKindGroups* g = all.size() >= static_cast<std::size_t>(ss) ? &all[static_cast<std::size_t>(ss - 1)] : nullptr;
  if (g != nullptr && g->count == nb) {
    // Unmarked, the kinds are those grouped (a build with checks compares
    // them anyway and ends the run where they differ).
    if (!g->may_change) {
#ifndef NDEBUG
      if (!same_kinds(*g, ss)) stale_branch_kinds(ss, "slot groups", "ORDER_BRANCH_SLOTS");
#endif
      return g;
    }
    if (same_kinds(*g, ss)) {
      g->may_change = false;
      return g;
    }
  }
  // Grouped again (or for the first time since a restore).
  ORDER_BRANCH_SLOTS(ss);
  g = &all[static_cast<std::size_t>(ss - 1)];
  return g->count == nb ? g : nullptr;
}

void ORDER_BRANCH_SLOTS(int32 ss) {
  BranchGroup& b = g_branch;
  std::vector<std::uint8_t>& done = g_netctl.SlotsOrdered;
  if (done.size() < static_cast<std::size_t>(ss)) done.resize(static_cast<std::size_t>(ss), 0);
  std::uint8_t& state = done[static_cast<std::size_t>(ss - 1)];
  // The kind groups are known only once the slots are ordered by kind below.
  std::vector<SlotKindGroups>& all_groups = g_netctl.SlotGroups;
  if (all_groups.size() < static_cast<std::size_t>(ss)) all_groups.resize(static_cast<std::size_t>(ss));
  SlotKindGroups& groups = all_groups[static_cast<std::size_t>(ss - 1)];
  groups.count = 0;
  // Without slot arrays every branch is in its own slot; with them, the
  // slots are taken as in any order until they are known to be the branches'.
  state = b.BranchSlotShift.allocated() || b.SlotBranchShift.allocated() ? 2 : 1;
  const int32 nb = g_solve.BranchCount(ss);
  RtArray<f64>& first_col = b.RLG.in_slot_order();
  if (nb < 1 || !first_col.allocated()) return;
  const int32 n15 = first_col.extent(1);
  const int32 n2 = first_col.extent(2);
  if (nb > n15 || ss > n2) return;
  // Every slot column moves with the slots: all of them must be there.
  auto columns = {&b.RLG, &b.RCG, &b.RCL, &b.RSC, &b.RSL, &b.CCL, &b.CCLD, &b.CCC, &b.CCCD, &b.G2L, &b.G2C,
                  &b.V12L, &b.V20L};
  for (const SlotColumn* c : columns)
    if (!c->allocated() || c->extent(1) != n15 || c->extent(2) != n2) return;
  const bool by_kind = nb >= kSlotsByKindFrom;
  // Fresh slot arrays: every branch is in its own slot so far.
  const bool fresh = !b.BranchSlotShift.allocated();
  if (!by_kind && fresh) {
    state = 1;
    return;
  }
  for (RtArray<int32>* a : {&b.BranchSlotShift, &b.SlotBranchShift}) {
    if (a->allocated() && (a->extent(1) != n15 || a->extent(2) != n2)) return;
    if (!a->allocated() && a->try_allocate(n15, n2) != kAllocOk) return;
  }
  int32* to_slot = column1(b.BranchSlotShift, ss);
  int32* to_branch = column1(b.SlotBranchShift, ss);
  // The new slot s of every branch br, and from[s], the slot its entries are
  // in now. By kind, the groups in slot order: inductor alone, inductor and
  // capacitor, capacitor alone, neither; within a group in branch order. The
  // step's loops visit the first three; a branch whose kinds change later
  // keeps its slot (every loop reads the kinds of the branch it visits).
  // The maps take their new entries as they go: a branch's present slot is
  // read before its entry is replaced, and the new maps are the old ones
  // where nothing moves.
  // The scratch comes from the run-time arrays' memory, as the columns do,
  // and goes back to it when done: taken from the heap, its pages (360 KB at
  // 30,000 branches) would stay with the process for the rest of the run.
  // Both are had before the maps change.
  RtArray<int32> from_slots;
  RtArray<f64> moved;
  if (from_slots.try_allocate(nb) != kAllocOk || moved.try_allocate(nb) != kAllocOk) return;
  int32* from = column1(from_slots, 1);
  bool same = true;
  // The last slot that holds a branch's entries now (beyond nb where the
  // branch count went down since the slots were last ordered).
  int32 top = nb;
  if (by_kind) {
    const logical* inductor = column1(b.INDUCTOR, ss);
    const logical* capacitr = column1(b.CAPACITR, ss);
    // The groups one after the other, each from the slot after the last of
    // the one before, its branches in branch order: 64 branches at a time
    // from the bits of their kinds.
    const int32 words = (nb + 63) / 64;
    std::uint64_t moves = 0;
    int32 s = 0;
    for (int32 group = 0; group < 4; ++group) {
      for (int32 w = 0; w < words; ++w) {
        const std::uint64_t l = truth_word(inductor, 64 * w + 1, nb), c = truth_word(capacitr, 64 * w + 1, nb);
        const int32 left = nb - 64 * w;
        const std::uint64_t in = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        std::uint64_t m = group == 0 ? l & ~c : group == 1 ? l & c : group == 2 ? ~l & c : ~(l | c) & in;
        for (; m != 0; m &= m - 1) {
          const int32 br = 64 * w + 1 + std::countr_zero(m);
          const int32 now = br + to_slot[br];
          from[++s] = now;
          moves |= static_cast<std::uint32_t>(s ^ now);
          top = now > top ? now : top;
          to_slot[br] = s - br;
          to_branch[s] = br - s;
        }
      }
      if (group < 3) groups.ends[group] = s;
    }
    same = moves == 0;
  } else {
    for (int32 br = 1; br <= nb; ++br) {
      const int32 now = br + to_slot[br];
      from[br] = now;
      same = same && br == now;
      top = now > top ? now : top;
      to_slot[br] = 0;
      to_branch[br] = 0;
    }
  }
  if (!same) {
    // Every column moves from the present slots to the new; one whose
    // present slots all hold +0 reads the same in any order.
    for (SlotColumn* c : columns) {
      f64* col = column1(c->in_slot_order(), ss);
      if (!all_bits_clear(col, top)) move_column(col, column1(moved, 1), from, nb);
    }
  }
  state = by_kind ? 2 : 1;
  if (by_kind) {
    const logical* inductor = column1(b.INDUCTOR, ss);
    const logical* capacitr = column1(b.CAPACITR, ss);
    truth_words(inductor, nb, groups.inductor);
    truth_words(capacitr, nb, groups.capacitr);
    groups.count = nb;
    groups.may_change = false;
    // The spacing of each group's branches (see SlotKindGroups::step).
    for (int32 group = 0, s0 = 1; group < 3; s0 = groups.ends[group] + 1, ++group) {
      const int32 s1 = groups.ends[group];
      groups.step[group] = 1;
      groups.first[group] = s0;
      if (s1 < s0) continue;
      const int32 b0 = s0 + to_branch[s0];
      const int32 step = s1 > s0 ? 1 + to_branch[s0 + 1] - to_branch[s0] : 1;
      bool even = true;
      for (int32 s = s0; s <= s1 && even; ++s) even = s + to_branch[s] == b0 + (s - s0) * step;
      groups.step[group] = even ? step : 0;
      groups.first[group] = b0;
    }
  }
}

}  // namespace korva
