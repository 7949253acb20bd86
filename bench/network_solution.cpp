// Per-step network solution and matrix rebuild on ladder networks of N nodes
// (ladder.hpp), dense elimination and sparse LU, 50 us time step.
#include <benchmark/benchmark.h>

#include "ladder.hpp"

namespace korva::test {
namespace {

void build_ladder(int32 n, bool sparse) {
  net_allocate(n, 1, 3 * n + 2, 4 * n + 10);
  add_ladder(n);
  start_solution(sparse);
  run_step(0);
}

// One time step without changes: history update, injections, substitution,
// values at the end of the step.
void BM_Step(benchmark::State& state, bool sparse) {
  const auto n = static_cast<int32>(state.range(0));
  build_ladder(n, sparse);
  int32 k = 1;
  for (auto _ : state) {
    run_step(k++);
    benchmark::DoNotOptimize(NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A step in which a Norton conductance at the given share of the ladder
// toggles: rebuild and triangularisation from that node, then the solution.
void BM_Rebuild(benchmark::State& state, bool sparse, int32 percent) {
  const auto n = static_cast<int32>(state.range(0));
  const int32 node = n * percent / 100 < 1 ? 1 : n * percent / 100;
  build_ladder(n, sparse);
  NortonFlag(node, 1) = kTrue;
  NortonBusList(++NortonBusCount(1), 1) = node;
  int32 k = 1;
  for (auto _ : state) {
    NortonG(node, 1) = (k & 1) != 0 ? 1e-3 : 0.0;
    run_step(k++);
    benchmark::DoNotOptimize(NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Step, dense, false)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, sparse, true)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rebuild, dense_full, false, 0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rebuild, dense_last_tenth, false, 90)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rebuild, sparse_full, true, 0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rebuild, sparse_last_tenth, true, 90)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korva::test
