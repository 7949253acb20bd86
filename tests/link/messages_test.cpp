// Run-time message handling against a fake design environment: grants,
// pause, stop, continue, sliders, push buttons, registrations, values and
// meter requests, print step, transmitter values, bad indices and a link that
// fails while the run waits.
#include <gtest/gtest.h>

#include <limits>

#include "link/controls.hpp"
#include "link/display.hpp"
#include "link/gui_messages.hpp"
#include "link_fixture.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    g_run.LinkActive = true;
    make_cx(5);
  }
  // Sends the messages, then runs the handler once.
  void run(const std::vector<Msg>& msgs, int32 allowance = 0) {
    for (const Msg& m : msgs) l.peer.send(m);
    allowance_ = allowance;
    GUI_MESSAGES(allowance_, stop_);
  }
  Linked l;
  int32 allowance_ = 0;
  int32 stop_ = -1;
};

TEST_F(Messages, GrantReturnsWhenNothingMoreWaits) {
  run({Msg().i(1).i(5)});
  EXPECT_EQ(allowance_, 5);
  EXPECT_EQ(stop_, 0);
}

TEST_F(Messages, GrantOfZeroRepliesStepAndTimeAndKeepsWaiting) {
  g_run.StepCount = 12;
  g_run.TIME = 0.0006;
  run({Msg().i(1).i(0), Msg().i(1).i(-2147483647 - 1), Msg().i(1).i(3)});
  for (int k = 0; k < 2; ++k) {
    auto r = l.peer.recv();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->i(), 4);
    EXPECT_EQ(r->i(), 12);
    EXPECT_EQ(r->r(), 0.0006);
  }
  EXPECT_EQ(allowance_, 3);
}

TEST_F(Messages, StopRaisesTheAllowanceToTwo) {
  run({Msg().i(0)}, 0);
  EXPECT_EQ(stop_, 1);
  EXPECT_EQ(allowance_, 2);
  run({Msg().i(0)}, 7);
  EXPECT_EQ(allowance_, 7);
}

TEST_F(Messages, ContinueLeavesItsValueToTheCaller) {
  run({Msg().i(22).i(1)});
  EXPECT_EQ(stop_, 2);
  int32 more = 0;
  link_recv_int(0, more);
  EXPECT_EQ(more, 1);
}

TEST_F(Messages, SliderSetsTheControlValueAndReplies) {
  run({Msg().i(4).i(3).r(0.75), Msg().i(1).i(1)});
  EXPECT_EQ(g_case.CX(3), 0.75);
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 9);
  EXPECT_EQ(r->i(), 3);
}

// Values that no quantity takes (NaN, infinities, beyond +-1e99) are refused
// with a one-line warning (message 14, severity 1): the earlier value stays,
// the run goes on, and a refused slider gets no reply 9.
TEST_F(Messages, NonFiniteValuesAreRefusedWithAWarning) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  g_run.DELT = 50e-6;
  g_run.PRINT = 250e-6;
  g_dims.ND[37] = 2;
  g_stor.TX.allocate(2, 1, 1, 1, true);
  g_case.CX(4) = 0.4;
  g_case.CX(2) = 0.5;
  g_stor.TX(1) = 3.0;
  struct Case {
    Msg msg;
    const char* text;
  } cases[] = {
      {Msg().i(4).i(4).r(nan), "Slider/Switch/Dial value for control 4 "},
      {Msg().i(4).i(4).r(-1e300), "Slider/Switch/Dial value for control 4 "},
      {Msg().i(7).i(2).r(inf), "Push Button value for control 2 "},
      {Msg().i(5).r(nan), "Print step "},
      {Msg().i(5).r(inf), "Print step "},
      {Msg().i(21).i(1).r(-inf).i(0), "Transmitter value for element 1 "},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    run({c.msg, Msg().i(1).i(1)});
    auto m14 = l.peer.recv();
    ASSERT_TRUE(m14);
    EXPECT_EQ(m14->i(), 14);
    m14->i();
    m14->i();
    EXPECT_EQ(m14->i(), 1);  // a warning
    EXPECT_EQ(m14->i(), 1);  // of one line
    const std::string line = m14->s();
    EXPECT_NE(line.find(c.text), std::string::npos) << line;
    EXPECT_NE(line.find("refused, the earlier value kept"), std::string::npos) << line;
    EXPECT_EQ(allowance_, 1);  // the run goes on
  }
  EXPECT_EQ(g_case.CX(4), 0.4);
  EXPECT_EQ(g_case.CX(2), 0.5);
  EXPECT_EQ(g_link_controls.ButtonCount, 0);
  EXPECT_DOUBLE_EQ(g_run.PRINT, 250e-6);
  EXPECT_EQ(g_stor.TX(1), 3.0);
  // A finite value still goes through, with its reply.
  run({Msg().i(4).i(4).r(0.2), Msg().i(1).i(1)});
  EXPECT_EQ(g_case.CX(4), 0.2);
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 9);
}

TEST_F(Messages, BadIndicesEndTheRun) {
  struct Case {
    Msg msg;
    const char* text;
  } cases[] = {
      {Msg().i(4).i(6).r(1.0), "Invalid address of Slider/Switch/Dial"},
      {Msg().i(4).i(0).r(1.0), "Invalid address of Slider/Switch/Dial"},
      {Msg().i(7).i(-3).r(1.0), "Invalid address of Push Button"},
      {Msg().i(21).i(3).r(1.0).i(0), "Invalid element of TX array"},
      {Msg().i(6).i(3 << 24).i(100), "Invalid control word or count"},
      {Msg().i(4).i(2), "Incomplete message 4"},
  };
  g_dims.ND[37] = 2;
  g_stor.TX.allocate(2, 1, 1, 1, true);
  g_case.STOF.allocate(10, 1, 1, 1, true);
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    Linked fresh;
    fresh.peer.send(c.msg);
    int32 a = 0, s = 0;
    testing::internal::CaptureStdout();
    try {
      GUI_MESSAGES(a, s);
      ADD_FAILURE() << "no abort";
    } catch (const RunAbort& e) {
      EXPECT_EQ(e.status, 2000);
    }
    testing::internal::GetCapturedStdout();
    expect_abort_messages(fresh.peer, c.text);
  }
}

TEST_F(Messages, LinkFailureWhileWaitingEndsTheRun) {
  l.peer.close_conn();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_THROW(GUI_MESSAGES(allowance_, stop_), RunAbort);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unexpected closure of transport mechanism."), std::string::npos);
  EXPECT_NE(err.find("failed while the run waited"), std::string::npos);
}

// A registered word whose type names no kind of element (12 to 127) is
// listed and acknowledged with a warning that names its type; its value is
// sent as 0.
TEST_F(Messages, RegistrationOfNoTypeIsWarned) {
  for (const int32 type : {12, 13, 100, 126, 127}) {
    SCOPED_TRACE(type);
    INIT_CTRLS();
    const int32 w = (type << 24) | 1;
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(run({Msg().i(2).i(w), Msg().i(1).i(1)}));
    testing::internal::GetCapturedStdout();
    auto m = l.peer.recv();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->i(), 14);
    m->i(), m->i(), m->i(), m->i();
    EXPECT_EQ(m->s(), "Control word " + std::to_string(w) + " registered is of type " + std::to_string(type) +
                          ", which is no type of element (0 to 11): its value is sent as 0");
    auto r = l.peer.recv();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->i(), 7);
    EXPECT_EQ(r->i(), w);
    EXPECT_EQ(g_link_controls.ControlCount, 1);
  }
}

TEST_F(Messages, RegisterTwiceRemoveOnceRemovesTheFirst) {
  const int32 w = 0;        // type 0: the run's output time
  const int32 u = 12 << 24;  // a type that names nothing
  run({Msg().i(2).i(w), Msg().i(2).i(u), Msg().i(2).i(w), Msg().i(3).i(w), Msg().i(3).i(77), Msg().i(1).i(1)});
  ASSERT_EQ(g_link_controls.ControlCount, 2);
  EXPECT_EQ(g_link_controls.ControlWords[1], u);
  EXPECT_EQ(g_link_controls.ControlWords[2], w);
  // The word of no type is listed and acknowledged after a warning that
  // names its type.
  const int32 replies[][2] = {{7, w}, {14, 0}, {7, u}, {7, w}, {8, w}, {8, 77}};
  for (const auto& rep : replies) {
    auto r = l.peer.recv();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->i(), rep[0]);
    EXPECT_EQ(r->i(), rep[1]);
    if (rep[0] == 14) {
      EXPECT_EQ(r->i(), 0);
      EXPECT_EQ(r->i(), 1);
      EXPECT_EQ(r->i(), 1);
      EXPECT_EQ(r->s(), "Control word " + std::to_string(u) +
                            " registered is of type 12, which is no type of element (0 to 11): its value is sent as 0");
    }
  }
}

// A registration never ends the run. A word that names no element is
// listed and acknowledged with a warning, and message 1 carries zeros for
// it in its place; a full list ignores a registration without a reply,
// whatever the word names.
TEST_F(Messages, RegistrationsNeverEndTheRun) {
  const int32 node = (9 << 24) | (1 << 16) | 50;  // no node voltages here
  const int32 stof = (3 << 24) | 11;               // STOF has 10 elements
  g_case.STOF.allocate(10, 1, 1, 1, true);
  g_case.STOF(10) = 2.5;
  const int32 last = (3 << 24) | 10;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(run({Msg().i(2).i(node), Msg().i(2).i(stof), Msg().i(2).i(last), Msg().i(1).i(1)}));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(g_link_controls.ControlCount, 3);
  for (const int32 w : {node, stof}) {
    auto m = l.peer.recv();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->i(), 14) << w;
    EXPECT_EQ(m->i(), 0);
    EXPECT_EQ(m->i(), 0);
    EXPECT_EQ(m->i(), 1);  // a warning
    EXPECT_EQ(m->i(), 1);
    EXPECT_EQ(m->s(), "Control word " + std::to_string(w) + " registered names no element of the case: its value is sent as 0");
    auto r = l.peer.recv();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->i(), 7);
    EXPECT_EQ(r->i(), w);
  }
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 7);
  EXPECT_EQ(r->i(), last);
  SEND_CTRLS();
  auto values = l.peer.recv();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->i(), 1);
  EXPECT_EQ(values->r(), 0.0);
  EXPECT_EQ(values->r(), 0.0);
  EXPECT_EQ(values->r(), 2.5);

  INIT_CTRLS();
  for (int32 k = 0; k < kMaxControlWords; ++k) ASSERT_TRUE(register_control_word(0));
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(run({Msg().i(2).i(last), Msg().i(2).i(node), Msg().i(3).i(77), Msg().i(1).i(1)}));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_link_controls.ControlCount, kMaxControlWords);
  // The removal's reply is the first thing sent: the two registrations had
  // none, and no warning.
  r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 8);
  EXPECT_EQ(r->i(), 77);
  INIT_CTRLS();
}

TEST_F(Messages, PushButtonsHoldForOneStepAndTheQueueKeeps100) {
  std::vector<Msg> msgs;
  msgs.push_back(Msg().i(7).i(2).r(1.0));
  msgs.push_back(Msg().i(7).i(2).r(2.0));
  for (int k = 0; k < 99; ++k) msgs.push_back(Msg().i(7).i(4).r(9.0));
  msgs.push_back(Msg().i(1).i(1));
  g_case.CX(2) = 0.5;
  run(msgs);
  EXPECT_EQ(g_link_controls.ButtonCount, 100);
  EXPECT_EQ(g_case.CX(2), 2.0);
  EXPECT_EQ(g_case.CX(4), 9.0);
  RESTORE_BTNS();
  // Restored in press order: each button ends at the value its first press set
  // (the value the second press found).
  EXPECT_EQ(g_case.CX(2), 1.0);
  EXPECT_EQ(g_case.CX(4), 9.0);
  EXPECT_EQ(g_link_controls.ButtonCount, 0);
}

TEST_F(Messages, PrintStepTransmittersPauseEndOfRunsRefresh) {
  g_run.DELT = 50e-6;
  g_run.PRINT = 250e-6;
  g_run.RunIndex = 2;
  g_run.NumRuns = 5;
  g_dims.ND[37] = 4;
  g_stor.TX.allocate(4, 1, 1, 1, true);
  run({Msg().i(5).r(0.4 * 50e-6), Msg().i(5).r(50e-6 * 1.2), Msg().i(21).i(3).r(1.5).i(0).r(7.0), Msg().i(23),
       Msg().i(31), Msg().i(28), Msg().i(1).i(1)});
  EXPECT_DOUBLE_EQ(g_run.PRINT, 50e-6);
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 20);
  EXPECT_DOUBLE_EQ(r->r(), 50.0);
  EXPECT_EQ(g_stor.TX(3), 1.5);
  EXPECT_EQ(g_run.NumRuns, 2);
  EXPECT_TRUE(g_run.LastRun);
  EXPECT_TRUE(g_run.DisplayRefresh);
  auto p = l.peer.recv();  // the pause's reply; no reply for the unchanged print step
  ASSERT_TRUE(p);
  EXPECT_EQ(p->i(), 4);
  EXPECT_EQ(allowance_, 1);
}

TEST_F(Messages, UnlistedCodesAreWrittenAndSkipped) {
  testing::internal::CaptureStdout();
  run({Msg().i(13).i(5), Msg().i(1).i(1)});
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" Unimplemented message #          13"), std::string::npos);
  EXPECT_EQ(allowance_, 1);
}

TEST_F(Messages, SnapshotOnlyInTheFirstInstanceAndEndRunNotInRoleOne) {
  g_run.StepCount = 10;
  g_run.FinalStep = 100;
  g_setup.ProjectRole = 1;
  run({Msg().i(29), Msg().i(1).i(1)});
  EXPECT_EQ(g_run.FinalStep, 100);
  g_setup.ProjectRole = 0;
  run({Msg().i(29), Msg().i(1).i(1)});
  EXPECT_EQ(g_run.FinalStep, 11);
}

TEST_F(Messages, ValuesRequestAndMeterRequest) {
  g_case.STOF.allocate(12, 1, 1, 1, true);
  for (int k = 1; k <= 12; ++k) g_case.STOF(k) = k * 1.5;
  FREE_GUIARR();
  ALLOC_GUIARR(2, 1, 1, 1, 1);
  g_gui.MeterValues(1) = 10.0;
  g_gui.MeterValues(2) = 20.0;
  g_gui.Meter3Values(1, 1) = 1.0;
  g_gui.Meter3Values(1, 2) = 2.0;
  g_gui.Meter3Values(1, 3) = 3.0;
  const int32 word = (3 << 24) | 10;
  run({Msg().i(6).i(word).i(3), Msg().i(8), Msg().i(1).i(1)});
  auto v = l.peer.recv();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->i(), 6);
  EXPECT_EQ(v->i(), word);
  EXPECT_EQ(v->i(), 3);
  EXPECT_EQ(v->r(), 15.0);
  EXPECT_EQ(v->r(), 16.5);
  EXPECT_EQ(v->r(), 18.0);
  auto m15 = l.peer.recv();
  ASSERT_TRUE(m15);
  EXPECT_EQ(m15->i(), 15);
  EXPECT_EQ(m15->r(), 10.0);
  EXPECT_EQ(m15->r(), 20.0);
  EXPECT_TRUE(m15->at_end());
  auto m16 = l.peer.recv();
  ASSERT_TRUE(m16);
  EXPECT_EQ(m16->i(), 16);
  EXPECT_EQ(m16->r(), 1.0);
  EXPECT_EQ(m16->r(), 2.0);
  EXPECT_EQ(m16->r(), 3.0);
}

}  // namespace
}  // namespace korva::test

namespace korva::test {
namespace {

// Display values: each routine sends its own code, the identity (-1 for the
// one-number forms), the value in its own form and the name; none while the
// displays are off.
TEST_F(Messages, DisplayValuesGoOutEachWithItsCodeAndForm) {
  g_setup.DisplaysOff = true;
  DISP_REAL(3, 4, 1.5, "hidden");
  g_setup.DisplaysOff = false;
  DISP_REAL(3, 4, 1.5, "Vrms");
  DISP_INT1(7, 42, "Count");
  DISP_RTEXT(1, 2, 0.123456, "Angle");
  auto real = l.peer.recv();
  ASSERT_TRUE(real);
  EXPECT_EQ(real->i(), 11);
  EXPECT_EQ(real->i(), 3);
  EXPECT_EQ(real->i(), 4);
  EXPECT_EQ(real->r(), 1.5);
  EXPECT_EQ(real->s(), "Vrms");
  auto integer = l.peer.recv();
  ASSERT_TRUE(integer);
  EXPECT_EQ(integer->i(), 12);
  EXPECT_EQ(integer->i(), -1);
  EXPECT_EQ(integer->i(), 7);
  EXPECT_EQ(integer->i(), 42);
  EXPECT_EQ(integer->s(), "Count");
  auto text = l.peer.recv();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->i(), 13);
  EXPECT_EQ(text->i(), 1);
  EXPECT_EQ(text->i(), 2);
  EXPECT_EQ(text->s(), "0.1235");
  EXPECT_EQ(text->s(), "Angle");
}

}  // namespace
}  // namespace korva::test
