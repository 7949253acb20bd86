// Switching decisions of breakers, faults and spark gaps against the
// switched-branch state of a small network.
#include <gtest/gtest.h>

#include "component_net.hpp"
#include "components/breakers.hpp"
#include "run/run_abort.hpp"

using namespace korva;
namespace tn = korva::testnet;

namespace {

constexpr int kSS = 1;
constexpr int kBr = 3;

enum Model { Plain, Entry, Safe };

void call(Model m, int br, double Ron, double Roff, double X, int immediate, int state) {
  switch (m) {
    case Plain:
      BREAKER1(Ron, Roff, X);  // the store is made at time zero only, but
      g_ptrs.NRTCF = 1;           // re-reading slot 1 keeps the margin the same
      BREAKER(kSS, br, Ron, Roff, immediate, state);
      break;
    case Entry:
      BREAKER_ENT(kSS, br, Ron, Roff, X, immediate, state);
      break;
    case Safe:
      BREAKER_SAFE(kSS, br, Ron, Roff, immediate, state);
      break;
  }
}

// Set up at time zero with the command closed: the breaker starts open and
// closes in the same call.
void closed_breaker(Model m, double X = 0.01) {
  tn::setup();
  tn::step(0);
  call(m, kBr, 0.005, 1e6, X, 0, 1);
  ASSERT_FALSE(is_true(g_branch.OPENBR(kBr, kSS)));
}

}  // namespace

TEST(Breaker, SetUpAtTimeZeroThenClose) {
  tn::setup();
  tn::step(0);
  BREAKER_ENT(kSS, -kBr, 0.005, 1e6, 0.01, 0, 0);
  // Open after set-up; a negative number addresses the same branch.
  EXPECT_TRUE(is_true(g_branch.OPENBR(kBr, kSS)));
  EXPECT_DOUBLE_EQ(g_branch.GEQ(kBr, kSS), 1e-6);
  EXPECT_EQ(g_solve.IORV(kBr, kSS), 6);
  EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 1e6);
  EXPECT_EQ(g_nodes.MXINV(kSS), kBr);
  tn::step(1);
  g_solve.SwFraction(kBr, kSS) = 0.25;
  g_solve.IORV(kBr, kSS) = 0;
  g_branch.BRANCH_R(kBr, kSS) = 0.0;
  BREAKER_ENT(kSS, kBr, 0.005, 1e6, 0.01, 0, 2);  // state 2 does not close an open breaker
  EXPECT_TRUE(is_true(g_branch.OPENBR(kBr, kSS)));
  // A breaker kept open still writes its step's words.
  EXPECT_EQ(g_solve.SwFraction(kBr, kSS), 1.5);
  EXPECT_EQ(g_solve.IORV(kBr, kSS), 6);
  EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 1e6);
  BREAKER_ENT(kSS, kBr, 0.005, 1e6, 0.01, 0, 1);
  EXPECT_FALSE(is_true(g_branch.OPENBR(kBr, kSS)));
  EXPECT_DOUBLE_EQ(g_branch.GEQ(kBr, kSS), 200.0);
  EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 0.005);
  EXPECT_EQ(g_solve.SwFraction(kBr, kSS), 1.5);
}

TEST(Breaker, IdealClosedResistanceSeenAsAFloor) {
  // An ideal breaker (Ron 0) shows the meters 1e-12 while closed, Roff open.
  tn::setup();
  tn::step(0);
  BREAKER_ENT(kSS, kBr, 0.0, 1e6, 0.0, 0, 1);
  EXPECT_FALSE(is_true(g_branch.OPENBR(kBr, kSS)));
  EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 1e-12);
  tn::step(1);
  BREAKER_ENT(kSS, kBr, 0.0, 1e6, 0.0, 1, 0);
  EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 1e6);
}

TEST(Breaker, DecisionsOfAClosedBreaker) {
  struct Case {
    Model m;
    double X, I;
    int immediate, state;
    bool open;
    int iorv;
    double threshold;
  };
  const Case cases[] = {
      {Entry, 0.01, 0.5, 0, 0, false, -13, 0.01},   // positive current: wait for it to fall below X
      {Entry, 0.01, -0.5, 0, 0, false, 13, -0.01},  // negative: wait for it to rise above -X
      {Entry, -0.01, 0.5, 0, 0, false, -13, 0.01},  // the margin is taken by magnitude
      {Entry, 0.01, 0.005, 0, 0, true, 6, 0.01},    // inside the margin: opens now
      {Entry, 0.01, 0.5, 1, 0, true, 6, 0.01},      // immediate: opens now whatever the current
      {Entry, 0.01, 0.5, 0, 2, false, 6, 0.0},      // any non-zero state keeps it closed
      {Plain, 0.0, 0.5, 0, 0, false, -13, 0.0},
      {Plain, 0.0, 0.0, 0, 0, true, 6, 0.0},        // exactly zero current with X = 0 opens now
      {Entry, 0.0, 0.0, 0, 0, true, 6, 0.0},
      {Safe, 0.0, 0.5, 0, 0, false, -13, 0.0},
      {Safe, 0.0, -0.5, 0, 0, false, 13, 0.0},      // the threshold stays as the last open or close left it
      {Safe, 0.0, 0.0, 0, 0, false, 6, 0.0},        // exactly zero: nothing this call
      {Safe, 0.0, 0.5, 1, 0, true, 6, 0.0},
  };
  for (const Case& c : cases) {
    closed_breaker(c.m, c.X);
    tn::step(1);
    g_branch.CBR(kBr, kSS) = c.I;
    g_nodes.MXINV(kSS) = 7;
    call(c.m, kBr, 0.005, 1e6, c.X, c.immediate, c.state);
    SCOPED_TRACE(testing::Message() << "model " << c.m << " X " << c.X << " I " << c.I << " imm " << c.immediate
                                    << " state " << c.state);
    EXPECT_EQ(is_true(g_branch.OPENBR(kBr, kSS)), c.open);
    EXPECT_EQ(g_solve.IORV(kBr, kSS), c.iorv);
    EXPECT_DOUBLE_EQ(g_branch.SwThreshold(kBr, kSS), c.threshold);
    EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), c.open ? 1e6 : 0.005);
    EXPECT_EQ(g_nodes.MXINV(kSS), c.open ? kBr : 7);  // a state change announces the matrix change
  }
}

TEST(Breaker, ArmedBreakerOpensAfterThePassage) {
  struct Case {
    Model m;
    double I1, I2;
    int state2;
    bool open;
    int iorv;
  };
  const Case cases[] = {
      {Entry, 0.5, 0.02, 0, false, -13},   // still above the margin
      {Entry, 0.5, 0.01, 0, true, 6},      // reached the margin
      {Entry, 0.5, -0.3, 0, true, 6},      // passed through zero within the step
      {Entry, -0.5, -0.001, 0, true, 6},
      {Entry, -0.5, -0.2, 1, false, 6},    // commanded closed again before the zero: disarmed
      {Entry, 0.5, -0.3, 1, true, 6},      // the passage is taken before the command is looked at
      {Safe, 0.5, -0.1, 0, true, 6},
      {Safe, -0.5, 0.0, 0, true, 6},
  };
  for (const Case& c : cases) {
    closed_breaker(c.m);
    tn::step(1);
    g_branch.CBR(kBr, kSS) = c.I1;
    call(c.m, kBr, 0.005, 1e6, 0.01, 0, 0);
    tn::step(2);
    g_branch.CBR(kBr, kSS) = c.I2;
    call(c.m, kBr, 0.005, 1e6, 0.01, 0, c.state2);
    SCOPED_TRACE(testing::Message() << "model " << c.m << " I1 " << c.I1 << " I2 " << c.I2);
    EXPECT_EQ(is_true(g_branch.OPENBR(kBr, kSS)), c.open);
    EXPECT_EQ(g_solve.IORV(kBr, kSS), c.iorv);
  }
}

TEST(Breaker, SafetyTurnoffReportOnlyWithInterpolation) {
  for (bool interpolate : {true, false}) {
    closed_breaker(Safe);
    g_solve.SsInterpolate(kSS) = to_logical(interpolate);
    g_branch.IEF(kBr, kSS) = 4;
    g_branch.IET(kBr, kSS) = 2;
    tn::step(1);
    g_branch.CBR(kBr, kSS) = 0.5;
    BREAKER_SAFE(kSS, kBr, 0.005, 1e6, 0, 0);
    tn::step(2);
    g_branch.CBR(kBr, kSS) = -0.1;
    tn::Console con;
    BREAKER_SAFE(kSS, kBr, 0.005, 1e6, 0, 0);
    EXPECT_TRUE(is_true(g_branch.OPENBR(kBr, kSS)));
    if (interpolate) {
      EXPECT_TRUE(con.has(" BREAKER:Safety turnoff at nodes:           4           2 ss:           1")) << con.text;
    } else {
      EXPECT_EQ(con.text, "");
    }
  }
}

TEST(Breaker, MarginsTakenInOrderFromTheConfiguration) {
  tn::setup();
  tn::step(0);
  BREAKER1(0.01, 1e5, -0.2);
  BREAKER1(0.01, 1e5, 0.05);
  EXPECT_EQ(g_stor.RTCF(1), 0.2);
  EXPECT_EQ(g_stor.RTCF(2), 0.05);
  EXPECT_EQ(g_ptrs.NRTCF, 3);
  for (int n = 0; n <= 1; ++n) {
    tn::step(n);
    g_branch.CBR(1, kSS) = 0.1;
    g_branch.CBR(2, kSS) = 0.1;
    BREAKER(kSS, 1, 0.01, 1e5, 0, n == 0 ? 1 : 0);
    BREAKER(kSS, 2, 0.01, 1e5, 0, n == 0 ? 1 : 0);
    EXPECT_EQ(g_ptrs.NRTCF, 3);
  }
  EXPECT_TRUE(is_true(g_branch.OPENBR(1, kSS)));     // 0.1 lies within 0.2
  EXPECT_FALSE(is_true(g_branch.OPENBR(2, kSS)));    // 0.1 lies above 0.05: armed
  EXPECT_EQ(g_solve.IORV(2, kSS), -13);
  EXPECT_EQ(g_branch.SwThreshold(2, kSS), 0.05);
}

TEST(Breaker, DataChecks) {
  tn::setup();
  tn::step(0);
  {
    tn::Console con;
    EXPECT_THROW(BREAKER1(10.0, 10.0, 0.0), RunAbort);
    EXPECT_TRUE(con.has("***ERROR** Open resistance must be greater than closed resistance")) << con.text;
    EXPECT_TRUE(con.has("ERROR: Abnormal termination of KORVA by BREAKER1")) << con.text;
  }
  struct Pre {
    double Ron, Roff, Rpre;
    bool ok;
  };
  const Pre pre[] = {{0.01, 1e6, 100.0, true}, {0.01, 1e6, 0.01, false}, {0.01, 1e6, 1e6, false},
                     {0.01, 1e6, 1e7, false},  {0.01, 1e6, 0.001, false}};
  for (const Pre& p : pre) {
    tn::Console con;
    if (p.ok) {
      EXPECT_NO_THROW(PREINS_CHECK(p.Ron, p.Roff, p.Rpre, "PRE_BRK"));
      EXPECT_EQ(con.text, "");
    } else {
      EXPECT_THROW(PREINS_CHECK(p.Ron, p.Roff, p.Rpre, "PRE_BRK"), RunAbort);
      EXPECT_TRUE(con.has("Pre-insertion resistance must be between ON and OFF resistances"));
      EXPECT_TRUE(con.has("by PRE_BRK"));
    }
  }
  // The set-up's own check of the resistances, and of the switch attribute.
  // (An abort releases the solver arrays: set the network up again.)
  tn::setup();
  tn::step(0);
  {
    tn::Console con;
    EXPECT_THROW(BREAKER_ENT(kSS, kBr, 10.0, 10.0, 0.0, 0, 0), RunAbort);
    EXPECT_TRUE(con.has("must be larger than the ON resistance.")) << con.text;
  }
  tn::setup();
  tn::step(0);
  {
    g_branch.SWITCH(5, kSS) = kFalse;
    tn::Console con;
    EXPECT_THROW(SPARKGAP(kSS, 5, 0.01, 1e6, 10.0), RunAbort);
    EXPECT_TRUE(con.has("does not have a switch attribute.")) << con.text;
  }
}

TEST(Breaker, SnapshotStartRefreshesTheOtherState) {
  closed_breaker(Entry);
  // First step of a run continued from a snapshot.
  g_run.ReadDataPass = false;
  g_run.FirstStep = true;
  tn::reset_pointers();
  g_branch.CBR(kBr, kSS) = 0.0;
  BREAKER_ENT(kSS, kBr, 0.005, 2e6, 0.01, 0, 1);
  EXPECT_DOUBLE_EQ(g_branch.SwGOff(kBr, kSS), 0.5e-6);
  {
    tn::Console con;
    BREAKER_ENT(kSS, kBr, 5.0, 5.0, 0.01, 0, 1);
    // One warning line, broken at 80 columns by the console.
    EXPECT_TRUE(con.has(" ***WARN*** \n OFF resistance of switch must be larger than ON resistance, Proceeding with ori\n"
                        " ginal values.\n"))
        << con.text;
    EXPECT_DOUBLE_EQ(g_branch.SwGOff(kBr, kSS), 0.5e-6);
  }
  {
    tn::Console con;
    g_stor.RTCF(1) = 0.01;
    g_ptrs.NRTCF = 1;
    BREAKER(kSS, kBr, 5.0, 5.0, 0, 1);
    EXPECT_EQ(con.text,
              " OFF resistance of switch must be larger than ON res.\n Proceeding with original values.\n");
  }
  // Open branch: the ON conductance is refreshed, ideal below the threshold.
  g_branch.OPENBR(kBr, kSS) = kTrue;
  BREAKER_ENT(kSS, kBr, 0.02, 1e6, 0.01, 0, 0);
  EXPECT_DOUBLE_EQ(g_branch.SwGOn(kBr, kSS), 50.0);
  g_branch.OPENBR(kBr, kSS) = kTrue;
  BREAKER_ENT(kSS, kBr, 1e-9, 1e6, 0.01, 0, 0);
  EXPECT_EQ(g_branch.SwGOn(kBr, kSS), 0.0);
  // The safe breaker leaves the snapshot's values alone.
  g_branch.OPENBR(kBr, kSS) = kTrue;
  BREAKER_SAFE(kSS, kBr, 0.04, 1e6, 0, 0);
  EXPECT_EQ(g_branch.SwGOn(kBr, kSS), 0.0);
}

TEST(Fault3Ph, TypesSelectBranches) {
  // Branches: ba 1, bb 2, bc 3, bab 4, bbc 5, bac 6.
  struct Case {
    int type, state;
    bool closed[6];  // ba, bb, bc, bab, bbc, bac
  };
  const Case cases[] = {
      {1, 1, {true, false, false, false, false, false}},  {2, 1, {false, true, false, false, false, false}},
      {3, 1, {false, false, true, false, false, false}},  {5, 1, {true, false, true, false, false, false}},
      {9, 1, {false, false, false, false, false, true}},  {4, 1, {true, true, false, false, false, false}},
      {6, 1, {false, true, true, false, false, false}},   {7, 1, {true, true, true, false, false, false}},
      {8, 1, {false, false, false, true, false, false}},  {10, 1, {false, false, false, false, true, false}},
      {11, 1, {false, false, false, true, true, true}},   {0, 1, {false, false, false, false, false, false}},
      {12, 1, {false, false, false, false, false, false}}, {7, 0, {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    tn::setup();
    for (int n = 0; n <= 1; ++n) {
      tn::step(n);
      g_stor.RTCF(1) = 1000.0;  // the fault's open resistance
      g_stor.RTCF(2) = 0.0;     // its current margin
      FAULT_3PH(kSS, 4, 5, 6, 1, 2, 3, 0, c.state, c.type, 50.0);
      EXPECT_EQ(g_ptrs.NRTCF, 3);
    }
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(!is_true(g_branch.OPENBR(k + 1, kSS)), c.closed[k]) << "type " << c.type << " branch " << k + 1;
  }
  // Closed resistance: the smaller of 1% of the open resistance and RonMax.
  EXPECT_DOUBLE_EQ(g_branch.SwGOn(1, kSS), 0.1);
  EXPECT_DOUBLE_EQ(g_branch.SwGOff(1, kSS), 1e-3);
  tn::setup();
  tn::step(0);
  g_stor.RTCF(1) = 1000.0;
  FAULT_3PH(kSS, 4, 5, 6, 1, 2, 3, 0, 1, 7, 2.0);
  EXPECT_DOUBLE_EQ(g_branch.SwGOn(1, kSS), 0.5);
}

TEST(SparkGap, WithoutInterpolation) {
  tn::setup();
  g_solve.SsInterpolate(kSS) = kFalse;
  g_branch.IEF(kBr, kSS) = 1;
  g_branch.IET(kBr, kSS) = 2;
  const double Vb = 10.0;
  struct Step {
    double v1, v2, I;
    bool open_after;
  };
  const Step steps[] = {
      {0.0, 0.0, 0.0, true},    // set-up: open
      {5.0, -4.0, 1e-5, true},  // |9| below 10
      {3.0, -7.5, 1e-5, false}, // |10.5| above: breaks down
      {3.0, -7.5, 2.0, false},  // conducting: previous 1e-5, now 2: same sign
      {0.0, 0.0, 1.0, false},
      {0.0, 0.0, -0.5, true},   // sign change: extinguished
      {-6.0, 5.0, 0.0, false},  // |-11| above 10 (negative polarity): breaks down again
      {0.0, 0.0, 0.0, true},    // previous 0 times 0 is not positive
  };
  for (int n = 0; n < 8; ++n) {
    tn::step(n);
    g_nodes.NodeVoltage(1, kSS) = steps[n].v1;
    g_nodes.NodeVoltage(2, kSS) = steps[n].v2;
    g_branch.CBR(kBr, kSS) = steps[n].I;
    SPARKGAP(kSS, -kBr, 0.01, 1e6, -Vb);
    EXPECT_EQ(g_ptrs.NSTORF, 2);
    EXPECT_EQ(g_stor.STORF(1), steps[n].I);
    EXPECT_EQ(is_true(g_branch.OPENBR(kBr, kSS)), steps[n].open_after) << "step " << n;
    EXPECT_EQ(g_branch.BRANCH_R(kBr, kSS), 1e6);
    EXPECT_EQ(g_solve.IORV(kBr, kSS), 6);
  }
}

TEST(SparkGap, WithInterpolationArmsTheTests) {
  tn::setup();
  tn::step(0);
  SPARKGAP(kSS, kBr, 0.01, 1e6, -12.0);
  EXPECT_EQ(g_solve.IORV(kBr, kSS), 4);
  EXPECT_EQ(g_branch.SwThreshold(kBr, kSS), 12.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(kBr, kSS)));
  // The network closed it inside the step.
  g_branch.OPENBR(kBr, kSS) = kFalse;
  tn::step(1);
  g_branch.CBR(kBr, kSS) = 0.7;
  SPARKGAP(kSS, kBr, 0.01, 1e6, -12.0);
  EXPECT_EQ(g_solve.IORV(kBr, kSS), 2);
  EXPECT_EQ(g_branch.SwThreshold(kBr, kSS), 0.0);
  EXPECT_FALSE(is_true(g_branch.OPENBR(kBr, kSS)));
  EXPECT_EQ(g_solve.SwFraction(kBr, kSS), 1.5);
}
