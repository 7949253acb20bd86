#include "link/display.hpp"

#include "input/run_setup.hpp"
#include "link/primitives.hpp"
#include "link/record_output.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

bool displays_on() { return g_run.LinkActive && !g_setup.DisplaysOff; }

// One display value: the message (code, identity, the value as `send`
// writes it, the name) to the design environment, then the graph record.
template <typename Send>
void display(int32 code, int32 id1, int32 id2, f64 recorded, std::string_view name, Send&& send) {
  if (!displays_on()) return;
  link_send_int(0, code);
  link_send_int(0, id1);
  link_send_int(0, id2);
  send();
  link_send_string(0, name);
  link_send_message(0);
  outfile_add_graph(id1, id2, recorded, g_run.TIME, name);
}

}  // namespace

void DISP_REAL(int32 id1, int32 id2, f64 value, std::string_view name) {
  display(11, id1, id2, value, name, [value] { link_send_real(0, value); });
}

void DISP_REAL1(int32 id, f64 value, std::string_view name) { DISP_REAL(-1, id, value, name); }

void DISP_INT(int32 id1, int32 id2, int32 value, std::string_view name) {
  display(12, id1, id2, static_cast<f64>(value), name, [value] { link_send_int(0, value); });
}

void DISP_INT1(int32 id, int32 value, std::string_view name) { DISP_INT(-1, id, value, name); }

void DISP_RTEXT(int32 id1, int32 id2, f64 value, std::string_view name) {
  display(13, id1, id2, value, name, [value] { link_send_real_text(0, value); });
}

void DISP_RTEXT1(int32 id, f64 value, std::string_view name) { DISP_RTEXT(-1, id, value, name); }

}  // namespace korva
