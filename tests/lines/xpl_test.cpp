// The inter-project (XPL) line links: the line-name report and the line
// table on the design-environment link, the start-up and the per-step
// messages against peers written on the socket calls (an XPL server peer
// for a client line, an XPL client peer for a server line), and the
// pass-through of local lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../input/input_test_util.hpp"
#include "two_subsystems.hpp"
#include "../link/free_port.hpp"
#include "../link/link_fixture.hpp"
#include "lines/lines.hpp"
#include "lines/xpl.hpp"
#include "link/cosim.hpp"
#include "storage/ss_matrices.hpp"

namespace korva {
namespace {

using test::FakePeer;
using test::Msg;
using test::Reader;
using testing::ConsoleCapture;

// An XPL client peer: connects to the program's server channel, reads the
// handshake and then frames in this machine's byte order. Every wait is
// bounded.
class ClientPeer {
 public:
  bool connect(int port, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        unsigned char probe[12];
        return read_n(probe, 12);
      }
      ::close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  ~ClientPeer() {
    if (fd_ >= 0) ::close(fd_);
  }
  void send(const Msg& m) {
    Msg f;
    f.i(static_cast<std::int32_t>(m.bytes.size() + 4));
    f.bytes.insert(f.bytes.end(), m.bytes.begin(), m.bytes.end());
    ::send(fd_, f.bytes.data(), f.bytes.size(), MSG_NOSIGNAL);
  }
  std::optional<Reader> recv() {
    unsigned char lw[4];
    if (!read_n(lw, 4)) return std::nullopt;
    std::int32_t len = 0;
    std::memcpy(&len, lw, 4);
    if (len < 4 || len > (1 << 20)) return std::nullopt;
    std::vector<unsigned char> payload(static_cast<std::size_t>(len - 4));
    if (!payload.empty() && !read_n(payload.data(), payload.size())) return std::nullopt;
    return Reader(std::move(payload), false);
  }

 private:
  bool read_n(unsigned char* d, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return false;
      const ssize_t k = ::recv(fd_, d + got, n - got, 0);
      if (k <= 0) return false;
      got += static_cast<std::size_t>(k);
    }
    return true;
  }
  int fd_ = -1;
};

class Xpl : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    cosim_close_all();
    g_link.ChannelsViaTransport = false;
    g_linecount = LineCableCounters{};
    g_xpl = XplRunState{};
    auto& u = g_dims.NDUSED;
    u[1] = 4;
    u[2] = 2;
    u[5] = 3;
    u[6] = 3;
    u[14] = 8;
    u[20] = 8;
    u[31] = 20;
    u[32] = 20;
    u[36] = 8;
    u[58] = 4;
    u[69] = 2;
    u[70] = 2;
    ASSERT_TRUE(testing::allocate_two_subsystems(4));
    g_nodes.BusCount(1) = 4;
    g_nodes.BusCount(2) = 4;
    g_run.DELT = 50e-6;
    g_run.FINTIM = 0.02;
    g_run.StepCount = 1;
    g_run.FirstRun = true;
    g_run.ReadDataPass = true;
  }
  void TearDown() override {
    cosim_close_all();
    testing::reset_reading_state();
  }
  // Row j: role, conductors, name and the signal quadruple of end 1.
  void row(int32 j, int32 role, int32 n, const std::string& name, int32 sf = 1, int32 sc = 0, int32 rf = 1,
           int32 rc = 0) {
    RtArray<int32>& t = g_lines.LineTable;
    t(j, 1) = role == 2 ? -1 : 0;
    t(j, 4) = role;
    t(j, 5) = n;
    t(j, 6) = sf;
    t(j, 7) = sc;
    t(j, 8) = rf;
    t(j, 9) = rc;
    t(j, 10) = 1;
    t(j, 11) = 0;
    t(j, 12) = 1;
    t(j, 13) = 0;
    g_lines.LineName(j).set(name);
    g_linecount.TotalLineCount = std::max(g_linecount.TotalLineCount, j);
    if (role == 1) ++g_linecount.XplServerCount;
    if (role == 2) ++g_linecount.XplClientCount;
  }
  f64 gm(int32 ss, int32 i, int32 j) {
    GmView v;
    SSV_GM(ss, v);
    return v(i, j);
  }
};

TEST_F(Xpl, LineNamesServersInRowOrderThenClients) {
  test::Linked l;
  row(1, 1, 1, "Cable2");
  row(2, 2, 1, "T1");
  row(3, 1, 1, "LineA");
  SEND_XPLLINE();
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 19);
  EXPECT_EQ(r->i(), 2);
  EXPECT_EQ(r->i(), 1);
  EXPECT_EQ(r->s(), "Cable2");
  EXPECT_EQ(r->s(), "LineA");
  EXPECT_EQ(r->s(), "T1");
  EXPECT_TRUE(r->at_end());
}

TEST_F(Xpl, LineNamesWithoutLines) {
  test::Linked l;
  SEND_XPLLINE();
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 19);
  EXPECT_EQ(r->i(), 0);
  EXPECT_EQ(r->i(), 0);
  EXPECT_TRUE(r->at_end());
}

TEST_F(Xpl, LineTableFromTheDesignEnvironment) {
  test::Linked l;
  g_run.ClientId = 3;
  row(1, 2, 1, "cli1");
  row(2, 1, 1, "srv1");
  // Servers first (row 2), then clients (row 1).
  l.peer.send(Msg().i(25).i(2).i(3).s("10.0.0.9").i(4100).i(7).i(4).s("10.1.2.3").i(4200).i(8));
  ASSERT_TRUE(link_recv_message(0, true));
  int32 code = 0;
  link_recv_int(0, code);
  ASSERT_EQ(code, 25);
  {
    ConsoleCapture con;
    REC_XPL_PORT();
    EXPECT_TRUE(con.has("server lines: Clientid, name, port, host,frn clientid ")) << con.text();
    EXPECT_TRUE(con.has("client lines: Clientid, name, port, host, frn clientid ")) << con.text();
    EXPECT_TRUE(con.has("srv1")) << con.text();
    EXPECT_TRUE(con.has("10.1.2.3")) << con.text();
  }
  const LineGroup& g = g_lines;
  EXPECT_EQ(g.XplSrvKey(1), 3);
  EXPECT_EQ(g.XplServerPort(1), 4100);
  EXPECT_EQ(g.XplSrvForeignId(1), 7);
  EXPECT_EQ(g.XplHost(1).trimmed(), "localhost");
  EXPECT_EQ(g.XplCliKey(1), 4);
  EXPECT_EQ(g.XplClientPort(1), 4200);
  EXPECT_EQ(g.XplCliForeignId(1), 8);
  EXPECT_EQ(g.XplHost(2).trimmed(), "10.1.2.3");

  // A later run reads the message and keeps the first run's tables.
  g_run.FirstRun = false;
  l.peer.send(Msg().i(25).i(2).i(9).s("h").i(1).i(1).i(9).s("h").i(2).i(2));
  ASSERT_TRUE(link_recv_message(0, true));
  link_recv_int(0, code);
  {
    ConsoleCapture con;
    REC_XPL_PORT();
    EXPECT_FALSE(con.has("lines: Clientid")) << con.text();
  }
  EXPECT_EQ(g.XplServerPort(1), 4100);
  EXPECT_EQ(g.XplCliKey(1), 4);
  EXPECT_EQ(g.XplHost(2).trimmed(), "");
}

TEST_F(Xpl, LineTableWithAWrongTotal) {
  test::Linked l;
  row(1, 1, 1, "srv1");
  l.peer.send(Msg().i(25).i(2).i(3).s("h").i(4100).i(7));
  ASSERT_TRUE(link_recv_message(0, true));
  int32 code = 0;
  link_recv_int(0, code);
  EXPECT_TRUE(testing::aborts([] { REC_XPL_PORT(); }));
  test::expect_abort_messages(l.peer, "Total number received does not match the total number of XPL lines");
}

// A client line of three conductors, the last two on one node, against a
// server peer: message 71 stored symmetric and stamped, message 74 sent,
// then two steps of 72 and 73.
TEST_F(Xpl, ClientLineStartUpAndSteps) {
  FakePeer peer;
  row(1, 2, 3, "cable1", 2, 2, 3, 5);
  LineGroup& g = g_lines;
  g.XplClientSS(1) = 1;
  g.XplClientNode(1, 1) = 1;
  g.XplClientNode(2, 1) = 2;
  g.XplClientNode(3, 1) = 2;
  g.XplClientPort(1) = peer.port;
  g.XplHost(g_linecount.XplServerCount + 1).set("127.0.0.1");
  const f64 G[6] = {0.5, -0.1, -0.05, 0.4, -0.02, 0.3};  // upper triangle by rows
  std::vector<f64> got74;
  std::thread t([&] {
    if (!peer.accept()) return;
    peer.send_probe();
    Msg m;
    m.i(71).i(3);
    for (f64 v : G) m.r(v);
    peer.send(m);
    auto r = peer.recv();
    if (!r) return;
    got74 = {static_cast<f64>(r->i()), static_cast<f64>(r->i()), static_cast<f64>(r->i()), r->r(), r->r()};
  });
  const f64 gm11 = gm(1, 1, 1), gm22 = gm(1, 2, 2), gm12 = gm(1, 1, 2), gm21 = gm(1, 2, 1);
  XPL_INIT();
  t.join();
  ASSERT_EQ(got74.size(), 5u);
  EXPECT_EQ(got74[0], 74);
  EXPECT_EQ(got74[1], 1);
  EXPECT_EQ(got74[2], 1);
  EXPECT_EQ(got74[3], 50e-6);
  EXPECT_EQ(got74[4], 0.02);
  const f64 g11 = G[0], g12 = G[1], g13 = G[2], g22 = G[3], g23 = G[4], g33 = G[5];
  EXPECT_EQ(g.LineTermG(1, 2, 1), g12);
  EXPECT_EQ(g.LineTermG(2, 1, 1), g12);
  EXPECT_EQ(g.LineTermG(3, 2, 1), g23);
  EXPECT_EQ(g.LineTermG(3, 3, 1), g33);
  // Nodal form into branch form: row sums on the diagonal, negated mutual
  // terms between the two nodes, none between conductors 2 and 3.
  EXPECT_DOUBLE_EQ(gm(1, 1, 1) - gm11, g11 + g12 + g13);
  EXPECT_DOUBLE_EQ(gm(1, 2, 2) - gm22, (g12 + g22 + g23) + (g13 + g23 + g33));
  EXPECT_DOUBLE_EQ(gm(1, 1, 2) - gm12, -(g12 + g13));
  EXPECT_DOUBLE_EQ(gm(1, 2, 1) - gm21, -(g12 + g13));

  // Two steps: the first answer carries 7 signals for 5 slots (5 kept, one
  // warning), the second 2 (two slots written, three kept).
  g_case.XplRecvSignals.fill(0.0);
  g_nodes.NodeVoltage(1, 1) = 1.5;
  g_nodes.NodeVoltage(2, 1) = -0.25;
  g_case.XplSendSignals(2) = 11.0;
  g_case.XplSendSignals(3) = 12.0;
  std::vector<std::vector<f64>> got72;
  std::thread t2([&] {
    for (int step = 0; step < 2; ++step) {
      auto r = peer.recv();
      if (!r) return;
      std::vector<f64> v;
      v.push_back(r->i());
      v.push_back(r->r());
      for (int b = 0; b < 3; ++b) v.push_back(r->r());
      const std::int32_t m = r->i();
      v.push_back(m);
      for (int c = 0; c < m; ++c) v.push_back(r->r());
      v.push_back(r->at_end() ? 1 : 0);
      got72.push_back(v);
      Msg a;
      a.i(73).r(0.0).r(0.01).r(0.02).r(0.04);
      const int n = step == 0 ? 7 : 2;
      a.i(n);
      for (int c = 0; c < n; ++c) a.r(100.0 * (step + 1) + c);
      peer.send(a);
    }
  });
  ConsoleCapture con;
  g_run.TIME = 50e-6;
  for (int step = 0; step < 2; ++step) {
    g_nodes.NodeLineCur.fill(0.0);
    XPL_VOLT_EXCHANGE();
    XPL_CUR_EXCHANGE();
    if (step == 0) {
      EXPECT_EQ(g_nodes.NodeLineCur(1, 1), -0.01);
      EXPECT_DOUBLE_EQ(g_nodes.NodeLineCur(2, 1), -0.06);
      for (int c = 0; c < 5; ++c) EXPECT_EQ(g_case.XplRecvSignals(3 + c), 100.0 + c) << c;
      EXPECT_EQ(g_case.XplRecvSignals(8), 0.0);
      EXPECT_EQ(g_nodes.LineEndCurrent(3, 1, 1), 0.04);
    }
  }
  t2.join();
  EXPECT_EQ(g_case.XplRecvSignals(3), 200.0);
  EXPECT_EQ(g_case.XplRecvSignals(4), 201.0);
  EXPECT_EQ(g_case.XplRecvSignals(5), 102.0);
  EXPECT_EQ(g_case.XplRecvSignals(7), 104.0);
  EXPECT_TRUE(con.has("7 control signals received, room for 5")) << con.text();
  std::size_t warnings = 0;
  for (std::size_t p = con.text().find("control signals received"); p != std::string::npos;
       p = con.text().find("control signals received", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u);
  ASSERT_EQ(got72.size(), 2u);
  const std::vector<f64> want72 = {72, 50e-6, 1.5, -0.25, -0.25, 2, 11.0, 12.0, 1};
  EXPECT_EQ(got72[0], want72);
}

TEST_F(Xpl, ClientLineRefusesAConductorCountOfAnotherLine) {
  FakePeer peer;
  row(1, 2, 3, "cable1");
  g_lines.XplClientSS(1) = 1;
  for (int b = 1; b <= 3; ++b) g_lines.XplClientNode(b, 1) = b;
  g_lines.XplClientPort(1) = peer.port;
  g_lines.XplHost(1).set("127.0.0.1");
  std::thread t([&] {
    if (!peer.accept()) return;
    peer.send_probe();
    peer.send(Msg().i(71).i(2).r(1.0).r(2.0).r(3.0));
    peer.recv(2000);
  });
  ConsoleCapture con;
  EXPECT_TRUE(testing::aborts([] { XPL_INIT(); }));
  cosim_close_all();
  t.join();
  EXPECT_TRUE(con.has("XPL line cable1: its server sent 2 conductors where the line has 3")) << con.text();
}

// A server line of two conductors against a client peer.
class XplServer : public Xpl {
 protected:
  void SetUp() override {
    Xpl::SetUp();
    row(1, 1, 2, "line9", 4, 1, 2, 5);
    g_lines.XplHost(1).set("localhost");
    g_lines.LineTermG(1, 1, 1) = 0.25;
    g_lines.LineTermG(1, 2, 1) = -0.125;
    g_lines.LineTermG(2, 1, 1) = -0.125;
    g_lines.LineTermG(2, 2, 1) = 0.5;
  }
  // Runs XPL_INIT against a peer that answers message 71 with `answer74`;
  // the peer's reading of 71 in got71. Retries with a fresh port when the
  // chosen one was taken.
  bool start(const Msg& answer74, std::vector<f64>& got71, ClientPeer& peer) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      g_lines.XplServerPort(1) = test::free_port();
      const int port = g_lines.XplServerPort(1);
      std::thread t([&, port] {
        if (!peer.connect(port)) return;
        auto r = peer.recv();
        if (!r) return;
        got71.clear();
        got71.push_back(r->i());
        got71.push_back(r->i());
        for (int k = 0; k < 3; ++k) got71.push_back(r->r());
        peer.send(answer74);
      });
      ConsoleCapture con;
      const bool ended = testing::aborts([] { XPL_INIT(); });
      t.join();
      if (!con.has("cannot be bound")) {
        console = con.text();
        return !ended;
      }
      cosim_close_all();
    }
    return false;
  }
  std::string console;
};

TEST_F(XplServer, AnotherTimeStepEndsTheRun) {
  ClientPeer peer;
  std::vector<f64> got71;
  EXPECT_FALSE(start(Msg().i(74).i(1).i(1).r(50e-6 * (1 + 1e-15)).r(0.02), got71, peer));
  EXPECT_NE(console.find("Projects linked with XPL lines have different"), std::string::npos) << console;
  EXPECT_NE(console.find(" startup times, time steps or finish times."), std::string::npos) << console;
  const std::vector<f64> want71 = {71, 2, 0.25, -0.125, 0.5};
  EXPECT_EQ(got71, want71);
}

TEST_F(XplServer, AnAnswerOfAnotherFormIsNotComparedAndTheStepsRun) {
  ClientPeer peer;
  std::vector<f64> got71;
  ASSERT_TRUE(start(Msg().i(74).i(2), got71, peer)) << console;
  g_case.XplSendSignals(4) = 7.5;
  for (int c = 2; c <= 6; ++c) g_case.XplRecvSignals(c) = -1.0;
  g_nodes.LineEndCurrent(1, 2, 1) = 0.125;
  g_nodes.LineEndCurrent(2, 2, 1) = -0.375;
  g_run.TIME = 1e-4;
  std::vector<f64> got73;
  std::thread t([&] {
    peer.send(Msg().i(72).r(1e-4).r(3.0).r(-4.0).i(2).r(21.0).r(22.0));
    auto r = peer.recv();
    if (!r) return;
    got73 = {static_cast<f64>(r->i()), r->r(), r->r(), r->r(), static_cast<f64>(r->i()), r->r()};
  });
  XPL_VOLT_EXCHANGE();
  XPL_CUR_EXCHANGE();
  t.join();
  EXPECT_EQ(g_lines.XplSrvValues(1, 1), 3.0);
  EXPECT_EQ(g_lines.XplSrvValues(2, 1), -4.0);
  // Two of the row's five slots are written; the other three keep theirs.
  EXPECT_EQ(g_case.XplRecvSignals(2), 21.0);
  EXPECT_EQ(g_case.XplRecvSignals(3), 22.0);
  EXPECT_EQ(g_case.XplRecvSignals(4), -1.0);
  EXPECT_EQ(g_case.XplRecvSignals(6), -1.0);
  const std::vector<f64> want73 = {73, 1e-4, 0.125, -0.375, 1, 7.5};
  EXPECT_EQ(got73, want73);
}

TEST_F(XplServer, AClosedClientChannelEndsTheRun) {
  ClientPeer* peer = new ClientPeer;
  std::vector<f64> got71;
  ASSERT_TRUE(start(Msg().i(74).i(2), got71, *peer)) << console;
  delete peer;
  ConsoleCapture con;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(testing::aborts([] { XPL_VOLT_EXCHANGE(); }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(con.has("XPL line line9: the channel on port")) << con.text();
}

TEST_F(Xpl, NoLinesNothingMoves) {
  XPL_INIT();
  XPL_VOLT_EXCHANGE();
  XPL_CUR_EXCHANGE();
  EXPECT_TRUE(g_cosim.ClientChannelList.empty());
  EXPECT_TRUE(g_cosim.ServerChannelList.empty());
}

TEST_F(Xpl, PassThroughOfLocalLines) {
  struct Case {
    int32 recv1, recv2;
  };
  for (const Case c : {Case{3, 0}, Case{0, 2}, Case{2, 1}}) {
    g_case.XplSendSignals.fill(0.0);
    g_case.XplRecvSignals.fill(-1.0);
    for (int32 s = 1; s <= 8; ++s) g_case.XplSendSignals(s) = 10.0 * s;
    g_linecount = LineCableCounters{};
    row(1, 0, 1, "local", 1, 2, 1, c.recv1);
    // End 2 sends from slot 5 and receives into slot 6.
    g_lines.LineTable(1, 10) = 5;
    g_lines.LineTable(1, 11) = 3;
    g_lines.LineTable(1, 12) = 6;
    g_lines.LineTable(1, 13) = c.recv2;
    LINE_CS_PASS();
    for (int32 i = 0; i < 8; ++i) {
      f64 want = -1.0;
      if (i < c.recv1) want = g_case.XplSendSignals(5 + i);
      if (i >= 5 && i - 5 < c.recv2) want = g_case.XplSendSignals(1 + i - 5);
      EXPECT_EQ(g_case.XplRecvSignals(1 + i), want) << c.recv1 << " " << c.recv2 << " slot " << i + 1;
    }
  }
}

}  // namespace
}  // namespace korva
