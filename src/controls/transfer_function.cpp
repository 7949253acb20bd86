#include "controls/transfer_function.hpp"

#include <cmath>
#include <complex>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <string>

#include "controls/slots.hpp"
#include "network/dense_matrix.hpp"
#include "platform/cpu.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void msg(int32 code, const std::string& text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, code, text);
}

[[noreturn]] void order_overflow() {
  msg(4, "Transfer Function TFDN10 array overflow: Order of ");
  msg(0, "denominator cannot be greater than " + trimmed(INT2TEXT(kMaxTfOrder)));
  msg(0, ". Try factoring the transfer function ");
  msg(-1, "and use two or more cascaded blocks.");
  ABNORMAL_END("TFDN10", 0);
}

// Scratch of the design, shared by all instances and used within one call.
struct TfScratch {
  f64 M1[kMaxTfOrder * kMaxTfOrder];
  f64 M2[kMaxTfOrder * kMaxTfOrder];
  f64 g[kMaxTfOrder + 1];
  int32 LR[kMaxTfOrder], LC[kMaxTfOrder];
};
TfScratch g_tf;

// Working copies the blocks hand to TFDN10.
struct TfWork {
  f64 num[11], den[11], x0[10];
};
TfWork g_tfw;

// One step of the model of order N in the STORF slots from base (see
// TFDN10): the input of mode 0 or its trapezoidal mean with the previous one
// (mode 1), then the state and the output.
[[gnu::always_inline]] inline void tfdn10_step(int32 N, int32 base, int32 mode, f64 X, f64& Y) {
  const int32 nn = N * N;
  const int32 kX = base + nn + N, kD = base + nn + 2 * N, kPrev = kD + 1;
  auto& S = g_stor.STORF;
  f64 u = 0.0;
  if (mode == 0) {
    u = X;
  } else if (mode == 1) {
    u = (X + S(kPrev)) * 0.5;
    S(kPrev) = X;
  }
  // x_i = Gamma_i u + Phi_i1 x_1 + ... + Phi_iN x_N, the terms added in that
  // order, for two rows at a time in the two lanes of an SSE2 word (Phi is
  // stored by columns: two rows' entries of a column lie side by side); the
  // same operations as row by row, so the same results.
  f64* const F = &S(base);
  const f64* const phi = F;
  const f64* const gamma = F + nn;
  f64* const state = F + nn + N;
  f64 x[kMaxTfOrder];
  __m128d xx[kMaxTfOrder];
  for (int32 j = 0; j < N; ++j) {
    x[j] = state[j];
    xx[j] = _mm_set1_pd(x[j]);
  }
  // (The state is read above: the new one goes straight to its slots.)
  const __m128d uu = _mm_set1_pd(u);
  int32 i = 0;
  for (; i + 1 < N; i += 2) {
    __m128d v = _mm_mul_pd(_mm_loadu_pd(gamma + i), uu);
    for (int32 j = 0; j < N; ++j) v = _mm_add_pd(v, _mm_mul_pd(_mm_loadu_pd(phi + i + j * N), xx[j]));
    _mm_storeu_pd(state + i, v);
  }
  for (; i < N; ++i) {
    f64 v = gamma[i] * u;
    for (int32 j = 0; j < N; ++j) v += phi[i + j * N] * x[j];
    state[i] = v;
  }
  Y = S(kD) * X + S(kX);
}

// count models of order 4 one after the other, fp slots apart from F: as
// tfdn10_step, with the four rows of a model in the four lanes of one AVX2
// word; each lane takes the products and sums of its row in the same order,
// so that the states are those of the rows one by one.
[[gnu::target("avx2")]] void tfdn10_steps4_avx2(f64* F, int32 count, int32 fp, int32 mode, const f64* X, f64* Y) {
  constexpr int32 N = 4, nn = N * N;
  for (int32 k = 0; k < count; ++k, F += fp) {
    f64 u = 0.0;
    if (mode == 0) {
      u = X[k];
    } else if (mode == 1) {
      u = (X[k] + F[nn + 2 * N + 1]) * 0.5;
      F[nn + 2 * N + 1] = X[k];
    }
    f64* const state = F + nn + N;
    __m256d v = _mm256_mul_pd(_mm256_loadu_pd(F + nn), _mm256_set1_pd(u));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(F), _mm256_broadcast_sd(state)));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(F + N), _mm256_broadcast_sd(state + 1)));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(F + 2 * N), _mm256_broadcast_sd(state + 2)));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_loadu_pd(F + 3 * N), _mm256_broadcast_sd(state + 3)));
    _mm256_storeu_pd(state, v);
    Y[k] = F[nn + 2 * N] * X[k] + state[0];
  }
}

}  // namespace

void TFDN10(int32 N, f64* num, f64* den, const f64* x0, int32 mode, int32 design, f64 X, f64& Y) {
  // The order is checked before its footprint is taken.
  if (N > kMaxTfOrder) order_overflow();
  if (N < 1) {
    // No state to step: a data error, on any call (the scratch is sized for
    // orders 1 to 10 and an order below 1 has no model).
    msg(1, "Transfer Function TFDN10: Order must be at least 1, Order is " + trimmed(INT2TEXT(N)));
    ABNORMAL_END("TFDN10", 0);
  }
  const int32 base = take_slots(Pool::STORF, tfdn10_footprint(N), "TFDN10");
  const int32 nn = N * N;
  const int32 kGamma = base + nn, kX = base + nn + N, kD = base + nn + 2 * N;
  auto& S = g_stor.STORF;

  if (design == 1) {
    f64* M1 = g_tf.M1;
    f64* M2 = g_tf.M2;
    for (int32 i = 0; i < nn; ++i) M1[i] = M2[i] = 0.0;
    for (int32 i = 0; i <= N; ++i) g_tf.g[i] = 0.0;
    if (g_run.ReadDataPass)
      for (int32 i = 0; i < N; ++i) S(kX + i) = x0[i];
    for (int32 k = 0; k < (N + 1) / 2; ++k) {
      std::swap(num[k], num[N - k]);
      std::swap(den[k], den[N - k]);
    }
    if (std::fabs(den[0]) < 1e-20) {
      msg(3, "Ill conditioned coefficient matrix in ");
      msg(0, "non-linear transfer function block. Denominator ");
      msg(-1, "should be of higher order than the order of Numerator.");
      ABNORMAL_END("TFDN10", 0);
    }
    const f64 r = 1.0 / den[0];
    for (int32 i = 0; i <= N; ++i) num[i] *= r;
    for (int32 i = 1; i <= N; ++i) den[i] *= r;
    den[0] = 1.0;

    // Column-major N x N: element (i, j) (1-based) at (i - 1) + (j - 1) N.
    const f64 h2 = 0.5 * g_run.DELT;
    const auto at = [N](int32 i, int32 j) { return (i - 1) + (j - 1) * N; };
    for (int32 i = 1; i <= N; ++i) M1[at(i, i)] = M2[at(i, i)] = 1.0;
    for (int32 i = 1; i < N; ++i) {
      M1[at(i, i + 1)] = h2;
      M2[at(i, i + 1)] = -h2;
    }
    for (int32 j = 1; j <= N; ++j) {
      M1[at(N, j)] = -h2 * den[N + 1 - j];
      M2[at(N, j)] = h2 * den[N + 1 - j];
    }
    M1[at(N, N)] += 1.0;
    M2[at(N, N)] += 1.0;

    f64 unused = 0.0, det = 0.0;
    MATINV_ENTRY(M2, unused, N, det, g_tf.LR, g_tf.LC);
    bool finite = det != 0.0 && std::isfinite(det);
    for (int32 i = 0; i < nn && finite; ++i) finite = std::isfinite(M2[i]);
    if (!finite) {
      // A pole at s = 2/DELT: the trapezoidal model does not exist.
      msg(2, "Transfer Function TFDN10: the discrete model is singular, ");
      msg(-1, "a pole lies at s = 2/DELT. Change the time step or the coefficients.");
      ABNORMAL_END("TFDN10", 0);
    }

    f64* g = g_tf.g;
    for (int32 i = 0; i <= N; ++i) {
      f64 v = num[i];
      for (int32 j = 1; j <= i; ++j) v -= den[j] * g[i - j];
      g[i] = v;
    }
    // Phi = M2^-1 M1, Gamma = DELT M2^-1 b with b = (g1 .. gN).
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= N; ++i) {
        f64 v = 0.0;
        for (int32 k = 1; k <= N; ++k) v += M2[at(i, k)] * M1[at(k, j)];
        S(base + at(i, j)) = v;
      }
    for (int32 i = 1; i <= N; ++i) {
      f64 v = 0.0;
      for (int32 k = 1; k <= N; ++k) v += M2[at(i, k)] * g[k];
      S(kGamma + i - 1) = g_run.DELT * v;
    }
    S(kD) = g[0];
  }

  tfdn10_step(N, base, mode, X, Y);
}

void CHLPFN(int32 N, f64 ripple, f64 w0, f64 Q, int32 characteristic, int32 kind, f64* den, f64* num) {
  for (int32 i = 0; i < 11; ++i) den[i] = num[i] = 0.0;
  const bool band = kind >= 3;
  // Every check before any design: each bad value is one message.
  bool bad = false;
  const auto err = [&bad](const std::string& t) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, t);
    bad = true;
  };
  if (band && N % 2 != 0) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 2, "Bandpass or Bandstop filer order must ");
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, -1,
                 "be an even number, Change order from " + trimmed(INT2TEXT(N)));
    bad = true;
  }
  if (N < 1 || N > kMaxTfOrder) err("Filter order must be 1 to 10, Order is " + trimmed(INT2TEXT(N)));
  if (characteristic != 1 && characteristic != 2)
    err("Filter characteristic must be 1 (Butterworth) or 2 (Chebyshev)");
  if (kind < 1 || kind > 4)
    err("Filter type must be 1 (low-pass), 2 (high-pass), 3 (band-pass) or 4 (band-stop)");
  if (!(w0 > 0.0) || !std::isfinite(w0)) err("Filter frequency must be greater than zero");
  if (band && !(Q > 0.0)) err("Quality factor of a band filter must be greater than zero");
  if (characteristic == 2) {
    const f64 eps2 = std::pow(10.0, 0.1 * ripple) - 1.0;
    if (!(ripple > 0.0) || !(eps2 <= 1.0)) err("Chebyshev ripple must be above 0 and at most 3.0103 dB");
  }
  if (bad) ABNORMAL_END("CHLPFN", 0);

  const int32 n = band ? N / 2 : N;
  const f64 r = 1.0 / n;
  f64 g = 1.0, sh = 1.0, ch = 1.0, c = 1.0;
  if (characteristic == 2) {
    const f64 eps = std::sqrt(std::pow(10.0, 0.1 * ripple) - 1.0);
    const f64 e = 1.0 / eps;
    g = n % 2 == 0 ? std::pow(10.0, -0.05 * ripple) : 1.0;
    const f64 dd = std::pow(e + std::sqrt(e * e + 1.0), r);
    ch = (dd + 1.0 / dd) / 2.0;
    sh = (dd - 1.0 / dd) / 2.0;
    c = std::cosh(r * std::log(e + std::sqrt(e * e - 1.0)));
    if (kind == 1) c = 1.0 / c;
  }
  constexpr f64 kPi = 3.14159265358979323846;
  std::complex<f64> p[kMaxTfOrder];
  for (int32 k = 1; k <= n; ++k) {
    const f64 th = ((k - 0.5) * r + 0.5) * kPi;
    p[k - 1] = {sh * std::cos(th), ch * std::sin(th)};
  }
  std::complex<f64> P0 = 1.0;
  for (int32 k = 0; k < n; ++k) P0 *= -p[k];

  // poly := poly * (c0 + c1 s + c2 s^2), degree deg before.
  std::complex<f64> poly[11];
  const auto mul = [&poly](int32 deg, std::complex<f64> c0, std::complex<f64> c1, std::complex<f64> c2) {
    std::complex<f64> out[11] = {};
    for (int32 j = 0; j <= deg; ++j) {
      out[j] += poly[j] * c0;
      if (j + 1 <= 10) out[j + 1] += poly[j] * c1;
      if (j + 2 <= 10) out[j + 2] += poly[j] * c2;
    }
    for (int32 j = 0; j < 11; ++j) poly[j] = out[j];
  };

  if (kind <= 2) {
    poly[0] = 1.0;
    for (int32 k = 0; k < n; ++k) mul(k, -p[k], 1.0, 0.0);
    for (int32 j = 0; j <= n; ++j) den[j] = poly[j].real();
    num[0] = g * den[0];
    const f64 ws = c * w0;
    if (kind == 1) {
      for (int32 j = 1; j <= n; ++j) {
        const f64 s = std::pow(1.0 / ws, j);
        den[j] *= s;
        num[j] *= s;
      }
    } else {
      for (int32 j = 1; j <= n; ++j) {
        const f64 s = std::pow(ws, j);
        den[j] *= s;
        num[j] *= s;
      }
      for (int32 j = 0; j < (n + 1) / 2; ++j) {
        std::swap(den[j], den[n - j]);
        std::swap(num[j], num[n - j]);
      }
    }
    return;
  }
  if (kind == 3) {
    poly[0] = 1.0;
    for (int32 k = 0; k < n; ++k) mul(2 * k, c * Q * w0, -p[k], c * Q / w0);
    for (int32 j = 0; j <= 2 * n; ++j) den[j] = poly[j].real();
    num[n] = g * P0.real();
    return;
  }
  poly[0] = 1.0;
  for (int32 k = 0; k < n; ++k) mul(2 * k, -p[k] * w0 * w0, c * w0 / Q, -p[k]);
  for (int32 j = 0; j <= 2 * n; ++j) den[j] = poly[j].real();
  for (int32 j = 0; j < 11; ++j) poly[j] = 0.0;
  poly[0] = 1.0;
  for (int32 k = 0; k < n; ++k) mul(2 * k, w0 * w0, 0.0, 1.0);
  for (int32 j = 0; j <= N; ++j) num[j] = poly[j].real() * g * P0.real();
}

void FILN15(f64 F1, f64 F2, f64& FC, f64& Q) {
  FC = std::sqrt(F1 * F2);
  if (F1 >= F2) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Upper Frequency must be greater than Lower Frequency");
    ABNORMAL_END("FILN15", 0);
  }
  Q = FC / (F2 - F1);
}

namespace {

// Takes a real parameter into its slot: stored as it is in the read-data
// pass, otherwise replaced (and noted) when it moved by more than 1e-6.
inline void take_param(f64& slot, f64 v, bool& changed) {
  if (g_run.ReadDataPass) {
    slot = v;
  } else if (std::fabs(v - slot) > 1e-6) {
    slot = v;
    changed = true;
  }
}

}  // namespace

namespace {

// FILTER_BLOCK, and with kFixed its form for f, Q and ripple that are
// constants of the caller's code (see filter_block_fixed): after the first
// step of a run they are within 1e-6 of their slots (taken then, nothing
// else writes the slots), so that taking them would change nothing.
template <bool kFixed>
[[gnu::always_inline]] inline void filter_block(int32 N, f64 f, f64 Q, f64 ripple, int32 characteristic, int32 kind,
                                                int32 mode, f64 X, f64& Y) {
  if (N > kMaxTfOrder) order_overflow();
  auto& R = g_nodes.STOR;
  const int32 s = take_slots(Pool::STOR, 25, "FILTER_BLOCK");
  if (kFixed && !g_run.FirstStep && N >= 1) {
    // Nothing to take and no design: the model's step alone (TFDN10's).
    tfdn10_step(N, take_slots(Pool::STORF, tfdn10_footprint(N), "TFDN10"), mode, X, Y);
    return;
  }
  bool changed = false;
  take_param(R(s + 1), f, changed);
  take_param(R(s + 2), ripple, changed);
  take_param(R(s + 3), Q, changed);
  const bool design = g_run.FirstStep || changed;
  TfWork& w = g_tfw;
  if (design) {
    CHLPFN(N, ripple, 6.283185307179586 * f, Q, characteristic, kind, w.den, w.num);
    for (int32 i = 0; i < 10; ++i) w.x0[i] = 0.0;
    for (int32 i = 0; i < 11; ++i) {
      R(s + 4 + i) = w.den[i];
      R(s + 15 + i) = w.num[i];
    }
  }
  // TFDN10 reads the coefficients only when it designs; between designs it
  // steps the model it keeps in its own slots.
  TFDN10(N, w.num, w.den, w.x0, mode, design ? 1 : 0, X, Y);
}

}  // namespace

void FILTER_BLOCK(int32 N, f64 f, f64 Q, f64 ripple, int32 characteristic, int32 kind, int32 mode, f64 X,
                  f64& Y) {
  filter_block<false>(N, f, Q, ripple, characteristic, kind, mode, X, Y);
}

void filter_block_fixed(int32 N, f64 f, f64 Q, f64 ripple, int32 characteristic, int32 kind, int32 mode, f64 X,
                        f64& Y) {
  filter_block<true>(N, f, Q, ripple, characteristic, kind, mode, X, Y);
}

namespace {

// TFUNC_BLOCK, and with kFixed its form for coefficients and a scale that
// are constants of the caller's code (see tfunc_block_fixed).
template <bool kFixed>
[[gnu::always_inline]] inline void tfunc_block(int32 N, const f64* num, const f64* den, const f64* x0, int32 mode,
                                               f64 T, f64 X, f64& Y) {
  if (N > kMaxTfOrder) order_overflow();
  auto& R = g_nodes.STOR;
  const int32 s = take_slots(Pool::STOR, 56, "TFUNC_BLOCK");
  bool changed = false;
  // Parameters of the same bits as their slots (the rule for a run, the
  // coefficients being constants) move by 0 and change nothing: the slots
  // are compared as blocks and taken one by one only when some differ.
  // Constants of the caller's code are within 1e-6 of their slots after the
  // first step of a run (taken then, nothing else writes the slots), so
  // that the comparison would find nothing to take: it is left out.
  const std::size_t n1 = N >= 0 ? static_cast<std::size_t>(N + 1) * sizeof(f64) : 0;
  const bool same = (kFixed && !g_run.FirstStep) ||
                    (!g_run.ReadDataPass && std::memcmp(&R(s + 1), num, n1) == 0 &&
                     std::memcmp(&R(s + 12), den, n1) == 0 && std::memcmp(&R(s + 23), &T, sizeof(f64)) == 0);
  if (!same) {
    for (int32 k = 0; k <= N; ++k) {
      take_param(R(s + 1 + k), num[k], changed);
      take_param(R(s + 12 + k), den[k], changed);
    }
    take_param(R(s + 23), T, changed);
  }
  const bool design = g_run.FirstStep || changed;
  TfWork& w = g_tfw;
  if (design) {
    if (!(std::fabs(T) > 0.0) || !std::isfinite(T)) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                   "Transfer function frequency scale T cannot be zero");
      ABNORMAL_END("TFUNC_BLOCK", 0);
    }
    for (int32 i = 0; i < 10; ++i) w.x0[i] = x0[i];
    for (int32 i = 0; i < 11; ++i) {
      w.num[i] = num[i];
      w.den[i] = den[i];
    }
    for (int32 k = 1; k <= N; ++k) {
      const f64 sc = std::pow(1.0 / T, k);
      w.num[k] *= sc;
      w.den[k] *= sc;
    }
    for (int32 i = 0; i < 11; ++i) {
      R(s + 24 + i) = w.num[i];
      R(s + 35 + i) = w.den[i];
    }
  }
  // TFDN10 reads the coefficients only when it designs.
  TFDN10(N, w.num, w.den, w.x0, mode, design ? 1 : 0, X, Y);
}

}  // namespace

void TFUNC_BLOCK(int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T, f64 X, f64& Y) {
  tfunc_block<false>(N, num, den, x0, mode, T, X, Y);
}

void tfunc_block_fixed(int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T, f64 X, f64& Y) {
  tfunc_block<true>(N, num, den, x0, mode, T, X, Y);
}

void tfunc_blocks_fixed(int32 count, int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T,
                        const f64* X, f64* Y) {
  if (g_run.FirstStep || N < 1 || N > kMaxTfOrder) {
    for (int32 k = 0; k < count; ++k) tfunc_block<true>(N, num, den, x0, mode, T, X[k], Y[k]);
    return;
  }
  // After the first step each block takes its slots and steps its model
  // alone: the slots of all are taken at once, where the single calls
  // would take them.
  take_slots(Pool::STOR, 56 * std::int64_t{count}, "TFUNC_BLOCK");
  const int32 fp = static_cast<int32>(tfdn10_footprint(N));
  const int32 base = take_slots(Pool::STORF, std::int64_t{fp} * count, "TFDN10");
  if (N == 4 && kAvx2 && count > 0) return tfdn10_steps4_avx2(&g_stor.STORF(base), count, fp, mode, X, Y);
  for (int32 k = 0; k < count; ++k) tfdn10_step(N, base + k * fp, mode, X[k], Y[k]);
}

}  // namespace korva
