// Comparators and crossing detectors over short step sequences.
#include <vector>

#include "block_fixture.hpp"
#include "controls/comparators.hpp"

namespace korva::test {
namespace {

struct Out {
  f64 v, t;
};

// Runs one block instance over the steps 0..n-1; call(k, out) makes the call.
template <typename Call>
std::vector<Out> run(int32 n, Call call) {
  std::vector<Out> r;
  for (int32 k = 0; k < n; ++k) {
    at_step(k);
    f64 o[2] = {-9, -9};
    call(k, o);
    r.push_back({o[0], o[1]});
  }
  return r;
}

TEST_F(BlockTest, ComparatorLevelModeWithEqualInputsGivesV3AndNoCrossing) {
  const auto r = run(4, [](int32, f64* o) { COMPARATOR(1, 0, 2.0, 2.0, 10, 20, 30, o); });
  for (const Out& o : r) {
    EXPECT_EQ(o.v, 30);
    EXPECT_EQ(o.t, 0.0);
  }
}

TEST_F(BlockTest, ComparatorLevelModeCrossingTimeWithInterpolation) {
  const f64 a[] = {-1.0, 1.0, -1.0, 0.0};
  const auto r = run(4, [&](int32 k, f64* o) { COMPARATOR(1, 0, a[k], 0.0, 10, 20, 30, o); });
  EXPECT_EQ(r[1].v, 10);
  EXPECT_DOUBLE_EQ(r[1].t, 0.5 * DELT());
  EXPECT_EQ(r[2].v, 30);
  EXPECT_DOUBLE_EQ(r[2].t, 0.5 * DELT());
  // Rising to exactly 0: a crossing with time 0, and the strict level test
  // gives V3.
  EXPECT_EQ(r[3].v, 30);
  EXPECT_EQ(r[3].t, 0.0);
}

TEST_F(BlockTest, ComparatorPulseMode) {
  // V2 in the first step even with A > B; V1/V3 in crossing steps, time 0
  // with the flag 0; V2 in the step after.
  const f64 a[] = {1.0, -1.0, -1.0, 3.0, 3.0};
  const auto r = run(5, [&](int32 k, f64* o) { COMPARATOR(0, 1, a[k], 0.0, 10, 20, 30, o); });
  const f64 want[] = {20, 30, 20, 10, 20};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(r[k].v, want[k]) << k;
    EXPECT_EQ(r[k].t, 0.0) << k;
  }
  const auto ri = run(5, [&](int32 k, f64* o) { COMPARATOR(1, 1, a[k], 0.0, 10, 20, 30, o); });
  EXPECT_DOUBLE_EQ(ri[3].t, 0.75 * DELT());
}

TEST_F(BlockTest, ZeroCrossAlwaysGivesTheTime) {
  const f64 x[] = {1.0, -3.0, -3.0, 1.0};
  const auto r = run(4, [&](int32 k, f64* o) { ZERO_CROSS(x[k], o); });
  EXPECT_EQ(r[0].v, 0.0);
  EXPECT_EQ(r[1].v, -1.0);
  EXPECT_DOUBLE_EQ(r[1].t, 0.75 * DELT());
  EXPECT_EQ(r[2].v, 0.0);
  EXPECT_EQ(r[3].v, 1.0);
  EXPECT_DOUBLE_EQ(r[3].t, 0.25 * DELT());
}

TEST_F(BlockTest, HystCompWithoutBandIsAComparatorAgainstB) {
  // A = 0 < B = 1: state L0 below B, 1 - L0 from B on, with B's crossing time.
  const f64 x[] = {0.0, 2.0, 0.5, 0.5};
  const auto r = run(4, [&](int32 k, f64* o) { HYST_COMP(0, 1, x[k], 0.0, 1.0, o); });
  EXPECT_EQ(r[0].v, 0.0);
  EXPECT_EQ(r[1].v, 1.0);
  EXPECT_DOUBLE_EQ(r[1].t, 0.5 * DELT());
  EXPECT_EQ(r[2].v, 0.0);
  EXPECT_DOUBLE_EQ(r[2].t, 1.0 / 3.0 * DELT());
}

TEST_F(BlockTest, HystCompBandHoldsAndStartsAtL0) {
  // Band from B = -1 to A = 1; x in the band in the first step gives L0.
  const f64 x[] = {0.0, 2.0, 0.0, -2.0, 0.5};
  const auto r = run(5, [&](int32 k, f64* o) { HYST_COMP(1, 1, x[k], 1.0, -1.0, o); });
  const f64 want[] = {1, 0, 0, 1, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r[k].v, want[k]) << k;
  EXPECT_DOUBLE_EQ(r[1].t, 0.5 * DELT());  // x - A from -1 to 1
  EXPECT_EQ(r[2].t, 0.0);                   // inside the band
  EXPECT_DOUBLE_EQ(r[3].t, 0.5 * DELT());  // x - B from 1 to -1
}

TEST_F(BlockTest, CrossPulseWithZeroHoldLastsOneStep) {
  // x through L = 0 without slope information (x1 = x2 before): the plain
  // crossing starts the pulse.
  const f64 x[] = {-1.0, -1.0, -1.0, 1.0, 1.0, 1.0};
  const auto r = run(6, [&](int32 k, f64* o) { CROSS_PULSE(1, 0.0, 100.0, -100.0, x[k], 0.0, o); });
  EXPECT_EQ(r[2].v, 0.0);
  EXPECT_EQ(r[3].v, 1.0);
  EXPECT_DOUBLE_EQ(r[3].t, 0.5 * DELT());
  EXPECT_EQ(r[4].v, 0.0);
}

TEST_F(BlockTest, CrossExtrapWithFlatHistoryGivesThePlainCrossing) {
  // x1 = x2 would divide by zero in the slope: the plain result stands.
  const f64 x[] = {-1.0, -1.0, -1.0, 3.0};
  const auto r = run(4, [&](int32 k, f64* o) { CROSS_EXTRAP(x[k], 0.0, -0.5, -2.0, o); });
  EXPECT_EQ(r[3].v, 1.0);
  EXPECT_DOUBLE_EQ(r[3].t, 0.75 * DELT());
  EXPECT_EQ(r[0].v, 0.0);
}

TEST_F(BlockTest, CrossExtrapRefinesTheTimeFromTheSlope) {
  // P = -0.2, Q = 0.3, L = 0; x -1, -0.5, -0.1. In the third step
  // e = 2 (-0.5) + 1 = 0: U (P < e) and D (e < Q, within the band) hold;
  // tb = DELT + (x1 - P) DELT / (x1 - x2) = 0.4 DELT, s = (Q - x) / tb,
  // r = 0: tau = (x - L) / (r - s) = 0.1 DELT.
  const f64 x[] = {-1.0, -0.5, -0.1};
  const auto r = run(3, [&](int32 k, f64* o) { CROSS_EXTRAP(x[k], 0.0, -0.2, 0.3, o); });
  EXPECT_EQ(r[1].v, 0.0);
  EXPECT_EQ(r[1].t, 0.0);
  EXPECT_EQ(r[2].v, 1.0);
  EXPECT_NEAR(r[2].t, 0.1 * DELT(), 1e-18);
}

TEST_F(BlockTest, CrossHystSetsOnUpwardAndClearsOnDownwardCrossing) {
  const f64 x[] = {0.0, 0.0, 2.0, 2.0, -2.0, -2.0};
  const auto r = run(6, [&](int32 k, f64* o) { CROSS_HYST(1, 100.0, -100.0, x[k], 1.0, -1.0, x[k], o); });
  const f64 want[] = {0, 0, 1, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r[k].v, want[k]) << k;
  EXPECT_GE(r[2].t, 1e-5 * DELT());
  // Starting above L1 starts set.
  allocate_pools();
  const auto s = run(2, [&](int32, f64* o) { CROSS_HYST(1, 100.0, -100.0, 2.0, 1.0, -1.0, 2.0, o); });
  EXPECT_EQ(s[0].v, 1.0);
}

}  // namespace
}  // namespace korva::test
