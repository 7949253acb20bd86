// History update of the trapezoidal companion models: the branch history
// sources and their sums at the nodes.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include "net_fixture.hpp"

namespace korva::test {

TEST(HistUpdate, InductiveAndCapacitiveBranchesOnly) {
  net_allocate(5, 1, 5);
  const int32 r = add_branch(1, 1, 2);   // resistive
  const int32 d = add_branch(1, 2, 0);   // deferred inductive
  const int32 l = add_branch(1, 3, 0);   // inductor to ground
  const int32 lc = add_branch(1, 4, 5);  // series L-C
  g_branch.RESISTOR(r, 1) = kTrue;
  g_branch.CCBR(r, 1) = 5.0;
  g_branch.CCBRD(r, 1) = 4.0;
  g_branch.INDUCTOR(d, 1) = g_branch.DEFRDBR(d, 1) = kTrue;
  g_branch.CCBR(d, 1) = 9.0;
  g_branch.CCBRD(d, 1) = 8.0;
  g_branch.INDUCTOR(l, 1) = kTrue;
  g_branch.G2L(l, 1) = 0.5;
  g_branch.V12L(l, 1) = 2.0;
  g_branch.CBR(l, 1) = 1.0;
  g_branch.RLG(l, 1) = 0.75;
  g_branch.CCL(l, 1) = 0.3;
  g_branch.CCBR(l, 1) = 0.6;
  g_branch.INDUCTOR(lc, 1) = g_branch.CAPACITR(lc, 1) = kTrue;
  g_branch.G2L(lc, 1) = 0.5;
  g_branch.V12L(lc, 1) = 1.0;
  g_branch.G2C(lc, 1) = 2.0;
  g_branch.V20L(lc, 1) = 3.0;
  g_branch.CBR(lc, 1) = 0.5;
  g_branch.RLG(lc, 1) = 0.25;
  g_branch.RCG(lc, 1) = 0.5;
  for (int32 n = 1; n <= 5; ++n) g_nodes.NodeHistCur(n, 1) = 100.0 + n;

  HIST_UPDATE(1);

  EXPECT_EQ(g_branch.CCBR(r, 1), 5.0);
  EXPECT_EQ(g_branch.CCBRD(r, 1), 4.0);
  EXPECT_EQ(g_branch.CCBR(d, 1), 9.0);
  EXPECT_EQ(g_branch.CCBRD(d, 1), 8.0);
  // CCL = G2L V12L + CBR = 2; CCBR = 2 x RLG.
  EXPECT_DOUBLE_EQ(g_branch.CCL(l, 1), 2.0);
  EXPECT_DOUBLE_EQ(g_branch.CCLD(l, 1), 0.3);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(l, 1), 1.5);
  EXPECT_DOUBLE_EQ(g_branch.CCBRD(l, 1), 0.6);
  // CCL = 0.5 + 0.5 = 1, CCC = -6 - 0.5 = -6.5; CCBR = 0.25 - 3.25.
  EXPECT_DOUBLE_EQ(g_branch.CCL(lc, 1), 1.0);
  EXPECT_DOUBLE_EQ(g_branch.CCC(lc, 1), -6.5);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(lc, 1), -3.0);
  // The node sums start again from the previous ones saved aside.
  EXPECT_EQ(g_nodes.NodeHistCurPrev(3, 1), 103.0);
  EXPECT_EQ(g_nodes.NodeHistCur(1, 1), 0.0);
  EXPECT_EQ(g_nodes.NodeHistCur(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(3, 1), 1.5);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(4, 1), -3.0);
  EXPECT_DOUBLE_EQ(g_nodes.NodeHistCur(5, 1), 3.0);
}

// The history update takes branches in words of four where the processor
// allows. A branch of every kind (resistive, inductive, capacitive, both,
// deferred; to ground at either end) in every place of a word, and words of
// inductors only, of capacitors only and of no element, must get bitwise
// what the branch gets alone; the node sums take the branches in order.
// R resistive, L, C, B both, D deferred inductor, E deferred capacitor.
struct Out {
  f64 ccl, ccld, ccc, cccd, ccbr, ccbrd;
};
// Returns what each branch gets alone.
static std::vector<Out> expect_words_match_alone(const std::string& kinds) {
  const auto nb = static_cast<int32>(kinds.size());
  const int32 from[] = {1, 0, 2, 3, 1, 2, 0};
  const int32 to[] = {2, 3, 0, 1, 3, 0, 1};
  auto set = [&](int32 b, int32 n) {
    const char k = kinds[static_cast<std::size_t>(n - 1)];
    const f64 x = 1.0 / (3.0 + n);
    g_branch.RESISTOR(b, 1) = to_logical(k == 'R');
    g_branch.INDUCTOR(b, 1) = to_logical(k == 'L' || k == 'B' || k == 'D');
    g_branch.CAPACITR(b, 1) = to_logical(k == 'C' || k == 'B' || k == 'E');
    g_branch.DEFRDBR(b, 1) = to_logical(k == 'D' || k == 'E');
    g_branch.CBR(b, 1) = 0.7 - x;
    g_branch.G2L(b, 1) = 0.5 + x;
    g_branch.G2C(b, 1) = 1.5 - x;
    g_branch.V12L(b, 1) = 2.0 + 3 * x;
    g_branch.V20L(b, 1) = -1.0 + x;
    g_branch.RLG(b, 1) = 0.25 + x / 5;
    g_branch.RCG(b, 1) = 0.5 - x / 3;
    g_branch.CCL(b, 1) = 0.3 + x;
    g_branch.CCLD(b, 1) = -0.1;
    g_branch.CCC(b, 1) = 0.9 - x;
    g_branch.CCCD(b, 1) = -0.2;
    g_branch.CCBR(b, 1) = 0.6 + x / 7;
    g_branch.CCBRD(b, 1) = -0.3;
  };
  auto out = [](int32 b) {
    return Out{g_branch.CCL(b, 1),  g_branch.CCLD(b, 1), g_branch.CCC(b, 1),
               g_branch.CCCD(b, 1), g_branch.CCBR(b, 1), g_branch.CCBRD(b, 1)};
  };
  std::vector<Out> alone;
  for (int32 n = 1; n <= nb; ++n) {
    net_allocate(4, 1, 3);
    g_nodes.BusCount(1) = 3;
    set(add_branch(1, from[n % 7], to[n % 7]), n);
    HIST_UPDATE(1);
    alone.push_back(out(1));
  }
  net_allocate(4, 1, nb + 2);
  for (int32 n = 1; n <= nb; ++n) set(add_branch(1, from[n % 7], to[n % 7]), n);
  g_nodes.BusCount(1) = 3;
  HIST_UPDATE(1);
  f64 sums[4] = {0.0, 0.0, 0.0, 0.0};
  for (int32 n = 1; n <= nb; ++n) {
    const Out got = out(n);
    const Out& want = alone[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(got.ccl, want.ccl) << n;
    EXPECT_EQ(got.ccld, want.ccld) << n;
    EXPECT_EQ(got.ccc, want.ccc) << n;
    EXPECT_EQ(got.cccd, want.cccd) << n;
    EXPECT_EQ(got.ccbr, want.ccbr) << n;
    EXPECT_EQ(got.ccbrd, want.ccbrd) << n;
    const char k = kinds[static_cast<std::size_t>(n - 1)];
    if (k == 'R' || k == 'D' || k == 'E') continue;
    if (to[n % 7] != 0) sums[to[n % 7]] -= want.ccbr;
    if (from[n % 7] != 0) sums[from[n % 7]] += want.ccbr;
  }
  for (int32 node = 1; node <= 3; ++node) EXPECT_EQ(g_nodes.NodeHistCur(node, 1), sums[node]) << node;
  return alone;
}

// The branch loops keep each subsystem's columns from call to call: after a
// first history update, a branch array moved to new memory (by branch, in
// slot order, of node numbers) is taken where it is now: the next update
// gives bit for bit what an update on the moved array alone gives.
TEST(HistUpdate, ColumnsFollowTheArraysWhenTheyMove) {
  // A copy of an array in new memory (the old block held until then).
  auto moved = [](auto& a) {
    std::remove_reference_t<decltype(a)> fresh;
    fresh.allocate(a.extent(1), a.extent(2));
    for (int32 j = 1; j <= a.extent(2); ++j)
      for (int32 i = 1; i <= a.extent(1); ++i) fresh(i, j) = a(i, j);
    a = std::move(fresh);
  };
  struct Move {
    const char* what;
    std::function<void()> apply;
  };
  const Move moves[] = {
      {"CCBR", [&] { moved(g_branch.CCBR); }},
      {"CBR", [&] { moved(g_branch.CBR); }},
      {"CCL", [&] { moved(g_branch.CCL.in_slot_order()); }},
      {"CCC", [&] { moved(g_branch.CCC.in_slot_order()); }},
      {"IEF", [&] { moved(g_branch.IEF); }},
  };
  // Eight branches, inductors and capacitors among resistors (two words).
  const std::string kinds = "RLCBRLLC";
  auto values = [&] {
    for (int32 b = 1; b <= 8; ++b) {
      const char k = kinds[static_cast<std::size_t>(b - 1)];
      g_branch.INDUCTOR(b, 1) = to_logical(k == 'L' || k == 'B');
      g_branch.CAPACITR(b, 1) = to_logical(k == 'C' || k == 'B');
      g_branch.RESISTOR(b, 1) = to_logical(k == 'R');
      g_branch.CBR(b, 1) = 0.3 * b - 1.0;
      g_branch.G2L(b, 1) = 0.5 + 0.1 * b;
      g_branch.G2C(b, 1) = 1.5 - 0.1 * b;
      g_branch.V12L(b, 1) = 2.0 / b;
      g_branch.V20L(b, 1) = -1.0 + 0.2 * b;
      g_branch.RLG(b, 1) = 0.25 + 0.01 * b;
      g_branch.RCG(b, 1) = 0.5 - 0.02 * b;
      g_branch.CCL(b, 1) = 0.3 * b;
      g_branch.CCC(b, 1) = 0.9 - 0.1 * b;
      g_branch.CCBR(b, 1) = 0.6 + b;
    }
    for (int32 n = 1; n <= 3; ++n) g_nodes.NodeHistCur(n, 1) = 0.0;
  };
  auto fresh = [&] {
    net_allocate(4, 1, 10);
    g_nodes.BusCount(1) = 3;
    for (int32 b = 1; b <= 8; ++b) add_branch(1, b % 4, (b + 1) % 4);
    values();
  };
  auto results = [] {
    std::vector<f64> r;
    for (int32 b = 1; b <= 8; ++b)
      for (const f64 v : {g_branch.CCL(b, 1), g_branch.CCLD(b, 1), g_branch.CCC(b, 1), g_branch.CCCD(b, 1),
                          g_branch.CCBR(b, 1), g_branch.CCBRD(b, 1)})
        r.push_back(v);
    for (int32 n = 1; n <= 3; ++n) r.push_back(g_nodes.NodeHistCur(n, 1));
    return r;
  };
  for (const Move& m : moves) {
    fresh();
    m.apply();
    HIST_UPDATE(1);
    const std::vector<f64> want = results();
    fresh();
    HIST_UPDATE(1);
    values();
    for (int32 b = 1; b <= 8; ++b) g_branch.CCLD(b, 1) = g_branch.CCCD(b, 1) = g_branch.CCBRD(b, 1) = 0.0;
    m.apply();
    HIST_UPDATE(1);
    EXPECT_EQ(results(), want) << m.what;
  }
}

TEST(HistUpdate, BranchInAWordMatchesTheBranchAlone) {
  const std::string kinds = "LLLL" "CCCC" "RRRR" "LCBR" "DLEC" "BR";
  const std::vector<Out> alone = expect_words_match_alone(kinds);
  // A resistive and a deferred branch keep their history.
  EXPECT_EQ(alone[8].ccbr, 0.6 + (1.0 / 12.0) / 7);
  EXPECT_EQ(alone[16].ccbrd, -0.3);
  // Words are passed over two at a time where neither holds a branch with a
  // history: two such words (deferred ones among them), then pairs with
  // such a branch only at the end of the second word or the start of the
  // first, an odd last word and a tail.
  expect_words_match_alone("RRRR" "DERR" "RRRR" "RRRL" "CRRR" "RRRR" "RRRL" "CB");
}

// A subsystem of many branches takes its words from the last down to the
// first and its node injections after them: the same bits, the node sums
// still in branch order (every branch on the same three nodes).
TEST(HistUpdate, ManyBranchesMatchTheBranchAlone) {
  std::string kinds;
  while (kinds.size() < 1030) kinds += "LLLL" "CCCC" "RRRR" "LCBR" "DLEC" "BR" "LC";
  kinds.resize(1030);
  expect_words_match_alone(kinds);
}

}  // namespace korva::test
