// One print step of the output-channel files: the output time and 200
// channel values written as G23.14 fields, ten to a record, into 20 ".out"
// files (OUTPUTFILE mode 3). The files are written into a temporary folder
// that is removed afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "run/output_files.hpp"
#include "run/run_state.hpp"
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

}  // namespace
}  // namespace korva

BENCHMARK(korva::BM_PrintStep)->Arg(200);
