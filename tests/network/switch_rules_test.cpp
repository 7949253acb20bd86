// Switching tests of single branches: the fraction of the step at which each
// switching type is met, the grouping of switchings taken together, the
// segment changes of arresters and piecewise inductances, and the switchings
// applied at the reached instant with their limits and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

// Subsystem 1 with `count` switched branches from node 1 to ground, all
// enabled. The new current of branch br is GEQ x SolVoltage(1) = SolVoltage(1)
// (no source, no history), so tests set the new value through SolVoltage(1).
void rules_case(int32 count) {
  net_allocate(3, 1, 6);
  for (int32 i = 0; i < count; ++i) add_branch(1, 1, 0, true);
  for (int32 br = 1; br <= count; ++br) {
    g_branch.GEQ(br, 1) = 1.0;
    g_taps.SwEnable(br) = kTrue;
  }
  g_run.ReadDataPass = false;
  g_run.StepCount = 5;
  g_run.TIME = 5 * g_run.DELT;
  g_run.InterpTime = 4 * g_run.DELT;
}

struct Fractions {
  f64 step, next;
};

Fractions interpol(f64 reached = 0.0, bool instant = false) {
  Fractions f{0, 0};
  INTERPOL(1, reached, f.step, f.next, false, instant);
  return f;
}

}  // namespace

TEST(Interpol, CurrentAndVoltageRules) {
  struct Case {
    const char* what;
    int32 iorv;
    f64 T, oldv, newv;  // old/new current (current types) or voltage (voltage types)
    f64 want;
  };
  const Case cases[] = {
      {"13 crossing", 13, 1.0, 0.5, 1.5, 0.5},
      {"13 already above", 13, 1.0, 1.2, 1.5, 0.0001},
      {"13 not above T + 1e-10", 13, 1.0, 0.5, 1.0 + 0.5e-10, 1.5},
      {"-13 crossing", -13, 0.0, 1.0, -1.0, 0.5},
      {"-13 already below", -13, 0.0, -0.5, -1.0, 0.0001},
      {"2 from exactly T upwards", 2, 1.0, 1.0, 2.0, 0.0001},
      {"2 from above down to exactly T", 2, 1.0, 2.0, 1.0, 1.5},
      {"-2 downwards", -2, 1.0, 2.0, 0.0, 0.5},
      {"2 old and new within 1e-10", 2, 1.0, 1.0, 1.0 + 5e-11, 1.0},
      {"3 crossing", 3, 1.0, 0.0, 2.0, 0.5},
      {"3 new exactly T + 1e-10", 3, 1.0, 0.0, 1.0 + 1e-10, 1.5},
      {"3 already above", 3, 1.0, 1.5, 2.0, 0.0001},
      {"-3 crossing", -3, 1.0, 2.0, 0.0, 0.5},
      {"4 magnitude of -2", 4, -2.0, 0.0, -4.0, 0.5},
      {"4 magnitude already above", 4, -2.0, 3.0, -4.0, 0.0001},
      {"10 upwards", 10, 1.0, 0.0, 4.0, 0.25},
      {"-10 downwards", -10, 1.0, 4.0, 0.0, 0.75},
      {"1 never switches", 1, 0.0, -1.0, 1.0, 1.5},
      {"-4 never switches", -4, 1.0, 0.0, 4.0, 1.5},
  };
  for (const Case& c : cases) {
    rules_case(1);
    g_solve.IORV(1, 1) = c.iorv;
    g_branch.SwThreshold(1, 1) = c.T;
    const int32 a = std::abs(c.iorv);
    const bool voltage = a == 3 || a == 4 || a == 10;
    if (voltage) {
      g_nodes.NodeVoltage(1, 1) = c.oldv;
      g_solvec.SolVoltage(1) = c.newv;
      g_branch.CBR(1, 1) = g_solvec.SolVoltage(1);  // no current crossing to confuse the test
    } else {
      g_branch.CBR(1, 1) = c.oldv;
      g_solvec.SolVoltage(1) = c.newv;
    }
    const Fractions f = interpol();
    EXPECT_NEAR(g_solve.SwFraction(1, 1), c.want, 1e-12) << c.what;
    EXPECT_NEAR(f.step, c.want, 1e-12) << c.what;
    EXPECT_NEAR(f.next, c.want, 1e-12) << c.what;
  }
}

TEST(Interpol, TimedRule) {
  const f64 DELT = 50e-6;
  struct Case {
    const char* what;
    f64 reached;  // the reached instant is InterpTime
    f64 T_in_steps;  // threshold, in steps after the start of the step
    bool instant;
    f64 want;
  };
  const Case cases[] = {
      {"inside the step", 0.0, 0.25, false, 0.25},
      {"at the end of the step", 0.4, 1.0, false, 0.6},
      {"at the reached instant", 0.4, 0.4, false, 1.5},
      {"in a re-solution", 0.0, 0.25, true, 1.5},
      {"beyond the step", 0.0, 1.2, false, 1.5},
  };
  for (const Case& c : cases) {
    rules_case(1);
    g_run.DELT = DELT;
    g_run.TIME = 5 * DELT;
    g_run.InterpTime = (4 + c.reached) * DELT;
    g_solve.IORV(1, 1) = -8;
    g_branch.SwThreshold(1, 1) = (4 + c.T_in_steps) * DELT;
    interpol(c.reached, c.instant);
    EXPECT_NEAR(g_solve.SwFraction(1, 1), c.want, 1e-9) << c.what;
  }
}

TEST(Interpol, GroupOfSwitchingsAndNoSwitching) {
  rules_case(0);
  Fractions f = interpol();
  EXPECT_EQ(f.step, 1.5);
  EXPECT_EQ(f.next, 1.5);

  // Timed fractions 0.2, 0.20005 and 0.3: the group ends at 0.20005.
  rules_case(4);
  const f64 at[] = {0.3, 0.20005, 0.2};
  for (int32 br = 1; br <= 3; ++br) {
    g_solve.IORV(br, 1) = 8;
    g_branch.SwThreshold(br, 1) = (4 + at[br - 1]) * g_run.DELT;
  }
  // A disabled branch is not tested and keeps its fraction.
  g_solve.IORV(4, 1) = 8;
  g_branch.SwThreshold(4, 1) = (4 + 0.1) * g_run.DELT;
  g_taps.SwEnable(4) = kFalse;
  g_solve.SwFraction(4, 1) = 0.7;
  f = interpol();
  EXPECT_NEAR(f.step, 0.2, 1e-9);
  EXPECT_NEAR(f.next, 0.20005, 1e-9);
  EXPECT_EQ(g_solve.SwFraction(4, 1), 0.7);

  // A single crossing at the very end of the sub-step.
  rules_case(1);
  g_solve.IORV(1, 1) = 13;
  g_branch.SwThreshold(1, 1) = 1.0;
  g_branch.CBR(1, 1) = 0.0;
  g_solvec.SolVoltage(1) = 1.0 + 1e-9;
  f = interpol();
  EXPECT_NEAR(f.step, 1.0, 1e-8);
  EXPECT_NEAR(f.next, 1.0, 1e-8);
}

// Many enabled switches: the group is found among them whether the scan's
// note of the enabled ones holds them all (up to 64) or the second pass goes
// over the whole list. The group's two switches come last; a disabled
// switch between them keeps a fraction inside the group's band, which the
// second pass must pass over.
TEST(Interpol, GroupFoundAmongManyEnabledSwitches) {
  for (int32 enabled : {3, 64, 65, 80}) {
    const int32 count = enabled + 1;
    net_allocate(3, 1, count + 2);
    for (int32 i = 0; i < count; ++i) add_branch(1, 1, 0, true);
    g_run.ReadDataPass = false;
    g_run.StepCount = 5;
    g_run.TIME = 5 * g_run.DELT;
    g_run.InterpTime = 4 * g_run.DELT;
    for (int32 br = 1; br <= count; ++br) {
      g_branch.GEQ(br, 1) = 1.0;
      g_taps.SwEnable(br) = kTrue;
      g_solve.IORV(br, 1) = 8;
      g_branch.SwThreshold(br, 1) = (4 + 0.9) * g_run.DELT;
    }
    const int32 off = count - 1;  // the disabled one, between the group's two
    g_branch.SwThreshold(off - 1, 1) = (4 + 0.2) * g_run.DELT;
    g_branch.SwThreshold(count, 1) = (4 + 0.20005) * g_run.DELT;
    g_taps.SwEnable(off) = kFalse;
    g_solve.SwFraction(off, 1) = 0.20008;
    const Fractions f = interpol();
    EXPECT_NEAR(f.step, 0.2, 1e-9) << enabled;
    EXPECT_NEAR(f.next, 0.20005, 1e-9) << enabled;
    EXPECT_NEAR(g_solve.SwFraction(1, 1), 0.9, 1e-9) << enabled;
    EXPECT_EQ(g_solve.SwFraction(off, 1), 0.20008) << enabled;
  }
}

TEST(Interpol, IdealSwitchesTakeTheirCurrentsFromTheNodeSums) {
  // Two closed ideal switches to ground, at nodes 1 and 2, carry the
  // injections there: 2 A and -3 A. Their own GEQ (0) knows nothing of it.
  rules_case(2);
  g_nodes.IdealSubsystem(1) = kTrue;
  g_branch.IEF(2, 1) = 2;
  g_nodes.BusCount(1) = 2;
  for (int32 br = 1; br <= 2; ++br) {
    g_branch.IDEALBR(br, 1) = kTrue;
    g_branch.GEQ(br, 1) = 0.0;
  }
  g_nodes.RhsCurrent(1) = 2.0;
  g_nodes.RhsCurrent(2) = -3.0;
  g_solve.IORV(1, 1) = 13;
  g_branch.SwThreshold(1, 1) = 1.0;
  g_solve.IORV(2, 1) = -13;
  g_branch.SwThreshold(2, 1) = -1.0;
  const Fractions f = interpol();
  EXPECT_NEAR(g_solve.SwFraction(1, 1), 0.5, 1e-12);
  EXPECT_NEAR(g_solve.SwFraction(2, 1), 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(f.step, 1.0 / 3.0, 1e-12);
  EXPECT_EQ(g_branch.CBR(1, 1), 0.0) << "the old currents are left alone";
}

TEST(Interpol, CrossingFraction) {
  EXPECT_EQ(CROSS_FRAC(1, 3, 2), 0.5);
  EXPECT_EQ(CROSS_FRAC(1, 1, 2), 1.0);
  EXPECT_EQ(CROSS_FRAC(1, 3, 5), 1.0);
  EXPECT_EQ(CROSS_FRAC(1, 3, -5), 0.0);
}

// ---- surge arrester (type 5)

namespace {

// Three segments with breakpoints 0, 1, 2 (and 1e9 above); the record at
// STOR(p + 1) with p = 10.
void arrester_case() {
  rules_case(1);
  g_solve.IORV(1, 1) = 5;
  g_branch.SwGOff(1, 1) = 10.0;  // p
  g_branch.SwEOff(1, 1) = 3.0;   // m
  const int32 b = 10 + 2 * 3;
  g_nodes.STOR(11) = 1e-6;  // conductances of segments 0, 1, 2
  g_nodes.STOR(12) = 0.5;
  g_nodes.STOR(13) = 2.0;
  g_nodes.STOR(14) = 0.0;  // source magnitudes
  g_nodes.STOR(15) = 0.4;
  g_nodes.STOR(16) = 1.5;
  g_nodes.STOR(b + 1) = 0.0;
  g_nodes.STOR(b + 2) = 1.0;
  g_nodes.STOR(b + 3) = 2.0;
  g_nodes.STOR(b + 4) = 1e9;
}

}  // namespace

TEST(Interpol, ArresterSegments) {
  struct Case {
    const char* what;
    f64 q, vold, vnew;
    f64 want, dir;
  };
  const Case cases[] = {
      {"segment 0 into segment 2 crosses the edge of 0", 0, 0.5, 2.5, 0.25, 1},
      {"new voltage on the bound", 0, 0.5, 1.0, 1.5, 0},
      {"negative side", 0, -0.5, -1.5, 0.5, -1},
      {"back down from segment 1", 1, 1.5, 0.5, 0.5, -1},
      {"no change of segment", 1, 1.2, 1.8, 1.5, 0},
  };
  for (const Case& c : cases) {
    arrester_case();
    g_branch.SwThreshold(1, 1) = c.q;
    g_nodes.NodeVoltage(1, 1) = c.vold;
    g_solvec.SolVoltage(1) = c.vnew;
    interpol();
    EXPECT_NEAR(g_solve.SwFraction(1, 1), c.want, 1e-12) << c.what;
    EXPECT_EQ(g_branch.SwEOn(1, 1), c.dir) << c.what;
  }
}

// ---- piecewise inductance (type 15)

namespace {

// Three segments with current breakpoints 0, 1, 2, 3; the record at RTCI(1),
// the table at RTCF(10); partner branch 2 (no current of its own).
void piecewise_case(int32 s, int32 lastdir, f64 last_change) {
  rules_case(2);
  g_taps.SwEnable(2) = kFalse;
  g_branch.GEQ(2, 1) = 0.0;
  g_solve.IORV(1, 1) = 15;
  g_branch.THISBR(1, 1) = -1;
  g_stor.RTCI(1) = 10;  // r0
  g_stor.RTCI(2) = 3;   // n
  g_stor.RTCI(3) = s;
  g_stor.RTCI(4) = lastdir;
  g_stor.RTCI(5) = 2;  // partner
  for (int32 j = 0; j <= 3; ++j) g_stor.RTCF(10 + j) = j;
  g_stor.RTCF(15) = 2e-3;  // inductance of segment 1
  g_stor.RTCF(16) = 1e-3;  // inductance of segment 2
  g_stor.RTCF(20) = last_change;
}

}  // namespace

TEST(Interpol, PiecewiseInductanceSegments) {
  // From segment 0 the summed current rises through 1.
  piecewise_case(0, 0, -10.0);
  g_branch.CBR(1, 1) = 0.5;
  g_solvec.SolVoltage(1) = 1.5;
  interpol();
  EXPECT_NEAR(g_solve.SwFraction(1, 1), 0.5, 1e-12);
  EXPECT_EQ(g_stor.RTCI(4), 1);

  // The partner's current counts: 0.25 + 0.25 old, 0.75 + 0.75 new.
  piecewise_case(0, 0, -10.0);
  g_branch.GEQ(2, 1) = 1.0;
  g_branch.CBR(1, 1) = 0.25;
  g_branch.CBR(2, 1) = 0.25;
  g_solvec.SolVoltage(1) = 0.75;
  interpol();
  EXPECT_NEAR(g_solve.SwFraction(1, 1), 0.5, 1e-12);

  // In the top segment with a rising current: no change.
  piecewise_case(2, 1, -10.0);
  g_branch.CBR(1, 1) = 2.5;
  g_solvec.SolVoltage(1) = 3.5;
  interpol();
  EXPECT_EQ(g_solve.SwFraction(1, 1), 1.5);
  EXPECT_EQ(g_stor.RTCI(4), 0);

  // A change back down right at the reached instant, less than a thousandth
  // of a step after an upward change: held.
  piecewise_case(1, 1, 5.0 - 0.0005);
  g_branch.CBR(1, 1) = 1.0;
  g_solvec.SolVoltage(1) = 0.5;
  interpol();
  EXPECT_EQ(g_solve.SwFraction(1, 1), 1.5);
  EXPECT_EQ(g_stor.RTCI(4), 0);
  // The same long after the last change goes ahead at once.
  piecewise_case(1, 1, 3.0);
  g_branch.CBR(1, 1) = 1.0;
  g_solvec.SolVoltage(1) = 0.5;
  interpol();
  EXPECT_EQ(g_solve.SwFraction(1, 1), 0.0001);
  EXPECT_EQ(g_stor.RTCI(4), -1);
}

// ---- switchings at the reached instant

TEST(Switchbr, DueBranchesSwitchTogetherOthersWait) {
  net_allocate(9, 1, 4);
  const int32 a = add_branch(1, 7, 5, true);
  const int32 b = add_branch(1, 0, 3, true);
  const int32 c = add_branch(1, 2, 9, true);
  for (int32 br : {a, b, c}) {
    SWBR_INIT(1, br, 1.0, 1e6, 0.0, 0.0, "SW");
    g_taps.SwEnable(br) = kTrue;
    g_solve.IORV(br, 1) = 13;
  }
  g_nodes.MXINV(1) = 10;
  g_solve.SwFraction(a, 1) = 0.4;
  g_solve.SwFraction(b, 1) = 0.4;
  g_solve.SwFraction(c, 1) = 0.4 + 1e-9;
  SWITCHBR(1, 0.4);
  EXPECT_FALSE(is_true(g_branch.OPENBR(a, 1)));
  EXPECT_FALSE(is_true(g_branch.OPENBR(b, 1)));
  EXPECT_EQ(g_branch.GEQ(a, 1), 1.0);
  EXPECT_EQ(g_solve.IORV(a, 1), 6);
  EXPECT_EQ(g_branch.SwThreshold(a, 1), 0.0);
  EXPECT_EQ(g_nodes.MXINV(1), 3);
  EXPECT_TRUE(is_true(g_branch.OPENBR(c, 1)));
  EXPECT_EQ(g_solve.SwFraction(c, 1), 1.5);
  EXPECT_EQ(g_solve.IORV(c, 1), 13);
  EXPECT_EQ(g_solve.SwFraction(a, 1), 0.4) << "a branch that is due keeps its fraction";

  // No switched branches: nothing at all.
  g_branch.SwitchCount(1) = 0;
  g_nodes.MXINV(1) = 10;
  SWITCHBR(1, 1.0);
  EXPECT_EQ(g_nodes.MXINV(1), 10);
}

TEST(Switchbr, IdealOnStateAndBackOff) {
  net_allocate(3, 1, 2);
  const int32 br = add_branch(1, 1, 2, true);
  SWBR_INIT(1, br, 0.0, 1e6, 0.0, 2.0, "SW");
  g_taps.SwEnable(br) = kTrue;
  g_solve.IORV(br, 1) = 3;
  g_solve.SwFraction(br, 1) = 0.2;
  SWITCHBR(1, 0.2);
  EXPECT_TRUE(is_true(g_branch.IDEALBR(br, 1)));
  EXPECT_EQ(g_branch.GEQ(br, 1), 0.0);
  EXPECT_FALSE(is_true(g_branch.SOURCE(br, 1)));
  g_solve.SwFraction(br, 1) = 0.3;
  SWITCHBR(1, 0.3);
  EXPECT_FALSE(is_true(g_branch.IDEALBR(br, 1)));
  EXPECT_TRUE(is_true(g_branch.OPENBR(br, 1)));
  EXPECT_EQ(g_branch.EBR(br, 1), -2.0);
  EXPECT_EQ(g_branch.EBRD(br, 1), -2.0);
  EXPECT_TRUE(is_true(g_branch.SOURCE(br, 1)));
}

namespace {

// One arrester change with direction dir at the reached instant.
void arrester_change(int32 dir) {
  g_branch.SwEOn(1, 1) = dir;
  g_solve.SwFraction(1, 1) = 0.5;
  g_taps.SwEnable(1) = kTrue;
  SWITCHBR(1, 0.5);
}

}  // namespace

TEST(Switchbr, ArresterCounterMessagesAndLimit) {
  arrester_case();
  g_taps.SwStepCount(1) = 0;
  g_run.InterpTime = 0.25;
  g_nodes.NodeVoltage(1, 1) = 0.0;  // branch voltage exactly 0 at the instant
  ConsoleCapture cap;
  const int32 want[] = {-1, 2, -3, 4, -5};
  for (int32 i = 0; i < 5; ++i) {
    arrester_change(i % 2 == 0 ? -1 : 1);
    EXPECT_EQ(g_taps.SwStepCount(1), want[i]) << i;
  }
  EXPECT_EQ(cap.text.find("Arrester in branch 1 of subsystem "), cap.text.rfind("Arrester in branch 1 of subsystem "))
      << "one warning, at the fifth change";
  // The time in the G23.16 form, trailing blanks removed (the leading one stays).
  EXPECT_NE(cap.text.find("1 had excessive switching in one time step "), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("at time  0.2500000000000000"), std::string::npos) << cap.text;
  // After the fifth change (down) the arrester sits in segment -1.
  EXPECT_EQ(g_branch.SwThreshold(1, 1), -1.0);
  EXPECT_EQ(g_branch.SwGOn(1, 1), 0.5);
  EXPECT_EQ(g_branch.GEQ(1, 1), 0.5);
  EXPECT_EQ(g_branch.SwEOn(1, 1), -0.4) << "voltage 0 takes the negated magnitude";
  EXPECT_EQ(g_branch.EBR(1, 1), -0.4);
  EXPECT_EQ(g_solve.IORV(1, 1), 5);
  EXPECT_FALSE(is_true(g_branch.OPENBR(1, 1)));
  for (int32 i = 5; i < 10; ++i) arrester_change(i % 2 == 0 ? -1 : 1);
  EXPECT_EQ(g_taps.SwStepCount(1), 10);
  EXPECT_FALSE(is_true(g_taps.SwEnable(1)));
  EXPECT_NE(cap.text.find("1 reached maximum number of switching in one time step "), std::string::npos) << cap.text;
  EXPECT_EQ(g_branch.SwThreshold(1, 1), 0.0) << "the tenth change is still applied";

  // Two changes in the same direction: -1, then 0.
  arrester_case();
  g_taps.SwStepCount(1) = 0;
  arrester_change(1);
  EXPECT_EQ(g_taps.SwStepCount(1), 0);
  arrester_change(-1);
  arrester_change(-1);
  EXPECT_EQ(g_taps.SwStepCount(1), 0);
}

namespace {

// A power-electronic switch of the given device kind (10 diode) on branch 1,
// its record at STORI(20), real block at STORF(30), state block at STOR(40).
void electronic_case(int32 kind) {
  net_allocate(3, 1, 2);
  add_branch(1, 1, 2, true);
  SWBR_INIT(1, 1, 0.01, 1e6, 0.0, 0.0, "PESW");
  g_branch.THISBR(1, 1) = 20;
  g_stor.STORI(20) = kind;
  g_stor.STORI(22) = 30;
  g_stor.STORI(27) = 40;
  g_stor.STORF(31) = 0.05;  // turn-off current
  g_stor.STORF(32) = 0.7;   // turn-on voltage
  g_taps.SwStepCount(1) = 10;
  g_run.InterpTime = 1.5e-3;
}

void electronic_switch(f64 F) {
  g_taps.SwEnable(1) = kTrue;
  g_solve.SwFraction(1, 1) = F;
  SWITCHBR(1, F);
}

}  // namespace

TEST(Switchbr, ElectronicSwitchStatesAndTenthSwitching) {
  for (const int32 kind : {10, 11}) {
    electronic_case(kind);
    electronic_switch(0.3);  // OFF -> ON
    EXPECT_FALSE(is_true(g_branch.OPENBR(1, 1)));
    EXPECT_EQ(g_solve.IORV(1, 1), -13);
    EXPECT_EQ(g_branch.SwThreshold(1, 1), 0.05);
    EXPECT_EQ(g_nodes.STOR(50), 1.5e-3);
    electronic_switch(0.6);  // ON -> OFF
    EXPECT_TRUE(is_true(g_branch.OPENBR(1, 1)));
    EXPECT_EQ(g_solve.IORV(1, 1), kind == 10 ? 3 : 6) << kind;
    EXPECT_EQ(g_branch.SwThreshold(1, 1), 0.7);
    EXPECT_EQ(g_nodes.STOR(51), 1.5e-3);
    EXPECT_EQ(g_branch.GEQ(1, 1), 1e-6);
  }
  electronic_case(12);
  ConsoleCapture cap;
  for (int32 i = 1; i <= 9; ++i) electronic_switch(0.5);
  EXPECT_TRUE(cap.text.empty()) << cap.text;
  EXPECT_FALSE(is_true(g_branch.OPENBR(1, 1)));
  electronic_switch(0.5);
  EXPECT_TRUE(is_true(g_branch.OPENBR(1, 1))) << "the tenth switching is applied";
  EXPECT_FALSE(is_true(g_taps.SwEnable(1)));
  EXPECT_NE(cap.text.find("Power Electronic Switch in branch 1 of subsystem "), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("1 reached maximum number of switching in one time step."), std::string::npos);
  // Disabled for the rest of the step: a later call resets its fraction only.
  g_solve.SwFraction(1, 1) = 0.7;
  SWITCHBR(1, 0.8);
  EXPECT_EQ(g_solve.SwFraction(1, 1), 1.5);
  EXPECT_TRUE(is_true(g_branch.OPENBR(1, 1)));
}

TEST(Switchbr, PiecewiseInductanceSegmentChange) {
  piecewise_case(0, 1, -10.0);
  g_branch.GEQ(2, 1) = 0.004;
  g_branch.IEF(1, 1) = 2;
  g_nodes.MXINV(1) = 4;
  g_taps.SwStepCount(1) = 0;
  g_taps.SwEnable(1) = kTrue;
  g_solve.SwFraction(1, 1) = 0.25;
  SWITCHBR(1, 0.25);
  EXPECT_EQ(g_stor.RTCI(3), 1);
  EXPECT_NEAR(g_branch.GEQ(1, 1), g_run.DELT / 2 / 2e-3 - 0.004, 1e-15);
  EXPECT_EQ(g_stor.RTCF(20), 5.25);
  EXPECT_EQ(g_nodes.MXINV(1), 2);
  // Back to segment 0: GEQ 0, the partner left alone.
  g_stor.RTCI(4) = -1;
  g_solve.SwFraction(1, 1) = 0.5;
  SWITCHBR(1, 0.5);
  EXPECT_EQ(g_stor.RTCI(3), 0);
  EXPECT_EQ(g_branch.GEQ(1, 1), 0.0);
  EXPECT_EQ(g_branch.GEQ(2, 1), 0.004);
  EXPECT_EQ(g_taps.SwStepCount(1), -1);
  // Ten reversals stop it silently.
  ConsoleCapture cap;
  for (int32 i = 0; i < 9; ++i) {
    g_stor.RTCI(4) = i % 2 == 0 ? 1 : -1;
    g_solve.SwFraction(1, 1) = 0.5;
    SWITCHBR(1, 0.5);
  }
  EXPECT_EQ(g_taps.SwStepCount(1), 10);
  EXPECT_FALSE(is_true(g_taps.SwEnable(1)));
  EXPECT_TRUE(cap.text.empty());
}

}  // namespace korva::test
