#include "network/net_state.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

void SPARS_ALLOC(int32 nsub, int32 order, int32 length) {
  if (order < 1) order = 1;
  if (length < 1) length = 1;
  g_mna.MnaDim = order;
  g_mna.SparsityLength = length;
  g_spars.UpperFirst.allocate_cleared(order, nsub);
  g_spars.UpperLast.allocate_cleared(order, nsub);
  g_spars.LowerFirst.allocate_cleared(order, nsub);
  g_spars.LowerLast.allocate_cleared(order, nsub);
  g_spars.UpperCols.allocate_cleared(length, nsub);
  g_spars.LowerCols.allocate_cleared(length, nsub);
  g_packed.UpperVal.allocate_cleared(length, nsub);
  g_packed.LowerVal.allocate_cleared(length, nsub);
  g_packed.DiagInv.allocate_cleared(order, nsub);
  g_mna.MnaRhs.allocate_cleared(order);
  g_mna.MnaSol.allocate_cleared(order);
  // No schedule until the first symbolic pass of each subsystem.
  g_subst.assign(static_cast<std::size_t>(nsub > 0 ? nsub : 0), SubstSchedule{});
}

namespace {

// The schedule of one pass from the term extents of the rows: row r's terms
// at list positions pos[r] .. pos[r] + cnt[r] - 1 of col, which name
// columns below r (forward) or above it (back; columns above N are read
// and never written by the pass). False, with nothing built, where a
// column lies elsewhere: the one-row form then solves.
bool build_pass(SubstPass& P, int32 N, bool forward, const std::vector<int32>& pos, const std::vector<int32>& cnt,
                const int32* col, std::vector<int32>& level, std::vector<int32>& order) {
  // level: each row's place in the pass's order (ties of the choice below).
  level.assign(static_cast<std::size_t>(N) + 1, 0);
  for (int32 i = 1; i <= N; ++i) {
    const int32 r = forward ? i : N + 1 - i;
    for (int32 k = 0; k < cnt[r]; ++k) {
      const int32 c = col[pos[r] + k];
      if (forward ? (c < 1 || c >= r) : c <= r) return false;
    }
    level[r] = i;
  }
  // The groups in turn, each of four rows whose terms read only rows of the
  // groups before (ready rows): first the ready row on the longest chain of
  // rows still to come (its height), then the three ready ones whose counts
  // of terms come nearest to its own, so that the lanes' terms end near each
  // other.
  std::vector<int32>& height = order;
  height.assign(static_cast<std::size_t>(N) + 1, 1);
  std::vector<int32> waiting(static_cast<std::size_t>(N) + 1, 0), user_start(static_cast<std::size_t>(N) + 2, 0);
  for (int32 r = 1; r <= N; ++r)
    for (int32 k = 0; k < cnt[r]; ++k) {
      const int32 c = col[pos[r] + k];
      if (c <= N) {
        ++waiting[r];
        ++user_start[c + 1];
      }
    }
  for (int32 r = 1; r <= N; ++r) user_start[r + 1] += user_start[r];
  std::vector<int32> users(static_cast<std::size_t>(user_start[N + 1]));
  {
    std::vector<int32> fill(user_start.begin(), user_start.end() - 1);
    for (int32 r = 1; r <= N; ++r)
      for (int32 k = 0; k < cnt[r]; ++k) {
        const int32 c = col[pos[r] + k];
        if (c <= N) users[fill[c]++] = r;
      }
  }
  // A row's users come after it in the pass.
  for (int32 i = N; i >= 1; --i) {
    const int32 r = forward ? i : N + 1 - i;
    for (int32 u = user_start[r]; u < user_start[r + 1]; ++u) height[r] = std::max(height[r], height[users[u]] + 1);
  }
  std::vector<int32> ready;
  for (int32 i = 1; i <= N; ++i) {
    const int32 r = forward ? i : N + 1 - i;
    if (waiting[r] == 0) ready.push_back(r);
  }
  P.group.clear();
  P.first.clear();
  P.cols.clear();
  P.mask.clear();
  P.vals.clear();
  P.groups = 0;
  while (!ready.empty()) {
    // The lead row: the greatest height, then the most terms, then the
    // first in the pass's order.
    std::size_t lead = 0;
    for (std::size_t q = 1; q < ready.size(); ++q) {
      const int32 a = ready[q], b = ready[lead];
      if (height[a] != height[b] ? height[a] > height[b] : cnt[a] != cnt[b] ? cnt[a] > cnt[b] : level[a] < level[b])
        lead = q;
    }
    int32 lane_row[4];
    int32 lanes = 1;
    lane_row[0] = ready[lead];
    ready[lead] = ready.back();
    ready.pop_back();
    while (lanes < 4 && !ready.empty()) {
      std::size_t near = 0;
      const auto apart = [&](int32 r) { return std::abs(cnt[r] - cnt[lane_row[0]]); };
      for (std::size_t q = 1; q < ready.size(); ++q) {
        const int32 a = ready[q], b = ready[near];
        if (apart(a) != apart(b) ? apart(a) < apart(b) : height[a] != height[b] ? height[a] > height[b] : a < b)
          near = q;
      }
      lane_row[lanes++] = ready[near];
      ready[near] = ready.back();
      ready.pop_back();
    }
    for (int32 l = lanes; l < 4; ++l) lane_row[l] = lane_row[0];
    int32 K = 0;
    for (const int32 r : lane_row) K = std::max(K, cnt[r]);
    SubstGroup rec{};
    rec.end = static_cast<std::int64_t>(P.cols.size()) + 4 * static_cast<std::int64_t>(K);
    rec.lead = K & 3;
    for (int32 l = 0; l < 4; ++l) {
      rec.rows[l] = lane_row[l];
      P.first.push_back(pos[lane_row[l]]);
    }
    P.group.push_back(rec);
    for (int32 k = 0; k < K; ++k)
      for (const int32 r : lane_row) {
        const bool has = k < cnt[r];
        P.cols.push_back(has ? col[pos[r] + k] : r);
        P.mask.push_back(has ? -1 : 0);
        P.vals.push_back(0.0);
      }
    ++P.groups;
    // The rows that wait for these no more.
    for (int32 l = 0; l < lanes; ++l)
      for (int32 u = user_start[lane_row[l]]; u < user_start[lane_row[l] + 1]; ++u)
        if (--waiting[users[u]] == 0) ready.push_back(users[u]);
  }
  return true;
}

// The packed factors val (list order) of the lanes whose row is from or
// above, into the blocks of P.
void pass_values(SubstPass& P, int32 from, const f64* val) {
  for (int32 g = 0; g < P.groups; ++g) {
    const SubstGroup& rec = P.group[static_cast<std::size_t>(g)];
    const std::size_t b0 = g == 0 ? 0 : static_cast<std::size_t>(P.group[static_cast<std::size_t>(g - 1)].end / 4);
    const int32 K = static_cast<int32>(rec.end / 4 - static_cast<std::int64_t>(b0));
    for (std::size_t l = 0; l < 4; ++l) {
      if (rec.rows[l] < from) continue;
      const int32 p = P.first[4 * g + l];
      for (int32 k = 0; k < K; ++k) {
        const std::size_t at = (b0 + static_cast<std::size_t>(k)) * 4 + l;
        if (P.mask[at] != 0) P.vals[at] = val[p + k];
      }
    }
  }
}

// Instruction counts (doubled) that choose between the forms: the one-row
// form takes about 16 a row and 4.5 a term, the four-lane form about 25 a
// group and 7 a block.
constexpr long kRowCost = 32, kTermCost = 9, kGroupCost = 50, kBlockCost = 14;

// The longest chain of rows (each reading the one before) in a pass.
int32 pass_depth(int32 N, bool forward, const std::vector<int32>& pos, const std::vector<int32>& cnt,
                 const int32* col, std::vector<int32>& depth) {
  depth.assign(static_cast<std::size_t>(N) + 1, 0);
  int32 most = 0;
  for (int32 i = 1; i <= N; ++i) {
    const int32 r = forward ? i : N + 1 - i;
    int32 d = 0;
    for (int32 k = 0; k < cnt[r]; ++k) {
      const int32 c = col[pos[r] + k];
      if (c >= 1 && c <= N) d = std::max(d, depth[c]);
    }
    depth[r] = d + 1;
    most = std::max(most, d + 1);
  }
  return most;
}

long lanes_cost(const SubstPass& P) {
  return kGroupCost * P.groups + kBlockCost * (P.groups > 0 ? P.group.back().end / 4 : 0);
}

}  // namespace

void subst_schedule_build(int32 ss, int32 N) {
  if (ss < 1) return;
  if (g_subst.size() < static_cast<std::size_t>(ss)) g_subst.resize(static_cast<std::size_t>(ss));
  SubstSchedule& S = g_subst[static_cast<std::size_t>(ss - 1)];
  S.order = 0;
  if (N < 1) return;
  const ElimLists el = elim_lists(ss);
  const std::size_t n1 = static_cast<std::size_t>(N) + 2;
  std::vector<int32> fpos(n1, 0), fcnt(n1, 0), level, order;
  // Forward: row r's lower terms follow row r - 1's. Back: row r's upper
  // terms end where row r + 1's start.
  for (int32 r = 2; r <= N; ++r) {
    fpos[r] = el.ll[r - 1] + 1;
    fcnt[r] = std::max(0, el.ll[r] - el.ll[r - 1]);
  }
  // The one-row form's cost, and a floor of the four-lane form's: a chain
  // of rows takes a group a row, and a group holds four rows and takes at
  // least a quarter of its terms' count of blocks. A matrix whose rows
  // mostly read the row before (a chain) keeps the one-row form without
  // building the schedule. The fill pattern is symmetric, so that the back
  // pass's longest chain is the forward pass's, taken backwards.
  const long terms = std::max(0, el.ll[N] - el.ll[1]) + std::max(0, el.uf[N] - el.uf[1]);
  const long rows = 2 * kRowCost * N + kTermCost * terms;
  const long depth = pass_depth(N, true, fpos, fcnt, el.lc, level);
  const long floor = 2 * kGroupCost * std::max(depth, static_cast<long>((N + 3) / 4)) + kBlockCost * (terms / 4);
  if (floor >= rows) return;
  std::vector<int32> bpos(n1, 0), bcnt(n1, 0);
  for (int32 r = 1; r < N; ++r) {
    bpos[r] = el.uf[r];
    bcnt[r] = std::max(0, el.uf[r + 1] - el.uf[r]);
  }
  if (!build_pass(S.fwd, N, true, fpos, fcnt, el.lc, level, order)) return;
  if (!build_pass(S.back, N, false, bpos, bcnt, el.uc, level, order)) return;
  if (lanes_cost(S.fwd) + lanes_cost(S.back) >= rows) return;
  S.order = N;
  subst_schedule_values(ss, 1);
}

void subst_schedule_values(int32 ss, int32 from) {
  if (ss < 1 || static_cast<std::size_t>(ss) > g_subst.size()) return;
  SubstSchedule& S = g_subst[static_cast<std::size_t>(ss - 1)];
  if (S.order == 0) return;
  const PackedPtrs pf = packed_factors(ss);
  pass_values(S.fwd, from, pf.lv);
  pass_values(S.back, from, pf.uv);
  for (SubstGroup& rec : S.fwd.group)
    for (std::size_t l = 0; l < 4; ++l)
      if (rec.rows[l] >= from) rec.diag[l] = pf.dv[rec.rows[l]];
}

HarmonicRow& HARM_APPEND(const char* name, int32 kind) {
  if (g_netctl.HarmCount >= kHarmRows) {
    COMP_MESSAGE(0, 0, 2, 2, "The harmonic solution table is full (10000 rows). ");
    COMP_MESSAGE(0, 0, 2, -1, "Too many components append rows to it.");
    ABNORMAL_END(name, 0);
  }
  HarmonicRow& row = HarmonicTables[static_cast<std::size_t>(g_netctl.HarmCount)];
  g_netctl.HarmCount += 1;
  row = HarmonicRow{};
  row.HarmKind = kind;
  return row;
}

}  // namespace korva
