// The on-line frequency scanner against closed forms: harmonics of a
// cosine sampled on the steps, with and without the input filter; the
// window transform against a direct sum; the correction tables, options,
// edges and refusals; the sequence components and the frequency tracker.
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "block_fixture.hpp"
#include "controls/freq_scanner.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;

class FreqScanner : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    g_run.DELT = 50e-6;
    allocate_pools(2000);
  }
  f64 amp[1023] = {}, ph[1023] = {};
  f64 dc = 0;
  int32 slot = 0;
};

// Filter off, f0 = 50 Hz, N = 7: Ts = 1.25 ms, 25 steps, so the samples
// fall on steps. A cos(2 pi 3 f0 t + phi) + c gives A and phi at h = 3
// once a period has been sampled, nothing elsewhere, DC c.
TEST_F(FreqScanner, ThirdHarmonicOfACosineOnTheSteps) {
  const f64 A = 3.5, phi = -0.8, c = 0.25, f0 = 50.0;
  int32 samples = 0;
  for (int32 k = 0; k <= 1210; ++k) {
    at_step(k);
    const f64 x = A * std::cos(2 * kPi * 3 * f0 * g_run.TIME + phi) + c;
    ON_LINE_FFT(1, 0, 7, 0, f0, f0, x, slot, amp, ph, dc);
    ASSERT_EQ(g_ptrs.NEXC, 83);
    ASSERT_EQ(g_ptrs.NSTORF, 2);
    if (slot != 0) {
      ++samples;
      ASSERT_EQ(slot, samples % 16 + 1) << k;  // 2, 3, ..., 16, 1, 2, ...
    }
    if (samples >= 16) {
      for (int32 h = 1; h <= 7; ++h) {
        if (h == 3) {
          ASSERT_NEAR(amp[h - 1], A, 1e-9) << k;
          ASSERT_NEAR(ph[h - 1], phi, 1e-9) << k;
        } else {
          ASSERT_LT(amp[h - 1], 1e-9 * A) << h << " " << k;
        }
      }
      ASSERT_NEAR(dc, c, 1e-9) << k;
    }
  }
  EXPECT_EQ(samples, 48);  // up to 60.5 ms
}

// Between samples the outputs are the held slots and the slot argument 0;
// the first sample is taken in the first step with TIME >= Ts.
TEST_F(FreqScanner, OutputsAreHeldBetweenSamples) {
  f64 last_amp = -1;
  for (int32 k = 0; k <= 100; ++k) {
    at_step(k);
    ON_LINE_FFT(1, 0, 7, 0, 50.0, 50.0, std::cos(2 * kPi * 50 * g_run.TIME), slot, amp, ph, dc);
    if (k < 25) {
      EXPECT_EQ(slot, 0) << k;
    } else if (k == 25) {
      EXPECT_EQ(slot, 2);
    } else if (slot == 0) {
      EXPECT_EQ(amp[0], last_amp) << k;
    }
    last_amp = amp[0];
    EXPECT_EQ(g_nodes.STOR(53 + 16), amp[0]);  // the held amplitude of h = 1
  }
}

// Filter on: the fundamental is delivered with the input's amplitude and
// phase once the filter has settled, the correction undoing the analogue
// response (1e-4).
TEST_F(FreqScanner, FilteredFundamentalOnceSettled) {
  const f64 A = 2.0, phi = 1.1, f0 = 50.0;
  for (int32 k = 0; k <= 3000; ++k) {
    at_step(k);
    const f64 x = A * std::cos(2 * kPi * f0 * g_run.TIME + phi);
    ON_LINE_FFT(1, 0, 7, 1, f0, f0, x, slot, amp, ph, dc);
    if (g_run.TIME >= 0.1) {
      ASSERT_NEAR(amp[0], A, 1e-4 * A) << k;
      ASSERT_NEAR(ph[0], phi, 1e-4) << k;
    }
    ASSERT_EQ(g_stor.STORF(1), 8 * 0.84375 * f0);
  }
}

// The transform of any window against the direct sum, for the smallest,
// a middle and the largest size.
TEST_F(FreqScanner, WindowTransformMatchesTheDirectSum) {
  for (int32 N : {7, 31, 1023}) {
    const int32 M = 2 * N + 2;
    std::vector<f64> s(M);
    for (int32 j = 0; j < M; ++j) s[j] = std::sin(0.37 * j * j + 0.1 * j) + 0.3;
    f64 d = 0;
    FFT_HARMONIC(s.data(), N, amp, ph, d);
    f64 mean = 0;
    for (f64 v : s) mean += v;
    EXPECT_NEAR(d, mean / M, 1e-12) << N;
    for (int32 h = 1; h <= N; h += (N > 100 ? 97 : 1)) {
      std::complex<f64> X = 0;
      for (int32 j = 0; j < M; ++j) X += s[j] * std::polar(1.0, -2 * kPi * h * j / M);
      EXPECT_NEAR(amp[h - 1], 2 * std::abs(X) / M, 1e-11) << N << " " << h;
      EXPECT_NEAR(ph[h - 1], std::arg(X), 1e-9) << N << " " << h;
    }
  }
}

// The harmonics of the radix-2 autosort transform worked out term by term
// in complex pairs, with the powers of e^(-2 pi i / 2048) as the scanner
// takes them: the transform's results must be these to the bit, for every
// window size and for windows whose bins come out as exact (signed) zeros.
void textbook_harmonics(const std::vector<f64>& s, int32 N, f64* amp, f64* ph, f64& dc) {
  const int32 M = 2 * N + 2;
  struct Cx {
    f64 re, im;
  };
  std::vector<Cx> x(M), y(M);
  for (int32 j = 0; j < M; ++j) x[j] = {s[j], 0.0};
  int32 span = 1;
  for (int32 n = M; n > 1; n /= 2) {
    const int32 m = n / 2;
    for (int32 p = 0; p < m; ++p) {
      const f64 a = 6.283185307179586 * (p * (2048 / n)) / 2048;
      const Cx w = {std::cos(a), -std::sin(a)};
      for (int32 q = 0; q < span; ++q) {
        const Cx u = x[span * p + q], v = x[span * (p + m) + q];
        y[span * 2 * p + q] = {u.re + v.re, u.im + v.im};
        const f64 dr = u.re - v.re, di = u.im - v.im;
        y[span * 2 * p + span + q] = {dr * w.re - di * w.im, dr * w.im + di * w.re};
      }
    }
    span *= 2;
    std::swap(x, y);
  }
  for (int32 h = 1; h <= N; ++h) {
    const Cx a = x[h], b = x[M - h];
    const f64 sr = a.re + b.re, si = a.im - b.im;
    amp[h - 1] = std::sqrt(sr * sr + si * si) / M;
    const f64 mag = std::sqrt(b.re * b.re + b.im * b.im);
    ph[h - 1] = (mag < 1e-20 || mag != mag) ? 0.0 : std::atan2(a.im, a.re);
  }
  const f64 m0 = std::sqrt(x[0].re * x[0].re + x[0].im * x[0].im);
  dc = (m0 < 1e-20 || m0 != m0) ? 0.0 : x[0].re / M;
}

TEST_F(FreqScanner, TransformGivesTheTextbookButterfliesToTheBit) {
  auto bits = [](f64 v) { return std::bit_cast<std::uint64_t>(v); };
  for (int32 N : {7, 15, 31, 63, 127, 255, 511, 1023}) {
    const int32 M = 2 * N + 2;
    for (int32 kind = 0; kind < 4; ++kind) {
      std::vector<f64> s(M);
      for (int32 j = 0; j < M; ++j) {
        switch (kind) {
          case 0: s[j] = std::sin(0.37 * j * j + 0.1 * j) * 1e3 + 0.3; break;
          case 1: s[j] = (j % 2 == 0 ? 1.0 : -1.0) * (j % 3 == 0 ? 0.0 : -0.0); break;  // signed zeros
          case 2: s[j] = j % 4 == 1 ? -2.5 : 2.5; break;  // bins of exact zeros
          default: s[j] = std::cos(6.283185307179586 * 3 * j / M) + (j % 5 == 0 ? 1e-300 : -7.0); break;
        }
      }
      std::vector<f64> ea(N), ep(N), ga(N), gp(N);
      f64 ed = 0, gd = 0;
      textbook_harmonics(s, N, ea.data(), ep.data(), ed);
      FFT_HARMONIC(s.data(), N, ga.data(), gp.data(), gd);
      EXPECT_EQ(bits(gd), bits(ed)) << N << " " << kind;
      for (int32 h = 0; h < N; ++h) {
        ASSERT_EQ(bits(ga[h]), bits(ea[h])) << "amplitude " << h + 1 << " N " << N << " window " << kind;
        ASSERT_EQ(bits(gp[h]), bits(ep[h])) << "phase " << h + 1 << " N " << N << " window " << kind;
      }
    }
  }
}

TEST_F(FreqScanner, CorrectionTables) {
  EXPECT_EQ(fft_corr_gain(1), 1.0);
  EXPECT_NEAR(fft_corr_phase(1), 0.0044718795563036, 1e-15);
  EXPECT_NEAR(fft_corr_phase(864), 1.5 * kPi, 1e-13);
  EXPECT_NEAR(fft_corr_gain(864), std::sqrt(2.0), 1e-13);
  EXPECT_NEAR(fft_corr_gain(1023), 2.9311710844567, 1e-12);
  EXPECT_NEAR(fft_corr_phase(1023), 5.7023227965656, 1e-12);
  // N = 31: harmonic 27 lies at the cut-off, sqrt 2 and 3 pi / 2.
  for (int32 h = 0; h < 31; ++h) amp[h] = 1.0, ph[h] = 0.0;
  FFT_FILTCORR(31, amp, ph);
  EXPECT_NEAR(amp[26], std::sqrt(2.0), 1e-13);
  EXPECT_NEAR(ph[26], 1.5 * kPi, 1e-13);
}

// Amplitude option 0 gives RMS values and leaves the DC term; the phase
// options convert the cosine phase, folded once.
TEST_F(FreqScanner, AmplitudeAndPhaseOptions) {
  struct Case {
    int32 amp_opt, phase_opt;
    f64 phi, want_amp, want_phase;
  };
  const f64 d100 = 100.0 / 57.29577951308232;
  const Case cases[] = {{0, 0, 2.0, 0.707106781186548, 2.0},
                        {1, 1, 2.0, 1.0, 2.0 * 57.29577951308232},
                        {1, 2, 0.0, 1.0, 1.570796326794896},
                        {1, 2, 2.0, 1.0, 2.0 + 1.570796326794896 - 6.283185307179586},
                        {1, 3, d100, 1.0, -170.0},
                        {1, 7, 0.5, 1.0, 0.5}};
  for (const Case& c : cases) {
    allocate_pools(2000);
    for (int32 k = 0; k <= 500; ++k) {
      at_step(k);
      ON_LINE_FFT(c.amp_opt, c.phase_opt, 7, 0, 50.0, 50.0, std::cos(2 * kPi * 50 * g_run.TIME + c.phi) + 1.5, slot,
                  amp, ph, dc);
    }
    EXPECT_NEAR(amp[0], c.want_amp, 1e-9) << c.amp_opt << " " << c.phase_opt;
    EXPECT_NEAR(ph[0], c.want_phase, 1e-7) << c.amp_opt << " " << c.phase_opt;
    EXPECT_NEAR(dc, 1.5, 1e-9);
  }
  // A harmonic whose transform vanishes has phase 0 before the option.
  for (int32 opt : {0, 2, 3}) {
    allocate_pools(2000);
    for (int32 k = 0; k <= 30; ++k) {
      at_step(k);
      ON_LINE_FFT(1, opt, 7, 0, 50.0, 50.0, 0.0, slot, amp, ph, dc);
    }
    EXPECT_EQ(ph[0], opt == 2 ? 1.570796326794896 : opt == 3 ? 90.0 : 0.0) << opt;
    EXPECT_EQ(dc, 0.0);
  }
}

// DELT equal to Ts passes; the smallest excess fails in the second step
// with the three-line message.
TEST_F(FreqScanner, SamplingRateTestAtTheSamples) {
  const f64 f0 = 1.0 / (16 * g_run.DELT);
  for (int32 k = 0; k < 5; ++k) {
    at_step(k);
    ON_LINE_FFT(1, 0, 7, 0, f0, f0, 1.0, slot, amp, ph, dc);
  }
  allocate_pools(2000);
  ConsoleCapture cap;
  bool aborted = false;
  int32 failed_at = -1;
  const f64 f1 = std::nextafter(f0, 1e9);
  for (int32 k = 0; k < 3 && !aborted; ++k) {
    at_step(k);
    try {
      ON_LINE_FFT(1, 0, 7, 0, f1, f1, 1.0, slot, amp, ph, dc);
    } catch (const RunAbort& a) {
      aborted = true;
      failed_at = k;
      EXPECT_EQ(a.status, 2000);
    }
  }
  EXPECT_TRUE(aborted);
  EXPECT_EQ(failed_at, 1);
  const std::string want = "Sampling rate is too high for calculation time step.";
  EXPECT_NE(cap.text.find(want), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find(" Reduce time step in Project Settings or Reduce "), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("Number of Harmonics in On-Line Frequency Scanner."), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("ON_LINE_FFT"), std::string::npos) << cap.text;
}

// An unsupported number of harmonics is named with the accepted values
// and ends the run through the abort path; N = 1023 works.
TEST_F(FreqScanner, UnsupportedNumberOfHarmonicsIsRefused) {
  for (int32 N : {6, 1024, 0, -20}) {
    allocate_pools(2000);
    ConsoleCapture cap;
    at_step(0);
    bool aborted = false;
    try {
      ON_LINE_FFT(1, 0, N, 0, 50.0, 50.0, 1.0, slot, amp, ph, dc);
    } catch (const RunAbort&) {
      aborted = true;
    }
    EXPECT_TRUE(aborted) << N;
    EXPECT_NE(cap.text.find("Number of Harmonics in On-Line Frequency Scanner is " + std::to_string(N) + "."),
              std::string::npos)
        << cap.text;
    EXPECT_NE(cap.text.find("It must be 7, 15, 31, 63, 127, 255, 511 or 1023."), std::string::npos) << cap.text;
  }
  g_run.DELT = 1e-6;
  allocate_pools(5000);
  for (int32 k = 0; k < 30; ++k) {
    at_step(k);
    ON_LINE_FFT(1, 0, 1023, 1, 50.0, 50.0, 1.0, slot, amp, ph, dc);
  }
  EXPECT_EQ(g_ptrs.NEXC, 4 * 1023 + 55);
}

// A jump of the cut-off by more than 0.5 Hz rebuilds the matrices in that
// step; smaller moves keep them, the STORF slot following fc.
TEST_F(FreqScanner, FilterRebuildThreshold) {
  auto run = [&](int32 k, f64 f0) {
    at_step(k);
    ON_LINE_FFT(1, 0, 7, 1, f0, f0, 1.0, slot, amp, ph, dc);
  };
  run(0, 50.0);
  const f64 phi11 = g_nodes.STOR(1);
  run(1, 50.05);  // fc + 0.3375
  EXPECT_EQ(g_nodes.STOR(1), phi11);
  EXPECT_EQ(g_stor.STORF(1), 6.75 * 50.05);
  run(2, 50.1);
  EXPECT_EQ(g_nodes.STOR(1), phi11);
  run(3, 51.0);
  EXPECT_NE(g_nodes.STOR(1), phi11);
  // Filter switch 2: no filter, slots 1 to 49 untouched.
  allocate_pools(2000);
  for (int32 k = 0; k < 3; ++k) {
    at_step(k);
    ON_LINE_FFT(1, 0, 7, 2, 50.0, 50.0, 1.0, slot, amp, ph, dc);
  }
  for (int32 k = 1; k <= 49; ++k) EXPECT_EQ(g_nodes.STOR(k), 0.0) << k;
}

TEST_F(FreqScanner, SixthOrderLowPass) {
  const f64 c[7] = {1.0, 3.863703305156273, 7.464101615137755, 9.141620172685641, 7.464101615137755,
                    3.863703305156273, 1.0};
  // DC gain 1 / c0; scaling every coefficient by 2 halves the output.
  f64 y1 = 0, y2 = 0;
  for (int32 k = 0; k < 4000; ++k) {
    at_step(k);
    y1 = LOWPASS_6TH(3.0, 300.0, c[0], c[1], c[2], c[3], c[4], c[5], c[6], 0);
    y2 = LOWPASS_6TH(3.0, 300.0, 2 * c[0], 2 * c[1], 2 * c[2], 2 * c[3], 2 * c[4], 2 * c[5], 2 * c[6], 0);
    EXPECT_NEAR(y2, 0.5 * y1, 1e-12) << k;
  }
  EXPECT_NEAR(y1, 3.0, 1e-9);
  // At the cut-off the Butterworth gain is 1 / sqrt 2 (the trapezoidal rule
  // moves it by about (w DELT)^2 / 12 in frequency).
  allocate_pools(2000);
  f64 peak = 0;
  for (int32 k = 0; k < 8000; ++k) {
    at_step(k);
    const f64 y = LOWPASS_6TH(std::sin(2 * kPi * 300.0 * g_run.TIME), 300.0, c[0], c[1], c[2], c[3], c[4], c[5],
                              c[6], 0);
    if (k > 4000) peak = std::max(peak, std::fabs(y));
  }
  EXPECT_NEAR(peak, 1 / std::sqrt(2.0), 5e-3);
  // No s^6 term: refused when the matrices are built.
  allocate_pools(2000);
  ConsoleCapture cap;
  at_step(0);
  bool aborted = false;
  try {
    (void)LOWPASS_6TH(1.0, 300.0, c[0], c[1], c[2], c[3], c[4], c[5], 0.0, 0);
  } catch (const RunAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_NE(cap.text.find("LOWPASS_6TH - The coefficient of s^6 must not be zero."), std::string::npos) << cap.text;
}

TEST_F(FreqScanner, SequenceComponentsOfBalancedAndEqualSets) {
  const f64 third = 2.0943951023931953;
  struct Case {
    f64 pb, pc;  // phases of b and c relative to a
    int which;   // 0 positive, 1 negative, 2 zero
  };
  const Case cases[] = {{-third, third, 0}, {third, -third, 1}, {0.0, 0.0, 2}};
  for (const Case& c : cases) {
    f64 aa[2] = {1, 1}, ab[2] = {1, 1}, ac[2] = {1, 1};
    f64 pa[2] = {0.3, 0.3}, pb[2] = {0.3 + c.pb, 0.3 + c.pb}, pc[2] = {0.3 + c.pc, 0.3 + c.pc};
    SEQ_HARMONIC(2, 0, aa, ab, ac, pa, pb, pc);
    const f64* amps[3] = {aa, ab, ac};
    const f64* phs[3] = {pa, pb, pc};
    for (int s = 0; s < 3; ++s) {
      if (s == c.which) {
        EXPECT_NEAR(amps[s][0], 1.0, 1e-14) << c.which;
        EXPECT_NEAR(phs[s][0], 0.3, 1e-14) << c.which;
      } else {
        EXPECT_LT(amps[s][0], 1e-15) << c.which << " " << s;
      }
    }
  }
  // Option 3: cosine phase 0 as 90, and a vanishing component also as 90.
  f64 aa[1] = {1}, ab[1] = {1}, ac[1] = {1}, pa[1] = {0}, pb[1] = {0}, pc[1] = {0};
  SEQ_HARMONIC(1, 3, aa, ab, ac, pa, pb, pc);
  EXPECT_NEAR(pc[0], 90.0, 1e-12);  // zero sequence, phase 0
  EXPECT_EQ(pa[0], 90.0);           // positive sequence vanishes
  EXPECT_EQ(pb[0], 90.0);
}

TEST_F(FreqScanner, FrequencyTracker) {
  // Degrees: 170 to -170 counts as +20.
  g_run.DELT = 0.01;
  f64 f = 0;
  at_step(0);
  FREQ_TRACK(1, 1, 170.0, 50.0, f);
  at_step(5);
  FREQ_TRACK(1, 1, -170.0, 50.0, f);
  EXPECT_NEAR(f, 50.0 * (1 + 20 * 0.002777777777778), 1e-12);
  // Radians, 0.1 rad per call: unchanged until TIME reaches 2 / f, then
  // multiplied by 1 + 0.1 / (2 pi) at every call; a hold keeps it.
  allocate_pools();
  g_run.DELT = 1e-3;
  f64 want = 50.0;
  for (int32 k = 0; k < 100; ++k) {
    at_step(k);
    const int32 mode = k == 70 ? 0 : 1;
    FREQ_TRACK(mode, 2, 0.1 * k, 50.0, f);
    if (mode == 1 && g_run.TIME >= 2.0 / want) want *= 1 + (k == 71 ? 0.2 : 0.1) * 0.159154943091895;
    ASSERT_NEAR(f, want, 1e-9 * want) << k;
    EXPECT_EQ(g_ptrs.NEXC, 2);
  }
}

}  // namespace
}  // namespace korva::test
