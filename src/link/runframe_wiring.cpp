/*
 * Fills the run loop's table of services with functions that work on the design-environment link.
 * The link object is made by make_plexum_link or tcp_connect, held in g_link.GuiLink and deleted
 * here when it is replaced or destroyed. The table's functions capture nothing and read the
 * globals when called, so the table can be wired before any link exists.
 */
#include "link/runframe_wiring.hpp"

#include <cerrno>

#include "controls/meters.hpp"
#include "input/setup_from_link.hpp"
#include "link/controls.hpp"
#include "link/exchange.hpp"
#include "link/options.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "run/link_exchange.hpp"
#include "run/run_state.hpp"
#include "run/seams_runframe.hpp"

namespace korva {

namespace {

void parse_options(int argc, char** argv, StartOptions& o) {
  // Starts from defaults, so that a second parse in the same process keeps nothing from the first.
  g_command_options = CommandOptions{};
  g_command_options.Parse(argc, argv);
  const CommandOptions& c = g_command_options;
  o.has_plexum = c.TransportGiven();
  o.plexum = c.TransportLibrary().value_or("");
  o.has_host = c.Host().has_value();
  o.host = c.Host().value_or("");
  o.has_locale = c.Locale().has_value();
  o.locale = c.Locale().value_or("");
  o.port = c.Port();
  o.id = c.ClientId();
  o.standalone = c.Standalone();
}

void initialize(int count, const char* const* args) {
  try {
    plexum_initialize(count, const_cast<const char**>(args));
  } catch (const PlexumNotLoaded&) {
  }
}

void finalize() {
  try {
    plexum_finalize(0, 0);
  } catch (const PlexumNotLoaded&) {
  }
}

void make_plexum_link() {
  // GuiLink owns its object, so an earlier link is deleted before the new one takes its place.
  delete g_link.GuiLink;
  g_link.GuiLink = new ExchangePlexumServer(0);
  g_link.ChannelsViaTransport = true;
  g_link.TransportInUse = true;
}

bool tcp_connect(const std::string& host, int32 port) {
  // The new link is connected before the old one is touched; if the connection fails, GuiLink
  // stays as it was.
  auto* x = new ExchangeTcp();
  if (!x->Connect(host, static_cast<std::uint16_t>(port))) {
    // Deleting the object may change errno, so the value is kept and put back for the caller to
    // read.
    const int err = errno;
    delete x;
    errno = err;
    return false;
  }
  delete g_link.GuiLink;
  g_link.GuiLink = x;
  return true;
}

void destroy_gui_link() {
  delete g_link.GuiLink;
  g_link.GuiLink = nullptr;
  g_link.TransportInUse = false;
}

}  // namespace

void wire_link_into_runframe(RunframeSeams& s) {
  s.parse_options = parse_options;
  s.plexum_load = [](const std::string& path) { return plexum_load(path); };
  s.plexum_initialize = initialize;
  s.plexum_finalize = finalize;
  s.make_plexum_link = make_plexum_link;
  s.tcp_connect = tcp_connect;
  s.gui_link_exists = [] { return g_link.GuiLink != nullptr; };
  s.destroy_gui_link = destroy_gui_link;
  s.link_send_int = [](int32 v) { link_send_int(0, v); };
  s.link_send_message = [] { link_send_message(0); };
  s.link_recv_message = [](bool wait) { return link_recv_message(0, wait); };
  s.link_recv_int = [] {
    // Starts at zero, and link_recv_int also stores zero when there is no link.
    int32 v = 0;
    link_recv_int(0, v);
    return v;
  };
  s.link_ready = [] { return link_ready(0); };
  s.build_stamp = [](std::string& text, int length) { build_stamp(text, length); };
  s.cpu_time_hms = cpu_time_hms;
  // Only the count is reset; the queue's entries are left as they are.
  s.reset_pushbutton_queue = [] { g_link_controls.ButtonCount = 0; };
  // The exchanges need the link object; a run marked as linked without one
  // (a test's stand-in) exchanges nothing.
  s.link_run_header = [](int32 p) {
    if (g_link.GuiLink != nullptr) LINK_RUN_HEADER(g_run.GrantedSteps, p);
  };
  s.link_step_start = [](bool waiting, bool& stop) {
    if (g_link.GuiLink != nullptr) LINK_STEP_START(g_run.GrantedSteps, waiting, stop);
  };
  s.link_step_end = [](bool print_step) {
    if (g_link.GuiLink != nullptr) LINK_STEP_END(print_step);
  };
  s.link_end_of_run = [](bool& stop) {
    if (g_link.GuiLink != nullptr) LINK_END_OF_RUN(g_run.GrantedSteps, stop);
  };
  s.gui_dialog = [] {
    if (g_link.GuiLink != nullptr) GUIDIALOG();
  };
  s.meter_update = METER_UPDATE;
}

}  // namespace korva
