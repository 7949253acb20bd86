/*
 * Runs the linked side of a run in four exchanges: header, step start, step end and end of run.
 * The handler GUI_MESSAGES changes granted_steps and returns an answer, where 1 means stop and
 * leads to USER_END_RUN. The exchanges share g_run, so step flags and counters must be set before
 * a call.
 */
#include "run/link_exchange.hpp"

#include <string>

#include "input/run_setup.hpp"
#include "lines/lines.hpp"
#include "link/controls.hpp"
#include "link/gui_messages.hpp"
#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"

namespace korva {

void LINK_RUN_HEADER(int32& granted_steps, int32 print_interval) {
  granted_steps = 0;
  std::string name(16, ' ');
  computer_name(name);
  // A name of blanks only gives npos and so becomes empty.
  const std::size_t end = name.find_last_not_of(' ');
  name.resize(end == std::string::npos ? 0 : end + 1);
  if (name.size() > 15) name.resize(15);
  // Keeps the division below from dividing by 0. With 1000 steps and an interval of 10, 100 is
  // sent.
  const int32 p = print_interval < 1 ? 1 : print_interval;
  link_send_int(0, 2);
  link_send_int(0, g_run.NumPgbNames);
  link_send_int(0, g_run.RunSteps / p);
  link_send_int(0, g_run.NumRuns);
  link_send_int(0, g_run.RunIndex);
  link_send_int(0, g_run.ClientId);
  link_send_string(0, name);
  link_send_message(0);
  SEND_XPLLINE();
  if (g_run.FirstRun) INIT_CTRLS();
  link_send_int(0, 20);
  link_send_real(0, g_run.PRINT * 1e6);
  link_send_message(0);
}

void LINK_STEP_START(int32& granted_steps, bool message_waiting, bool& stop_requested) {
  RESTORE_BTNS();
  // Later steps skip the handler while granted steps remain and no message waits.
  if (g_run.FirstStep || message_waiting || granted_steps <= 0) {
    int32 answer = 0;
    GUI_MESSAGES(granted_steps, answer);
    if (answer == 1) {
      stop_requested = true;
      USER_END_RUN(1);
    }
  }
  if (g_run.FirstStep && !g_run.ReadDataPass && g_run.NumPgbNames == g_run.SnapChannelCount &&
      !g_setup.DisplaysOff) {
    // A registered control that reports time reports the snapshot's step.
    --g_run.StepCount;
    SEND_CTRLS();
    ++g_run.StepCount;
  }
  bool& refresh = g_run.DisplayRefresh;
  if (g_run.FirstStep || g_run.LastStep) refresh = true;
  // Tested last, so switched-off displays win over the first and last step.
  if (g_setup.DisplaysOff) refresh = false;
}

void LINK_STEP_END(bool print_step) {
  if (g_setup.DisplaysOff) {
    PROGRESS_MSG(g_run.FirstStep ? 0 : 1);
    return;
  }
  if (g_run.FirstStep || print_step) {
    PROGRESS_MSG(0);
    SEND_CTRLS();
  }
}

void LINK_END_OF_RUN(int32& granted_steps, bool& stop_requested) {
  SEND_METERS();
  SEND_CTRLS();
  SEND_ENDRUN();
  int32 answer = 0;
  // Each call waits for a message (nothing is granted); a failed link ends
  // the run inside the handler, so this loop ends on stop or continue.
  do {
    granted_steps = 0;
    GUI_MESSAGES(granted_steps, answer);
    // Drops a grant that came with the answer, so the caller gets 0 back.
    granted_steps = 0;
  } while (answer == 0);
  if (answer == 1) {
    stop_requested = true;
    USER_END_RUN(1);
  } else {
    int32 more = 0;
    link_recv_int(0, more);
    if (g_setup.ExtendRuns && more == 1) ++g_run.NumRuns;
  }
}

}  // namespace korva
