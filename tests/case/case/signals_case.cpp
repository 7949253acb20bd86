// The signals test case: the solver with the case's module library and a
// top of its own, the module Feed (one resistor as its network), that calls
// in every pass SymmetricalComponentsCalc_1_1, SymmetricalComponentsCalc
// twice, Aggr_Fb_Scaled twice, DEBUG_Pelra_Scope and QT_Scope twice
// (tests/cases/case_signals), with signals of its own.
//
// Three-phase sets are sinusoids of 50 Hz with RMS magnitude M and phase
// angles p (radians of a cosine) for phases a, b, c; the scenario named by
// the environment variable CASE_MODULES_SCENARIO chooses them:
//   lead    reference set V = 1 in phase order a, b, c; measured set I = 2
//           leading it by 90 degrees; the first SymmetricalComponentsCalc
//           a balanced set of 3 (a, b, c)
//   swap    both sets and the first SymmetricalComponentsCalc's in the
//           order a, c, b
//   inphase the measured set in phase with the reference; the first
//           SymmetricalComponentsCalc three equal phasors of 3
//   single  as lead, the first SymmetricalComponentsCalc phase a only (3)
//   nan     as lead, the first SymmetricalComponentsCalc's phase a not a
//           number
// The second SymmetricalComponentsCalc takes the measured set.
// Aggr_Fb_Scaled: the first instance n = 18, the second 24 (lead, single),
// 0 (inphase) or -3 (swap), both on the vector in(i) = i + 0.1 sin(2 pi 7 t)
// with in(9) = in(10) = 99.
// Scopes: s(i) = 100 + i, a(i) = 1000 k + i, b(j) = 1000 k + 500 + j for
// QT_Scope call k; in the scenario swap the elements that go to no channel
// get 50 more; in the scenario moving a(i) grows by 0.25 (step / 7 mod 4)
// and b(j) by 0.5 (step mod 4), step = TIME / TIME_STEP: the first vector
// holds for seven steps, the second changes at every step.
//
// The first step reports its pointers and rows (pointer_report.hpp).
// Channels: 1-10 the first Aggr_Fb_Scaled's output, 11-20 the second's,
// then the modules' own in call order (15, 9, 9, 28, 56, 56).
#include <cmath>
#include <cstdlib>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "pointer_report.hpp"
#include "run/start.hpp"

namespace {

using namespace korva;

inline constexpr ModuleFootprint kFeed{.name = "Feed", .PGB = 20, .nodes = 1, .subsystems = 1, .branches = {1}};
constexpr f64 kW = 2.0 * 3.141592653589793 * 50.0;
constexpr f64 kTurn = 2.0 * 3.141592653589793 / 3.0;
constexpr f64 kQuarter = 3.141592653589793 / 2.0;

std::string g_scenario = "lead";

struct Set {
  f64 M[3];  // RMS magnitudes of phases a, b, c
  f64 p[3];  // phase angles
  f64 at(int k) const { return std::sqrt(2.0) * M[k] * std::cos(kW * g_run.TIME + p[k]); }
};

// A balanced set of magnitude m turned by phi, a, b, c or (swapped) a, c, b.
Set balanced(f64 m, f64 phi, bool swapped) {
  const f64 s = swapped ? -1.0 : 1.0;
  return Set{{m, m, m}, {phi, phi - s * kTurn, phi + s * kTurn}};
}

bool unlisted_offset() { return g_scenario == "swap"; }

f64 g_s[40], g_a[2][100], g_b[2][17], g_fb[10], g_agg[2][10];

bool debug_listed(int i) { return i <= 28; }
bool qt_listed(int i) { return i <= 37 || i == 75 || i == 76; }

void fill_inputs() {
  const f64 extra = unlisted_offset() ? 50.0 : 0.0;
  for (int i = 1; i <= 40; ++i) g_s[i - 1] = 100 + i + (debug_listed(i) ? 0.0 : extra);
  for (int k = 0; k < 2; ++k) {
    for (int i = 1; i <= 100; ++i) g_a[k][i - 1] = 1000 * (k + 1) + i + (qt_listed(i) ? 0.0 : extra);
    for (int j = 1; j <= 17; ++j) g_b[k][j - 1] = 1000 * (k + 1) + 500 + j;
    if (g_scenario == "moving") {
      const long step = std::lround(g_run.TIME / g_run.DELT);
      for (int i = 0; i < 100; ++i) g_a[k][i] += 0.25 * static_cast<f64>((step / 7) % 4);
      for (int j = 0; j < 17; ++j) g_b[k][j] += 0.5 * static_cast<f64>(step % 4);
    }
  }
  for (int i = 1; i <= 8; ++i) g_fb[i - 1] = i + 0.1 * std::sin(2.0 * 3.141592653589793 * 7.0 * g_run.TIME);
  g_fb[8] = g_fb[9] = 99.0;
}

int32 second_count() {
  if (g_scenario == "inphase") return 0;
  if (g_scenario == "swap") return -3;
  return 24;
}

void top_dsdyn() {
  const Instance I = enter_dynamics(kFeed);
  const bool swapped = g_scenario == "swap";
  const Set ref = balanced(1.0, 0.3, swapped);
  const Set meas = balanced(2.0, 0.3 + (g_scenario == "inphase" ? 0.0 : kQuarter), swapped);
  Set own = balanced(3.0, -0.7, swapped);
  if (g_scenario == "inphase") own = Set{{3.0, 3.0, 3.0}, {-0.7, -0.7, -0.7}};
  if (g_scenario == "single") own = Set{{3.0, 0.0, 0.0}, {-0.7, 0.0, 0.0}};
  if (g_scenario == "nan") own.M[0] = std::nan("");
  fill_inputs();

  f64 o1 = 0, o2 = 0, o3 = 0;
  SymmetricalComponentsCalc_1_1_DSDYN(o1, o2, o3, ref.at(2), ref.at(1), ref.at(0), meas.at(2), meas.at(1),
                                      meas.at(0), 50.0);
  SymmetricalComponentsCalc_DSDYN(o1, o2, o3, own.at(2), own.at(1), own.at(0), 50.0);
  SymmetricalComponentsCalc_DSDYN(o1, o2, o3, meas.at(2), meas.at(1), meas.at(0), 50.0);
  Aggr_Fb_Scaled_DSDYN(g_agg[0], 18, g_fb);
  Aggr_Fb_Scaled_DSDYN(g_agg[1], second_count(), g_fb);
  DEBUG_Pelra_Scope_DSDYN(g_s);
  QT_Scope_DSDYN(g_a[0], g_b[0]);
  QT_Scope_DSDYN(g_a[1], g_b[1]);
  for (int32 k = 0; k < 10; ++k) {
    g_nodes.PGB(I.PGB + 1 + k) = g_agg[0][k];
    g_nodes.PGB(I.PGB + 11 + k) = g_agg[1][k];
  }
  finish_entry();
  casetest::report_first_step("dynamics");
}

void top_dsout() {
  enter_output(kFeed);
  SymmetricalComponentsCalc_1_1_DSOUT();
  SymmetricalComponentsCalc_DSOUT();
  SymmetricalComponentsCalc_DSOUT();
  Aggr_Fb_Scaled_DSOUT();
  Aggr_Fb_Scaled_DSOUT();
  DEBUG_Pelra_Scope_DSOUT();
  QT_Scope_DSOUT();
  QT_Scope_DSOUT();
  finish_entry();
  casetest::report_first_step("output");
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kFeed);
  SymmetricalComponentsCalc_1_1_DSDYN_BEGIN();
  SymmetricalComponentsCalc_DSDYN_BEGIN();
  SymmetricalComponentsCalc_DSDYN_BEGIN();
  Aggr_Fb_Scaled_DSDYN_BEGIN();
  Aggr_Fb_Scaled_DSDYN_BEGIN();
  DEBUG_Pelra_Scope_DSDYN_BEGIN();
  QT_Scope_DSDYN_BEGIN();
  QT_Scope_DSDYN_BEGIN();
}

void top_dsout_begin() {
  enter_output_begin(kFeed);
  SymmetricalComponentsCalc_1_1_DSOUT_BEGIN();
  SymmetricalComponentsCalc_DSOUT_BEGIN();
  SymmetricalComponentsCalc_DSOUT_BEGIN();
  Aggr_Fb_Scaled_DSOUT_BEGIN();
  Aggr_Fb_Scaled_DSOUT_BEGIN();
  DEBUG_Pelra_Scope_DSOUT_BEGIN();
  QT_Scope_DSOUT_BEGIN();
  QT_Scope_DSOUT_BEGIN();
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* env = std::getenv("CASE_MODULES_SCENARIO")) g_scenario = env;
  return korva_start(argc, argv, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
