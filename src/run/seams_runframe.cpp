#include "run/seams_runframe.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.hpp"
#include "platform/locale.hpp"
#include "input/map_file.hpp"
#include "link/runframe_wiring.hpp"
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

// The options the program start reads, parsed as the option set does:
// options spelled exactly, unknown arguments skipped one at a time, an
// option that needs a value and stands last ends the parse.
void d_parse_options(int argc, char** argv, StartOptions& o) {
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-standalone") {
      o.standalone = true;
      continue;
    }
    const bool takes = a == "-plexum" || a == "-outwriter" || a == "-out" || a == "-outtype" || a == "-host" ||
                       a == "-port" || a == "-id" || a == "-locale" || a == "-config";
    if (!takes) continue;
    if (i + 1 >= argc) break;
    const std::string v = argv[++i];
    if (a == "-plexum") {
      o.has_plexum = true;
      o.plexum = v;
    } else if (a == "-host") {
      o.has_host = true;
      o.host = v;
    } else if (a == "-locale") {
      o.has_locale = true;
      o.locale = v;
    } else if (a == "-port" || a == "-id") {
      const int32 n = static_cast<int32>(std::strtol(v.c_str(), nullptr, 10));
      (a == "-port" ? o.port : o.id) = n;
    } else if (a == "-outtype") {
      if (v == "legacy") g_run.OutputType = 0;
      if (v == "bin") g_run.OutputType = 1;
    }
  }
}

bool d_plexum_load(const std::string&) { return false; }
void d_plexum_initialize(int, const char* const*) {}
void d_nothing() {}

// No link is built yet: a connection that the peer accepts is closed again
// and counts as failed.
bool d_tcp_connect(const std::string& host, int32 port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const std::string h = host == "localhost" ? "127.0.0.1" : host;
  if (getaddrinfo(h.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) {
    errno = EHOSTUNREACH;
    return false;
  }
  sockaddr_in addr{};
  std::memcpy(&addr, res->ai_addr, sizeof addr);
  freeaddrinfo(res);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const int err = errno;
  ::close(fd);
  if (rc == 0) {
    std::fprintf(stderr, "Exchange Error: %s\n", "the design-environment link is not available");
    errno = ENOSYS;
    return false;
  }
  errno = err;
  return false;
}

bool d_false() { return false; }
void d_send_int(int32) {}
bool d_recv(bool) { return false; }
int32 d_recv_int() { return 0; }

void d_build_stamp(std::string& text, int length) {
  // The build date of this program, from the compiler's __DATE__ ("Mmm dd yyyy").
  static const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* d = __DATE__;
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(d, months + 3 * m, 3) == 0) month = m + 1;
  const int day = std::atoi(d + 4);
  const int year = std::atoi(d + 7);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Build# %4d%02d%02d", year, month, day);
  text = textio::pad(buf, static_cast<std::size_t>(length));
}

void d_cpu_time(int32& h, int32& m, int32& s, int32& ms) { h = m = s = ms = 0; }
void d_outfile_finish(int32&) {}
void d_run_header(int32) {}
void d_step_start(bool, bool&) {}
void d_end_of_run(bool&) {}
void d_step_end(bool) {}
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

void d_int(int32) {}
void d_bool(bool) {}


void d_free_all() {
  FREE_ALL();
  FREE_GUIARR();
  int32 status = 0;
  FREE_SSARRAYS(status);
}

void d_reset_line_counters() { g_linecount.ShortestTravelUs = 1e99; }
f64 d_br_srcvolt(int32, int32, logical, logical, logical, logical, logical, f64) { return 0.0; }
f64 d_br_histcur(int32, int32, logical, logical, logical, f64) { return 0.0; }

}  // namespace

RunframeSeams default_runframe_seams() {
  RunframeSeams s{};
  s.local_time = d_local_time;
  s.set_locale = d_set_locale;
  s.parse_options = d_parse_options;
  s.plexum_load = d_plexum_load;
  s.plexum_initialize = d_plexum_initialize;
  s.plexum_finalize = d_nothing;
  s.make_plexum_link = d_nothing;
  s.tcp_connect = d_tcp_connect;
  s.gui_link_exists = d_false;
  s.destroy_gui_link = d_nothing;
  s.destroy_output_writer = d_nothing;
  s.link_send_int = d_send_int;
  s.link_send_message = d_nothing;
  s.link_recv_message = d_recv;
  s.link_recv_int = d_recv_int;
  s.link_ready = d_false;
  s.build_stamp = d_build_stamp;
  s.cpu_time_hms = d_cpu_time;
  s.outfile_finish = d_outfile_finish;
  s.reset_pushbutton_queue = d_nothing;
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
  s.gui_dialog = d_nothing;
  s.dialog = d_nothing;  // wired once the map-file reader is complete
  s.read_data = d_nothing;  // the map-file reader is not complete yet
  s.read_snapshot = d_nothing;
  s.snapfile = d_int;
  s.write_snapshot = d_nothing;
  s.write_dims = d_int;
  s.xpl_reset = d_nothing;
  s.reset_line_counters = d_reset_line_counters;
  s.xpl_init = d_nothing;
  s.set_useklu = d_nothing;
  s.finishup = d_nothing;
  s.gm_view = SSV_GM;
  s.br_srcvolt = d_br_srcvolt;
  s.br_histcur = d_br_histcur;
  s.meter_update = d_nothing;
  s.outputfile = d_int;
  s.outputfile_rec = d_int;
  s.progress_tick = d_bool;
  s.progress_ruler = d_nothing;
  s.reset_multirun_state = d_nothing;
  s.merge_multirun_files = d_nothing;
  s.free_all_arrays = d_free_all;
  wire_link_into_runframe(s);  // the design-environment link's services
  return s;
}

}  // namespace korva
