// XPL lines over pooled channels: one process holds both ends of a line
// (the server line and the client line share the port, the key of their
// messages), and the tests' transport library joins the two client handles,
// so that every message of the start-up and the steps passes the pools.
#include <gtest/gtest.h>

#include "../input/input_test_util.hpp"
#include "../lines/two_subsystems.hpp"
#include "lines/lines.hpp"
#include "lines/xpl.hpp"
#include "link/cosim.hpp"
#include "link/plexum.hpp"
#include "link/primitives.hpp"
#include "platform/dynlib.hpp"
#include "storage/ss_matrices.hpp"

namespace korva {
namespace {

class XplPooled : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    ASSERT_TRUE(plexum_load(KORVA_TEST_TRANSPORT));
    auto reset = reinterpret_cast<void (*)()>(platform::dynlib_symbol(g_plexum.module, "test_transport_client_reset"));
    auto join = reinterpret_cast<void (*)(int, int)>(platform::dynlib_symbol(g_plexum.module, "test_transport_join"));
    push_ = reinterpret_cast<int (*)(int, const void*, std::int64_t)>(
        platform::dynlib_symbol(g_plexum.module, "test_transport_client_push"));
    ASSERT_NE(reset, nullptr);
    reset();
    join(1, 2);
    cosim_close_all();
    g_link.ChannelsViaTransport = true;
    g_linecount = LineCableCounters{};
    auto& u = g_dims.NDUSED;
    u[1] = 4;
    u[2] = 2;
    u[5] = 2;
    u[6] = 2;
    u[14] = 4;
    u[20] = 4;
    u[31] = 20;
    u[32] = 20;
    u[36] = 8;
    u[58] = 2;
    u[69] = 1;
    u[70] = 1;
    ASSERT_TRUE(testing::allocate_two_subsystems(4));
    g_run.DELT = 50e-6;
    g_run.FINTIM = 0.01;
    g_run.StepCount = 1;
    g_run.FirstRun = true;
    g_run.ReadDataPass = true;
    LineGroup& g = g_lines;
    for (int32 j = 1; j <= 2; ++j) {
      g.LineTable(j, 1) = j == 1 ? 0 : -1;
      g.LineTable(j, 4) = j;
      g.LineTable(j, 5) = 2;
      for (int32 c = 6; c <= 12; c += 2) {
        g.LineTable(j, c) = 1;
        g.LineTable(j, c + 1) = 0;
      }
      g.LineName(j).set(j == 1 ? "srv" : "cli");
    }
    g_linecount.TotalLineCount = 2;
    g_linecount.XplServerCount = 1;
    g_linecount.XplClientCount = 1;
    g.XplServerPort(1) = 5000;
    g.XplClientPort(1) = 5000;
    g.XplSrvForeignId(1) = 1;  // the server's messages go out on handle 1
    g.XplCliForeignId(1) = 2;
    g.XplClientSS(1) = 2;
    g.XplClientNode(1, 1) = 3;
    g.XplClientNode(2, 1) = 4;
    g.LineTermG(1, 1, 1) = 0.02;
    g.LineTermG(1, 2, 1) = -0.004;
    g.LineTermG(2, 1, 1) = -0.004;
    g.LineTermG(2, 2, 1) = 0.03;
  }
  void TearDown() override {
    cosim_close_all();
    g_link.ChannelsViaTransport = false;
    testing::reset_reading_state();
    plexum_unload();
  }
  int (*push_)(int, const void*, std::int64_t) = nullptr;
};

TEST_F(XplPooled, StartUpAndAStepThroughThePools) {
  XPL_INIT();
  const LineGroup& g = g_lines;
  for (int32 a = 1; a <= 2; ++a)
    for (int32 b = 1; b <= 2; ++b) EXPECT_EQ(g.LineTermG(a, b, 2), g.LineTermG(a, b, 1)) << a << b;
  EXPECT_EQ(g_cosim.ServerPool.channel_count(), 1);
  EXPECT_EQ(g_cosim.ClientPool.channel_count(), 1);
  EXPECT_TRUE(g_cosim.ServerChannelList.empty());

  g_nodes.NodeVoltage(3, 2) = 1.25;
  g_nodes.NodeVoltage(4, 2) = -2.5;
  g_nodes.NodeLineCur.fill(0.0);
  XPL_VOLT_EXCHANGE();
  EXPECT_EQ(g.XplSrvValues(1, 1), 1.25);
  EXPECT_EQ(g.XplSrvValues(2, 1), -2.5);
  g_nodes.LineEndCurrent(1, 2, 1) = 0.5;
  g_nodes.LineEndCurrent(2, 2, 1) = -0.75;
  XPL_CUR_EXCHANGE();
  EXPECT_EQ(g_nodes.NodeLineCur(3, 2), -0.5);
  EXPECT_EQ(g_nodes.NodeLineCur(4, 2), 0.75);
  EXPECT_EQ(g_nodes.LineEndCurrent(1, 1, 2), 0.5);
  // The end of the step completes the client end's current with G v.
  xpl_client_end_current(2, 1);
  EXPECT_DOUBLE_EQ(g_nodes.LineEndCurrent(1, 1, 2), 0.5 + 0.02 * 1.25 - 0.004 * -2.5);
  // The meters find it at the client end's node.
  f64 cur = 0.0;
  EXPECT_TRUE(line_current_out(2, 1, 2, 3, cur));
  EXPECT_EQ(cur, g_nodes.LineEndCurrent(1, 1, 2));
  EXPECT_FALSE(line_current_out(2, 1, 2, 4, cur));
  EXPECT_FALSE(line_current_out(2, 3, 2, 3, cur));
}

TEST_F(XplPooled, AMessageOfNoChannelEndsTheRun) {
  XPL_INIT();
  const std::int32_t foreign[3] = {9999, 72, 0};
  ASSERT_EQ(push_(1, foreign, sizeof foreign), 0);
  testing::ConsoleCapture con;
  EXPECT_TRUE(testing::aborts([] { XPL_VOLT_EXCHANGE(); }));
  EXPECT_TRUE(con.has("XPL link: Channel not found")) << con.text();
}

}  // namespace
}  // namespace korva
