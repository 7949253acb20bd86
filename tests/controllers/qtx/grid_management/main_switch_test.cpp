// The main switch sequence chart: the two-step close, its time-outs, the
// supervision of feedback A and the latched fault with its reset.
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// The chart stepped as the task step calls it: the timer advanced first.
struct SwRig : Sections {
  QtxOpOut sta{};
  SwRig() {
    st.MainSw_ChartStt = 3;
    g.MainSw_SttWord = 0;
  }
  void step(int n = 1) {
    for (int k = 0; k < n; ++k) {
      if (g.MainSw_Tmr < 65535) ++g.MainSw_Tmr;
      QTX_MainSwChart(sta, t);
    }
  }
  uint8_t sub() const { return qtx_rec_get<QtxGriMngChartWork>(b).MainSw_FbASupv; }
  bool bit(int i) const { return (g.MainSw_SttWord >> i) & 1u; }
};

TEST(QtxMainSwChart, CloseSequenceAndFeedbackASupervision) {
  SwRig x;
  x.g.MainSw_FbA = 1;  // present from the start
  x.sta.StartChkOk = 1;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 4);
  EXPECT_EQ(x.g.MainSw_CmdA, 1);
  EXPECT_TRUE(x.bit(0));
  x.step(99);
  EXPECT_EQ(x.st.MainSw_ChartStt, 4);  // at least 100 periods of SwCloseA
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 5);
  EXPECT_EQ(x.g.MainSw_CmdB, 1);
  EXPECT_TRUE(x.bit(1));
  x.g.MainSw_FbB = 1;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 1);
  EXPECT_EQ(x.sub(), 3);
  EXPECT_EQ(x.g.MainSw_CmdB, 0);
  EXPECT_FALSE(x.bit(1));
  EXPECT_EQ(x.g.MainSw_CmdA, 1);
  x.step();
  EXPECT_EQ(x.sub(), 2);
  // Once seen, feedback A is final: its later loss sets no bit.
  x.g.MainSw_FbA = 0;
  x.step(8000);
  EXPECT_EQ(x.sub(), 2);
  EXPECT_FALSE(x.bit(11));
  // Dropping the close request opens.
  x.sta.StartChkOk = 0;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 3);
  EXPECT_EQ(x.sub(), 0);
  EXPECT_EQ(x.g.MainSw_CmdA, 0);
  EXPECT_EQ(x.g.MainSw_SttWord, 0u);
}

TEST(QtxMainSwChart, FeedbackTimeOuts) {
  {
    SwRig x;  // feedback A never comes
    x.sta.StartChkOk = 1;
    x.step(7000);
    EXPECT_EQ(x.st.MainSw_ChartStt, 4);
    x.step();
    EXPECT_EQ(x.st.MainSw_ChartStt, 2);
    EXPECT_TRUE(x.bit(8));
    EXPECT_EQ(x.g.MainSw_CmdA + x.g.MainSw_CmdB, 0);
    EXPECT_EQ(x.g.MainSw_FltLatch, 1);
  }
  for (bool fb : {true, false}) {
    SwRig x;  // feedback B in the period the timer reaches 1000, or not
    x.sta.StartChkOk = 1;
    x.g.MainSw_FbA = 1;
    x.step(101);
    ASSERT_EQ(x.st.MainSw_ChartStt, 5);
    x.step(999);
    x.g.MainSw_FbB = fb ? 1 : 0;
    x.step();
    EXPECT_EQ(x.st.MainSw_ChartStt, fb ? 1 : 2);
    EXPECT_EQ(x.bit(9), !fb);
  }
  {
    SwRig x;  // feedback A missing 7000 periods after the close: bit 11
    x.sta.StartChkOk = 1;
    x.g.MainSw_FbA = 1;
    x.step(101);
    x.g.MainSw_FbB = 1;
    x.g.MainSw_FbA = 0;
    x.step();
    ASSERT_EQ(x.sub(), 3);
    x.step(6999);
    EXPECT_FALSE(x.bit(11));
    x.step();
    EXPECT_TRUE(x.bit(11));
    EXPECT_EQ(x.sub(), 1);
    x.g.MainSw_FbA = 1;
    x.step(7000);
    EXPECT_FALSE(x.bit(11));
    EXPECT_EQ(x.sub(), 2);
  }
}

TEST(QtxMainSwChart, LatchedFaultAndReset) {
  SwRig x;
  x.sta.StartChkOk = 1;
  x.step();
  x.g.MainSw_SttWord |= 1u << 10;  // ready input missing (the step's bit)
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 2);
  EXPECT_EQ(x.g.MainSw_CmdA, 0);
  x.step(10);  // latched: the bit acts no more
  EXPECT_EQ(x.st.MainSw_ChartStt, 2);
  x.sta.FltRstReqB = 1;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 6);
  x.step(50);  // the close request stays: SwReset stays
  EXPECT_EQ(x.st.MainSw_ChartStt, 6);
  EXPECT_FALSE(x.bit(10));
  x.sta.StartChkOk = 0;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 3);
  EXPECT_EQ(x.g.MainSw_FltLatch, 0);
  // Unlatched: the bit acts again.
  x.g.MainSw_SttWord |= 1u << 6;
  x.step();
  EXPECT_EQ(x.st.MainSw_ChartStt, 2);
}

}  // namespace
