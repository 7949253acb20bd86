// Bus frequency and voltage meters on balanced, negative-sequence and
// sagging sets, and the peak-voltage meter's settled value.
#include <cmath>
#include <string>

#include "block_fixture.hpp"
#include "controls/bus_meters.hpp"
#include "meas_net.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kThird = 2.0943951023931953;

class BusMeters : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    g_run.DELT = 50e-6;
    meas_net();
  }
  // One step of FWAV22 on V sin(wt), sequence +1 or -1, scaled by `scale`.
  void fwav(int32 k, f64 V, int seq, f64 scale = 1.0) {
    at_step(k);
    const f64 x = 2 * kPi * 50.0 * g_run.TIME + 0.1;  // no zero exactly on a step
    FWAV22(scale * V * std::sin(x), scale * V * std::sin(x - seq * kThird), scale * V * std::sin(x + seq * kThird),
           VR, WO, TS, f, w, dw, Vout);
  }
  static constexpr f64 WO = 314.159, TS = 0.5, VR = 110.0;
  f64 f = 0, w = 0, dw = 0, Vout = 0;
};

// 50 Hz is 400 steps a period: six accepted intervals sum to one period,
// so w_raw is 2 pi 50; f converges to 50 with the fast time constant 3/WO.
TEST_F(BusMeters, BalancedSetGivesItsFrequency) {
  const f64 V = VR * std::sqrt(2.0 / 3.0);
  for (int32 k = 0; k <= 10000; ++k) {
    fwav(k, V, 1);
    if (g_run.TIME > 0.05) {
      ASSERT_NEAR(g_nodes.STOR(10), 2 * kPi * 50.0, 1e-9) << k;
    }
    if (g_run.TIME < 0.1 - 1e-9) {
      ASSERT_EQ(w, WO) << k;  // the filters start at the first check at 0.1 s
    }
  }
  EXPECT_NEAR(f, 50.0, 1e-6);
  EXPECT_NEAR(w, 2 * kPi * 50.0, 1e-5);
  EXPECT_NEAR(dw, (g_nodes.STOR(12) - WO) * TS, 1e-12);
}

// Negative sequence: the watched flags turn five sixths of a period apart,
// every interval is dropped, w_raw stays WO.
TEST_F(BusMeters, NegativeSequenceIntervalsAreDropped) {
  for (int32 k = 0; k <= 6000; ++k) {
    fwav(k, 90.0, -1);
    ASSERT_EQ(g_nodes.STOR(10), WO) << k;
  }
  EXPECT_NEAR(f, WO / (2 * kPi), 1e-9);
}

// Below 80 per cent of VR the six intervals are reset at every check to
// the sixth of a period at w_fast, and the filters hold.
TEST_F(BusMeters, SagResetsTheIntervalsAndHoldsTheFilters) {
  const f64 V = VR * std::sqrt(2.0 / 3.0);
  int32 k = 0;
  for (; k <= 4000; ++k) fwav(k, V, 1);
  const f64 w_fast = g_nodes.STOR(14), w_slow = g_nodes.STOR(12);
  ConsoleCapture cap;  // the sag is balanced: no unbalance report
  int32 checks = 0;
  for (; k <= 6000; ++k) {
    const f64 next_check = g_nodes.STOR(9);
    fwav(k, V, 1, 0.3);
    if (g_run.TIME > 0.25) {
      ASSERT_EQ(g_nodes.STOR(14), w_fast) << k;
      ASSERT_EQ(g_nodes.STOR(12), w_slow) << k;
      if (g_nodes.STOR(9) != next_check) {
        ++checks;
        for (int32 j = 15; j <= 20; ++j) ASSERT_NEAR(g_nodes.STOR(j), 1.047197551196598 / w_fast, 1e-15);
      }
    }
  }
  EXPECT_GT(checks, 40);
  EXPECT_EQ(cap.text.find("UNBALANCE"), std::string::npos) << cap.text;
}

// With DELT = 0.002 the filter weights use dt = 0.002 and, from 0.1 s, a
// check runs at every step.
TEST_F(BusMeters, LongStepsWeightTheFiltersByTheStep) {
  g_run.DELT = 0.002;
  for (int32 k = 0; k <= 80; ++k) {
    const f64 before = g_nodes.STOR(9);
    fwav(k, 90.0, 1);
    if (k == 0) {
      EXPECT_NEAR(g_nodes.STOR(11), 0.002 / TS, 1e-15);
      EXPECT_NEAR(g_nodes.STOR(13), 0.333333333333333 * WO * 0.002, 1e-15);
      EXPECT_NEAR(g_nodes.STOR(21), 0.25 * WO * 0.002, 1e-15);
    }
    if (g_run.TIME >= 0.1 + 1e-9) {
      EXPECT_NE(g_nodes.STOR(9), before) << k;
    }
  }
}

TEST_F(BusMeters, ZeroParameterAndUnbalanceMessages) {
  {
    ConsoleCapture cap;
    at_step(0);
    bool aborted = false;
    try {
      FWAV22(1, 2, 3, VR, WO, 0.0, f, w, dw, Vout);
    } catch (const RunAbort&) {
      aborted = true;
    }
    EXPECT_TRUE(aborted);
    EXPECT_NE(cap.text.find("YOU HAVE EITHER TS, WO OR VR EQUAL ZERO"), std::string::npos) << cap.text;
  }
  allocate_pools();
  ConsoleCapture cap;
  for (int32 k = 0; k <= 2020; ++k) {
    at_step(k);
    FWAV22(20.0, -5.0, -5.0 + 10.0, VR, WO, TS, f, w, dw, Vout);  // sums to 20: 0.182 pu
  }
  EXPECT_NE(cap.text.find(" FWAV22 MEASURING 110.00KV BUS DETECTS0.182 PU UNBALANCE"), std::string::npos)
      << cap.text;
}

// The second form with its parameters in RTCF: a balanced set gives its
// frequency from edges interpolated within the step.
TEST_F(BusMeters, RtcFormMeasuresTheFrequency) {
  const f64 p[7] = {VR, WO, 2.0, 0.0, 0.01, 0.05, 1.5};
  const f64 V = VR * std::sqrt(2.0 / 3.0);
  f64 v[3];
  for (int32 k = 0; k <= 12000; ++k) {
    at_step(k);
    for (int32 j = 0; j < 7; ++j) g_stor.RTCF(1 + j) = p[j];
    const f64 x = 2 * kPi * 50.0 * g_run.TIME + 0.1;
    v[0] = V * std::sin(x), v[1] = V * std::sin(x - kThird), v[2] = V * std::sin(x + kThird);
    FWAV22_RTC(v, w, dw, Vout);
    if (g_run.TIME > 0.05) {
      ASSERT_NEAR(g_stor.STORF(3), 2 * kPi * 50.0, 1e-3) << k;  // linear interpolation of the zeros
    }
  }
  EXPECT_NEAR(w, 2 * kPi * 50.0, 1e-3);
  EXPECT_NEAR(dw, (g_stor.STORF(4) - WO) * 2.0, 1e-12);
  EXPECT_EQ(g_ptrs.NRTCF, 8);
}

// A balanced set whose line-to-line RMS equals VB settles at 1.0 per unit
// without the pre-filters; a grounded node counts as 0 V.
TEST_F(BusMeters, PeakVoltageMeterSettlesAtOnePerUnit) {
  const f64 VB = 66.0, V = VB * std::sqrt(2.0 / 3.0);
  f64 y = 0, lo = 1e9, hi = -1e9;
  for (int32 k = 0; k <= 20000; ++k) {
    at_step(k);
    balanced_v(1, V, 2 * kPi * 50.0 * g_run.TIME);
    VPEAK3PH(1, 2, 3, kSS, 2.0, VB, 2 * kPi * 50.0, y);
    if (g_run.TIME > 0.8) lo = std::min(lo, y), hi = std::max(hi, y);
  }
  EXPECT_NEAR(0.5 * (lo + hi), 1.0, 2e-3);
  EXPECT_LT(hi - lo, 2e-3);
  allocate_pools();
  at_step(0);
  set_v(1, 5.0);
  VPEAK3PH(1, 0, 0, kSS, 2.0, 10.0, 314.0, y);
  EXPECT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace korva::test
