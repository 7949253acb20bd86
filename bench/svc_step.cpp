// The detailed static VAR compensator's step (SVC_STEP) on a balanced 60 Hz
// set of terminal voltages at 230 kV, with 1 and 4 sub-steps, 50 us time
// step, all stages in and the reactors fired at 90 degrees by the
// synchroniser (so thyristors turn off and passes are repeated in fine
// passes, NPASS 4).
#include <benchmark/benchmark.h>

#include <cmath>

#include "machines/svc.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

// Rebuilds the global state the model works on. The library calls the benchmark function again for
// each argument and while it settles the iteration count, so what is allocated or reset here
// starts afresh on each run.
void allocate() {
  g_dims = Dimensions{};
  BranchGroup& b = g_branch;
  for (RtArray<f64>* a : {&b.GEQ, &b.GEQD, &b.SwGOn, &b.SwGOff, &b.BRANCH_R, &b.BRANCH_C, &b.G2C.in_slot_order(),
                          &b.RCG.in_slot_order(), &b.RSL.in_slot_order(), &b.CCBR})
    a->allocate_cleared(6, 1);
  for (RtArray<logical>* a : {&b.RESISTOR, &b.INDUCTOR, &b.CAPACITR, &b.DEFRDBR}) a->allocate_cleared(6, 1);
  for (RtArray<int32>* a : {&b.IEF, &b.IET}) a->allocate_cleared(6, 1);
  // Branches 1 to 3 run from ground (0) to nodes 1 to 3. Branches 4 to 6 run from those nodes to
  // ground, their IET keeping the cleared 0.
  for (int32 p = 1; p <= 3; ++p) {
    b.IEF(p, 1) = 0;
    b.IET(p, 1) = p;
    b.IEF(p + 3, 1) = p;
  }
  g_nodes.NodeVoltage.allocate_cleared(3, 1);
  g_nodes.STOR.allocate_cleared(300);
  g_stor.RTCF.allocate_cleared(140);
  g_stor.RTCI.allocate_cleared(10);
  g_netctl.HarmCount = 0;
  g_run = RunControl{};
  g_run.DELT = 50e-6;
}

void BM_SvcStep(benchmark::State& state) {
  allocate();
  // The branch numbers must match the layout made in allocate().
  int32 ss = 1, br_a = 1, br_b = 2, br_c = 3, bd_a = 4, bd_b = 5, bd_c = 6;
  f64 S = 100.0, V1 = 230.0, V2 = 20.0, Im1 = 0.5, Im2 = 0.5, Im3 = 0.5, f = 60.0;
  f64 X12 = 0.03, X13 = 0.03, X23 = 0.06, QL = 100.0, QC = 100.0, Q0 = 5.0;
  f64 Rs = 5000.0, Cs = 0.1, Ron = 0.001, Roff = 1.0e6, Rd = 2000.0;
  int32 NCAP = 4, NC0 = 4;
  f64 Kp = 50.0, Ki = 500.0;
  // With DELT at 50 us, an argument of 4 gives sub-steps of 12.5 us.
  int32 NSUB = static_cast<int32>(state.range(0)), NPASS = 4;
  f64 Xac = 0.3, knee = 1.2, G0 = 1.0e-4, tau = 0.02, k = 1.0;
  g_run.ReadDataPass = true;
  g_ptrs.NRTCF = g_ptrs.NRTCI = 1;
  SVC(ss, br_a, br_b, br_c, bd_a, bd_b, bd_c, S, V1, V2, Im1, Im2, Im3, f, X12, X13, X23, QL, QC, Q0, Rs, Cs, Ron,
      Roff, Rd, NCAP, NC0, Kp, Ki, NSUB, NPASS, Xac, knee, G0, tau, k);
  f64 alpha = 1.5707963267948966;
  int32 request = 0, deblock = 1, direction = 0, ordered = 0, mode = 0;
  // 230 kV is line-to-line rms, so the phase-to-ground peak is 230 * sqrt(2/3), about 187.8 kV.
  const f64 w = 6.283185307179586 * 60.0, peak = 230.0 * std::sqrt(2.0 / 3.0);
  int64_t n = 0;
  for (auto _ : state) {
    // Time is formed from the step count, so no rounding builds up over a long run; a 60 Hz cycle
    // is 333.3 steps.
    const f64 t = static_cast<f64>(n) * g_run.DELT;
    for (int32 p = 1; p <= 3; ++p) g_nodes.NodeVoltage(p, 1) = peak * std::cos(w * t - (p - 1) * 2.0943951023931953);
    // The storage pointers go back to their starting values before each call, so every step begins
    // at the same place in the arrays.
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = g_ptrs.NRTCI = 1;
    SVC_STEP(ss, br_a, br_b, br_c, alpha, request, deblock, direction, ordered, mode);
    // The flag is still set during the first SVC_STEP; later iterations run with it cleared.
    g_run.ReadDataPass = false;
    benchmark::DoNotOptimize(g_branch.CCBR(1, 1));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SvcStep)->Arg(1)->Arg(4);

}  // namespace
}  // namespace korva
