// The slot-taking helper: its advance in both pointer conventions, and the
// first-step check of a take against the pool's extent, which ends the run
// naming the pool before anything is written.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "block_fixture.hpp"
#include "controls/case_tables.hpp"
#include "controls/comparators.hpp"
#include "controls/crossing.hpp"
#include "controls/file_blocks.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/logic_gates.hpp"
#include "controls/slots.hpp"
#include "controls/transfer_function.hpp"
#include "controls/transport_delay.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

TEST_F(BlockTest, TakeReturnsThePointerOnEntryAndAdvancesIt) {
  g_ptrs.NEXC = 4;
  EXPECT_EQ(take_slots(Pool::STOR, 3, "T"), 4);  // slots STOR(5)..STOR(7)
  EXPECT_EQ(g_ptrs.NEXC, 7);
  g_ptrs.NSTORF = 5;
  EXPECT_EQ(take_slots(Pool::STORF, 2, "T"), 5);  // STORF(5), STORF(6)
  EXPECT_EQ(g_ptrs.NSTORF, 7);
  EXPECT_EQ(take_slots(Pool::RTCL, 0, "T"), 1);
  EXPECT_EQ(g_ptrs.NRTCL, 1);
}

struct OverflowCase {
  Pool pool;
  int32 extent;  // slots allocated in that pool
};

// Each pool just one slot short of a REAL_POLE / COMPARATOR / TDELAY take:
// the run ends with a message that names the pool, and the block's slots
// inside the pool are untouched.
TEST_F(BlockTest, FirstStepTakeBeyondThePoolEndsTheRunNamingThePool) {
  const OverflowCase cases[] = {{Pool::STOR, 1}, {Pool::STORF, 0}, {Pool::RTCF, 1}, {Pool::RTCL, 0}, {Pool::STORI, 1}};
  for (const OverflowCase& c : cases) {
    allocate_pools();
    at_step(0);
    switch (c.pool) {
      case Pool::STOR: g_nodes.STOR.allocate_cleared(c.extent); break;
      case Pool::STORF: g_stor.STORF.allocate_cleared(c.extent); break;
      case Pool::RTCF: g_stor.RTCF.allocate_cleared(c.extent); break;
      case Pool::RTCL: g_stor.RTCL.allocate_cleared(c.extent); break;
      case Pool::STORI: g_stor.STORI.allocate_cleared(c.extent); break;
      default: break;
    }
    ConsoleCapture cap;
    bool aborted = false;
    try {
      if (c.pool == Pool::STOR) {
        g_nodes.STOR(1) = 7.0;
        (void)REAL_POLE(1.0, 0.01, 2.0);
      } else if (c.pool == Pool::STORF) {
        f64 out[2];
        COMPARATOR(0, 0, 1.0, 0.0, 1, 2, 3, out);
      } else if (c.pool == Pool::STORI) {
        TDELAY_INIT(0, 100, 0, 0.004, 0.0);
        g_ptrs = StoragePointers{};
        f64 y = 0;
        TDELAY(1.0, y);
      } else {
        TDELAY_INIT(0, 100, 0, 0.004, 0.0);
      }
    } catch (const RunAbort& a) {
      aborted = true;
      EXPECT_EQ(a.status, 2000);
    }
    EXPECT_TRUE(aborted) << pool_name(c.pool);
    EXPECT_NE(cap.text.find(std::string("Storage pool ") + pool_name(c.pool) + " is too small"), std::string::npos)
        << cap.text;
    EXPECT_NE(cap.text.find("Abnormal termination"), std::string::npos);
  }
}

TEST_F(BlockTest, OverflowLeavesTheSlotsInsideThePoolUnwritten) {
  g_nodes.STOR.allocate_cleared(1);
  g_nodes.STOR(1) = 7.0;
  ConsoleCapture cap;
  EXPECT_THROW((void)REAL_POLE(1.0, 0.01, 2.0), RunAbort);
  // The abort releases the arrays; a take that does not fit was refused
  // before the block wrote its first slot, which the message shows.
  EXPECT_NE(cap.text.find("REAL_POLE needs slots 1 to 2, the pool has 1."), std::string::npos) << cap.text;
}

// Footprints formed from a block's arguments are taken in 64 bits: one
// beyond the 32-bit range is refused by the pool check (or, for TFDN10, by
// its order check first) instead of wrapping into a take that moves the
// pointer backwards.
TEST_F(BlockTest, FootprintsBeyondThe32BitRangeAreRefused) {
  static const f64 zeros[64] = {};
  static f64 out[64];
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {"SHIFT_REG", [] { SHIFT_REG(600000000, 0, 0, 0, zeros, zeros, out); },
       "SHIFT_REG needs slots 1 to 2400000000"},
      {"XY_TABLE_T2", [] { XY_TABLE_T2(70000, 70000, zeros); },
       "XY_TABLE_T needs slots 1 to 4900070000"},
      {"XY_TABLE_V2", [] { XY_TABLE_V2(70000, 70000, 0, 0.0, out); },
       "XY_TABLE_V needs slots 1 to 4900070000"},
      {"XYFUNC", [] { f64 y = 0; XYFUNC(1500000000, 0, 0, 0.0, 0.0, 1.0, 1.0, 0.0, y); },
       "XYFUNC needs slots 1 to 3000000000"},
      {"TFDN10",
       [] {
         f64 y = 0, num[11] = {1}, den[11] = {1, 1}, x0[10] = {};
         TFDN10(46341, num, den, x0, 0, 1, 0.0, y);
       },
       "Transfer Function TFDN10 array overflow: Order of "},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    const StoragePointers before = g_ptrs;
    ConsoleCapture cap;
    EXPECT_THROW(c.call(), RunAbort) << c.what;
    EXPECT_NE(cap.text.find(c.text), std::string::npos) << c.what << "\n" << cap.text;
    // Refused before the take: no pointer moved.
    EXPECT_EQ(g_ptrs.NSTORF, before.NSTORF) << c.what;
    EXPECT_EQ(g_ptrs.NSTORI, before.NSTORI) << c.what;
  }
}

TEST_F(BlockTest, LaterStepsAreNotChecked) {
  at_step(1);
  g_ptrs.NSTORF = kPoolSize;  // the last slot: a take of 1 fits
  f64 out[2];
  COMPARATOR(0, 0, 1.0, 0.0, 1, 2, 3, out);
  EXPECT_EQ(g_ptrs.NSTORF, kPoolSize + 1);
}

// The crossing rule: edge values and the half step of coincident samples.
TEST_F(BlockTest, CrossingRuleTimesAndDirections) {
  struct Case {
    f64 prev, d;
    int32 flag;
    f64 t_in_delt;
  } cases[] = {
      {-1e-31, 0.0, 1, 0.5},  // |d - prev| <= 1e-30: half a step
      {-1.0, 3.0, 1, 0.75},   {1.0, -1.0, -1, 0.5}, {2.0, 0.0, -1, 0.0}, {-1.0, 0.0, 1, 0.0},
      {0.0, 1.0, 0, 0.0},     {0.0, -1.0, 0, 0.0},  {1.0, 2.0, 0, 0.0},  {-1.0, -2.0, 0, 0.0},
  };
  at_step(3);
  for (const Case& c : cases) {
    f64 prev = c.prev, t = -1.0;
    EXPECT_EQ(crossing_rule(prev, c.d, t), c.flag) << c.prev << " -> " << c.d;
    EXPECT_DOUBLE_EQ(t, c.t_in_delt * DELT()) << c.prev << " -> " << c.d;
    EXPECT_EQ(prev, c.d);
  }
  // The read-data step keeps the value and reports nothing.
  at_step(0);
  f64 prev = -1.0, t = 5.0;
  EXPECT_EQ(crossing_rule(prev, 1.0, t), 0);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(prev, 1.0);
}

TEST(LogicInputs, RoundHalvesAwayFromZero) {
  EXPECT_TRUE(logic_true(0.5));
  EXPECT_FALSE(logic_true(0.49));
  EXPECT_TRUE(logic_true(-0.5));
  EXPECT_FALSE(logic_true(std::numeric_limits<f64>::quiet_NaN()));
  EXPECT_EQ(round_int(0.5), 1);
  EXPECT_EQ(round_int(-0.5), -1);
  EXPECT_EQ(round_int(2.49), 2);
  EXPECT_EQ(round_int(1e300), 2147483647);
}

// Within the 32-bit range round_int is std::lround, also next to the
// halves, where adding 0.5 and truncating would round wrongly; beyond the
// range it clamps.
TEST(LogicInputs, RoundIntIsLroundWithinTheRange) {
  const double below_half = std::nextafter(0.5, 0.0);
  for (double v : {0.0, -0.0, below_half, -below_half, 0.5, 1.5, -1.5, 2.5, -2.5, std::nextafter(2.5, 0.0),
                   std::nextafter(-2.5, 0.0), 1e9 + 0.5, -1e9 - 0.5, 2147483646.5, -2147483647.5,
                   std::nextafter(2147483647.0, 0.0), std::nextafter(-2147483648.0, 0.0), 4503599627370495.5 / 4e6})
    EXPECT_EQ(round_int(v), static_cast<int32>(std::lround(v))) << v;
  EXPECT_EQ(round_int(2147483647.0), 2147483647);
  EXPECT_EQ(round_int(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(round_int(-1e300), -2147483647 - 1);
  EXPECT_EQ(round_int(std::numeric_limits<f64>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace korva::test
