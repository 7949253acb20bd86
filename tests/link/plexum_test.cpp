// The transport library: found, not found, an entry point missing, and the
// design-environment link carried through it.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_peer.hpp"
#include "link/options.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "link/startup.hpp"
#include "platform/dynlib.hpp"

namespace korva::test {
namespace {

// Hooks exported by the test transport library, through which a test plays the other end: push
// queues a message for the link to receive, pop takes out one that the link sent and returns its
// size in bytes. The pointers lead into the loaded module, so they hold only until plexum_unload.
struct Controls {
  int (*push)(const void*, std::int64_t);
  std::int64_t (*pop)(void*, std::int64_t);
  std::int64_t (*init_count)();
  const char* (*init_arg)(int);
  int (*finalized)();
};

// Looks the hooks up in g_plexum.module, so the library has to be loaded first. The casts are not
// checked: the types in Controls must agree with the library's exports.
Controls controls() {
  Controls c{};
  c.push = reinterpret_cast<decltype(c.push)>(platform::dynlib_symbol(g_plexum.module, "test_transport_push"));
  c.pop = reinterpret_cast<decltype(c.pop)>(platform::dynlib_symbol(g_plexum.module, "test_transport_pop"));
  c.init_count = reinterpret_cast<decltype(c.init_count)>(platform::dynlib_symbol(g_plexum.module, "test_transport_init_count"));
  c.init_arg = reinterpret_cast<decltype(c.init_arg)>(platform::dynlib_symbol(g_plexum.module, "test_transport_init_arg"));
  c.finalized = reinterpret_cast<decltype(c.finalized)>(platform::dynlib_symbol(g_plexum.module, "test_transport_finalized"));
  return c;
}

TEST(Transport, LoadNeedsAllElevenEntryPoints) {
  EXPECT_FALSE(plexum_load("/nonexistent/transport.so"));
  EXPECT_EQ(g_plexum.module, nullptr);
  // This library lacks an entry point. Loading is all or nothing: the module stays null just as
  // for a file that does not exist, and a call through the wrapper then throws PlexumNotLoaded.
  EXPECT_FALSE(plexum_load(KORVA_TEST_TRANSPORT_PARTIAL));
  EXPECT_EQ(g_plexum.module, nullptr);
  EXPECT_THROW(plexum_peek_server(0, nullptr, 0, 1), PlexumNotLoaded);
  ASSERT_TRUE(plexum_load(KORVA_TEST_TRANSPORT));
  EXPECT_NE(g_plexum.peek_other, nullptr);
  // The next test counts on no library being loaded.
  plexum_unload();
}

TEST(Transport, WithoutTheLibraryTheExchangeReportsDllNotLoaded) {
  ExchangePlexumServer x(0);
  testing::internal::CaptureStderr();
  // Here the missing library shows as a false result and a message on stderr; the exception seen
  // in the load test does not reach the caller.
  EXPECT_FALSE(x.ReceiveMessage(false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Exchange Error: DLL Not Loaded"), std::string::npos);
}

TEST(Transport, LinkThroughTheLibrary) {
  CommandOptions o;
  // No -host is given, so the library is expected to be told "localhost". The port and id reach it
  // as text, making nine strings with the program path and the keywords.
  o.Parse(std::vector<std::string>{"prog", "-plexum", KORVA_TEST_TRANSPORT, "-port", "4321", "-id", "2"});
  ASSERT_EQ(link_open(o, "/path/prog"), 0);
  ASSERT_NE(g_link.GuiLink, nullptr);
  EXPECT_TRUE(g_link.ChannelsViaTransport);
  const Controls c = controls();
  ASSERT_EQ(c.init_count(), 9);
  const char* expected[9] = {"/path/prog", "/API", "TCP", "/HOST", "localhost", "/PORT", "4321", "/ID", "2"};
  for (int k = 0; k < 9; ++k) EXPECT_STREQ(c.init_arg(k), expected[k]);

  // Whole messages without probe or length word.
  const Msg in = Msg().i(4).i(2).r(0.5);
  // Nothing has been pushed yet, so there is no message to receive.
  EXPECT_FALSE(link_recv_message(0, false));
  c.push(in.bytes.data(), static_cast<std::int64_t>(in.bytes.size()));
  EXPECT_TRUE(link_ready(0));
  ASSERT_TRUE(link_recv_message(0, false));
  int32 code = 0, idx = 0;
  f64 v = 0;
  link_recv_int(0, code);
  link_recv_int(0, idx);
  link_recv_real(0, v);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(v, 0.5);

  // The two integers are gathered into one message, which goes out at link_send_message: 2 times 4
  // bytes, hence the 8 that pop returns.
  link_send_int(0, 9);
  link_send_int(0, 2);
  ASSERT_TRUE(link_send_message(0));
  unsigned char buf[64];
  ASSERT_EQ(c.pop(buf, sizeof buf), 8);
  std::int32_t a = 0, b = 0;
  std::memcpy(&a, buf, 4);
  std::memcpy(&b, buf + 4, 4);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 2);

  // Shutdown: -999 out, the answer -999 in, then the library is finalised.
  const Msg answer = Msg().i(-999);
  // The answer is queued before link_shutdown because the test has a single thread and could not
  // push it while the shutdown runs.
  c.push(answer.bytes.data(), static_cast<std::int64_t>(answer.bytes.size()));
  link_shutdown();
  EXPECT_EQ(g_link.GuiLink, nullptr);
  ASSERT_EQ(c.pop(buf, sizeof buf), 4);
  std::memcpy(&a, buf, 4);
  EXPECT_EQ(a, -999);
  // The hook is still callable because link_shutdown finalises the transport without unloading the
  // module. plexum_unload therefore comes last.
  EXPECT_EQ(c.finalized(), 1);
  // The flag is still set after the shutdown; it is cleared by hand so that the TCP tests below do
  // not start with it.
  g_link.ChannelsViaTransport = false;
  plexum_unload();
}

TEST(Startup, FailedConnectionPrintsHostAndPort) {
  std::uint16_t port = 0;
  {
    // Borrow a port number from a peer that is gone at the end of this block, so that nothing
    // should be listening there when link_open tries it.
    FakePeer probe;
    port = probe.port;
  }
  CommandOptions o;
  o.Parse(std::vector<std::string>{"prog", "-host", "127.0.0.1", "-port", std::to_string(port), "-locale", "x"});
  EXPECT_TRUE(link_requested(o));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(link_open(o, "prog"), 1);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to connect to 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos) << err;
  EXPECT_EQ(g_link.GuiLink, nullptr);
}

TEST(Startup, LinkedOnlyWithLocaleAndPortAndNotStandalone) {
  // Each of the last three cases breaks one condition of the first: no locale, no port, or
  // -standalone added.
  struct Case {
    std::vector<std::string> args;
    bool linked;
  } cases[] = {
      {{"p", "-locale", "x", "-port", "1"}, true},
      {{"p", "-port", "1"}, false},
      {{"p", "-locale", "x"}, false},
      {{"p", "-locale", "x", "-port", "1", "-standalone"}, false},
  };
  for (const Case& c : cases) {
    CommandOptions o;
    o.Parse(c.args);
    EXPECT_EQ(link_requested(o), c.linked);
  }
}

TEST(Startup, ShutdownOverTcpEndsWhenThePeerAnswersOrCloses) {
  for (bool answer : {true, false}) {
    FakePeer peer;
    CommandOptions o;
    o.Parse(std::vector<std::string>{"p", "-host", "127.0.0.1", "-port", std::to_string(peer.port)});
    ASSERT_EQ(link_open(o, "p"), 0);
    // link_open has already returned by now: TCP completes a connection in the listener's queue
    // before the peer accepts it.
    ASSERT_TRUE(peer.accept());
    peer.send_probe();
    // All that the peer has to say is sent before link_shutdown, since both ends are driven from
    // this one thread.
    peer.send(Msg().i(31));  // something before the answer is read and dropped
    if (answer) {
      peer.send(Msg().i(-999));
    } else {
      peer.close_conn();
    }
    testing::internal::CaptureStderr();
    link_shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_link.GuiLink, nullptr);
    // Only in the answering run is the connection still open on the peer's side, so only there can
    // the -999 sent by the link be read.
    if (answer) {
      auto got = peer.recv();
      ASSERT_TRUE(got);
      EXPECT_EQ(got->i(), -999);
    }
  }
}

}  // namespace
}  // namespace korva::test
