// Timers and pulse blocks over short step sequences.
#include <vector>

#include "block_fixture.hpp"
#include "controls/timers.hpp"
#include "network/logic_interp.hpp"

namespace korva::test {
namespace {

TEST_F(BlockTest, OnDelayZeroDelayPassesARiseWithItsOwnTime) {
  at_step(1);
  f64 in[2] = {1.0, 0.3 * DELT()}, out[2];
  ON_DELAY(1, 0.0, in, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 0.3 * DELT());
}

TEST_F(BlockTest, OnDelayDropDuringTheDelayRestarts) {
  const f64 x[] = {1, 1, 0, 1, 1, 1, 1};
  std::vector<f64> v;
  for (int32 k = 0; k < 7; ++k) {
    at_step(k);
    f64 in[2] = {x[k], 0.0}, out[2];
    ON_DELAY(0, 2.5 * DELT(), in, out);
    v.push_back(out[0]);
    EXPECT_EQ(out[1], 0.0);
  }
  // Rise at step 3, end at 5.5 DELT: on from step 6.
  EXPECT_EQ(v, (std::vector<f64>{0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(BlockTest, OnOffDelayTurnsOnExactlyOneDelayLater) {
  // TON = 2.5 DELT, input rising with time 0 at step 1: on at step 4 with
  // time 0.5 DELT; then off TOFF = 1.25 DELT after the fall at step 6 with
  // time 0.2 DELT.
  const f64 x[] = {0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  const f64 tx[] = {0, 0, 0, 0, 0, 0, 0.2, 0, 0, 0};
  std::vector<f64> v, t;
  for (int32 k = 0; k < 10; ++k) {
    at_step(k);
    f64 in[2] = {x[k], tx[k] * DELT()}, out[2];
    ONOFF_DELAY(0, 2.5 * DELT(), 1.25 * DELT(), in, out);
    v.push_back(out[0]);
    t.push_back(out[1] / DELT());
  }
  EXPECT_EQ(v, (std::vector<f64>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0}));
  EXPECT_NEAR(t[4], 0.5, 1e-12);
  // Event at TIME_6 - 0.2 DELT; off at +1.25 DELT = TIME_8 - 0.95 DELT.
  EXPECT_NEAR(t[8], 0.95, 1e-12);
  for (int k : {0, 1, 2, 3, 5, 6, 7, 9}) EXPECT_EQ(t[k], 0.0) << k;
}

TEST_F(BlockTest, OnOffDelayInitialSelectorOneStartsOn) {
  for (int32 k = 0; k < 3; ++k) {
    at_step(k);
    f64 in[2] = {1.0, 0.0}, out[2];
    ONOFF_DELAY(1, 5 * DELT(), 5 * DELT(), in, out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.0);
  }
}

TEST_F(BlockTest, MonostableWithoutInterpolationLastsTheWidth) {
  const f64 x[] = {0, 1, 1, 1, 1, 1, 1, 1};
  std::vector<f64> v;
  for (int32 k = 0; k < 8; ++k) {
    at_step(k);
    f64 in[2] = {x[k], 0.0}, out[2];
    MONOSTABLE(0, 3.5 * DELT(), in, out);
    v.push_back(out[0]);
  }
  EXPECT_EQ(v, (std::vector<f64>{0, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(BlockTest, MonostableWithInterpolationEndsWithTheTimePastItsEnd) {
  std::vector<f64> v, t;
  for (int32 k = 0; k < 6; ++k) {
    at_step(k);
    f64 in[2] = {k >= 1 ? 1.0 : 0.0, k == 1 ? 0.25 * DELT() : 0.0}, out[2];
    MONOSTABLE(1, 2.0 * DELT(), in, out);
    v.push_back(out[0]);
    t.push_back(out[1] / DELT());
  }
  // Trigger at TIME_1 - 0.25 DELT, end at TIME_3 - 0.25 DELT.
  EXPECT_EQ(v, (std::vector<f64>{0, 1, 1, 0, 0, 0}));
  EXPECT_NEAR(t[1], 0.25, 1e-12);
  EXPECT_NEAR(t[3], 0.25, 1e-9);
}

TEST_F(BlockTest, DelaySwitchGoesToBAfterTheDelayAndHoldsItForTheMinimumTime) {
  // D = 1.5 DELT, M = 3.2 DELT; a <= b in steps 1 to 3, then a > b: B from
  // TIME_1 + D on, kept until TIME_1 + D + M although a > b from step 4.
  std::vector<f64> v;
  for (int32 k = 0; k < 8; ++k) {
    at_step(k);
    const f64 a = k >= 1 && k <= 3 ? 0.0 : 1.0;
    v.push_back(DELAY_SWITCH(1.5 * DELT(), 3.2 * DELT(), a, 0.5, 10.0, 20.0));
  }
  EXPECT_EQ(v, (std::vector<f64>{10, 10, 10, 20, 20, 20, 10, 10}));
}

// The two blocks named DELAY_SWITCH: the integer on/off form keeps its
// output in an argument and takes 1 STORI and 1 STORF; the real form
// returns its value and takes 3 STOR.
TEST_F(BlockTest, BothDelaySwitchFormsReachTheirOwnCode) {
  int32 out = -1;
  DELAY_SWITCH(int32{1}, int32{0}, 0.0, 0.0, int32{0}, out);
  EXPECT_EQ(g_ptrs.NEXC, 0);
  EXPECT_GT(g_ptrs.NSTORI + g_ptrs.NSTORF, 2);
  g_ptrs = StoragePointers{};
  const f64 r = DELAY_SWITCH(0.0, 0.0, 0.0, 1.0, 10.0, 20.0);
  EXPECT_EQ(r, 20.0);
  EXPECT_EQ(g_ptrs.NEXC, 3);
  EXPECT_EQ(g_ptrs.NSTORI, 1);
  EXPECT_EQ(g_ptrs.NSTORF, 1);
}

TEST_F(BlockTest, TrigPulseStartsOnTheRisingComparisonAndLastsItsDuration) {
  std::vector<logical> res;
  std::vector<int32> state;
  for (int32 k = 0; k < 8; ++k) {
    at_step(k);
    res.push_back(TRIG_PULSE(k >= 2 ? 1 : 0, 0, 5, 1, 2.5 * DELT()));
    state.push_back(g_stor.STORI(1));
  }
  // Rising at step 2: pulse until TIME_2 + 2.5 DELT (steps 2..4); during
  // the pulse the result is false; the pulse ends at step 5, and the
  // comparison rises again at step 6.
  EXPECT_EQ(state, (std::vector<int32>{0, 0, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(res[2], kTrue);
  EXPECT_EQ(res[3], kFalse);
  EXPECT_EQ(res[5], kFalse);
  EXPECT_EQ(res[6], kTrue);
  // TRIG_PULSE_R reads the limit of its set-up.
  allocate_pools();
  at_step(0);
  TRIG_SETUP(0);
  at_step(1);
  logical r = kTrue;
  TRIG_PULSE_R(1, 0, 1, r, DELT());
  EXPECT_EQ(r, kFalse);  // value 1 is not below the limit 0
  EXPECT_EQ(g_ptrs.NRTCI, 2);
}

}  // namespace
}  // namespace korva::test
