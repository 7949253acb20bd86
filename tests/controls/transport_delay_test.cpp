// Transport delays: sample counts and intervals of the set-up, the delayed
// samples of both modes, and the initial fill.
#include <cmath>
#include <vector>

#include "block_fixture.hpp"
#include "controls/transport_delay.hpp"

namespace korva::test {
namespace {

struct InitCase {
  int32 mode, maximum;
  f64 delt, T;
  int32 N;
  f64 dt;
};

TEST_F(BlockTest, TdelayInitSampleCountsAndIntervals) {
  const InitCase cases[] = {
      {0, 100, 50e-6, 0.1, 100, 0.001},      // N0 = 2000 limited to 100
      {0, 100, 0.1, 0.25, 3, 0.25 / 3},       // 2.5 rounds up
      {1, 100, 0.1, 0.25, 2, 0.125},          // truncated
      {1, 100, 0.1, 0.3, 3, 0.1},             // 2.9999999999999996 + 2e-15
      {0, 100, 0.1, 0.04, 0, 0.0},            // below half a step
      {1, 100, 0.1, 0.09, 0, 0.0},            // below one step
      {0, 100, 0.1, -1.0, -10, 0.0},          // negative delay
  };
  for (const InitCase& c : cases) {
    allocate_pools();
    g_run.DELT = c.delt;
    at_step(0);
    TDELAY_INIT(c.mode, c.maximum, 0, c.T, 0.0);
    EXPECT_EQ(g_stor.RTCI(1), c.N) << c.T;
    EXPECT_DOUBLE_EQ(g_stor.RTCF(1), c.dt) << c.T;
    EXPECT_EQ(g_stor.RTCL(1), c.mode > 0 ? kTrue : kFalse);
  }
  // Without the 2e-15 the second form truncates 0.3 / 0.1 to 2.
  g_run.DELT = 0.1;
  at_step(0);
  TDELAY2_INIT(1, 100, 0.3);
  EXPECT_EQ(g_stor.RTCI(1), 2);
}

// Runs a delay for as many steps as there are input samples u(k); set-up in
// step 0.
std::vector<f64> run_delay(int32 mode, int32 maximum, int32 flag, f64 T, f64 init, const std::vector<f64>& u) {
  std::vector<f64> y;
  const int32 n = static_cast<int32>(u.size());
  for (int32 k = 0; k < n; ++k) {
    at_step(k);
    if (k == 0) {
      TDELAY_INIT(mode, maximum, flag, T, init);
      g_ptrs = StoragePointers{};
    }
    f64 out = -99;
    TDELAY(u[static_cast<std::size_t>(k)], out);
    y.push_back(out);
  }
  return y;
}

f64 ramp(int32 k) { return 1.0 + k; }

// Samples of f(k) for k = 0 .. n-1.
template <class F>
std::vector<f64> samples(int32 n, F f) {
  std::vector<f64> u;
  for (int32 k = 0; k < n; ++k) u.push_back(f(k));
  return u;
}

TEST_F(BlockTest, PlainDelayGivesTheInputNStepsBack) {
  g_run.DELT = 1.0 / 1024;
  const auto y = run_delay(0, 100, 0, 5 * g_run.DELT, 0.0, samples(30, ramp));
  for (int32 k = 0; k < 30; ++k) EXPECT_EQ(y[k], k <= 5 ? ramp(0) : ramp(k - 5)) << k;
}

TEST_F(BlockTest, PlainDelayWithCoarseSamplesGivesSamplesHundredOld) {
  // 0.1 s with at most 100 samples at DELT = 50 us: a sample every 1 ms
  // (every 20 steps), output 100 samples old.
  g_run.DELT = 50e-6;
  std::vector<f64> y;
  const int32 n = 2600;
  for (int32 k = 0; k < n; ++k) {
    at_step(k);
    if (k == 0) {
      TDELAY_INIT(0, 100, 0, 0.1, 0.0);
      g_ptrs = StoragePointers{};
    }
    f64 out;
    TDELAY(static_cast<f64>(k), out);
    y.push_back(out);
  }
  EXPECT_EQ(g_stor.STORI(2), 1 + 129);  // samples taken, counted from 1
  // The sample taken at step 20 j holds 20 j. Between the samples 100 + j
  // and 100 + j + 1 the ring holds samples j + 1 .. 100 + j and gives out
  // the oldest, which the next sample replaces: 100 samples older than it.
  for (int32 j = 1; j < 25; ++j) EXPECT_EQ(y[20 * (100 + j) + 10], 20.0 * (j + 1)) << j;
}

TEST_F(BlockTest, InitialFlagChoosesTheFirstOutput) {
  const auto y0 = run_delay(0, 100, 0, 5e-3, 7.0, samples(2, ramp));
  EXPECT_EQ(y0[0], ramp(0));
  allocate_pools();
  const auto y1 = run_delay(0, 100, 1, 5e-3, 7.0, samples(2, ramp));
  EXPECT_EQ(y1[0], 7.0);
  allocate_pools();
  const auto yi = run_delay(1, 100, 2, 5e-3, -3.0, samples(2, ramp));
  EXPECT_EQ(yi[0], -3.0);
}

TEST_F(BlockTest, ZeroDelayPassesTheInput) {
  for (const int32 mode : {0, 1}) {
    allocate_pools();
    const auto y = run_delay(mode, 100, 0, 0.0, 0.0, samples(5, ramp));
    for (int32 k = 0; k < 5; ++k) EXPECT_EQ(y[k], ramp(k)) << mode;
  }
}

TEST_F(BlockTest, InterpolatingDelayOfARampIsTheRampDelayed) {
  // T = 2.5 DELT: N = 2 samples 1.25 DELT apart, ring of 3; a ramp comes out
  // delayed once the ring holds samples of the ramp.
  g_run.DELT = 1.0 / 1024;
  const f64 D = g_run.DELT;
  const auto y = run_delay(1, 100, 0, 2.5 * D, 0.0, samples(60, [](int32 k) { return 10.0 * k; }));
  // The ring samples the ramp at sampling instants; between them the output
  // interpolates, so it rises by 10 per step once settled and lags by the
  // delay up to the sampling phase: 10 (k - 2.5) <= y <= 10 (k - 1.25) + tolerance.
  for (int32 k = 10; k < 60; ++k) {
    EXPECT_GE(y[k], 10.0 * (k - 2.5 - 1.25) - 1e-9) << k;
    EXPECT_LE(y[k], 10.0 * (k - 1.25) + 1e-9) << k;
  }
}

TEST_F(BlockTest, SecondFormStartsFromZeroSlots) {
  g_run.DELT = 1.0 / 1024;
  std::vector<f64> y;
  for (int32 k = 0; k < 10; ++k) {
    at_step(k);
    if (k == 0) {
      TDELAY2_INIT(0, 100, 3 * g_run.DELT);
      g_ptrs = StoragePointers{};
    }
    f64 out;
    TDELAY2(ramp(k), out);
    y.push_back(out);
  }
  for (int32 k = 0; k < 10; ++k) EXPECT_EQ(y[k], k <= 3 ? 0.0 : ramp(k - 3)) << k;
}

}  // namespace
}  // namespace korva::test
