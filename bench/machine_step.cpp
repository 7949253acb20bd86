// One step of each machine model on a network whose node voltages hold a
// balanced rated set: INDUCMC (n = 3, Norton buses), IMC_STEP_LL (n = 3,
// deferred branches) and PM_STEP (deferred branches). Each iteration is one
// call; the set-up runs once before timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

#include "input/data_files.hpp"
#include "machines/imc_deferred.hpp"
#include "machines/inducmc.hpp"
#include "machines/pm_machine.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

// Angular frequency of 50 Hz. The data file text of BM_Inducmc repeats it and PM_SETUP gets 50.0,
// so these have to change together.
constexpr f64 kWb = 314.1592653589793;

// One subsystem of 6 nodes and 12 branches: 1-3 stator branches (node to
// ground), 4-6 their R-C branches, 7-12 spare.
void allocate() {
  // Sizes the storage by hand for this one small network; every benchmark here calls it before any
  // machine routine.
  g_dims = Dimensions{};
  for (RtArray<f64>* a : {&g_nodes.NortonI, &g_nodes.NortonG, &g_nodes.NodeVoltage}) a->allocate_cleared(6, 1);
  g_nodes.NortonFlag.allocate_cleared(6, 1);
  for (RtArray<f64>* a : {&g_branch.GEQ, &g_branch.GEQD, &g_branch.SwGOn, &g_branch.SwGOff, &g_branch.CCBR,
                          &g_branch.G2C.in_slot_order(), &g_branch.RCG.in_slot_order(),
                          &g_branch.RSL.in_slot_order(), &g_branch.BRANCH_R, &g_branch.BRANCH_C})
    a->allocate_cleared(12, 1);
  for (RtArray<int32>* a : {&g_branch.IEF, &g_branch.IET}) a->allocate_cleared(12, 1);
  for (RtArray<logical>* a :
       {&g_branch.RESISTOR, &g_branch.INDUCTOR, &g_branch.CAPACITR, &g_branch.DEFRDBR, &g_branch.SWITCH})
    a->allocate_cleared(12, 1);
  g_solve.BranchCount.allocate_cleared(1);
  g_nodes.BusCount.allocate_cleared(1);
  g_solve.BranchCount(1) = 12;
  g_nodes.BusCount(1) = 6;
  for (int32 b = 1; b <= 12; ++b) {
    // Node 1 gets branches 1, 4, 7 and 10, node 2 gets 2, 5, 8 and 11, node 3 the rest. IET keeps
    // its cleared 0, the ground end.
    g_branch.IEF(b, 1) = (b - 1) % 3 + 1;
    g_branch.SWITCH(b, 1) = kTrue;
  }
  g_ssmat.GM.allocate_cleared(6, 6, 1);
  g_ssmat.SparsityMatrix.allocate_cleared(6, 6, 1);
  g_nodes.STOR.allocate_cleared(400);
  g_stor.STORF.allocate_cleared(100);
  g_stor.RTCF.allocate_cleared(200);
  g_stor.RTCI.allocate_cleared(10);
  g_stor.RTCL.allocate_cleared(10);
  g_map.NumSubsystems = 1;
  g_netctl.HarmCount = 0;
  g_run = RunControl{};
  g_run.DELT = 50e-6;
}

void voltages(f64 t) {
  // The peak is the square root of 2/3, the phase peak for a line-to-line value of 1 rms. At t = 0
  // nodes 1 to 3 hold 0, -0.707 and 0.707; nodes 4 to 6 stay at zero.
  for (int32 k = 0; k < 3; ++k)
    g_nodes.NodeVoltage(k + 1, 1) = 0.816496580927726 * std::sin(kWb * t - k * 2.094395102393195);
}

void pointers() {
  // Rewinds the storage pointers before a machine call, so that each step finds the state the step
  // before it left in the same slots.
  g_ptrs.NEXC = 0;
  g_ptrs.NSTORF = g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
}

// Prepares step k outside the data pass. TIME has to be set before voltages uses it; k = 1 gives
// 50 us.
void later_step(int32 k) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = g_run.FirstStep = false;
  voltages(g_run.TIME);
  pointers();
}

void BM_Inducmc(benchmark::State& state) {
  allocate();
  {
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // OPENFILE.
    std::ofstream("bench_inducmc.dta") << " 0.02 0.05 0.1 0 0\n 3.0 0.1 0.1 0.15 0 0 0.04 0 0 0 0 0\n"
                                          " 1.0 1.0 314.1592653589793\n 0.5 0.0 1.0\n"
                                          " 0 0 1 1 2 1.8 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                          " 0 0 1 1 2 1.8 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  set_key(g_datafile.DataFileName, "bench_inducmc.dta");
  OPENFILE();
  // This untimed call reads the data; later_step clears the flag, which is why the file can be
  // removed before the loop.
  g_run.ReadDataPass = true;
  pointers();
  INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, 0.97, 1, 0.0, 1);
  CLOSEFILE();
  std::remove("bench_inducmc.dta");
  int32 k = 1;
  for (auto _ : state) {
    later_step(k++);
    // Clears the previous step's Norton values so that they cannot build up over the iterations;
    // the two fills are part of the measured time.
    g_nodes.NortonG.fill(0.0);
    g_nodes.NortonI.fill(0.0);
    INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, 0.97, 1, 0.0, 1);
    benchmark::DoNotOptimize(g_nodes.NortonI(1, 1));
  }
}
BENCHMARK(BM_Inducmc);

void BM_ImcStepLL(benchmark::State& state) {
  allocate();
  const f64 R[5] = {0.02, 0.05, 0.1, 0, 0};
  const f64 X[12] = {3.0, 0.1, 0.1, 0.15, 0, 0, 0.04, 0, 0, 0, 0, 0};
  // The points (0, 0), (1, 1) and (2, 1.8) match the last two rows of the INDUCMC data file, where
  // x and y alternate.
  const f64 cx[10] = {0, 1, 2, -1, 0, 0, 0, 0, 0, 0}, cy[10] = {0, 1, 1.8, 0, 0, 0, 0, 0, 0, 0};
  pointers();
  IMC_SETUP_LL(1, 1.0, 1.0, kWb, 0.5, 0.0, 1.0, 20.0, 10.0, R, X, cx, cy, cx, cy);
  g_run.ReadDataPass = true;
  // Set-up and step have to start from the same slots, so the pointers go back between them.
  pointers();
  IMC_STEP_LL(1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0.97, 1, 0.0);
  int32 k = 1;
  for (auto _ : state) {
    later_step(k++);
    IMC_STEP_LL(1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0.97, 1, 0.0);
    benchmark::DoNotOptimize(g_branch.CCBR(1, 1));
  }
}
BENCHMARK(BM_ImcStepLL);

void BM_PmStep(benchmark::State& state) {
  allocate();
  pointers();
  PM_SETUP(1.0, 1.0, 50.0, 1.0, 0.6, 1.1, 0.7, 0.1, 0.01, 0.05, 0.05, 1.0, 20.0, 100.0, 10.0);
  g_run.ReadDataPass = true;
  pointers();
  f64 Te = 0.0;
  // The untimed first call, made with ReadDataPass set; the loop then continues from step 1.
  PM_STEP(1, 1, 2, 3, 4, 5, 6, 1.0, Te);
  int32 k = 1;
  for (auto _ : state) {
    later_step(k++);
    PM_STEP(1, 1, 2, 3, 4, 5, 6, 1.0, Te);
    benchmark::DoNotOptimize(Te);
  }
}
BENCHMARK(BM_PmStep);

}  // namespace
