// The prologues of entries that build no instance advance the running
// pointers, the branch counters and the TXFRTable row exactly as the full
// prologues do, so that every later module finds the same slots.
#include <gtest/gtest.h>

#include <vector>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"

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

}  // namespace
}  // namespace korva
