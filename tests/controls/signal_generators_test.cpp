// Signal and surge generators against waveforms computed here.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "block_fixture.hpp"
#include "controls/signal_generators.hpp"
#include "controls/surges.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

// Steps the signal and surge generator blocks over a grid of time steps and compares value, event
// time, stored slots and pool pointers with references worked out here. The blocks keep their
// state in shared pools and find it by the order of their calls, so the pointers must be back at
// the start before a block is called again; at_step does this for a new step, a fresh
// StoragePointers within one. Generators split into a set-up and a step call need the set-up
// first, since it writes the RTCF constants that the step reads. allocate_pools starts a new case
// inside a test.
constexpr f64 kPi = 3.14159265358979323846;

// Overlapping matches count too, because the search resumes one character after the last hit.
size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// The carrier of the case: triangle, duty 50 %, -1 .. 1.
TEST_F(BlockTest, SignalGenTriangleCarrier) {
  g_run.DELT = 1e-5;
  const f64 f = 1000.0, P = 1e-3, H = P / 2;
  f64 tau = 0.0;
  // 350 steps of 10 us cover 3.5 periods of 1 ms, so the wrap is passed three times.
  for (int32 k = 0; k < 350; ++k) {
    at_step(k);
    // The 9s make an output that the block leaves unwritten fail the comparison.
    f64 out[2] = {9, 9};
    SIGNAL_GEN(1, 0, 0.0, f, 50.0, 1.0, -1.0, out);
    if (tau >= P) tau -= P;
    // Rises for H = 0.5 ms, then falls for the rest: tau = 0.25 ms gives -1 + 4000 x 0.00025 = 0,
    // and tau = 0.75 ms gives 0 again on the way down.
    const f64 want = tau <= H ? -1.0 + 2.0 / H * tau : 1.0 - (tau - H) * 2.0 / (P - H);
    ASSERT_NEAR(out[0], want, 1e-12) << k;
    ASSERT_EQ(out[1], 0.0);
    tau += g_run.DELT;
    // Pointers start at 1, so 7 and 2 mean six STORF slots and one STORL slot per call.
    ASSERT_EQ(g_ptrs.NSTORF, 7);
    ASSERT_EQ(g_ptrs.NSTORL, 2);
  }
}

TEST_F(BlockTest, SignalGenStartsAtMinusOnePeaksAtHalfPeriodAndPhase) {
  g_run.DELT = 1e-4;
  std::vector<f64> y;
  for (int32 k = 0; k <= 100; ++k) {
    at_step(k);
    f64 out[2];
    SIGNAL_GEN(1, 0, 0.0, 100.0, 50.0, 1.0, -1.0, out);
    y.push_back(out[0]);
  }
  EXPECT_EQ(y[0], -1.0);
  EXPECT_NEAR(y[50], 1.0, 1e-12);
  // Looser than at the peak: rounding may put step 100 on either side of the wrap, but the
  // triangle is continuous there and stays near -1.
  EXPECT_NEAR(y[100], -1.0, 1e-9);
  // Phase 90 degrees starts a quarter period in; duty 150 % acts as 100 %:
  // no falling slope, the value jumps back to the minimum at the wrap.
  allocate_pools();
  at_step(0);
  f64 out[2];
  SIGNAL_GEN(1, 0, 90.0, 100.0, 150.0, 1.0, -1.0, out);
  // 90 degrees of a 10 ms period is 2.5 ms; a rise of 2 over the whole period gives -1 + 200 x
  // 0.0025 = -0.5.
  EXPECT_NEAR(out[0], -1.0 + 2.0 / 0.01 * 0.0025, 1e-12);
  EXPECT_EQ(g_stor.STORF(5), 0.0);  // S2
  // The rise takes the full 1/100 s, not the 0.015 s that 150 % would give.
  EXPECT_NEAR(g_stor.STORF(3), 0.01, 1e-15);
}

TEST_F(BlockTest, SignalGenRectangleWithInterpolation) {
  g_run.DELT = 3e-4;
  const f64 P = 1e-3, H = 0.4e-3;  // 1 kHz, duty 40 %
  f64 tau = 0.0;
  bool high = false;
  for (int32 k = 0; k < 40; ++k) {
    at_step(k);
    f64 out[2];
    SIGNAL_GEN(2, 1, 0.0, 1000.0, 40.0, 2.0, -3.0, out);
    bool wrapped = false;
    // The comma keeps both assignments under the if.
    if (tau >= P) tau -= P, wrapped = true;
    f64 v, t;
    if (tau < H) {
      v = 2.0;
      t = wrapped ? tau : 0.0;
      high = true;
    } else {
      v = -3.0;
      // The time is how long before this step the edge fell. Step 2 has tau = 0.6 ms, so the fall
      // at 0.4 ms gives 0.2 ms; step 4 wraps to 0.2 ms and reports that for the rise. A step of
      // 0.3 ms cannot jump over the 0.4 ms high part, so a wrap lands in the high branch.
      t = high ? tau - H : (wrapped ? tau : 0.0);
      high = false;
    }
    ASSERT_EQ(out[0], v) << k;
    ASSERT_NEAR(out[1], t, 1e-15) << k;
    tau += g_run.DELT;
  }
  // Without interpolation every time is 0.
  allocate_pools();
  for (int32 k = 0; k < 10; ++k) {
    at_step(k);
    f64 out[2];
    SIGNAL_GEN(2, 0, 0.0, 1000.0, 40.0, 2.0, -3.0, out);
    EXPECT_EQ(out[1], 0.0);
  }
}

TEST_F(BlockTest, SignalGenFrequencyWarnings) {
  ConsoleCapture cap;
  f64 out[2];
  for (int32 k = 0; k < 3; ++k) {
    at_step(k);
    SIGNAL_GEN(1, 0, 0.0, 0.0, 50.0, 1.0, -1.0, out);
  }
  // Three steps with frequency 0 give a single warning, and the assumed 1e-6 Hz makes the stored
  // period 1e6 s.
  EXPECT_EQ(count_of(cap.text, "SIGNAL GENERATOR - Frequency is too small, 1.0E-6 is assumed."), 1u);
  EXPECT_NEAR(g_stor.STORF(2), 1e6, 1e-6);
  // The frequency turns to the negative of the accepted one: a warning in
  // every step, the period stays.
  allocate_pools();
  cap.text.clear();
  for (int32 k = 0; k < 4; ++k) {
    at_step(k);
    SIGNAL_GEN(1, 0, 0.0, k == 0 ? 50.0 : -50.0, 50.0, 1.0, -1.0, out);
  }
  // Step 0 passes 50 Hz without this warning; steps 1 to 3 warn once each.
  EXPECT_EQ(count_of(cap.text, "SIGNAL GENERATOR - Frequency is negative, absolute value is assumed."), 3u);
  EXPECT_EQ(g_stor.STORF(6), 50.0);
}

TEST_F(BlockTest, ExsgenPhaseZeroIsStoredAs360AndWraps) {
  g_run.DELT = 1e-4;
  E_XSGEN(2, 0.0, 50.0, 1.0, 0.0);
  EXPECT_EQ(g_stor.RTCF(1), 360.0);
  EXPECT_EQ(g_stor.RTCF(2), 50.0);
  // The second set-up writes from RTCF(5), as one generator takes four slots. -90 degrees is
  // stored as 270 and the duty is limited to 100.
  E_XSGEN(1, -90.0, 150.0, 1.0, 0.0);
  EXPECT_NEAR(g_stor.RTCF(5), 270.0, 1e-9);
  EXPECT_EQ(g_stor.RTCF(6), 100.0);
  // The pulse wraps in its first step: high with time 0, the rising edge at
  // the period boundary.
  g_ptrs = StoragePointers{};
  f64 out[2];
  // With the pointers reset, this reads the first set-up's slots: phase 360, which is a whole
  // period, and duty 50.
  E_XSGEN_STEP(2, 100.0, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(g_ptrs.NRTCF, 5);
  EXPECT_EQ(g_ptrs.NSTORF, 7);
  // The pulse has interpolation on: the falling edge's time.
  for (int32 k = 1; k <= 51; ++k) {
    at_step(k);
    E_XSGEN_STEP(2, 100.0, out);
    // Half of the 10 ms period is 50 steps, so the falling edge coincides with step 50 and its
    // time is 0.
    if (k == 50) {
      EXPECT_EQ(out[0], 0.0);
      EXPECT_NEAR(out[1], 0.0, 1e-12);
    }
  }
  ConsoleCapture cap;
  at_step(52);
  E_XSGEN_STEP(2, -1e-7, out);
  EXPECT_NE(cap.text.find("Frequency is too small, 1.0E-6 is assumed"), std::string::npos);
}

TEST_F(BlockTest, ImpulseAndPulseTrain) {
  g_run.DELT = 1e-3;
  IMPULSE(1, 0.0025, 1.0, 250.0);  // every 4 ms from 2.5 ms
  std::vector<f64> v, t;
  for (int32 k = 0; k < 12; ++k) {
    at_step(k);
    f64 out[2];
    IMPULSE_STEP(out);
    v.push_back(out[0]);
    t.push_back(out[1]);
  }
  for (int32 k = 0; k < 12; ++k) {
    // Impulses are due at 2.5, 6.5 and 10.5 ms and appear at the next step, 0.5 ms late. With
    // first argument 1 the value is height over DELT, 1 / 0.001 = 1000, while the case with 0
    // below gives the plain height.
    const bool fire = k == 3 || k == 7 || k == 11;
    EXPECT_EQ(v[k], fire ? 1000.0 : 0.0) << k;
    EXPECT_NEAR(t[k], fire ? 0.5e-3 : 0.0, 1e-15) << k;
  }
  // An instant 0.5e-4 DELT after TIME fires in that step with time 0.
  allocate_pools();
  at_step(0);
  IMPULSE(0, 2e-3 + 0.5e-7, 5.0, 1.0);
  at_step(2);
  f64 out[2];
  IMPULSE_STEP(out);
  EXPECT_EQ(out[0], 5.0);
  EXPECT_EQ(out[1], 0.0);
  // Pulse train with a period that changes between impulses.
  allocate_pools();
  std::vector<f64> pv, pt;
  for (int32 k = 0; k < 10; ++k) {
    at_step(k);
    // The impulse at step 5 still follows the 3 ms period, 1 x 3 + 1.5 = 4.5 ms, although the call
    // already passes 2 ms; the new period counts from the next instant on.
    PULSE_TRAIN(0, 1, 1.5e-3, 2.0, k < 5 ? 3e-3 : 2e-3, out);
    pv.push_back(out[0]);
    pt.push_back(out[1]);
  }
  // Impulses at 1.5 ms (k = 2) and 4.5 (k = 5); from then on the period
  // is 2 ms: 2 x 2 + 1.5 = 5.5 (k = 6), 3 x 2 + 1.5 = 7.5 (k = 8).
  for (int32 k = 0; k < 10; ++k) {
    const bool fire = k == 2 || k == 5 || k == 6 || k == 8;
    EXPECT_EQ(pv[k], fire ? 2.0 : 0.0) << k;
    EXPECT_NEAR(pt[k], fire ? 0.5e-3 : 0.0, 1e-15) << k;
  }
  // The slot counts the impulses given; the fifth, at 4 x 2 + 1.5 = 9.5 ms, lies beyond the last
  // step.
  EXPECT_EQ(g_stor.STORI(1), 4);
}

TEST_F(BlockTest, SetUpChecksOfTheGenerators) {
  struct Case {
    const char* routine;
    std::function<void()> call;
    std::vector<const char*> texts;
  };
  // Rows with several texts break several rules at once, so a set-up has to report all of them
  // before it ends the run.
  const Case cases[] = {
      {"E_XSGEN", [] { E_XSGEN(2, 0, 100.0, 0.0, 0.0); },
       {"Maximum must be greater than Minimim", "Duty cycle cannot be 0 or 100 for a pulse"}},
      {"IMPULSE", [] { IMPULSE(0, -1.0, 0.0, 0.0); },
       {"Frequency must be greater than zero", "Time of first impulse cannot be negative",
        "Height of impulse must be greater than zero"}},
      {"SURGE", [] { SURGE(1, 2, 3, 1, 10); }, {"X3 Cannot be greater than X4", "X1 must be less than X4"}},
      {"SURGE", [] { SURGE(2, 1, 3, 4, 10); }, {"X1 Cannot be greater than X2"}},
      {"SURGE_IEEE1", [] { SURGE_IEEE1(-2, 0, 0.0, 50, 1, 0); }, {"The Wavefront time should be greater than zero"}},
      {"SURGE_IEEE1", [] { SURGE_IEEE1(-2, 0, 1.2, 0.0, 1, 0); }, {"time to half value should be greater than zero"}},
      {"SURGE_IEEE1", [] { SURGE_IEEE1(-1, 0, 0.5, 0.5, 1, 0); }, {"The Alpha and Beta values should be different"}},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    ConsoleCapture cap;
    EXPECT_THROW(c.call(), RunAbort) << c.routine;
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find(c.routine, end), std::string::npos);
    // A text that is missing fails as well, because npos is larger than any position.
    for (const char* t : c.texts) EXPECT_LT(cap.text.find(t), end) << t;
  }
}

TEST_F(BlockTest, Sgen11SineWithRampAndWrongArguments) {
  g_run.DELT = 1e-4;
  const f64 A = 2.0, F = 50.0, T0 = 0.002;
  const int32 K = 2, L = 3;
  ConsoleCapture cap;
  int32 active = 0;
  for (int32 k = 0; k < 1200; ++k) {
    at_step(k);
    const f64 y = SGEN11(1, A, F, 1, K, L, T0);
    const f64 t = g_run.TIME;
    const f64 end = (K + L) / F + T0;
    f64 want = 0.0;
    // The 1e-12 keeps step 20 active if its TIME rounds to just below T0 = 2 ms. The signal ends
    // at 5 / 50 + 0.002 = 0.102 s, inside the 0.12 s run.
    if (t >= T0 - 1e-12 && t <= end) {
      const f64 env = std::fmin(1.0, (t - T0) / (K / F));
      // The phase counts active steps, so the sine starts from 0 at T0 whatever T0 is. The
      // envelope reaches 1 after K / F = 0.04 s; at t = 0.022 s it is 0.5.
      want = env * A * std::sin(2 * kPi * F * g_run.DELT * active);
      ++active;
    }
    ASSERT_NEAR(y, want, 1e-9) << k;
    ASSERT_EQ(g_ptrs.NEXC, 11);
  }
  EXPECT_NE(cap.text.find("SIN WAVE SIGNAL OF FREQ"), std::string::npos);
  EXPECT_NE(cap.text.find("PERIODS OF"), std::string::npos);
  // F <= 0: message 248 and 0 in every step.
  allocate_pools();
  cap.text.clear();
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    EXPECT_EQ(SGEN11(1, A, 0.0, 1, 0, 1, 0.0), 0.0);
  }
  EXPECT_NE(cap.text.find("YOU HAVE A MISTAKE IN THE SGEN11 ARGUMENTS"), std::string::npos);
  // Square wave: +-A where |sin| > 0.7071.
  allocate_pools();
  for (int32 k = 0; k < 200; ++k) {
    at_step(k);
    const f64 y = SGEN11(2, A, F, 1, 0, 5, 0.0);
    const f64 s = std::sin(2 * kPi * F * g_run.DELT * k);
    // One period is 200 steps. Step 25 is 45 degrees, whose sine 0.70711 is just above the
    // threshold, so the exact comparison has no tie there.
    ASSERT_EQ(y, s > 0.7071 ? A : (s < -0.7071 ? -A : 0.0)) << k;
  }
}

TEST_F(BlockTest, SurgeTrapezoid) {
  SURGE(1, 2, 3, 4, 10);
  const f64 in[] = {1, 1.5, 2.5, 3.5, 4, 5}, want[] = {0, 5, 10, 5, 0, 0};
  for (int i = 0; i < 6; ++i) {
    // Without the reset the second call would read constants beyond those of this set-up.
    g_ptrs = StoragePointers{};
    f64 out;
    SURGE_STEP(in[i], out);
    EXPECT_NEAR(out, want[i], 1e-12) << in[i];
  }
  EXPECT_EQ(g_ptrs.NRTCF, 10);
  EXPECT_EQ(g_ptrs.NRTCL, 4);
  allocate_pools();
  g_ptrs = StoragePointers{};
  // X1 = X2 is a vertical front: the set-up accepts it, and 1.5 is already on the plateau.
  SURGE(1, 1, 3, 4, 10);
  g_ptrs = StoragePointers{};
  f64 out;
  SURGE_STEP(1.5, out);
  EXPECT_EQ(out, 10.0);
}

TEST_F(BlockTest, SurgeIeee1Peaks) {
  // Type 2 peaks at 1.0 at ln 2 / 0.0866 us after the start.
  g_run.DELT = 1e-8;
  SURGE_IEEE1(2, 0, 0, 0, 1.0, 1e-6);
  // In microseconds, about 8.0; the 3000 steps of 0.01 us reach 30 us and so pass the peak.
  const f64 tp = std::log(2.0) / 0.0866;
  f64 peak = 0.0, tpeak = 0.0;
  for (int32 k = 0; k < 3000; ++k) {
    at_step(k);
    f64 y;
    SURGE_IEEE1_STEP(y);
    if (k <= 100) {
      EXPECT_EQ(y, 0.0) << k;  // up to and at the start
    }
    if (y > peak) peak = y, tpeak = (g_run.TIME - 1e-6) * 1e6;
  }
  EXPECT_NEAR(peak, 1.0, 1e-4);
  // The sampled peak can be off by a step of 0.01 us, hence 0.011.
  EXPECT_NEAR(tpeak, tp, 0.011);
  // Type -2: k brings the peak to A.
  for (const int32 front : {0, 1}) {
    allocate_pools();
    at_step(0);
    SURGE_IEEE1(-2, front, 1.2, 50.0, 3.0, 0.0);
    const f64 beta = (front == 0 ? 2.74653 : 3.24318) / 1.2, alpha = 0.69315 / 50.0;
    EXPECT_NEAR(g_stor.RTCF(1), alpha, 1e-15);
    EXPECT_NEAR(g_stor.RTCF(2), beta, 1e-15);
    // The difference of the two exponentials has zero slope here, about 2.24 us for front 0, so
    // the output must equal the amplitude 3.
    const f64 t = std::log(alpha / beta) / (alpha - beta);
    g_run.TIME = t * 1e-6;
    g_ptrs = StoragePointers{};
    f64 y;
    SURGE_IEEE1_STEP(y);
    EXPECT_NEAR(y, 3.0, 1e-12);
  }
}

TEST_F(BlockTest, Surge2FrontAndTailAndLowParameters) {
  g_run.DELT = 1e-8;
  SURGE2(2.0, 50.0, 1.2, 1.0, 0.0);
  const auto& C = g_stor.RTCF;
  // With these arguments r = 2.4, n = 7.77 and tn = 1.84 us.
  const f64 r = 2.0 * 1.2 / 1.0, n = 1 + 2 * (r - 1) * (2 + 1 / r), tn = 0.6 * 1.2 * 3 * r * r / (1 + r * r);
  EXPECT_NEAR(C(3), n, 1e-14);
  EXPECT_NEAR(C(4), tn, 1e-14);
  g_run.TIME = 0.5 * tn * 1e-6;
  g_ptrs = StoragePointers{};
  f64 y;
  SURGE2_STEP(y);
  // At half of tn the front is a linear term in microseconds plus a power term of t / tn = 0.5.
  EXPECT_NEAR(y, C(1) * 0.5 * tn + C(2) * std::pow(0.5, n), 1e-12);
  ConsoleCapture cap;
  allocate_pools();
  // The zero fourth argument is the divisor of r. The set-up only warns and returns, so the step
  // calls must still work and give 0.
  SURGE2(2.0, 50.0, 1.2, 0.0, 0.0);
  EXPECT_NE(cap.text.find("Specified parameters are unrealistically low. Output is set to zero."), std::string::npos);
  for (const f64 t : {0.0, 1e-6, 5e-5}) {
    g_run.TIME = t;
    g_ptrs = StoragePointers{};
    SURGE2_STEP(y);
    EXPECT_EQ(y, 0.0);
  }
}

}  // namespace
}  // namespace korva::test
