// Default definitions of the network's seams (see seams.hpp).
#include "network/seams.hpp"

#include <string>

#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::netseam {

void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 lines, std::string_view text) {
  korva::COMP_MESSAGE(id1, id2, severity, lines, text);
}

void current_component(int32& id1, int32& id2) {
  id1 = g_msg.MsgArgs.id1;
  id2 = g_msg.MsgArgs.id2;
}

void ABNORMAL_END(std::string_view name, int32 mode) { korva::ABNORMAL_END(name, mode); }

void console_line(std::string_view line) {
  std::string out(line);
  out += '\n';
  textio::console_write(out);
}

bool show_progress_or_link() { return g_run.LinkActive; }

// Without transformers the step only moves the nodal history currents into
// their previous values and clears them for the branch history update.
void DSMDYN(int32 ss) {
  using namespace net;
  const int32 nn = BusCount(ss);
  for (int32 n = 1; n <= nn; ++n) {
    NodeHistCurPrev(n, ss) = NodeHistCur(n, ss);
    NodeHistCur(n, ss) = 0.0;
  }
}

void TLINE_STEP() {}
void TLINE_ENDSTEP() {}
int32 tlines_total() { return 0; }

}  // namespace korva::netseam
