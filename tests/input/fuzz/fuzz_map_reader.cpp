// libFuzzer target: feeds arbitrary bytes to the map-file reader as a map
// file. Every outcome must be a normal return or an orderly end of the run
// through the abort point; a crash, a hang or a memory error is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/data_files.hpp"
#include "input/map_file.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

// Dimension values above a small bound are passed over: they size the
// solver arrays, and a valid map file may ask for more memory than the
// fuzzing machine has (the allocator then ends the process by design).
// Every "=" before the PARAMETERS: text may be a dimension line.
bool numbers_are_small(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = text.find("PARAMETERS");
  for (std::size_t p = text.find('='); p != std::string::npos && p < end; p = text.find('=', p + 1)) {
    std::size_t q = p + 1;
    while (q < text.size() && !(text[q] >= '0' && text[q] <= '9') && text[q] != '\n') ++q;
    long long v = 0;
    while (q < text.size() && text[q] >= '0' && text[q] <= '9' && v < 1000000) v = v * 10 + (text[q++] - '0');
    if (v > 200) return false;
  }
  return true;
}

void reset_state() {
  for (int u = kNoDataUnit + 1; u <= kMaxDataUnit + 1; ++u)
    if (textio::unit_is_open(u)) textio::close_unit(u);
  g_datafile = DataFileState{};
  g_map = MapReadState{};
  g_params = SolverParameters{};
  FREE_ALL();
  int32 status = 0;
  FREE_SSARRAYS(status);
  g_dims = Dimensions{};
  g_run.RunIndex = 1;
  g_run.FirstRun = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!numbers_are_small(data, size)) return 0;
  static const std::string dir = [] {
    std::string d = "/tmp/korva_fuzz_map_" + std::to_string(::getpid());
    std::string cmd = "mkdir -p " + d;
    if (std::system(cmd.c_str()) != 0) std::abort();
    if (::chdir(d.c_str()) != 0) std::abort();
    return d;
  }();
  (void)dir;
  if (FILE* f = std::fopen("fuzz.map", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string console;
  textio::set_console_capture(&console);
  reset_state();
  g_setup.StartMode = "DATA";
  set_file_slot(kSlotStartFile, "fuzz.map");
  try {
    READDATA();
  } catch (const RunAbort&) {
  }
  reset_state();
  textio::set_console_capture(nullptr);
  return 0;
}
