#include "link/display.hpp"

#include "link/primitives.hpp"
#include "link/seams.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

bool displays_on() { return g_run.LinkActive && !seam_DisplaysOff(); }

void record(int32 id1, int32 id2, f64 value, std::string_view name) {
  seam_outfile_add_graph(id1, id2, value, g_run.TIME, name);
}

}  // namespace

void DISP_REAL(int32 id1, int32 id2, f64 value, std::string_view name) {
  if (!displays_on()) return;
  link_send_int(0, 11);
  link_send_int(0, id1);
  link_send_int(0, id2);
  link_send_real(0, value);
  link_send_string(0, name);
  link_send_message(0);
  record(id1, id2, value, name);
}

void DISP_REAL1(int32 id, f64 value, std::string_view name) { DISP_REAL(-1, id, value, name); }

void DISP_INT(int32 id1, int32 id2, int32 value, std::string_view name) {
  if (!displays_on()) return;
  link_send_int(0, 12);
  link_send_int(0, id1);
  link_send_int(0, id2);
  link_send_int(0, value);
  link_send_string(0, name);
  link_send_message(0);
  record(id1, id2, static_cast<f64>(value), name);
}

void DISP_INT1(int32 id, int32 value, std::string_view name) { DISP_INT(-1, id, value, name); }

void DISP_RTEXT(int32 id1, int32 id2, f64 value, std::string_view name) {
  if (!displays_on()) return;
  link_send_int(0, 13);
  link_send_int(0, id1);
  link_send_int(0, id2);
  link_send_real_text(0, value);
  link_send_string(0, name);
  link_send_message(0);
  record(id1, id2, value, name);
}

void DISP_RTEXT1(int32 id, f64 value, std::string_view name) { DISP_RTEXT(-1, id, value, name); }

}  // namespace korva
