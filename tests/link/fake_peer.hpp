// A fake design environment for the link tests: a TCP server on 127.0.0.1
// that accepts the program's connection, sends the byte-order probe and
// frames in either byte order, and reads the frames the program sends.
// Written on the socket calls directly, so that the tests check the
// program's side against an independent reading of the protocol. Every wait
// has a time-out; nothing here can hang a test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "link/exchange.hpp"

namespace korva::test {

class Msg {
 public:
  explicit Msg(bool swap = false) : swap_(swap) {}
  Msg& i(std::int32_t v) { return raw(&v, 4, swap_); }
  Msg& r(double v) { return raw(&v, 8, swap_); }
  Msg& s(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
    return *this;
  }
  Msg& raw(const void* p, std::size_t n, bool swap) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t k = 0; k < n; ++k) bytes.push_back(swap ? b[n - 1 - k] : b[k]);
    return *this;
  }
  std::vector<unsigned char> bytes;

 private:
  bool swap_;
};

// A received frame's payload, read value by value.
class Reader {
 public:
  Reader(std::vector<unsigned char> b, bool swap) : bytes_(std::move(b)), swap_(swap) {}
  std::int32_t i() {
    std::int32_t v = 0;
    get(&v, 4);
    return v;
  }
  double r() {
    double v = 0;
    get(&v, 8);
    return v;
  }
  std::string s() {
    std::string t;
    while (pos_ < bytes_.size() && bytes_[pos_] != 0) t.push_back(static_cast<char>(bytes_[pos_++]));
    ++pos_;
    return t;
  }
  bool at_end() const { return pos_ >= bytes_.size(); }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  void get(void* p, std::size_t n) {
    auto* d = static_cast<unsigned char*>(p);
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned char c = pos_ + k < bytes_.size() ? bytes_[pos_ + k] : 0;
      d[swap_ ? n - 1 - k : k] = c;
    }
    pos_ += n;
  }
  std::vector<unsigned char> bytes_;
  bool swap_;
  std::size_t pos_ = 0;
};

class FakePeer {
 public:
  // swap: the peer's byte order is the opposite of this machine's.
  explicit FakePeer(bool swap = false) : swap_(swap) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listen_, 4);
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~FakePeer() {
    close_conn();
    if (listen_ >= 0) ::close(listen_);
  }
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  bool accept(int timeout_ms = 5000) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1) return false;
    conn_ = ::accept(listen_, nullptr, nullptr);
    return conn_ >= 0;
  }
  void send_probe(std::int32_t ikey = kLinkIntKey, double rkey = kLinkRealKey) {
    Msg m(swap_);
    m.i(ikey).r(rkey);
    send_raw(m.bytes);
  }
  // Sends a frame: the length word (in the peer's order) and the payload.
  void send(const Msg& m) { send_frame(m.bytes, static_cast<std::int32_t>(m.bytes.size() + 4)); }
  void send_frame(const std::vector<unsigned char>& payload, std::int32_t length_word) {
    Msg f(swap_);
    f.i(length_word);
    f.bytes.insert(f.bytes.end(), payload.begin(), payload.end());
    send_raw(f.bytes);
  }
  void send_raw(const std::vector<unsigned char>& b) {
    std::size_t off = 0;
    while (off < b.size()) {
      const ssize_t n = ::send(conn_, b.data() + off, b.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
  // Receives one frame; nothing when none arrives within the time-out.
  std::optional<Reader> recv(int timeout_ms = 5000) {
    unsigned char lw[4];
    if (!read_n(lw, 4, timeout_ms)) return std::nullopt;
    Reader lr(std::vector<unsigned char>(lw, lw + 4), swap_);
    const std::int32_t len = lr.i();
    if (len < 4 || len > (1 << 24)) return std::nullopt;
    std::vector<unsigned char> payload(static_cast<std::size_t>(len - 4));
    if (!payload.empty() && !read_n(payload.data(), payload.size(), timeout_ms)) return std::nullopt;
    last_length = len;
    return Reader(std::move(payload), swap_);
  }
  // Receives frames until one with the code arrives (bounded).
  std::optional<Reader> recv_code(std::int32_t code, int max_frames = 1000) {
    for (int k = 0; k < max_frames; ++k) {
      auto r = recv();
      if (!r) return std::nullopt;
      Reader copy = *r;
      if (copy.i() == code) return r;
    }
    return std::nullopt;
  }
  void close_conn() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
  }

  std::uint16_t port = 0;
  std::int32_t last_length = 0;

 private:
  bool read_n(unsigned char* d, std::size_t n, int timeout_ms) {
    std::size_t got = 0;
    while (got < n) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) != 1) return false;
      const ssize_t k = ::recv(conn_, d + got, n - got, 0);
      if (k <= 0) return false;
      got += static_cast<std::size_t>(k);
    }
    return true;
  }
  bool swap_;
  int listen_ = -1;
  int conn_ = -1;
};

}  // namespace korva::test
