// A network continued from a snapshot: an R-L-C circuit with a DC source and
// a breaker that closes before and opens after the snapshot is solved step
// by step; a snapshot taken half way is read into freshly
// allocated arrays and the second half is solved again from it. Both halves
// agree within the 16 significant digits that the snapshot keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/branch_setup.hpp"
#include "components/breakers.hpp"
#include "input/map_state.hpp"
#include "input/snapshot_files.hpp"
#include "input_test_util.hpp"
#include "network/net_state.hpp"
#include "network/network.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

// The branch reader clears every branch it reads; the branches added here
// start from the same cleared state, not from what the memory held.
int32 add_branch(int32 ss, int32 from, int32 to) {
  const int32 br = ++g_solve.BranchCount(ss);
  g_branch.for_each_array([br, ss](const char*, auto& a) {
    if (a.rank() == 2) a(br, ss) = {};  // the per-branch arrays (ND15, ND2)
  });
  g_solve.IORV(br, ss) = 0;
  g_branch.IEF(br, ss) = from;
  g_branch.IET(br, ss) = to;
  g_solve.SwFraction(br, ss) = 1.5;
  g_nodes.BusCount(ss) = std::max({g_nodes.BusCount(ss), from, to});
  if (from != 0 && to != 0) {
    g_ssmat.SparsityMatrix(from, to, ss) = kByteTrue;
    g_ssmat.SparsityMatrix(to, from, ss) = kByteTrue;
  }
  return br;
}

void run_start() {
  g_nodes.MXINV(1) = 1;
  g_solve.TriangCount(1) = 0;
  g_taps.ChatterPending(1) = to_logical(g_run.ReadDataPass);
}

int32 g_breaker = 0;

void diag_sum() {
  GmView gm;
  SSV_GM(1, gm);
  for (int32 j = 1; j <= g_nodes.BusCount(1); ++j) {
    g_switch.GmDiagonal(j, 1) = gm(j, j);
    f64 sum = 0.0;
    for (int32 i = 1; i <= g_nodes.BusCount(1); ++i) sum += gm(i, j);
    gm(j, j) = sum;
  }
}

// The breaker in parallel with R2 closes at step 50 and opens at step 300.
void step(int32 k, bool first = false) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = k == 0;
  g_run.FirstStep = k == 0 || first;
  BREAKER_ENT(1, g_breaker, 0.5, 1.0e6, 0.0, k >= 300 ? 1 : 0, k >= 50 && k < 300 ? 1 : 0);
  if (k == 0) diag_sum();
  FINISHUP();
}

// E behind R1 into node 1, L from node 1 to node 2, C and R2 at node 2.
void build() {
  testing::reset_reading_state();
  g_setup = RunSetup{};
  auto& U = g_dims.NDUSED;
  U[1] = 4, U[2] = 1, U[15] = 8, U[19] = 7, U[10] = 1, U[13] = 1;
  int32 status = 0;
  ALLOC_DIMS(status);
  ALLOC_SSDIM(g_dims.ND[2], status);
  RESET_RUN();
  g_nodes.BusCount(1) = 0;
  g_solve.BranchCount(1) = 0;
  g_branch.SwitchCount(1) = 0;
  g_solve.NortonBusCount(1) = 0;
  g_nodes.SsTrfCount(1) = 0;
  g_ssmat.SubsysDim(1) = 4;
  ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, status);
  SPARS_ALLOC(g_dims.ND[2], g_dims.ND[1], g_dims.ND[19]);
  ALLOC_TRIANG(g_dims.ND[2], g_ssmat.SubsysDim, status);
  g_map.NumSubsystems = 1;
  g_solve.SsChatterLevel(1) = 0.001;
  g_switch.SsShortCircuit(1) = 1.0e8;
  g_solve.SsInterpolate(1) = kFalse;
  g_solve.SsExtrapolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = kFalse;
  g_solve.SsDetectChatter(1) = kFalse;
  g_run.DELT = g_run.RunDelt = 50e-6;
  g_run.PRINT = 50e-6;
  g_run.CaseTitle = "RLC";
  const int32 bs = add_branch(1, 0, 1), bl = add_branch(1, 1, 2), bc = add_branch(1, 2, 0), b2 = add_branch(1, 2, 0);
  BR_RLC_SET(bs, 1, true, false, false, 2.0, 0, 0);
  BR_RLC_SET(bl, 1, false, true, false, 0, 5e-3, 0);
  BR_RLC_SET(bc, 1, false, false, true, 0, 0, 20.0);
  BR_RLC_SET(b2, 1, true, false, false, 50.0, 0, 0);
  g_branch.EBR(bs, 1) = g_branch.EBRD(bs, 1) = 10.0;
  g_branch.SOURCE(bs, 1) = kTrue;
  g_breaker = add_branch(1, 2, 0);
  g_branch.SWITCH(g_breaker, 1) = kTrue;
  g_branch.SwitchList(++g_branch.SwitchCount(1), 1) = g_breaker;
  SET_USEKLU();
  g_run.ReadDataPass = true;
  run_start();
}

TEST(SnapshotNetwork, SecondHalfFromTheSnapshotAgreesWithTheWholeRun) {
  ScratchDir dir("snap_network");
  ConsoleCapture cap;
  build();
  constexpr int32 kSteps = 400, kSnap = 200;
  std::vector<f64> whole;
  for (int32 k = 0; k < kSteps; ++k) {
    step(k);
    whole.push_back(g_nodes.NodeVoltage(2, 1));
    if (k == kSnap) {
      set_file_slot(kSlotTimedSnap, "rlc.snp");
      ASSERT_FALSE(aborts([] { WRITESNP(); })) << cap.text();
    }
  }
  ASSERT_GT(std::fabs(whole[kSnap + 50] - whole[kSnap]), 1e-3);  // still moving after the snapshot
  ASSERT_GT(std::fabs(whole[320] - whole[299]), 1e-2);              // the breaker opened at step 300

  testing::reset_reading_state();
  g_setup = RunSetup{};
  g_setup.StartMode = "SNAP";
  set_file_slot(kSlotStartFile, "rlc.snp");
  ASSERT_FALSE(aborts([] { READSNP(); })) << cap.text();
  EXPECT_EQ(g_run.SNAP_IIISNP, kSnap);
  g_run.RunDelt = g_run.DELT;
  g_run.ReadDataPass = false;
  run_start();
  for (int32 k = kSnap + 1; k < kSteps; ++k) {
    step(k, k == kSnap + 1);
    const f64 want = whole[static_cast<std::size_t>(k)];
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), want, 1e-13 * std::fabs(want) + 1e-15) << "step " << k;
  }
}

}  // namespace
}  // namespace korva
