// A tiny test case: its module code takes storage slots like a real case,
// reports every step on the console and can be told to fail.
//
//   E2E_ABORT_STEP=n    the dynamics code ends the run with a fatal error in step n
//   E2E_CORRUPT_STEP=n  the dynamics code takes one storage slot more in step n
//
// The run is set up as any case's: from the console dialogue (or the design
// environment) and the map file that it names.
#include <cstdlib>
#include <string>

#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "storage/pointers.hpp"
#include "run/start.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

int env_int(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : -1;
}

void case_dsdyn_begin() {
  textio::console_write("case begin, client id " + std::to_string(g_run.ClientId) + "\n");
}

void case_dsdyn() {
  g_ptrs.NSTORF += 2;
  g_ptrs.NEXC += 1;
  if (g_run.StepCount == env_int("E2E_CORRUPT_STEP")) g_ptrs.NSTORF += 1;
  if (g_run.StepCount == env_int("E2E_ABORT_STEP")) ABNORMAL_END("E2E_CASE", 0);
}

void case_dsout() {
  g_ptrs.NEXC += 1;
  textio::console_write("case step " + std::to_string(g_run.StepCount) + " TIME=" + textio::fmt_F(g_run.TIME, 9, 6) +
                        (g_run.LastStep ? " last" : "") + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{case_dsdyn, case_dsout, case_dsdyn_begin, nullptr});
}
