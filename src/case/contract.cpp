#include "case/contract.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

enum class Entry { Dynamics, Output, DynamicsBegin, OutputBegin };

// The extent of a one-based array (0 when it is not allocated).
template <typename T>
std::int64_t extent_of(const RtArray<T>& a) {
  return a.allocated() ? a.extent(1) : 0;
}

[[noreturn]] void footprint_error(const ModuleFootprint& fp, int32 n, const std::string& what) {
  textio::FreeLine().text("Module " + std::string(fp.name) + ", page " + std::to_string(n) + ":").write();
  textio::FreeLine().text(what).write();
  ABNORMAL_END(fp.name, 0);
}

// An array of `have` entries that the footprint needs up to entry `need`
// for its `count` entries.
void check_room(const ModuleFootprint& fp, int32 n, const char* pool, int32 count, std::int64_t need,
                std::int64_t have) {
  if (count <= 0 || need <= have) return;
  footprint_error(fp, n,
                  std::string(pool) + " holds " + std::to_string(have) + ", the module's footprint needs " +
                      std::to_string(need));
}

// The checks of one entry in the first step of a run, before it touches any
// array: the storage, channel, control, node-map, subsystem-list, node and
// branch entries that its footprint addresses must lie inside the arrays.
void check_footprint(const ModuleFootprint& fp, Entry e) {
  const StoragePointers& P = g_ptrs;
  const int32 n = P.CaseCallCount;
  const bool dyn = e == Entry::Dynamics;
  if (dyn || e == Entry::Output) {
    // The output entry reads the row that the dynamics entry wrote.
    check_room(fp, n, "TXFRTable (NPAGES)", 1, std::int64_t{P.NTXFR} + 1, extent_of(g_case.TXFRTable));
    check_room(fp, n, "PGB", fp.PGB, std::int64_t{P.NPGB} + fp.PGB, extent_of(g_nodes.PGB));
  }
  if ((dyn || e == Entry::DynamicsBegin) && g_run.ReadDataPass && n >= 1 &&
      static_cast<std::size_t>(n) <= g_map.PageBranchCount.size()) {
    // The branches read from this module's page file are the ones it takes:
    // a page file with a branch line more or less than the module's
    // footprint would shift the branches of every later module.
    int32 need = 0;
    for (int32 j = 1; j <= fp.subsystems; ++j) need += fp.branches[static_cast<std::size_t>(j - 1)];
    const int32 read = g_map.PageBranchCount[static_cast<std::size_t>(n - 1)];
    if (read != need)
      footprint_error(fp, n,
                      "its page file holds " + std::to_string(read) + " branches (BRANCHES:), the module's footprint "
                      "needs " + std::to_string(need));
  }
  if (dyn) {
    check_room(fp, n, "STOL", fp.STOL, std::int64_t{P.NSTOL} + fp.STOL, extent_of(g_case.STOL));
    check_room(fp, n, "STOI", fp.STOI, std::int64_t{P.NSTOI} + fp.STOI, extent_of(g_case.STOI));
    check_room(fp, n, "STOF", fp.STOF, std::int64_t{P.NSTOF} + fp.STOF, extent_of(g_case.STOF));
    check_room(fp, n, "STOC", fp.STOC, std::int64_t{P.NSTOC} + fp.STOC, extent_of(g_case.STOC));
  }
  if (dyn || e == Entry::DynamicsBegin) {
    if (fp.CX > 0) {
      check_room(fp, n, "CXMAP", fp.CX, std::int64_t{P.NCX} + fp.CX, extent_of(g_case.CXMAP));
      const std::int64_t ncx = extent_of(g_case.CX);
      for (int32 k = 1; k <= fp.CX; ++k) {
        const int32 c = g_case.CXMAP(P.NCX + k);
        if (c < 1 || c > ncx)
          footprint_error(fp, n,
                          "CXMAP entry " + std::to_string(P.NCX + k) + " is " + std::to_string(c) +
                              ", CX holds 1 to " + std::to_string(ncx));
      }
    }
  }
  check_room(fp, n, "MAP (NNODES)", 2 + fp.nodes, std::int64_t{P.NNODE} + 2 + fp.nodes, extent_of(g_case.MAP));
  if (fp.subsystems == 0) return;
  check_room(fp, n, "SUBS (SUBSYSPAGE)", fp.subsystems, std::int64_t{P.NSUBS} + fp.subsystems,
             extent_of(g_case.SUBS));
  const int32 nss = g_map.NumSubsystems;
  std::array<int32, kMaxLocalSubsystems> ss{};
  for (int32 j = 1; j <= fp.subsystems; ++j) {
    const int32 s = g_case.SUBS(P.NSUBS + j);
    if (s < 1 || s > nss)
      footprint_error(fp, n,
                      "SUBS entry " + std::to_string(P.NSUBS + j) + " names subsystem " + std::to_string(s) +
                          ", the case has subsystems 1 to " + std::to_string(nss));
    ss[static_cast<std::size_t>(j - 1)] = s;
  }
  // Without a node table a module of several subsystems holds each node to
  // the largest of its subsystems.
  int32 widest = ss[0];
  for (int32 j = 2; j <= fp.subsystems; ++j) {
    const int32 s = ss[static_cast<std::size_t>(j - 1)];
    if (g_nodes.BusCount(s) > g_nodes.BusCount(widest)) widest = s;
  }
  for (int32 k = 1; k <= fp.nodes; ++k) {
    const int32 s = fp.node_subsystem.empty() ? widest
                                              : ss[static_cast<std::size_t>(fp.node_subsystem[static_cast<std::size_t>(k - 1)] - 1)];
    const int32 node = g_case.MAP(P.NNODE + 2 + k);
    const int32 buses = g_nodes.BusCount(s);
    if (node < 0 || node > buses)
      footprint_error(fp, n,
                      "node " + std::to_string(k) + " is node " + std::to_string(node) + " of subsystem " +
                          std::to_string(s) + ", which has " + std::to_string(buses) + " nodes");
  }
  // Local subsystems on one global subsystem take consecutive branch blocks:
  // each block ends after the blocks of the local subsystems before it.
  for (int32 j = 1; j <= fp.subsystems; ++j) {
    const int32 s = ss[static_cast<std::size_t>(j - 1)];
    std::int64_t need = std::int64_t{g_case.NBRANCH(s)} + fp.branches[static_cast<std::size_t>(j - 1)];
    for (int32 i = 1; i < j; ++i)
      if (ss[static_cast<std::size_t>(i - 1)] == s) need += fp.branches[static_cast<std::size_t>(i - 1)];
    check_room(fp, n, ("branches of subsystem " + std::to_string(s)).c_str(),
               fp.branches[static_cast<std::size_t>(j - 1)], need, g_solve.BranchCount(s));
  }
}

// The addresses of the instance's first storage slots (see Instance).
inline void storage_addresses(Instance& I) {
  I.F = g_case.STOF.data() + I.STOF;
  I.Iv = g_case.STOI.data() + I.STOI;
  I.L = g_case.STOL.data() + I.STOL;
}

// Call number, node map, subsystem list with the branch bases of each local
// subsystem in turn, and transformers: the advances every entry makes, with
// the instance's bases. The pointers are read before anything is stored (a
// store to an int32 array could otherwise stand for a store to them).
inline void take_common(const ModuleFootprint& fp, Instance& I) {
  StoragePointers& P = g_ptrs;
  const int32 n = P.CaseCallCount, node = P.NNODE, subs = P.NSUBS, trf = P.NTRF;
  I.n = n;
  I.NODE = node;
  I.M = g_case.MAP.data() + (node + 2);
  I.SUBS = subs;
  I.TRF = trf;
  P.CaseCallCount = n + 1;
  P.NNODE = node + 2 + fp.nodes;
  P.NSUBS = subs + fp.subsystems;
  P.NTRF = trf + fp.NTRF;
  for (int32 j = 1; j <= fp.subsystems; ++j) {
    const auto x = static_cast<std::size_t>(j - 1);
    const int32 s = g_case.SUBS(subs + j);
    int32& nb = g_case.NBRANCH(s);
    I.ss[x] = s;
    I.branch[x] = nb;
    nb += fp.branches[x];
  }
}

// The prologue of a dynamics entry: the storage bases of the instance from
// the running pointers, which advance by the footprint, and the row of the
// TXFRTable that the output entry reads them back from.
inline void dynamics_prologue(const ModuleFootprint& fp, Instance& I) {
  if (g_run.FirstStep) check_footprint(fp, Entry::Dynamics);
  StoragePointers& P = g_ptrs;
  const int32 stol = P.NSTOL, stoi = P.NSTOI, stof = P.NSTOF, stoc = P.NSTOC, pgb = P.NPGB, cx = P.NCX;
  I.STOL = stol;
  I.STOI = stoi;
  I.STOF = stof;
  I.STOC = stoc;
  I.PGB = pgb;
  I.CX = cx;
  storage_addresses(I);
  const int32 row = P.NTXFR + 1;
  P.NTXFR = row;
  P.NSTOL = stol + fp.STOL;
  P.NSTOI = stoi + fp.STOI;
  P.NSTOF = stof + fp.STOF;
  P.NSTOC = stoc + fp.STOC;
  P.NPGB = pgb + fp.PGB;
  P.NCX = cx + fp.CX;
  take_common(fp, I);
  // The row of the table: NSTOL, NSTOI, NSTOF, NSTOC at the entry.
  RtArray<int32>& T = g_case.TXFRTable;
  const std::ptrdiff_t ld = T.extent(1);
  int32* t = &T(row, 1);
  t[0] = stol;
  t[ld] = stoi;
  t[2 * ld] = stof;
  t[3 * ld] = stoc;
  if (g_run.ReadDataPass) open_module_section(fp.name, "DATADSD:");
}

// The prologue of an output entry: the storage bases from the row its
// dynamics entry wrote, the channel base from the running pointer.
inline void output_prologue(const ModuleFootprint& fp, Instance& I) {
  if (g_run.FirstStep) check_footprint(fp, Entry::Output);
  StoragePointers& P = g_ptrs;
  const int32 row = P.NTXFR + 1;
  const int32 pgb = P.NPGB;
  P.NTXFR = row;
  P.NPGB = pgb + fp.PGB;
  I.PGB = pgb;
  I.CX = 0;
  const RtArray<int32>& T = g_case.TXFRTable;
  const std::ptrdiff_t ld = T.extent(1);
  const int32* t = &T(row, 1);
  I.STOL = t[0];
  I.STOI = t[ld];
  I.STOF = t[2 * ld];
  I.STOC = t[3 * ld];
  storage_addresses(I);
  take_common(fp, I);
  if (g_run.ReadDataPass) open_module_section(fp.name, "DATADSO:");
}

// --- resolved instances --------------------------------------------------

// The case pointers that the dynamics and output entries advance.
struct CasePointers {
  int32 NSTOL = 0, NSTOI = 0, NSTOF = 0, NSTOC = 0, NPGB = 0, NCX = 0, NNODE = 0, NSUBS = 0, NTXFR = 0, NTRF = 0;
  int32 CaseCallCount = 1;
  bool operator==(const CasePointers&) const = default;
};

CasePointers case_pointers() {
  const StoragePointers& P = g_ptrs;
  return {P.NSTOL, P.NSTOI, P.NSTOF, P.NSTOC, P.NPGB, P.NCX, P.NNODE, P.NSUBS, P.NTXFR, P.NTRF, P.CaseCallCount};
}

void set_case_pointers(const CasePointers& c) {
  StoragePointers& P = g_ptrs;
  P.NSTOL = c.NSTOL, P.NSTOI = c.NSTOI, P.NSTOF = c.NSTOF, P.NSTOC = c.NSTOC, P.NPGB = c.NPGB, P.NCX = c.NCX;
  P.NNODE = c.NNODE, P.NSUBS = c.NSUBS, P.NTXFR = c.NTXFR, P.NTRF = c.NTRF, P.CaseCallCount = c.CaseCallCount;
}

// One dynamics or output entry as the first step of a run resolved it: the
// instance, the case pointers the entry leaves and the branch counters of
// its local subsystems after it.
struct ResolvedEntry {
  const ModuleFootprint* fp = nullptr;
  Instance I{};
  CasePointers after;
  int32 subsystems = 0;
  std::array<int32, kMaxLocalSubsystems> nbranch{};  // NBRANCH(I.ss[j]) after the entry
  // A run of entries that starts here and has been found to be the
  // resolved entries from here on: its table of footprints and repeats
  // (none when run_fps is nullptr). Cleared whenever the entry is resolved.
  const ModuleFootprint* const* run_fps = nullptr;
  std::size_t run_size = 0;
  int32 run_times = 0;
};

// What a pass starts from: the case pointers, the branch counters and the
// arrays the instances address.
struct PassStart {
  CasePointers ptrs;
  std::vector<int32> nbranch;
  const void* arrays[5] = {};  // STOF, STOI, STOL, MAP, SUBS
};

PassStart pass_start() {
  PassStart s;
  s.ptrs = case_pointers();
  const RtArray<int32>& nb = g_case.NBRANCH;
  s.nbranch.assign(nb.data(), nb.data() + nb.size());
  s.arrays[0] = g_case.STOF.data(), s.arrays[1] = g_case.STOI.data(), s.arrays[2] = g_case.STOL.data();
  s.arrays[3] = g_case.MAP.data(), s.arrays[4] = g_case.SUBS.data();
  return s;
}

// The resolved entries of one kind of pass, call n at [n - 1]. Entries
// 1 .. count were resolved in call order by the first step of the run, from
// `start`, and no full prologue has run since (complete). A pass replays
// them from call 1 when it starts from `start`: while it does (replay_end,
// the call that ends the replay, is count; 0 otherwise)
// an entry advances only the call number, the entry of call `count` sets
// every case pointer and branch counter to what the first step's pass left
// (no entry follows it), and an entry out of order first sets them to what
// the entry before it left.
struct ResolvedPass {
  std::vector<std::unique_ptr<ResolvedEntry>> entries;
  int32 count = 0;
  bool complete = false;
  int32 replay_end = 0;
  PassStart start;
  std::vector<int32> nbranch_end;  // NBRANCH after entry `count`
};

// The case's resolved instances: the dynamics and the output pass.
struct CaseInstances {
  ResolvedPass dynamics, output;
};
CaseInstances g_instances;

template <Entry E>
ResolvedPass& pass_of() {
  static_assert(E == Entry::Dynamics || E == Entry::Output);
  if constexpr (E == Entry::Dynamics) return g_instances.dynamics;
  return g_instances.output;
}

// Whether a pass that begins now can replay the first step's entries.
[[gnu::noinline]] bool replay_starts(const ResolvedPass& R) {
  if (g_run.FirstStep || g_run.ReadDataPass || !R.complete || R.count < 1) return false;
  const PassStart& s = R.start;
  const RtArray<int32>& nb = g_case.NBRANCH;
  return case_pointers() == s.ptrs && nb.size() == s.nbranch.size() &&
         std::equal(s.nbranch.begin(), s.nbranch.end(), nb.data()) && s.arrays[0] == g_case.STOF.data() &&
         s.arrays[1] == g_case.STOI.data() && s.arrays[2] == g_case.STOL.data() && s.arrays[3] == g_case.MAP.data() &&
         s.arrays[4] == g_case.SUBS.data();
}

// The case pointers and branch counters as the full prologues leave them
// after the replayed entries 1 .. m (m >= 1).
[[gnu::noinline]] void set_pointers_after(const ResolvedPass& R, int32 m) {
  if (m == R.count) {
    std::copy(R.nbranch_end.begin(), R.nbranch_end.end(), g_case.NBRANCH.data());
  } else {
    std::copy(R.start.nbranch.begin(), R.start.nbranch.end(), g_case.NBRANCH.data());
    for (int32 k = 0; k < m; ++k) {
      const ResolvedEntry& e = *R.entries[static_cast<std::size_t>(k)];
      for (int32 j = 0; j < e.subsystems; ++j)
        g_case.NBRANCH(e.I.ss[static_cast<std::size_t>(j)]) = e.nbranch[static_cast<std::size_t>(j)];
    }
  }
  set_case_pointers(R.entries[static_cast<std::size_t>(m - 1)]->after);
}

// The entry's resolved instance when the pass replays the first step's;
// nullptr when the entry takes the full prologue.
template <Entry E>
inline const ResolvedEntry* replay(const ModuleFootprint& fp) {
  ResolvedPass& R = pass_of<E>();
  StoragePointers& P = g_ptrs;
  const int32 n = P.CaseCallCount;
  if (n == 1) R.replay_end = replay_starts(R) ? R.count : 0;
  if (R.replay_end == 0) return nullptr;
  if (n > R.count || R.entries[static_cast<std::size_t>(n - 1)]->fp != &fp) {
    R.replay_end = 0;
    if (n > 1) set_pointers_after(R, std::min(n - 1, R.count));
    return nullptr;
  }
  const ResolvedEntry& e = *R.entries[static_cast<std::size_t>(n - 1)];
  if (n == R.count) {
    R.replay_end = 0;
    set_pointers_after(R, n);
  } else {
    P.CaseCallCount = n + 1;
  }
  return &e;
}

// Ends a replay that a begin entry interrupts (the begin entries read the
// case pointers): the pointers as the replayed entries before it leave
// them. A replay left open by a pass that did not end (a run stopped in
// it) is only closed, as are both when both are open: the pointers are
// then those the run loop reset.
void settle_replays() {
  ResolvedPass& D = g_instances.dynamics;
  ResolvedPass& O = g_instances.output;
  ResolvedPass* open = D.replay_end != 0 && O.replay_end == 0   ? &D
                       : O.replay_end != 0 && D.replay_end == 0 ? &O
                                                                : nullptr;
  const int32 n = g_ptrs.CaseCallCount;
  if (open != nullptr && n > 1 && n <= open->replay_end) set_pointers_after(*open, n - 1);
  D.replay_end = O.replay_end = 0;
}

// The full prologue of a dynamics or output entry, which resolves the entry
// in the first step of a run (from call 1 on, in order) and otherwise ends
// the pass's resolved entries.
template <Entry E>
[[gnu::noinline]] const ResolvedEntry& resolve(const ModuleFootprint& fp) {
  ResolvedPass& R = pass_of<E>();
  const int32 n = g_ptrs.CaseCallCount;
  const bool first = g_run.FirstStep;
  if (first && n == 1) {
    R.start = pass_start();
    R.count = 0;
    R.complete = true;
  }
  // A call number outside the table (a caller's own pointers) takes a
  // scratch entry that is never replayed.
  static ResolvedEntry scratch;
  ResolvedEntry* slot = &scratch;
  if (n >= 1 && n <= 1000000) {
    const auto k = static_cast<std::size_t>(n - 1);
    if (R.entries.size() <= k) R.entries.resize(k + 1);
    if (!R.entries[k]) R.entries[k] = std::make_unique<ResolvedEntry>();
    slot = R.entries[k].get();
  }
  ResolvedEntry& e = *slot;
  e.fp = &fp;
  e.run_fps = nullptr;
  if constexpr (E == Entry::Dynamics)
    dynamics_prologue(fp, e.I);
  else
    output_prologue(fp, e.I);
  e.after = case_pointers();
  e.subsystems = fp.subsystems;
  for (int32 j = 0; j < fp.subsystems; ++j)
    e.nbranch[static_cast<std::size_t>(j)] = g_case.NBRANCH(e.I.ss[static_cast<std::size_t>(j)]);
  if (first && R.complete && slot != &scratch && n == R.count + 1) {
    R.count = n;
    const RtArray<int32>& nb = g_case.NBRANCH;
    R.nbranch_end.assign(nb.data(), nb.data() + nb.size());
  } else {
    R.complete = false;
    // The output entries' bases are the rows the dynamics entries write.
    if constexpr (E == Entry::Dynamics)
      if (!first) g_instances.output.complete = false;
  }
  return e;
}

}  // namespace

void open_module_section(const char* name, const char* section) {
  set_key(g_datafile.DataFileName, std::string(name) + ".dta");
  OPENFILE();
  set_key(g_datafile.DataSectionKey, section);
  GOTOSECTION();
}

namespace {

// The entry's resolved instance or its full prologue: the start and the end
// of a replayed pass, an entry out of order, and every entry of a pass
// that does not replay.
template <Entry E>
[[gnu::noinline]] const ResolvedEntry& enter_entry(const ModuleFootprint& fp) {
  if (const ResolvedEntry* e = replay<E>(fp)) return *e;
  return resolve<E>(fp);
}

// An entry inside a replayed pass (neither its first nor its last call)
// whose footprint is the first step's: the call number advances and the
// instance is the resolved one. The function needs no registers of its
// own, so that this path is a handful of instructions.
template <Entry E>
inline const ResolvedEntry& enter(const ModuleFootprint& fp) {
  const ResolvedPass& R = pass_of<E>();
  const int32 n = g_ptrs.CaseCallCount;
  if (n > 1 && n < R.replay_end) {
    const ResolvedEntry* e = R.entries[static_cast<std::size_t>(n - 1)].get();
    if (e->fp == &fp) {
      g_ptrs.CaseCallCount = n + 1;
      return *e;
    }
  }
  return enter_entry<E>(fp);
}

}  // namespace

const Instance& enter_dynamics(const ModuleFootprint& fp) { return enter<Entry::Dynamics>(fp).I; }

const Instance& enter_output(const ModuleFootprint& fp) { return enter<Entry::Output>(fp).I; }

void pass_dynamics(const ModuleFootprint& fp) { enter<Entry::Dynamics>(fp); }

void pass_output(const ModuleFootprint& fp) { enter<Entry::Output>(fp); }

namespace {

// Whether the resolved entries from e on are `times` repeats of fps.
bool same_entries(const std::unique_ptr<ResolvedEntry>* e, std::span<const ModuleFootprint* const> fps, int32 times) {
  for (int32 t = 0; t < times; ++t)
    for (const ModuleFootprint* fp : fps)
      if ((*e++)->fp != fp) return false;
  return true;
}

// `times` repeats of the entries fps that only keep the contract: inside a
// replayed pass (none of them its first or last call) whose entries there
// are these, the call number advances over them at once; otherwise each
// entry is passed in turn.
template <Entry E>
void pass_entries(std::span<const ModuleFootprint* const> fps, int32 times) {
  const ResolvedPass& R = pass_of<E>();
  const int32 n = g_ptrs.CaseCallCount;
  const int32 m = static_cast<int32>(fps.size()) * times;
  if (m > 0 && n > 1 && n + m - 1 < R.replay_end) {
    // The resolved entries change only when they are resolved again, which
    // clears the run found at their first: a table found there once is
    // the resolved entries' as long as it stays recorded.
    ResolvedEntry& e = *R.entries[static_cast<std::size_t>(n - 1)];
    const bool found = e.run_fps == fps.data() && e.run_size == fps.size() && e.run_times == times;
    if (found || same_entries(R.entries.data() + (n - 1), fps, times)) {
      e.run_fps = fps.data(), e.run_size = fps.size(), e.run_times = times;
      g_ptrs.CaseCallCount = n + m;
      return;
    }
  }
  for (int32 t = 0; t < times; ++t)
    for (const ModuleFootprint* fp : fps) enter<E>(*fp);
}

}  // namespace

void pass_outputs(std::span<const ModuleFootprint* const> fps, int32 times) { pass_entries<Entry::Output>(fps, times); }

void pass_dynamics_entries(std::span<const ModuleFootprint* const> fps, int32 times) {
  pass_entries<Entry::Dynamics>(fps, times);
}

Instance enter_dynamics_begin(const ModuleFootprint& fp) {
  settle_replays();
  if (g_run.FirstStep) check_footprint(fp, Entry::DynamicsBegin);
  Instance I;
  I.STOL = I.STOI = I.STOF = I.STOC = I.PGB = 0;
  storage_addresses(I);
  I.CX = g_ptrs.NCX;
  g_ptrs.NCX += fp.CX;
  take_common(fp, I);
  return I;
}

Instance enter_output_begin(const ModuleFootprint& fp) {
  settle_replays();
  if (g_run.FirstStep) check_footprint(fp, Entry::OutputBegin);
  Instance I;
  I.STOL = I.STOI = I.STOF = I.STOC = I.PGB = I.CX = 0;
  storage_addresses(I);
  take_common(fp, I);
  return I;
}

void finish_entry() {
  if (g_run.ReadDataPass) CLOSEFILE();
}

void restored_state_of_later_time(const char* module, int32 n, const std::vector<std::string>& what) {
  const std::string file(textio::rtrim(g_setup.FileNameTable[kSlotStartFile]));
  textio::FreeLine().text("Module " + std::string(module) + ", page " + std::to_string(n) + ":").write();
  for (const std::string& line : what) textio::FreeLine().text(line).write();
  textio::FreeLine().text("The body of snapshot file " + file + " is of a later time").write();
  textio::FreeLine()
      .text("than its first record and parameters (SNAP_IIISNP = " + std::to_string(g_run.SNAP_IIISNP) + "):")
      .write();
  textio::FreeLine().text("a snapshot must hold the records of one time.").write();
  ABNORMAL_END(module, 0);
}

}  // namespace korva
