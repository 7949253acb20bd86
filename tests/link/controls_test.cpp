// Control-word encoding, progress, end of run and the run loop's exchanges.
#include <gtest/gtest.h>

#include "link_fixture.hpp"
#include "run/link_exchange.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    g_run.LinkActive = true;
  }
  Linked l;
};

TEST_F(Controls, WordsOfEveryType) {
  g_case.STOL.allocate(3, 1, 1, 1, true);
  g_case.STOL(2) = kTrue;
  g_case.STOI.allocate(3, 1, 1, 1, true);
  g_case.STOI(1) = -4;
  g_case.STOC.allocate(2, 1, 1, 1, true);
  g_case.STOC(2) = {1.0, -2.0};
  g_nodes.NodeVoltage.allocate(12, 2, 1, 1, true);
  g_nodes.NodeVoltage(12, 2) = 230.0;
  g_branch.CBR.allocate(4, 1, 1, 1, true);
  g_branch.CBR.allocate(4, 2, 1, 1, true);
  g_branch.CBR(3, 1) = 5.0;
  g_run.StepCount = 40;
  g_run.DELT = 0.5;
  g_run.SNAP_IIISNP = 10;
  g_run.SnapRelativeTime = true;
  const int32 words[] = {0, (1 << 24) | 2, (2 << 24) | 1, (4 << 24) | 2, (9 << 24) | (2 << 16) | 12,
                         (10 << 24) | (1 << 16) | 3, (11 << 24) | (1 << 16) | 3, 20 << 24};
  for (int32 w : words) ASSERT_TRUE(register_control_word(w));
  SEND_CTRLS();
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 1);
  EXPECT_EQ(r->r(), 15.0);  // (40 - 10) x 0.5
  EXPECT_EQ(r->i(), 1);
  EXPECT_EQ(r->i(), -4);
  EXPECT_EQ(r->r(), 1.0);
  EXPECT_EQ(r->r(), -2.0);
  EXPECT_EQ(r->r(), 230.0);
  EXPECT_EQ(r->r(), 5.0);
  EXPECT_EQ(r->r(), -5.0);
  EXPECT_EQ(r->r(), 0.0);
  EXPECT_TRUE(r->at_end());
}

TEST_F(Controls, EmptyListSendsTheCodeAlone) {
  SEND_CTRLS();
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(l.peer.last_length, 8);
  EXPECT_EQ(r->i(), 1);
}

TEST_F(Controls, ConsecutiveValuesOfTwoIndexWords) {
  g_nodes.NodeVoltage.allocate(6, 2, 1, 1, true);
  g_nodes.NodeVoltage(5, 1) = 1.0;
  g_nodes.NodeVoltage(6, 2) = 2.0;
  const int32 w = (9 << 24) | (1 << 16) | 5;
  EXPECT_TRUE(control_word_valid(w, 2));
  EXPECT_FALSE(control_word_valid(w, 3));
  link_send_int(0, 6);
  ENCODE_CTRL2(w, 2);
  ENCODE_CTRL2(w, 0);
  link_send_message(0);
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  r->i();
  EXPECT_EQ(r->r(), 1.0);
  EXPECT_EQ(r->r(), 2.0);
  EXPECT_TRUE(r->at_end());
}

TEST_F(Controls, ProgressOfARunOf1000Steps) {
  g_run.RunSteps = 1000;
  std::vector<int32> sent;
  for (int32 step = 0; step <= 40; ++step) {
    g_run.StepCount = step;
    g_run.FirstStep = step == 0;
    PROGRESS_MSG(1);
  }
  link_send_int(0, -1);
  link_send_message(0);
  for (int k = 0; k < 10; ++k) {
    auto r = l.peer.recv();
    ASSERT_TRUE(r);
    if (r->i() != 3) break;
    sent.push_back(r->i());
  }
  EXPECT_EQ(sent, (std::vector<int32>{0, 2, 3, 4}));
}

TEST_F(Controls, EndOfRunFrameWithThreeTransmitterValues) {
  g_dims.NDUSED[37] = 3;
  g_stor.TX.allocate(3, 1, 1, 1, true);
  g_stor.TX(2) = 4.5;
  g_run.LastRun = false;
  SEND_ENDRUN();
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(l.peer.last_length, 40);
  EXPECT_EQ(r->i(), 0);
  EXPECT_EQ(r->i(), 1);
  EXPECT_EQ(r->i(), 3);
  EXPECT_EQ(r->r(), 0.0);
  EXPECT_EQ(r->r(), 4.5);
  g_dims.NDUSED[37] = 0;
}

TEST_F(Controls, RunHeaderStepExchangesAndEndOfRun) {
  g_run.RunSteps = 1000;
  g_run.NumRuns = 3;
  g_run.RunIndex = 1;
  g_run.ClientId = 4;
  g_run.PRINT = 150e-6;
  g_run.FirstRun = true;
  g_run.NumPgbNames = 6;
  g_run.SnapChannelCount = -1;
  register_control_word(0);
  int32 granted = 9;
  LINK_RUN_HEADER(granted, 3);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(g_link_controls.ControlCount, 0);  // emptied in the first run
  auto h = l.peer.recv();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->i(), 2);
  EXPECT_EQ(h->i(), 6);
  EXPECT_EQ(h->i(), 333);
  EXPECT_EQ(h->i(), 3);
  EXPECT_EQ(h->i(), 1);
  EXPECT_EQ(h->i(), 4);
  EXPECT_LE(h->s().size(), 15u);
  auto p = l.peer.recv_code(20);
  ASSERT_TRUE(p);
  p->i();
  EXPECT_DOUBLE_EQ(p->r(), 150.0);

  // First step: the handler waits for a grant.
  g_run.FirstStep = true;
  g_run.ReadDataPass = true;
  l.peer.send(Msg().i(1).i(2));
  bool stop = false;
  LINK_STEP_START(granted, false, stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ(granted, 2);
  EXPECT_TRUE(g_run.DisplayRefresh);
  LINK_STEP_END(false);
  auto s4 = l.peer.recv_code(4);
  ASSERT_TRUE(s4);
  ASSERT_TRUE(l.peer.recv_code(1));

  // End of run: a continue with 1 adds a run to an open-ended multiple run.
  g_setup.ExtendRuns = true;
  l.peer.send(Msg().i(1).i(5));  // granted steps do not release the end of run
  l.peer.send(Msg().i(22).i(1));
  LINK_END_OF_RUN(granted, stop);
  EXPECT_EQ(g_run.NumRuns, 4);
  EXPECT_EQ(granted, 0);
  auto e = l.peer.recv_code(0);
  ASSERT_TRUE(e);

  // A stop at the end of the run sets StopRequested.
  l.peer.send(Msg().i(0));
  LINK_END_OF_RUN(granted, stop);
  EXPECT_TRUE(stop);
}

}  // namespace
}  // namespace korva::test
