// A tiny test case: its module code takes storage slots like a real case,
// reports every step on the console and can be told to fail.
//
//   E2E_ABORT_STEP=n    the dynamics code ends the run with a fatal error in step n
//   E2E_CORRUPT_STEP=n  the dynamics code takes one storage slot more in step n
//   E2E_FINTIM=t        finish time (default 5e-3 s; time step 1e-3 s, print step 2e-3 s)
#include <cstdlib>
#include <string>

#include "run/run_state.hpp"
#include "run/seams_runframe.hpp"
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
  rf::NSTORF += 2;
  rf::NEXC += 1;
  if (g_run.StepCount == env_int("E2E_CORRUPT_STEP")) rf::NSTORF += 1;
  if (g_run.StepCount == env_int("E2E_ABORT_STEP")) g_seams_runframe.abnormal_end("E2E_CASE", 0);
}

void case_dsout() {
  rf::NEXC += 1;
  textio::console_write("case step " + std::to_string(g_run.StepCount) + " TIME=" + textio::fmt_F(g_run.TIME, 9, 6) +
                        (g_run.LastStep ? " last" : "") + "\n");
}

// The run set-up and the map file of this case.
void case_read_data() {
  g_run.DELT = 1e-3;
  g_run.PRINT = 2e-3;
  const char* f = std::getenv("E2E_FINTIM");
  g_run.FINTIM = f != nullptr ? std::atof(f) : 5e-3;
  g_run.NumPgbNames = 0;
  g_dims.ND[10] = 100;
  g_dims.ND[27] = g_dims.ND[28] = g_dims.ND[29] = g_dims.ND[30] = 100;
}

}  // namespace

int main(int argc, char** argv) {
  g_seams_runframe.read_data = case_read_data;
  return korva_start(argc, argv, StationEntries{case_dsdyn, case_dsout, case_dsdyn_begin, nullptr});
}
