// Envelope monitor curves, rows and arming.
#include <gtest/gtest.h>

#include "../network/net_fixture.hpp"
#include "components/envelope.hpp"

namespace korva::test {
namespace {

TEST(Envelope, FourValueCurve) {
  EXPECT_DOUBLE_EQ(ENV_CURVE(0.0005, 0.001, 10, 0.003, 20), 5.0);
  EXPECT_DOUBLE_EQ(ENV_CURVE(0.002, 0.001, 10, 0.003, 20), 15.0);
  EXPECT_DOUBLE_EQ(ENV_CURVE(0.005, 0.001, 10, 0.003, 20), 20.0);
}

struct Mon {
  f64 A[16], B[8], C[16];
  int32 flags[3][8];
  f64 env[3][16];
  void setup(int32 type, int32 n2p, int32 n4p) {
    net_allocate(4, 1, 4);
    g_stor.RTCL.allocate_cleared(10);
    g_stor.STORF.allocate_cleared(100);
    for (int k = 0; k < 4; ++k) {
      const f64 a[4] = {0.001 * (k + 1), 10.0 * (k + 1), 0.003 * (k + 1), 20.0 * (k + 1)};
      for (int j = 0; j < 4; ++j) A[4 * k + j] = a[j], C[4 * k + j] = 2 * a[j];
      B[2 * k] = 0.002, B[2 * k + 1] = 5.0 * (k + 1);
    }
    g_ptrs = StoragePointers{};
    ENVMON_SETUP(type, n2p, n4p, 0.5, A, B, C);
  }
  void step(f64 TIME, int32 m, const int32 st[3], const f64 x[3]) {
    g_run.TIME = TIME;
    g_run.ReadDataPass = false;
    g_ptrs = StoragePointers{};
    ENVMON_STEP(m, 0, st, x, flags[0], flags[1], flags[2], env[0], env[1], env[2]);
  }
};

TEST(Envelope, RowsArmingAndFlags) {
  Mon mon;
  mon.setup(2, 1, 2);
  const f64 h = g_run.DELT;
  const int32 arm[3] = {2, 0, 1};
  // Value of row 1 one step after the event: 10 * h / 0.001 = 0.5; the
  // signal 1.0 equals value + margin: no flag.
  const f64 x[3] = {1.0, 5.0, 5.0};
  mon.step(0.0, 7, arm, x);  // event one step before: t = DELT
  EXPECT_DOUBLE_EQ(mon.env[0][0], 10 * h / 0.001);
  EXPECT_EQ(mon.flags[0][0], 0);
  EXPECT_DOUBLE_EQ(mon.env[0][7], -mon.env[0][0]);
  // Row 5: B curve 1; rows 6, 7: C curves 1 and 2.
  EXPECT_DOUBLE_EQ(mon.env[0][4], 5.0 * h / 0.002);
  EXPECT_DOUBLE_EQ(mon.env[0][5], ENV_CURVE(h, 0.002, 20, 0.006, 40));
  EXPECT_DOUBLE_EQ(mon.env[0][6], ENV_CURVE(h, 0.004, 40, 0.012, 80));
  // Phases not armed report zero envelopes and no flags.
  EXPECT_EQ(mon.env[1][0], 0.0);
  EXPECT_EQ(mon.flags[2][0], 0);
  // State kept at 2, then 1: the event time does not move.
  const int32 keep[3] = {1, 0, 0};
  const f64 big[3] = {100.0, 0.0, 0.0};
  mon.step(10 * h, 7, keep, big);
  EXPECT_NEAR(mon.env[0][0], ENV_CURVE(11 * h, 0.001, 10, 0.003, 20), 1e-9);
  EXPECT_EQ(mon.flags[0][0], 1);
  // State 0 stops the watch.
  const int32 stop[3] = {0, 0, 0};
  mon.step(0.2, 7, stop, big);
  EXPECT_EQ(mon.env[0][0], 0.0);
  EXPECT_EQ(mon.flags[0][0], 0);
  EXPECT_EQ(g_ptrs.NSTORF, 1 + 3 + 21);
  EXPECT_EQ(g_ptrs.NRTCF, 42);
}

TEST(Envelope, SingleCurveType) {
  Mon mon;
  mon.setup(6, 0, 0);
  const int32 arm[3] = {2, 2, 2};
  const f64 x[3] = {0, 0, 0};
  mon.step(0.0, 1, arm, x);
  const f64 h = g_run.DELT;
  EXPECT_DOUBLE_EQ(mon.env[1][0], 10 * h / 0.001);
}

}  // namespace
}  // namespace korva::test
