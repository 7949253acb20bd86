// The plant-controller test case: the solver with the case's module library
// and a top of its own, the module Feed (no network), that calls Mardo (with
// its two PQ_Select) in every pass with the values of the case's Main
// (A12 = 1, A13 = 0, A14 = 50.0, A15 = 21521, A16 = 0.04, A17 = 0.0,
// A18 = A19 = 45000.0, A20 = A21 = 0.0) and feedback vectors of its own
// (tests/cases/case_mardo). The environment variable CASE_MODULES_SCENARIO
// names a variant:
//   every      A16 = 1e-5 (below half a step: a call in every step)
//   bases      unit 1's feedback element 0 exactly 1.0 and element 1 2e9;
//              unit 2's sums 0.5 and 0.0
//   pairs      unit 1's preferred pair from a table, row StepCount mod 4
//   counter-5  in the first step of a run from a snapshot the restored
//              call counter is set to -5 before Mardo runs
// Channels 1 to 154 are Mardo's; the top's output code writes
//   155  1 in a step with a controller call (the counter is 0 after it)
//   156  the call counter after the dynamics entry
//   157  the first-call flag before the dynamics entry
//   158  A4[5] (mode code)     159-161  A5[6], A5[7], A5[8]
//   162  A10[0]                163  A4[4]     164  A4[3]
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kFeed{.name = "Feed"};

std::string g_scenario;
int32 g_q = 0;
f64 g_init_before = 0.0;
f64 a1[11] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0};
f64 a2[12] = {0.1, 0.2, 0.3, 4.0, 5.0, 6.0, 0.7, 0.8, 0.9, 0.01, 0.02, 0.03};
f64 a3[4] = {0.002, 0.0, 0.007, 8.0};
f64 a8[4] = {0.0, 0.0, 0.003, 9.0};
f64 a6[10] = {45000.0, 30000.0, 0.0, 0.0, 500.0, 600.0, 0.0, 0.0, 0.0, 0.0};
f64 a7[10] = {20000.0, 10000.0, 0.0, 0.0, 100.0, 200.0, 0.0, 0.0, 0.0, 0.0};
f64 a9[10] = {1000.0, 2000.0, 3.0, 4.0, 10.0, 20.0, 7.0, 8.0, 0.0, 0.0};
f64 a4[20], a5[20], a10[40];
f64 g_period = 0.04;

// Unit 1's preferred pair (first, second) by step: Mardo passes 1000 A8[1]
// and 1000 A8[0].
constexpr f64 kPairs[4][2] = {{0.0, 0.02}, {0.01, -0.01}, {-5.0, 0.0}, {0.011, 0.0}};

void top_dsdyn() {
  enter_dynamics(kFeed);
  if (g_scenario == "pairs") {
    const auto& row = kPairs[g_run.StepCount % 4];
    a8[1] = row[0] / 1000.0;
    a8[0] = row[1] / 1000.0;
  }
  // Mardo's blocks before its call counter take no STORI.
  g_q = g_ptrs.NSTORI;
  if (g_scenario == "counter-5" && g_run.FirstStep && !g_run.ReadDataPass) g_stor.STORI(g_q) = -5;
  g_init_before = g_run.ReadDataPass ? 0.0 : g_stor.STORI(g_q + 1);
  Mardo_DSDYN(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a9, 1, 0, 50.0, 21521, g_period, 0.0, 45000.0, 45000.0, 0.0,
              0.0);
  finish_entry();
}

void top_dsout() {
  enter_output(kFeed);
  Mardo_DSOUT();
  finish_entry();
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 counter = g_stor.STORI(g_q);
  pgb(155) = counter == 0 ? 1.0 : 0.0;
  pgb(156) = counter;
  pgb(157) = g_init_before;
  pgb(158) = a4[5];
  pgb(159) = a5[6];
  pgb(160) = a5[7];
  pgb(161) = a5[8];
  pgb(162) = a10[0];
  pgb(163) = a4[4];
  pgb(164) = a4[3];
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kFeed);
  Mardo_DSDYN_BEGIN();
}

void top_dsout_begin() {
  enter_output_begin(kFeed);
  Mardo_DSOUT_BEGIN();
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) g_scenario = env;
  if (g_scenario == "every") g_period = 1e-5;
  if (g_scenario == "bases") {
    a6[0] = 1.0;
    a6[1] = 2e9;
    a7[0] = 0.25;
    a9[0] = 0.25;
    a7[1] = 0.0;
    a9[1] = 0.0;
  }
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
