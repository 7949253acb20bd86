// The prologues of entries that build no instance advance the running
// pointers, the branch counters and the TXFRTable row exactly as the full
// prologues do, so that every later module finds the same slots.
#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <vector>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "input/map_state.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {
namespace {

// What the prologues write: the pointers, the branch counters of the
// subsystems and the table of the dynamics entries.
struct ContractState {
  std::vector<int32> ptrs, nbranch, table;
  bool operator==(const ContractState&) const = default;
};

std::vector<int32> contents(const RtArray<int32>& a) { return {a.data(), a.data() + a.size()}; }

ContractState state() {
  const StoragePointers& P = g_ptrs;
  return {{P.NEXC,   P.NSTORL, P.NSTORI, P.NSTORF, P.NSTORC, P.NSTOL,  P.NSTOI, P.NSTOF, P.NSTOC,
           P.NRTCL,  P.NRTCI,  P.NRTCF,  P.NRTCC,  P.NSTXFRL, P.NSTXFRI, P.NSTXFRF, P.NSTXFRC, P.NVAR,
           P.NPGB,   P.NCX,    P.NNODE,  P.NSUBS,  P.NTXFR,  P.NTRF,   P.CaseCallCount},
          contents(g_case.NBRANCH),
          contents(g_case.TXFRTable)};
}

// A later step of a run (no checks, no data files) with pointers that
// differ from one another, three global subsystems and a subsystem list
// that names them out of order and more than once.
void start() {
  g_run.FirstStep = false;
  g_run.ReadDataPass = false;
  g_case.SUBS.allocate_cleared(20);
  const int32 subs[20] = {2, 1, 3, 1, 2, 2, 3, 1, 1, 2, 3, 3, 1, 2, 1, 3, 2, 1, 1, 1};
  for (int32 k = 1; k <= 20; ++k) g_case.SUBS(k) = subs[k - 1];
  g_case.NBRANCH.allocate_cleared(3);
  g_case.NBRANCH(1) = 7, g_case.NBRANCH(2) = 40, g_case.NBRANCH(3) = 3;
  g_case.TXFRTable.allocate_cleared(8, 4);
  StoragePointers P;
  P.NSTOL = 2, P.NSTOI = 11, P.NSTOF = 305, P.NSTOC = 4, P.NPGB = 17, P.NCX = 1, P.NNODE = 9, P.NSUBS = 3;
  P.NTXFR = 2, P.NTRF = 5, P.CaseCallCount = 4, P.NEXC = 12, P.NRTCF = 33;
  g_ptrs = P;
}

TEST(Contract, EntriesWithoutAnInstanceAdvanceAsTheFullPrologues) {
  const ModuleFootprint* modules[] = {&footprints::kMain, &footprints::kQTxxxx, &footprints::kStation,
                                      &footprints::kQT_Scope, &footprints::kXY_profile_2,
                                      &footprints::kSignalTruncator_2_3};
  for (const ModuleFootprint* fp : modules) {
    start();
    const ContractState before = state();
    enter_dynamics(*fp);
    const ContractState full_dyn = state();
    enter_output(*fp);
    const ContractState full_out = state();
    start();
    pass_dynamics(*fp);
    EXPECT_EQ(state(), full_dyn) << fp->name;
    pass_output(*fp);
    EXPECT_EQ(state(), full_out) << fp->name;
    // The entries do move the pointers (the comparison is not vacuous).
    EXPECT_NE(full_dyn.ptrs, before.ptrs) << fp->name;
  }
  // Main's eight local subsystems (113, 3, 1, 0, 0, 3, 0, 0 branches) take
  // their branches from the counters of the subsystems its list names from
  // entry 4 on: 1, 2, 2, 3, 1, 1, 2, 3.
  start();
  pass_dynamics(footprints::kMain);
  EXPECT_EQ(g_case.NBRANCH(1), 7 + 113 + 0 + 3);
  EXPECT_EQ(g_case.NBRANCH(2), 40 + 3 + 1 + 0);
  EXPECT_EQ(g_case.NBRANCH(3), 3 + 0 + 0);
  EXPECT_EQ(g_case.TXFRTable(3, 3), 305);
  g_case.SUBS.release();
  g_case.NBRANCH.release();
  g_case.TXFRTable.release();
  g_ptrs = StoragePointers{};
}

// The pass of the replay tests: module entries in call order, each a full
// entry (its instance read) or one that only keeps the contract.
struct Call {
  const ModuleFootprint* fp;
  bool instance;
};
// Instances of the dynamics or output entries (as the bodies read them) and
// the case pointers with the branch counters at the pass's end.
struct PassResult {
  std::vector<std::vector<int32>> instances;
  ContractState end;
  bool operator==(const PassResult&) const = default;
};

void PrintTo(const PassResult& r, std::ostream* os) {
  auto put = [os](const char* what, const std::vector<int32>& v) {
    *os << what << ":";
    for (int32 x : v) *os << " " << x;
    *os << "\n";
  };
  for (const std::vector<int32>& i : r.instances) put("instance", i);
  put("pointers", r.end.ptrs);
  put("NBRANCH", r.end.nbranch);
  put("TXFRTable", r.end.table);
}

// The fields an entry sets (ss and branch of its local subsystems only).
std::vector<int32> fields(const Instance& I, int32 subsystems) {
  std::vector<int32> v{I.n, I.STOL, I.STOI, I.STOF, I.STOC, I.PGB, I.CX, I.NODE, I.SUBS, I.TRF};
  v.insert(v.end(), I.ss.begin(), I.ss.begin() + subsystems);
  v.insert(v.end(), I.branch.begin(), I.branch.begin() + subsystems);
  // The addresses as offsets into their arrays.
  v.push_back(static_cast<int32>(I.F - g_case.STOF.data()));
  v.push_back(static_cast<int32>(I.Iv - g_case.STOI.data()));
  v.push_back(static_cast<int32>(I.L - g_case.STOL.data()));
  v.push_back(static_cast<int32>(I.M - g_case.MAP.data()));
  return v;
}

// Arrays for a pass of the plant's modules (three subsystems in SUBS).
void allocate_case() {
  g_run.ReadDataPass = false;
  g_case.SUBS.allocate_cleared(40);
  for (int32 k = 1; k <= 40; ++k) g_case.SUBS(k) = 1 + k % 3;
  g_case.NBRANCH.allocate_cleared(3);
  g_case.TXFRTable.allocate_cleared(40, 4);
  g_case.MAP.allocate_cleared(2000);
  g_case.STOF.allocate_cleared(20000);
  g_case.STOI.allocate_cleared(5000);
  g_case.STOL.allocate_cleared(100);
  g_case.CX.allocate_cleared(10);
  g_case.CXMAP.allocate_cleared(100);
  for (int32 k = 1; k <= 100; ++k) g_case.CXMAP(k) = 1;
  g_nodes.PGB.allocate_cleared(2000);
  g_nodes.BusCount.allocate_cleared(3);
  g_solve.BranchCount.allocate_cleared(3);
  for (int32 s = 1; s <= 3; ++s) g_nodes.BusCount(s) = 200, g_solve.BranchCount(s) = 1000;
  g_map.NumSubsystems = 3;
}

void release_case() {
  for (RtArray<int32>* a : {&g_case.SUBS, &g_case.NBRANCH, &g_case.TXFRTable, &g_case.MAP, &g_case.STOI,
                            &g_case.CXMAP, &g_nodes.BusCount, &g_solve.BranchCount})
    a->release();
  g_case.STOF.release();
  g_case.STOL.release();
  g_case.CX.release();
  g_nodes.PGB.release();
  g_map.NumSubsystems = 0;
  g_ptrs = StoragePointers{};
  g_run.FirstStep = false;
}

// One dynamics pass, then one output pass, from the pointers that the run
// loop resets before each.
PassResult run_pass(const std::vector<Call>& calls, bool dynamics) {
  StoragePointers& P = g_ptrs;
  if (dynamics) {
    P.NSTOL = P.NSTOI = P.NSTOF = P.NSTOC = P.NCX = 0;
  }
  P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = 0;
  P.CaseCallCount = 1;
  g_case.NBRANCH.fill(0);
  PassResult r;
  for (const Call& c : calls) {
    if (!c.instance) {
      dynamics ? pass_dynamics(*c.fp) : pass_output(*c.fp);
      continue;
    }
    r.instances.push_back(fields(dynamics ? enter_dynamics(*c.fp) : enter_output(*c.fp), c.fp->subsystems));
  }
  r.end = state();
  return r;
}

const std::vector<Call> kPass = {
    {&footprints::kStation, false},         {&footprints::kMain, true},
    {&footprints::kInvFbDummy, true},       {&footprints::kQTxxxx, true},
    {&footprints::kAvgBridge, true},        {&footprints::kXY_profile_2, false},
    {&footprints::kSignalTruncator_2_3, false}, {&footprints::kQT_Scope, true},
    {&footprints::kQTxxxx, true},           {&footprints::kAvgBridge, true},
};

// Later steps hand the entries the instances of the first step and leave
// the pointers, the branch counters and the transfer table as it did, in
// the dynamics and the output pass alike.
TEST(Contract, LaterPassesGiveTheFirstStepsInstancesAndPointers) {
  allocate_case();
  g_run.FirstStep = true;
  const PassResult dyn = run_pass(kPass, true), out = run_pass(kPass, false);
  g_run.FirstStep = false;
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(run_pass(kPass, true), dyn) << step;
    EXPECT_EQ(run_pass(kPass, false), out) << step;
  }
  // The output entries find their storage in the dynamics entries' rows.
  EXPECT_EQ(out.instances[2][3], dyn.instances[2][3]);
  release_case();
}

// A run's first step and a later step's dynamics pass over calls, then the
// later step's output pass with the six entries from call 3 on passed as one
// run of run's two footprints (as_run) or one by one.
PassResult later_output_pass(const std::vector<Call>& calls, const ModuleFootprint* const* run, bool as_run) {
  g_run.FirstStep = true;
  run_pass(calls, true);
  run_pass(calls, false);
  g_run.FirstStep = false;
  run_pass(calls, true);
  StoragePointers& P = g_ptrs;
  P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = 0;
  P.CaseCallCount = 1;
  g_case.NBRANCH.fill(0);
  PassResult r;
  pass_output(footprints::kStation);
  r.instances.push_back(fields(enter_output(footprints::kMain), footprints::kMain.subsystems));
  if (as_run)
    pass_outputs(std::span<const ModuleFootprint* const>(run, 2), 3);
  else
    for (int k = 0; k < 6; ++k) pass_output(*run[k % 2]);
  r.instances.push_back(fields(enter_output(footprints::kQT_Scope), 0));
  r.end = state();
  return r;
}

// A run of output entries that only keep the contract gives what the
// entries one by one give: within a replayed pass, and where the run's
// footprints are not the first step's at its calls.
TEST(Contract, ARunOfPassedOutputEntriesAdvancesAsTheEntriesOneByOne) {
  const ModuleFootprint* const pair[2] = {&footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3};
  const ModuleFootprint* const other[2] = {&footprints::kQT_Scope, &footprints::kSignalTruncator};
  std::vector<Call> calls = {{&footprints::kStation, false}, {&footprints::kMain, true}};
  for (int k = 0; k < 3; ++k) calls.push_back({pair[0], false}), calls.push_back({pair[1], false});
  calls.push_back({&footprints::kQT_Scope, true});
  auto later_output = [&](const ModuleFootprint* const* run, bool as_run) {
    allocate_case();
    const PassResult r = later_output_pass(calls, run, as_run);
    release_case();
    return r;
  };
  for (const ModuleFootprint* const* run : {pair, other})
    EXPECT_EQ(later_output(run, true), later_output(run, false)) << run[0]->name;
  // Passed one by one, the first step's own run gives the first step's
  // output pass.
  allocate_case();
  g_run.FirstStep = true;
  run_pass(calls, true);
  const PassResult first = run_pass(calls, false);
  release_case();
  EXPECT_EQ(later_output(pair, true), first);
}

// A run found to be the replayed pass's entries is found again only while
// they stay those entries: after the first step of another run, whose
// entries at the run's calls are other modules, the same table of
// footprints passes as the entries one by one pass.
TEST(Contract, ARunFoundInOneRunIsCheckedAgainInTheNext) {
  static constexpr const ModuleFootprint* kRun[2] = {&footprints::kXY_profile_2, &footprints::kSignalTruncator_2_3};
  auto calls_with = [](const ModuleFootprint* a, const ModuleFootprint* b) {
    std::vector<Call> calls = {{&footprints::kStation, false}, {&footprints::kMain, true}};
    for (int k = 0; k < 3; ++k) calls.push_back({a, false}), calls.push_back({b, false});
    calls.push_back({&footprints::kQT_Scope, true});
    return calls;
  };
  auto later_output = [](const std::vector<Call>& calls, bool as_run) {
    return later_output_pass(calls, kRun, as_run);
  };
  const std::vector<Call> same = calls_with(kRun[0], kRun[1]);
  const std::vector<Call> other = calls_with(&footprints::kQT_Scope, &footprints::kSignalTruncator);
  PassResult by_run, one_by_one;
  allocate_case();
  later_output(same, true);
  by_run = later_output(other, true);
  release_case();
  allocate_case();
  later_output(same, false);
  one_by_one = later_output(other, false);
  release_case();
  EXPECT_EQ(by_run, one_by_one);
  // And in the run where they are the entries, the run passes them.
  allocate_case();
  by_run = later_output(same, true);
  release_case();
  allocate_case();
  one_by_one = later_output(same, false);
  release_case();
  EXPECT_EQ(by_run, one_by_one);
}

// A pass whose entries differ from the first step's at some call (another
// module there, an entry more, or a begin entry in between) gives
// from that call on what the full prologues give: the pointers that the
// entries before it left, then its own.
TEST(Contract, AnEntryOutOfTheFirstStepsOrderTakesTheFullPrologue) {
  struct Case {
    const char* what;
    std::vector<Call> calls;
  };
  std::vector<Case> cases;
  for (std::size_t k : {std::size_t{1}, std::size_t{4}, std::size_t{7}, kPass.size() - 1}) {
    std::vector<Call> other = kPass;
    other[k] = {&footprints::kAggr_Fb_Scaled, true};
    cases.push_back({"another module", other});
  }
  std::vector<Call> more = kPass;
  more.push_back({&footprints::kQT_Scope, true});
  cases.push_back({"one entry more", more});
  for (const Case& c : cases) {
    // What the full prologues give: the sequence in a first step of its own.
    allocate_case();
    g_run.FirstStep = true;
    const PassResult dyn = run_pass(c.calls, true), out = run_pass(c.calls, false);
    release_case();
    // The sequence in a step after a first step of the plant's pass.
    allocate_case();
    g_run.FirstStep = true;
    run_pass(kPass, true);
    run_pass(kPass, false);
    g_run.FirstStep = false;
    EXPECT_EQ(run_pass(c.calls, true), dyn) << c.what;
    EXPECT_EQ(run_pass(c.calls, false), out) << c.what;
    // The next pass of the first step's order takes its full prologues too,
    // and gives the first step's results.
    g_run.FirstStep = true;
    const PassResult again = run_pass(kPass, true);
    g_run.FirstStep = false;
    EXPECT_EQ(run_pass(kPass, true), again) << c.what;
    release_case();
  }
  // A begin entry in the middle of a replayed pass reads the pointers that
  // the entries before it left.
  allocate_case();
  g_run.FirstStep = true;
  run_pass(kPass, true);
  g_run.FirstStep = false;
  StoragePointers& P = g_ptrs;
  P.NSTOL = P.NSTOI = P.NSTOF = P.NSTOC = P.NCX = P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = 0;
  P.CaseCallCount = 1;
  g_case.NBRANCH.fill(0);
  pass_dynamics(footprints::kStation);
  enter_dynamics(footprints::kMain);
  const Instance begin = enter_dynamics_begin(footprints::kInvFbDummy);
  EXPECT_EQ(begin.n, 3);
  EXPECT_EQ(begin.NODE, 2 + 2 + footprints::kMain.nodes);
  EXPECT_EQ(begin.SUBS, footprints::kMain.subsystems);
  EXPECT_EQ(begin.CX, footprints::kMain.CX);
  // A replay left open by a pass that did not end: the begin pass that the
  // run loop starts next meets the pointers it reset.
  P.NSTOL = P.NSTOI = P.NSTOF = P.NSTOC = P.NCX = P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = 0;
  P.CaseCallCount = 1;
  g_case.NBRANCH.fill(0);
  pass_dynamics(footprints::kStation);
  enter_dynamics(footprints::kMain);
  P.NSTOL = P.NSTOI = P.NSTOF = P.NSTOC = P.NCX = P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = 0;
  P.CaseCallCount = 1;
  g_case.NBRANCH.fill(0);
  const Instance top = enter_dynamics_begin(footprints::kStation);
  EXPECT_EQ(top.n, 1);
  EXPECT_EQ(top.NODE, 0);
  EXPECT_EQ(g_ptrs.NNODE, 2);
  release_case();
}

}  // namespace
}  // namespace korva
