// Slots of the series R-L-C parts of a subsystem's branches (SlotColumn).
#include <array>
#include <cstddef>
#include <emmintrin.h>
#include <vector>

#include "network/network.hpp"

namespace korva {

void ORDER_BRANCH_SLOTS(int32 ss) {
  BranchGroup& b = g_branch;
  std::vector<std::uint8_t>& done = g_netctl.SlotsOrdered;
  if (done.size() < static_cast<std::size_t>(ss)) done.resize(static_cast<std::size_t>(ss), 0);
  std::uint8_t& state = done[static_cast<std::size_t>(ss - 1)];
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
  // The new slot of every branch. By kind, the groups in slot order:
  // inductor alone, inductor and capacitor, capacitor alone, neither; within
  // a group in branch order. The step's loops visit the first three; a
  // branch whose kinds change later keeps its slot (every loop reads the
  // kinds of the branch it visits).
  std::vector<int32> slot(static_cast<std::size_t>(nb) + 1);
  bool same = true;
  if (by_kind) {
    const logical* inductor = column1(b.INDUCTOR, ss);
    const logical* capacitr = column1(b.CAPACITR, ss);
    auto group = [&](int32 br) {
      const bool l = is_true(inductor[br]);
      const bool c = is_true(capacitr[br]);
      return l ? (c ? 1 : 0) : (c ? 2 : 3);
    };
    std::array<int32, 4> next{};
    for (int32 br = 1; br <= nb; ++br) ++next[static_cast<std::size_t>(group(br))];
    for (int32 k = 3, at = nb; k >= 0; --k) {
      at -= next[static_cast<std::size_t>(k)];
      next[static_cast<std::size_t>(k)] = at;
    }
    for (int32 br = 1; br <= nb; ++br) {
      const int32 s = ++next[static_cast<std::size_t>(group(br))];
      slot[static_cast<std::size_t>(br)] = s;
      same = same && s == br + to_slot[br];
    }
  } else {
    for (int32 br = 1; br <= nb; ++br) {
      slot[static_cast<std::size_t>(br)] = br;
      same = same && to_slot[br] == 0;
    }
  }
  if (!same) {
    // Every column moves from the present slots to the new.
    std::vector<f64> moved(static_cast<std::size_t>(nb) + 1);
    f64* to = moved.data();
    const int32* at = slot.data();
    for (SlotColumn* c : columns) {
      f64* col = column1(c->in_slot_order(), ss);
      if (fresh) {
        for (int32 br = 1; br <= nb; ++br) to[at[br]] = col[br];
      } else {
        for (int32 br = 1; br <= nb; ++br) to[at[br]] = col[br + to_slot[br]];
      }
      // Two at a time in SSE2 words rather than a block copy (a large one
      // moves byte by byte).
      int32 k = 1;
      for (; k + 1 <= nb; k += 2) _mm_storeu_pd(col + k, _mm_loadu_pd(to + k));
      if (k <= nb) col[k] = to[k];
    }
    for (int32 br = 1; br <= nb; ++br) {
      const int32 s = slot[static_cast<std::size_t>(br)];
      to_slot[br] = s - br;
      to_branch[s] = br - s;
    }
  }
  state = by_kind ? 2 : 1;
}

}  // namespace korva
