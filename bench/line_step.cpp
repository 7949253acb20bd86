// The line step: TLINE_STEP and TLINE_ENDSTEP of 10, 100 and 1,000
// three-conductor lossy Bergeron lines between two subsystems, travel times
// of 10 to 16 steps plus a fraction, 50 us time step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "input/map_state.hpp"
#include "lines/lines.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

constexpr int32 kCond = 3;

int32 delay_of(int32 l) { return 10 + l % 7; }

// nl lines, line l from nodes 3(l-1)+1..3l of subsystem 1 to the same nodes
// of subsystem 2.
void build(int32 nl) {
  FREE_ALL();
  g_dims = Dimensions{};
  g_linecount = LineCableCounters{};
  g_linplan = LineStepPlan{};
  auto& u = g_dims.NDUSED;
  int32 waves = 0;
  for (int32 l = 1; l <= nl; ++l) waves += kCond * delay_of(l);
  u[1] = kCond * nl;
  u[2] = 2;
  u[5] = kCond;
  u[6] = nl;
  u[14] = 4;
  u[20] = 4;
  u[31] = waves;
  u[32] = kCond * kCond * nl;
  u[36] = kCond * nl;
  u[58] = nl;
  int32 st = 0;
  ALLOC_DIMS(st);
  g_map.NumSubsystems = 2;
  g_nodes.BusCount(1) = u[1];
  g_nodes.BusCount(2) = u[1];
  g_run = RunControl{};
  g_run.DELT = 50e-6;

  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  // The orthonormal default matrix of three conductors (columns: modes).
  const f64 a = 1.0 / std::sqrt(3.0), b = 1.0 / std::sqrt(6.0), d = 1.0 / std::sqrt(2.0);
  const f64 M[3][3] = {{a, 2 * b, 0.0}, {a, -b, d}, {a, -b, -d}};
  for (int32 l = 1; l <= nl; ++l) {
    g.ModalCondCount(l) = kCond;
    g.ModalSendSS(l) = 1;
    g.ModalRecvSS(l) = 2;
    g.LineInfLength(l) = 0;
    g.BergFilterCoef(l) = 0.3;
    g.BergEndFilterCoef(1, l) = 0.9;
    g.BergEndFilterCoef(2, l) = 1.0;
    g.LineTable(l, 1) = 0;
    g.LineTable(l, 2) = l;
    g.LineTable(l, 3) = c.ModeFill;
    g.LineTable(l, 4) = 0;
    g.LineTable(l, 5) = kCond;
    for (int32 f = 6; f <= 12; f += 2) {
      g.LineTable(l, f) = 1;
      g.LineTable(l, f + 1) = 0;
    }
    for (int32 r = 1; r <= kCond; ++r)
      for (int32 m = 1; m <= kCond; ++m) g.TiConst(c.TiFill + (r - 1) * kCond + m) = M[r - 1][m - 1];
    for (int32 m = 1; m <= kCond; ++m) {
      const int32 q = c.ModeFill + m;
      const f64 zc = 300.0 + 50.0 * m, q1 = 5.0, q2 = 8.0;
      g.CondSendNode(q) = kCond * (l - 1) + m;
      g.CondRecvNode(q) = kCond * (l - 1) + m;
      g.ModeDelaySteps(q) = delay_of(l);
      g.ModeDelayFrac(q) = 0.25;
      g.ModeBufPos(q) = 1;
      g.ModeCondEq(q) = 1.0 / (zc + q1);
      const f64 h1 = (zc - q1) / (zc + q1), h2 = (zc - q2) / (zc + q2);
      g.BergLossFactors1(q, 1) = (1 + h1) / 2;
      g.BergLossFactors1(q, 2) = (1 - h1) / 2;
      g.BergLossFactors2(q, 1) = (1 + h2) / 2;
      g.BergLossFactors2(q, 2) = (1 - h2) / 2;
      for (int32 r = 1; r <= kCond; ++r)
        for (int32 k = 1; k <= kCond; ++k)
          g.LineTermG(r, k, l) += M[r - 1][m - 1] * g.ModeCondEq(q) * M[k - 1][m - 1];
    }
    c.ModeFill += kCond;
    c.TiFill += kCond * kCond;
    c.TravWaveFill += kCond * delay_of(l);
  }
  c.ModalLineCount = nl;
  c.TotalLineCount = nl;
  for (int32 k = 1; k <= u[1]; ++k) {
    g_nodes.NodeVoltage(k, 1) = std::sin(0.1 * k);
    g_nodes.NodeVoltage(k, 2) = std::cos(0.07 * k);
  }
}

void BM_BergeronLineStep(benchmark::State& state) {
  const auto nl = static_cast<int32>(state.range(0));
  build(nl);
  g_run.FirstStep = true;
  TLINE_STEP();
  g_run.FirstStep = false;
  f64 t = 0.0;
  for (auto _ : state) {
    // The end voltages move a little every step, as a solution would.
    t += 1e-3;
    g_nodes.NodeVoltage(1, 1) = std::sin(t);
    TLINE_STEP();
    TLINE_ENDSTEP();
    benchmark::DoNotOptimize(g_nodes.NodeLineCur(1, 2));
    benchmark::DoNotOptimize(g_nodes.LineEndCurrent(1, 1, 1));
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * nl, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BergeronLineStep)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace korva
