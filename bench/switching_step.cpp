// The sub-step loop of the per-step solution on a switching network.
//
// Ladder of N nodes of ladder.hpp (a 1 kV source behind 1 ohm
// at node 1, series R-L sections of 0.1 ohm and 1 mH, 1 uF plus 1 kohm from
// every node to ground, 50 us step) with a switch of 10 ohm ON and 1 Mohm OFF
// from one node to ground. Interpolation and chatter removal are on.
//
// quiet:     no switching: one sub-step per step.
// armed:     a switch at every node, each with a current test that never
//            fires: one sub-step per step, every switch tested in it.
// ideal:     ten closed ideal switches (ON resistance 0) from ladder nodes to
//            loads of their own, each with a current test that never fires:
//            the ideal-branch currents are formed in every sub-step.
// switching: a timed test switches the switch at 0.3 of every step (closing
//            and opening in turn): regular solution to 0.3, SWITCHBR, rebuild
//            and triangularisation from the switch's node, re-solution at 0.3,
//            history update, half step to 0.8, last sub-step to the end.
#include <benchmark/benchmark.h>

#include "ladder.hpp"

namespace korva::test {
namespace {

int32 build_switched_ladder(int32 n, int32 switch_node, bool sparse) {
  net_allocate(n, 1, 4 * n + 3, 4 * n + 10);
  add_ladder(n);
  const int32 sw = add_branch(1, switch_node, 0, true);
  g_solve.SsInterpolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = kTrue;
  SWBR_INIT(1, sw, 10.0, 1e6, 0.0, 0.0, "BENCH");
  start_solution(sparse);
  run_step(0);
  for (int32 k = 1; k <= 3; ++k) run_step(k);
  return sw;
}

void BM_SubSteps(benchmark::State& state, bool sparse, bool switching, bool at_start) {
  const auto n = static_cast<int32>(state.range(0));
  const int32 sw = build_switched_ladder(n, at_start ? 1 : n, sparse);
  int32 k = 4;
  for (auto _ : state) {
    if (switching) {
      g_solve.IORV(sw, 1) = 8;
      branch_kinds_may_change(1);
      g_branch.SwThreshold(sw, 1) = (k - 1 + 0.3) * g_run.DELT;
    }
    run_step(k++);
    benchmark::DoNotOptimize(g_nodes.NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A switch from every node to ground with an armed current test (threshold
// far above any current): the cost of testing N switches in every sub-step.
void BM_Armed(benchmark::State& state, bool sparse) {
  const auto n = static_cast<int32>(state.range(0));
  build_switched_ladder(n, n, sparse);
  for (int32 k = 1; k < n; ++k) {
    const int32 br = add_branch(1, k, 0, true);
    SWBR_INIT(1, br, 10.0, 1e6, 0.0, 0.0, "BENCH");
  }
  for (int32 i = 1; i <= g_branch.SwitchCount(1); ++i) SWBR_OPEN(1, g_branch.SwitchList(i, 1), 13, 1e9);
  int32 k = 4;
  for (auto _ : state) {
    run_step(k++);
    benchmark::DoNotOptimize(g_nodes.NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_IdealArmed(benchmark::State& state, bool sparse) {
  const auto n = static_cast<int32>(state.range(0));
  constexpr int32 kIdeal = 10;
  net_allocate(n + kIdeal, 1, 3 * n + 2 + 2 * kIdeal, 4 * n + 10 + 4 * kIdeal);
  add_ladder(n);
  for (int32 j = 1; j <= kIdeal; ++j) {
    const int32 load = n + j;
    BR_RLC_SET(add_branch(1, load, 0), 1, true, false, false, 1000.0, 0, 0);
    const int32 sw = add_branch(1, (j * n) / kIdeal, load, true);
    SWBR_INIT(1, sw, 0.0, 1e6, 0.0, 0.0, "BENCH");
    SWBR_CLOSE(1, sw, -13, -1e9);
  }
  g_solve.SsInterpolate(1) = kTrue;
  g_solve.SsRemoveChatter(1) = kTrue;
  start_solution(sparse);
  for (int32 k = 0; k <= 3; ++k) run_step(k);
  int32 k = 4;
  for (auto _ : state) {
    run_step(k++);
    benchmark::DoNotOptimize(g_nodes.NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_SubSteps, dense_quiet, false, false, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubSteps, dense_switch_last_node, false, true, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubSteps, dense_switch_node1, false, true, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubSteps, sparse_quiet, true, false, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubSteps, sparse_switch_last_node, true, true, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubSteps, sparse_switch_node1, true, true, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Armed, dense, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Armed, sparse, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IdealArmed, dense, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IdealArmed, sparse, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korva::test
