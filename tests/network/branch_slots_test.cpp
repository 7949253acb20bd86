// The series R-L-C parts of the branches are kept in slots grouped by kind
// (SlotColumn): whatever order a page lists its branches in, every result
// must be the one of that order taken branch by branch, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "components/branch_setup.hpp"
#include "net_fixture.hpp"
#include "network/var_branch.hpp"

namespace korva::test {
namespace {

// One branch of the test networks: its nodes, elements and values.
struct Br {
  int32 from, to;
  bool R, L, C;
  f64 r, l, c;
  bool deferred = false;
};

// What a run leaves, by node and by branch of the network as listed.
struct Result {
  std::vector<f64> v;
  std::vector<f64> cbr, ccbr, ccl, ccc, v12l, v20l;
};

// Runs the branches of `list` listed in `order` (list entries) for `steps`
// steps (a 10 V source in the first entry), dense or sparse; with `slotted`
// the slots are ordered as in a run (by kind from 1024 branches on), else
// every branch keeps its own slot (the branch-order loops). The results are
// by list entry; by_kind tells whether the slots went by kind. A model
// (between) may act before each step k on the branches of the list entries
// (at: the branch of each entry).
using Model = std::function<void(int32 k, const std::vector<int32>& at)>;
Result run(const std::vector<Br>& list, const std::vector<int32>& order, bool sparse, bool slotted, int32 steps,
           bool* by_kind = nullptr, const Model& between = nullptr) {
  int32 nodes = 0;
  for (const Br& b : list) nodes = std::max({nodes, b.from, b.to});
  const int32 nb = static_cast<int32>(list.size());
  net_allocate(nodes + 1, 1, nb + 2);
  std::vector<int32> at(list.size());
  for (int32 k : order) {
    const Br& b = list[static_cast<std::size_t>(k)];
    const int32 br = add_branch(1, b.from, b.to);
    at[static_cast<std::size_t>(k)] = br;
    BR_RLC_SET(br, 1, b.R, b.L, b.C, b.r, b.l, b.c);
    g_branch.DEFRDBR(br, 1) = to_logical(b.deferred);
    if (k == 0) {
      g_branch.SOURCE(br, 1) = kTrue;
      g_branch.EBR(br, 1) = g_branch.EBRD(br, 1) = 10.0;
    }
  }
  start_solution(sparse);
  if (!slotted) g_netctl.SlotsOrdered.assign(1, 1);
  for (int32 k = 0; k < steps; ++k) {
    // A deferred branch's history term comes from its model, between steps.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].deferred) g_branch.CCBR(at[i], 1) = 0.01 * (k % 5);
    if (between) between(k, at);
    run_step(k);
  }
  if (by_kind != nullptr) *by_kind = slots_by_kind(1);
  Result r;
  for (int32 n = 1; n <= nodes; ++n) r.v.push_back(g_nodes.NodeVoltage(n, 1));
  for (const int32 br : at) {
    r.cbr.push_back(g_branch.CBR(br, 1));
    r.ccbr.push_back(g_branch.CCBR(br, 1));
    r.ccl.push_back(g_branch.CCL(br, 1));
    r.ccc.push_back(g_branch.CCC(br, 1));
    r.v12l.push_back(g_branch.V12L(br, 1));
    r.v20l.push_back(g_branch.V20L(br, 1));
  }
  return r;
}

// Bit for bit (the same doubles; a zero's sign counts).
void expect_same(const std::vector<f64>& got, const std::vector<f64>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(std::memcmp(&got[i], &want[i], sizeof(f64)) == 0)
        << what << " " << i + 1 << ": " << got[i] << " against " << want[i];
}
void expect_same(const Result& got, const Result& want, const std::string& what) {
  expect_same(got.v, want.v, what + " node voltage");
  expect_same(got.cbr, want.cbr, what + " branch current");
  expect_same(got.ccbr, want.ccbr, what + " history current");
  expect_same(got.ccl, want.ccl, what + " inductor current");
  expect_same(got.ccc, want.ccc, what + " capacitor current");
  expect_same(got.v12l, want.v12l, what + " inductor voltage");
  expect_same(got.v20l, want.v20l, what + " capacitor voltage");
}

// The list entries in the three orders: as listed (section by section),
// by kind (the entries with an inductor, then with both, then with a
// capacitor, then the rest: the slots' own order) and reversed.
std::vector<std::vector<int32>> orders(const std::vector<Br>& list) {
  const int32 n = static_cast<int32>(list.size());
  std::vector<int32> listed, by_kind, reversed;
  for (int32 k = 0; k < n; ++k) listed.push_back(k);
  for (int g = 0; g < 4; ++g)
    for (int32 k = 0; k < n; ++k) {
      const Br& b = list[static_cast<std::size_t>(k)];
      const int kind = b.L ? (b.C ? 1 : 0) : (b.C ? 2 : 3);
      if (kind == g) by_kind.push_back(k);
    }
  for (int32 k = n - 1; k >= 0; --k) reversed.push_back(k);
  // The source branch stays first.
  for (auto* o : {&by_kind, &reversed}) {
    o->erase(std::find(o->begin(), o->end(), 0));
    o->insert(o->begin(), 0);
  }
  return {listed, by_kind, reversed};
}

// A ladder of R, L and series R-C branches with R-L-C branches and
// deferred inductors among them (over 1024 branches: the slots go by kind):
// nodes where three to five branches meet, so that the sums into a node
// depend on the order of its terms. In every order, the slots ordered by
// kind give what every branch in its own slot gives (the branch-order
// loops), dense and sparse.
// The ladder of these tests: `sections` sections, with deferred inductors
// among them or not.
std::vector<Br> ladder(int32 sections, bool deferred) {
  // The source behind an R-L branch: its inductor's part takes the source
  // voltage.
  std::vector<Br> list{{1, 0, true, true, false, 1.0, 2e-3, 0.0}};
  for (int32 k = 1; k <= sections; ++k) {
    const f64 x = 1.0 + (k % 400) / 7.0;
    const int32 a = 2 * k - 1, b = 2 * k, c = 2 * k + 1;
    list.push_back({a, b, true, false, false, 0.1 * x, 0.0, 0.0});
    list.push_back({b, c, false, true, false, 0.0, 1e-3 * x, 0.0});
    list.push_back({c, 0, true, false, true, 1000.0 / x, 0.0, 1e-6 * x});
    if (k % 3 == 0) list.push_back({c, a, true, true, true, 3.0 * x, 2e-3 / x, 5e-6 * x});
    if (deferred && k % 50 == 5) list.push_back({b, 0, true, true, false, 50.0, 1e-2, 0.0, true});
  }
  return list;
}

// One order of the list run with slots and with every branch in its own
// slot (a model acting between the steps in both): the same results bit for
// bit, the slots ordered by kind. Returns the run in own slots.
Result expect_slots_match(const std::vector<Br>& list, const std::vector<int32>& order, bool sparse, int32 steps,
                          const std::string& what, const Model& between = nullptr) {
  bool by_kind = false;
  const Result slotted = run(list, order, sparse, true, steps, &by_kind, between);
  Result own = run(list, order, sparse, false, steps, nullptr, between);
  expect_same(slotted, own, what);
  EXPECT_TRUE(by_kind) << what << ": the slots were not ordered by kind";
  return own;
}

TEST(BranchSlots, EveryOrderGivesThePageOrderBitForBit) {
  const std::vector<Br> list = ladder(320, true);
  const std::vector<std::vector<int32>> all = orders(list);
  for (bool sparse : {false, true}) {
    for (std::size_t o = 0; o < all.size(); ++o) {
      const std::string what = std::string(sparse ? "sparse" : "dense") + " order " + std::to_string(o);
      expect_slots_match(list, all[o], sparse, 40, what);
    }
  }
}

// Listings whose kind groups hold evenly spaced branches (a page listed by
// kind, section by section or the series branches first): the step's loops
// then compute the branches of each word of slots from the spacing, take the
// parts at the step's end as the branch loop passes their branches (the
// branch voltages in a short window, where the spacing is at most 85) and
// the history terms in chunks of branches. Each row, a uniform ladder whose
// sections hold a series R and L, a shunt R-C and R-L-C and `extra` shunt
// resistors, in one listing: the spacing the slot ordering finds for the
// three groups (inductor alone, both, capacitor alone), then the results of
// every branch in its own slot, bit for bit.
TEST(BranchSlots, EvenlySpacedGroupsGiveThePageOrderBitForBit) {
  struct Row {
    const char* what;
    int32 sections, extra;
    int listing;  // 0 section by section, 1 by kind, 2 the series branches first
    int32 steps[3];
  };
  const Row rows[] = {
      {"section by section", 260, 0, 0, {4, 4, 4}},
      {"by kind", 260, 0, 1, {1, 1, 1}},
      {"series branches first", 260, 0, 2, {2, 2, 2}},
      {"section by section, 90 resistors between", 11, 90, 0, {94, 94, 94}},
  };
  for (const Row& row : rows) {
    // The source behind a plain resistor, so that it takes no slot.
    std::vector<Br> list{{1, 0, true, false, false, 1.0, 0.0, 0.0}};
    for (int32 k = 1; k <= row.sections; ++k) {
      const f64 x = 1.0 + (k % 40) / 7.0;
      const int32 a = 2 * k - 1, b = 2 * k, c = 2 * k + 1;
      list.push_back({a, b, true, false, false, 0.1 * x, 0.0, 0.0});
      list.push_back({b, c, false, true, false, 0.0, 1e-3 * x, 0.0});
      list.push_back({c, 0, true, false, true, 1000.0 / x, 0.0, 1e-6 * x});
      list.push_back({c, 0, true, true, true, 300.0 * x, 2e-3 / x, 5e-6 * x});
      for (int32 e = 0; e < row.extra; ++e) list.push_back({c, 0, true, false, false, 1e4 + e, 0.0, 0.0});
    }
    std::vector<int32> order;
    if (row.listing == 1) {
      order = orders(list)[1];
    } else {
      for (int32 k = 0; k < static_cast<int32>(list.size()); ++k) order.push_back(k);
      // The series R and L of every section first, then the shunt branches.
      if (row.listing == 2)
        std::stable_partition(order.begin() + 1, order.end(),
                              [&](int32 k) { return list[static_cast<std::size_t>(k)].to != 0; });
    }
    bool by_kind = false;
    const Result slotted = run(list, order, false, true, 30, &by_kind);
    EXPECT_TRUE(by_kind) << row.what;
    ASSERT_GE(g_netctl.SlotGroups.size(), 1u) << row.what;
    const SlotKindGroups g = g_netctl.SlotGroups[0];
    EXPECT_EQ(g.count, static_cast<int32>(list.size())) << row.what;
    for (int32 k = 0; k < 3; ++k) EXPECT_EQ(g.step[k], row.steps[k]) << row.what << ", group " << k;
    const Result own = run(list, order, false, false, 30);
    expect_same(slotted, own, row.what);
    EXPECT_NE(own.ccl[2], 0.0) << row.what;
    EXPECT_NE(own.ccc[3], 0.0) << row.what;
  }
}

// The large subsystems' ladder: some 8,300 branches; in the sanitizer build,
// where a step is some twenty times slower, some 1,360 (still grouped by
// kind, over several of the step loops' chunks).
#if defined(__SANITIZE_ADDRESS__)
constexpr int32 kLargeSections = 400;
#else
constexpr int32 kLargeSections = 2480;
#endif

// The same in a subsystem of some 8,300 branches, whose branch columns
// outgrow the cache between the step loops' kind groups: with and without
// deferred branches (the loops' forms differ), sparse (a dense matrix of this
// size would take hundreds of megabytes).
TEST(BranchSlots, LargeSubsystemInAnyOrderGivesThePageOrderBitForBit) {
  for (bool deferred : {false, true}) {
    const std::vector<Br> list = ladder(kLargeSections, deferred);
    const std::vector<std::vector<int32>> all = orders(list);
    for (std::size_t o = 0; o < all.size(); ++o) {
      const std::string what = std::string(deferred ? "with" : "without") + " deferred, order " + std::to_string(o);
      const Result own = expect_slots_match(list, all[o], true, 30, what);
      // The run moved the network.
      EXPECT_NE(own.ccl[2], 0.0) << what;
      EXPECT_NE(own.ccc[3], 0.0) << what;
    }
  }
}

// A model that changes the inductance and capacitance of branches of a
// subsystem of some 8,300 branches between steps (new conductances, history
// terms formed with new factors, the matrix factored again): the step loops
// through the slot map give what every branch in its own slot gives, bit for
// bit, in every order.
TEST(BranchSlots, LargeSubsystemWithBranchesChangedBetweenStepsGivesThePageOrderBitForBit) {
  const std::vector<Br> list = ladder(kLargeSections, false);
  // The model's branches: inductors and R-C branches along the ladder.
  std::vector<std::size_t> driven;
  for (std::size_t i = 1, next = 1; i < list.size() && driven.size() < 12; ++i)
    if (i >= next && (list[i].L || list[i].C)) {
      driven.push_back(i);
      next = i + 650;
    }
  // From step 1 the model holds its branches at the page's values, from
  // step 12 at twice the inductance and half the capacitance, from step 20
  // at half the inductance and the page's capacitance.
  const Model model = [&](int32 k, const std::vector<int32>& at) {
    if (k < 1) return;
    g_run.ReadDataPass = false;
    g_ptrs = StoragePointers{};
    const f64 l = k < 12 ? 1.0 : k < 20 ? 2.0 : 0.5;
    const f64 c = k >= 12 && k < 20 ? 0.5 : 1.0;
    for (const std::size_t d : driven) {
      const Br& b = list[d];
      VAR_RLC_BR2(at[d], 1, b.R ? 1 : 0, b.L ? 1 : 0, b.C ? 1 : 0, b.r, b.l * l, b.c * c);
    }
  };
  const std::vector<std::vector<int32>> all = orders(list);
  for (std::size_t o = 0; o < all.size(); ++o) {
    const Result own = expect_slots_match(list, all[o], true, 30, "order " + std::to_string(o), model);
    if (o == 0) {
      // The model's changes moved the network.
      const Result still = run(list, all[o], true, false, 30);
      for (const std::size_t d : driven) EXPECT_NE(own.cbr[d], still.cbr[d]) << "entry " << d;
    }
  }
}

// A model that changes the kinds of branches between steps: R-C branches
// given an inductor from step 12 to step 19, inductors given a capacitor
// over the same steps, each kind group's slots thus holding branches of
// another kind until the slots are grouped again. In every order, dense and
// sparse, the slots by kind give what every branch in its own slot gives,
// bit for bit, and the changes moved the network.
TEST(BranchSlots, BranchesChangingKindBetweenStepsGiveThePageOrderBitForBit) {
  const std::vector<Br> list = ladder(400, false);
  // The model's branches: six R-C branches and six inductors along the ladder.
  std::vector<std::size_t> driven;
  int32 rc = 0, ind = 0;
  for (std::size_t i = 1; i < list.size(); i += 61) {
    for (std::size_t j = i; j < list.size() && j < i + 4; ++j) {
      const Br& b = list[j];
      const bool is_rc = b.R && b.C && !b.L, is_l = b.L && !b.R && !b.C;
      if ((is_rc && rc < 6) || (is_l && ind < 6)) {
        driven.push_back(j);
        (is_rc ? rc : ind) += 1;
        break;
      }
    }
  }
  ASSERT_EQ(rc + ind, 12);
  const Model model = [&](int32 k, const std::vector<int32>& at) {
    if (k < 1) return;
    g_run.ReadDataPass = false;
    g_ptrs = StoragePointers{};
    const bool changed = k >= 12 && k < 20;
    for (const std::size_t d : driven) {
      const Br& b = list[d];
      // An inductance or capacitance of 0 leaves the branch without the
      // element.
      if (b.C)
        VAR_RLC_BR2(at[d], 1, 1, 1, 1, b.r, changed ? 2e-3 : 0.0, b.c);
      else
        VAR_RLC_BR2(at[d], 1, 0, 1, 1, 0.0, b.l, changed ? 1e-6 : 0.0);
    }
  };
  const std::vector<std::vector<int32>> all = orders(list);
  for (bool sparse : {false, true}) {
    for (std::size_t o = 0; o < all.size(); ++o) {
      const std::string what = std::string(sparse ? "sparse" : "dense") + " order " + std::to_string(o);
      const Result own = expect_slots_match(list, all[o], sparse, 30, what, model);
      if (o == 0 && !sparse) {
        const Result still = run(list, all[o], sparse, false, 30);
        for (const std::size_t d : driven) EXPECT_NE(own.cbr[d], still.cbr[d]) << "entry " << d;
      }
    }
  }
}

// A chain in which every node joins two branches (so that no sum into a
// node depends on the order of its terms): listed in any order, every node
// voltage and branch current is the same, bit for bit, dense and sparse, in
// a chain of 12 branches (each in its own slot) and of 1102 (slots by kind).
TEST(BranchSlots, ChainListedInAnyOrderGivesTheSameBits) {
  for (int32 n : {10, 1100}) {
    std::vector<Br> list{{1, 0, true, false, false, 1.0, 0.0, 0.0}};
    for (int32 k = 1; k <= n; ++k) {
      const f64 x = 1.0 + (k % 13) / 7.0;
      const int32 kind = k % 4;
      list.push_back({k, k + 1, kind != 1, kind == 1 || kind == 3, kind == 2, 0.5 * x, 1e-4 * x, 1e-3 * x});
    }
    list.push_back({n + 1, 0, true, false, false, 7.0, 0.0, 0.0});
    const std::vector<std::vector<int32>> all = orders(list);
    for (bool sparse : {false, true}) {
      const Result first = run(list, all[0], sparse, true, 60);
      // The run moved the network.
      EXPECT_NE(first.ccl[1], 0.0);
      EXPECT_NE(first.ccc[2], 0.0);
      for (std::size_t o = 1; o < all.size(); ++o)
        expect_same(run(list, all[o], sparse, true, 60), first,
                    std::to_string(n) + (sparse ? " sparse" : " dense") + " order " + std::to_string(o));
    }
  }
}

// The ordering of the slots itself: whatever the slots held before (each
// branch in its own, by kind, or by kind for more branches than are left),
// every entry of every slot column stays with its branch, bit for bit (a
// -0 too), in the subsystem ordered and no other; by kind the groups come
// in order, each in branch order. The columns: values in every entry, +0
// throughout, a -0 among +0s, a value in the last branch's entry only.
TEST(BranchSlots, OrderingKeepsEveryEntryWithItsBranch) {
  const int32 ss = 2, n15 = 1100;
  net_allocate(10, 2, n15);
  const auto columns = {&g_branch.RLG, &g_branch.RCG, &g_branch.RCL, &g_branch.RSC, &g_branch.RSL,
                        &g_branch.CCL, &g_branch.CCLD, &g_branch.CCC, &g_branch.CCCD, &g_branch.G2L,
                        &g_branch.G2C, &g_branch.V12L, &g_branch.V20L};
  int32 nb = 1037;
  g_solve.BranchCount(ss) = nb;
  // want[c][br]: what column c holds for branch br.
  std::vector<std::vector<f64>> want(columns.size(), std::vector<f64>(n15 + 1, 0.0));
  for (int32 br = 1; br <= nb; ++br) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (c < 5 || c >= 9) want[c][static_cast<std::size_t>(br)] = 1000.0 * static_cast<f64>(c + 1) + br + 0.25;
    const int32 kind = (br * 7 + br / 50) % 4;
    g_branch.INDUCTOR(br, ss) = to_logical(kind == 0 || kind == 1);
    g_branch.CAPACITR(br, ss) = to_logical(kind == 1 || kind == 2);
  }
  want[7][517] = -0.0;              // CCC: a -0 among +0s
  want[8][static_cast<std::size_t>(nb)] = 3.5;  // CCCD: the last branch only
  std::size_t c = 0;
  for (SlotColumn* col : columns) {
    for (int32 br = 1; br <= n15; ++br) {
      (*col)(br, ss) = want[c][static_cast<std::size_t>(br)];
      (*col)(br, 1) = -1.0 - br;  // subsystem 1, not to be moved
    }
    ++c;
  }
  auto check = [&](const std::string& what, bool grouped) {
    ASSERT_EQ(g_netctl.SlotsOrdered.size(), 2u) << what;
    EXPECT_EQ(g_netctl.SlotsOrdered[1], grouped ? 2 : 1) << what;
    std::size_t k = 0;
    for (SlotColumn* col : columns) {
      for (int32 br = 1; br <= nb; ++br) {
        const f64 got = (*col)(br, ss);
        EXPECT_TRUE(std::memcmp(&got, &want[k][static_cast<std::size_t>(br)], sizeof got) == 0)
            << what << ": column " << k << " branch " << br << ": " << got;
      }
      for (int32 br = 1; br <= n15; ++br) EXPECT_EQ(col->in_slot_order()(br, 1), -1.0 - br) << what;
      ++k;
    }
    // The slots: by kind in group order, each group in branch order; else
    // every branch in its own. The two maps are each other's inverse.
    std::vector<std::pair<int32, int32>> order;
    for (int32 br = 1; br <= nb; ++br) {
      const bool l = is_true(g_branch.INDUCTOR(br, ss)), cap = is_true(g_branch.CAPACITR(br, ss));
      order.push_back({grouped ? (l ? (cap ? 1 : 0) : (cap ? 2 : 3)) : 0, br});
    }
    std::sort(order.begin(), order.end());
    for (int32 s = 1; s <= nb; ++s) {
      const int32 br = order[static_cast<std::size_t>(s - 1)].second;
      ASSERT_EQ(branch_slot(br, ss), s) << what << ": branch " << br;
      ASSERT_EQ(s + g_branch.SlotBranchShift(s, ss), br) << what << ": slot " << s;
    }
  };
  // From every branch in its own slot (arrays not yet allocated).
  g_branch.BranchSlotShift.release();
  g_branch.SlotBranchShift.release();
  g_netctl.SlotsOrdered.clear();
  ORDER_BRANCH_SLOTS(ss);
  check("from own slots", true);
  // From slots by kind, after a change of kinds.
  for (int32 br = 1; br <= nb; br += 3) g_branch.INDUCTOR(br, ss) = to_logical(!is_true(g_branch.INDUCTOR(br, ss)));
  g_netctl.SlotsOrdered.clear();
  ORDER_BRANCH_SLOTS(ss);
  check("from slots by kind", true);
  // Fewer branches than slots held: back in their own slots, a column whose
  // only entry lies in a slot beyond the new count too.
  nb = 1000;
  int32 far = 0;
  for (int32 br = 1; br <= nb && far == 0; ++br)
    if (branch_slot(br, ss) > nb) far = br;
  ASSERT_NE(far, 0);
  for (int32 br = 1; br <= 1037; ++br) g_branch.RCL(br, ss) = want[2][static_cast<std::size_t>(br)] = 0.0;
  g_branch.RCL(far, ss) = want[2][static_cast<std::size_t>(far)] = 7.0;
  g_solve.BranchCount(ss) = nb;
  g_netctl.SlotsOrdered.clear();
  ORDER_BRANCH_SLOTS(ss);
  check("back to own slots", false);
}

}  // namespace
}  // namespace korva::test
