#include "run/start.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <strings.h>

#include "run/run_abort.hpp"
#include "run/seams_runframe.hpp"
#include "run/solver_main.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

bool same_ci(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

// A decimal number as the older form reads it: its leading digits (none: 0).
long read_decimal(const char* s) { return std::strtol(s, nullptr, 10); }

StartOptions g_start_options;

bool linked_by_options(const StartOptions& o) { return !o.standalone && o.has_locale && o.port != -1; }

bool ConnectGui() {
  auto& S = g_seams_runframe;
  const StartOptions& o = g_start_options;
  if (!linked_by_options(o)) return true;
  const std::string host = o.has_host ? o.host : "localhost";
  if (o.has_plexum && S.plexum_load(o.plexum)) {
    const std::string path = g_startup.ProgramPath.substr(0, 259);
    const std::string h = host.substr(0, 255);
    const std::string port = std::to_string(o.port);
    const std::string id = std::to_string(o.id);
    const char* args[9] = {path.c_str(), "/API", "TCP", "/HOST", h.c_str(), "/PORT", port.c_str(), "/ID", id.c_str()};
    S.plexum_initialize(9, args);
    S.make_plexum_link();
    g_startup.TransportInUse = true;
    return true;
  }
  if (S.tcp_connect(host, o.port)) return true;
  const std::string why = S.connect_error_text();
  textio::console_flush();
  std::fprintf(stderr, "%s: %s\n", g_startup.ProgramPath.c_str(), why.c_str());
  std::fprintf(stderr, "Failed to connect to %s:%hu\n", host.c_str(), static_cast<unsigned short>(o.port));
  std::fflush(stderr);
  return false;
}

bool ShutdownGui() {
  auto& S = g_seams_runframe;
  if (!S.gui_link_exists()) return true;
  S.link_send_int(-999);
  S.link_send_message();
  // Messages other than the answer are dropped; a peer that never answers
  // is given up after many of them, and a failed link ends the wait at once.
  for (long k = 0; k < 100000; ++k) {
    if (!S.link_recv_message(true)) break;
    if (S.link_recv_int() == -999) break;
  }
  if (g_startup.TransportInUse) S.plexum_finalize();
  return true;
}

int run_solver(bool verbose, bool connected, int32 id) {
  try {
    SOLVER_MAIN(verbose, connected, id);
    return 0;
  } catch (const RunAbort& a) {
    return a.status;
  }
}

int StartV5() {
  auto& S = g_seams_runframe;
  ApplyLocale(g_start_options.has_locale ? g_start_options.locale : "english-us");
  g_startup.GuiConnected = linked_by_options(g_start_options);
  g_startup.GuiId = g_start_options.id;
  g_startup.VerboseStart = true;
  S.create_catalogue();
  int status = 1;
  if (ConnectGui()) status = run_solver(g_startup.VerboseStart, g_startup.GuiConnected, g_startup.GuiId);
  ShutdownGui();
  S.destroy_output_writer();
  textio::flush_all();
  S.destroy_gui_link();
  S.destroy_catalogue();
  return status;
}

int StartAlone() {
  auto& S = g_seams_runframe;
  S.create_catalogue();
  const int status = run_solver(g_startup.VerboseStart, g_startup.GuiConnected, g_startup.GuiId);
  S.destroy_catalogue();
  return status;
}

int start_main(int argc, char** argv) {
  g_startup = StartupState{};
  g_startup.ProgramPath = argc > 0 && argv[0] != nullptr ? argv[0] : "";

  if (argc >= 2 && same_ci(argv[1], "-v5")) {
    g_start_options = StartOptions{};
    g_seams_runframe.parse_options(argc, argv, g_start_options);
    const int status = StartV5();
    textio::console_write(g_startup.ProgramPath + " exiting.  Status code = " + std::to_string(status) + "\n");
    textio::flush_all();
    std::fflush(nullptr);
    return status;
  }

  // The older form.
  int pos = 1;
  for (const char* flag : {"-v4", "-v3", "-v2"})
    if (pos < argc && same_ci(argv[pos], flag)) ++pos;
  if (pos < argc && same_ci(argv[pos], "-startup:alone")) {
    g_startup.StartupAlone = true;
    ++pos;
  }
  bool older_connected = false;
  if (argc - pos >= 2 && read_decimal(argv[pos + 1]) != 0) older_connected = true;
  g_startup.GuiConnected = older_connected;
  for (int i = 0; i < argc; ++i) {
    // "/ID" with nothing after it names no client id and is ignored.
    if (same_ci(argv[i], "/ID") && i + 1 < argc) {
      g_startup.GuiId = static_cast<int16>(static_cast<uint16_t>(read_decimal(argv[i + 1]) & 0xFFFF));
      ++i;
    }
  }
  int status = 0;
  if (older_connected) {
    g_startup.GuiConnected = false;
    textio::console_write(g_startup.ProgramPath + " exiting. Incompatible KORVA library. ");
  } else if (g_startup.StartupAlone) {
    status = StartAlone();
  }
  textio::flush_all();
  std::fflush(nullptr);
  return status;
}

}  // namespace

void ApplyLocale(const std::string& name) {
  if (name.empty()) return;
  textio::console_write("Requested locale = " + name + "\n");
  std::string current;
  if (g_seams_runframe.set_locale(name, current)) {
    textio::console_write("Current locale = " + current + "\n");
  } else {
    textio::console_flush();
    std::fprintf(stderr, "Warning: Unable to change the locale.\n");
    std::fflush(stderr);
  }
}

int korva_start(int argc, char** argv, const StationEntries& entries) {
  g_station = entries;
  try {
    return start_main(argc, argv);
  } catch (const RunAbort& a) {
    // A run ended outside the solver's main routine (during the start-up).
    textio::flush_all();
    return a.status;
  } catch (const std::exception& e) {
    textio::flush_all();
    std::fprintf(stderr, "%s: fatal error: %s\n", argc > 0 ? argv[0] : "", e.what());
    return 2000;
  }
}

}  // namespace korva
