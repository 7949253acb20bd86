// Transport and framing against a fake peer on 127.0.0.1: the probe in both
// byte orders, bad probes, frame bounds, frames in pieces, closure.
#include <gtest/gtest.h>

#include <thread>

#include "fake_peer.hpp"
#include "link/exchange.hpp"

namespace korva::test {
namespace {

// The peer is declared before the link, so its port is known when Connect runs, and the link is
// destroyed first. Connect can come before accept on a single thread because the system completes
// the handshake in the listening socket's queue.
struct Conn {
  FakePeer peer;
  ExchangeTcp x;
  explicit Conn(bool swap = false) : peer(swap) {
    EXPECT_TRUE(x.Connect("127.0.0.1", peer.port));
    EXPECT_TRUE(peer.accept());
  }
};

// Waits (bounded) until the program's side has bytes to read.
void await_bytes(ExchangeTcp& x) {
  // At most 500 sleeps of 2 ms, about one second. A time-out is not reported here; it shows in the
  // caller's next check.
  for (int k = 0; k < 500 && x.BytesAvailable() <= 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class ByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ByteOrder, ValuesCrossInBothDirections) {
  const bool swap = GetParam();
  Conn c(swap);
  c.peer.send_probe();
  // The peer's swap flag covers only the probe and the length word. The payload is a separate Msg,
  // so it needs the same flag or its values would arrive in the wrong order.
  c.peer.send(Msg(swap).i(10).r(-2.5).s("map file").i(77));
  ASSERT_TRUE(c.x.ReceiveMessage(true));
  EXPECT_EQ(c.x.swap(), swap);
  std::int32_t code = 0, tail = 0;
  double r = 0;
  char text[512];
  c.x.ReadInt(code).ReadDouble(r).ReadString(text).ReadInt(tail);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(r, -2.5);
  EXPECT_STREQ(text, "map file");
  EXPECT_EQ(tail, 77);
  EXPECT_FALSE(c.x.read_overrun());

  c.x.WriteInt(3).WriteDouble(1.25).WriteString("ab");
  ASSERT_TRUE(c.x.SendMessage());
  EXPECT_EQ(c.x.send_length(), 4);  // a fresh length slot for the next message
  auto got = c.peer.recv();
  ASSERT_TRUE(got);
  // The length word counts itself: 4 for the word, 4 for the integer, 8 for the double and 3 for
  // "ab" with its closing zero, 19 in all.
  EXPECT_EQ(c.peer.last_length, 4 + 4 + 8 + 3);
  EXPECT_EQ(got->i(), 3);
  EXPECT_EQ(got->r(), 1.25);
  EXPECT_EQ(got->s(), "ab");
}

INSTANTIATE_TEST_SUITE_P(Link, ByteOrder, ::testing::Values(false, true));

// One wrong probe and its expected outcome: the text printed on stderr, and whether a frame sent
// after the probe is still delivered. The key is unsigned so that the shifts that build the cases
// bring in no sign bits.
struct BadProbe {
  std::uint32_t key;
  double real;
  const char* text;
  bool carries_frames;
};

TEST(Probe, BadProbesAreReported) {
  const auto k = static_cast<std::uint32_t>(kLinkIntKey);
  // Only a wrong real value leaves the link usable. The next two keys are the right one
  // rearranged: 0x01020304 would become 0x03040102 with its halves exchanged, and 0x02010403 with
  // the bytes exchanged inside each half.
  const BadProbe cases[] = {
      {k, kLinkRealKey + 1e-6, "Exchange Error: Bad floating point format", true},
      {(k << 16) | (k >> 16), kLinkRealKey, "Exchange Error: Word reversal not supported", false},
      {((k & 0x00FF00FFu) << 8) | ((k >> 8) & 0x00FF00FFu), kLinkRealKey,
       "Exchange Error: Word-byte reversal not supported", false},
      {0x01020304u, kLinkRealKey, "Exchange Error: Bad key value received.", false},
  };
  for (const BadProbe& bp : cases) {
    SCOPED_TRACE(bp.text);
    Conn c;
    c.peer.send_probe(static_cast<std::int32_t>(bp.key), bp.real);
    c.peer.send(Msg().i(19));
    // Capture can start after the sends because the probe is examined only when ReceiveMessage
    // reads it.
    testing::internal::CaptureStderr();
    const bool got = c.x.ReceiveMessage(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(bp.text), std::string::npos) << err;
    EXPECT_EQ(got, bp.carries_frames);
    // A link that cannot be read fails at once from now on (no wait).
    if (!bp.carries_frames) {
      EXPECT_FALSE(c.x.ReceiveMessage(true));
    }
  }
}

TEST(Frames, LengthWordsOutsideTheBoundsAreRefused) {
  // The payload is four bytes, so the true length word would be 8. The values tried are a frame
  // with no payload, one too short for a whole code, one byte over the limit, and a negative
  // length. The oversized one must be refused from its length word alone, as the bytes it promises
  // never come.
  for (std::int32_t len : {4, 7, kMaxFrameBytes + 1, -8}) {
    SCOPED_TRACE(len);
    Conn c;
    c.peer.send_probe();
    c.peer.send_frame(Msg().i(1).bytes, len);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.x.ReceiveMessage(true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Bad frame length received."), std::string::npos);
    EXPECT_TRUE(c.x.broken());
    // The refusal is lasting: without a valid length there is no telling where the next frame
    // starts.
    EXPECT_FALSE(c.x.ReceiveMessage(true));
  }
}

TEST(Frames, FrameInPiecesIsDeliveredByTheCallThatCompletesIt) {
  Conn c;
  c.peer.send_probe();
  Msg payload;
  payload.i(1).i(42);
  Msg frame;
  // The length is written by hand because the frame goes out through send_raw: 4 for the word plus
  // two integers of 4 make 12. The payload bytes are already in order, so they are copied
  // unswapped.
  frame.i(12).raw(payload.bytes.data(), payload.bytes.size(), false);
  // Six bytes are the whole length word and half of the first integer, so the cut falls inside a
  // value.
  const std::vector<unsigned char> first(frame.bytes.begin(), frame.bytes.begin() + 6);
  const std::vector<unsigned char> rest(frame.bytes.begin() + 6, frame.bytes.end());
  c.peer.send_raw(first);
  await_bytes(c.x);
  // The incomplete frame must be kept between calls, since the peer sends only the remaining six
  // bytes next.
  EXPECT_FALSE(c.x.ReceiveMessage(false));
  c.peer.send_raw(rest);
  await_bytes(c.x);
  ASSERT_TRUE(c.x.ReceiveMessage(false));
  std::int32_t a = 0, b = 0;
  c.x.ReadInt(a).ReadInt(b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 42);
}

TEST(Frames, LargeFrameAndReadsPastTheEnd) {
  Conn c;
  c.peer.send_probe();
  Msg m;
  m.i(9).i(1000);
  // The payload is 8 + 1000 * 8 = 8008 bytes. It is sent whole before the program reads, so it has
  // to fit in the socket buffers.
  for (int k = 0; k < 1000; ++k) m.r(k * 0.5);
  c.peer.send(m);
  ASSERT_TRUE(c.x.ReceiveMessage(true));
  std::int32_t code = 0, n = 0;
  c.x.ReadInt(code).ReadInt(n);
  double v = 0;
  for (int k = 0; k < n; ++k) c.x.ReadDouble(v);
  EXPECT_EQ(v, 999 * 0.5);
  EXPECT_FALSE(c.x.read_overrun());
  // Starting from 123 shows that a read past the end stores 0 rather than leaving the variable
  // alone.
  std::int32_t past = 123;
  c.x.ReadInt(past);
  EXPECT_EQ(past, 0);
  EXPECT_TRUE(c.x.read_overrun());
}

TEST(Frames, LongTextIsCutAt511Bytes) {
  Conn c;
  c.peer.send_probe();
  c.peer.send(Msg().i(10).s(std::string(600, 'x')).i(5));
  ASSERT_TRUE(c.x.ReceiveMessage(true));
  std::int32_t code = 0, after = 0;
  char text[512];
  // The buffer takes 511 characters and a zero. The other 89 must still be consumed, or the
  // following integer would be read from the middle of the text.
  c.x.ReadInt(code).ReadString(text).ReadInt(after);
  EXPECT_EQ(std::string(text), std::string(511, 'x'));
  EXPECT_EQ(after, 5);
}

TEST(Frames, PeerClosureIsReported) {
  Conn c;
  c.peer.send_probe();
  c.peer.close_conn();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(c.x.ReceiveMessage(true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpected closure of transport mechanism."),
            std::string::npos);
}

TEST(Connect, RefusedConnectionPrintsItsCode) {
  std::uint16_t port = 0;
  {
    FakePeer probe;  // a port that is free once this closes
    port = probe.port;
  }
  ExchangeTcp x;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(x.Connect("127.0.0.1", port));
  const std::string out = testing::internal::GetCapturedStdout();
  // 10061 is the Winsock number for a refused connection, expected here in place of this system's
  // own errno.
  EXPECT_NE(out.find("connect function failed with error: 10061"), std::string::npos) << out;
  EXPECT_NE(out.find("Exchange::Connect:Connection Refused: 10061"), std::string::npos) << out;
}

TEST(Connect, NameOtherThanLocalhostIsNotResolved) {
  ExchangeTcp x;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(x.Connect("no-such-host.invalid", 1));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("connect function failed"), std::string::npos);
}

TEST(Server, BindListenAcceptAndProbeBetweenTwoExchanges) {
  ExchangeTcp server;
  const int port = server.Bind(0, true);
  ASSERT_GT(port, 0);
  ASSERT_EQ(server.Listen(1), 0);
  ExchangeTcp client;
  ASSERT_TRUE(client.Connect("127.0.0.1", static_cast<std::uint16_t>(port)));
  bool accepted = false;
  // One WaitAccept may return false before the connection is seen, so it is tried up to ten times.
  for (int k = 0; k < 10 && !accepted; ++k) accepted = server.WaitAccept();
  ASSERT_TRUE(accepted);
  server.WriteInt(4).WriteDouble(0.125);
  ASSERT_TRUE(server.SendMessage());
  ASSERT_TRUE(client.ReceiveMessage(true));
  // The test sends no probe itself, so a received key shows that the accepting side sent one ahead
  // of its frame.
  EXPECT_TRUE(client.key_received());
  std::int32_t code = 0;
  double t = 0;
  client.ReadInt(code).ReadDouble(t);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(t, 0.125);
}

TEST(Server, WaitAcceptWithoutPeerReturnsFalse) {
  ExchangeTcp server;
  ASSERT_GT(server.Bind(0, true), 0);
  ASSERT_EQ(server.Listen(1), 0);
  EXPECT_FALSE(server.WaitAccept());
}

}  // namespace
}  // namespace korva::test
