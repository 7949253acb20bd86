// The small functions through which the case's modules act on controller
// outputs and signals, driven by tables.
#include <gtest/gtest.h>

#include <limits>

#include "case/modules.hpp"

namespace korva {
namespace {

// The value is rounded to the nearest integer and the bridge is blocked when that integer is 0.
// The pair 0.49999 and 0.5 pins the edge: rounding half to even would turn 0.5 into 0 and block
// it. The sign plays no part, so -3.0 enables like 1.0.
TEST(AvgBridgeLogic, PulseEnableRoundsHalfAwayFromZero) {
  const struct {
    double e;
    int blocked;
  } table[] = {{0.0, 1}, {0.4, 1}, {-0.4, 1}, {0.49999, 1}, {0.5, 0}, {-0.5, 0}, {1.0, 0}, {-3.0, 0}};
  for (const auto& t : table) EXPECT_EQ(avg_bridge_blocked(t.e), t.blocked) << t.e;
}

// Direction 1 holds only while c is strictly above the previous value, direction 0 only while it
// is strictly below; an equal value already counts as a turn and flips the direction. From -1, the
// fall from 0.1 to 0.0 leaves the direction open, while a rise of just 4e-11 from -1.0 turns it to
// 1.
TEST(QTxxxxLogic, TurningPoints) {
  const struct {
    int32 direction;
    double c, previous;
    bool turning;
    int32 next;
  } table[] = {
      {1, 0.5, 0.4, false, 1},   {1, 0.4, 0.5, true, 0},    {1, 0.5, 0.5, true, 0},
      {0, -0.5, -0.4, false, 0}, {0, -0.4, -0.5, true, 1},  {0, -0.5, -0.5, true, 1},
      {-1, 0.0, 0.1, false, -1}, {-1, -1.0 + 4e-11, -1.0, true, 1},
  };
  for (const auto& t : table) {
    const QtxTurn r = qtx_turning_point(t.direction, t.c, t.previous);
    EXPECT_EQ(r.turning, t.turning) << t.direction << " " << t.c << " " << t.previous;
    EXPECT_EQ(r.direction, t.next) << t.direction << " " << t.c << " " << t.previous;
  }
}

// The groups do not follow ranges or a single bit of the code: 768 gives 0 and 770 gives 3, but
// 1280 gives 3 and 1282 gives 0. A new code therefore needs its own row.
TEST(QTxxxxLogic, ModelCodeGroups) {
  const struct {
    int32 code;
    int32 group;
  } table[] = {
      {16641, 1}, {16643, 1}, {82177, 1}, {82179, 1}, {4, 1},   {6, 3},     {770, 3},  {768, 0},
      {1282, 0},  {1280, 3},  {256, 0},   {258, 0},   {66304, 0}, {17409, 2}, {83715, 2}, {0, 3},
  };
  for (const auto& t : table) EXPECT_EQ(qtx_model_group(t.code).group, t.group) << t.code;
  const QtxModelGroup g1 = qtx_model_group(16641), g3 = qtx_model_group(770);
  EXPECT_EQ(g1.C_ac, 266.0);
  EXPECT_EQ(g1.L, 6.4e-05);
  EXPECT_EQ(g1.C_dc, 17820.0);
  EXPECT_EQ(g1.K, 3.0);
  EXPECT_EQ(g3.High, 4998.0);
  EXPECT_EQ(g3.Low, 3999.0);
  EXPECT_EQ(qtx_model_group(17409).K, 2.0);
  EXPECT_EQ(qtx_model_group(256).C_dc, 22808.0);
}

TEST(QTxxxxLogic, CurrentSupervision) {
  // Group 1 has K = 3, so 3000 and 2500 become 9000 and 7500. Group 3 ignores the same two inputs
  // and returns its own High and Low.
  const QtxModelGroup g1 = qtx_model_group(16641), g3 = qtx_model_group(770);
  // K > 0: the controller's values times K; K = 0: the fixed values.
  const QtxThresholds t1 = qtx_thresholds(g1, 3000.0, 2500.0);
  EXPECT_EQ(t1.high, 9000.0);
  EXPECT_EQ(t1.low, 7500.0);
  const QtxThresholds t3 = qtx_thresholds(g3, 3000.0, 2500.0);
  EXPECT_EQ(t3.high, 4998.0);
  EXPECT_EQ(t3.low, 3999.0);
  // With K > 0, controller outputs of 0 give thresholds of 0 and 0, so a measured 0.0 reaches both
  // at once; the first row below covers this.
  const QtxThresholds zero = qtx_thresholds(g1, 0.0, 0.0);
  const struct {
    double m;
    QtxThresholds t;
    // The pairs are latch, then ok. Between the thresholds the state before decides the result,
    // which is why 4500.0 appears with both histories. No row clears a latch that was set.
    QtxSupervision before, after;
  } table[] = {
      {0.0, zero, {0, 0}, {1, 1}},        // both tests hold: the low test decides
      {4998.0, t3, {0, 1}, {1, 0}},       // at high: latch, not OK
      {4500.0, t3, {1, 0}, {1, 0}},       // between: both kept
      {4500.0, t3, {0, 1}, {0, 1}},
      {3999.0, t3, {1, 0}, {1, 1}},       // at low: OK again, the latch kept
      {100.0, t3, {0, 0}, {0, 1}},
  };
  for (const auto& c : table) {
    const QtxSupervision s = qtx_supervise(c.m, c.t, c.before);
    EXPECT_EQ(s.latch, c.after.latch) << c.m;
    EXPECT_EQ(s.ok, c.after.ok) << c.m;
  }
}

// There is no tolerance near 1: 0.9999999999999999 still gives 0. Converting NaN or an infinity to
// an integer type is undefined in C++, so the truncation has to stay in floating point for the
// last three rows to hold.
TEST(QTxxxxLogic, BreakerStatesTruncateTowardZero) {
  const struct {
    double v;
    int32 state;
  } table[] = {{0.0, 0},
               {0.9, 0},
               {-0.9, 0},
               {0.9999999999999999, 0},
               {-0.9999999999999999, 0},
               {1.0, 1},
               {-1.0, 1},
               {-1.5, 1},
               {2.7, 1},
               {65535.0, 1},
               // Not a number truncates to itself, which is not 0.
               {std::numeric_limits<double>::quiet_NaN(), 1},
               {std::numeric_limits<double>::infinity(), 1},
               {-std::numeric_limits<double>::infinity(), 1}};
  for (const auto& t : table) EXPECT_EQ(qtx_breaker_state(t.v), t.state) << t.v;
}

// The module's selector constants as its dynamics-begin entry writes them.
constexpr int32 kMardoSelectors[15] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 0};

TEST(MardoLogic, SetPointsFromTheHeldOutputs) {
  // Worked for the open gate: 900 / 45000 = 0.02, -60000 / 30000 = -2 limited to -1, 4200 / 21000
  // = 0.2, 600 / 12000 = 0.05. Y[6] = 12.5 is divided by 100 and gives A4[3] = 0.125.
  double Y[50] = {900.0, -60000.0, 4200.0, 600.0, 50.0, 70.0, 12.5, 3.0, 0.0, 9.0, 10.0, 11.0};
  const MardoSubstitutes s{50.0, 21521, 45000.0, 45000.0, 0.0, 0.0};
  const MardoUnitState open{45000.0, 30000.0, 21000.0, 12000.0, 1000.0, 1, 1, 1, 1, 1, 1000};
  MardoUnitState closed = open;
  closed.V = 0;
  // A cleared presence flag zeroes just its own set point: G1 acts on A4[0], G4 on A5[1], and S9_0
  // on A5[6], while A5[7] and A5[8] keep their values.
  MardoUnitState absent = open;
  absent.G1 = absent.G4 = 0;
  absent.S9_0 = 0;
  // Bases of 1 show which set points are limited: 4200 / 1 is cut to 1 in A5[0], but A5[6] to
  // A5[8] pass 900, 70 and 50 unlimited.
  MardoUnitState unit_bases = open;
  unit_bases.B3 = unit_bases.B5 = 1.0;
  const struct {
    const char* what;
    MardoUnitState u;
    double a4_0, a4_1, a5_0, a5_1, a5_6, a5_7, a5_8;
  } table[] = {
      // Gate closed: A18 / B1, A19 / B2 limited to 1, A20 = A21 = 0, zeros.
      {"closed", closed, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0},
      {"open", open, 0.02, -1.0, 0.2, 0.05, 0.9, 0.07, 0.05},
      {"absent", absent, 0.0, -1.0, 0.2, 0.0, 0.0, 0.07, 0.05},
      {"unit bases", unit_bases, 0.02, -1.0, 1.0, 0.05, 900.0, 70.0, 50.0},
  };
  for (const auto& t : table) {
    // Both arrays start uninitialised, so mardo_setpoints itself must write all 20 elements of
    // each, including the trailing zeros checked below.
    double A4[20], A5[20];
    mardo_setpoints(Y, t.u, kMardoSelectors, s, A4, A5);
    const double got[7] = {A4[0], A4[1], A5[0], A5[1], A5[6], A5[7], A5[8]};
    const double want[7] = {t.a4_0, t.a4_1, t.a5_0, t.a5_1, t.a5_6, t.a5_7, t.a5_8};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(got[k], want[k], 1e-15) << t.what << " value " << k;
    // The elements that do not depend on the units.
    const double fixed4[] = {1.0, 0.125, 50.0, 21521.0, 0.0, 0.0, 0.0, 0.0, 9.0, 10.0, 11.0};
    for (int k = 2; k <= 12; ++k) EXPECT_EQ(A4[k], fixed4[k - 2]) << t.what << " A4 " << k;
    const double fixed5[] = {1.0, 1.0, 50.0, 21416.0};
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(A5[k], fixed5[k - 2]) << t.what << " A5 " << k;
    for (int k = 13; k < 20; ++k) EXPECT_EQ(A4[k], 0.0) << t.what;
    for (int k = 9; k < 20; ++k) EXPECT_EQ(A5[k], 0.0) << t.what;
  }
}

// Modes 1 and 2 give a fixed code, mode 3 gives the substitute passed in, and the other modes
// tried fall back to 381. A mode of 21521 is not taken as a code.
TEST(MardoLogic, ModeCodes) {
  const int32* c = kMardoSelectors + 10;
  const struct {
    int32 mode;
    double code;
  } table[] = {{1, 21521.0}, {2, 21521.0}, {3, 777.0}, {0, 381.0}, {4, 381.0}, {-1, 381.0}, {21521, 381.0}};
  for (const auto& t : table) EXPECT_EQ(mardo_mode_code(t.mode, c, 777.0), t.code) << t.mode;
  // Through the set points: the held Y[7] truncated toward zero.
  const MardoUnitState u{1.0, 1.0, 1.0, 1.0, 1.0, 1, 1, 1, 1, 1, 1};
  const MardoSubstitutes s{50.0, 777, 0.0, 0.0, 0.0, 0.0};
  // Rounding would fail here: 3.9 would become 4 and give 381, and 0.99 would become 1 and give
  // 21521. The value 4294967295.0 does not fit an int32 and must still end at 381.
  const struct {
    double y7, code;
  } held[] = {{3.9, 777.0}, {1.0, 21521.0}, {0.99, 381.0}, {4294967295.0, 381.0}};
  for (const auto& h : held) {
    double Y[50] = {}, A4[20], A5[20];
    Y[7] = h.y7;
    mardo_setpoints(Y, u, kMardoSelectors, s, A4, A5);
    EXPECT_EQ(A4[5], h.code) << h.y7;
  }
}

// The period over the step is rounded half away from zero: 0.04 / 3e-5 = 1333.3 gives 1333, and
// 2.5e-5 / 5e-5 = 0.5 gives 1. A negative period keeps its sign.
TEST(MardoLogic, CallStepsAndRestoredCounters) {
  const struct {
    double period, delt;
    int32 N;
  } steps[] = {{0.04, 5e-5, 800}, {0.04, 3e-5, 1333}, {1e-5, 5e-5, 0}, {2.5e-5, 5e-5, 1}, {0.0, 5e-5, 0},
               {-0.04, 5e-5, -800}};
  for (const auto& t : steps) EXPECT_EQ(mardo_call_steps(t.period, t.delt), t.N) << t.period << " " << t.delt;
  // A restored counter is kept from 0 to N inclusive. With N = 0 only 0 is kept, and with N = -4
  // the range is empty, so 2 restarts at 0. The flag separates a restart from a counter that was 0
  // already.
  const struct {
    int32 counter, N, after;
    bool restarted;
  } counters[] = {{0, 800, 0, false},  {800, 800, 800, false}, {799, 800, 799, false}, {801, 800, 0, true},
                  {-5, 800, 0, true},  {-1, 800, 0, true},     {0, 0, 0, false},       {3, 0, 0, true},
                  {2, -4, 0, true}};
  for (const auto& t : counters) {
    const MardoCounterCheck r = mardo_check_counter(t.counter, t.N);
    EXPECT_EQ(r.counter, t.after) << t.counter << " " << t.N;
    EXPECT_EQ(r.restarted, t.restarted) << t.counter << " " << t.N;
  }
}

// A restored controller state of a later time than the snapshot's step or
// time: Mardo's calls (one in the read-data pass, then one every N steps),
// QTX's last call (at most the snapshot's time, within half a step).
TEST(RestoredControllers, StateOfALaterTimeThanTheSnapshot) {
  // The most calls possible by a step is 1 + step / N in whole numbers: 1 at step 799, 2 at 800,
  // 13 at 9600. Fewer calls are accepted. For N = -800 that limit would be 1, yet 5 calls are not
  // reported as later, so the limit applies to a positive N.
  const struct {
    int64_t calls;
    int32 step, N;
    bool later;
  } mardo[] = {{1, 0, 800, false},   {1, 799, 800, false},  {2, 799, 800, true},  {2, 800, 800, false},
               {3, 800, 800, true},  {13, 9600, 800, false}, {26, 9600, 800, true}, {0, 9600, 800, false},
               {5, 100, 0, false},   {5, 100, -800, false}};
  for (const auto& t : mardo)
    EXPECT_EQ(mardo_restored_later(t.calls, t.step, t.N), t.later) << t.calls << " " << t.step << " " << t.N;
  // Half of the 5e-5 step is 2.5e-5, so the limit for a snapshot at 0.1 is 0.100025: 0.1000249
  // passes and 0.1000251 is later.
  const struct {
    double last_call, snap_time;
    bool later;
  } qtx[] = {{0.1, 0.1, false}, {0.09995, 0.1, false}, {0.1000249, 0.1, false}, {0.1000251, 0.1, true},
             {0.2, 0.1, true},  {0.0, 0.1, false}};
  for (const auto& t : qtx)
    EXPECT_EQ(qtx_restored_later(t.last_call, t.snap_time, 5e-5), t.later) << t.last_call << " " << t.snap_time;
}

}  // namespace
}  // namespace korva
