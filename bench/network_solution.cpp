// Per-step network solution and matrix rebuild, dense elimination and sparse
// LU, 50 us time step, on the networks of networks.hpp: ladders of N nodes and
// a meshed grid. Every per-step figure is also given as a ratio to the floor
// (networks.hpp) on the same network: x_floor to KLU with its own ordering,
// x_floor_nat to KLU in the node order as given (the order the dense
// elimination works in). The per-step figures and the floor are CPU times of
// the thread; the floor is timed right after each figure, in the same minute,
// and the one-minute load average of the machine is given beside the figures
// (load_1min).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ladder.hpp"

namespace korva::test {
namespace {

constexpr f64 kDelt = 50e-6;

NetList network(int32 id, bool split = false) {
  // 1..99999: a ladder of that many nodes (split: of that many sections with R
  // and L as branches of their own); negative: a square grid of -id x -id.
  if (split) return split_ladder_net(id);
  return id > 0 ? ladder_net(id) : grid_net(-id, -id);
}

// The machine's load average over the last minute, beside every figure.
void load_counter(benchmark::State& state) {
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
}

void BM_Floor(benchmark::State& state, bool natural, bool split = false) {
  const NetList net = network(static_cast<int32>(state.range(0)), split);
  Floor fl(net, kDelt, natural);
  if (!fl.ok()) {
    state.SkipWithError("KLU factorisation failed");
    return;
  }
  for (int k = 0; k < 100; ++k) fl.step();
  for (auto _ : state) {
    fl.step();
    benchmark::DoNotOptimize(fl.voltage(net.nodes));
  }
  load_counter(state);
  state.SetLabel(net.name);
}

void ratio_counters(benchmark::State& state, const NetList& net, f64 us) {
  state.counters["us_per_step"] = us;
  state.counters["x_floor"] = us / floor_us(net, kDelt, false);
  state.counters["x_floor_nat"] = us / floor_us(net, kDelt, true);
  load_counter(state);
  state.SetLabel(net.name);
}

// One time step without changes: history update, injections, substitution,
// values at the end of the step.
void BM_Step(benchmark::State& state, bool sparse, bool split = false) {
  const NetList net = network(static_cast<int32>(state.range(0)), split);
  build_net(net, sparse);
  start_solution(sparse);
  run_step(0);
  int32 k = 1;
  for (; k <= 100; ++k) run_step(k);
  const f64 t0 = thread_cpu_s();
  for (auto _ : state) {
    run_step(k++);
    benchmark::DoNotOptimize(g_nodes.NodeVoltage(net.nodes, 1));
  }
  const f64 el = thread_cpu_s() - t0;
  ratio_counters(state, net, el * 1e6 / static_cast<f64>(state.iterations()));
}

// The node-voltage solution of the step alone (SLVNEW on the factors of the
// last step, nothing rebuilt), beside the whole step: how much of a step's
// difference between the two methods is the substitution. A sparse
// subsystem's figure has KLU's own solution with the same factors beside it
// (klu_solve_us), whose results the per-step solution gives bit for bit.
void BM_Solve(benchmark::State& state, bool sparse, bool split = false) {
  const NetList net = network(static_cast<int32>(state.range(0)), split);
  build_net(net, sparse);
  start_solution(sparse);
  run_step(0);
  for (int32 k = 1; k <= 100; ++k) run_step(k);
  const f64 t0 = thread_cpu_s();
  for (auto _ : state) {
    SLVNEW(1, 1.0, false, false, false);
    benchmark::DoNotOptimize(g_solvec.SolVoltage(1));
  }
  const f64 el = thread_cpu_s() - t0;
  state.counters["us_per_solve"] = el * 1e6 / static_cast<f64>(state.iterations());
  if (sparse) {
    std::vector<f64> x(static_cast<std::size_t>(net.nodes));
    const int64_t reps = state.iterations();
    const f64 t1 = thread_cpu_s();
    for (int64_t r = 0; r < reps; ++r) {
      std::copy(g_nodes.RhsCurrent.data(), g_nodes.RhsCurrent.data() + net.nodes, x.begin());
      sparse_klu_solve(1, net.nodes, x.data());
    }
    state.counters["klu_solve_us"] = (thread_cpu_s() - t1) * 1e6 / static_cast<f64>(reps);
  }
  load_counter(state);
  state.SetLabel(net.name);
}

// A step in which a Norton conductance at the given share of the network
// toggles: rebuild and triangularisation from that node, then the solution.
void BM_Rebuild(benchmark::State& state, bool sparse, int32 percent) {
  const NetList net = network(static_cast<int32>(state.range(0)));
  const int32 n = net.nodes;
  const int32 node = n * percent / 100 < 1 ? 1 : n * percent / 100;
  build_net(net, sparse);
  start_solution(sparse);
  run_step(0);
  g_nodes.NortonFlag(node, 1) = kTrue;
  g_solve.NortonBusList(++g_solve.NortonBusCount(1), 1) = node;
  int32 k = 1;
  for (auto _ : state) {
    g_nodes.NortonG(node, 1) = (k & 1) != 0 ? 1e-3 : 0.0;
    run_step(k++);
    benchmark::DoNotOptimize(g_nodes.NodeVoltage(n, 1));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  load_counter(state);
  if (sparse) {
    // Full numeric factorisations and refactorisations in the kept pivot order.
    state.counters["factors"] = sparse_factor_count(1);
    state.counters["refactors"] = sparse_refactor_count(1);
  }
  state.SetLabel(net.name);
}

#define KORVA_NETWORKS ->Arg(1000)->Arg(10000)->Arg(-100)->Unit(benchmark::kMicrosecond)
BENCHMARK_CAPTURE(BM_Floor, klu, false) KORVA_NETWORKS;
BENCHMARK_CAPTURE(BM_Floor, klu_natural, true) KORVA_NETWORKS;
BENCHMARK_CAPTURE(BM_Step, dense, false)->Arg(10)->Arg(100) KORVA_NETWORKS;
BENCHMARK_CAPTURE(BM_Step, sparse, true)->Arg(10)->Arg(100) KORVA_NETWORKS;
#undef KORVA_NETWORKS
// The ladder of 1000 sections with R and L apart (2001 nodes, 3002 branches).
BENCHMARK_CAPTURE(BM_Floor, klu_split, false, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, dense_split, false, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, sparse_split, true, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Solve, dense_split, false, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Solve, sparse_split, true, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
#define KORVA_LADDERS ->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)
BENCHMARK_CAPTURE(BM_Rebuild, dense_full, false, 0) KORVA_LADDERS;
BENCHMARK_CAPTURE(BM_Rebuild, dense_last_tenth, false, 90) KORVA_LADDERS;
BENCHMARK_CAPTURE(BM_Rebuild, sparse_full, true, 0) KORVA_LADDERS;
BENCHMARK_CAPTURE(BM_Rebuild, sparse_last_tenth, true, 90) KORVA_LADDERS;
#undef KORVA_LADDERS
BENCHMARK_CAPTURE(BM_Rebuild, sparse_full, true, 0)->Arg(-100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rebuild, sparse_last_tenth, true, 90)->Arg(-100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korva::test
