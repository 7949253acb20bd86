#include "link/gui_messages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "lines/lines.hpp"
#include "link/controls.hpp"
#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// The longest busy delay that a step request of 0 or less asks for, in
// thousands of rounds.
constexpr int32 kMaxDelayThousands = 1000;

[[noreturn]] void fail(const char* routine, const std::string& text) {
  COMP_MESSAGE(0, 0, 2, 1, text);
  ABNORMAL_END(routine, 0);
}

// A message that ends before its values ends the run: its values are not
// to be trusted.
void check_complete(int32 code) {
  if (link_read_overrun(0)) {
    fail("GUI_MESSAGES", "Incomplete message " + std::to_string(code) + " from the design environment");
  }
}

// A value from the design environment that no quantity of the case can
// take (not a finite number, or beyond the output limit of +-1e99) is
// refused with a warning (message 14, severity 1); the earlier value stays.
bool refused_value(f64 value, const std::string& what) {
  if (std::isfinite(value) && std::fabs(value) < 1e99) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  COMP_WARNING(0, 0, 1, what + " from the design environment is not a finite number below 1e99 (" + text +
                            "): refused, the earlier value kept");
  return true;
}

void reply_step_time() {
  link_send_int(0, 4);
  link_send_int(0, g_run.StepCount);
  link_send_real(0, g_run.TIME);
  link_send_message(0);
}

void unimplemented(int32 code) {
  char line[64];
  std::snprintf(line, sizeof line, " Unimplemented message #%12d\n", code);
  textio::console_write(line);
}

}  // namespace

[[noreturn]] void link_lost(const char* routine, const char* what) {
  std::fprintf(stderr, "\nThe link to the design environment failed %s; the run ends.\n", what);
  std::fflush(stderr);
  ABNORMAL_END(routine, 0);
}

void SET_VAR() {
  int32 index = 0;
  link_recv_int(0, index);
  RtArray<f64>& cx = g_case.CX;
  if (link_read_overrun(0) || !cx.allocated() || index < 1 || index > g_dims.ND[16] || index > cx.extent(1)) {
    fail("SET_VAR", "Invalid address of Slider/Switch/Dial");
  }
  f64 value = 0.0;
  link_recv_real(0, value);
  check_complete(4);
  if (refused_value(value, "Slider/Switch/Dial value for control " + std::to_string(index))) return;
  cx(index) = value;
  link_send_int(0, 9);
  link_send_int(0, index);
  link_send_message(0);
}

void SET_BUTTON() {
  int32 index = 0;
  link_recv_int(0, index);
  RtArray<f64>& cx = g_case.CX;
  if (link_read_overrun(0) || !cx.allocated() || index < 1 || index > g_dims.ND[16] || index > cx.extent(1)) {
    fail("SET_BUTTON", "Invalid address of Push Button");
  }
  f64 value = 0.0;
  link_recv_real(0, value);
  check_complete(7);
  if (refused_value(value, "Push Button value for control " + std::to_string(index))) return;
  LinkControls& c = g_link_controls;
  if (c.ButtonCount >= kMaxButtonPresses) return;  // a full queue loses the press
  ++c.ButtonCount;
  c.ButtonIndex[static_cast<std::size_t>(c.ButtonCount)] = index;
  c.ButtonSaved[static_cast<std::size_t>(c.ButtonCount)] = cx(index);
  cx(index) = value;
}

void GET_TXARRAY() {
  RtArray<f64>& tx = g_stor.TX;
  const int32 bound = std::min(g_dims.ND[37], tx.allocated() ? tx.extent(1) : 0);
  // Every read advances through the message or, past its end, gives 0 and so
  // ends the pairs: the loop is bounded by the message length.
  for (;;) {
    int32 index = 0;
    link_recv_int(0, index);
    if (index <= 0) break;
    if (index > bound) fail("GET_TXARRAY", "Invalid element of TX array");
    f64 value = 0.0;
    link_recv_real(0, value);
    check_complete(21);
    if (refused_value(value, "Transmitter value for element " + std::to_string(index))) continue;
    tx(index) = value;
  }
}

void CTRL_QUERY() {
  int32 word = 0;
  int32 count = 0;
  link_recv_int(0, word);
  link_recv_int(0, count);
  check_complete(6);
  if (!control_word_valid(word, count)) {
    fail("CTRL_QUERY", "Invalid control word or count in values request: " + std::to_string(word) + ", " +
                           std::to_string(count));
  }
  link_send_int(0, 6);
  link_send_int(0, word);
  link_send_int(0, count);
  ENCODE_CTRL2(word, count);
  link_send_message(0);
}

void SET_PRINTSTEP(f64 requested) {
  if (refused_value(requested, "Print step")) return;
  int32 n = 1;
  if (g_run.DELT > 0.0) {
    const f64 ratio = requested / g_run.DELT;
    if (ratio >= 2147483647.0) {
      n = 2147483647;
    } else if (ratio >= 1.0) {
      n = static_cast<int32>(std::lround(ratio));
    }
  }
  const f64 current = g_run.DELT > 0.0 ? g_run.PRINT / g_run.DELT : 0.0;
  const long long now = std::isfinite(current) ? std::llround(current) : 0;
  if (n == now) return;
  g_run.PRINT = n * g_run.DELT;
  if (g_run.LinkActive) {
    link_send_int(0, 20);
    link_send_real(0, g_run.PRINT * 1e6);
    link_send_message(0);
  }
}

void SEND_STEPTIME(int32 n) {
  // A delay of n thousand rounds of floating-point work, bounded so that a
  // request cannot hold the run for long.
  const int64_t rounds = static_cast<int64_t>(std::min(std::max(n, 0), kMaxDelayThousands)) * 1000;
  volatile f64 scratch = 1.123456789;
  for (int64_t k = 1; k <= rounds; ++k) {
    const f64 v = scratch;
    scratch = (k % 2 == 1) ? std::sqrt(v) : v * v;
  }
  reply_step_time();
}

void CTRL_LIST(int32 command, int32 word) {
  switch (command) {
    case 0:
      SEND_CTRLS();
      return;
    case 2:
      // A full list ignores the registration (no reply). Any other word is
      // listed and acknowledged, so that the values of message 1 stay those
      // of the peer's list; a word that names no element of the case sends
      // zeros of its type's layout, and the peer is told so.
      if (g_link_controls.ControlCount >= kMaxControlWords) return;
      if (!control_word_valid(word, 1)) {
        const int32 type = decode_control_word(word).type;
        COMP_WARNING(0, 0, 1,
                     "Control word " + std::to_string(word) + " registered " +
                         (type > 11 ? "is of type " + std::to_string(type) + ", which is no type of element (0 to 11)"
                                    : std::string("names no element of the case")) +
                         ": its value is sent as 0");
      }
      if (register_control_word(word)) {
        link_send_int(0, 7);
        link_send_int(0, word);
        link_send_message(0);
      }
      return;
    case 3:
      if (remove_control_word(word)) {
        link_send_int(0, 8);
        link_send_int(0, word);
        link_send_message(0);
      }
      return;
    default:
      return;
  }
}

void GUI_MESSAGES(int32& allowance, int32& stop_state) {
  stop_state = 0;
  for (;;) {
    const bool wait = allowance <= 0;
    if (!link_recv_message(0, wait)) {
      if (wait) link_lost("GUI_MESSAGES", "while the run waited for it");
      return;
    }
    int32 code = 0;
    link_recv_int(0, code);
    switch (code) {
      case 0:
        stop_state = 1;
        allowance = std::max(allowance, 2);
        return;
      case 1: {
        int32 n = 0;
        link_recv_int(0, n);
        check_complete(1);
        if (n > 0) {
          allowance = static_cast<int32>(std::min<int64_t>(static_cast<int64_t>(allowance) + n, 2147483647));
        } else {
          SEND_STEPTIME(n == INT32_MIN ? kMaxDelayThousands : -n);
        }
        break;
      }
      case 2:
      case 3: {
        int32 word = 0;
        link_recv_int(0, word);
        check_complete(code);
        CTRL_LIST(code, word);
        break;
      }
      case 4:
        SET_VAR();
        break;
      case 5: {
        f64 ps = 0.0;
        link_recv_real(0, ps);
        check_complete(5);
        SET_PRINTSTEP(ps);
        break;
      }
      case 6:
        CTRL_QUERY();
        break;
      case 7:
        SET_BUTTON();
        break;
      case 8:
        SEND_METERS();
        break;
      case 15:
        if (g_setup.RunInstance == 1) {
          g_setup.ManualSnapshot = true;
          WRITESNP();
          g_setup.ManualSnapshot = false;
        }
        break;
      case 21:
        GET_TXARRAY();
        break;
      case 22:
        stop_state = 2;
        return;
      case 23:
        g_run.NumRuns = g_run.RunIndex;
        g_run.LastRun = true;
        break;
      case 25:
        REC_XPL_PORT();
        break;
      case 28:
        allowance = 0;
        reply_step_time();
        break;
      case 29:
        if (g_setup.ProjectRole != 1) USER_END_RUN(0);
        break;
      case 31:
        g_run.DisplayRefresh = true;
        break;
      default:
        unimplemented(code);
        break;
    }
  }
}

}  // namespace korva
