#include "link/exchange.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "link/plexum.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// A transport failure raised inside an operation and caught by it.
struct LinkFault {
  const char* text;
};

constexpr const char* kErrTransport = "Unexpected error at transport mechanism.";
constexpr const char* kErrClosed = "Unexpected closure of transport mechanism.";
constexpr const char* kErrFrame = "Bad frame length received.";

// A socket send or receive that failed (rc < 0) or met the peer's close
// (rc = 0) breaks the link.
void check_transfer(long rc, bool& broken) {
  if (rc > 0) return;
  broken = true;
  throw LinkFault{rc < 0 ? kErrTransport : kErrClosed};
}

void flush_streams() {
  textio::console_flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

std::uint32_t bswap32(std::uint32_t v) { return __builtin_bswap32(v); }
std::uint32_t halves_swapped(std::uint32_t v) { return (v << 16) | (v >> 16); }
std::uint32_t bytes_in_halves_swapped(std::uint32_t v) { return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu); }

}  // namespace

// ------------------------------------------------------------ buffer ---

ExchangeBuffer::ExchangeBuffer() {
  bytes = static_cast<unsigned char*>(std::malloc(4096));
  if (bytes == nullptr) {
    std::fputs("Fatal: out of memory for a link buffer\n", stderr);
    std::exit(3);
  }
  capacity = 4096;
}

ExchangeBuffer::~ExchangeBuffer() { std::free(bytes); }

void ExchangeBuffer::reserve(std::int32_t n) {
  if (n <= 0) return;
  const std::int64_t need = static_cast<std::int64_t>(length) + n;
  if (need <= capacity) return;
  const std::int64_t cap = need + 16;
  auto* p = static_cast<unsigned char*>(std::realloc(bytes, static_cast<std::size_t>(cap)));
  if (p == nullptr) {
    std::fputs("Fatal: out of memory for a link buffer\n", stderr);
    std::exit(3);
  }
  bytes = p;
  capacity = static_cast<std::int32_t>(cap);
}

void ExchangeBuffer::write(const void* src, std::int32_t n, bool swap) {
  if (n <= 0) return;
  reserve(n);
  const auto* s = static_cast<const unsigned char*>(src);
  unsigned char* d = bytes + length;
  if (swap) {
    for (std::int32_t k = 0; k < n; ++k) d[k] = s[n - 1 - k];
  } else {
    std::memcpy(d, s, static_cast<std::size_t>(n));
  }
  length += n;
}

bool ExchangeBuffer::read(void* dst, std::int32_t n, bool swap) {
  if (n < 1) return true;
  auto* d = static_cast<unsigned char*>(dst);
  if (length < 0 || static_cast<std::int64_t>(length) + n > limit) {
    std::memset(d, 0, static_cast<std::size_t>(n));
    return false;
  }
  const unsigned char* s = bytes + length;
  if (swap) {
    for (std::int32_t k = 0; k < n; ++k) d[k] = s[n - 1 - k];
  } else {
    std::memcpy(d, s, static_cast<std::size_t>(n));
  }
  length += n;
  return true;
}

// ----------------------------------------------------------- values ---

void Exchange::report(const char* text) {
  std::fprintf(stderr, "Exchange Error: %s", text);
  std::fflush(stderr);
}

Exchange& Exchange::WriteInt(std::int32_t v) {
  send_.write(&v, 4, swap_);
  return *this;
}

Exchange& Exchange::WriteDouble(double v) {
  send_.write(&v, 8, swap_);
  return *this;
}

Exchange& Exchange::WriteString(const char* text) {
  std::size_t n = 0;
  if (text != nullptr) {
    while (n < static_cast<std::size_t>(kMaxLinkText) && text[n] != '\0') ++n;
  }
  send_.write(text, static_cast<std::int32_t>(n), false);
  const char zero = '\0';
  send_.write(&zero, 1, false);
  return *this;
}

Exchange& Exchange::ReadInt(std::int32_t& v) {
  if (!recv_.read(&v, 4, swap_)) read_overrun_ = true;
  return *this;
}

Exchange& Exchange::ReadDouble(double& v) {
  if (!recv_.read(&v, 8, swap_)) read_overrun_ = true;
  return *this;
}

Exchange& Exchange::ReadString(char* dst) {
  std::int32_t n = 0;
  std::int32_t pos = recv_.length;
  while (pos < recv_.limit && recv_.bytes[pos] != 0) {
    if (n < kMaxLinkText) dst[n++] = static_cast<char>(recv_.bytes[pos]);
    ++pos;
  }
  dst[n] = '\0';
  if (pos < recv_.limit) {
    recv_.length = pos + 1;  // past the zero byte
  } else {
    recv_.length = recv_.limit;
    read_overrun_ = true;  // the message ended inside the text
  }
  return *this;
}

void Exchange::Prepare(bool accepting) {
  send_.length = 4;
  if (accepting) {
    SendKey();
  } else {
    ExpectKey();
  }
}

void Exchange::CheckKey() {
  try {
    recv_.length = 0;
    recv_.limit = 12;
    std::int32_t raw = 0;
    recv_.read(&raw, 4, false);
    const auto k = static_cast<std::uint32_t>(kLinkIntKey);
    const auto r = static_cast<std::uint32_t>(raw);
    if (r == k || r == bswap32(k)) {
      swap_ = (r != k);
      key_received_ = true;
      double real = 0.0;
      recv_.read(&real, 8, swap_);
      if (!(std::abs(real - kLinkRealKey) <= 1e-11)) throw LinkFault{"Bad floating point format"};
      return;
    }
    // The link cannot be read in any of these byte orders: it carries
    // nothing more (later frames would be mistaken for probes).
    broken_ = true;
    if (r == halves_swapped(k)) throw LinkFault{"Word reversal not supported"};
    if (r == bytes_in_halves_swapped(k)) throw LinkFault{"Word-byte reversal not supported"};
    throw LinkFault{"Bad key value received."};
  } catch (const LinkFault& f) {
    report(f.text);
  }
}

// -------------------------------------------------------------- TCP ---

ExchangeTcp::~ExchangeTcp() {
  if (socket_ != platform::kNoSocket) platform::socket_close(socket_);
  socket_ = platform::kNoSocket;
}

void ExchangeTcp::SendKey() {
  swap_ = false;
  key_received_ = true;
  bytes_received_ = 0;
  bytes_expected_ = 4;
  const std::int32_t ik = kLinkIntKey;
  const double rk = kLinkRealKey;
  platform::socket_send(socket_, &ik, 4);
  platform::socket_send(socket_, &rk, 8);
}

void ExchangeTcp::ExpectKey() {
  swap_ = false;
  key_received_ = false;
  bytes_received_ = 0;
  bytes_expected_ = 12;
}

bool ExchangeTcp::SendMessage() {
  const std::int32_t n = send_.length;
  send_.length = 0;
  WriteInt(n);
  send_.length = 4;
  if (broken_ || socket_ == platform::kNoSocket) return false;
  try {
    const long rc = platform::socket_send(socket_, send_.bytes, static_cast<std::size_t>(n));
    check_transfer(rc, broken_);
    return true;
  } catch (const LinkFault& f) {
    report(f.text);
    return false;
  }
}

bool ExchangeTcp::ReceiveMessage(bool wait) {
  if (broken_ || socket_ == platform::kNoSocket) return false;
  try {
    if (wait && BytesAvailable() == 0) flush_streams();
    for (;;) {
      if (!wait && BytesAvailable() <= 0) return false;
      const long rc = platform::socket_recv(socket_, recv_.bytes + bytes_received_,
                                            static_cast<std::size_t>(bytes_expected_ - bytes_received_));
      check_transfer(rc, broken_);
      bytes_received_ += static_cast<std::int32_t>(rc);
      if (bytes_received_ != bytes_expected_) continue;
      if (bytes_expected_ == 4) {
        recv_.length = 0;
        recv_.limit = 4;
        std::int32_t len = 0;
        ReadInt(len);
        if (len < 8 || len > kMaxFrameBytes) {
          // A frame must hold its length word and a message code; a longer
          // one than the bound is refused rather than allocated.
          broken_ = true;
          throw LinkFault{kErrFrame};
        }
        bytes_expected_ = len;
        recv_.reserve(len - 4);
      } else if (key_received_) {
        recv_.limit = bytes_expected_;
        recv_.length = 4;
        read_overrun_ = false;
        bytes_received_ = 0;
        bytes_expected_ = 4;
        return true;
      } else {
        CheckKey();
        if (broken_) return false;
        bytes_received_ = 0;
        bytes_expected_ = 4;
      }
    }
  } catch (const LinkFault& f) {
    report(f.text);
    return false;
  }
}

std::int32_t ExchangeTcp::BytesAvailable() {
  const long n = platform::socket_bytes_available(socket_);
  if (n < 0) {
    report("Unable to check read buffer.");
    return -1;
  }
  return static_cast<std::int32_t>(n);
}

bool ExchangeTcp::ReadyToRead() {
  if (broken_) return false;
  const int rc = platform::socket_wait_readable(socket_, 0);
  if (rc < 0) {
    textio::console_write("Socket Select Error:" + std::to_string(platform::socket_last_error()) + "\n");
    return false;
  }
  return rc == 1;
}

bool ExchangeTcp::Connect(const std::string& host, std::uint16_t port) {
  std::uint32_t addr = 0;
  bool have_addr = true;
  if (host == "localhost") {
    if (!platform::resolve_ipv4(host, addr)) {
      std::fprintf(stderr, "Exchange::Connect: Cannot resolve address '%s'\n", host.c_str());
      return false;
    }
  } else {
    // Taken as a dotted-decimal address; a name is not resolved.
    have_addr = platform::parse_ipv4(host, addr);
  }
  const platform::socket_t s = platform::tcp_socket();
  if (s == platform::kNoSocket) {
    textio::console_write("socket function failed with error: " + std::to_string(platform::socket_last_error()) + "\n");
    return false;
  }
  platform::socket_set_nodelay(s);
  long err = 0;
  if (!have_addr) {
    err = 10049;  // the address is not valid
  } else if (!platform::socket_connect(s, addr, port)) {
    err = platform::socket_last_error();
  }
  if (err != 0) {
    std::string text = "connect function failed with error: " + std::to_string(err) + "\n";
    if (err == platform::kErrTimedOut) text += "Exchange::Connect:Connection Timed Out: " + std::to_string(err) + "\n";
    if (err == platform::kErrRefused) text += "Exchange::Connect:Connection Refused: " + std::to_string(err) + "\n";
    textio::console_write(text);
    platform::socket_close(s);
    return false;
  }
  if (socket_ != platform::kNoSocket) platform::socket_close(socket_);
  socket_ = s;
  broken_ = false;
  Prepare(false);
  return true;
}

int ExchangeTcp::Bind(int port, bool loopback_only) {
  const platform::socket_t s = platform::tcp_socket();
  if (s == platform::kNoSocket) return -1;
  if (!platform::socket_bind(s, static_cast<std::uint16_t>(port), loopback_only)) {
    platform::socket_close(s);
    return -1;
  }
  const int bound = platform::socket_bound_port(s);
  if (bound < 0) {
    platform::socket_close(s);
    return -1;
  }
  if (bound == 0) {
    platform::socket_close(s);
    std::fprintf(stderr, "ExchangeBind%s\n", platform::socket_error_text().c_str());
    return 0;
  }
  if (socket_ != platform::kNoSocket) platform::socket_close(socket_);
  socket_ = s;
  return bound;
}

int ExchangeTcp::Listen(int backlog) { return platform::socket_listen(socket_, backlog); }

bool ExchangeTcp::WaitAccept() {
  std::mt19937 gen(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const int timeout_ms = 10 + static_cast<int>(gen() % 990u);
  const int rc = platform::socket_wait_readable(socket_, timeout_ms);
  if (rc < 0) {
    textio::console_write("Socket Select Error: " + std::to_string(platform::socket_last_error()) + "\n");
    return false;
  }
  if (rc == 0) return false;
  const platform::socket_t c = platform::socket_accept(socket_);
  if (c == platform::kNoSocket) return false;
  platform::socket_close(socket_);
  socket_ = c;
  broken_ = false;
  Prepare(true);
  return true;
}

// ------------------------------------------------ transport library ---

void ExchangePlexumServer::SendKey() {
  swap_ = false;
  key_received_ = true;
  unsigned char probe[12];
  const std::int32_t ik = kLinkIntKey;
  const double rk = kLinkRealKey;
  std::memcpy(probe, &ik, 4);
  std::memcpy(probe + 4, &rk, 8);
  try {
    plexum_send_server(handle_, probe, 12, 0);
  } catch (const PlexumNotLoaded& e) {
    report(e.what());
  }
}

void ExchangePlexumServer::ExpectKey() {
  swap_ = false;
  key_received_ = false;
}

bool ExchangePlexumServer::SendMessage() {
  const std::int32_t n = send_.length;
  send_.length = 0;
  if (broken_) return false;
  try {
    const std::int64_t rc = plexum_send_server(handle_, send_.bytes, n, 0);
    if (rc < 0) throw LinkFault{kErrTransport};
    if (rc == 0) {
      broken_ = true;
      throw LinkFault{kErrClosed};
    }
    return true;
  } catch (const LinkFault& f) {
    report(f.text);
  } catch (const PlexumNotLoaded& e) {
    report(e.what());
  }
  return false;
}

bool ExchangePlexumServer::ReceiveMessage(bool wait) {
  if (broken_) return false;
  try {
    if (wait && BytesAvailable() == 0) flush_streams();
    recv_.length = 0;
    recv_.limit = 0;
    for (long tries = 0;; ++tries) {
      if (!wait && BytesAvailable() <= 0) return false;
      const std::int64_t n = plexum_peek_server(handle_, nullptr, 0, 1);
      if (n < 0) {
        // Nothing waiting: yield, and after a while sleep briefly so that a
        // long pause of the design environment does not hold a processor.
        if (tries < 1000) {
          std::this_thread::yield();
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        continue;
      }
      if (n < 4 || n > kMaxFrameBytes) {
        broken_ = true;
        throw LinkFault{kErrFrame};
      }
      recv_.reserve(static_cast<std::int32_t>(n));
      plexum_recv_server(handle_, recv_.bytes, recv_.capacity, 1);
      recv_.limit = static_cast<std::int32_t>(n);
      read_overrun_ = false;
      return true;
    }
  } catch (const LinkFault& f) {
    report(f.text);
  } catch (const PlexumNotLoaded& e) {
    report(e.what());
  }
  return false;
}

std::int32_t ExchangePlexumServer::BytesAvailable() {
  try {
    return static_cast<std::int32_t>(plexum_peek_server(handle_, nullptr, 0, 1));
  } catch (const PlexumNotLoaded& e) {
    report(e.what());
    return -1;
  }
}

bool ExchangePlexumServer::ReadyToRead() {
  if (broken_) return false;
  return BytesAvailable() >= 0;
}

}  // namespace korva
