// The phase-locked loop test case: the solver with the case's module
// library and a top of its own, the module Buses (two three-phase buses,
// each node driven by an ideal source), that calls DDSRF_PLL_1 (with its
// two DDSRF_PLL_2) in every pass with Vbase 132 and f0 50 Hz
// (tests/cases/case_pll).
//
// The node voltages are k cos(w t + p) with k = 0.81639 Vbase (1 per unit
// of the module); the scenario named by CASE_MODULES_SCENARIO chooses them:
//   f50   bus 1 at 50 Hz, bus 2 at 51 Hz, both balanced, 1 per unit
//   neg   bus 1 at 50 Hz with a negative-sequence part of 0.2 per unit,
//         bus 2 at 60 Hz
//   vb0   as f50 with Vbase 0
// The top's dynamics code writes, after the module's call:
//   1-10   the measurement vector of bus 1, 11-20 that of bus 2
//   21-26  bus 1's loop: DP, QP, DN, QN, the new angle, omega (its record
//          slots 36, 6, 48, 41, 51, 19), 27-32 bus 2's
//   33     the per-unit voltage of phase a of bus 1 (the module's slot 24)
// (in the scenario vb0 channels 21-24, 27-30 and 33 times 1e-100, so that
// the text files hold them)
//   34     the source voltage of node 1 in the step before
// and the module's two channels follow (35 bus 2, 36 bus 1). The first step
// reports its pointers and rows (pointer_report.hpp).
#include <cmath>
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "pointer_report.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kBuses{.name = "Buses", .PGB = 34, .nodes = 6, .subsystems = 1, .branches = {6}};
constexpr f64 kPi = 3.141592653589793;
constexpr int32 kPllRow = 2, kLoopRows[2] = {3, 4};

std::string g_scenario = "f50";
f64 g_vbase = 132.0;

// The source voltage of phase j (0 a, 1 b, 2 c) of bus 1 or 2 at time t.
f64 source(int bus, int j, f64 t) {
  const f64 k = 0.81639 * 132.0;
  const f64 f = bus == 1 ? 50.0 : (g_scenario == "neg" ? 60.0 : 51.0);
  const f64 w = 2.0 * kPi * f;
  f64 v = k * std::cos(w * t - j * 2.0 * kPi / 3.0);
  if (bus == 1 && g_scenario == "neg") v += 0.2 * k * std::cos(w * t + 0.4 + j * 2.0 * kPi / 3.0);
  return v;
}

void top_dsdyn() {
  const Instance I = enter_dynamics(kBuses);
  const int32 ss = I.subsystem();
  for (int bus = 1; bus <= 2; ++bus)
    for (int j = 0; j < 3; ++j) g_branch.EBR(I.br(3 * (bus - 1) + j + 1), ss) = source(bus, j, g_run.TIME);
  f64 bus1[10], bus2[10];
  DDSRF_PLL_1_DSDYN(g_vbase, 50.0, bus1, bus2);
  auto& pgb = g_nodes.PGB;
  for (int32 k = 0; k < 10; ++k) pgb(I.PGB + 1 + k) = bus1[k], pgb(I.PGB + 11 + k) = bus2[k];
  constexpr int32 kLoopSlots[6] = {36, 6, 48, 41, 51, 19};
  const f64 scale = g_vbase == 0.0 ? 1e-100 : 1.0;
  for (int32 b = 0; b < 2; ++b) {
    const int32 base = g_case.TXFRTable(kLoopRows[b], 3);
    for (int32 k = 0; k < 6; ++k) pgb(I.PGB + 21 + 6 * b + k) = g_case.STOF(base + kLoopSlots[k]) * (k < 4 ? scale : 1.0);
  }
  pgb(I.PGB + 33) = g_case.STOF(g_case.TXFRTable(kPllRow, 3) + 24) * scale;
  pgb(I.PGB + 34) = source(1, 0, g_run.TIME - g_run.DELT);
  finish_entry();
  casetest::report_first_step("dynamics");
}

void top_dsout() {
  enter_output(kBuses);
  DDSRF_PLL_1_DSOUT();
  finish_entry();
  casetest::report_first_step("output");
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kBuses);
  DDSRF_PLL_1_DSDYN_BEGIN(g_vbase, 50.0);
}

void top_dsout_begin() {
  enter_output_begin(kBuses);
  DDSRF_PLL_1_DSOUT_BEGIN(g_vbase, 50.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) g_scenario = env;
  if (g_scenario == "vb0") g_vbase = 0.0;
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
