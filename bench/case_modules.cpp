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
//     bench_case_modules [calls a round] [inverter]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "case/contract.hpp"
#include "case/modules.hpp"
#include "main_values.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"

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
  const int32 nb = g_case.NBRANCH(1);
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < g_calls; ++i) {
      g_ptrs = P;
      g_case.NBRANCH(1) = nb;
      entry();
    }
    const std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count() / static_cast<double>(g_calls));
  }
  g_ptrs = P;
  g_case.NBRANCH(1) = nb;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_calls = std::max(1L, std::atol(argv[1]));
  if (argc > 2 && std::string(argv[2]) == "inverter") return run_inverter();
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
