// Power-electronic switch: half-wave rectifier and phase-controlled
// thyristor on the solver, and the arming of the switching tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../network/net_fixture.hpp"
#include "../storage/move_elsewhere.hpp"
#include "components/branch_setup.hpp"
#include "components/peswitch.hpp"

namespace korva::test {
namespace {

constexpr f64 kW = 2 * 3.141592653589793 * 50;
constexpr f64 E = 10.0, Rsrc = 1.0, Rload = 9.0, Ron = 0.01, Roff = 1e6;

// Source E sin(wt) behind Rsrc into node 1, the switch from node 1 to node 2,
// Rload from node 2 to ground. gate(t) gives the gate signal.
struct Rectifier {
  int32 bs = 0, bsw = 0, bl = 0;
  int32 type = kPeswDiode;
  f64 amplitude = E;  // of the source
  int32 changes = 0;  // switchings of the switch seen between steps
  int32 move_at = -1;  // step before which the switch's arrays move elsewhere
  void build(bool interp) {
    net_allocate(4, 1, 6);
    g_nodes.STOR.allocate_cleared(200);
    g_solve.SsInterpolate(1) = to_logical(interp);
    bs = add_branch(1, 0, 1);
    BR_RLC_SET(bs, 1, true, false, false, Rsrc, 0, 0);
    g_branch.SOURCE(bs, 1) = kTrue;
    bsw = add_branch(1, 1, 2, true);
    bl = add_branch(1, 2, 0);
    BR_RLC_SET(bl, 1, true, false, false, Rload, 0, 0);
  }
  // Every array the switch reads or writes, in the middle of a run.
  static void move_arrays() {
    move_elsewhere(g_nodes.STOR);
    move_elsewhere(g_nodes.NodeVoltage);
    move_elsewhere(g_stor.STORI);
    move_elsewhere(g_stor.STORL);
    move_elsewhere(g_stor.STORF);
    move_elsewhere(g_solve.IORV);
    move_elsewhere(g_solve.SwFraction);
    move_elsewhere(g_solve.SsInterpolate);
    move_elsewhere(g_branch.CBR);
    move_elsewhere(g_branch.OPENBR);
    move_elsewhere(g_branch.GEQ);
    move_elsewhere(g_branch.SwThreshold);
    move_elsewhere(g_branch.SwGOn);
    move_elsewhere(g_branch.SwGOff);
  }
  template <class Gate>
  std::vector<f64> run(int32 steps, Gate gate, f64 fire_at = -1.0) {
    std::vector<f64> cur;
    for (int32 k = 0; k < steps; ++k) {
      if (k == move_at) move_arrays();
      g_run.StepCount = k;
      g_run.TIME = k * g_run.DELT;
      g_run.ReadDataPass = g_run.FirstStep = k == 0;
      g_ptrs = StoragePointers{};
      g_branch.EBR(bs, 1) = amplitude * std::sin(kW * g_run.TIME);
      const bool was_open = is_true(g_branch.OPENBR(bsw, 1));
      if (k == 0) g_branch.EBRD(bs, 1) = g_branch.EBR(bs, 1);
      // The gate rose fire_at seconds into the run: its delay in this step.
      const f64 delay = g_run.TIME - fire_at;
      PESWITCH(1, bsw, Ron, Roff, gate(g_run.TIME), delay > 0.0 && delay <= g_run.DELT ? delay : 0.0, type, 0, 1e6,
               1e6, 0.0, 0.0);
      if (k == 0) start_solution(false);
      FINISHUP();
      if (k > 0 && is_true(g_branch.OPENBR(bsw, 1)) != was_open) ++changes;
      cur.push_back(g_branch.CBR(bl, 1));
    }
    return cur;
  }
};

// Without interpolation the diode switches at step boundaries from the
// voltage and current of the last solution: it conducts in the positive half
// waves (current E sin / (Rsrc + Ron + Rload)) and blocks in the negative ones.
TEST(PeSwitch, HalfWaveRectifierWithoutInterpolation) {
  Rectifier r;
  r.build(false);
  const int32 steps = 800;  // two periods of 20 ms at 50 us
  const auto cur = r.run(steps, [](f64) { return 0; });
  const f64 h = g_run.DELT;
  int checked_on = 0, checked_off = 0;
  for (int32 k = 2; k < steps; ++k) {
    const f64 s_prev = std::sin(kW * (k - 1) * h), s_now = std::sin(kW * k * h);
    if (s_prev > 0.01 && s_now > 0.01) {
      EXPECT_NEAR(cur[k], E * s_now / (Rsrc + Ron + Rload), 1e-9) << k;
      ++checked_on;
    } else if (s_prev < -0.01 && s_now < -0.01) {
      EXPECT_NEAR(cur[k], E * s_now / (Rsrc + Roff + Rload), 1e-9) << k;
      ++checked_off;
    }
  }
  EXPECT_GT(checked_on, 300);
  EXPECT_GT(checked_off, 300);
  // With interpolation off no switching test is ever armed.
  EXPECT_EQ(g_solve.IORV(r.bsw, 1), 6);
}

// With interpolation the diode commutates at the interpolated instants of
// its voltage and current zeros (Vf = 0, IH = 0): on at the rising zero of
// the source, off at the falling one, both recorded by the switching code.
TEST(PeSwitch, HalfWaveRectifierCommutatesAtInterpolatedInstants) {
  Rectifier r;
  r.build(true);
  const auto cur = r.run(800, [](f64) { return 0; });  // up to 0.03995 s
  EXPECT_NEAR(g_nodes.STOR(pesw_slot::TurnOnTime), 0.02, 1e-3 * g_run.DELT);
  EXPECT_NEAR(g_nodes.STOR(pesw_slot::TurnOffTime), 0.03, 1e-3 * g_run.DELT);
  // Conducting current follows the closed form right up to the crossings.
  const f64 h = g_run.DELT;
  for (int32 k = 401; k < 600; ++k)
    EXPECT_NEAR(cur[k], E * std::sin(kW * k * h) / (Rsrc + Ron + Rload), 1e-6) << k;
  for (int32 k = 601; k < 800; ++k) EXPECT_NEAR(cur[k], 0.0, 1.5 * E / Roff) << k;
}

// The arrays of a switch moving to other blocks in the middle of a run (as
// a reallocation does) change nothing: the rectifier's currents and the
// switch's state block are those of a run where they stay, with and
// without interpolation.
TEST(PeSwitch, ArraysMovingInTheMiddleOfARunChangeNothing) {
  for (bool interp : {false, true}) {
    Rectifier kept;
    kept.build(interp);
    const auto ref = kept.run(800, [](f64) { return 0; });
    const std::vector<f64> ref_stor(g_nodes.STOR.data(), g_nodes.STOR.data() + 30);
    for (int32 at : {1, 2, 401, 599}) {
      Rectifier moved;
      moved.move_at = at;
      moved.build(interp);
      const auto cur = moved.run(800, [](f64) { return 0; });
      EXPECT_EQ(cur, ref) << "interpolation " << interp << ", moved before step " << at;
      EXPECT_EQ(std::vector<f64>(g_nodes.STOR.data(), g_nodes.STOR.data() + 30), ref_stor) << interp << " " << at;
      EXPECT_EQ(moved.changes, kept.changes);
    }
  }
}

// With interpolation a thyristor fired with a delay inside the step turns on
// at the firing instant itself.
TEST(PeSwitch, ThyristorFiredAtAngleInsideTheStep) {
  Rectifier r;
  r.type = kPeswThyristor;
  r.build(true);
  const f64 alpha = 0.0031234;  // not on a step boundary
  const auto cur = r.run(
      150, [&](f64 t) { return t >= alpha ? 1 : 0; }, alpha);
  EXPECT_NEAR(g_nodes.STOR(pesw_slot::TurnOnTime), alpha, 1e-12);
  const int32 k = static_cast<int32>(std::ceil(alpha / g_run.DELT));
  EXPECT_NEAR(cur[k - 1], 0.0, 1.5 * E / Roff);
  EXPECT_NEAR(cur[k], E * std::sin(kW * k * g_run.DELT) / (Rsrc + Ron + Rload), 1e-6);
}

// A thyristor fired at 60 degrees conducts from the first step at or after
// the firing angle until its current falls below the holding current.
TEST(PeSwitch, ThyristorFiredAtAngle) {
  Rectifier r;
  r.type = kPeswThyristor;
  r.build(false);
  const f64 alpha = 60.0 / 360.0 * 0.02;  // 60 degrees at 50 Hz
  const auto cur = r.run(400, [&](f64 t) { return std::fmod(t, 0.02) >= alpha && std::fmod(t, 0.02) < 0.01 ? 1 : 0; });
  const f64 h = g_run.DELT;
  const int32 kfire = static_cast<int32>(std::ceil(alpha / h - 1e-9));
  for (int32 k = 1; k < 390; ++k) {
    const f64 s = std::sin(kW * k * h);
    // At the step boundaries the current zero at k = 200 is seen one step
    // late: the switch opens after the step in which it first went negative.
    if (k < kfire || k > 201) {
      EXPECT_NEAR(cur[k], 0.0, 1.5 * E / Roff) << k;
    } else if (k <= 201) {
      EXPECT_NEAR(cur[k], E * s / (Rsrc + Ron + Rload), 1e-9) << k;
    }
  }
  EXPECT_GT(cur[kfire], 0.8 * E / (Rsrc + Ron + Rload));
}

// The arming with interpolation on, on a branch whose last solution is set
// by hand: v across the switch, i through it.
struct Armed {
  int32 b = 0;
  void build() {
    net_allocate(4, 1, 4);
    g_nodes.STOR.allocate_cleared(200);
    g_solve.SsInterpolate(1) = kTrue;
    b = add_branch(1, 1, 2, true);
    g_run.StepCount = 0;
    g_run.TIME = 0.0;
    g_run.ReadDataPass = g_run.FirstStep = true;
  }
  void call(int32 k, int32 type, int32 gate, f64 delay, f64 v, f64 i) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    g_ptrs = StoragePointers{};
    g_nodes.NodeVoltage(1, 1) = v;
    g_nodes.NodeVoltage(2, 1) = 0.0;
    g_branch.CBR(b, 1) = i;
    PESWITCH(1, b, 0.01, 1e5, gate, delay, type, 0, 5.0, 5.0, 0.7, 10.0);
  }
};

TEST(PeSwitch, DiodeArmsVoltageTestOffAndCurrentTestOn) {
  Armed a;
  a.build();
  a.call(0, kPeswDiode, 0, 0.0, 0.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_EQ(g_solve.IORV(a.b, 1), 3);
  EXPECT_DOUBLE_EQ(g_branch.SwThreshold(a.b, 1), 0.7);
  // Above Vf at the step boundary: closes with the holding-current test.
  a.call(1, kPeswDiode, 0, 0.0, 1.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_EQ(g_solve.IORV(a.b, 1), -13);
  EXPECT_DOUBLE_EQ(g_branch.SwThreshold(a.b, 1), 0.7 / 1e5);
  EXPECT_EQ(g_ptrs.NSTORI, 9);
  EXPECT_EQ(g_ptrs.NSTORL, 3);
  EXPECT_EQ(g_ptrs.NSTORF, 8);
  EXPECT_EQ(g_ptrs.NEXC, 25);
  EXPECT_EQ(g_branch.THISBR(a.b, 1), 1);
  EXPECT_EQ(g_stor.STORI(1), 10);
}

TEST(PeSwitch, ThyristorDelayedFiringIsTimedInsideTheStep) {
  Armed a;
  a.build();
  const f64 h = g_run.DELT;
  a.call(0, kPeswThyristor, 0, 0.0, 0.0, 0.0);
  a.call(1, kPeswThyristor, 1, 0.3 * h, 2.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_EQ(g_solve.IORV(a.b, 1), 8);
  EXPECT_DOUBLE_EQ(g_branch.SwThreshold(a.b, 1), g_run.TIME - 0.3 * h);
  // A delay of a whole step puts the firing instant at the start of the
  // coming interval, which the strict timed test would never take: the
  // switch closes at once and records that instant.
  a.call(2, kPeswThyristor, 1, h, 2.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_EQ(g_solve.IORV(a.b, 1), -13);
  EXPECT_DOUBLE_EQ(g_nodes.STOR(pesw_slot::TurnOnTime), g_run.TIME - h);
}

// With interpolation a voltage or current within the switching tests' band
// of the threshold leaves the switch as it is, at the start of a step as in
// the switching-instant search: a diode (Vf = 0, IH = 0) on a source whose
// swing stays inside the band never switches, though the sign of its voltage
// changes every half wave, while a swing beyond the band rectifies as any
// other. Taking such a sign at the step start for a switching switched the
// diode twice a period, each time with a new matrix and a chatter-removal
// half step of the whole subsystem.
TEST(PeSwitch, SwingWithinTheSwitchingBandNeverSwitchesTheDiode) {
  const struct {
    f64 amplitude;
    int32 changes;  // in two periods
  } table[] = {{0.5 * kSwitchBand, 0}, {1e3 * kSwitchBand, 4}, {E, 4}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.amplitude);
    Rectifier r;
    r.amplitude = t.amplitude;
    r.build(true);
    g_solve.SsRemoveChatter(1) = kTrue;
    g_solve.SsDetectChatter(1) = kTrue;
    const auto cur = r.run(801, [](f64) { return 0; });
    EXPECT_EQ(r.changes, t.changes);
    // Conducting in the second positive half wave as the closed form gives,
    // or blocking throughout.
    const f64 on = t.changes > 0 ? 1.0 / (Rsrc + Ron + Rload) : 1.0 / (Rsrc + Roff + Rload);
    for (int32 k = 405; k < 595; ++k)
      EXPECT_NEAR(cur[k], t.amplitude * std::sin(kW * k * g_run.DELT) * on, 1e-6 * t.amplitude) << k;
  }
}

// The step-start tests of a switch under interpolation by hand, against
// the threshold and the band (Vf = 0.7 kV, IH = Vf / Roff): the diode closes
// on a forward voltage beyond Vf by more than the band and opens (a safety
// turn-off) on a current below IH by more than the band; inside the band it
// keeps its state and its armed test. Without interpolation the tests are
// exact.
TEST(PeSwitch, StepStartTestsTakeTheSwitchingBandWithInterpolation) {
  constexpr f64 Vf = 0.7, IH = 0.7 / 1e5, b = kSwitchBand;
  const struct {
    bool interp, start_open;
    f64 v, i;
    bool open;
    int32 iorv;
  } table[] = {
      {true, true, Vf + 0.5 * b, 0.0, true, 3},          {true, true, Vf + 2.0 * b, 0.0, false, -13},
      {true, false, 0.0, IH - 0.5 * b, false, -13},      {true, false, 0.0, IH - 2.0 * b, true, 3},
      {false, true, Vf + 0.5 * b, 0.0, false, 6},        {false, false, 0.0, IH - 0.5 * b, true, 6},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(::testing::Message() << "interp " << t.interp << " open " << t.start_open << " v " << t.v
                                      << " i " << t.i);
    Armed a;
    a.build();
    g_solve.SsInterpolate(1) = to_logical(t.interp);
    int32 k = 0;
    a.call(k++, kPeswDiode, 0, 0.0, 0.0, 0.0);
    if (!t.start_open) a.call(k++, kPeswDiode, 0, 0.0, 1.0, 1.0);
    ASSERT_EQ(is_true(g_branch.OPENBR(a.b, 1)), t.start_open);
    a.call(k, kPeswDiode, 0, 0.0, t.v, t.i);
    EXPECT_EQ(is_true(g_branch.OPENBR(a.b, 1)), t.open);
    EXPECT_EQ(g_solve.IORV(a.b, 1), t.iorv);
  }
}

TEST(PeSwitch, GateHandlingByDeviceKind) {
  Armed a;
  a.build();
  a.call(0, 2, 0, 0.0, 0.0, 0.0);  // GTO
  a.call(1, 2, 0, 0.0, 2.0, 0.0);  // gate 0 is an off command: stays off
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_EQ(g_stor.STORI(7), -1);
  a.call(2, 2, 1, 0.0, 2.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.OPENBR(a.b, 1)));
  // A conducting GTO given an off command with its current above IH opens
  // at the step boundary without interpolation of the instant.
  a.call(3, 2, -1, 0.0, 0.02, 0.5);
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));
  // Blocking a diode makes it a gate-controlled device (the caller's type
  // becomes 2): off, and it stays off under gate 0 until an on command.
  Armed d;
  d.build();
  int32 type = kPeswDiode;
  d.call(0, type, 0, 0.0, 0.0, 0.0);
  g_run.StepCount = 1, g_run.TIME = g_run.DELT, g_run.ReadDataPass = g_run.FirstStep = false;
  g_ptrs = StoragePointers{};
  g_nodes.NodeVoltage(1, 1) = 2.0;
  PESWITCH(1, d.b, 0.01, 1e5, 2, 0.0, type, 0, 5.0, 5.0, 0.7, 10.0);
  EXPECT_EQ(type, 2);
  EXPECT_TRUE(is_true(g_branch.OPENBR(d.b, 1)));
  d.call(2, type, 0, 0.0, 2.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(d.b, 1)));
  d.call(3, type, 1, 0.0, 2.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.OPENBR(d.b, 1)));
  // A type of 1 or more is left as it is by a block.
  int32 thyristor = kPeswThyristor;
  g_ptrs = StoragePointers{};
  PESWITCH(1, d.b, 0.01, 1e5, 2, 0.0, thyristor, 0, 5.0, 5.0, 0.7, 10.0);
  EXPECT_EQ(thyristor, kPeswThyristor);
}

TEST(PeSwitch, BreakdownFailedRecoveryAndSafetyTurnOff) {
  ConsoleCapture cap;
  Armed a;
  a.build();
  a.call(0, kPeswThyristor, 0, 0.0, 0.0, 0.0);
  a.call(1, kPeswThyristor, 1, 0.0, 2.0, 0.0);  // fired at the boundary
  EXPECT_FALSE(is_true(g_branch.OPENBR(a.b, 1)));
  // Conducting below IH under interpolation: safety turn-off, reported.
  a.call(2, kPeswThyristor, 0, 0.0, 0.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));
  EXPECT_NE(cap.text.find("Thyristor Safety turn off in branch 1"), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("Thyristor   Safety off: SS#  1   Br#    1"), std::string::npos) << cap.text;
  // Forward voltage back within tq (10 us) of the turn-off: failed recovery.
  a.call(3, kPeswThyristor, 0, 0.0, 2.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.OPENBR(a.b, 1)));  // 100 us after the turn-off: recovered
  Armed b;
  b.build();
  b.call(0, kPeswThyristor, 0, 0.0, 0.0, 0.0);
  b.call(1, kPeswThyristor, 0, 0.0, -6.0, 0.0);  // below -Vbr
  EXPECT_FALSE(is_true(g_branch.OPENBR(b.b, 1)));
  EXPECT_DOUBLE_EQ(g_nodes.STOR(pesw_slot::Broken), 1.0);
  EXPECT_NE(cap.text.find("Reverse break down of PESwitch in "), std::string::npos);
  EXPECT_NE(cap.text.find("branch 1 of subsystem 1"), std::string::npos);
  const int32 iorv = g_solve.IORV(b.b, 1);
  b.call(2, kPeswThyristor, -1, 0.0, 2.0, 1.0);  // broken down: only bookkeeping
  EXPECT_FALSE(is_true(g_branch.OPENBR(b.b, 1)));
  EXPECT_EQ(g_solve.IORV(b.b, 1), iorv);
  EXPECT_EQ(g_ptrs.NEXC, 25);
}

TEST(PeSwitch, RunTimeConfiguredFormReadsItsRecord) {
  Armed a;
  a.build();
  g_stor.RTCL.allocate_cleared(10);
  g_ptrs = StoragePointers{};
  PESW_RTC(kPeswDiode, 0, 0.01, 1e5, 5.0, 5.0, 0.7, 10.0);
  EXPECT_EQ(g_ptrs.NRTCF, 7);
  g_ptrs = StoragePointers{};
  g_nodes.NodeVoltage(1, 1) = 0.0;
  PESWITCH(1, a.b, 0, 0.0);
  EXPECT_EQ(g_ptrs.NRTCF, 7);
  EXPECT_EQ(g_ptrs.NRTCI, 2);
  EXPECT_EQ(g_ptrs.NRTCL, 2);
  EXPECT_DOUBLE_EQ(g_stor.STORF(2), 0.7 / 1e5);
  EXPECT_EQ(PESW_TYPE(1), "Thyristor   ");
  EXPECT_EQ(PESW_TYPE(9), "PESwitch:   ");
}

}  // namespace
}  // namespace korva::test
