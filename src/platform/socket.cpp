/*
 * Wraps the system's IPv4 TCP calls so that callers see a descriptor, a flag or a count. A client
 * goes from tcp_socket to socket_connect; a server goes through socket_bind, socket_listen and
 * socket_accept, and both then use socket_send and socket_recv. Where a failing call runs
 * note_error, its errno is kept per thread for socket_last_error and socket_error_text to read.
 */
#include "platform/socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::platform {

namespace {
// Kept apart from errno, which later library calls may change. Success does not clear it, so it
// has meaning only after a reported failure.
thread_local int g_last_errno = 0;
void note_error() { g_last_errno = errno; }
}  // namespace

long socket_last_error() {
  switch (g_last_errno) {
    case ETIMEDOUT: return kErrTimedOut;
    case ECONNREFUSED: return kErrRefused;
    default: return g_last_errno;
  }
}

std::string socket_error_text() { return std::strerror(g_last_errno); }

bool parse_ipv4(const std::string& text, std::uint32_t& addr) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  addr = a.s_addr;
  return true;
}

bool resolve_ipv4(const std::string& host, std::uint32_t& addr) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
  // The AF_INET hint makes this cast valid. The first address is taken, already in network byte
  // order, and copied before the list is freed.
  addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(res);
  return true;
}

socket_t tcp_socket() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) note_error();
  return s < 0 ? kNoSocket : s;
}

void socket_close(socket_t s) {
  // Ignores negative values, so kNoSocket may be passed.
  if (s >= 0) ::close(s);
}

bool socket_set_nodelay(socket_t s) {
  // Turns off Nagle's algorithm, so small messages are not held back to be merged.
  int one = 1;
  return ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

bool socket_connect(socket_t s, std::uint32_t addr, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = addr;
  int rc;
  do {
    rc = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) note_error();
  return rc == 0;
}

bool socket_bind(socket_t s, std::uint16_t port, bool loopback_only) {
  // SO_REUSEADDR lets a restarted server bind while old connections on the port are still in
  // TIME_WAIT.
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(loopback_only ? INADDR_LOOPBACK : INADDR_ANY);
  const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  if (!ok) note_error();
  return ok;
}

// After a bind to port 0, this tells which port the system chose.
int socket_bound_port(socket_t s) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    note_error();
    return -1;
  }
  return ntohs(sa.sin_port);
}

int socket_listen(socket_t s, int backlog) {
  const int rc = ::listen(s, backlog);
  if (rc != 0) note_error();
  return rc;
}

socket_t socket_accept(socket_t s) {
  int c;
  do {
    // Sets close-on-exec in the same call, leaving no moment in which another thread's fork and
    // exec could inherit the descriptor.
    c = ::accept4(s, nullptr, nullptr, SOCK_CLOEXEC);
  } while (c < 0 && errno == EINTR);
  if (c < 0) note_error();
  return c < 0 ? kNoSocket : c;
}

int socket_wait_readable(socket_t s, int timeout_ms) {
  pollfd p{};
  p.fd = s;
  p.events = POLLIN;
  int rc;
  do {
    rc = ::poll(&p, 1, timeout_ms);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    note_error();
    return -1;
  }
  if (rc == 0) return 0;
  // poll reports a bad descriptor in revents and not through errno, so the error is stored by
  // hand.
  if ((p.revents & POLLNVAL) != 0) {
    g_last_errno = EBADF;
    return -1;
  }
  // A closed or failed peer counts as readable: the next receive tells.
  return 1;
}

long socket_bytes_available(socket_t s) {
  int n = 0;
  if (::ioctl(s, FIONREAD, &n) != 0) {
    note_error();
    return -1;
  }
  return n;
}

long socket_send(socket_t s, const void* data, std::size_t n) {
  ssize_t rc;
  do {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE failure instead of a
    // SIGPIPE, which by default ends the process. Fewer than n bytes may be taken; the caller
    // sends the rest.
    rc = ::send(s, data, n, MSG_NOSIGNAL);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) note_error();
  return static_cast<long>(rc);
}

long socket_recv(socket_t s, void* data, std::size_t n) {
  ssize_t rc;
  do {
    rc = ::recv(s, data, n, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) note_error();
  return static_cast<long>(rc);
}

}  // namespace korva::platform
