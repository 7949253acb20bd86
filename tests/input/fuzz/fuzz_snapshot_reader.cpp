// libFuzzer target: feeds arbitrary bytes to the snapshot reader as the
// snapshot a run starts from. Every outcome must be a normal return or an
// orderly end of the run through the abort point; a crash, a hang or a memory
// error is a fault. The seed is a snapshot written by a probe-case run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.hpp"
#include "input/snapshot_files.hpp"
#include "run/run_abort.hpp"

using namespace korva;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::dimensions_are_small(data, size)) return 0;
  static const bool in_scratch = fuzz::enter_scratch_dir("snapshot");
  (void)in_scratch;
  if (FILE* f = std::fopen("fuzz.snp", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string console;
  textio::set_console_capture(&console);
  fuzz::reset_state();
  g_setup = RunSetup{};
  g_setup.StartMode = "SNAP";
  set_file_slot(kSlotStartFile, "fuzz.snp");
  try {
    READSNP();
  } catch (const RunAbort&) {
  }
  fuzz::reset_state();
  textio::set_console_capture(nullptr);
  return 0;
}
