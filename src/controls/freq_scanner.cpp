// The on-line frequency scanner and the routines built on its parts.
//
// The transform is a radix-2 autosort transform that alternates between two
// complex work arrays and leaves its result in natural order; the powers of
// the root of unity come from one table for 2048 points, built once. The
// work arrays and the filter set-up matrices are shared scratch: nothing
// lives in them from one call to the next.
#include "controls/freq_scanner.hpp"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <string>

#include "controls/slots.hpp"
#include "network/dense_matrix.hpp"
#include "platform/cpu.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kRadToDeg = 57.29577951308232;
constexpr int32 kMaxWindow = 2048;
// The normalised sixth-order Butterworth denominator, s^0 to s^5 (s^6: 1).
constexpr f64 kButter6[6] = {1.0, 3.863703305156273, 7.464101615137755, 9.141620172685641, 7.464101615137755,
                             3.863703305156273};

struct Cx {
  f64 re, im;
};

// Scratch of the transform: two complex work arrays.
Cx g_fft_a[kMaxWindow];
Cx g_fft_b[kMaxWindow];

// Constant tables: W^k of 2048 points (W = e^(-2 pi i / 2048)), k < 1024,
// and the filter correction gain and phase, j = 1..1023 (index 0 unused).
struct Tables {
  Cx w[kMaxWindow / 2];
  f64 gain[1024];
  f64 phase[1024];
};

Tables build_tables() {
  Tables t{};
  for (int32 k = 0; k < kMaxWindow / 2; ++k) {
    const f64 a = kTwoPi * k / kMaxWindow;
    t.w[k] = {std::cos(a), -std::sin(a)};
  }
  // B6(i x) = (1 - 7.46.. x^2 + 7.46.. x^4 - x^6) + i (3.86.. x - 9.14.. x^3 +
  // 3.86.. x^5); its argument is taken continuously as the sum of the
  // arguments of its three quadratic factors 1 - x^2 + i 2 cos(t) x, t =
  // 15, 45 and 75 degrees, each between 0 and pi.
  const f64 c2[3] = {2.0 * std::cos(kPi / 12.0), 2.0 * std::cos(kPi / 4.0), 2.0 * std::cos(5.0 * kPi / 12.0)};
  t.gain[0] = 1.0;
  t.phase[0] = 0.0;
  for (int32 j = 1; j < 1024; ++j) {
    const f64 x = j / 864.0, x2 = x * x;
    const f64 re = 1.0 - kButter6[2] * x2 + kButter6[4] * x2 * x2 - x2 * x2 * x2;
    const f64 im = kButter6[1] * x - kButter6[3] * x2 * x + kButter6[5] * x2 * x2 * x;
    t.gain[j] = std::sqrt(re * re + im * im);
    f64 ph = 0.0;
    for (f64 c : c2) ph += std::atan2(c * x, 1.0 - x2);
    t.phase[j] = ph;
  }
  return t;
}

const Tables& tables() {
  static const Tables t = build_tables();
  return t;
}

// Each complex value of the transform is one 16-byte word (re, im), and
// each butterfly takes the products and sums of the textbook form in its
// order: y0 = a + b, y1 = (a - b) w with re = dr wr - di wi (as
// dr wr + (-(di wi)), which IEEE arithmetic defines as that difference) and
// im = di wr + dr wi (the sum dr wi + di wr, its terms swapped), so that
// every value is the same to the bit.
[[gnu::always_inline]] inline void butterfly(const f64* xa, const f64* xb, f64* y0, f64* y1, __m128d wr, __m128d wi) {
  const __m128d negate_re = _mm_set_pd(0.0, -0.0);
  const __m128d a = _mm_loadu_pd(xa), b = _mm_loadu_pd(xb);
  _mm_storeu_pd(y0, _mm_add_pd(a, b));
  const __m128d d = _mm_sub_pd(a, b);                          // dr, di
  const __m128d t1 = _mm_mul_pd(d, wr);                        // dr wr, di wr
  const __m128d t2 = _mm_mul_pd(_mm_shuffle_pd(d, d, 1), wi);  // di wi, dr wi
  _mm_storeu_pd(y1, _mm_add_pd(t1, _mm_xor_pd(t2, negate_re)));
}

// One stage of the transform: the n-point parts at spacing s of x into y.
[[gnu::always_inline]] inline void stage(const Tables& T, const Cx* x, Cx* y, int32 n, int32 s) {
  const int32 m = n / 2;
  const int32 step = kMaxWindow / n;
  for (int32 p = 0; p < m; ++p) {
    const Cx wp = T.w[p * step];
    const __m128d wr = _mm_set1_pd(wp.re), wi = _mm_set1_pd(wp.im);
    const f64* xa = &x[s * p].re;
    const f64* xb = &x[s * (p + m)].re;
    f64* y0 = &y[s * 2 * p].re;
    f64* y1 = y0 + 2 * s;
    for (int32 q = 0; q < s; ++q) butterfly(xa + 2 * q, xb + 2 * q, y0 + 2 * q, y1 + 2 * q, wr, wi);
  }
}

// The 16-point transform (the scanner of 7 harmonics) with every index
// fixed: the stages of the general form, unrolled.
template <int32 kN, int32 kS>
[[gnu::always_inline]] inline void stage16(const Tables& T, const Cx* x, Cx* y) {
  constexpr int32 m = kN / 2, step = kMaxWindow / kN;
#pragma GCC unroll 8
  for (int32 p = 0; p < m; ++p) {
    const Cx wp = T.w[p * step];
    const __m128d wr = _mm_set1_pd(wp.re), wi = _mm_set1_pd(wp.im);
#pragma GCC unroll 8
    for (int32 q = 0; q < kS; ++q)
      butterfly(&x[kS * p + q].re, &x[kS * (p + m) + q].re, &y[kS * 2 * p + q].re, &y[kS * 2 * p + kS + q].re, wr, wi);
  }
}

// The transform of the M real values at real; returns the array holding
// X_0..X_{M-1}.
const Cx* transform(const f64* real, int32 M) {
  const Tables& T = tables();
  Cx* x = g_fft_a;
  Cx* y = g_fft_b;
  if (M == 16) {
#pragma GCC unroll 16
    for (int32 j = 0; j < 16; ++j) x[j] = {real[j], 0.0};
    stage16<16, 1>(T, x, y);
    stage16<8, 2>(T, y, x);
    stage16<4, 4>(T, x, y);
    stage16<2, 8>(T, y, x);
    return x;
  }
  for (int32 j = 0; j < M; ++j) x[j] = {real[j], 0.0};
  int32 s = 1;
  for (int32 n = M; n > 1; n /= 2) {
    stage(T, x, y, n, s);
    s *= 2;
    Cx* t = x;
    x = y;
    y = t;
  }
  return x;
}

// Steps 8 to 10 of the scanner on the window of M samples at window: peak
// amplitudes, cosine phases in radians and the window mean.
void harmonics(const f64* window, int32 N, int32 M, f64* amp, f64* phase, f64& dc) {
  const Cx* X = transform(window, M);
  for (int32 h = 1; h <= N; ++h) {
    const Cx a = X[h], b = X[M - h];
    const f64 sr = a.re + b.re, si = a.im - b.im;
    amp[h - 1] = std::sqrt(sr * sr + si * si) / M;
    const f64 mag = std::sqrt(b.re * b.re + b.im * b.im);
    phase[h - 1] = (mag < 1e-20 || mag != mag) ? 0.0 : std::atan2(a.im, a.re);
  }
  const f64 m0 = std::sqrt(X[0].re * X[0].re + X[0].im * X[0].im);
  dc = (m0 < 1e-20 || m0 != m0) ? 0.0 : X[0].re / M;
}

[[noreturn]] void refuse_harmonics(int32 N, const char* routine) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 2,
               "Number of Harmonics in On-Line Frequency Scanner is " + std::to_string(N) + ".");
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, -1,
               " It must be 7, 15, 31, 63, 127, 255, 511 or 1023.");
  ABNORMAL_END(routine, 0);
}

f64 convert_phase(int32 opt, f64 p) {
  switch (opt) {
    case 1: return p * kRadToDeg;
    case 2: {
      const f64 r = p + 1.570796326794896;
      return r > kPi ? r - kTwoPi : r;
    }
    case 3: {
      const f64 r = p * kRadToDeg + 90.0;
      return r > 180.0 ? r - 360.0 : r;
    }
    default: return p;
  }
}

// Set-up scratch of the sixth-order filter.
f64 g_filt_p[36], g_filt_q[36], g_filt_qi[36], g_filt_w[36];
int32 g_filt_lr[6], g_filt_lc[6];

// Phi = Q^-1 P and Gamma = Q^-1 e6 into STOR(s + 1 .. s + 42), with P, Q =
// I +- (DELT/2) wc A and A the companion matrix of the coefficients a.
void filter_build(int32 s, const f64 a[6], f64 wc) {
  const f64 k = 0.5 * g_run.DELT * wc;
  for (int32 j = 0; j < 36; ++j) g_filt_p[j] = g_filt_q[j] = 0.0;
  for (int32 r = 0; r < 6; ++r) {
    g_filt_p[r + 6 * r] = 1.0;
    g_filt_q[r + 6 * r] = 1.0;
  }
  for (int32 r = 0; r < 5; ++r) {
    g_filt_p[r + 6 * (r + 1)] += k;
    g_filt_q[r + 6 * (r + 1)] -= k;
  }
  for (int32 c = 0; c < 6; ++c) {
    g_filt_p[5 + 6 * c] -= k * a[c];
    g_filt_q[5 + 6 * c] += k * a[c];
  }
  f64 unused = 0.0;
  MINV_COPY(g_filt_q, g_filt_qi, 6, unused, g_filt_w, g_filt_lr, g_filt_lc);
  auto& S = g_nodes.STOR;
  for (int32 c = 0; c < 6; ++c)
    for (int32 r = 0; r < 6; ++r) {
      f64 sum = 0.0;
      for (int32 m = 0; m < 6; ++m) sum += g_filt_qi[r + 6 * m] * g_filt_p[m + 6 * c];
      S(s + 1 + r + 6 * c) = sum;
    }
  for (int32 r = 0; r < 6; ++r) S(s + 37 + r) = g_filt_qi[r + 6 * 5];
}

// One trapezoidal step of the filter in STOR(s + 1 .. s + 49) with the input
// scaled by g; returns the new x1.
// The new states x = drive Gamma + Phi x of the filter block F (as in
// filter_step), rows 0..3 and 2..5 in two 32-byte words: each row takes the
// same products and sums in the same order as the scalar form, so that the
// states are the same to the bit (rows 2 and 3 are formed twice, alike).
[[gnu::target("avx2")]] void filter_rows_avx2(f64* F, f64 drive) {
  const __m256d x0 = _mm256_broadcast_sd(F + 42), x1 = _mm256_broadcast_sd(F + 43), x2 = _mm256_broadcast_sd(F + 44),
                x3 = _mm256_broadcast_sd(F + 45), x4 = _mm256_broadcast_sd(F + 46), x5 = _mm256_broadcast_sd(F + 47);
  const __m256d d = _mm256_set1_pd(drive);
  __m256d rows[2];
  for (int32 k = 0; k < 2; ++k) {
    const f64* c = F + 2 * k;
    __m256d y = _mm256_mul_pd(d, _mm256_loadu_pd(c + 36));
    y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c), x0));
    y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c + 6), x1));
    y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c + 12), x2));
    y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c + 18), x3));
    y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c + 24), x4));
    rows[k] = _mm256_add_pd(y, _mm256_mul_pd(_mm256_loadu_pd(c + 30), x5));
  }
  _mm256_storeu_pd(F + 42, rows[0]);
  _mm256_storeu_pd(F + 44, rows[1]);
}

f64 filter_step(int32 s, f64 u, f64 wc, f64 g) {
  // F[k] is STOR(s + 1 + k): Phi by columns at 0..35, Gamma at 36..41, the
  // states at 42..47 and the input of the last step at 48.
  f64* const F = &g_nodes.STOR(s + 1);
  const f64 drive = 0.5 * g_run.DELT * wc * (F[48] + u) * g;
  if (kAvx2) {
    filter_rows_avx2(F, drive);
  } else {
    const f64 x0 = F[42], x1 = F[43], x2 = F[44], x3 = F[45], x4 = F[46], x5 = F[47];
    for (int32 r = 0; r < 6; ++r)
      F[42 + r] = drive * F[36 + r] + F[r] * x0 + F[r + 6] * x1 + F[r + 12] * x2 + F[r + 18] * x3 + F[r + 24] * x4 +
                  F[r + 30] * x5;
  }
  F[48] = u;
  return F[42];
}

}  // namespace

bool fft_window_size_ok(std::int64_t M) { return M >= 16 && M <= kMaxWindow && (M & (M - 1)) == 0; }

f64 fft_corr_gain(int32 j) { return tables().gain[j]; }
f64 fft_corr_phase(int32 j) { return tables().phase[j]; }

void FFT_FILTCORR(int32 N, f64* amp, f64* phase) {
  const Tables& T = tables();
  const int32 K = 1024 / (N + 1);
  for (int32 h = 1; h <= N; ++h) {
    const int32 j = h * K;
    if (j < 1 || j > 1023) continue;
    amp[h - 1] *= T.gain[j];
    phase[h - 1] += T.phase[j];
  }
}

void FFT_HARMONIC(const f64* samples, int32 N, f64* amp, f64* phase, f64& dc) {
  const int32 M = 2 * N + 2;
  if (!fft_window_size_ok(M)) refuse_harmonics(N, "FFT_HARMONIC");
  harmonics(samples, N, M, amp, phase, dc);
}

// A sample step of the scanner in STOR(s + 1 ..) on the (filtered) signal v
// of the present step: the sample interpolated back to its instant into the
// window, the window's harmonics and DC term into amp, phase and dc and
// their held copies, the next sampling instant. Returns the window slot
// written (1..M). Kept out of the scanner's every-step path.
[[gnu::noinline]] int32 scanner_sample(int32 s, int32 amp_opt, int32 phase_opt, int32 N, int32 filter, f64 f0, f64 v,
                                       f64* amp, f64* phase, f64& dc) {
  auto& S = g_nodes.STOR;
  const f64 DELT = g_run.DELT, TIME = g_run.TIME;
  const int32 M = 2 * N + 2;
  const int32 held = s + 53 + M;
  const f64 ts = S(s + 50);
  const int32 n = round_int(S(s + 51));
  const int32 j = ((n % M) + M) % M;
  const f64 vp = S(s + 52);
  S(s + 53 + j) = vp + ((ts - TIME + DELT) / DELT) * (v - vp);
  const f64 Ts = 1.0 / (M * f0);
  if (DELT > Ts || Ts != Ts) {
    const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
    COMP_MESSAGE(id1, id2, 2, 3, "Sampling rate is too high for calculation time step.");
    COMP_MESSAGE(id1, id2, 2, 0, " Reduce time step in Project Settings or Reduce ");
    COMP_MESSAGE(id1, id2, 2, -1, "Number of Harmonics in On-Line Frequency Scanner.");
    ABNORMAL_END("ON_LINE_FFT ", 0);
  }
  harmonics(&S(s + 53), N, M, amp, phase, dc);
  if (filter == 1) {
    FFT_FILTCORR(N, amp, phase);
    for (int32 h = 0; h < N; ++h)
      if (phase[h] > kPi) phase[h] -= kTwoPi;
  }
  const f64 scale = amp_opt == 0 ? 0.707106781186548 : 1.0;
  for (int32 h = 0; h < N; ++h) {
    phase[h] = convert_phase(phase_opt, phase[h]);
    if (amp_opt == 0) amp[h] *= scale;
    S(held + h) = amp[h];
    S(held + N + h) = phase[h];
  }
  S(held + 2 * N) = dc;
  S(s + 50) = ts + Ts;
  S(s + 51) = j + 1;
  return j + 1;
}

void ON_LINE_FFT(int32 amp_opt, int32 phase_opt, int32 N, int32 filter, f64 f0_unused, f64 f0, f64 x,
                 int32& slot_out, f64* amp, f64* phase, f64& dc) {
  const bool first = g_run.ReadDataPass;
  // An unsupported N would also give a footprint that does not fit the
  // layout; it is refused before any slot is touched.
  if (!fft_window_size_ok(2 * std::int64_t{N} + 2)) refuse_harmonics(N, "ON_LINE_FFT ");
  const int32 M = 2 * N + 2;
  const int32 F = take_slots(Pool::STORF, 1, "ON_LINE_FFT");
  const int32 s = take_slots(Pool::STOR, 4 * N + 55, "ON_LINE_FFT");
  auto& S = g_nodes.STOR;

  f64 v = x;
  if (filter == 1) {
    const f64 fc = (N + 1) * 0.84375 * f0;
    const f64 wc = kTwoPi * fc;
    if (first || std::fabs(fc - g_stor.STORF(F)) > 0.5) filter_build(s, kButter6, wc);
    g_stor.STORF(F) = fc;
    v = filter_step(s, x, wc, 1.0);
  }
  if (first) {
    S(s + 50) = 1.0 / (M * f0);
    S(s + 51) = 1.0;
  }
  const int32 held = s + 53 + M;
  if (g_run.TIME < S(s + 50)) {
    // The held results: the caller's arrays are its own, never the pool's.
    std::memcpy(amp, &S(held), sizeof(f64) * static_cast<std::size_t>(N));
    std::memcpy(phase, &S(held + N), sizeof(f64) * static_cast<std::size_t>(N));
    dc = S(held + 2 * N);
    slot_out = 0;
  } else {
    slot_out = scanner_sample(s, amp_opt, phase_opt, N, filter, f0, v, amp, phase, dc);
  }
  S(s + 52) = v;
}

f64 LOWPASS_6TH(f64 u, f64 fc, f64 c0, f64 c1, f64 c2, f64 c3, f64 c4, f64 c5, f64 c6, logical rebuild) {
  const int32 s = take_slots(Pool::STOR, 49, "LOWPASS_6TH");
  const f64 wc = kTwoPi * fc;
  if (g_run.ReadDataPass || is_true(rebuild)) {
    if (c6 == 0.0 || c6 != c6) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                   "LOWPASS_6TH - The coefficient of s^6 must not be zero.");
      ABNORMAL_END("LOWPASS_6TH", 0);
    }
    const f64 a[6] = {c0 / c6, c1 / c6, c2 / c6, c3 / c6, c4 / c6, c5 / c6};
    filter_build(s, a, wc);
  }
  return filter_step(s, u, wc, 1.0 / c6);
}

void SEQ_HARMONIC(int32 N, int32 phase_opt, f64* amp_a, f64* amp_b, f64* amp_c, f64* ph_a, f64* ph_b, f64* ph_c) {
  constexpr f64 r3 = 0.8660254037844385;
  for (int32 h = 0; h < N; ++h) {
    const f64 ar = amp_a[h] * std::cos(ph_a[h]), ai = amp_a[h] * std::sin(ph_a[h]);
    const f64 br = amp_b[h] * std::cos(ph_b[h]), bi = amp_b[h] * std::sin(ph_b[h]);
    const f64 cr = amp_c[h] * std::cos(ph_c[h]), ci = amp_c[h] * std::sin(ph_c[h]);
    // alpha b and alpha^2 b with alpha = -1/2 + i sqrt(3)/2.
    const f64 abr = -0.5 * br - r3 * bi, abi = -0.5 * bi + r3 * br;
    const f64 a2br = -0.5 * br + r3 * bi, a2bi = -0.5 * bi - r3 * br;
    const f64 acr = -0.5 * cr - r3 * ci, aci = -0.5 * ci + r3 * cr;
    const f64 a2cr = -0.5 * cr + r3 * ci, a2ci = -0.5 * ci - r3 * cr;
    const f64 pr = ar + abr + a2cr, pi = ai + abi + a2ci;
    const f64 nr = ar + a2br + acr, ni = ai + a2bi + aci;
    const f64 zr = ar + br + cr, zi = ai + bi + ci;
    auto out = [phase_opt](f64 re, f64 im, f64& amp, f64& ph) {
      const f64 m = std::sqrt(re * re + im * im);
      amp = m * 0.333333333333333;
      ph = convert_phase(phase_opt, (m < 1e-20 || m != m) ? 0.0 : std::atan2(im, re));
    };
    out(pr, pi, amp_a[h], ph_a[h]);
    out(nr, ni, amp_b[h], ph_b[h]);
    out(zr, zi, amp_c[h], ph_c[h]);
  }
}

void FREQ_TRACK(int32 mode, int32 unit, f64 phase, f64 f_init, f64& f) {
  const int32 s = take_slots(Pool::STOR, 2, "FREQ_TRACK");
  auto& S = g_nodes.STOR;
  if (g_run.ReadDataPass) S(s + 1) = f_init;
  if (mode == 1) {
    if (g_run.TIME < 2.0 / S(s + 1)) {
      S(s + 2) = phase;
    } else {
      const bool rad = unit == 0 || unit == 2;
      const f64 H = rad ? kPi : 180.0;
      f64 d = phase - S(s + 2);
      if (d > H)
        d -= 2.0 * H;
      else if (d < -H)
        d += 2.0 * H;
      S(s + 1) = S(s + 1) * (1.0 + (rad ? 0.159154943091895 : 0.002777777777778) * d);
      S(s + 2) = phase;
    }
  }
  f = S(s + 1);
}

}  // namespace korva
