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
#include "fuzz_support.hpp"

namespace {

using namespace korva;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::dimensions_are_small(data, size)) return 0;
  static const bool in_scratch = fuzz::enter_scratch_dir("map");
  (void)in_scratch;
  if (FILE* f = std::fopen("fuzz.map", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string console;
  textio::set_console_capture(&console);
  fuzz::reset_state();
  g_setup.StartMode = "DATA";
  set_file_slot(kSlotStartFile, "fuzz.map");
  try {
    READDATA();
  } catch (const RunAbort&) {
  }
  fuzz::reset_state();
  textio::set_console_capture(nullptr);
  return 0;
}
