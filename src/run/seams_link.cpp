#include "run/seams_link.hpp"

#include "link/primitives.hpp"
#include "run/run_state.hpp"

namespace korva::msglink {

namespace {
// While a recorder is installed it takes every call; otherwise the calls go
// to the design-environment link's primitives.
LinkRecorder* g_recorder = nullptr;
}

void set_link_recorder(LinkRecorder* recorder) { g_recorder = recorder; }

bool gui_link_exists() {
  if (g_recorder != nullptr) return true;
  // The link exists for exactly the runs that the solver marks as linked.
  return g_run.LinkActive;
}

void link_send_int(int32 link, int32 value) {
  if (g_recorder != nullptr) {
    g_recorder->send_int(link, value);
    return;
  }
  korva::link_send_int(link, value);
}

void link_send_real(int32 link, f64 value) {
  if (g_recorder != nullptr) {
    g_recorder->send_real(link, value);
    return;
  }
  korva::link_send_real(link, value);
}

void link_send_string(int32 link, std::string_view text) {
  if (g_recorder != nullptr) {
    g_recorder->send_string(link, text);
    return;
  }
  korva::link_send_string(link, text);
}

void link_send_message(int32 link) {
  if (g_recorder != nullptr) {
    g_recorder->send_message(link);
    return;
  }
  korva::link_send_message(link);
}

}  // namespace korva::msglink
