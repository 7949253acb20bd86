// The grid-management task's switchgear control and supervision, the
// bridge start supervision and the status record.
#include <gtest/gtest.h>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// Switch 2 driven step by step: its feedbacks follow the commands when
// asked to.
struct Sw2Rig : Sections {
  QtxOpOut wk{};
  Sw2Rig(bool pre) {
    wk.OpOut_Sw2PreEna = pre ? 1 : 0;
    QTX_Switch2(t, wk);  // entry
  }
  void step(int n = 1) {
    for (int k = 0; k < n; ++k) QTX_Switch2(t, wk);
  }
};

TEST(QtxSwitch2, PreChargeSequence) {
  Sw2Rig x(true);
  EXPECT_EQ(x.st.Sw2_SeqSt, 3);
  x.wk.RstPermit = 1;
  x.step();
  EXPECT_EQ(x.st.Sw2_SeqSt, 2);
  x.step();
  EXPECT_EQ(x.g.Sw2_PreCmd, 1);
  EXPECT_EQ(x.g.Sw2_MainCmd, 0);
  x.st.Sw2_PreFb = 1;
  x.step();
  EXPECT_EQ(x.st.Sw2_SeqSt, 5);
  x.step(19);
  EXPECT_EQ(x.g.Sw2_MainCmd, 0);
  x.step();
  EXPECT_EQ(x.g.Sw2_MainCmd, 1);  // after 20 steps pre-charged
  x.st.Sw2_MainFb = 1;
  x.step();
  EXPECT_EQ(x.st.Sw2_SeqSt, 6);
  x.step(49);
  EXPECT_EQ(x.g.Sw2_PreCmd, 1);
  x.step();
  EXPECT_EQ(x.st.Sw2_SeqSt, 4);
  EXPECT_EQ(x.g.Sw2_PreCmd, 0);
  x.st.Sw2_PreFb = 0;
  x.wk.RstPermit = 0;
  x.step();
  EXPECT_EQ(x.st.Sw2_SeqSt, 3);
  EXPECT_EQ(x.g.Sw2_MainCmd, 0);
  EXPECT_EQ(x.g.Sw2_Word, 0u);
}

TEST(QtxSwitch2, DirectCloseManualModeAndRequestWithdrawn) {
  {
    Sw2Rig x(false);
    x.wk.RstPermit = 1;
    x.step();
    EXPECT_EQ(x.g.Sw2_MainCmd, 0);
    x.step();
    EXPECT_EQ(x.g.Sw2_MainCmd, 1);  // in the step after the request's state
    x.wk.RstPermit = 0;
    x.step();
    EXPECT_EQ(x.g.Sw2_MainCmd, 0);
    EXPECT_EQ(x.st.Sw2_SeqSt, 3);
  }
  {
    Sw2Rig x(true);
    x.wk.RstPermit = 1;
    x.wk.OpOut_Sw2Man = 2;
    x.step();
    EXPECT_EQ(x.st.Sw2_Top, 1);
    EXPECT_EQ(x.g.Sw2_MainCmd, 1);
    x.step();
    EXPECT_EQ(x.g.Sw2_PreCmd, 1);
    x.st.Sw2_MainFb = 1;
    x.wk.OpOut_Sw2Man = 0;
    x.step();
    EXPECT_EQ(x.st.Sw2_Top, 2);
    EXPECT_EQ(x.st.Sw2_SeqSt, 4);
    EXPECT_EQ(x.g.Sw2_PreCmd, 0);
  }
}

// The mismatch raises its bit once the counter has reached 500 while it
// lasts: 500 mismatched steps before the feedback follows are within time.
TEST(QtxSwitchgear, MismatchNeedsFiveHundredStepsAndAnAcknowledge) {
  struct Case {
    int lag;
    bool bit;
  };
  for (const Case c : {Case{499, false}, Case{500, false}, Case{501, true}}) {
    QtxMismatchState m{};
    uint32_t w = 0;
    QTX_MismatchSupv(m, 511, 0, 500, false, false, w, 1u << 12, 0);
    for (int k = 0; k < c.lag; ++k) QTX_MismatchSupv(m, 511, 1, 500, false, false, w, 1u << 12, 0);
    QTX_MismatchSupv(m, 511, 0, 500, false, false, w, 1u << 12, 0);  // the feedback follows
    EXPECT_EQ((w & (1u << 12)) != 0, c.bit) << c.lag;
  }
  // A fault persists until acknowledged and the mismatch has gone.
  QtxMismatchState m{};
  uint32_t w = 0;
  QTX_MismatchSupv(m, 511, 0, 500, false, false, w, 1u << 12, 0);
  for (int k = 0; k < 502; ++k) QTX_MismatchSupv(m, 511, 1, 500, false, false, w, 1u << 12, 0);
  ASSERT_EQ(m.St, 2);
  QTX_MismatchSupv(m, 511, 0, 500, false, false, w, 1u << 12, 0);
  EXPECT_EQ(m.St, 2);
  QTX_MismatchSupv(m, 511, 0, 500, false, true, w, 1u << 12, 0);
  EXPECT_EQ(m.St, 1);
  QTX_MismatchSupv(m, 511, 0, 500, false, true, w, 1u << 12, 0);
  EXPECT_EQ(m.St, 4);
  EXPECT_EQ(w, 0u);
}

TEST(QtxSwitch1, ContactPlausibilityAndDirectBits) {
  struct Case {
    int equal_steps;
    bool bit6;
  };
  for (const Case c : {Case{100, false}, Case{101, true}}) {
    Sections x;
    x.st.Sw1_Avail = 1;
    QtxOpOut wk{};
    QTX_Switch1(x.t, wk);  // entry
    x.g.MainSw_FbB = 1;
    x.st.Sw1_Open = 1;  // both contacts report closed
    for (int k = 0; k < c.equal_steps; ++k) QTX_Switch1(x.t, wk);
    QTX_Switch1(x.t, wk);
    EXPECT_EQ((x.g.MainSw_SttWord & (1u << 6)) != 0, c.bit6) << c.equal_steps;
    // Plausible again: the bit stays until the close sequence clears it.
    x.st.Sw1_Open = 0;
    for (int k = 0; k < 5; ++k) QTX_Switch1(x.t, wk);
    EXPECT_EQ((x.g.MainSw_SttWord & (1u << 6)) != 0, c.bit6);
    EXPECT_EQ(x.g.MainSw_SttWord & 0x3Cu, 1u << 3);  // closed, not ready, available
  }
}

struct BrgRig : Sections {
  QtxOpOut wk{};
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
  BrgRig() {
    QTX_Task1Settings(t);
    g.ChartIn.StkHwMsk = 7;  // the stacks the start sequence takes
    QTX_BrgStartSupv(t, wk);  // entry
  }
  void run(int n, uint8_t fb1, uint8_t fb2 = 0) {
    t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0].BatRecFlg[0] = fb1;
    t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0].BatRecFlg[1] = fb2;
    qtx_rec_put(b, t2);
    for (int k = 0; k < n; ++k) QTX_BrgStartSupv(t, wk);
  }
};

TEST(QtxBrgSup, StartAndStopFailures) {
  {
    BrgRig x;
    x.g.StkSeq_Rls[1] = x.g.StkSeq_Req[1] = 1;
    x.run(1000, 0);
    EXPECT_EQ(x.g.StkErrBits, 0);  // the 999th counted step
    x.run(1, 0);
    EXPECT_EQ(x.g.StkErrBits, 1u << 2);
    // The start sequence takes the release back and shows error A.
    EXPECT_EQ(x.wk.OpOut_BrgBytes[1], 0);
    EXPECT_EQ(x.g.StkSeq_Code[1], 4);
    x.run(1, 0, 1);  // the feedback arrives
    EXPECT_EQ(x.g.StkErrBits, 0);
    EXPECT_EQ(x.wk.OpOut_BrgRunSt[1], 2u);
  }
  {
    BrgRig x;
    x.run(1700, 1);  // bridge 1 still running, not released
    EXPECT_EQ(x.g.StkErrBits, 0);
    x.run(1, 1);
    EXPECT_EQ(x.g.StkErrBits, 1u << 5);
  }
  {
    BrgRig x;
    x.g.StkSeq_Rls[0] = x.g.StkSeq_Req[0] = 1;
    x.run(500, 0);
    x.g.StkSeq_Rls[0] = 0;  // withdrawn during Starting
    x.run(2000, 0);
    EXPECT_EQ(x.g.StkErrBits, 0);
    EXPECT_EQ(x.st.BrgSup_St[0], 3);
  }
}

TEST(QtxStaRec, FirstStepHasNoBridgeOutputsAndTheSwitchCommandsReachTheRecord) {
  Sections x;
  x.step();
  EXPECT_EQ(x.g.StaRec.OpOut_BrgBytes[0] | x.g.StaRec.OpOut_BrgBytes[1] | x.g.StaRec.OpOut_BrgBytes[2], 0);
  EXPECT_EQ(x.st.StkSeq_ChartStt, 4);
  EXPECT_EQ(x.g.StaRec.OpOut_Sw3FbSt, 1);
  // Switch 2 closes: the status record carries the command and the
  // feedback state.
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(x.b);
  oc.OpOut.RstPermit = 1;
  qtx_rec_put(x.b, oc);
  for (int k = 0; k < 3; ++k) x.step();
  EXPECT_EQ(x.g.Sw2_MainCmd, 1);
  EXPECT_EQ(x.g.StaRec.RstPermit, 1);
  EXPECT_EQ(x.g.GriMngOut.RstPermit, 1);
  qtx_put<uint16_t>(x.b, kMeas_Pwm536, 1);  // the frame echoes it
  x.step();
  EXPECT_EQ(x.g.StaRec.OpOut_Sw2FbSt, 2);
}

}  // namespace
