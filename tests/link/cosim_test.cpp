// Co-simulation channels: pooled channels through the tests' transport
// library (which joins two client handles), direct channels over loopback
// sockets, and the pools' bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/cosim.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "platform/dynlib.hpp"

namespace korva::test {
namespace {

struct ClientControls {
  void (*join)(int, int);
  int (*push)(int, const void*, std::int64_t);
  std::int64_t (*pop)(int, void*, std::int64_t);
  void (*reset)();
};

template <class T>
T symbol(const char* name) {
  return reinterpret_cast<T>(platform::dynlib_symbol(g_plexum.module, name));
}

class Pooled : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plexum_load(KORVA_TEST_TRANSPORT));
    c.join = symbol<decltype(c.join)>("test_transport_join");
    c.push = symbol<decltype(c.push)>("test_transport_client_push");
    c.pop = symbol<decltype(c.pop)>("test_transport_client_pop");
    c.reset = symbol<decltype(c.reset)>("test_transport_client_reset");
    ASSERT_NE(c.reset, nullptr);
    c.reset();
    c.join(1, 2);
    g_link.ChannelsViaTransport = true;
    cosim_close_all();
  }
  void TearDown() override {
    cosim_close_all();
    g_link.ChannelsViaTransport = false;
    plexum_unload();
  }
  ClientControls c{};
};

TEST_F(Pooled, ValuesTravelAfterTheKeyAndTheBufferStartsAgain) {
  int32 port = 5001;
  ASSERT_TRUE(cosim_open_client("ignored", port, 1, 0));
  cosim_open_server(port, 2, 0);
  EXPECT_EQ(port, 5001);
  cosim_client_send_int(0, 3, 5001, 0);
  cosim_client_send_real(0, 2.5, 5001, 0);
  cosim_client_send_message(0, 5001, 0);
  cosim_client_flush_all();
  const ClientExchange::ChannelRecord* rec = g_cosim.ClientPool.Find(5001);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->send->length, 4);
  int32 head = 0;
  std::memcpy(&head, rec->send->bytes, 4);
  EXPECT_EQ(head, 5001);

  cosim_server_recv_all();
  EXPECT_TRUE(cosim_server_recv_message(0, false, 5001, 0));
  int32 i = 0;
  f64 r = 0.0;
  cosim_server_recv_int(0, i, 5001, 0);
  cosim_server_recv_real(0, r, 5001, 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(r, 2.5);
  // Past the end of the message the value is left as it is.
  r = -7.0;
  cosim_server_recv_real(0, r, 5001, 0);
  EXPECT_EQ(r, -7.0);
}

TEST_F(Pooled, TheMessageIsTheKeyAndTheValuesInTheSendersOrder) {
  ASSERT_TRUE(cosim_open_client("", 6100, 1, 7));
  cosim_client_send_int(0, 72, 6100, 7);
  cosim_client_send_real(0, -1.25, 6100, 7);
  cosim_client_flush_all();
  unsigned char buf[64];
  ASSERT_EQ(c.pop(2, buf, sizeof buf), 16);
  int32 key = 0, code = 0;
  f64 v = 0.0;
  std::memcpy(&key, buf, 4);
  std::memcpy(&code, buf + 4, 4);
  std::memcpy(&v, buf + 8, 8);
  EXPECT_EQ(key, 6100);
  EXPECT_EQ(code, 72);
  EXPECT_EQ(v, -1.25);
}

TEST_F(Pooled, ChannelsSharingAHandleAreToldApartByTheKey) {
  ASSERT_TRUE(cosim_open_client("", 7001, 1, 0));
  ASSERT_TRUE(cosim_open_client("", 7002, 1, 0));
  int32 a = 7001, b = 7002;
  cosim_open_server(a, 2, 0);
  cosim_open_server(b, 2, 0);
  // The second channel's message is sent first.
  const int32 m2[3] = {7002, 20, 21};
  const int32 m1[3] = {7001, 10, 11};
  ASSERT_EQ(c.push(2, m2, sizeof m2), 0);
  ASSERT_EQ(c.push(2, m1, sizeof m1), 0);
  cosim_server_recv_all();
  int32 x = 0, y = 0;
  cosim_server_recv_int(0, x, 7001, 0);
  cosim_server_recv_int(0, y, 7002, 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  cosim_server_recv_int(0, x, 7001, 0);
  cosim_server_recv_int(0, y, 7002, 0);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 21);
}

TEST_F(Pooled, AForeignKeyIsChannelNotFound) {
  int32 port = 7101;
  cosim_open_server(port, 2, 0);
  const int32 m[2] = {9999, 1};
  ASSERT_EQ(c.push(2, m, sizeof m), 0);
  try {
    cosim_server_recv_all();
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Channel not found");
  }
}

TEST_F(Pooled, KeysMustBePositiveAndDistinct) {
  ClientExchange::ChannelPool pool;
  EXPECT_TRUE(pool.AddChannel(1, 10));
  EXPECT_FALSE(pool.AddChannel(1, 10));
  EXPECT_FALSE(pool.AddChannel(1, 0));
  EXPECT_FALSE(pool.AddChannel(1, -4));
  EXPECT_EQ(pool.channel_count(), 1);
  EXPECT_EQ(pool.slot_count(), 1);
  // Reads of a key that names no channel leave the value as it is.
  int32 v = 42;
  pool.ReadInt(11, v);
  EXPECT_EQ(v, 42);
  // Slots grow by doubling: 32 at the start, 64 once 32 are needed.
  for (int32 k = 11; k < 42; ++k) ASSERT_TRUE(pool.AddChannel(1, k));
  EXPECT_EQ(pool.slot_count(), 32);
  EXPECT_EQ(pool.slot_capacity(), 64);
}

TEST_F(Pooled, DirectTypesStayDirectUnderTheTransport) {
  EXPECT_TRUE(cosim_client_pooled(0));
  EXPECT_TRUE(cosim_client_pooled(3));
  EXPECT_FALSE(cosim_client_pooled(4));
  EXPECT_TRUE(cosim_server_pooled(4));
  EXPECT_FALSE(cosim_server_pooled(3));
  int32 port = 0;
  cosim_open_server(port, 0, 3);
  ASSERT_GT(port, 0);
  ASSERT_EQ(g_cosim.ServerChannelList.size(), 1u);
  EXPECT_EQ(g_cosim.ServerChannelList[0].port, port);
  EXPECT_EQ(g_cosim.ServerPool.channel_count(), 0);
  EXPECT_TRUE(cosim_listen(1, port, 0, 3));
  ASSERT_TRUE(cosim_open_client("127.0.0.1", port, 0, 4));
  EXPECT_EQ(g_cosim.ClientChannelList.size(), 1u);
  EXPECT_EQ(g_cosim.ClientPool.channel_count(), 0);
}

// Direct channels without the transport library.
class Direct : public ::testing::Test {
 protected:
  void SetUp() override {
    g_link.ChannelsViaTransport = false;
    cosim_close_all();
  }
  void TearDown() override { cosim_close_all(); }

  // Opens a server channel on a port the system chooses, connects a client
  // to it and accepts; the port.
  int32 connected_pair() {
    int32 port = 0;
    cosim_open_server(port, 0, 0);
    EXPECT_GT(port, 0);
    EXPECT_TRUE(cosim_listen(1, port, 0, 0));
    EXPECT_TRUE(cosim_open_client("127.0.0.1", port, 0, 0));
    bool accepted = false;
    for (int k = 0; k < 20 && !accepted; ++k) accepted = cosim_accept(port, 0, 0);
    EXPECT_TRUE(accepted);
    return port;
  }
  // Receives one message on the client side, waiting at most ~5 s.
  bool client_receive(int32 port) {
    for (int k = 0; k < 100; ++k) {
      if (cosim_client_recv_message(0, false, port, 0)) return true;
      cosim_client_wait(port, 0, 50);
    }
    return false;
  }
};

TEST_F(Direct, MessagesBothWays) {
  const int32 port = connected_pair();
  cosim_server_send_int(0, 71, port, 0);
  cosim_server_send_real(0, 0.125, port, 0);
  cosim_server_send_message(0, port, 0);
  ASSERT_TRUE(client_receive(port));
  int32 code = 0;
  f64 v = 0.0;
  cosim_client_recv_int(0, code, port, 0);
  cosim_client_recv_real(0, v, port, 0);
  EXPECT_EQ(code, 71);
  EXPECT_EQ(v, 0.125);

  cosim_client_send_int(0, 74, port, 0);
  cosim_client_send_message(0, port, 0);
  bool got = false;
  for (int k = 0; k < 100 && !got; ++k) {
    got = cosim_server_recv_message(0, false, port, 0);
    if (!got) cosim_server_wait(port, 0, 50);
  }
  ASSERT_TRUE(got);
  cosim_server_recv_int(0, code, port, 0);
  EXPECT_EQ(code, 74);
  // No channel with another port: the value stays.
  code = 5;
  cosim_server_recv_int(0, code, port + 1, 0);
  EXPECT_EQ(code, 5);
  EXPECT_FALSE(cosim_server_recv_message(0, false, port + 1, 0));
}

TEST_F(Direct, AClosedPeerBreaksTheChannel) {
  const int32 port = connected_pair();
  EXPECT_FALSE(cosim_client_broken(port, 0));
  g_cosim.ServerChannelList.clear();  // the server process goes away
  testing::internal::CaptureStderr();
  for (int k = 0; k < 100 && !cosim_client_broken(port, 0); ++k) {
    EXPECT_FALSE(cosim_client_recv_message(0, false, port, 0));
    cosim_client_wait(port, 0, 50);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cosim_client_broken(port, 0));
}

TEST_F(Direct, AFailedConnectRegistersNothing) {
  // Bind a port, keep it closed for connections (no listen), and connect.
  int32 port = 0;
  cosim_open_server(port, 0, 0);
  ASSERT_GT(port, 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(cosim_open_client("127.0.0.1", port, 0, 0));
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_cosim.ClientChannelList.empty());
  EXPECT_TRUE(cosim_client_broken(port, 0));
}

TEST_F(Direct, APortInUseCannotListen) {
  int32 port = 0;
  cosim_open_server(port, 0, 0);
  ASSERT_TRUE(cosim_listen(1, port, 0, 0));
  int32 again = port;
  cosim_open_server(again, 0, 0);
  EXPECT_EQ(again, port);
  // Both records carry the port; the second has no socket.
  EXPECT_FALSE(cosim_listen(1, port, 0, 0));
}

TEST(ChannelManager, KeepsAndDeletesItsRecords) {
  Cosimulation::ChannelManager m;
  EXPECT_TRUE(m.Add(3, 1));
  EXPECT_FALSE(m.Add(3, 2));
  EXPECT_FALSE(m.Add(0, 2));
  ASSERT_NE(m.Find(3), nullptr);
  EXPECT_EQ(static_cast<ClientExchange::ChannelRecord*>(m.Find(3))->handle, 1);
  SlotArray s;
  EXPECT_EQ(s.capacity, 32);
  EXPECT_EQ(s.block.size(), 32u);
}

}  // namespace
}  // namespace korva::test
