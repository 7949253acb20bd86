// One print step of the output-channel files: the output time and 200
// channel values written as G23.14 fields, ten to a record, into 20 ".out"
// files (OUTPUTFILE mode 3). The files are written into a temporary folder
// that is removed afterwards. BM_ToCharsLoop is the floor it is measured
// against: one std::to_chars call a value. Figures (Release, shared machine,
// lowest of five): about 14 us per print step (68 ns a value, the writes to
// the files included), 1.1 x the floor's 12 us.
//
// BM_RecordAddSample: the same print step with "-outtype bin", the record
// output writer's AddSample for 200 channels, appending through the test
// record-file library (built with the tests; the benchmark is left out
// without it). AddSample itself looks the channel up by index and makes two
// library calls; it neither allocates nor touches a text. Figure (Release,
// shared machine): about 11 us per print step of 200 channels (56 ns a
// channel, the test library's append included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "link/output_file.hpp"
#include "link/record_lib.hpp"
#include "run/output_files.hpp"
#include "run/run_state.hpp"
#include "storage/dimensions.hpp"
#include "storage/node_arrays.hpp"
#include "textio/textio.hpp"

namespace fs = std::filesystem;

namespace korva {
namespace {

void open_files(int32 n) {
  g_run = RunControl{};
  g_run.DELT = 5e-5;
  g_run.CaseTitle = "Print step benchmark";
  g_run.LastRun = true;
  g_datafile.DataUnit = 49;
  g_setup.FileNameTable[kSlotOutput] = textio::pad("bench.out", 34);
  g_outfiles = OutputFilesState{};
  g_nodes.PGB.allocate_cleared(n);
  g_nodes.PGBNAME.allocate_cleared(n);
  g_nodes.IPGBS.allocate_cleared(n);
  g_nodes.MPGBS.allocate_cleared(n);
  for (int32 k = 1; k <= n; ++k) {
    const std::string t = textio::pad("Channel " + std::to_string(k), 200);
    std::copy(t.begin(), t.end(), reinterpret_cast<char*>(&g_nodes.PGBNAME(k)));
    g_nodes.IPGBS(k) = k;
  }
  g_run.NumPgbNames = n;
  OUTPUTFILE(1);
}

void BM_PrintStep(benchmark::State& state) {
  const auto n = static_cast<int32>(state.range(0));
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("korva_bench_print_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  open_files(n);
  long long step = 0;
  for (auto _ : state) {
    ++step;
    g_run.StepCount = static_cast<int32>(step);
    // Values of every magnitude the files see: fixed and exponent forms.
    for (int32 k = 1; k <= n; ++k) g_nodes.PGB(k) = (k % 7 == 0 ? 1e-5 : 1.0) * (0.37 * k + 1e-3 * static_cast<f64>(step));
    OUTPUTFILE(3);
  }
  state.SetItemsProcessed(state.iterations() * n);
  OUTPUTFILE(2);
  fs::current_path(old);
  fs::remove_all(dir);
}

// The floor the print step is measured against: one std::to_chars call per
// value (scientific, 14 significant digits, the digits a G23.14 field shows)
// into a buffer, over the same values as BM_PrintStep.
void BM_ToCharsLoop(benchmark::State& state) {
  const auto n = static_cast<int32>(state.range(0));
  std::vector<f64> v(static_cast<std::size_t>(n) + 1);
  char buf[32];
  long long step = 0;
  for (auto _ : state) {
    ++step;
    for (int32 k = 1; k <= n; ++k) v[k] = (k % 7 == 0 ? 1e-5 : 1.0) * (0.37 * k + 1e-3 * static_cast<f64>(step));
    for (int32 k = 0; k <= n; ++k) {
      const auto r = std::to_chars(buf, buf + sizeof buf, v[k], std::chars_format::scientific, 13);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::DoNotOptimize(buf);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

#ifdef KORVA_BENCH_RECORD_LIB
void BM_RecordAddSample(benchmark::State& state) {
  const auto n = static_cast<int32>(state.range(0));
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("korva_bench_record_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::string failure;
  OutputFile* w = recordlib_load(KORVA_BENCH_RECORD_LIB) ? OutputFile::Create("bench", failure) : nullptr;
  if (w == nullptr) {
    state.SkipWithError(("no record writer: " + failure + g_recordlib.Failure).c_str());
    fs::current_path(old);
    fs::remove_all(dir);
    return;
  }
  g_dims.ND[13] = n;
  w->ParseDefinition("1 1 -1 1");
  for (int32 k = 1; k <= n; ++k)
    w->ParseDefinition("3 " + std::to_string(k) + " " + std::to_string(100 + k) + " 1 " + std::to_string(k) +
                       " \"Channel " + std::to_string(k) + "\" Bench kV 1 -1");
  long long step = 0;
  for (auto _ : state) {
    ++step;
    const f64 t = 5e-5 * static_cast<f64>(step);
    for (int32 k = 1; k <= n; ++k) w->AddSample(k, 0.37 * k + 1e-3 * static_cast<f64>(step), t);
  }
  state.SetItemsProcessed(state.iterations() * n);
  delete w;
  recordlib_unload();
  fs::current_path(old);
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace korva

BENCHMARK(korva::BM_PrintStep)->Arg(200);
BENCHMARK(korva::BM_ToCharsLoop)->Arg(200);
#ifdef KORVA_BENCH_RECORD_LIB
BENCHMARK(korva::BM_RecordAddSample)->Arg(200);
#endif
