// The link's exchanges: a send buffer in which a message is built value by
// value, a receive buffer from which a received message is read value by
// value, and a transport that moves whole messages. ExchangeTcp frames each
// message with a length word and starts a connection with a byte-order
// probe; ExchangePlexumServer hands whole messages to the transport library.
//
// Transport failures are caught inside the operation that meets them, printed
// as "Exchange Error: <text>" on the error stream, and turned into a failure
// result. The peer is outside input: a frame length outside the accepted
// range, a bad probe or a lost connection leaves the exchange broken, and
// every later receive on it fails at once (the callers end the run).
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket.hpp"

namespace korva {

// Probe constants of the link. The integer key has four distinct bytes, so
// a reversed, half-swapped or byte-in-half-swapped key is told apart.
inline constexpr std::int32_t kLinkIntKey = 0x4B524C31;
inline constexpr double kLinkRealKey = 2.718281828459045;
// Frames are accepted from 8 bytes (length word and message code) up to this.
inline constexpr std::int32_t kMaxFrameBytes = 16 * 1024 * 1024;
// A text on the link holds at most this many bytes before its zero byte.
inline constexpr int kMaxLinkText = 511;

class ExchangeBuffer {
 public:
  ExchangeBuffer();
  ~ExchangeBuffer();
  ExchangeBuffer(const ExchangeBuffer&) = delete;
  ExchangeBuffer& operator=(const ExchangeBuffer&) = delete;

  // Makes room for n more bytes after the length position.
  void reserve(std::int32_t n);
  void write(const void* src, std::int32_t n, bool swap);
  // Reads n bytes at the read position; false (zeros delivered, position
  // unchanged) when fewer than n bytes of the message are left.
  bool read(void* dst, std::int32_t n, bool swap);

  unsigned char* bytes = nullptr;
  std::int32_t capacity = 0;
  std::int32_t length = 0;  // bytes written, or the read position
  std::int32_t limit = 0;   // receive buffer: end of the received message
};

class Exchange {
 public:
  Exchange() = default;
  virtual ~Exchange() = default;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  virtual void SendKey() = 0;
  virtual void ExpectKey() = 0;
  virtual bool SendMessage() = 0;
  virtual bool ReceiveMessage(bool wait) = 0;
  virtual std::int32_t BytesAvailable() = 0;
  virtual bool ReadyToRead() = 0;

  Exchange& WriteInt(std::int32_t v);
  Exchange& WriteDouble(double v);
  // Appends the text's bytes (at most kMaxLinkText) and a zero byte.
  Exchange& WriteString(const char* text);
  Exchange& ReadInt(std::int32_t& v);
  Exchange& ReadDouble(double& v);
  // Copies the text at the read position into dst (room for
  // kMaxLinkText + 1 bytes): a longer text is cut, the rest of it skipped.
  Exchange& ReadString(char* dst);

  void Prepare(bool accepting);
  void CheckKey();

  bool swap() const { return swap_; }
  bool key_received() const { return key_received_; }
  // True when the exchange can carry no more messages (see the file head).
  bool broken() const { return broken_; }
  // True when a read since the last receive asked for more than the message
  // holds (the values read were zeros).
  bool read_overrun() const { return read_overrun_; }
  // Bytes of the received message not read yet.
  std::int32_t bytes_left() const { return recv_.limit - recv_.length; }
  std::int32_t send_length() const { return send_.length; }

 protected:
  // Prints "Exchange Error: <text>" on the error stream.
  static void report(const char* text);

  ExchangeBuffer send_;
  ExchangeBuffer recv_;
  bool swap_ = false;
  bool key_received_ = false;
  bool broken_ = false;
  bool read_overrun_ = false;
};

class ExchangeTcp : public Exchange {
 public:
  ExchangeTcp() = default;
  ~ExchangeTcp() override;

  bool Connect(const std::string& host, std::uint16_t port);
  // Binds to the port (0: the system chooses); the bound port, 0 or -1.
  int Bind(int port, bool loopback_only = false);
  int Listen(int backlog);
  bool WaitAccept();

  void SendKey() override;
  void ExpectKey() override;
  bool SendMessage() override;
  bool ReceiveMessage(bool wait) override;
  std::int32_t BytesAvailable() override;
  bool ReadyToRead() override;

  platform::socket_t socket() const { return socket_; }

 private:
  platform::socket_t socket_ = platform::kNoSocket;
  std::int32_t bytes_expected_ = 4;
  std::int32_t bytes_received_ = 0;
};

class ExchangePlexumServer : public Exchange {
 public:
  explicit ExchangePlexumServer(std::int32_t handle) : handle_(handle) {}

  void SendKey() override;
  void ExpectKey() override;
  bool SendMessage() override;
  bool ReceiveMessage(bool wait) override;
  std::int32_t BytesAvailable() override;
  bool ReadyToRead() override;

 private:
  std::int32_t handle_;
};

}  // namespace korva
