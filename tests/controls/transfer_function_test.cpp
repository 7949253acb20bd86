// Transfer-function stepping, filter design and the filter and
// transfer-function blocks against recurrences and polynomials formed here.
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "block_fixture.hpp"
#include "controls/transfer_function.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.14159265358979323846;

// Value of the polynomial c (11 entries, ascending) at s.
std::complex<f64> poly_at(const f64* c, std::complex<f64> s) {
  std::complex<f64> v = 0.0;
  for (int k = 10; k >= 0; --k) v = v * s + c[k];
  return v;
}
f64 gain_at(const f64* num, const f64* den, f64 w) {
  return std::abs(poly_at(num, {0.0, w}) / poly_at(den, {0.0, w}));
}

// Steps TFDN10 of order 1 for H = 1/(1 + s tau) and compares with the
// trapezoidal recurrences of mode 0 and mode 1.
TEST_F(BlockTest, Tfdn10FirstOrderMatchesTheTrapezoidalRecurrences) {
  const f64 tau = 1.0 / (2 * kPi * 100), h = 1e-4;
  g_run.DELT = h;
  for (const int32 mode : {0, 1}) {
    allocate_pools();
    const f64 a = h / (2 * tau);
    f64 y_ref = 0.0, x_prev = 0.0;
    for (int32 k = 0; k < 200; ++k) {
      at_step(k);
      const f64 X = std::sin(0.01 * k * k) + 0.3;
      f64 num[11] = {1, 0}, den[11] = {1, tau}, x0[10] = {};
      f64 Y = 0.0;
      TFDN10(1, num, den, x0, mode, k == 0 ? 1 : 0, X, Y);
      y_ref = mode == 1 ? ((1 - a) * y_ref + a * (X + x_prev)) / (1 + a) : ((1 - a) * y_ref + 2 * a * X) / (1 + a);
      x_prev = X;
      ASSERT_NEAR(Y, y_ref, 1e-12) << "mode " << mode << " step " << k;
    }
    EXPECT_EQ(g_ptrs.NSTORF, 1 + tfdn10_footprint(1));
    // The previous input is kept only in mode 1.
    if (mode == 0) {
      EXPECT_EQ(g_stor.STORF(5), 0.0);
    }
  }
}

TEST_F(BlockTest, Tfdn10DirectTermModeTwoAndRedesignKeepState) {
  g_run.DELT = 1e-3;
  // H = (2 + 3s)/(1 + s): immediate response d X = 3 X from rest.
  f64 num[11] = {2, 3}, den[11] = {1, 1}, x0[10] = {};
  f64 Y = 0;
  TFDN10(1, num, den, x0, 0, 1, 1.0, Y);
  const f64 Phi = g_stor.STORF(1), Gamma = g_stor.STORF(2);
  EXPECT_NEAR(Phi, (1 - 5e-4) / (1 + 5e-4), 1e-15);
  EXPECT_NEAR(Gamma, 1e-3 * (2 - 3) / (1 + 5e-4), 1e-15);  // b = g1 = q1 - a1 g0
  EXPECT_NEAR(Y, 3.0 + Gamma, 1e-15);
  // Mode 2: no input, the state decays under Phi, the output still adds d X.
  const f64 x = g_stor.STORF(3);
  at_step(1);
  TFDN10(1, num, den, x0, 2, 0, 5.0, Y);
  EXPECT_NEAR(Y, 15.0 + Phi * x, 1e-15);
  // Redesign with new coefficients: the state carries on under the new model.
  const f64 x1 = g_stor.STORF(3);
  at_step(2);
  f64 num2[11] = {1, 0}, den2[11] = {1, 0.5};
  TFDN10(1, num2, den2, x0, 0, 1, 0.0, Y);
  const f64 a = 1e-3 / (2 * 0.5);
  EXPECT_NEAR(Y, (1 - a) / (1 + a) * x1, 1e-15);
  // The design call reversed and scaled the passed arrays.
  EXPECT_EQ(den2[0], 1.0);
  EXPECT_EQ(den2[1], 2.0);
}

TEST_F(BlockTest, Tfdn10InitialStateReadOnlyInTheReadDataPass) {
  f64 num[11] = {1, 0}, den[11] = {1, 0.01}, x0[10] = {0.7};
  f64 Y = 0;
  TFDN10(1, num, den, x0, 0, 1, 0.0, Y);
  EXPECT_NEAR(Y, g_stor.STORF(1) * 0.7, 1e-15);
  at_step(1);
  g_stor.STORF(3) = 0.0;
  f64 num2[11] = {1, 0}, den2[11] = {1, 0.01};
  TFDN10(1, num2, den2, x0, 0, 1, 0.0, Y);
  EXPECT_EQ(Y, 0.0);
}

struct ErrCase {
  const char* name;
  std::function<void()> call;
  std::vector<const char*> texts;
  const char* routine;
};

void expect_errors(const std::vector<ErrCase>& cases) {
  for (const ErrCase& c : cases) {
    allocate_pools();
    at_step(0);
    g_msg.MsgArgs = {4, 17};
    ConsoleCapture cap;
    EXPECT_THROW(c.call(), RunAbort) << c.name;
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << c.name << ": " << cap.text;
    EXPECT_NE(cap.text.find(c.routine, end), std::string::npos) << c.name;
    for (const char* t : c.texts) EXPECT_LT(cap.text.find(t), end) << c.name << ": " << t << "\n" << cap.text;
  }
}

TEST_F(BlockTest, TransferFunctionDataErrors) {
  static f64 num[11], den[11], x0[10];
  const auto arr = [](std::vector<f64> n, std::vector<f64> d) {
    for (int i = 0; i < 11; ++i) {
      num[i] = i < static_cast<int>(n.size()) ? n[i] : 0.0;
      den[i] = i < static_cast<int>(d.size()) ? d[i] : 0.0;
    }
  };
  f64 Y;
  expect_errors({
      {"order 11", [&] { arr({1}, {1, 1}); TFDN10(11, num, den, x0, 0, 1, 1.0, Y); },
       {"Transfer Function TFDN10 array overflow: Order of ", "denominator cannot be greater than 10",
        ". Try factoring the transfer function ", "and use two or more cascaded blocks."}, "TFDN10"},
      {"first-order denominator of order 2", [&] { arr({1}, {1, 1}); TFDN10(2, num, den, x0, 0, 1, 1.0, Y); },
       {"Ill conditioned coefficient matrix in ", "non-linear transfer function block. Denominator ",
        "should be of higher order than the order of Numerator."}, "TFDN10"},
      {"order 0", [&] { arr({1}, {1}); TFDN10(0, num, den, x0, 0, 1, 1.0, Y); },
       {"Order must be at least 1"}, "TFDN10"},
      {"pole at 2/DELT", [&] { arr({1}, {-2.0 / g_run.DELT, 1}); TFDN10(1, num, den, x0, 0, 1, 1.0, Y); },
       {"the discrete model is singular"}, "TFDN10"},
      {"TFUNC_BLOCK T = 0", [&] { arr({1}, {1, 1}); TFUNC_BLOCK(1, num, den, x0, 0, 0.0, 1.0, Y); },
       {"frequency scale T cannot be zero"}, "TFUNC_BLOCK"},
      {"TFUNC_BLOCK order 11", [&] { arr({1}, {1, 1}); TFUNC_BLOCK(11, num, den, x0, 0, 1.0, 1.0, Y); },
       {"array overflow"}, "TFDN10"},
      {"FILTER_BLOCK order 12", [&] { FILTER_BLOCK(12, 100, 0, 0, 1, 1, 0, 1.0, Y); }, {"array overflow"}, "TFDN10"},
      {"band order 3", [&] { CHLPFN(3, 0, 100, 1, 1, 3, den, num); },
       {"Bandpass or Bandstop filer order must ", "be an even number, Change order from 3"}, "CHLPFN"},
      {"ripple 0", [&] { CHLPFN(2, 0.0, 100, 1, 2, 1, den, num); }, {"ripple must be above 0"}, "CHLPFN"},
      {"ripple 3.02", [&] { CHLPFN(2, 3.02, 100, 1, 2, 1, den, num); }, {"at most 3.0103 dB"}, "CHLPFN"},
      {"w0 0", [&] { CHLPFN(2, 0.0, 0.0, 1, 1, 1, den, num); }, {"frequency must be greater than zero"}, "CHLPFN"},
      {"Q 0 band", [&] { CHLPFN(2, 0.0, 100, 0.0, 1, 4, den, num); }, {"Quality factor"}, "CHLPFN"},
      {"order 0 filter", [&] { CHLPFN(0, 0.0, 100, 1, 1, 1, den, num); }, {"Filter order must be 1 to 10"}, "CHLPFN"},
      {"characteristic 3 and kind 0", [&] { CHLPFN(2, 0.0, 100, 1, 3, 0, den, num); },
       {"Filter characteristic must be", "Filter type must be"}, "CHLPFN"},
      {"FILTER_BLOCK f = 0", [&] { FILTER_BLOCK(1, 0.0, 0, 0, 1, 1, 0, 1.0, Y); },
       {"frequency must be greater than zero"}, "CHLPFN"},
      {"FILN15", [&] { f64 fc, q; FILN15(200, 50, fc, q); }, {"Upper Frequency must be greater than Lower Frequency"},
       "FILN15"},
  });
  // A Chebyshev ripple of 3.01 dB is still valid, Q is not checked for the
  // low-pass kinds.
  allocate_pools();
  CHLPFN(3, 3.01, 100, 0.0, 2, 1, den, num);
  EXPECT_TRUE(std::isfinite(den[3]));
}

TEST_F(BlockTest, ChlpfnExamples) {
  f64 den[11], num[11];
  const f64 w0 = 2 * kPi * 100;
  // Butterworth low-pass N = 2 and N = 1.
  CHLPFN(2, 0, w0, 0, 1, 1, den, num);
  EXPECT_NEAR(den[0], 1.0, 1e-15);
  EXPECT_NEAR(den[1], std::sqrt(2.0) / w0, 1e-15);
  EXPECT_NEAR(den[2], 1 / (w0 * w0), 1e-18);
  EXPECT_EQ(num[1], 0.0);
  EXPECT_EQ(den[3], 0.0);
  CHLPFN(1, 0, w0, 0, 1, 1, den, num);
  EXPECT_NEAR(den[1], 1 / w0, 1e-18);
  EXPECT_NEAR(gain_at(num, den, 0), 1.0, 1e-14);
  EXPECT_NEAR(gain_at(num, den, w0), 1 / std::sqrt(2.0), 1e-14);
  // Butterworth high-pass N = 1.
  CHLPFN(1, 0, w0, 0, 1, 2, den, num);
  EXPECT_NEAR(den[0], w0, 1e-12);
  EXPECT_NEAR(den[1], 1.0, 1e-15);
  EXPECT_NEAR(num[0], 0.0, 1e-15);
  EXPECT_NEAR(num[1], 1.0, 1e-15);
  // Chebyshev 1 dB: gains at 0 and at w0 from the returned polynomials.
  CHLPFN(3, 1.0, w0, 0, 2, 1, den, num);
  EXPECT_NEAR(gain_at(num, den, 0), 1.0, 1e-12);
  EXPECT_NEAR(gain_at(num, den, w0), 1 / std::sqrt(2.0), 1e-12);
  {
    const f64 eps = std::sqrt(std::pow(10.0, 0.1) - 1), e = 1 / eps;
    EXPECT_NEAR(eps, 0.5088, 5e-5);
    EXPECT_NEAR(std::sinh(std::asinh(e) / 3), 0.4942, 5e-5);
    EXPECT_NEAR(std::cosh(std::asinh(e) / 3), 1.1154, 5e-5);
    EXPECT_NEAR(std::cosh(std::acosh(e) / 3), 1.0949, 5e-5);
  }
  CHLPFN(3, 1.0, w0, 0, 2, 2, den, num);
  EXPECT_NEAR(gain_at(num, den, 1e9), 1.0, 1e-6);
  EXPECT_NEAR(gain_at(num, den, w0), 1 / std::sqrt(2.0), 1e-12);
  CHLPFN(2, 1.0, w0, 0, 2, 1, den, num);
  EXPECT_NEAR(gain_at(num, den, 0), std::pow(10.0, -0.05), 1e-12);
  // Butterworth band-pass N = 2: (Q w0, 1, Q/w0) over s.
  const f64 Q = 2.5;
  CHLPFN(2, 0, w0, Q, 1, 3, den, num);
  EXPECT_NEAR(den[0], Q * w0, 1e-9);
  EXPECT_NEAR(den[1], 1.0, 1e-14);
  EXPECT_NEAR(den[2], Q / w0, 1e-16);
  EXPECT_NEAR(num[1], 1.0, 1e-14);
  EXPECT_NEAR(gain_at(num, den, w0), 1.0, 1e-12);
  for (const int32 ch : {1, 2}) {
    CHLPFN(4, 0.5, w0, Q, ch, 3, den, num);
    const f64 g = ch == 1 ? 1.0 : std::pow(10.0, -0.025);
    EXPECT_NEAR(gain_at(num, den, w0), g, 1e-10) << ch;
    // -3 dB band edges w0/Q apart.
    const f64 bw = w0 / Q, wl = (-bw + std::sqrt(bw * bw + 4 * w0 * w0)) / 2;
    EXPECT_NEAR(gain_at(num, den, wl), 1 / std::sqrt(2.0), 1e-10) << ch;
    CHLPFN(4, 0.5, w0, Q, ch, 4, den, num);
    EXPECT_NEAR(gain_at(num, den, 0), g, 1e-10) << ch;
    EXPECT_NEAR(gain_at(num, den, w0), 0.0, 1e-10) << ch;
    EXPECT_NEAR(gain_at(num, den, wl), 1 / std::sqrt(2.0), 1e-10) << ch;
  }
  f64 fc, q;
  FILN15(50, 200, fc, q);
  EXPECT_NEAR(fc, 100, 1e-12);
  EXPECT_NEAR(q, 100.0 / 150, 1e-15);
}

TEST_F(BlockTest, FilterBlockFirstOrderLowPass) {
  const f64 h = 5e-5, tau = 1 / (2 * kPi * 100), a = h / (2 * tau);
  g_run.DELT = h;
  f64 y_ref = 0.0, x_prev = 0.0, Y = 0.0;
  for (int32 k = 0; k < 400; ++k) {
    at_step(k);
    const f64 X = k < 300 ? 1.0 : std::cos(0.2 * k);
    FILTER_BLOCK(1, 100.0, 0.0, 0.0, 1, 1, k < 200 ? 0 : 1, X, Y);
    y_ref = k < 200 ? ((1 - a) * y_ref + 2 * a * X) / (1 + a) : ((1 - a) * y_ref + a * (X + x_prev)) / (1 + a);
    if (k >= 200) x_prev = X;  // the previous input is kept only in mode 1
    ASSERT_NEAR(Y, y_ref, 1e-12) << k;
    ASSERT_EQ(g_ptrs.NEXC, 25);
    ASSERT_EQ(g_ptrs.NSTORF, 6);
  }
  EXPECT_EQ(g_nodes.STOR(1), 100.0);
  EXPECT_NEAR(g_nodes.STOR(5), tau, 1e-17);  // denominator entry 1
}

// The 1e-6 redesign threshold on f, with the state carried.
TEST_F(BlockTest, FilterBlockRedesignsOnlyBeyondTheThreshold) {
  g_run.DELT = 1e-4;
  const auto run = [](std::vector<f64> f) {
    allocate_pools();
    std::vector<f64> den1;
    for (int32 k = 0; k < static_cast<int32>(f.size()); ++k) {
      at_step(k);
      f64 Y;
      FILTER_BLOCK(1, f[k], 0.0, 0.0, 1, 1, 0, 1.0, Y);
      den1.push_back(g_nodes.STOR(5));
    }
    return den1;
  };
  const f64 f0 = 100.0, t0 = 1 / (2 * kPi * f0);
  std::vector<f64> d = run({f0, f0 + 5e-7, f0 + 2e-6});
  EXPECT_EQ(d[1], d[0]);
  EXPECT_NEAR(d[2], 1 / (2 * kPi * (f0 + 2e-6)), 1e-20);
  EXPECT_NE(d[2], d[0]);
  // A drift of 5e-7 per step redesigns in the third step after the design.
  d = run({f0, f0 + 5e-7, f0 + 10e-7, f0 + 15e-7, f0 + 20e-7});
  EXPECT_EQ(d[1], d[0]);
  EXPECT_EQ(d[2], d[0]);
  EXPECT_NEAR(d[3], 1 / (2 * kPi * (f0 + 15e-7)), 1e-20);
  EXPECT_EQ(d[4], d[3]);
  (void)t0;
  // State carried through a redesign: the output after a jump of f equals
  // the old state stepped by the new model.
  allocate_pools();
  f64 Y;
  for (int32 k = 0; k < 20; ++k) {
    at_step(k);
    FILTER_BLOCK(1, 100.0, 0.0, 0.0, 1, 1, 0, 1.0, Y);
  }
  const f64 x = g_stor.STORF(3);
  at_step(20);
  FILTER_BLOCK(1, 200.0, 0.0, 0.0, 1, 1, 0, 1.0, Y);
  const f64 a = 1e-4 / (2 / (2 * kPi * 200));
  EXPECT_NEAR(Y, ((1 - a) * x + 2 * a) / (1 + a), 1e-13);
  // A kind change alone does nothing.
  at_step(21);
  const f64 before = g_nodes.STOR(5);
  FILTER_BLOCK(1, 200.0, 0.0, 0.0, 1, 2, 0, 1.0, Y);
  EXPECT_EQ(g_nodes.STOR(5), before);
}

// The case's fourth-order filter against the difference equation of the
// bilinear transform of its coefficients, formed here.
TEST_F(BlockTest, TfuncBlockOrderFourMatchesTheBilinearDifferenceEquation) {
  const f64 num[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
  const f64 den[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
  const f64 h = 5e-5, K = 2 / h;
  g_run.DELT = h;
  // (z - 1)^k (z + 1)^(4 - k) in powers of z^-1, times K^k.
  f64 B[5] = {}, A[5] = {};
  for (int k = 0; k <= 4; ++k) {
    f64 p[5] = {1, 0, 0, 0, 0};
    for (int m = 0; m < 4; ++m) {
      const f64 s = m < k ? -1.0 : 1.0;  // factor (1 + s z^-1)
      for (int j = 4; j >= 1; --j) p[j] += s * p[j - 1];
    }
    for (int j = 0; j <= 4; ++j) {
      B[j] += num[k] * std::pow(K, k) * p[j];
      A[j] += den[k] * std::pow(K, k) * p[j];
    }
  }
  std::vector<f64> u, y;
  const f64 x0[10] = {};
  f64 Y = 0;
  f64 peak = 0;
  for (int32 k = 0; k < 2000; ++k) {
    at_step(k);
    const f64 X = std::sin(2 * kPi * 50 * k * h) + 0.2 * std::sin(2 * kPi * 2500 * k * h) + 0.5;
    TFUNC_BLOCK(4, num, den, x0, 1, 1.0, X, Y);
    ASSERT_EQ(g_ptrs.NEXC, 56);
    ASSERT_EQ(g_ptrs.NSTORF, 27);
    u.push_back(X);
    f64 r = 0;
    for (int j = 0; j <= 4; ++j)
      if (k - j >= 0) r += B[j] * u[k - j];
    for (int j = 1; j <= 4; ++j)
      if (k - j >= 0) r -= A[j] * y[k - j];
    y.push_back(r / A[0]);
    peak = std::max(peak, std::fabs(Y));
    ASSERT_NEAR(Y, y.back(), 1e-9 * std::max(1.0, peak)) << k;
  }
  // DC gain 1.
  allocate_pools();
  for (int32 k = 0; k < 4000; ++k) {
    at_step(k);
    TFUNC_BLOCK(4, num, den, x0, 0, 1.0, 1.0, Y);
  }
  EXPECT_NEAR(Y, 1.0, 1e-9);
  // The arguments are never changed, the scaled copies sit at STOR+24.
  EXPECT_EQ(num[1], 269.7);
  EXPECT_EQ(g_nodes.STOR(24), 25190000.0);
}

TEST_F(BlockTest, TfuncBlockFrequencyScaleAndInitialState) {
  g_run.DELT = 1e-5;
  const f64 num[11] = {1, 0}, den[11] = {1, 1}, x0[10] = {1.0};
  const f64 T = 2 * kPi * 50, h = 1e-5, a = h * T / 2;
  f64 Y = 0;
  TFUNC_BLOCK(1, num, den, x0, 0, T, 0.0, Y);
  // The state was stepped once from 1: the first output is Phi(1, 1).
  EXPECT_NEAR(Y, (1 - a) / (1 + a), 1e-14);
  EXPECT_NEAR(g_nodes.STOR(36), 1 / T, 1e-18);  // scaled denominator entry 1
  // A change of T beyond 1e-6 redesigns.
  at_step(1);
  TFUNC_BLOCK(1, num, den, x0, 0, 1.0, 0.0, Y);
  EXPECT_EQ(g_nodes.STOR(23), 1.0);
  EXPECT_EQ(g_nodes.STOR(36), 1.0);
}

// A coefficient or the frequency scale that moved by more than 1e-6 since
// the step before is taken and the model designed again from it; a smaller
// move is not. Slots: numerator k at STOR(1 + k), denominator k at
// STOR(12 + k), T at STOR(23), the scaled denominator k at STOR(35 + k).
TEST_F(BlockTest, TfuncBlockTakesOnlyParametersThatMovedBeyondTheTolerance) {
  struct Case {
    int32 slot;
    f64 delta;
    bool taken;
  };
  for (const Case& c : {Case{2, 1e-3, true}, Case{2, 1e-9, false}, Case{13, 1e-3, true}, Case{13, 1e-9, false},
                        Case{23, 1e-3, true}, Case{23, 1e-9, false}}) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " moved by " << c.delta);
    allocate_pools();
    at_step(0);
    f64 num[11] = {1.0, 0.5}, den[11] = {1.0, 2.0}, T = 4.0;
    const f64 x0[10] = {};
    f64 Y = 0.0;
    TFUNC_BLOCK(1, num, den, x0, 0, T, 1.0, Y);
    const f64 scaled_before = g_nodes.STOR(36);
    at_step(1);
    f64& moved = c.slot == 2 ? num[1] : c.slot == 13 ? den[1] : T;
    const f64 before = moved;
    moved += c.delta;
    TFUNC_BLOCK(1, num, den, x0, 0, T, 1.0, Y);
    EXPECT_EQ(g_nodes.STOR(c.slot), c.taken ? moved : before);
    EXPECT_EQ(g_nodes.STOR(36), c.taken ? den[1] * (1.0 / T) : scaled_before);
  }
}

// The form for constant coefficients against TFUNC_BLOCK, bit for bit in
// its outputs and slots: a run from data files, then a run started from its
// slots as a snapshot leaves them (its first step without the read-data
// pass), with numerator entry 1 moved by less and by more than the
// tolerance in the snapshot; the first step of that run takes the larger
// move into its slot.
TEST_F(BlockTest, TfuncBlockFixedGivesTheOutputsAndSlotsOfTfuncBlock) {
  const f64 num[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
  const f64 den[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
  const f64 x0[10] = {};
  g_run.DELT = 5e-5;
  for (const f64 moved : {0.0, 1e-9, 1e-3}) {
    SCOPED_TRACE(::testing::Message() << "snapshot slot moved by " << moved);
    std::vector<f64> outputs[2], slots[2];
    for (int32 form = 0; form < 2; ++form) {
      allocate_pools();
      auto step = [&](int32 k) {
        const f64 X = std::sin(2 * kPi * 50 * k * 5e-5) + 0.3;
        f64 Y = 0.0;
        if (form == 0)
          TFUNC_BLOCK(4, num, den, x0, 0, 1.0, X, Y);
        else
          tfunc_block_fixed(4, num, den, x0, 0, 1.0, X, Y);
        outputs[form].push_back(Y);
      };
      for (int32 k = 0; k < 30; ++k) {
        at_step(k);
        step(k);
      }
      g_nodes.STOR(2) += moved;
      for (int32 k = 0; k < 30; ++k) {
        at_step(k);
        g_run.ReadDataPass = false;
        step(30 + k);
      }
      for (int32 j = 1; j <= 80; ++j) slots[form].push_back(g_nodes.STOR(j));
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (std::size_t k = 0; k < outputs[0].size(); ++k)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(outputs[0][k]), std::bit_cast<std::uint64_t>(outputs[1][k])) << k;
    for (std::size_t j = 0; j < slots[0].size(); ++j)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(slots[0][j]), std::bit_cast<std::uint64_t>(slots[1][j])) << "STOR " << j + 1;
    EXPECT_EQ(slots[1][1], moved > 1e-6 ? 269.7 : 269.7 + moved);
  }
}

// The same for the filter block's form for constant parameters: its
// frequency slot (STOR 1) moved in the snapshot by less and by more than
// the tolerance.
TEST_F(BlockTest, FilterBlockFixedGivesTheOutputsAndSlotsOfFilterBlock) {
  g_run.DELT = 5e-5;
  for (const f64 moved : {0.0, 1e-9, 1e-3}) {
    SCOPED_TRACE(::testing::Message() << "snapshot slot moved by " << moved);
    std::vector<f64> outputs[2], slots[2];
    for (int32 form = 0; form < 2; ++form) {
      allocate_pools();
      auto step = [&](int32 k) {
        const f64 X = std::sin(2 * kPi * 50 * k * 5e-5) + 0.3;
        f64 Y = 0.0;
        if (form == 0)
          FILTER_BLOCK(1, 100.0, 0.0, 0.0, 1, 1, 0, X, Y);
        else
          filter_block_fixed(1, 100.0, 0.0, 0.0, 1, 1, 0, X, Y);
        outputs[form].push_back(Y);
      };
      for (int32 k = 0; k < 30; ++k) {
        at_step(k);
        step(k);
      }
      g_nodes.STOR(1) += moved;
      for (int32 k = 0; k < 30; ++k) {
        at_step(k);
        g_run.ReadDataPass = false;
        step(30 + k);
      }
      for (int32 j = 1; j <= 25; ++j) slots[form].push_back(g_nodes.STOR(j));
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (std::size_t k = 0; k < outputs[0].size(); ++k)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(outputs[0][k]), std::bit_cast<std::uint64_t>(outputs[1][k])) << k;
    for (std::size_t j = 0; j < slots[0].size(); ++j)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(slots[0][j]), std::bit_cast<std::uint64_t>(slots[1][j])) << "STOR " << j + 1;
    EXPECT_EQ(slots[1][0], moved > 1e-6 ? 100.0 : 100.0 + moved);
  }
}

// Three fixed blocks stepped at once against three single calls: the same
// outputs, slots and pool pointers bit for bit, in a run from data files and
// after a restart from its slots (a snapshot's first step), for each input
// mode (0: the present input, 1: its mean with the previous one, 2: none).
TEST_F(BlockTest, TfuncBlocksFixedGiveTheResultsOfSingleCalls) {
  for (const int32 mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const f64 num[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
    const f64 den[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
    const f64 x0[10] = {};
    g_run.DELT = 5e-5;
    std::vector<f64> outputs[2], slots[2];
    std::vector<int32> pointers[2];
    for (int32 form = 0; form < 2; ++form) {
      allocate_pools();
      auto step = [&](int32 k) {
        f64 X[3], Y[3] = {};
        for (int32 p = 0; p < 3; ++p) X[p] = std::sin(2 * kPi * 50 * k * 5e-5 - 2.0944 * p) + 0.1 * p;
        if (form == 0)
          for (int32 p = 0; p < 3; ++p) tfunc_block_fixed(4, num, den, x0, mode, 1.0, X[p], Y[p]);
        else
          tfunc_blocks_fixed(3, 4, num, den, x0, mode, 1.0, X, Y);
        outputs[form].insert(outputs[form].end(), Y, Y + 3);
        pointers[form].push_back(g_ptrs.NEXC);
        pointers[form].push_back(g_ptrs.NSTORF);
      };
      for (int32 k = 0; k < 40; ++k) {
        at_step(k);
        step(k);
      }
      for (int32 k = 0; k < 20; ++k) {
        at_step(k);
        g_run.ReadDataPass = false;
        step(40 + k);
      }
      for (int32 j = 1; j <= 3 * 56; ++j) slots[form].push_back(g_nodes.STOR(j));
      for (int32 j = 1; j <= 3 * 26; ++j) slots[form].push_back(g_stor.STORF(j));
    }
    EXPECT_EQ(pointers[0], pointers[1]);
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (std::size_t k = 0; k < outputs[0].size(); ++k)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(outputs[0][k]), std::bit_cast<std::uint64_t>(outputs[1][k])) << k;
    for (std::size_t j = 0; j < slots[0].size(); ++j)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(slots[0][j]), std::bit_cast<std::uint64_t>(slots[1][j])) << "slot " << j;
  }
}

}  // namespace
}  // namespace korva::test
