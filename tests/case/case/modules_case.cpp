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
//   10    voltage of GridSource's measured node 22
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
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

// Map layout: subsystem 1; the load's branches 1-3, GridSource's 4-42,
// FaultBlock's 43-60; the call rows Load 1, InvFbDummy 2, DPS_Dummy 3 and
// 4, GridSource 5, FaultBlock 12.
constexpr int32 kGsRow = 5, kFbRow = 12, kGsBase = 3, kFbBase = 42;

// The top's own footprint: three nodes and three branches of its one
// subsystem.
constexpr ModuleFootprint kLoad{.name = "Load", .nodes = 3, .subsystems = 1, .branches = {3}};

GridSourceParams gs_from(const f64 (&v)[87]) {
  GridSourceParams p;
  p.p1 = static_cast<int32>(v[0]);
  p.p2 = v[1];
  p.p3 = v[2];
  p.p4 = v[3];
  p.p5 = v[4];
  p.p6 = v[5];
  p.p7 = v[6];
  p.p8 = v[7];
  p.p9 = v[8];
  p.p10 = v[9];
  p.p11 = static_cast<int32>(v[10]);
  p.p12 = v[11];
  p.p13 = v[12];
  p.p14 = v[13];
  p.p15 = v[14];
  p.p16 = v[15];
  p.p17 = v[16];
  p.p18 = v[17];
  p.p19 = v[18];
  p.p20 = v[19];
  p.p21 = v[20];
  p.p22 = v[21];
  p.p23 = v[22];
  p.p24 = v[23];
  p.p25 = static_cast<int32>(v[24]);
  p.p26 = v[25];
  p.p27 = v[26];
  p.p28 = v[27];
  p.p29 = v[28];
  p.p30 = v[29];
  p.p31 = v[30];
  p.p32 = v[31];
  p.p33 = v[32];
  p.p34 = static_cast<int32>(v[33]);
  p.p35 = static_cast<int32>(v[34]);
  p.p36 = static_cast<int32>(v[35]);
  p.p37 = v[36];
  p.p38 = static_cast<int32>(v[37]);
  p.p39 = v[38];
  p.p40 = v[39];
  p.p41 = v[40];
  p.p42 = v[41];
  p.p43 = v[42];
  p.p44 = v[43];
  p.p45 = v[44];
  p.p46 = v[45];
  p.p47 = v[46];
  p.p48 = v[47];
  p.p49 = v[48];
  p.p50 = v[49];
  p.p51 = v[50];
  p.p52 = v[51];
  p.p53 = v[52];
  p.p54 = v[53];
  p.p55 = v[54];
  p.p56 = v[55];
  p.p57 = v[56];
  p.p58 = static_cast<int32>(v[57]);
  p.p59 = static_cast<int32>(v[58]);
  p.p60 = static_cast<int32>(v[59]);
  p.p61 = v[60];
  p.p62 = v[61];
  p.p63 = static_cast<int32>(v[62]);
  p.p64 = v[63];
  p.p65 = v[64];
  p.p66 = v[65];
  p.p67 = static_cast<int32>(v[66]);
  p.p68 = v[67];
  p.p69 = v[68];
  p.p70 = v[69];
  p.p71 = v[70];
  p.p72 = v[71];
  p.p73 = v[72];
  p.p74 = v[73];
  p.p75 = v[74];
  p.p76 = v[75];
  p.p77 = v[76];
  p.p78 = v[77];
  p.p79 = v[78];
  p.p80 = v[79];
  p.p81 = v[80];
  p.p82 = v[81];
  p.p83 = v[82];
  p.p84 = v[83];
  p.p85 = v[84];
  p.p86 = v[85];
  p.p87 = static_cast<int32>(v[86]);
  return p;
}

FaultBlockParams fb_from(const f64 (&v)[93]) {
  FaultBlockParams p;
  p.TS15 = v[0];
  p.TD15 = v[1];
  p.FT15 = static_cast<int32>(v[2]);
  p.Z15 = v[3];
  p.TS14 = v[4];
  p.TD14 = v[5];
  p.FT14 = static_cast<int32>(v[6]);
  p.Z14 = v[7];
  p.TS13 = v[8];
  p.TD13 = v[9];
  p.FT13 = static_cast<int32>(v[10]);
  p.Z13 = v[11];
  p.TS12 = v[12];
  p.TD12 = v[13];
  p.FT12 = static_cast<int32>(v[14]);
  p.Z12 = v[15];
  p.TS11 = v[16];
  p.TD11 = v[17];
  p.FT11 = static_cast<int32>(v[18]);
  p.Z11 = v[19];
  p.TS10 = v[20];
  p.TD10 = v[21];
  p.FT10 = static_cast<int32>(v[22]);
  p.Z10 = v[23];
  p.TS9 = v[24];
  p.TD9 = v[25];
  p.FT9 = static_cast<int32>(v[26]);
  p.Z9 = v[27];
  p.TS8 = v[28];
  p.TD8 = v[29];
  p.FT8 = static_cast<int32>(v[30]);
  p.Z8 = v[31];
  p.TS7 = v[32];
  p.TD7 = v[33];
  p.FT7 = static_cast<int32>(v[34]);
  p.Z7 = v[35];
  p.TS6 = v[36];
  p.TD6 = v[37];
  p.FT6 = static_cast<int32>(v[38]);
  p.Z6 = v[39];
  p.TS5 = v[40];
  p.TD5 = v[41];
  p.FT5 = static_cast<int32>(v[42]);
  p.Z5 = v[43];
  p.TS4 = v[44];
  p.TD4 = v[45];
  p.FT4 = static_cast<int32>(v[46]);
  p.Z4 = v[47];
  p.TS3 = v[48];
  p.TD3 = v[49];
  p.FT3 = static_cast<int32>(v[50]);
  p.Z3 = v[51];
  p.TS2 = v[52];
  p.TD2 = v[53];
  p.FT2 = static_cast<int32>(v[54]);
  p.Z2 = v[55];
  p.XR15 = v[56];
  p.XR14 = v[57];
  p.XR13 = v[58];
  p.XR12 = v[59];
  p.XR11 = v[60];
  p.XR10 = v[61];
  p.XR9 = v[62];
  p.XR8 = v[63];
  p.XR7 = v[64];
  p.XR6 = v[65];
  p.XR5 = v[66];
  p.XR4 = v[67];
  p.XR3 = v[68];
  p.XR2 = v[69];
  p.ENABLE = static_cast<int32>(v[70]);
  p.COUNT = static_cast<int32>(v[71]);
  p.TS1 = v[72];
  p.TD1 = v[73];
  p.FT1 = static_cast<int32>(v[74]);
  p.Z1 = v[75];
  p.XR1 = v[76];
  p.FREQ = v[77];
  p.C1 = v[78];
  p.C2 = v[79];
  p.C3 = v[80];
  p.C4 = v[81];
  p.C5 = v[82];
  p.C6 = v[83];
  p.C7 = v[84];
  p.C8 = v[85];
  p.C9 = v[86];
  p.C10 = v[87];
  p.C11 = v[88];
  p.C12 = v[89];
  p.C13 = v[90];
  p.C14 = v[91];
  p.C15 = v[92];
  return p;
}

// The values of the case's Main, in argument order.
constexpr f64 kMainGs[87] = {0, 0.0, 0.0, 132.0, 0.0, 0.0, 0.999776463133, 50.0, 3.0, 251.5, 0, 0.0, 0.0, 50.0, 50.0, 51.0, 51.0, 51.5, 51.5, 50.0, 50.0, 0.0, 5.0, 5.5, 1, 10.0, 10.5, 15.0, 15.5, 25.0, 0.0, 0.0, 0.0, 0, 0, 8, 1.02, 1, 1.02, 0.918, 0.918, 1.02, 1.02, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.001, 10.0, 10.001, 15.0, 0.0, 0.0, 0.0, 0.0, 1, 0, 6, 0.1, 10.0, 0, 0.0, 5.0, 0.0, 1, 0.0, 90.0, 90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.01, 10.0, 10.01, 15.0, 15.01, 0.0, 0.0, 0.0, 6};
constexpr f64 kMainFb[93] = {0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 30.0, 0.43, 0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 3.0, 1, 1, 5.0, 0.43, 0, 18.0, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

GridSourceParams g_gs;
FaultBlockParams g_fb;
bool g_print_args = false;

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
  if (g_print_args && g_run.FirstStep) {
    for (int32 k = 1; k <= 76; ++k)
      line("FaultBlock real " + std::to_string(k) + " " + std::to_string(g_case.STOF(g_case.TXFRTable(kFbRow, 3) + k)));
    for (int32 k = 1; k <= 17; ++k)
      line("FaultBlock integer " + std::to_string(k) + " " +
           std::to_string(g_case.STOI(g_case.TXFRTable(kFbRow, 2) + k)));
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
  pgb(10) = g_nodes.NodeVoltage(22, 1);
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
  enter_output_begin(kLoad);
  InvFbDummy_DSOUT_BEGIN();
  DPS_Dummy_DSOUT_BEGIN();
  DPS_Dummy_DSOUT_BEGIN();
  GridSource_DSOUT_BEGIN(g_gs);
  FaultBlock_DSOUT_BEGIN(g_fb);
  report_pointers("output-begin");
}

}  // namespace

int main(int argc, char** argv) {
  choose_scenario();
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
