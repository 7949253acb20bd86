// The inverter test case: the solver with the case's module library and a
// top of its own, the module Plant (an AC source at the inverter's grid
// terminals, a DC source on its DC input), that calls QTxxxx (with its
// AvgBridge) in every pass (tests/cases/case_inverter).
//
// QTxxxx gets the arguments 3 to 7 (51, model code, 9, 0, 20): start-up
// after 20 ms; the model code is 16641 unless the environment variable
// CASE_MODULES_SCENARIO names another as "code<N>". The top's output code
// writes, for the inverter (S its call-state slot in STORI, B its STOF
// base):
//   1      1 in a step with a controller call (its STOI 7)
//   2      the init request STORI(S+2) before the module's dynamics entry
//   3      the carrier direction STORI(S)
//   4      steps since the last call STORI(S+1)
//   5, 6   the carrier value and the next step's carrier frequency (B+338)
//   7, 8   the over-current latch and the current-OK flag
//   9      the pulse enable to the bridge
//   10-12  open states (1 open) of DC breakers P, S and of group A's first
//          branch
//   13, 14 argument 10's elements 99 and 100
//   15     |argument 2's element 9| + |element 10|
//   16, 17 the enable flag and the model-code group (its STOI 6 and 8)
//   18     the largest phase current (A) that the supervision saw (B+354)
//
// A scenario "move<K>" (after the model code, as "code16641move2500")
// moves the arrays of the breakers' branch state and the solver's integer
// slots to new blocks before the dynamics entry of step K: the run must
// give what it gives without the move.
#include <cmath>
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "moved_arrays.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kPlant{.name = "Plant", .nodes = 8, .subsystems = 1, .branches = {9}};
// The inverter's call row, its AC and DC branch bases.
constexpr int32 kInvRow = 2, kAc = 9, kDc = 41;

int32 g_code = 16641;
int32 g_move_at = -1;
int32 g_S = 0;
f64 g_init_before = 0.0;
f64 a1[10], a2[10], a8[5], a9[10], a10[100], a11[17];

void line(const std::string& t) { textio::FreeLine().text(t).write(); }

// The running pointers after a pass, in the first and the last step.
void report_pointers(const char* pass) {
  if (!g_run.FirstStep && !g_run.LastStep) return;
  const StoragePointers& P = g_ptrs;
  line(std::string("pointers ") + pass + ": calls " + std::to_string(P.CaseCallCount) + " NTXFR " +
       std::to_string(P.NTXFR) + " NNODE " + std::to_string(P.NNODE) + " NSUBS " + std::to_string(P.NSUBS));
  line(std::string("pointers ") + pass + ": NBRANCH " + std::to_string(g_case.NBRANCH(1)) + " NSTOF " +
       std::to_string(P.NSTOF) + " NSTOI " + std::to_string(P.NSTOI));
}

void top_dsdyn() {
  if (g_run.StepCount == g_move_at && !g_run.ReadDataPass) move_breaker_arrays();
  const Instance I = enter_dynamics(kPlant);
  const int32 ss = I.subsystem();
  const f64 w = 2.0 * 3.141592653589793 * 50.0;
  for (int32 k = 0; k < 3; ++k)
    g_branch.EBR(k + 1, ss) = 0.5 * std::sin(w * g_run.TIME - k * 2.0 * 3.141592653589793 / 3.0);
  // QTxxxx's blocks before its call state take no STORI.
  g_S = g_ptrs.NSTORI;
  g_init_before = g_run.ReadDataPass ? 0.0 : g_stor.STORI(g_S + 2);
  QTxxxx_DSDYN(a1, a2, 51, g_code, 9, 0, 20, a8, a9, a10, a11);
  finish_entry();
  report_pointers("dynamics");
}

void top_dsout() {
  const Instance I = enter_output(kPlant);
  QTxxxx_DSOUT();
  finish_entry();
  report_pointers("output");
  if (g_run.FirstStep)
    for (int32 r = 1; r <= g_ptrs.NTXFR; ++r)
      line("row " + std::to_string(r) + " " + std::to_string(g_case.TXFRTable(r, 1)) + " " +
           std::to_string(g_case.TXFRTable(r, 2)) + " " + std::to_string(g_case.TXFRTable(r, 3)) + " " +
           std::to_string(g_case.TXFRTable(r, 4)));
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 ss = I.subsystem();
  const int32 B = g_case.TXFRTable(kInvRow, 3), Si = g_case.TXFRTable(kInvRow, 2);
  const RtArray<int32>& SI = g_stor.STORI;
  pgb(1) = g_case.STOI(Si + 7);
  pgb(2) = g_init_before;
  pgb(3) = SI(g_S);
  pgb(4) = SI(g_S + 1);
  pgb(5) = g_case.STOF(B + 340);
  pgb(6) = g_case.STOF(B + 338);
  pgb(7) = SI(g_S + 3);
  pgb(8) = SI(g_S + 4);
  pgb(9) = g_case.STOF(B + 341);
  pgb(10) = is_true(g_branch.OPENBR(kDc + 3, ss)) ? 1.0 : 0.0;
  pgb(11) = is_true(g_branch.OPENBR(kDc + 4, ss)) ? 1.0 : 0.0;
  pgb(12) = is_true(g_branch.OPENBR(kAc + 4, ss)) ? 1.0 : 0.0;
  pgb(13) = a10[98];
  pgb(14) = a10[99];
  pgb(15) = std::fabs(a2[8]) + std::fabs(a2[9]);
  pgb(16) = g_case.STOI(Si + 6);
  pgb(17) = g_case.STOI(Si + 8);
  pgb(18) = g_case.STOF(B + 354);
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kPlant);
  QTxxxx_DSDYN_BEGIN(51, g_code, 9, 0, 20);
  report_pointers("dynamics-begin");
}

void top_dsout_begin() {
  enter_output_begin(kPlant);
  QTxxxx_DSOUT_BEGIN();
  report_pointers("output-begin");
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) {
    const std::string s = env;
    if (s.rfind("code", 0) == 0) g_code = std::atoi(s.c_str() + 4);
    if (const std::size_t m = s.find("move"); m != std::string::npos) g_move_at = std::atoi(s.c_str() + m + 4);
  }
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
