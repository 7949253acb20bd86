// The case-modules test case: the solver with the case's module library and
// a top of its own, the module Load (three load branches on the grid
// connection), that calls, through the Station table, InvFbDummy,
// DPS_Dummy twice, GridSource and FaultBlock in every pass, the pages of the
// map in that order (tests/cases/case_modules).
//
// The parameter sets of GridSource and FaultBlock come from the scenario
// named by the environment variable CASE_MODULES_SCENARIO (default "main":
// the values the case's Main passes). The top's output code writes, after
// GridSource's own channel 1 (the phase angle):
//   2-4   currents of the three load branches
//   5-7   P, Q, V that GridSource stores (its STOF 152-154)
//   8, 9  R of impedance branch 34 and L of branch 37 of GridSource
//   10    voltage of GridSource's measured node 22 (the top's node 4)
//   11-15 GridSource's frequency profile, phase of source A, voltage
//         profile, flicker and V_0 (its internal signals)
//   16-18 FaultBlock's R and L of branch b+1 and C (uF) of branch b+13
//   19-27 open states (1 open) of FaultBlock's breakers b+2 .. b+7,
//         b+16 .. b+18
//   28    GridSource's frequency series (points file)
// In the first and last step it prints the running pointers after each
// pass, the transfer-table rows, and checks of the placeholder modules.
#include <cstdlib>
#include <cstring>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "main_values.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::casetest;

// Map layout: subsystem 1; the load's branches 1-3, GridSource's 4-42,
// FaultBlock's 43-60; the call rows Load 1, InvFbDummy 2, DPS_Dummy 3 and
// 4, GridSource 5, FaultBlock 12.
constexpr int32 kGsRow = 5, kFbRow = 12, kGsBase = 3, kFbBase = 42;


GridSourceParams g_gs;
FaultBlockParams g_fb;
bool g_print_args = false;
bool g_print_profile = false;  // GridSource's frequency profile slots

// One fault event k of g_fb.
void set_event(int32 k, f64 ts, f64 td, int32 type, f64 z, f64 xr, f64 c) {
  FaultBlockParams& p = g_fb;
  switch (k) {
    case 1: p.TS1 = ts, p.TD1 = td, p.FT1 = type, p.Z1 = z, p.XR1 = xr, p.C1 = c; break;
    case 2: p.TS2 = ts, p.TD2 = td, p.FT2 = type, p.Z2 = z, p.XR2 = xr, p.C2 = c; break;
    case 15: p.TS15 = ts, p.TD15 = td, p.FT15 = type, p.Z15 = z, p.XR15 = xr, p.C15 = c; break;
    default: break;
  }
}

// GridSource's frequency profile: the first n of the given points, then
// zeros, and the point count N.
void set_frequency_profile(std::initializer_list<std::pair<f64, f64>> points, int32 N) {
  f64* xs[10] = {&g_gs.p13, &g_gs.p23, &g_gs.p24, &g_gs.p26, &g_gs.p27,
                 &g_gs.p28, &g_gs.p29, &g_gs.p30, &g_gs.p31, &g_gs.p32};
  f64* ys[10] = {&g_gs.p14, &g_gs.p15, &g_gs.p16, &g_gs.p17, &g_gs.p18,
                 &g_gs.p19, &g_gs.p20, &g_gs.p21, &g_gs.p22, &g_gs.p33};
  for (int k = 0; k < 10; ++k) *xs[k] = *ys[k] = 0.0;
  int k = 0;
  for (const auto& [x, y] : points) *xs[k] = x, *ys[k++] = y;
  g_gs.p36 = N;
}

void choose_scenario() {
  const char* env = std::getenv("CASE_MODULES_SCENARIO");
  const std::string s = env != nullptr ? env : "main";
  g_gs = gs_from(kMainGs);
  g_fb = fb_from(kMainFb);
  g_print_args = s == "main";
  g_print_profile = s == "xy_gain";
  // FaultBlock runs: no events but those of the scenario.
  if (s.rfind("fb_", 0) == 0) {
    set_event(1, 0.0, 0.0, 0, 0.0, 0.0, 0.0);
    set_event(2, 0.0, 0.0, 0, 0.0, 0.0, 0.0);
  }
  if (s == "phase") {
    // Source A with the phase jump, times scaled by 1/50.
    g_gs.p11 = 4;
    const f64 x[6] = {0.0, 0.1, 0.1002, 0.2, 0.2002, 0.3}, y[6] = {0.0, 0.0, 90.0, 90.0, 0.0, 0.0};
    f64* xs[6] = {&g_gs.p77, &g_gs.p78, &g_gs.p79, &g_gs.p80, &g_gs.p81, &g_gs.p82};
    f64* ys[6] = {&g_gs.p66, &g_gs.p68, &g_gs.p69, &g_gs.p70, &g_gs.p71, &g_gs.p72};
    for (int k = 0; k < 6; ++k) *xs[k] = x[k], *ys[k] = y[k];
    g_gs.p83 = 0.0;
  } else if (s == "flicker") {
    g_gs.p11 = 3;
    g_gs.p65 = 0.1;
  } else if (s == "changeover_off" || s == "changeover_on") {
    g_gs.p1 = s == "changeover_on" ? 1 : 0;
    g_gs.p5 = 0.1;
    g_gs.p2 = 0.5;
    g_gs.p3 = 3.0;
    g_gs.p6 = 251.5;
  } else if (s == "xy_n1") {
    g_gs.p36 = 1;
  } else if (s == "xy_step") {
    set_frequency_profile({{0.0, 50.0}, {0.125, 50.0}, {0.125, 52.0}, {0.25, 52.0}}, 4);
  } else if (s == "xy_below") {
    set_frequency_profile({{0.25, 51.0}, {0.375, 53.0}}, 2);
  } else if (s == "xy_gain") {
    // The profile in pu of f0 (gain 50), points beyond N ignored.
    set_frequency_profile({{0.0, 1.0}, {0.25, 1.02}, {0.3, 7.0}}, 2);
    g_gs.p34 = 1;
  } else if (s == "fb_window") {
    set_event(1, 0.25, 0.125, 0, 18.0, 3.0, 0.0);
  } else if (s == "fb_count1" || s == "fb_count2") {
    set_event(2, 0.25, 0.125, 0, 18.0, 3.0, 0.0);
    g_fb.COUNT = s == "fb_count2" ? 2 : 1;
  } else if (s == "fb_overlap") {
    set_event(1, 0.25, 0.125, 2, 18.0, 3.0, 0.0);
    set_event(2, 0.125, 0.25, 0, 36.0, 3.0, 0.0);
    g_fb.COUNT = 2;
  } else if (s == "fb_enable0" || s == "fb_enable2") {
    set_event(1, 0.25, 0.125, 0, 18.0, 3.0, 0.0);
    g_fb.ENABLE = s == "fb_enable2" ? 2 : 0;
  } else if (s == "fb_type7") {
    set_event(1, 0.25, 0.125, 7, 18.0, 3.0, 0.0);
  } else if (s == "fb_xr0") {
    set_event(1, 0.25, 0.125, 0, 18.0, 0.0, 0.0);
  } else if (s == "fb_z0") {
    set_event(1, 0.25, 0.125, 0, 0.0, 3.0, 0.0);
  } else if (s == "fb_type4") {
    set_event(1, 0.25, 0.125, 4, 18.0, 3.0, 2.0);
  } else if (s == "fb_last") {
    // The last event of the fifteen, with COUNT 15.
    set_event(15, 0.25, 0.125, 0, 18.0, 3.0, 0.0);
    g_fb.COUNT = 15;
  }
}

f64 g_inv[10], g_dps1[10], g_dps2[10];

// The solver pointers, to show what one call takes from each pool.
struct SolverPointers {
  int32 STORF, STORI, STORL, STOR, RTCI, RTCF, RTCL;
};
SolverPointers solver_pointers() {
  const StoragePointers& P = g_ptrs;
  return {P.NSTORF, P.NSTORI, P.NSTORL, P.NEXC, P.NRTCI, P.NRTCF, P.NRTCL};
}
std::string taken(const SolverPointers& a, const SolverPointers& b) {
  return "STORF " + std::to_string(b.STORF - a.STORF) + " STORI " + std::to_string(b.STORI - a.STORI) + " STORL " +
         std::to_string(b.STORL - a.STORL) + " STOR " + std::to_string(b.STOR - a.STOR) + " RTCI " +
         std::to_string(b.RTCI - a.RTCI) + " RTCF " + std::to_string(b.RTCF - a.RTCF) + " RTCL " +
         std::to_string(b.RTCL - a.RTCL);
}

void line(const std::string& s) { textio::FreeLine().text(s).write(); }

// Console lines stay below the 80 columns at which the console wraps.
void report_pointers(const char* pass) {
  const StoragePointers& P = g_ptrs;
  line(std::string("pointers ") + pass + ": calls " + std::to_string(P.CaseCallCount) + " NTXFR " +
       std::to_string(P.NTXFR) + " NNODE " + std::to_string(P.NNODE) + " NSUBS " + std::to_string(P.NSUBS));
  line(std::string("pointers ") + pass + ": NPGB " + std::to_string(P.NPGB) + " NTRF " + std::to_string(P.NTRF) +
       " NCX " + std::to_string(P.NCX) + " NBRANCH " + std::to_string(g_case.NBRANCH(1)));
  line(std::string("pointers ") + pass + ": NSTOF " + std::to_string(P.NSTOF) + " NSTOI " +
       std::to_string(P.NSTOI));
}

bool reporting() { return g_run.FirstStep || g_run.LastStep; }

void top_dsdyn() {
  enter_dynamics(kLoad);
  InvFbDummy_DSDYN(g_inv);
  DPS_Dummy_DSDYN(g_dps1);
  DPS_Dummy_DSDYN(g_dps2);
  GridSource_DSDYN(g_gs);
  const SolverPointers before = solver_pointers();
  FaultBlock_DSDYN(g_fb);
  const SolverPointers after = solver_pointers();
  finish_entry();
  if (!reporting()) return;
  line("FaultBlock takes " + taken(before, after));
  report_pointers("dynamics");
  f64 sum = 0.0;
  for (int k = 0; k < 10; ++k) sum += g_inv[k] * g_inv[k] + g_dps1[k] * g_dps1[k] + g_dps2[k] * g_dps2[k];
  line("placeholder outputs " + std::to_string(sum));
  // The arguments after the first and after the last step (the module
  // writes them in the first step only).
  if (g_print_args) {
    for (int32 k = 1; k <= 76; ++k)
      line("FaultBlock real " + std::to_string(k) + " " + std::to_string(g_case.STOF(g_case.TXFRTable(kFbRow, 3) + k)));
    for (int32 k = 1; k <= 17; ++k)
      line("FaultBlock integer " + std::to_string(k) + " " +
           std::to_string(g_case.STOI(g_case.TXFRTable(kFbRow, 2) + k)));
  }
  // GridSource's frequency profile (the instance after GridSource's row)
  // after the last step: its points (STOF 3-22) and truncated points (STOF
  // 24-43).
  if (g_print_profile && g_run.LastStep)
    for (int32 k = 3; k <= 43; ++k)
      if (k != 23)
        line("profile slot " + std::to_string(k) + " " +
             std::to_string(g_case.STOF(g_case.TXFRTable(kGsRow + 1, 3) + k)));
  // The records R_1 .. R_16 of the event selection (STOF 155 on, six slots
  // each) after the last step: start, duration, type and Z.
  if (g_run.LastStep)
    for (int32 k = 1; k <= 16; ++k) {
      std::string l = "FaultBlock record " + std::to_string(k);
      for (int32 j = 0; j < 4; ++j)
        l += " " + std::to_string(g_case.STOF(g_case.TXFRTable(kFbRow, 3) + 155 + 6 * (k - 1) + j));
      line(l);
    }
}

void top_dsout() {
  // The placeholders' output entries clear slot 11 of their own rows' blocks.
  const int32 d1 = g_case.TXFRTable(3, 3), d2 = g_case.TXFRTable(4, 3);
  if (reporting()) g_case.STOF(d1 + 11) = g_case.STOF(d2 + 11) = 5.0;
  const Instance I = enter_output(kLoad);
  InvFbDummy_DSOUT();
  DPS_Dummy_DSOUT();
  DPS_Dummy_DSOUT();
  GridSource_DSOUT();
  FaultBlock_DSOUT();
  finish_entry();
  if (reporting()) {
    report_pointers("output");
    for (int32 r = 1; r <= g_ptrs.NTXFR; ++r)
      line("row " + std::to_string(r) + " " + std::to_string(g_case.TXFRTable(r, 1)) + " " +
           std::to_string(g_case.TXFRTable(r, 2)) + " " + std::to_string(g_case.TXFRTable(r, 3)) + " " +
           std::to_string(g_case.TXFRTable(r, 4)));
    line("placeholder slot 11 " + std::to_string(g_case.STOF(d1 + 11)) + " " + std::to_string(g_case.STOF(d2 + 11)));
  }
  RtArray<f64>& pgb = g_nodes.PGB;
  const int32 gs = g_case.TXFRTable(kGsRow, 3);
  for (int32 k = 1; k <= 3; ++k) pgb(1 + k) = g_branch.CBR(I.br(k), I.subsystem());
  for (int32 k = 0; k < 3; ++k) pgb(5 + k) = g_case.STOF(gs + 152 + k);
  pgb(8) = g_branch.BRANCH_R(kGsBase + 34, 1);
  pgb(9) = g_branch.BRANCH_L(kGsBase + 37, 1);
  pgb(10) = g_nodes.NodeVoltage(I.node(4), I.subsystem());
  const int32 internal[5] = {77, 103, 94, 97, 96};
  for (int32 k = 0; k < 5; ++k) pgb(11 + k) = g_case.STOF(gs + internal[k]);
  pgb(16) = g_branch.BRANCH_R(kFbBase + 1, 1);
  pgb(17) = g_branch.BRANCH_L(kFbBase + 1, 1);
  pgb(18) = g_branch.BRANCH_C(kFbBase + 13, 1) * 1e6;
  const int32 breakers[9] = {2, 3, 4, 5, 6, 7, 16, 17, 18};
  for (int32 k = 0; k < 9; ++k) pgb(19 + k) = is_true(g_branch.OPENBR(kFbBase + breakers[k], 1)) ? 1.0 : 0.0;
  pgb(28) = g_case.STOF(gs + 78);
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kLoad);
  InvFbDummy_DSDYN_BEGIN();
  DPS_Dummy_DSDYN_BEGIN();
  DPS_Dummy_DSDYN_BEGIN();
  GridSource_DSDYN_BEGIN(g_gs);
  const SolverPointers before = solver_pointers();
  FaultBlock_DSDYN_BEGIN(g_fb);
  line("FaultBlock begin takes " + taken(before, solver_pointers()));
  report_pointers("dynamics-begin");
}

void top_dsout_begin() {
  load_dsout_begin(g_gs, g_fb);
  report_pointers("output-begin");
}

}  // namespace

int main(int argc, char** argv) {
  choose_scenario();
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
