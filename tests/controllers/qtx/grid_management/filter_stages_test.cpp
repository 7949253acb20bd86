// The filter and gradient stages of the power functions against their
// closed forms: the one-step-delayed first-order filter, the rate limiter,
// the ramp and filter pair, the crossing selector and the quantiser.
#include <gtest/gtest.h>

#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace {

using namespace korva;

QtxFilGraState fresh() {
  QtxFilGraState s{};
  s.FilFirst = 1;
  s.GraFirst = 1;
  return s;
}

TEST(QtxFilGra, FilterIsOneStepDelayedFirstOrderLag) {
  // y_n = x + (s - x)(1 - k)^n is the output of call n (counted from 0):
  // the state before its update.
  const float k = 0.05f, start = 100.0f, x = 400.0f;
  QtxFilGraState s = fresh();
  float out = -1.0f;
  for (int n = 0; n < 200; ++n) {
    QTX_FilGra(1, k, 1e9f, -1e9f, start, x, &out, &s, 1, 2);
    const double want = x + (start - x) * std::pow(1.0 - k, n);
    EXPECT_NEAR(out, want, 1e-4 * x) << n;
  }
}

TEST(QtxFilGra, RateLimiterSteps) {
  struct Row {
    float rise, fall, start, x;
    int steps;
    float want;
  } rows[] = {
      {2.0f, -3.0f, 10.0f, 100.0f, 5, 20.0f},   // five rises of 2 from 10
      {2.0f, -3.0f, 10.0f, -100.0f, 5, -5.0f},  // five falls of 3
      {0.0f, 0.0f, 7.0f, 100.0f, 50, 7.0f},     // rise 0, fall 0 holds the start
      {1.0f, 2.0f, 0.0f, -10.0f, 3, 6.0f},      // rise below fall: the fall bound wins
      {2.0f, -3.0f, 10.0f, 11.0f, 3, 11.0f},    // a step inside the bound is taken
  };
  for (const Row& r : rows) {
    QtxFilGraState s = fresh();
    float out = 0.0f;
    for (int i = 0; i < r.steps; ++i) QTX_FilGraB(1, 0.5f, r.rise, r.fall, r.start, r.x, &out, &s, 0, 1);
    EXPECT_FLOAT_EQ(out, r.want) << r.rise << " " << r.fall << " " << r.x;
  }
}

TEST(QtxFilGra, ModeWordsAndSwitches) {
  // The mode-word stage counts only 1 as on; the uint8 stage any non-zero.
  struct Row {
    int32_t fil, gra;
    float want_mode;
    float want_switch;
  } rows[] = {
      {1, 1, 0.0f, 0.0f},   // the filter's first output is the start 0, the ramp stays there
      {2, 2, 50.0f, 0.0f},  // mode 2 is off: x itself; the uint8 2 counts as on
      {0, 1, 2.0f, 2.0f},   // filter off, ramp on: one rise of 2 from the start
      {1, 0, 0.0f, 0.0f},   // filter on, ramp off: the start (one step delayed)
  };
  for (const Row& r : rows) {
    QtxFilGraState a = fresh(), b = fresh();
    float oa = -1.0f, ob = -1.0f;
    QTX_FilGra(1, 0.1f, 2.0f, -2.0f, 0.0f, 50.0f, &oa, &a, r.fil, r.gra);
    QTX_FilGraB(1, 0.1f, 2.0f, -2.0f, 0.0f, 50.0f, &ob, &b, static_cast<uint8_t>(r.fil),
                static_cast<uint8_t>(r.gra));
    EXPECT_EQ(oa, r.want_mode) << r.fil << " " << r.gra;
    EXPECT_EQ(ob, r.want_switch) << r.fil << " " << r.gra;
  }
}

TEST(QtxFilGra, DisabledHoldsAndRestartsFromTheStart) {
  QtxFilGraState s = fresh();
  float out = 0.0f;
  for (int i = 0; i < 10; ++i) QTX_FilGraB(1, 1.0f, 1.0f, -1.0f, 0.0f, 100.0f, &out, &s, 0, 1);
  EXPECT_EQ(out, 10.0f);
  EXPECT_EQ(s.Active, 1);
  QTX_FilGraB(0, 1.0f, 1.0f, -1.0f, 0.0f, 100.0f, &out, &s, 0, 1);
  EXPECT_EQ(out, 10.0f);  // not written
  EXPECT_EQ(s.Active, 0);
  EXPECT_EQ(s.GraY, 10.0f);  // kept
  QTX_FilGraB(1, 1.0f, 1.0f, -1.0f, 50.0f, 100.0f, &out, &s, 0, 1);
  EXPECT_EQ(out, 51.0f);  // the reset on enable: from the start value
}

TEST(QtxDualFilGra, RampReachesTargetThenFilters) {
  QtxDualFilGraState s{};
  s.RmpStage = fresh();
  s.FilStage = fresh();
  QTX_DualFilGra_Reset(&s, 0.0f);
  s.RmpStart = 20.0f;
  float out = 0.0f;
  uint8_t reached = 9;
  // The ramp rises by 10 a step from 20 towards 100: reached on the eighth.
  for (int n = 1; n <= 8; ++n) {
    QTX_DualFilGra(1.0f, 10.0f, -10.0f, 1, 1, 5.0f, &out, &reached, &s, 100.0f);
    EXPECT_FLOAT_EQ(s.RmpOut, std::min(20.0f + 10.0f * n, 100.0f)) << n;
    EXPECT_EQ(reached, n >= 8 ? 1 : 0) << n;
    EXPECT_EQ(s.RmpStartNext, 5.0f);
  }
  // k = 1: the filter stage's output is its input of the previous step.
  EXPECT_FLOAT_EQ(out, 90.0f);

  // Target 0: reached as soon as the ramp output is >= 0; a negative
  // target when it is <= the target.
  struct Row {
    float start, target;
    uint8_t want;
  } rows[] = {{0.0f, 0.0f, 1}, {-1.0f, 0.0f, 1}, {-50.0f, 0.0f, 0}, {-20.0f, -10.0f, 1}, {0.0f, -100.0f, 0}};
  for (const Row& r : rows) {
    QtxDualFilGraState d{};
    d.RmpStage = fresh();
    d.FilStage = fresh();
    d.RmpStart = r.start;
    QTX_DualFilGra(1.0f, 1.0f, -1.0f, 1, 1, 0.0f, &out, &reached, &d, r.target);
    EXPECT_EQ(reached, r.want) << r.start << " -> " << r.target;
  }
  // Without the ramp the filter follows the bypass, and the update keeps
  // the output and the next ramp start.
  QtxDualFilGraState b{};
  b.RmpStage = fresh();
  b.FilStage = fresh();
  QTX_DualFilGra_Reset(&b, 7.0f);
  QTX_DualFilGra(1.0f, 1.0f, -1.0f, 1, 0, 40.0f, &out, &reached, &b, 100.0f);
  EXPECT_EQ(out, 7.0f);
  QTX_DualFilGra(1.0f, 1.0f, -1.0f, 1, 0, 40.0f, &out, &reached, &b, 100.0f);
  EXPECT_EQ(out, 40.0f);
  QTX_DualFilGra_Update(&out, &b);
  EXPECT_EQ(b.FilStart, 40.0f);
  EXPECT_EQ(b.RmpStart, 40.0f);
  QTX_DualFilGra_Disable(&b);
  EXPECT_EQ(b.FilStage.Active, 0);
}

TEST(QtxCrossSel, FirstCallAndCrossings) {
  // First call: out = x above ref, ref at or below it (x = ref is not above).
  struct Row {
    float x, ref, want;
  } rows[] = {{5.0f, 3.0f, 5.0f}, {2.0f, 3.0f, 3.0f}, {3.0f, 3.0f, 3.0f}};
  for (const Row& r : rows) {
    QtxCrossSelState s{};
    uint8_t flag = 1;
    float out = -1.0f;
    QTX_CrossSel(r.x, r.ref, &flag, &out, &s);
    EXPECT_EQ(out, r.want) << r.x << " " << r.ref;
    EXPECT_EQ(flag, 0);  // x moved from the zeroed PrevX
    QTX_CrossSel(r.x, r.ref, &flag, &out, &s);
    EXPECT_EQ(flag, 1);
  }
  // A limit lowered through the measured power of 500: out takes the
  // power at the crossing, the flag drops for that step only.
  QtxCrossSelState s{};
  uint8_t flag = 0;
  float out = 0.0f;
  const float lim[] = {1000.0f, 1000.0f, 900.0f, 400.0f, 400.0f, 300.0f, 600.0f};
  const uint8_t want_flag[] = {0, 1, 1, 0, 1, 1, 0};
  const float want_out[] = {1000.0f, 1000.0f, 1000.0f, 500.0f, 500.0f, 500.0f, 500.0f};
  for (int i = 0; i < 7; ++i) {
    QTX_CrossSel(lim[i], 500.0f, &flag, &out, &s);
    EXPECT_EQ(flag, want_flag[i]) << i;
    EXPECT_EQ(out, want_out[i]) << i;
  }
}

TEST(QtxHzQtl, BandHoldsSmallChanges) {
  QtxHzQtlBand band{};
  float out = 0.0f;
  const float xs[] = {50.0f, 50.05f, 50.1f, 50.11f, 49.9f, 49.95f};
  const float want[] = {50.0f, 50.0f, 50.0f, 50.11f, 49.9f, 49.9f};
  for (int i = 0; i < 6; ++i) {
    QTX_HzQtl(0.1f, xs[i], &out, &band);
    EXPECT_FLOAT_EQ(out, want[i]) << i;
  }
  // Interval 0: every change passes.
  QtxHzQtlBand b0{};
  for (float x : {50.0f, 50.00001f, 49.99999f}) {
    QTX_HzQtl(0.0f, x, &out, &b0);
    EXPECT_EQ(out, x);
  }
}

}  // namespace
