// The curve charts' hysteresis characteristic: one-branch interpolation
// against a reference computed here, two-branch curves against the play
// operator (the output clamped into the band between the branches), the
// history across a change of breakpoints, and the degenerate layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace {

using namespace korva;

// Linear interpolation through points with rising x, clipped at the ends.
double interp(const std::vector<double>& xs, const std::vector<double>& ys, double u) {
  if (u <= xs.front()) return ys.front();
  if (u >= xs.back()) return ys.back();
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (u <= xs[i] && xs[i] > xs[i - 1]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (u - xs[i - 1]) / (xs[i] - xs[i - 1]);
  return ys.back();
}

struct Curve {
  uint16_t n;
  float x[9] = {};
  float y[9] = {};
  QtxCrvChartState s{};
  Curve(std::initializer_list<float> xs, std::initializer_list<float> ys) : n(static_cast<uint16_t>(xs.size())) {
    std::copy(xs.begin(), xs.end(), x);
    std::copy(ys.begin(), ys.end(), y);
  }
  // The chart's first call, then its later calls.
  float first(float u, float start = 0.0f) {
    s.CrvHeld = 0.0f;
    QTX_HysCrv_ModeSel(n, x, y, start, u, s);
    return s.CrvOut;
  }
  float call(float u, uint8_t reset = 0, float start = 0.0f, int32_t run = 1) {
    s.CrvRun = run;
    QTX_HysCrv(n, x, y, reset, start, u, s);
    return s.CrvOut;
  }
  uint32_t mode() const { return s.CrvFlags & 7u; }
  uint32_t sub() const { return (s.CrvFlags >> 3) & 7u; }
};

TEST(QtxHysCrv, OneBranchInterpolatesAndClips) {
  Curve c({0.9f, 1.0f, 1.05f, 1.1f, 1.2f}, {1.0f, 1.0f, 0.6f, 0.5f, 0.0f});
  const std::vector<double> xs(c.x, c.x + 5), ys(c.y, c.y + 5);
  c.first(0.5f);
  EXPECT_EQ(c.mode(), 2u);
  for (float u : {0.0f, 0.9f, 0.95f, 1.0f, 1.02f, 1.07f, 1.1f, 1.15f, 1.2f, 2.0f})
    EXPECT_NEAR(c.call(u), interp(xs, ys, u), 1e-6) << u;
  // Two equal x inside the branch: never a segment of width 0.
  Curve d({0.0f, 1.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 0.5f, 1.0f});
  d.first(0.0f);
  for (float u : {0.5f, 1.0f, 1.0001f, 1.5f}) {
    const float v = d.call(u);
    EXPECT_TRUE(std::isfinite(v)) << u;
    EXPECT_NEAR(v, u <= 1.0f ? 0.0 : 0.5 + 0.5 * (u - 1.0), 1e-6) << u;
  }
}

TEST(QtxHysCrv, NoPointOrOnePointHoldsUntilTheBreakpointsChange) {
  Curve none({}, {});
  EXPECT_EQ(none.first(3.0f, 7.5f), 7.5f);
  EXPECT_EQ(none.mode(), 3u);
  EXPECT_EQ(none.call(9.0f, 0, 1.0f), 7.5f);
  Curve one({2.0f}, {4.0f});
  EXPECT_EQ(one.first(0.0f), 4.0f);
  EXPECT_EQ(one.mode(), 4u);
  one.y[0] = 6.0f;
  EXPECT_EQ(one.call(5.0f), 4.0f);  // not updated in a normal run
  EXPECT_EQ(one.call(5.0f, 0, 0.0f, 0), 6.0f);  // the chart saw a change
  // A point count above 8 uses the eight points of the arrays.
  Curve nine({0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 100});
  nine.first(0.0f);
  EXPECT_EQ(nine.s.CrvSplit, 8);
  EXPECT_EQ(nine.call(9.0f), 7.0f);
}

// A two-branch curve against the play operator: out := clamp(out, lo(u),
// hi(u)) with the branch bounds computed here.
void play(Curve& c, const std::vector<double>& lo_x, const std::vector<double>& lo_y,
          const std::vector<double>& hi_x, const std::vector<double>& hi_y, double start) {
  double out = 0.0;
  std::vector<float> us;
  for (int i = 0; i <= 60; ++i) us.push_back(-0.5f + 0.1f * i);
  for (int i = 60; i >= 0; --i) us.push_back(-0.5f + 0.1f * i);
  for (float u : {2.4f, 1.7f, 2.2f, 2.8f, 1.2f, 3.4f, 0.3f, 2.5f}) us.push_back(u);
  bool first = true;
  for (float u : us) {
    const double lo = interp(lo_x, lo_y, u), hi = interp(hi_x, hi_y, u);
    if (first) {
      c.first(u, static_cast<float>(start));
      out = std::max(start, lo);  // the entry starts from the start value on the first branch
      if (c.y[c.s.CrvSplit - 1] < c.y[0]) out = std::min(start, hi);
      first = false;
      ASSERT_NEAR(c.s.CrvOut, out, 1e-5);
      continue;
    }
    c.call(u);
    out = std::clamp(out, lo, hi);
    ASSERT_NEAR(c.s.CrvOut, out, 1e-5) << "u " << u;
    ASSERT_GE(c.s.CrvOut, lo - 1e-5);
    ASSERT_LE(c.s.CrvOut, hi + 1e-5);
  }
}

TEST(QtxHysCrv, TwoBranchesKeepTheOutputInTheBand) {
  // Rising: the first branch is the lower bound, the second (1 at x 2, 0 at
  // x 1) the upper one.
  Curve r({0.0f, 2.0f, 3.0f, 5.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});
  r.first(0.0f);
  EXPECT_EQ(r.mode(), 1u);
  EXPECT_EQ(r.s.CrvSplit, 4);
  play(r, {2, 3}, {0, 1}, {1, 2}, {0, 1}, 0.0);
  // Falling: the second branch is the lower bound.
  Curve f({0.0f, 2.0f, 3.0f, 5.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
  play(f, {1, 2}, {1, 0}, {2, 3}, {1, 0}, 0.5);
}

TEST(QtxHysCrv, SecondBranchValues) {
  struct Row {
    std::vector<float> x, y;
    float u;
    double want;
  } rows[] = {
      // A single-point second branch (1.5, 0.5): above it the connecting
      // segment from (2, 1), below it the closing segment to (0, 0).
      {{0, 1, 2, 1.5f}, {0, 0, 1, 0.5f}, 1.8f, 0.5 + (1.8 - 1.5)},
      {{0, 1, 2, 1.5f}, {0, 0, 1, 0.5f}, 1.2f, 1.2 / 3.0},
      {{0, 1, 2, 1.5f}, {0, 0, 1, 0.5f}, 1.5f, 0.5},
      // Above the branch the connecting segment, inside it its own.
      {{0, 1, 2, 1.5f, 1}, {0, 0, 1, 0.6f, 0}, 1.7f, 0.6 + 0.8 * 0.2},
      {{0, 1, 2, 1.5f, 1}, {0, 0, 1, 0.6f, 0}, 1.25f, 1.2 * 0.25},
      // Equal x inside the second branch are passed over.
      {{0, 3, 2.5f, 1.5f, 1.5f, 1}, {0, 1, 1, 0.6f, 0.4f, 0}, 1.2f, 0.4 * 0.2 / 0.5},
      {{0, 3, 2.5f, 1.5f, 1.5f, 1}, {0, 1, 1, 0.6f, 0.4f, 0}, 2.0f, 0.6 + 0.4 * 0.5},
      // Closing segment when x[0] is not below the last point: y[0].
      {{2, 3, 2.5f, 1}, {5, 6, 6, 1}, 0.5f, 5.0},
  };
  for (const Row& r : rows) {
    Curve c({}, {});
    c.n = static_cast<uint16_t>(r.x.size());
    std::copy(r.x.begin(), r.x.end(), c.x);
    std::copy(r.y.begin(), r.y.end(), c.y);
    c.first(r.u);
    ASSERT_EQ(c.mode(), 1u);
    QTX_HysCrv_Fall(c.n, c.x, c.y, r.u, c.s);
    EXPECT_TRUE(std::isfinite(c.s.CrvFall));
    EXPECT_NEAR(c.s.CrvFall, r.want, 1e-6) << r.u;
  }
}

TEST(QtxHysCrv, ResetAndTheHistory) {
  // Falling curve in RiseDown: a reset goes back to the start value, but a
  // second-branch value above the held value wins.
  Curve f({0.0f, 2.0f, 3.0f, 5.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
  f.first(4.0f, 0.5f);
  EXPECT_EQ(f.sub(), 3u);  // RiseDown
  EXPECT_EQ(f.call(4.0f), 0.0f);
  EXPECT_EQ(f.call(4.0f, 1, 0.5f), 0.0f);  // reset: start 0.5 limited by the first branch
  EXPECT_EQ(f.sub(), 3u);
  f.call(2.5f);  // held 0: the second branch (0) is not above it
  EXPECT_NEAR(f.call(0.5f, 1, 0.3f), 1.0, 1e-6);  // second branch 1 > held: FallUp, no reset
  EXPECT_EQ(f.sub(), 1u);
  // Rising curve driven into FallDown, then the second branch moves: the
  // chart resumes FallDown with the new branch values.
  Curve r({0.0f, 2.0f, 3.0f, 5.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});
  r.first(0.0f);
  r.call(4.0f);
  EXPECT_EQ(r.call(1.5f), 0.5f);
  EXPECT_EQ(r.sub(), 2u);
  r.x[4] = 3.0f;  // second branch now 1 at 3, 0 at 1: 0.25 at 1.5
  EXPECT_NEAR(r.call(1.5f, 0, 0.0f, 0), 0.25, 1e-6);  // without the history: RiseUp, 0
  EXPECT_EQ(r.sub(), 2u);
  EXPECT_EQ((r.s.CrvFlags >> 6) & 7u, 2u);
  EXPECT_EQ(r.mode(), 1u);
  // An unknown mode clears the mode bits and nothing more.
  r.s.CrvFlags = (r.s.CrvFlags & ~7u) | 6u;
  r.s.CrvOut = 42.0f;
  EXPECT_EQ(r.call(3.0f), 42.0f);
  EXPECT_EQ(r.mode(), 0u);
}

}  // namespace

namespace {

TEST(QtxHysCrv, ShrunkPointCountBeforeTheNewLayout) {
  // The chart's first call after the count fell to 0 still runs the old
  // two-branch layout: nothing is read beyond the points, and the call with
  // CrvRun 0 then selects the start value.
  Curve r({0.0f, 2.0f, 3.0f, 5.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});
  r.first(4.0f);
  r.n = 0;
  EXPECT_TRUE(std::isfinite(r.call(4.0f)));
  EXPECT_EQ(r.call(4.0f, 0, 2.5f, 0), 2.5f);
  EXPECT_EQ(r.mode(), 3u);
  // A stored branch length beyond the arrays is held inside them.
  Curve c({0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f});
  c.first(0.5f);
  c.s.CrvSplit = 300;
  EXPECT_TRUE(std::isfinite(c.call(0.5f)));
}

}  // namespace
