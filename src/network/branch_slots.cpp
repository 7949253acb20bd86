// Slots of the series R-L-C parts of a subsystem's branches (SlotColumn).
#include <array>
#include <cstddef>
#include <vector>

#include "network/network.hpp"

namespace korva {

void ORDER_BRANCH_SLOTS(int32 ss) {
  BranchGroup& b = g_branch;
  std::vector<std::uint8_t>& done = g_netctl.SlotsOrdered;
  if (done.size() < static_cast<std::size_t>(ss)) done.resize(static_cast<std::size_t>(ss), 0);
  done[static_cast<std::size_t>(ss - 1)] = 1;
  if (!b.BranchSlotShift.allocated() || !b.SlotBranchShift.allocated()) return;
  const int32 nb = g_solve.BranchCount(ss);
  if (nb < 1 || nb > b.BranchSlotShift.extent(1) || nb > b.SlotBranchShift.extent(1)) return;
  // The groups in slot order: inductor alone, inductor and capacitor,
  // capacitor alone, neither; within a group in branch order. The step's
  // loops visit the first three; a branch whose kinds change later keeps
  // its slot (every loop reads the kinds of the branch it visits).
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
  std::vector<int32> slot(static_cast<std::size_t>(nb) + 1);
  for (int32 br = 1; br <= nb; ++br) slot[static_cast<std::size_t>(br)] = ++next[static_cast<std::size_t>(group(br))];
  // Every column moves from the present slots (read by branch) to the new.
  std::vector<f64> moved(static_cast<std::size_t>(nb) + 1);
  for (SlotColumn* c : {&b.RLG, &b.RCG, &b.RCL, &b.RSC, &b.RSL, &b.CCL, &b.CCLD, &b.CCC, &b.CCCD, &b.G2L, &b.G2C,
                        &b.V12L, &b.V20L}) {
    if (!c->allocated() || c->extent(1) < nb) continue;
    for (int32 br = 1; br <= nb; ++br) moved[static_cast<std::size_t>(slot[static_cast<std::size_t>(br)])] = (*c)(br, ss);
    f64* col = column1(c->in_slot_order(), ss);
    for (int32 s = 1; s <= nb; ++s) col[s] = moved[static_cast<std::size_t>(s)];
  }
  int32* to_slot = column1(b.BranchSlotShift, ss);
  int32* to_branch = column1(b.SlotBranchShift, ss);
  for (int32 br = 1; br <= nb; ++br) {
    const int32 s = slot[static_cast<std::size_t>(br)];
    to_slot[br] = s - br;
    to_branch[s] = br - s;
  }
}

}  // namespace korva
