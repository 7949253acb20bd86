// RMS meters against closed forms: the sliding windows on balanced sets and
// sines, the correlation meters on a sine, the recursive estimate, the
// window clock; and the refusal of windows that cannot be sized.
#include <cmath>
#include <string>

#include "block_fixture.hpp"
#include "controls/phase_meters.hpp"
#include "controls/rms_meters.hpp"
#include "meas_net.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

constexpr f64 kW = 2 * 3.141592653589793 * 50.0;

class RmsMeters : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    g_run.DELT = 50e-6;
    allocate_pools(1000);
    meas_net();
  }
};

// 50 Hz, DELT 50 us, N = 512: one sample per step, M = 400. The sampled
// quantity of a balanced set is constant: G V sqrt 1.5 from the M-th sample.
TEST_F(RmsMeters, LineToLineWindowOfABalancedSetFromTheMthSample) {
  const f64 V = 1000.0, G = 0.001;
  // The sample instants are summed, so that TIME may stop just short of
  // one: that sample comes a step later, interpolated back. Samples are
  // counted at the window index.
  int32 samples = 0, last_index = 0;
  for (int32 k = 0; k < 900; ++k) {
    at_step(k);
    balanced_v(1, V, kW * g_run.TIME + 0.4);
    f64 y = -1;
    RMS3PH_VLL(512, kSS, 1, 2, 3, 50.0, G, 0.0, y);
    EXPECT_EQ(g_stor.STORI(2), 400);
    EXPECT_EQ(g_ptrs.NSTORF, 1 + 405);
    if (g_stor.STORI(1) != last_index) ++samples;
    last_index = g_stor.STORI(1);
    if (samples >= 400) {
      EXPECT_NEAR(y, G * V * std::sqrt(1.5), 1e-12 * G * V) << k;
    } else {
      EXPECT_NEAR(y, G * V * std::sqrt(1.5 * samples / 400.0), 1e-9 * G * V) << k;  // filled from X0 = 0
    }
  }
}

TEST_F(RmsMeters, ThreeSignalWindowIsTheMeanOfTheSquares) {
  for (int32 k = 0; k < 401; ++k) {
    at_step(k);
    f64 y;
    RMS3PH_WIN(512, 3.0, -4.0, 12.0, 50.0, 2.0, 0.0, y);
    if (k >= 420) {
      EXPECT_NEAR(y, 2.0 * std::sqrt((9.0 + 16.0 + 144.0) * 0.333333333333333), 1e-12) << k;
    }
  }
}

// A sin wt: A / sqrt 2 after one period with one sample per step (equally
// spaced samples over a whole period), within (w DELT)^2 A with N = 64
// samples interpolated between the steps.
TEST_F(RmsMeters, OneSignalWindowOfASine) {
  const f64 A = 325.0;
  for (int32 N : {512, 64}) {
    allocate_pools(1000);
    f64 y = 0;
    for (int32 k = 0; k <= 1300; ++k) {
      at_step(k);
      RMS1PH_WIN(N, 50.0, A * std::sin(kW * g_run.TIME + 0.1), 1.0, 100.0, y);
      if (k == 0) {
        const f64 M = N == 512 ? 400 : 64;
        EXPECT_NEAR(y, std::sqrt((100.0 * 100.0 * (M - 1) + std::pow(A * std::sin(0.1), 2)) / M), 1e-9);
      }
      if (k >= 420) {  // a period of samples and more
        const f64 tol = N == 512 ? 1e-12 * A : std::pow(kW * g_run.DELT, 2) * A;
        ASSERT_NEAR(y, A / std::sqrt(2.0), tol) << N << " " << k;
      }
    }
    EXPECT_EQ(g_stor.STORI(2), N == 512 ? 400 : 64);
  }
}

TEST_F(RmsMeters, ConstantInputFillsTheWindowSampleBySample) {
  f64 y = 0;
  for (int32 k = 0; k < 420; ++k) {
    at_step(k);
    RMS1PH_WIN(512, 50.0, 2.0, 1.0, 0.0, y);
    if (k == 0) {
      EXPECT_NEAR(y, std::sqrt(4.0 / 400), 1e-15);
    }
  }
  EXPECT_NEAR(y, 2.0, 1e-12);
}

// f = 0 or N < 1 would size the window by a division by zero: refused in
// the first step with a message naming the value.
TEST_F(RmsMeters, WindowsThatCannotBeSizedAreRefused) {
  struct Case {
    int32 N;
    f64 f;
    int which;
    const char* text;
  };
  const Case cases[] = {{64, 0.0, 0, "Frequency must not be zero (f = 0)"},
                        {0, 50.0, 1, "Samples per period must be at least 1 (N = 0)"},
                        {-3, 50.0, 2, "Samples per period must be at least 1 (N = -3)"},
                        {8, 0.0, 3, "WIN_CLOCK - Frequency must not be zero"}};
  for (const Case& c : cases) {
    allocate_pools();  // the abort path releases the arrays
    meas_net();
    ConsoleCapture cap;
    at_step(0);
    bool aborted = false;
    try {
      f64 y, s;
      int32 M, j;
      switch (c.which) {
        case 0: RMS1PH_WIN(c.N, c.f, 1.0, 1.0, 0.0, y); break;
        case 1: RMS3PH_WIN(c.N, 1, 2, 3, c.f, 1.0, 0.0, y); break;
        case 2: RMS3PH_VLL(c.N, kSS, 1, 2, 3, c.f, 1.0, 0.0, y); break;
        default: WIN_CLOCK(c.N, c.f, s, M, j); break;
      }
    } catch (const RunAbort& a) {
      aborted = true;
      EXPECT_EQ(a.status, 2000);
    }
    EXPECT_TRUE(aborted) << c.text;
    EXPECT_NE(cap.text.find(c.text), std::string::npos) << cap.text;
  }
}

// From cleared storage the reference's sign starts at +1, so that a steady
// sine of amplitude V settles near V / sqrt 2; 0 during the first twelfth
// of a period.
TEST_F(RmsMeters, CorrelationMetersSettleNearTheRms) {
  const f64 V = 10.0;
  for (int which = 0; which < 3; ++which) {
    allocate_pools(1000);
    f64 r = 0;
    for (int32 k = 0; k <= 10000; ++k) {
      at_step(k);
      const f64 x = V * std::sin(kW * g_run.TIME);
      set_v(1, x);
      set_i(1, x);
      switch (which) {
        case 0: r = CRMS_SIGNAL(x, 0.02, 50.0, 0.0); break;
        case 1: r = CRMS_NODES(kSS, 1, 0, 0.02, 50.0, 0.0); break;
        default: r = CRMS11(kSS, 1, 0.02, 50.0, 0.0); break;
      }
      if (g_run.TIME < 0.02 / 12 - 1e-9) {
        ASSERT_EQ(r, 0.0) << k;
      }
    }
    EXPECT_NEAR(r, V / std::sqrt(2.0), 0.02 * V) << which;
  }
}

TEST_F(RmsMeters, CorrelationMeterRefusesAZeroFrequency) {
  ConsoleCapture cap;
  bool aborted = false;
  try {
    (void)CRMS_SIGNAL(1.0, 0.02, 0.0, 0.0);
  } catch (const RunAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_NE(cap.text.find("CRMS_SIGNAL - Frequency must not be zero (f = 0)"), std::string::npos) << cap.text;
}

TEST_F(RmsMeters, RecursiveEstimate) {
  // T <= DELT: a = 1, y = (sqrt(y_prev^2 + 8 x^2) + y_prev) / 4; the first
  // result is |x| sqrt(a / (1 + a)); a constant converges to |x|.
  at_step(0);
  EXPECT_NEAR(RMS_RECUR(-3.0, 0.0), 3.0 * std::sqrt(0.5), 1e-15);
  f64 y = 3.0 * std::sqrt(0.5);
  for (int32 k = 1; k < 60; ++k) {
    at_step(k);
    const f64 want = (std::sqrt(y * y + 8 * 9.0) + y) / 4;
    y = RMS_RECUR(-3.0, 0.0);
    EXPECT_NEAR(y, want, 1e-14);
  }
  EXPECT_NEAR(y, 3.0, 1e-12);
  EXPECT_NEAR(RMS3_INST(1.0, 2.0, 2.0), std::sqrt(3.0), 1e-15);
}

TEST_F(RmsMeters, WindowClockAndSampler) {
  // N DELT f = 0.5: a sample every second step, M = N.
  const f64 f = 0.5 / (8 * g_run.DELT);
  for (int32 k = 0; k < 12; ++k) {
    at_step(k);
    f64 s, z;
    int32 M, j;
    WIN_CLOCK(8, f, s, M, j);
    WIN_SAMPLE(j, s, 10.0 * k, z);
    EXPECT_EQ(M, 8);
    EXPECT_EQ(j, k % 2 == 0 ? (k / 2) % 8 + 1 : 0) << k;
    EXPECT_NEAR(z, 10.0 * (k - k % 2), 1e-9) << k;  // the samples fall on steps
  }
  // N DELT f >= 1: a sample every step, M = NINT(1 / (f DELT)).
  allocate_pools();
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    f64 s;
    int32 M, j;
    WIN_CLOCK(512, 50.0, s, M, j);
    EXPECT_EQ(M, 400);
    EXPECT_EQ(j, k + 1);
    EXPECT_NEAR(s, 0.0, 1e-9);
  }
}

TEST_F(RmsMeters, PowerFactorAngle) {
  f64 V, I;
  for (f64 phi : {0.0, 0.5, -1.0, 2.5}) {
    const f64 a = 0.7;
    const f64 va = 10 * std::cos(a), vb = 10 * std::cos(a - 2.0943951023931953), vc = 10 * std::cos(a + 2.0943951023931953);
    const f64 ia = 2 * std::cos(a - phi), ib = 2 * std::cos(a - phi - 2.0943951023931953),
              ic = 2 * std::cos(a - phi + 2.0943951023931953);
    EXPECT_NEAR(PF_ANGLE3(va, vb, vc, ia, ib, ic, V, I), phi, 1e-12) << phi;
    EXPECT_NEAR(V, 10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(I, 2 / std::sqrt(2.0), 1e-12);
  }
  EXPECT_EQ(PF_ANGLE3(1, 2, 3, 0, 0, 0, V, I), 0.0);
  EXPECT_EQ(I, 0.0);
}

}  // namespace
}  // namespace korva::test
