/*
 * Brings the design-environment link up and down around a run through one shared pointer,
 * g_link.GuiLink. link_open fills it with a transport-library exchange or a connected TCP
 * exchange; link_shutdown tells the peer, waits for its answer, deletes the object and clears the
 * pointer, so a second shutdown returns at once. TransportInUse, set on the library path only,
 * decides whether plexum_finalize runs.
 */
#include "link/startup.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

#include "link/exchange.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "platform/socket.hpp"

namespace korva {

namespace {
// The shutdown reads at most this many messages while it waits for the
// answer -999, so that a peer that never answers cannot hold the program.
constexpr int kMaxShutdownMessages = 100000;
}  // namespace

bool link_requested(const CommandOptions& options) {
  return !options.Standalone() && options.Locale().has_value() && options.Port() != -1;
}

int link_open(const CommandOptions& options, const std::string& program_path) {
  const std::string host = options.Host().value_or("localhost");
  if (options.TransportGiven() && plexum_load(*options.TransportLibrary())) {
    const std::string port = std::to_string(options.Port());
    const std::string id = std::to_string(options.ClientId());
    // args holds bare pointers into program_path, host, port and id, so these strings have to
    // outlive the plexum_initialize call.
    const char* args[9] = {program_path.c_str(), "/API", "TCP", "/HOST", host.c_str(), "/PORT", port.c_str(), "/ID",
                           id.c_str()};
    plexum_initialize(9, args);
    g_link.GuiLink = new ExchangePlexumServer(0);
    g_link.ChannelsViaTransport = true;
    g_link.TransportInUse = true;
    return 0;
  }
  auto* tcp = new ExchangeTcp();
  const auto port = static_cast<unsigned short>(options.Port());
  if (!tcp->Connect(host, port)) {
    std::fprintf(stderr, "%s\n", platform::socket_error_text().c_str());
    std::fprintf(stderr, "Failed to connect to %s:%hu\n", host.c_str(), port);
    std::fflush(stderr);
    delete tcp;
    return 1;
  }
  // The pointer is set only after Connect has succeeded, so a failed open leaves g_link as it was.
  g_link.GuiLink = tcp;
  return 0;
}

void link_shutdown() {
  Exchange* x = g_link.GuiLink;
  if (x == nullptr) return;
  x->WriteInt(-999);
  if (x->SendMessage()) {
    for (int k = 0; k < kMaxShutdownMessages; ++k) {
      if (!x->ReceiveMessage(true)) break;
      std::int32_t code = 0;
      x->ReadInt(code);
      if (code == -999) break;
    }
  }
  if (g_link.TransportInUse) {
    try {
      plexum_finalize(0, 0);
    } catch (const PlexumNotLoaded&) {
    }
  }
  delete x;
  g_link.GuiLink = nullptr;
  g_link.TransportInUse = false;
}

}  // namespace korva
