// The control blocks of the plant's case mix, 1,000 instances of each per
// step: COMPARATOR, ONOFF_DELAY, INTEG_RESET, REAL_POLE_LR, LIMITER and
// TDELAY (a plain delay of 10 steps), chained as the case modules chain
// them, on a sine input. One iteration is one step of all instances.
// The filter blocks of the case, TFUNC_BLOCK of order 4 and FILTER_BLOCK
// (first-order 100 Hz low-pass), step their stored models (no redesign
// after the first step), 1,000 instances of each per step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "controls/comparators.hpp"
#include "controls/integrators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/timers.hpp"
#include "controls/transfer_function.hpp"
#include "controls/transport_delay.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

constexpr int32 kInstances = 1000;

void allocate_pools() {
  // Per instance: STORF 1 + 2 + 3 + 5 + 11, STORI 1 + 2 + 2, RTC 2/2/1.
  g_nodes.STOR.allocate_cleared(16);
  g_stor.STORF.allocate_cleared(kInstances * 24);
  g_stor.STORI.allocate_cleared(kInstances * 6);
  g_stor.STORL.allocate_cleared(16);
  g_stor.RTCF.allocate_cleared(kInstances * 2 + 1);
  g_stor.RTCI.allocate_cleared(kInstances * 2 + 1);
  g_stor.RTCL.allocate_cleared(kInstances + 1);
}

void step(int32 k) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = g_run.FirstStep = k == 0;
  g_ptrs = StoragePointers{};
  if (k == 0) {
    for (int32 i = 0; i < kInstances; ++i) TDELAY_INIT(0, 100, 0, 10 * g_run.DELT, 0.0);
    g_ptrs = StoragePointers{};
  }
  const f64 no_reset[2] = {0.0, 0.0};
  for (int32 i = 0; i < kInstances; ++i) {
    const f64 x = std::sin(314.159 * g_run.TIME + 0.001 * i);
    f64 edge[2], on[2], delayed;
    COMPARATOR(0, 0, x, 0.2, 1.0, 0.0, 0.0, edge);
    ONOFF_DELAY(0, 0.002, 0.001, edge, on);
    const f64 y = INTEG_RESET(0, 0, 1, 0.0, 0.01, 0.0, 0.0, 1.01, no_reset, on);
    const f64 lag = REAL_POLE_LR(0, 1, 0, 1.0, 0.02, x, 0.0, -1e20, 1e20);
    const f64 lim = LIMITER(-0.5, 0.5, lag + y);
    TDELAY(lim, delayed);
    benchmark::DoNotOptimize(delayed);
  }
}

void BM_CaseMix(benchmark::State& state) {
  g_run.DELT = 50e-6;
  allocate_pools();
  int32 k = 0;
  step(k++);
  for (auto _ : state) step(k++);
  g_run.ReadDataPass = g_run.FirstStep = false;
  state.counters["block_calls_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kInstances * 6, benchmark::Counter::kIsRate);
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaseMix);

void filter_step(int32 k) {
  static constexpr f64 kNum[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
  static constexpr f64 kDen[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
  static constexpr f64 kZero[10] = {};
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = g_run.FirstStep = k == 0;
  g_ptrs = StoragePointers{};
  for (int32 i = 0; i < kInstances; ++i) {
    const f64 x = std::sin(314.159 * g_run.TIME + 0.001 * i);
    f64 y4, y1;
    TFUNC_BLOCK(4, kNum, kDen, kZero, 0, 1.0, x, y4);
    FILTER_BLOCK(1, 100.0, 0.0, 0.0, 1, 1, 0, x, y1);
    benchmark::DoNotOptimize(y4);
    benchmark::DoNotOptimize(y1);
  }
}

void BM_FilterBlocks(benchmark::State& state) {
  g_run.DELT = 50e-6;
  // Per instance: STOR 56 + 25, STORF 26 + 5.
  g_nodes.STOR.allocate_cleared(kInstances * 81);
  g_stor.STORF.allocate_cleared(kInstances * 31);
  int32 k = 0;
  filter_step(k++);
  for (auto _ : state) filter_step(k++);
  g_run.ReadDataPass = g_run.FirstStep = false;
  state.counters["block_calls_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kInstances * 2, benchmark::Counter::kIsRate);
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterBlocks);

}  // namespace
