#include "run/seams_runframe.hpp"


#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/meters.hpp"
#include "input/console_setup.hpp"
#include "input/dimensions.hpp"
#include "input/map_file.hpp"
#include "input/setup_from_link.hpp"
#include "input/snapshot_files.hpp"
#include "network/network.hpp"
#include "run/multirun_entries.hpp"
#include "run/output_files.hpp"
#include "link/controls.hpp"
#include "link/exchange.hpp"
#include "link/options.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "link/seams.hpp"
#include "platform/socket.hpp"
#include "run/link_exchange.hpp"
#include "platform/clock.hpp"
#include "platform/locale.hpp"
#include "input/map_file.hpp"
#include "run/abort_report.hpp"
#include "run/catalogue.hpp"
#include "run/component_messages.hpp"
#include "run/numbered_messages.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

void d_local_time(DateTime8& v) {
  const platform::LocalDateTime t = platform::local_date_time();
  v = {t.year, t.month, t.day, t.utc_offset_minutes, t.hour, t.minute, t.second, t.millisecond};
}

bool d_set_locale(const std::string& name, std::string& current) {
  const auto r = platform::set_locale_by_name(name);
  if (!r) return false;
  current = *r;
  return true;
}

void d_nothing() {}

// The "-v5" options, parsed by the option set.
void d_parse_options(int argc, char** argv, StartOptions& o) {
  CommandOptions& c = g_command_options;
  c = CommandOptions{};
  c.Parse(argc, argv);
  o.has_plexum = c.TransportGiven() && c.TransportLibrary().has_value();
  o.plexum = c.TransportLibrary().value_or("");
  o.has_host = c.Host().has_value();
  o.host = c.Host().value_or("");
  o.has_locale = c.Locale().has_value();
  o.locale = c.Locale().value_or("");
  o.port = c.Port();
  o.id = c.ClientId();
  o.standalone = c.Standalone();
}

bool d_plexum_load(const std::string& path) { return plexum_load(path); }

void d_plexum_initialize(int count, const char* const* args) {
  std::vector<const char*> list(args, args + count);
  plexum_initialize(count, list.data());
}

void d_plexum_finalize() {
  try {
    plexum_finalize(0, 0);
  } catch (const PlexumNotLoaded&) {
  }
}

void d_make_plexum_link() {
  g_link.GuiLink = new ExchangePlexumServer(0);
  g_link.ChannelsViaTransport = true;
  g_link.TransportInUse = true;
}

bool d_tcp_connect(const std::string& host, int32 port) {
  auto* tcp = new ExchangeTcp();
  if (tcp->Connect(host, static_cast<std::uint16_t>(port))) {
    g_link.GuiLink = tcp;
    return true;
  }
  delete tcp;
  return false;
}

std::string d_connect_error_text() { return platform::socket_error_text(); }

bool d_gui_link_exists() { return g_link.GuiLink != nullptr; }

void d_destroy_gui_link() {
  delete g_link.GuiLink;
  g_link.GuiLink = nullptr;
}

void d_send_int(int32 v) { link_send_int(0, v); }
void d_send_message() { link_send_message(0); }
bool d_recv(bool wait) { return link_recv_message(0, wait); }
int32 d_recv_int() {
  int32 v = 0;
  link_recv_int(0, v);
  return v;
}
bool d_link_ready() { return link_ready(0); }
void d_build_stamp(std::string& text, int length) { build_stamp(text, length); }
void d_cpu_time(int32& h, int32& m, int32& s, int32& ms) { cpu_time_hms(h, m, s, ms); }
void d_reset_pushbutton_queue() { g_link_controls.ButtonCount = 0; }

// The run-loop exchanges; a stop answer reaches the run loop's flag.
void d_run_header(int32 p) { LINK_RUN_HEADER(g_run.GrantedSteps, p); }
void d_step_start(bool waiting, bool& stop) { LINK_STEP_START(g_run.GrantedSteps, waiting, stop); }
void d_step_end(bool print_step) { LINK_STEP_END(print_step); }
void d_end_of_run(bool& stop) { LINK_END_OF_RUN(g_run.GrantedSteps, stop); }
void d_outfile_finish(int32&) {}
void d_catalogue_real(int32 group, int32 number, f64 value) { catalogue_message(group, number, {CatArg(value)}); }

void d_catalogue_ints(int32 group, int32 number, int32 n, const int32* v) {
  std::vector<CatArg> args;
  for (int32 k = 0; k < n; ++k) args.emplace_back(v[k]);
  catalogue_message_args(group, number, args);
}

void d_outmsg(int32 n, int32 i1, int32 i2, int32 i3, f64 r1, f64 r2, const std::string& text) {
  OUTMSG(n, i1, i2, i3, r1, r2, text);
}

void d_comp_message(int32 id1, int32 id2, int32 severity, int32 lines, const std::string& text) {
  COMP_MESSAGE(id1, id2, severity, lines, text);
}

[[noreturn]] void d_abnormal_end(const std::string& name, int32 mode) { ABNORMAL_END(name, mode); }

MessageCatalogue* g_catalogue_owned = nullptr;

void d_create_catalogue() {
  delete g_catalogue_owned;
  g_catalogue_owned = new MessageCatalogue(MsgCatalogueTable);
  MessageCatalogueIndex = g_catalogue_owned;
}

void d_destroy_catalogue() {
  MessageCatalogueIndex = nullptr;
  delete g_catalogue_owned;
  g_catalogue_owned = nullptr;
}

void d_snapfile(int32 mode) { SNAPFILE(mode); }


void d_free_all() {
  FREE_ALL();
  FREE_GUIARR();
  int32 status = 0;
  FREE_SSARRAYS(status);
}

void d_reset_line_counters() { g_linecount.ShortestTravelUs = 1e99; }
// The branch quantities of the network solution; the logical arguments are
// handed on in their order.
f64 d_br_srcvolt(int32 br, int32 ss, logical interp, logical driven, logical between, logical recompute,
                 logical changed, f64 frac) {
  return BR_SRCVOLT(br, ss, is_true(interp), is_true(driven), is_true(between), is_true(recompute), is_true(changed),
                    frac);
}
f64 d_br_histcur(int32 br, int32 ss, logical interp, logical between, logical changed, f64 frac) {
  return BR_HISTCUR(br, ss, is_true(interp), is_true(between), is_true(changed), frac);
}

}  // namespace

RunframeSeams default_runframe_seams() {
  RunframeSeams s{};
  s.local_time = d_local_time;
  s.set_locale = d_set_locale;
  s.parse_options = d_parse_options;
  s.plexum_load = d_plexum_load;
  s.plexum_initialize = d_plexum_initialize;
  s.plexum_finalize = d_plexum_finalize;
  s.make_plexum_link = d_make_plexum_link;
  s.tcp_connect = d_tcp_connect;
  s.connect_error_text = d_connect_error_text;
  s.gui_link_exists = d_gui_link_exists;
  s.destroy_gui_link = d_destroy_gui_link;
  s.destroy_output_writer = d_nothing;
  s.link_send_int = d_send_int;
  s.link_send_message = d_send_message;
  s.link_recv_message = d_recv;
  s.link_recv_int = d_recv_int;
  s.link_ready = d_link_ready;
  s.build_stamp = d_build_stamp;
  s.cpu_time_hms = d_cpu_time;
  s.outfile_finish = d_outfile_finish;
  s.reset_pushbutton_queue = d_reset_pushbutton_queue;
  s.link_run_header = d_run_header;
  s.link_step_start = d_step_start;
  s.link_step_end = d_step_end;
  s.link_end_of_run = d_end_of_run;
  s.create_catalogue = d_create_catalogue;
  s.destroy_catalogue = d_destroy_catalogue;
  s.catalogue_real = d_catalogue_real;
  s.catalogue_ints = d_catalogue_ints;
  s.outmsg = d_outmsg;
  s.comp_message = d_comp_message;
  s.abnormal_end = d_abnormal_end;
  s.gui_dialog = GUIDIALOG;
  s.dialog = DIALOG;
  s.read_data = READDATA;
  s.read_snapshot = READSNP;
  s.snapfile = d_snapfile;
  s.write_snapshot = WRITESNP;
  s.write_dims = WRITEDIM;
  s.xpl_reset = d_nothing;
  s.reset_line_counters = d_reset_line_counters;
  s.xpl_init = d_nothing;
  s.set_useklu = SET_USEKLU;
  s.finishup = FINISHUP;
  s.gm_view = SSV_GM;
  s.br_srcvolt = d_br_srcvolt;
  s.br_histcur = d_br_histcur;
  s.meter_update = METER_UPDATE;
  s.outputfile = OUTPUTFILE;
  s.outputfile_rec = OUTPUTFILE_REC;
  s.progress_tick = PROGRESS_TICK;
  s.progress_ruler = PROGRESS_RULER;
  // Multiple runs: the bookkeeping cleared before the first run, and the
  // merge of the parallel instances' files after the last run.
  s.reset_multirun_state = MRUN_RESET_STATE;
  s.merge_multirun_files = MRUN_MERGE_AFTER_RUNS;
  s.free_all_arrays = d_free_all;
  return s;
}

}  // namespace korva
