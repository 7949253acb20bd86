#include "run/start.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <strings.h>

#include "link/exchange.hpp"
#include "link/options.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "link/record_output.hpp"
#include "link/startup.hpp"
#include "platform/heap.hpp"
#include "platform/locale.hpp"
#include "platform/socket.hpp"
#include "run/catalogue.hpp"
#include "run/run_abort.hpp"
#include "run/solver_main.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

bool same_ci(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

// A decimal number as the older form reads it: its leading digits (none: 0).
long read_decimal(const char* s) { return std::strtol(s, nullptr, 10); }

// The message catalogue, in force from the solver's start to its end.
class CatalogueInForce {
 public:
  CatalogueInForce() { MessageCatalogueIndex = &catalogue_; }
  ~CatalogueInForce() { MessageCatalogueIndex = nullptr; }
  CatalogueInForce(const CatalogueInForce&) = delete;
  CatalogueInForce& operator=(const CatalogueInForce&) = delete;

 private:
  MessageCatalogue catalogue_{MsgCatalogueTable};
};

// Opens the design-environment link that the "-v5" options ask for: through
// the transport library when "-plexum" names one that loads, otherwise as a
// TCP connection. False (after telling why) when no connection is made.
bool ConnectGui() {
  const CommandOptions& o = g_command_options;
  if (!link_requested(o)) return true;
  const std::string host = o.Host().value_or("localhost");
  if (o.TransportGiven() && o.TransportLibrary().has_value() && plexum_load(*o.TransportLibrary())) {
    const std::string path = g_startup.ProgramPath.substr(0, 259);
    const std::string h = host.substr(0, 255);
    const std::string port = std::to_string(o.Port());
    const std::string id = std::to_string(o.ClientId());
    const char* args[9] = {path.c_str(), "/API", "TCP", "/HOST", h.c_str(), "/PORT", port.c_str(), "/ID", id.c_str()};
    plexum_initialize(9, args);
    g_link.GuiLink = new ExchangePlexumServer(0);
    g_link.ChannelsViaTransport = true;
    g_link.TransportInUse = true;
    g_startup.TransportInUse = true;
    return true;
  }
  auto* tcp = new ExchangeTcp();
  if (tcp->Connect(host, static_cast<std::uint16_t>(o.Port()))) {
    g_link.GuiLink = tcp;
    return true;
  }
  delete tcp;
  const std::string why = platform::socket_error_text();
  textio::console_flush();
  std::fprintf(stderr, "%s: %s\n", g_startup.ProgramPath.c_str(), why.c_str());
  std::fprintf(stderr, "Failed to connect to %s:%hu\n", host.c_str(), static_cast<unsigned short>(o.Port()));
  std::fflush(stderr);
  return false;
}

// Tells the design environment that the program ends (-999) and waits for
// its answer; finalises the transport library when it was used. The link
// itself is deleted later, after the last console text has gone out.
bool ShutdownGui() {
  if (g_link.GuiLink == nullptr) return true;
  link_send_int(0, -999);
  link_send_message(0);
  // Messages other than the answer are dropped; a peer that never answers
  // is given up after many of them, and a failed link ends the wait at once.
  for (long k = 0; k < 100000; ++k) {
    if (!link_recv_message(0, true)) break;
    int32 code = 0;
    link_recv_int(0, code);
    if (code == -999) break;
  }
  if (g_startup.TransportInUse) {
    try {
      plexum_finalize(0, 0);
    } catch (const PlexumNotLoaded&) {
    }
  }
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
  const CommandOptions& o = g_command_options;
  ApplyLocale(o.Locale().value_or("english-us"));
  g_startup.GuiConnected = link_requested(o);
  g_startup.GuiId = o.ClientId();
  g_startup.VerboseStart = true;
  int status = 1;
  {
    CatalogueInForce catalogue;
    if (ConnectGui()) status = run_solver(g_startup.VerboseStart, g_startup.GuiConnected, g_startup.GuiId);
    ShutdownGui();
    destroy_output_writer();
    textio::flush_all();
    delete g_link.GuiLink;
    g_link.GuiLink = nullptr;
  }
  return status;
}

int StartAlone() {
  CatalogueInForce catalogue;
  return run_solver(g_startup.VerboseStart, g_startup.GuiConnected, g_startup.GuiId);
}

int start_main(int argc, char** argv) {
  g_startup = StartupState{};
  g_startup.ProgramPath = argc > 0 && argv[0] != nullptr ? argv[0] : "";

  if (argc >= 2 && same_ci(argv[1], "-v5")) {
    g_command_options = CommandOptions{};
    g_command_options.Parse(argc, argv);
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
  if (const auto current = platform::set_locale_by_name(name)) {
    textio::console_write("Current locale = " + *current + "\n");
  } else {
    textio::console_flush();
    std::fprintf(stderr, "Warning: Unable to change the locale.\n");
    std::fflush(stderr);
  }
}

int korva_start(int argc, char** argv, const StationEntries& entries) {
  g_station = entries;
  // Half a megabyte: about what a set-up of a few thousand channels and a
  // few hundred output files takes from the C heap.
  platform::prefault_heap(std::size_t{512} << 10);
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
