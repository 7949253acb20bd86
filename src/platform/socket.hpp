// POSIX TCP sockets for the design-environment link and the co-simulation
// channels: client and server sockets, readiness polls with a time-out, the
// count of bytes waiting, and error numbers in the numbering that the link's
// messages print (a timed-out connect is 10060, a refused one 10061).
#pragma once

#include <cstdint>
#include <string>

namespace korva::platform {

using socket_t = int;
inline constexpr socket_t kNoSocket = -1;

// Error numbers as the link's messages print them.
inline constexpr long kErrTimedOut = 10060;
inline constexpr long kErrRefused = 10061;

// The last socket error of this thread, mapped to the numbering above where
// a mapping exists (otherwise the system's own number).
long socket_last_error();
// The system's text for the last socket error.
std::string socket_error_text();

// Resolves a host name to an IPv4 address (network byte order); false when it
// cannot be resolved.
bool resolve_ipv4(const std::string& host, std::uint32_t& addr);
// Parses a dotted-decimal IPv4 address; false when the text is not one.
bool parse_ipv4(const std::string& text, std::uint32_t& addr);

socket_t tcp_socket();
void socket_close(socket_t s);
bool socket_set_nodelay(socket_t s);
// Connects to addr:port (addr in network byte order). false on failure
// (socket_last_error tells why).
bool socket_connect(socket_t s, std::uint32_t addr, std::uint16_t port);
// Binds to any local address (or to the loopback address when loopback_only
// is set) at the port; 0 lets the system choose.
bool socket_bind(socket_t s, std::uint16_t port, bool loopback_only = false);
// The port the socket is bound to, -1 on failure.
int socket_bound_port(socket_t s);
int socket_listen(socket_t s, int backlog);
socket_t socket_accept(socket_t s);
// Waits up to timeout_ms (0: poll) for the socket to become readable.
// 1 readable, 0 not within the time, -1 failure.
int socket_wait_readable(socket_t s, int timeout_ms);
// Bytes waiting to be read, -1 on failure.
long socket_bytes_available(socket_t s);
// One send / one receive call. Results as the system's: bytes moved, 0 for a
// closed peer (receive), below 0 for a failure. Interrupted calls are retried.
long socket_send(socket_t s, const void* data, std::size_t n);
long socket_recv(socket_t s, void* data, std::size_t n);

}  // namespace korva::platform
