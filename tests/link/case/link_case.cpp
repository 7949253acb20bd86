// A tiny case for the linked end-to-end tests: its dynamics code copies the
// design environment's control value CX(1) into the case storage STOF(1)
// (which a registered control word reads back) and reports it every step.
//
//   LINK_CASE_ABORT_STEP=n   the dynamics code reports an error and ends the run in step n
//   LINK_CASE_DISPLAY=1      the output code sends the display value "Pd" (10 times the
//                            step count) of module 1, display 4, every step
#include <cstdlib>
#include <string>

#include "link/display.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "run/start.hpp"
#include "storage/case_arrays.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

int env_int(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : -1;
}

void case_dsdyn() {
  if (g_case.CX.allocated() && g_case.STOF.allocated()) g_case.STOF(1) = g_case.CX(1);
  if (g_run.StepCount == env_int("LINK_CASE_ABORT_STEP")) {
    COMP_MESSAGE(0, 0, 2, 1, "Case fault for the test");
    ABNORMAL_END("LINK_CASE", 0);
  }
}

void case_dsout() {
  const double cx = g_case.CX.allocated() ? g_case.CX(1) : 0.0;
  if (env_int("LINK_CASE_DISPLAY") == 1) DISP_REAL(1, 4, 10.0 * g_run.StepCount, "Pd      ");
  textio::console_write("case step " + std::to_string(g_run.StepCount) + " CX1=" + textio::fmt_F(cx, 6, 2) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{case_dsdyn, case_dsout, nullptr, nullptr});
}
