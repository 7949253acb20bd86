// The transformer test case: module code that sets up the transformers of
// its map file with the classical entries at time zero, drives a
// three-phase source on branches 1, 2 and 3 of subsystem 1 and, in the tap
// scenario, calls the tap changer for winding 1 of transformers 1 to 3 in
// every step.
//
// The case storage STOF (given by the map file, kept by snapshots, read in
// every step) selects what it does:
//   STOF(1) scenario: 1 three ideal two-winding units, 2 the same with tap
//           changers, 3 three coupled-form units, 4 one symmetric
//           three-winding coupled branch (table kind 2)
//   STOF(2) peak phase voltage of the source, kV; STOF(3) its phase, rad
//   STOF(4) requested tap; STOF(5) time from which it is requested, s
//   STOF(6..9) Rs, Ls, Rm, Lm of the symmetric branch (ohm, henry)
//   5 the saturable model TSAT21 on phase a's winding, node 1 to ground
//     (1.4 MVA, 33 kV, XAIR 0.2, knee STOF(6), 50 Hz, no decay, 0.4 %,
//     enabled), 6 its two-call form on the deferred branches 4, 5, 6
//     (the same rating, knee 1.25, TSAT 0) with the voltage factor STOF(4)
//     from STOF(5) on, 7 a single-phase UMEC core (UMEC_TF_2WDG, 1 MVA,
//     10 kV / 1 kV, 0.1 pu, 1 %, unit core ratios, the raw B-H curve below)
//     whose saturation compensation TRF_RAMP_STOR ramps on from STOF(5),
//     its branch fluxes copied to STOR by TRF_FLUX_OUT
// The units' nameplate: 1 MVA, 50 Hz, leakage 0.1 pu, no copper loss,
// 10 kV / 1 kV, magnetising current 1 %.
//
// Output channels: 1-7 the node voltages 1..7 of subsystem 1 (0 beyond its
// nodes), 8-13 the winding currents of the transformers in order (1, 1),
// (2, 1), (1, 2), ... (0 beyond them), 14-16 the source voltages of branches
// 1-3, 17-19 TrfHistVMat(1, 1, trf) of transformers 1-3 (0 beyond them);
// with 51 channels also 20-43 STOR(base + 1..24) of the saturation
// scenarios (base: NEXC at their first call), 44 UmecCompCur(1, 1), 45
// TrfRampFactor(1), 46-51 the currents of branches 1-6 (0 beyond them).
#include "components/voltage_sources.hpp"
#include "input/map_state.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"
#include "transformers/saturable.hpp"
#include "transformers/transformers.hpp"

namespace {

using namespace korva;

constexpr f64 kS = 1.0, kF = 50.0, kX = 0.1, kV1 = 10.0, kV2 = 1.0, kIm = 1.0;

// The case storage of the one module: STOF(1..9), taken at NSTOF and
// advanced past in every dynamics pass.
constexpr int32 kStofSlots = 9;

void advance_footprint() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

// The raw B-H curve of scenario 7: per-unit flux against percent
// magnetising current (1 % at rated flux, then saturating).
constexpr f64 kRawH[10] = {1, 2, 5, 20, 100, 400, 1000, 0, 0, 0};
constexpr f64 kRawB[10] = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.55, 0, 0, 0};

constexpr f64 kSatS = 1.4, kSatV = 33.0, kSatX = 0.2, kSatIm = 0.004;

// NEXC at the first call of the saturation scenarios in this step.
int32 g_sat_base = 0;

f64 stof(int32 k) { return g_case.STOF(g_ptrs.NSTOF + k); }
int32 scenario() { return static_cast<int32>(stof(1)); }

void case_begin() {
  switch (scenario()) {
    case 1:
    case 2:
      for (int32 t = 1; t <= 3; ++t) TF_2WDG(t, 1, kS, kF, kX, 0.0, kV1, kV2, kIm);
      break;
    case 3:
      for (int32 t = 1; t <= 3; ++t) TF_2WDG(t, 0, kS, kF, kX, 0.0, kV1, kV2, kIm);
      break;
    case 4:
      TF_3WDG_SYM(1, 2, stof(6), stof(7), stof(8), stof(9));
      break;
    case 6:
      TSAT21_INIT(4, 5, 6, 1, kSatS, kSatV, kSatX, 1.25, kF, 0.0, 100.0 * kSatIm, 0.0);
      break;
    case 7:
      for (std::size_t k = 0; k < 10; ++k) {
        g_umecin.UmecInBhH[k] = kRawH[k];
        g_umecin.UmecInBhB[k] = kRawB[k];
      }
      UMEC_TF_2WDG(1, kS, kF, kX, kV1, kV2, kIm, 1.0, 1.0);
      break;
    default: break;
  }
}

void case_dynamics() {
  advance_footprint();
  ESYS1(1, 1, 2, 3, stof(2), 6.283185307179586 * kF, stof(3));
  if (scenario() == 2) {
    const f64 tap = g_run.TIME >= stof(5) ? stof(4) : 1.0;
    for (int32 t = 1; t <= 3; ++t) TRTAP5(t, 1, 1, tap);
  }
  g_sat_base = g_ptrs.NEXC;
  switch (scenario()) {
    case 5:
      TSAT21(1, 0, 0, 0, 0, 0, 1, kSatS, kSatV, kSatX, stof(6), kF, 0.0, kSatIm, 0.0, 1);
      break;
    case 6:
      TSAT21_FLUX(4, 5, 6, 1, g_run.TIME >= stof(5) ? stof(4) : 1.0, 1);
      break;
    case 7:
      TRF_RAMP_STOR(g_run.TIME >= stof(5) ? 1 : 0, 1, kF);
      TRF_FLUX_OUT(1);
      break;
    default: break;
  }
  g_ptrs.NSTOF += kStofSlots;
}

void case_output() {
  advance_footprint();
  RtArray<f64>& pgb = g_nodes.PGB;
  if (!pgb.allocated() || pgb.size() < 19) return;
  for (int32 n = 1; n <= 7; ++n) pgb(n) = n <= g_nodes.BusCount(1) ? g_nodes.NodeVoltage(n, 1) : 0.0;
  int32 k = 8;
  for (int32 t = 1; t <= g_map.NumTransformers; ++t)
    for (int32 w = 1; w <= g_nodes.TrfWindingCount(t) && k <= 13; ++w) pgb(k++) = g_nodes.TrfWindingCur(w, t);
  while (k <= 13) pgb(k++) = 0.0;
  for (int32 b = 1; b <= 3; ++b) pgb(13 + b) = g_branch.EBR(b, 1);
  for (int32 t = 1; t <= 3; ++t) pgb(16 + t) = t <= g_map.NumTransformers ? g_nodes.TrfHistVMat(1, 1, t) : 0.0;
  if (pgb.size() < 51) return;
  const auto nstor = static_cast<int32>(g_nodes.STOR.size());
  for (int32 j = 1; j <= 24; ++j) pgb(19 + j) = g_sat_base + j <= nstor ? g_nodes.STOR(g_sat_base + j) : 0.0;
  const bool umec = g_map.NumTransformers >= 1;
  pgb(44) = umec ? g_xfmr.UmecCompCur(1, 1) : 0.0;
  pgb(45) = umec ? g_xfmr.TrfRampFactor(1) : 0.0;
  for (int32 b = 1; b <= 6; ++b) pgb(45 + b) = b <= g_solve.BranchCount(1) ? g_branch.CBR(b, 1) : 0.0;
}

void nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{case_dynamics, case_output, case_begin, nothing});
}
