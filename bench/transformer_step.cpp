// The transformer step: DSMDYN of one subsystem with 1, 10 and 100
// three-winding transformers, and TRF_WSOLVE of a saturated five-limb UMEC
// core (six windings, 19 magnetic branches) with its compensation currents
// formed, 50 us time step; and one call of the saturable models TSAT21
// (three phases) and TSAT_MG_FLUX (the iterative magnetisation law on three
// phases) driven by a sine of 1.3 times rated voltage into saturation.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "input/map_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "network/net_state.hpp"
#include "transformers/saturable.hpp"
#include "transformers/transformers.hpp"

namespace korva {
namespace {

// Allocates what the step reads for ntr transformers of nw windings in one
// subsystem of nodes nodes.
void allocate(int32 nodes, int32 nw, int32 ntr) {
  g_dims = Dimensions{};
  g_dims.ND[1] = nodes;
  g_dims.ND[2] = 1;
  g_dims.ND[3] = nw;
  g_dims.ND[4] = ntr;
  NodeGroup& n = g_nodes;
  XfmrGroup& x = g_xfmr;
  for (RtArray<f64>* a : {&n.NodeVoltage, &n.NodeHistCur, &n.NodeHistCurPrev}) a->allocate_cleared(nodes, 1);
  for (RtArray<int32>* a : {&n.BusCount, &n.SsTrfCount}) a->allocate_cleared(1);
  for (RtArray<int32>* a : {&n.TrfWindingCount, &n.TrfModel, &n.TrfSubsys, &x.UmecSaturation, &x.UmecCoreSpare,
                            &x.UmecBranchCount, &x.UmecCoreType, &x.UmecRebuild})
    a->allocate_cleared(ntr);
  for (RtArray<int32>* a : {&n.TrfNodeFrom, &n.TrfNodeTo}) a->allocate_cleared(nw, ntr);
  for (RtArray<f64>* a : {&n.TrfWindingCur, &n.TrfHistCur, &n.TrfHistCurPrev, &x.UmecTurns, &x.UmecLeakPerm,
                          &x.UmecCompCur, &x.UmecCompCurPrev, &x.UmecWindingVoltPrev, &x.UmecWindingVoltStart})
    a->allocate_cleared(nw, ntr);
  for (RtArray<f64>* a : {&n.TrfHistIMat, &n.TrfHistVMat}) a->allocate_cleared(nw, nw, ntr);
  for (RtArray<f64>* a : {&x.UmecLimbArea, &x.UmecLimbLength, &x.UmecYokeArea, &x.UmecYokeLength, &x.UmecOuterArea,
                          &x.UmecOuterLength, &x.UmecMu, &x.UmecAirPerm, &x.TrfRampFactor})
    a->allocate_cleared(ntr);
  for (RtArray<f64>* a : {&x.UmecBranchFlux, &x.UmecBranchFluxPrev}) a->allocate_cleared(kUmecOrder, ntr);
  x.UmecSegment.allocate_cleared(kUmecOrder, ntr);
  for (RtArray<f64>* a : {&x.UmecBhH, &x.UmecBhB}) a->allocate_cleared(kBhPoints, ntr);
  for (RtArray<f64>* a : {&g_taps.TrfWorkVolt, &g_taps.TrfWorkCur}) a->allocate_cleared(nw);
  g_taps.TrfWorkMat.allocate_cleared(nw, nw);
  g_taps.ChatterPending.allocate_cleared(1);
  n.BusCount(1) = nodes;
  g_run = RunControl{};
  g_run.DELT = 50e-6;
}

// ntr classical three-winding transformers, each between its own three node
// pairs, with full companion matrices.
void BM_Dsmdyn(benchmark::State& state) {
  const auto ntr = static_cast<int32>(state.range(0));
  allocate(6 * ntr, 3, ntr);
  NodeGroup& n = g_nodes;
  g_map.NumTransformers = ntr;
  n.SsTrfCount(1) = ntr;
  for (int32 t = 1; t <= ntr; ++t) {
    n.TrfWindingCount(t) = 3;
    n.TrfSubsys(t) = 1;
    for (int32 w = 1; w <= 3; ++w) {
      n.TrfNodeFrom(w, t) = 6 * (t - 1) + 2 * w - 1;
      n.TrfNodeTo(w, t) = w == 3 ? 0 : 6 * (t - 1) + 2 * w;
      n.TrfWindingCur(w, t) = 0.1 * w;
      for (int32 k = 1; k <= 3; ++k) {
        n.TrfHistVMat(w, k, t) = w == k ? 1e-3 : -4e-4;
        n.TrfHistIMat(w, k, t) = w == k ? 0.99 : 0.002;
      }
    }
  }
  for (int32 k = 1; k <= 6 * ntr; ++k) n.NodeVoltage(k, 1) = 0.01 * k;
  for (auto _ : state) {
    DSMDYN(1);
    benchmark::DoNotOptimize(n.NodeHistCur(1, 1));
  }
  state.counters["transformers_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * ntr, benchmark::Counter::kIsRate);
}

// A five-limb core with saturation and compensation on, its limb of phase 1
// driven onto the second B-H segment.
void BM_WsolveFiveLimbSaturated(benchmark::State& state) {
  allocate(12, 6, 1);
  NodeGroup& n = g_nodes;
  XfmrGroup& x = g_xfmr;
  g_map.NumTransformers = 1;
  n.SsTrfCount(1) = 1;
  n.TrfWindingCount(1) = 6;
  n.TrfModel(1) = 1;
  n.TrfSubsys(1) = -1;
  x.UmecCoreType(1) = 2;
  x.UmecBranchCount(1) = 19;
  x.UmecSaturation(1) = 1;
  x.UmecRebuild(1) = 1;
  x.TrfRampFactor(1) = 1.0;
  x.UmecLimbArea(1) = 0.05;
  x.UmecLimbLength(1) = 2.0;
  x.UmecYokeArea(1) = 0.05;
  x.UmecYokeLength(1) = 1.0;
  x.UmecOuterArea(1) = 0.03;
  x.UmecOuterLength(1) = 2.5;
  x.UmecAirPerm(1) = 1e-8;
  const std::array<f64, 5> H = {10, 20, 50, 200, 1000}, B = {1.0, 1.5, 1.7, 1.85, 2.0};
  for (int32 k = 1; k <= 5; ++k) {
    x.UmecBhH(k, 1) = H[static_cast<std::size_t>(k - 1)];
    x.UmecBhB(k, 1) = B[static_cast<std::size_t>(k - 1)];
  }
  x.UmecMu(1) = B[0] / H[0];
  for (int32 w = 1; w <= 6; ++w) {
    x.UmecTurns(w, 1) = (w % 2 == 1) ? 500.0 : 50.0;
    x.UmecLeakPerm(w, 1) = 1e-7;
    n.TrfNodeFrom(w, 1) = w;
    n.TrfNodeTo(w, 1) = 0;
    n.TrfWindingCur(w, 1) = 0.01 * w;
  }
  int32 flag = 0;
  TRF_WSETUP(1, g_taps.TrfWorkMat, flag);
  for (int32 j = 1; j <= 6; ++j)
    for (int32 i = 1; i <= 6; ++i) n.TrfHistVMat(i, j, 1) = 0.5 * g_run.DELT * g_taps.TrfWorkMat(i, j);
  for (int32 k = 1; k <= 6; ++k) n.NodeVoltage(k, 1) = (k % 2 == 1) ? 10.0 : 1.0;
  // Limb 1 at B = 1.6 (flux on the 1000 x scale: 1000 B A).
  const f64 start = 1000.0 * 1.6 * 0.05;
  for (auto _ : state) {
    x.UmecBranchFlux(1, 1) = start;
    x.UmecWindingVoltPrev(1, 1) = 10.0;
    TRF_WSOLVE(1, 1);
    benchmark::DoNotOptimize(x.UmecCompCur(1, 1));
  }
  if (x.UmecSegment(1, 1) != 1 || x.UmecCompCur(1, 1) == 0.0) state.SkipWithError("the core did not saturate");
}

// One period of the driving voltage, 400 steps of 50 us, 1.3 times the
// rated peak of 33 kV.
std::array<f64, 400> sine_table() {
  std::array<f64, 400> v{};
  for (std::size_t k = 0; k < v.size(); ++k)
    v[k] = 1.3 * 1.414213562373095 * 33.0 * std::cos(6.283185307179586 * static_cast<f64>(k) / 400.0);
  return v;
}

void drive(const std::array<f64, 400>& v, std::size_t& k) {
  g_nodes.NodeVoltage(1, 1) = v[k];
  g_nodes.NodeVoltage(2, 1) = v[(k + 133) % 400];
  g_nodes.NodeVoltage(3, 1) = v[(k + 267) % 400];
  k = (k + 1) % 400;
}

// Storage for the saturable models: STOR, RTCF, RTCI, and three branches
// from nodes 1-3 to ground.
void allocate_sat() {
  allocate(3, 2, 3);
  g_map.NumSubsystems = 1;
  g_nodes.STOR.allocate_cleared(100);
  g_nodes.NortonI.allocate_cleared(3, 1);
  g_nodes.NortonFlag.allocate_cleared(3, 1);
  g_nodes.TrfRMat.allocate_cleared(2, 2, 3);
  g_stor.RTCF.allocate_cleared(100);
  g_stor.RTCI.allocate_cleared(10);
  BranchGroup& b = g_branch;
  for (RtArray<int32>* a : {&b.IEF, &b.IET}) a->allocate_cleared(6, 1);
  for (RtArray<f64>* a : {&b.CCBR, &b.GEQ}) a->allocate_cleared(6, 1);
  b.DEFRDBR.allocate_cleared(6, 1);
  g_solve.BranchCount.allocate_cleared(1);
  g_solve.BranchCount(1) = 6;
  for (int32 k = 1; k <= 3; ++k) b.IEF(k, 1) = k;
  g_netctl.HarmCount = 0;
}

void BM_Tsat21(benchmark::State& state) {
  allocate_sat();
  const auto v = sine_table();
  std::size_t k = 0;
  g_run.ReadDataPass = true;
  g_ptrs.NEXC = 0;
  TSAT21(1, 0, 2, 0, 3, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  g_run.ReadDataPass = false;
  for (auto _ : state) {
    drive(v, k);
    g_ptrs.NEXC = 0;
    TSAT21(1, 0, 2, 0, 3, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
    benchmark::DoNotOptimize(g_nodes.NortonI(1, 1));
  }
}

void BM_TsatMgFlux(benchmark::State& state) {
  allocate_sat();
  g_map.NumTransformers = 3;
  for (int32 t = 1; t <= 3; ++t) g_nodes.TrfWindingCount(t) = 2;
  const SatBranches br = {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0}};
  const auto v = sine_table();
  std::size_t k = 0;
  g_run.ReadDataPass = true;
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_MG_INIT(2, 1, br, 1, 1.4, 50.0, 0.1, 0, 0, 0, 0, 0, 33.0, 11.0, 0, 0, 0.0, 0.0, 0.0, 0.1, 50.0, 1.0, 0.0,
               4000.0, 2.0, 1e-4, 0.0, 1.6e6, 1.6, 0.02);
  g_ptrs.NEXC = 0;
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
  TSAT_MG_FLUX(1, 2, 3, br, 1, 1, 1.0, 1);
  g_run.ReadDataPass = false;
  for (auto _ : state) {
    drive(v, k);
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = 1;
    g_ptrs.NRTCI = 1;
    TSAT_MG_FLUX(1, 2, 3, br, 1, 1, 1.0, 1);
    benchmark::DoNotOptimize(g_branch.CCBR(1, 1));
  }
  if (!std::isfinite(g_branch.CCBR(1, 1))) state.SkipWithError("the magnetisation law left a non-finite current");
}

BENCHMARK(BM_Dsmdyn)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WsolveFiveLimbSaturated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tsat21)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TsatMgFlux)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace korva
