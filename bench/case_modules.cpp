// One dynamics and one output pass of GridSource and of FaultBlock, with
// the values of the case's Main, on the network of the case-modules test map
// (tests/cases/case_modules with the page files of examples/plant/run) at a
// 50 us step. The case runs through the solver as a user runs it; in its
// 100th step the top calls each entry many times over from the same
// pointers and reports the time of one call, the lowest of seven rounds.
//
// With "inverter", QTxxxx with its AvgBridge and the real QTX controller on
// the inverter test map (tests/cases/case_inverter) at its 10 us step: the
// dynamics entry of every step is timed once, and the times of the steps
// with a controller call and of those without are reported apart (lowest
// and mean), and the output entry likewise.
//
// With "mardo", Mardo with its two PQ_Select and the real Mardo controller on
// the plant-controller test map (tests/cases/case_mardo) at its 50 us step:
// the dynamics entry of every step timed once, steps with a controller call
// and without apart, and the output entry. With "setpoint",
// setpointProfiles (eight XY_profile_2 with their truncators) and
// TapCtrl_1 on the set-point test map (tests/cases/case_setpoint), each
// entry timed as GridSource's.
//
// With "symmetrical", SymmetricalComponentsCalc_1_1 on the signals test map
// (tests/cases/case_signals, its top calling only that module, on 50 Hz
// sets); with "pll", DDSRF_PLL_1 with its two loops on the phase-locked
// loop test map (tests/cases/case_pll, two 50 Hz buses); both at a 50 us
// step, every call timed once, the scans' sample steps apart.
//
//     bench_case_modules [calls a round] [inverter | mardo | setpoint | symmetrical | pll]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "components/voltage_sources.hpp"
#include "main_values.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;
namespace fs = std::filesystem;

constexpr int32 kTimedStep = 100;
long g_calls = 20000;
GridSourceParams g_gs;
FaultBlockParams g_fb;
f64 g_inv[10], g_dps1[10], g_dps2[10];
using casetest::kLoad;

// Calls entry g_calls times from the pointers it meets, seven rounds, and
// prints the lowest time of one call; the pointers are left as one call
// leaves them.
template <typename F>
void time_calls(const char* what, F&& entry) {
  const StoragePointers P = g_ptrs;
  // The branch counter of subsystem 1, in a case with a network.
  const bool network = g_case.NBRANCH.allocated() && g_case.NBRANCH.extent(1) >= 1;
  const int32 nb = network ? g_case.NBRANCH(1) : 0;
  auto restore = [&] {
    g_ptrs = P;
    if (network) g_case.NBRANCH(1) = nb;
  };
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < g_calls; ++i) {
      restore();
      entry();
    }
    const std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count() / static_cast<double>(g_calls));
  }
  restore();
  entry();
  std::fprintf(stderr, "%-22s %9.1f ns a call\n", what, best);
}

bool timed() { return g_run.StepCount == kTimedStep; }

void top_dsdyn() {
  enter_dynamics(kLoad);
  InvFbDummy_DSDYN(g_inv);
  DPS_Dummy_DSDYN(g_dps1);
  DPS_Dummy_DSDYN(g_dps2);
  if (timed())
    time_calls("GridSource dynamics", [] { GridSource_DSDYN(g_gs); });
  else
    GridSource_DSDYN(g_gs);
  if (timed())
    time_calls("FaultBlock dynamics", [] { FaultBlock_DSDYN(g_fb); });
  else
    FaultBlock_DSDYN(g_fb);
  finish_entry();
}

void top_dsout() {
  enter_output(kLoad);
  InvFbDummy_DSOUT();
  DPS_Dummy_DSOUT();
  DPS_Dummy_DSOUT();
  if (timed())
    time_calls("GridSource output", [] { GridSource_DSOUT(); });
  else
    GridSource_DSOUT();
  if (timed())
    time_calls("FaultBlock output", [] { FaultBlock_DSOUT(); });
  else
    FaultBlock_DSOUT();
  finish_entry();
}

void top_dsdyn_begin() {
  enter_dynamics_begin(kLoad);
  InvFbDummy_DSDYN_BEGIN();
  DPS_Dummy_DSDYN_BEGIN();
  DPS_Dummy_DSDYN_BEGIN();
  GridSource_DSDYN_BEGIN(g_gs);
  FaultBlock_DSDYN_BEGIN(g_fb);
}

void top_dsout_begin() { casetest::load_dsout_begin(g_gs, g_fb); }

// --- the inverter ---
inline constexpr ModuleFootprint kPlant{.name = "Plant", .nodes = 8, .subsystems = 1, .branches = {9}};
f64 a1[10], a2[10], a8[5], a9[10], a10[100], a11[17];
struct Times {
  double best = 1e300, sum = 0.0;
  long n = 0;
  void add(double t) { best = std::min(best, t), sum += t, ++n; }
  void print(const char* what) const {
    if (n > 0) std::fprintf(stderr, "%-34s %9.1f ns lowest %9.1f ns mean (%ld)\n", what, best, sum / n, n);
  }
};
Times g_with_call, g_without_call, g_output;

template <typename F>
double once(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void inv_dsdyn() {
  enter_dynamics(kPlant);
  const int32 row = g_ptrs.NTXFR + 1;
  const double t = once([] { QTxxxx_DSDYN(a1, a2, 51, 16641, 9, 0, 20, a8, a9, a10, a11); });
  // The module's turning-point flag (its STOI 7).
  if (!g_run.FirstStep) (g_case.STOI(g_case.TXFRTable(row, 2) + 7) != 0 ? g_with_call : g_without_call).add(t);
  finish_entry();
}
void inv_dsout() {
  enter_output(kPlant);
  const double t = once([] { QTxxxx_DSOUT(); });
  if (!g_run.FirstStep) g_output.add(t);
  finish_entry();
}
void inv_dsdyn_begin() {
  enter_dynamics_begin(kPlant);
  QTxxxx_DSDYN_BEGIN(51, 16641, 9, 0, 20);
}
void inv_dsout_begin() {
  enter_output_begin(kPlant);
  QTxxxx_DSOUT_BEGIN();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Runs the solver with the given top in dir (its answers there), then
// removes dir; returns the run's status.
int run_in(const fs::path& dir, const StationEntries& top) {
  fs::current_path(dir);
  if (std::freopen("answers", "r", stdin) == nullptr) return 1;
  if (std::freopen("console.txt", "w", stdout) == nullptr) return 1;
  char name[] = "bench_case_modules", alone[] = "-startup:alone";
  char* args[] = {name, alone, nullptr};
  const int status = korva_start(2, args, top);
  fs::current_path(KORVA_BENCH_DIR);
  fs::remove_all(dir);
  return status;
}

// Runs the inverter test case in a scratch folder; returns its status.
int run_inverter() {
  const fs::path dir = fs::path(KORVA_BENCH_DIR) / ("case_inverter_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* f : {"QTxxxx.dta", "AvgBridge.dta"})
    fs::copy_file(fs::path(KORVA_PLANT_RUN_DIR) / f, dir / f);
  for (const auto& e : fs::directory_iterator(KORVA_CASE_INVERTER_DIR))
    fs::copy_file(e.path(), dir / e.path().filename());
  std::ofstream(dir / "answers") << "0\n0\ninverter.map\n1\n0\n0\n0\n";
  const int status = run_in(dir, StationEntries{inv_dsdyn, inv_dsout, inv_dsdyn_begin, inv_dsout_begin});
  g_with_call.print("QTxxxx dynamics, with a call");
  g_without_call.print("QTxxxx dynamics, without a call");
  g_output.print("QTxxxx output");
  return status;
}

// --- the plant controller ---
inline constexpr ModuleFootprint kFeed{.name = "Feed"};
f64 m1[11], m2[12], m3[4], m4[20], m5[20], m8[4], m10[40];
f64 m6[10] = {45000.0, 30000.0, 0.0, 0.0, 500.0, 600.0};
f64 m7[10] = {20000.0, 10000.0, 0.0, 0.0, 100.0, 200.0};
f64 m9[10] = {1000.0, 2000.0};
Times g_mardo_call, g_mardo_no_call, g_mardo_output;

void mardo_dsdyn() {
  enter_dynamics(kFeed);
  const int32 q = g_ptrs.NSTORI;  // Mardo's call counter
  const double t = once([] {
    Mardo_DSDYN(m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m9, 1, 0, 50.0, 21521, 0.04, 0.0, 45000.0, 45000.0, 0.0, 0.0);
  });
  if (!g_run.FirstStep) (g_stor.STORI(q) == 0 ? g_mardo_call : g_mardo_no_call).add(t);
  finish_entry();
}
void mardo_dsout() {
  enter_output(kFeed);
  const double t = once([] { Mardo_DSOUT(); });
  if (!g_run.FirstStep) g_mardo_output.add(t);
  finish_entry();
}
void mardo_dsdyn_begin() {
  enter_dynamics_begin(kFeed);
  Mardo_DSDYN_BEGIN();
}
void mardo_dsout_begin() {
  enter_output_begin(kFeed);
  Mardo_DSOUT_BEGIN();
}

// --- the set points and the tap changer ---
inline constexpr ModuleFootprint kPanel{.name = "Panel"};
SetpointProfilesParams g_sp;
f64 g_sp_args[16];
int32 g_tap_position = 0;
f64 g_tap_ratio = 0.0;

void tap_dsdyn() {
  TapCtrl_1_DSDYN(g_tap_position, g_tap_ratio, 132.0, 1.0, 1, 132.0, 0.0125, 0.8, 8, 8, 9, 0.01, 30.0, 30.0, 30.0,
                  30.0, 3.0, 1000.0, 1);
}
void setpoint_dsdyn() {
  enter_dynamics(kPanel);
  if (timed()) {
    time_calls("setpointProfiles dynamics", [] { setpointProfiles_DSDYN(g_sp_args, g_sp); });
    time_calls("TapCtrl_1 dynamics", tap_dsdyn);
  } else {
    setpointProfiles_DSDYN(g_sp_args, g_sp);
    tap_dsdyn();
  }
  finish_entry();
}
void setpoint_dsout() {
  enter_output(kPanel);
  if (timed()) {
    time_calls("setpointProfiles output", [] { setpointProfiles_DSOUT(); });
    time_calls("TapCtrl_1 output", [] { TapCtrl_1_DSOUT(); });
  } else {
    setpointProfiles_DSOUT();
    TapCtrl_1_DSOUT();
  }
  finish_entry();
}
void setpoint_dsdyn_begin() {
  enter_dynamics_begin(kPanel);
  setpointProfiles_DSDYN_BEGIN();
  TapCtrl_1_DSDYN_BEGIN(1, 132.0, 0.0125, 0.8, 8, 8, 3.0, 1000.0, 1);
}
void setpoint_dsout_begin() {
  enter_output_begin(kPanel);
  setpointProfiles_DSOUT_BEGIN();
  TapCtrl_1_DSOUT_BEGIN();
}

// Main's set points: every channel from its input, channel 1's profile of
// six points.
void setpoint_values() { g_sp = main_setpoint_params(); }

// Runs a test case of tests/cases in a scratch folder with the page files
// of examples/plant/run, the map's time step and finish time replaced;
// returns its status.
int run_test_case(const char* cases_dir, const std::string& map_name, const std::string& step_from,
                  const std::string& step_to, const StationEntries& top) {
  const fs::path dir = fs::path(KORVA_BENCH_DIR) / ("case_" + map_name + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* from : {KORVA_PLANT_RUN_DIR, cases_dir})
    for (const auto& e : fs::directory_iterator(from))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  std::stringstream map;
  map << std::ifstream(dir / map_name).rdbuf();
  std::ofstream(dir / map_name) << replaced(map.str(), step_from, step_to);
  std::ofstream(dir / "answers") << "0\n0\n" + map_name + "\n1\n0\n0\n0\n";
  return run_in(dir, top);
}

int run_mardo() {
  const int status = run_test_case(KORVA_CASE_MARDO_DIR, "mardo.map", " FINISH_TIME = 0.11", " FINISH_TIME = 0.4",
                                   StationEntries{mardo_dsdyn, mardo_dsout, mardo_dsdyn_begin, mardo_dsout_begin});
  g_mardo_call.print("Mardo dynamics, with a call");
  g_mardo_no_call.print("Mardo dynamics, without a call");
  g_mardo_output.print("Mardo output");
  return status;
}

int run_setpoint() {
  setpoint_values();
  return run_test_case(KORVA_CASE_SETPOINT_DIR, "setpoint.map", " FINISH_TIME = 0.2", " FINISH_TIME = 0.0102",
                       StationEntries{setpoint_dsdyn, setpoint_dsout, setpoint_dsdyn_begin, setpoint_dsout_begin});
}

// --- the measurement modules ---
inline constexpr ModuleFootprint kSignalsTop{.name = "Feed", .nodes = 1, .subsystems = 1, .branches = {1}};
inline constexpr ModuleFootprint kBuses{.name = "Buses", .nodes = 6, .subsystems = 1, .branches = {6}};
Times g_scan_sample, g_scan_held, g_pll_dynamics, g_pll_output;

void feed_dsdyn() {
  enter_dynamics(kSignalsTop);
  constexpr f64 w = 314.1592653589793, lead = 1.5707963267948966;
  f64 x[6];
  for (int k = 0; k < 3; ++k) {
    const f64 phase = w * g_run.TIME - k * 2.0943951023931953;
    x[2 - k] = std::sqrt(2.0) * std::cos(phase);
    x[5 - k] = 2.0 * std::sqrt(2.0) * std::cos(phase + lead);
  }
  f64 o1 = 0, o2 = 0, o3 = 0;
  // The first scan's next sampling instant (its STOR slot +50) moves on
  // in a call that samples.
  const f64& next = g_nodes.STOR(g_ptrs.NEXC + 50);
  const f64 before = next;
  const double t = once([&] { SymmetricalComponentsCalc_1_1_DSDYN(o1, o2, o3, x[0], x[1], x[2], x[3], x[4], x[5], 50.0); });
  if (!g_run.FirstStep) (next != before ? g_scan_sample : g_scan_held).add(t);
  finish_entry();
}
void feed_dsout() {
  enter_output(kSignalsTop);
  SymmetricalComponentsCalc_1_1_DSOUT();
  finish_entry();
}
void feed_dsdyn_begin() {
  enter_dynamics_begin(kSignalsTop);
  SymmetricalComponentsCalc_1_1_DSDYN_BEGIN();
}
void feed_dsout_begin() {
  enter_output_begin(kSignalsTop);
  SymmetricalComponentsCalc_1_1_DSOUT_BEGIN();
}

void buses_dsdyn() {
  enter_dynamics(kBuses);
  // Each bus a balanced 1 per unit set (0.81639 x 132 kV peak, 50 Hz).
  ESYS1(1, 1, 2, 3, 107.76348, 314.1592653589793, 1.5707963267948966);
  ESYS1(1, 4, 5, 6, 107.76348, 314.1592653589793, 1.5707963267948966);
  f64 bus1[10], bus2[10];
  const double t = once([&] { DDSRF_PLL_1_DSDYN(132.0, 50.0, bus1, bus2); });
  if (!g_run.FirstStep) g_pll_dynamics.add(t);
  finish_entry();
}
void buses_dsout() {
  enter_output(kBuses);
  const double t = once([] { DDSRF_PLL_1_DSOUT(); });
  if (!g_run.FirstStep) g_pll_output.add(t);
  finish_entry();
}
void buses_dsdyn_begin() {
  enter_dynamics_begin(kBuses);
  DDSRF_PLL_1_DSDYN_BEGIN(132.0, 50.0);
}
void buses_dsout_begin() {
  enter_output_begin(kBuses);
  DDSRF_PLL_1_DSOUT_BEGIN(132.0, 50.0);
}

// The symmetrical-components module on the signals test map; returns the
// run's status.
int run_symmetrical() {
  const int status = run_test_case(KORVA_CASE_SIGNALS_DIR, "signals.map", "", "",
                                   StationEntries{feed_dsdyn, feed_dsout, feed_dsdyn_begin, feed_dsout_begin});
  g_scan_sample.print("SymmetricalComponentsCalc_1_1, sample");
  g_scan_held.print("SymmetricalComponentsCalc_1_1, held");
  return status;
}

// DDSRF_PLL_1 on the phase-locked loop test map; returns the run's status.
int run_pll() {
  const int status = run_test_case(KORVA_CASE_PLL_DIR, "pll.map", "", "",
                                   StationEntries{buses_dsdyn, buses_dsout, buses_dsdyn_begin, buses_dsout_begin});
  g_pll_dynamics.print("DDSRF_PLL_1 dynamics");
  g_pll_output.print("DDSRF_PLL_1 output");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_calls = std::max(1L, std::atol(argv[1]));
  if (argc > 2 && std::string(argv[2]) == "inverter") return run_inverter();
  if (argc > 2 && std::string(argv[2]) == "mardo") return run_mardo();
  if (argc > 2 && std::string(argv[2]) == "setpoint") return run_setpoint();
  if (argc > 2 && std::string(argv[2]) == "symmetrical") return run_symmetrical();
  if (argc > 2 && std::string(argv[2]) == "pll") return run_pll();
  g_gs = casetest::gs_from(casetest::kMainGs);
  g_fb = casetest::fb_from(casetest::kMainFb);
  const fs::path dir = fs::path(KORVA_BENCH_DIR) / ("case_modules_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* from : {KORVA_PLANT_RUN_DIR, KORVA_CASE_MODULES_DIR})
    for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), dir / e.path().filename());
  std::stringstream map;
  map << std::ifstream(dir / "modules.map").rdbuf();
  std::string m = replaced(map.str(), " TIME_STEP = 0.0001220703125", " TIME_STEP = 50e-6");
  m = replaced(m, " FINISH_TIME = 0.5", " FINISH_TIME = 0.0102");
  m = replaced(m, " PRINT_STEP = 0.0009765625", " PRINT_STEP = 1e-3");
  std::ofstream(dir / "modules.map") << m;
  std::ofstream(dir / "answers") << "0\n0\nmodules.map\n1\n0\n0\n0\n";
  return run_in(dir, StationEntries{top_dsdyn, top_dsout, top_dsdyn_begin, top_dsout_begin});
}
