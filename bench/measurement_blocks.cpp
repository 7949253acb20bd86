// The measurement blocks of the plant's case, one instance per iteration,
// each iteration one time step of 50 us:
//   ON_LINE_FFT with N = 7 at 50 Hz (16 samples a period, a transform every
//   25 steps), filter on, as the symmetrical-component modules call it;
//   ON_LINE_FFT with N = 511 at 10 Hz (1024 samples a period, a transform
//   of 1024 points about every second step), filter on;
//   RMS3PH_VLL with one sample per step, M = 400;
//   PLL3PH on a balanced set.
// The counters give the cost per call and, for the scanner, per transform.
#include <benchmark/benchmark.h>

#include <cmath>

#include "controls/freq_scanner.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

constexpr f64 kW = 314.1592653589793;

void allocate_pools() {
  g_nodes.STOR.allocate_cleared(4 * 1023 + 100);
  g_stor.STORF.allocate_cleared(500);
  g_stor.STORI.allocate_cleared(16);
  g_stor.STORL.allocate_cleared(4);
  g_stor.RTCF.allocate_cleared(4);
  g_stor.RTCI.allocate_cleared(4);
  g_stor.RTCL.allocate_cleared(4);
  g_nodes.NodeVoltage.allocate_cleared(3, 1);
}

void at_step(int32 k) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = g_run.FirstStep = k == 0;
  g_ptrs = StoragePointers{};
}

void scanner(benchmark::State& state, int32 N, f64 f0) {
  g_run.DELT = 50e-6;
  allocate_pools();
  f64 amp[1023], ph[1023], dc = 0;
  int32 slot = 0, k = 0;
  long transforms = 0;
  for (auto _ : state) {
    at_step(k);
    const f64 x = std::cos(6.283185307179586 * f0 * g_run.TIME) + 0.2 * std::cos(18.84955592153876 * f0 * g_run.TIME);
    ON_LINE_FFT(0, 0, N, 1, f0, f0, x, slot, amp, ph, dc);
    if (slot != 0) ++transforms;
    benchmark::DoNotOptimize(amp[0]);
    ++k;
  }
  g_run.ReadDataPass = g_run.FirstStep = false;
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["transforms_per_s"] = benchmark::Counter(static_cast<double>(transforms), benchmark::Counter::kIsRate);
}

void BM_OnLineFft_N7(benchmark::State& state) { scanner(state, 7, 50.0); }
BENCHMARK(BM_OnLineFft_N7);

void BM_OnLineFft_N511(benchmark::State& state) { scanner(state, 511, 10.0); }
BENCHMARK(BM_OnLineFft_N511);

void BM_Rms3phVll_M400(benchmark::State& state) {
  g_run.DELT = 50e-6;
  allocate_pools();
  int32 k = 0;
  f64 y = 0;
  for (auto _ : state) {
    at_step(k);
    const f64 a = kW * g_run.TIME;
    g_nodes.NodeVoltage(1, 1) = std::cos(a);
    g_nodes.NodeVoltage(2, 1) = std::cos(a - 2.0943951023931953);
    g_nodes.NodeVoltage(3, 1) = std::cos(a + 2.0943951023931953);
    RMS3PH_VLL(512, 1, 1, 2, 3, 50.0, 1.0, 0.0, y);
    benchmark::DoNotOptimize(y);
    ++k;
  }
  g_run.ReadDataPass = g_run.FirstStep = false;
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Rms3phVll_M400);

void BM_Pll3ph(benchmark::State& state) {
  g_run.DELT = 50e-6;
  allocate_pools();
  int32 k = 0;
  f64 out = 0;
  for (auto _ : state) {
    at_step(k);
    const f64 a = kW * g_run.TIME + 0.3;
    PLL3PH(1, 0, std::cos(a), std::cos(a - 2.0943951023931953), std::cos(a + 2.0943951023931953), 0.01, 50.0, out);
    benchmark::DoNotOptimize(out);
    ++k;
  }
  g_run.ReadDataPass = g_run.FirstStep = false;
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pll3ph);

}  // namespace
