// The bridge test case: the solver with the case's module library and a top
// of its own, the module Rig (a DC source on the link and a resistive load
// on the AC terminals), that calls AvgBridge in every pass
// (tests/cases/case_bridge).
//
// The pulse enable and the modulation come from the scenario named by the
// environment variable CASE_MODULES_SCENARIO:
//   e<value>   pulse enable <value> throughout ("e0.4", "e-0.5", ...)
//   m0         enabled, all modulation indices 0
//   block      enabled until 0.06 s, blocked (0.0) from then on
//   block<K>   the same, with the arrays of the breakers' branch state and
//              the solver's integer slots moved to new blocks before the
//              dynamics entry of step K (the run must give what it gives
//              without the move)
// Otherwise ("on") enabled with 1.0. The modulation is (0.5, -0.25, 0.8)
// unless the scenario sets it. The top's output code writes:
//   1-3    series voltages EBR of the sources of phases 1, 2, 3 (b+7,
//          b+16, b+15)
//   4      the DC current CCBR of b+14
//   5      V(1) - V(2) of the bridge
//   6-8    currents CBR of b+3, b+2, b+1 (phases 1, 2, 3)
//   9      the blocked flag (the bridge's STOI 1)
//   10-12  open states (1 open) of the breakers b+4 .. b+6
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "moved_arrays.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kRig{.name = "Rig", .nodes = 5, .subsystems = 1, .branches = {6}};
// The bridge's call row and branch base.
constexpr int32 kBridgeRow = 2, kBase = 6;

std::string g_scenario = "on";
int32 g_move_at = -1;
f64 g_m[3] = {0.5, -0.25, 0.8};

f64 pulse_enable() {
  if (g_scenario.rfind("e", 0) == 0) return std::atof(g_scenario.c_str() + 1);
  if (g_scenario.rfind("block", 0) == 0) return g_run.TIME < 0.06 - 1e-9 ? 1.0 : 0.0;
  return 1.0;
}

void top_dsdyn() {
  if (g_run.StepCount == g_move_at && !g_run.ReadDataPass) move_breaker_arrays();
  enter_dynamics(kRig);
  AvgBridge_DSDYN(pulse_enable(), g_m);
  finish_entry();
}

void top_dsout() {
  const Instance I = enter_output(kRig);
  AvgBridge_DSOUT();
  finish_entry();
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 ss = I.subsystem();
  const BranchGroup& b = g_branch;
  pgb(1) = b.EBR(kBase + 7, ss);
  pgb(2) = b.EBR(kBase + 16, ss);
  pgb(3) = b.EBR(kBase + 15, ss);
  pgb(4) = b.CCBR(kBase + 14, ss);
  pgb(5) = g_nodes.NodeVoltage(I.node(1), ss) - g_nodes.NodeVoltage(I.node(2), ss);
  pgb(6) = b.CBR(kBase + 3, ss);
  pgb(7) = b.CBR(kBase + 2, ss);
  pgb(8) = b.CBR(kBase + 1, ss);
  pgb(9) = g_case.STOI(g_case.TXFRTable(kBridgeRow, 2) + 1);
  for (int32 k = 0; k < 3; ++k) pgb(10 + k) = is_true(b.OPENBR(kBase + 4 + k, ss)) ? 1.0 : 0.0;
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kRig);
  AvgBridge_DSDYN_BEGIN();
}

void top_dsout_begin() {
  enter_output_begin(kRig);
  AvgBridge_DSOUT_BEGIN();
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) g_scenario = env;
  if (g_scenario.rfind("block", 0) == 0 && g_scenario.size() > 5) g_move_at = std::atoi(g_scenario.c_str() + 5);
  if (g_scenario == "m0") g_m[0] = g_m[1] = g_m[2] = 0.0;
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
