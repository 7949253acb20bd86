// The grid-management task's power helpers: the setpoint ramp with its jump
// to the actual power, the reconnection ramp and the zero-setpoint test.
#include <gtest/gtest.h>

#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace {

using namespace korva;

TEST(QtxWGraRmp, OneStepAndTheJump) {
  struct Row {
    float out, step, ref, target;
    uint8_t jump;
    float tol;
    float want;
    uint16_t act;
  } rows[] = {
      {100.0f, 10.0f, 0.0f, 110.0f, 1, 100.0f, 110.0f, 0},      // a difference of one step ends the ramp
      {100.0f, 0.0f, 0.0f, 50.0f, 1, 100.0f, 100.0f, 1},        // step 0: held, still active
      {2000.0f, 5.0f, 500.0f, 0.0f, 1, 100.0f, 495.0f, 1},      // jump to the reference, then one step
      {2000.0f, 5.0f, 1950.0f, 0.0f, 1, 100.0f, 1995.0f, 1},    // 2000 not above 1950 + 100
      {2000.0f, 5.0f, 500.0f, 0.0f, 0, 100.0f, 1995.0f, 1},     // jump disabled
      {2000.0f, 5.0f, 0.0f, -100.0f, 1, 100.0f, 1995.0f, 1},    // never toward a reference of 0 going down
      {-2000.0f, 5.0f, -500.0f, 0.0f, 1, 100.0f, -495.0f, 1},   // up: toward a negative reference
      {-2000.0f, 5.0f, 0.0f, 100.0f, 1, 100.0f, -1995.0f, 1},   // never toward 0 going up
  };
  for (const Row& r : rows) {
    QtxGriMngWork g{};
    g.WGraRmp_Out = r.out;
    QTX_WGraRmp(r.step, r.ref, r.target, r.jump, r.tol, g);
    EXPECT_EQ(g.WGraRmp_Out, r.want) << r.out << " -> " << r.target << " ref " << r.ref;
    EXPECT_EQ(g.WGraRmp_Act, r.act);
  }
  // Without the jump the output moves by exactly one step a period.
  QtxGriMngWork g{};
  g.WGraRmp_Out = 0.0f;
  int n = 0;
  while (g.WGraRmp_Out != 100.0f && n < 1000) {
    QTX_WGraRmp(8.0f, 0.0f, 100.0f, 0, 100.0f, g);
    ++n;
    if (g.WGraRmp_Out != 100.0f) {
      EXPECT_EQ(g.WGraRmp_Out, 8.0f * n);
    }
  }
  EXPECT_EQ(n, 13);
  EXPECT_EQ(g.WGraRmp_Act, 0);
}

TEST(QtxWGraReconRmp, ReachesTheRatingExactly) {
  float lim = 0.0f;
  uint16_t done = 0;
  QTX_WGraReconRmp(lim, done, 3000.0f, 2200.0f);
  EXPECT_EQ(lim, 2200.0f);
  EXPECT_EQ(done, 1);
  // The default gradient 0.001333 of the rating per second, k = 1.
  const float va = 2200.0f;
  const float step = va * 0.001333f * 0.001f;
  lim = 0.0f;
  done = 0;
  long n = 0;
  while (!done && n < 2000000) {
    QTX_WGraReconRmp(lim, done, step, va);
    ++n;
    EXPECT_LE(lim, va);
  }
  EXPECT_EQ(lim, va);
  const double want = 1.0 / (0.001333 * 0.001);
  EXPECT_NEAR(static_cast<double>(n), want, 0.005 * want);
}

TEST(QtxSptZeroChk, BandAndSwitches) {
  const float L = 2.2f;
  struct Row {
    float w, hi, lo;
    uint32_t mod;
    float var;
    uint32_t dl;
    float want;
  } rows[] = {
      {0.0f, 0.0f, 0.0f, 0, 0.0f, 1000, 1.0f},
      {-2.0f, 0.0f, -1e6f, 0, -1.0f, 1000, 1.0f},  // magnitudes; any negative lower limit
      {2.2f, 0.0f, 0.0f, 0, 0.0f, 1000, 0.0f},     // equal to L: strict
      {0.0f, 0.0f, 2.2f, 0, 0.0f, 1000, 0.0f},
      {0.0f, -2.2f, 0.0f, 0, 0.0f, 1000, 0.0f},
      {0.0f, 0.0f, 0.0f, 0, 2.2f, 1000, 0.0f},
      {0.0f, 0.0f, 0.0f, 1, 0.0f, 1000, 0.0f},     // command mode 1
      {0.0f, 0.0f, 0.0f, 0, 0.0f, 4294950001u, 0.0f},
      {0.0f, 0.0f, 0.0f, 0, 0.0f, 4294950000u, 1.0f},
  };
  for (const Row& r : rows)
    EXPECT_EQ(QTX_SptZeroChk(r.w, r.hi, r.lo, r.mod, r.var, L, r.dl), r.want) << r.w << ' ' << r.hi << ' ' << r.lo;
}

}  // namespace
