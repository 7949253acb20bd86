// The ride-through deadband chart: the rebuilt voltages against the band
// and the chart's requests with their hold times.
#include <gtest/gtest.h>

#include <cmath>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

TEST(QtxFrtDb, ClassificationOfTheRebuiltVoltages) {
  // Balanced: U2 = U3 = a * sqrt(0.25 + 0.866^2), W = a^2.
  const double a = 0.9;
  const double u23 = a * std::sqrt(0.25 + 0.866 * 0.866);
  const float lo_ph = static_cast<float>(u23) + 1e-6f;  // U1 = 0.9 inside, U2, U3 below
  EXPECT_EQ(QTX_FrtDbClass(0.9f, 0.0f, 0.0f, lo_ph, 1.1f, 0), 1);
  EXPECT_EQ(QTX_FrtDbClass(0.9f, 0.0f, 0.0f, static_cast<float>(u23) - 1e-6f, 1.1f, 0), 0);
  EXPECT_EQ(QTX_FrtDbClass(0.9f, 0.0f, 0.0f, lo_ph, 1.1f, 1), 0);  // W = 0.81 not below
  struct Row {
    float a, b, c, lo, hi;
    int32_t mode;
    int want;
  } rows[] = {
      {0.9f, 0.0f, 0.0f, 0.9f, 1.1f, 1, 0},   // W = L^2: inside (strict)
      {1.1f, 0.0f, 0.0f, 0.8f, 1.1f, 1, 0},
      {1.2f, 0.0f, 0.0f, 0.8f, 1.1f, 0, 2},
      {0.5f, 0.0f, 0.0f, 0.8f, 1.1f, 2, 1},
      // One phase low (U1 = a - b), a line-to-line value high: mode 2 says over.
      {1.0f, -0.25f, 0.0f, 0.8f, 1.1f, 0, 1},
      {1.0f, -0.25f, 0.0f, 0.8f, 1.1f, 1, 2},
      {1.0f, -0.25f, 0.0f, 0.8f, 1.1f, 2, 2},
  };
  for (const Row& r : rows)
    EXPECT_EQ(QTX_FrtDbClass(r.a, r.b, r.c, r.lo, r.hi, r.mode), r.want) << r.a << ' ' << r.b << ' ' << r.mode;
}

struct DbRig : Sections {
  float lo = 0.9f, hi = 1.1f, lo_x = 0.92f, hi_x = 1.08f;
  DbRig(uint32_t hold_lo, uint32_t hold_hi) {
    p.VCtl_VolMonMod = 0;
    QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(b);
    cw.FrtDb_ChartStt = 5;
    cw.FrtDb_LoHoldPrd = hold_lo;
    cw.FrtDb_HiHoldPrd = hold_hi;
    qtx_rec_put(b, cw);
    g.FrtDb_Req = 0;
    g.FrtModInUse = 0;
  }
  int32_t step(float v, int n = 1) {
    g.FrtVolPsPu = v;
    for (int k = 0; k < n; ++k) {
      if (g.FrtDb_Tmr < 4294967295u) ++g.FrtDb_Tmr;
      QTX_FrtDbChart(&lo, &hi, &lo_x, &hi_x, t);
    }
    return g.FrtDb_Req;
  }
};

TEST(QtxFrtDb, RequestsAndHolds) {
  // A row per transition: voltage, periods, request after them.
  struct Row {
    float v;
    int n;
    int32_t req;
  } rows[] = {
      {1.0f, 1, 0},  {0.5f, 1, 1},  {1.0f, 1, 2},  {0.5f, 1, 1},  // UnVol, hold, back
      {1.0f, 1, 2},  {1.0f, 9, 2},  {1.0f, 1, 0},                 // hold of 10 periods over
      {1.2f, 1, 3},  {1.0f, 1, 4},  {0.5f, 1, 1},                 // under within the over-voltage hold
      {1.0f, 1, 2},  {1.2f, 1, 3},                                // over within the under-voltage hold
      {1.0f, 1, 4},  {1.0f, 19, 4}, {1.0f, 1, 0},
  };
  DbRig x(10, 20);
  int i = 0;
  for (const Row& r : rows) EXPECT_EQ(x.step(r.v, r.n), r.req) << "row " << i++;
  // Blocked: Idle from every state and kept there.
  x.step(0.5f);
  x.g.FrtModInUse = 1;
  EXPECT_EQ(x.step(0.5f), 0);
  EXPECT_EQ(x.step(1.2f, 5), 0);
}

TEST(QtxFrtDb, HysteresisAndZeroHold) {
  DbRig x(0, 0);
  x.g.FrtHystAct = 1;
  x.step(0.5f);
  EXPECT_EQ(x.step(0.91f), 1);  // above L but below the exit limit
  EXPECT_EQ(x.step(0.92f), 1);  // U2, U3 = 0.999978 a still below the exit limit
  EXPECT_EQ(x.step(0.921f), 2);  // every phase at or above it: out
  EXPECT_EQ(x.step(1.0f), 0);   // hold 0: Idle one period after
}

}  // namespace
