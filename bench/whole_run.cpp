// A whole run as a user makes it: the network probe case (every node voltage
// and branch current a channel, up to 9990, written to the ".out" files every
// millisecond of simulated time, or every step)
// on the ladder and the grid of networks.hpp, given by a map file and one page
// file, run as a process. Each network runs to two finish times, each of them
// several times; the CPU time of the process (user + system), the lowest of
// the runs to each finish time, gives the cost per step of a whole run and,
// taken back to zero steps, the cost before the first step (reading the map
// and page files, opening the output files); the peak resident memory of the
// runs is shown with them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "networks.hpp"

extern char** environ;

namespace korva::test {
namespace {

namespace fs = std::filesystem;

constexpr f64 kStep = 10e-6;
// Channels of a probe case beyond 999 files of ten are dropped.
constexpr int32 kMaxChannels = 9990;

std::string type_word(const NetBranch& b) {
  std::string t;
  if (b.hasR) t += 'R';
  if (b.hasL) t += 'L';
  if (b.hasC) t += 'C';
  if (b.source) t += 'E';
  return t;
}

// Writes the case of net into dir: "run.map" and "run.dta", with the
// solution method chosen by sparse; every_step prints every time step
// instead of every millisecond.
void write_case(const fs::path& dir, const NetList& net, bool sparse, bool every_step) {
  fs::create_directories(dir);
  const int32 nb = static_cast<int32>(net.branches.size());
  const int32 channels = std::min(net.nodes + nb, kMaxChannels);
  {
    std::ofstream m(dir / "run.map");
    m << "DIMENSIONS:\n NODES = " << net.nodes << "\n SUBSYS = 1\n BRANCHES = " << nb + 2
      << "\n NNODES = " << net.nodes + 10 << "\n PGBS = " << channels
      << "\n SPARSITY = " << net.nodes * (net_bandwidth(net) + 1) + 10 << "\n";
    m << "PARAMETERS:\n TITLE = '" << net.name << "'\n TIME_STEP = 10e-6\n PRINT_STEP = " << (every_step ? "10e-6" : "1e-3") << "\n";
    m << " FINISH_TIME = FINISH\n";
    if (sparse) m << " USE_SPARSE = YES\n SPARSE_LIMIT = 0\n";
    m << "SUBSYSDIM:\n 1 " << net.nodes << "\nMAP: run.dta\n 1 " << net.nodes;
    for (int32 k = 1; k <= net.nodes; ++k) m << (k % 20 == 1 ? "\n " : " ") << k;
    m << "\n 0 0\nPGBList:\n";
    for (int32 k = 1; k <= channels; ++k) m << "channel " << k << "\n";
    m << "ENDCASE:\n";
  }
  std::ofstream p(dir / "run.dta");
  p << "! " << net.name << "\nBRANCHES:\n";
  for (const NetBranch& b : net.branches) {
    p << ' ' << b.from << ' ' << b.to << ' ' << type_word(b);
    if (b.hasR) p << ' ' << b.R;
    if (b.hasL) p << ' ' << b.L;
    if (b.hasC) p << ' ' << b.C;
    if (b.source) p << ' ' << b.E * 1000.0;
    p << '\n';
  }
  p << "ENDPAGE\n";
}

// The machine's load average over the last minute, beside every figure
// (load_1min): CPU times of a process grow with the load of the machine.
void load_counter(benchmark::State& state) {
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
}

// CPU seconds (user + system) and peak resident memory of one run.
struct RunCost {
  f64 cpu_s = -1.0;  // negative when the run failed
  f64 peak_mb = 0.0;
};

// Runs exe in dir on the map file map to the given finish time, writing
// the ".out" files of base.
RunCost run_exe(const std::string& exe, const fs::path& dir, const std::string& map, const std::string& base,
                f64 finish) {
  {
    std::ifstream in(dir / map);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("FINISH_TIME = ");
    const auto end = text.find('\n', at);
    text.replace(at, end - at, "FINISH_TIME = " + std::to_string(finish));
    std::ofstream(dir / map) << text;
  }
  std::ofstream(dir / "answers") << "0\n0\n" << map << "\n1\n1\n" << base << "\n0\n0\n";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, (dir / "answers").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const std::string arg = "-startup:alone";
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return {};
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  auto sec = [](const timeval& t) { return static_cast<f64>(t.tv_sec) + 1e-6 * static_cast<f64>(t.tv_usec); };
  // ru_maxrss is in kilobytes.
  return {sec(ru.ru_utime) + sec(ru.ru_stime), static_cast<f64>(ru.ru_maxrss) / 1024.0};
}

// Runs the probe case in dir to the given finish time.
RunCost run_case(const fs::path& dir, f64 finish) {
  // KORVA_PROBE_EXE names another build of the probe case (figures before
  // and after a change, in the same minute).
  const char* other = std::getenv("KORVA_PROBE_EXE");
  return run_exe(other != nullptr && *other != 0 ? other : KORVA_PROBE_CASE, dir, "run.map", "probe", finish);
}

// Lowest CPU seconds of run(short) and run(long) over the benchmark's
// iterations and the larger peak memory; not ok (the benchmark skipped with
// failure) when a run failed. A process's CPU time grows, never shrinks, with
// the load of the machine (a run that waits for a core and its cache), so the
// lowest of several runs is the figure nearest the run's own cost; the
// difference of two means, or of two single runs, can even come out negative.
struct PairCost {
  f64 peak = 0.0;
  f64 min_short = 0.0, min_long = 0.0;
  bool ok = false;
};
template <class Run>
PairCost time_pair(benchmark::State& state, Run run, f64 short_finish, f64 long_finish, const char* failure) {
  PairCost c;
  int64_t runs = 0;
  for (auto _ : state) {
    const RunCost a = run(short_finish);
    const RunCost b = run(long_finish);
    if (a.cpu_s < 0.0 || b.cpu_s < 0.0) {
      state.SkipWithError(failure);
      return c;
    }
    c.min_short = runs == 0 ? a.cpu_s : std::min(c.min_short, a.cpu_s);
    c.min_long = runs == 0 ? b.cpu_s : std::min(c.min_long, b.cpu_s);
    c.peak = std::max({c.peak, a.peak_mb, b.peak_mb});
    ++runs;
  }
  c.ok = runs > 0;
  return c;
}

// Runs to each finish time (the benchmark's iterations), of which the
// lowest CPU time counts.
constexpr int kRunsEach = 5;

// Finish times of the two runs: one print step (1 ms, 100 steps: a finish
// time before the first print time is moved up to it), and 20 ms (2000 steps).
constexpr int32 kShortSteps = 100;
constexpr int32 kLongSteps = 2000;

// split: the ladder of range(0) sections with R and L as branches of their
// own (split_ladder_net) instead of range(0) nodes.
void BM_WholeRun(benchmark::State& state, bool sparse, bool every_step, bool split = false) {
  const char* other = std::getenv("KORVA_PROBE_EXE");
  if (std::string(KORVA_PROBE_CASE).empty() && (other == nullptr || *other == 0)) {
    state.SkipWithError("the probe case is built with the tests (or named by KORVA_PROBE_EXE)");
    return;
  }
  const auto id = static_cast<int32>(state.range(0));
  const NetList net = split ? split_ladder_net(id) : id > 0 ? ladder_net(id) : grid_net(-id, -id);
  const fs::path dir = fs::path(KORVA_BENCH_DIR) / "whole_run" /
                       (net.name + (sparse ? "_sparse" : "_dense") + (every_step ? "_every_step" : ""));
  write_case(dir, net, sparse, every_step);
  const PairCost c = time_pair(state, [&](f64 t) { return run_case(dir, t); }, kShortSteps * kStep,
                               kLongSteps * kStep, "the probe case failed (see console.txt in the case folder)");
  if (!c.ok) return;
  const f64 t_short = c.min_short, t_long = c.min_long, peak = c.peak;
  const f64 per_step = (t_long - t_short) / (kLongSteps - kShortSteps);
  // Even the lowest of the long runs no longer than the lowest of the short:
  // the load changed too much under the runs for a figure per step.
  const std::string unusable = t_long > t_short ? "" : "; the load varied too much, run again";
  state.counters["cpu_s_100_steps"] = t_short;
  state.counters["cpu_s_2000_steps"] = t_long;
  state.counters["us_per_step"] = per_step * 1e6;
  state.counters["setup_ms"] = (t_short - kShortSteps * per_step) * 1e3;
  state.counters["peak_MB"] = peak;
  load_counter(state);
  state.SetLabel(net.name + (sparse ? " sparse" : " dense") + (every_step ? ", every step printed" : "") + unusable);
}

BENCHMARK_CAPTURE(BM_WholeRun, dense, false, false)->Arg(1000)->Arg(-100)->Iterations(kRunsEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, sparse, true, false)->Arg(1000)->Arg(-100)->Iterations(kRunsEach)->Unit(benchmark::kMillisecond);
// The ladder with every step printed: the channel output at the network's pace.
BENCHMARK_CAPTURE(BM_WholeRun, dense_every_step, false, true)->Arg(1000)->Iterations(kRunsEach)->Unit(benchmark::kMillisecond);
// The ladder of 1000 sections with R and L apart: 2001 nodes, 5003
// channels, dense n x n matrices of 32 MB each; both methods also on the
// ladder of 2000 sections (4001 nodes), the sparse one on that of 10,000
// (20,001 nodes) too, its peak memory growing with the nodes: it keeps no
// n x n array.
BENCHMARK_CAPTURE(BM_WholeRun, dense_split, false, false, true)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kRunsEach)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, sparse_split, true, false, true)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(kRunsEach)
    ->Unit(benchmark::kMillisecond);

// The bundled case (examples/plant, 50 us step, a row every 1 ms) on the
// case executable, at two finish times: CPU seconds per simulated second
// (below 1.0 is faster than real time) between them and the set-up before
// the first step (reading the map and 49 page files, the controllers' first
// calls). Two windows: the start-up (0.1 to 1.1 s) and feed-in, where both
// units run in their feeding state (from 3.1 s; 3.3 to 4.3 s). A process's
// CPU time varies from run to run with the machine's load, so each finish
// time runs five times and the figures come from the lowest of each.
void BM_BundledCase(benchmark::State& state, f64 kPlantShort, f64 kPlantLong) {
  const fs::path dir = fs::path(KORVA_BENCH_DIR) / "whole_run" / "plant";
  const fs::path run = dir / "run";
  fs::remove_all(dir);
  fs::create_directories(run);
  const fs::path src = KORVA_PLANT_RUN_DIR;
  for (const auto& e : fs::directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".dta" || ext == ".txt" || ext == ".map") fs::copy_file(e.path(), run / e.path().filename());
  }
  for (const auto& e : fs::directory_iterator(src.parent_path()))
    if (e.path().extension() == ".txt") fs::copy_file(e.path(), dir / e.path().filename());
  const PairCost c =
      time_pair(state, [&](f64 t) { return run_exe(KORVA_EMTCASE, run, "plant.map", "plant", t); }, kPlantShort,
                kPlantLong, "the bundled case failed (see console.txt in its run folder)");
  if (!c.ok) return;
  const f64 per_second = (c.min_long - c.min_short) / (kPlantLong - kPlantShort);
  state.counters["cpu_s_per_sim_s"] = per_second;
  state.counters["setup_ms"] = (c.min_short - kPlantShort * per_second) * 1e3;
  state.counters["peak_MB"] = c.peak;
  load_counter(state);
  state.SetLabel(std::string("bundled case, 50 us step") +
                 (c.min_long > c.min_short ? "" : "; the load varied too much, run again"));
}

BENCHMARK_CAPTURE(BM_BundledCase, start_up, 0.1, 1.1)->Iterations(kRunsEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BundledCase, feed_in, 3.3, 4.3)->Iterations(kRunsEach)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::test
