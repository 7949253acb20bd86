/*
 * Turns winding reactances into an inverse inductance matrix, advances an induction machine's flux
 * linkages by a predictor-corrector step, and maps quantities between phases and rotor axes.
 * Reactances pass through IMC_LMATRIX and IMC_INVERT to Gamma, which is kept in STOR; multiplying
 * fluxes by Gamma gives the winding currents. Slots are counted from NEXC, which is read but not
 * moved here, so a matrix must be loaded with the offset and order it was stored with. Some work
 * areas are static, so calls must not overlap.
 */
#include "machines/induction_numerics.hpp"

#include <cmath>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

constexpr f64 kTwoPiThird = 2.094395102393195;
constexpr f64 kTwoThird = 0.666666666666667;
constexpr f64 kThird = 0.333333333333333;
// Magnitude at or below which a pivot counts as zero; it is absolute, not scaled to the matrix.
constexpr f64 kTiny = 1e-20;

// The work areas hold five windings; a larger order is refused rather than
// indexed past them.
void check_order(int32 n) {
  if (n <= kImcMaxWindings) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
               "The machine has more than 5 windings per axis (at most 3 rotor circuits besides the rotor winding)");
  ABNORMAL_END("INDUCMC", 0);
}

[[noreturn]] void singular() {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Unable to find the inverse of the matrix");
  ABNORMAL_END("INDUCMC", 0);
}

// Working matrix of the inversion: [A | I], 5 rows of 10 columns.
f64 g_w[5][10];

}  // namespace

void IMC_PARK(Imc3& abc, Imc3& dq0, f64 theta, int32 dir) {
  // The factor 2/3 keeps amplitudes: at theta 0 the set 1, -0.5, -0.5 gives d = 2/3 (1 + 0.25 +
  // 0.25) = 1 with q and zero sequence 0. The inverse branch therefore needs no factor.
  const f64 c0 = std::cos(theta), cm = std::cos(theta - kTwoPiThird), cp = std::cos(theta + kTwoPiThird);
  const f64 s0 = std::sin(theta), sm = std::sin(theta - kTwoPiThird), sp = std::sin(theta + kTwoPiThird);
  if (dir > 0) {
    dq0(1) = kTwoThird * (abc(1) * c0 + abc(2) * cm + abc(3) * cp);
    dq0(2) = kTwoThird * (abc(1) * s0 + abc(2) * sm + abc(3) * sp);
    dq0(3) = kThird * (abc(1) + abc(2) + abc(3));
  } else {
    abc(1) = dq0(1) * c0 + dq0(2) * s0 + dq0(3);
    abc(2) = dq0(1) * cm + dq0(2) * sm + dq0(3);
    abc(3) = dq0(1) * cp + dq0(2) * sp + dq0(3);
  }
}

void IMC_MATSTOR(ImcMatrix& M, int32 offset, int32 dir, int32 n) {
  if (n < 1) return;
  check_order(n);
  RtArray<f64>& STOR = g_nodes.STOR;
  const int32 base = g_ptrs.NEXC + offset;
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j <= n; ++j) {
      // Rows are packed with stride n, not 5: for n = 3, element (2, 1) goes to base + 4.
      const int32 slot = base + (i - 1) * n + j;
      if (dir > 0)
        STOR(slot) = M(i, j);
      else
        M(i, j) = STOR(slot);
    }
}

void IMC_LMATRIX(const ImcReactances& X, f64 wb, ImcMatrix& L, int32 n) {
  if (n < 1) return;
  check_order(n);
  const f64 w = 1.0 / wb;
  // The upper triangle is built first and mirrored by the last loop, which must stay last.
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = i; j <= n; ++j) L(i, j) = X(1) * w;
  for (int32 i = 1; i <= n; ++i) L(i, i) += X(i + 1) * w;
  if (n >= 3) {
    for (int32 r = 2; r <= n; ++r)
      for (int32 c = r + 1; c <= n; ++c) {
        // Maps a rotor pair to its mutual leakage: (2, 5) gives 7 + 0 + 2 = 9, (3, 4) gives 7 + 3
        // + 0 = 10. The shared flux links both windings, so it also raises both diagonals.
        const int32 k = r <= 3 ? 7 + 3 * (r - 2) + (c - r - 1) : 12;
        const f64 x = X(k) * w;
        L(r, c) += x;
        L(r, r) += x;
        L(c, c) += x;
      }
  }
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = i + 1; j <= n; ++j) L(j, i) = L(i, j);
}

void IMC_INVERT(const ImcMatrix& A, ImcMatrix& Ainv, int32 n) {
  if (n < 1) return;
  check_order(n);
  const int32 n2 = 2 * n;
  auto W = [](int32 i, int32 j) -> f64& { return g_w[i - 1][j - 1]; };
  // A is copied before anything is written to Ainv, so both may be the same matrix.
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j <= n2; ++j) W(i, j) = j <= n ? A(i, j) : (j - n == i ? 1.0 : 0.0);
  for (int32 k = 1; k <= n; ++k) {
    // The negated comparison also rejects a pivot that is not a number.
    if (!(std::fabs(W(k, k)) > kTiny)) {
      if (k == n) singular();
      int32 r = k + 1;
      while (r <= n && !(std::fabs(W(r, k)) > kTiny)) ++r;
      if (r > n) singular();
      for (int32 j = k; j <= n2; ++j) {
        const f64 t = W(k, j);
        W(k, j) = W(r, j);
        W(r, j) = t;
      }
    }
    const f64 p = 1.0 / W(k, k);
    // Column k is left unreduced, because later steps and the final copy read only columns to its
    // right.
    for (int32 j = k + 1; j <= n2; ++j)
      if (std::fabs(W(k, j)) > kTiny) W(k, j) *= p;
    for (int32 i = 1; i <= n; ++i) {
      if (i == k) continue;
      const f64 f = W(i, k);
      for (int32 j = k + 1; j <= n2; ++j) W(i, j) -= f * W(k, j);
    }
  }
  for (int32 i = 1; i <= n; ++i)
    for (int32 j = 1; j <= n; ++j) Ainv(i, j) = W(i, n + j);
}

void IMC_FLUXSTEP(const ImcWindings& R, f64 Xs, const ImcMatrix& Gamma, ImcWindings& psi_d, ImcWindings& psi_q,
                  f64& psi_0, const ImcWindings& e_d, const ImcWindings& e_q, f64 e_0, f64 w, const Imc3& v, f64 wb,
                  f64 v_alpha, f64 v_beta, int32 n) {
  static ImcWindings pd, pq, id, iq, ed, eq;
  const f64 DELT = g_run.DELT;
  check_order(n);
  for (int32 k = 1; k <= n; ++k) {
    // Euler predictor: the currents and derivatives below are evaluated at these trial fluxes,
    // while psi_d and psi_q keep their start values for the corrector.
    pd(k) = psi_d(k) + DELT * e_d(k);
    pq(k) = psi_q(k) + DELT * e_q(k);
  }
  const f64 p0 = psi_0 + DELT * e_0;
  imc_currents(Gamma, pd, pq, id, iq, n);
  const f64 i0 = wb * p0 / Xs;
  for (int32 k = 1; k <= n; ++k) {
    ed(k) = -R(k) * id(k);
    eq(k) = -R(k) * iq(k);
  }
  if (n >= 1) {
    // Speed voltages couple the axes in the stator alone, since the axes turn with the rotor.
    // Windings 3 to n get no source term, so they act as short-circuited.
    ed(1) += v(1) - pq(1) * w * wb;
    eq(1) += v(2) + pd(1) * w * wb;
  }
  if (n >= 2) {
    ed(2) += v_alpha;
    eq(2) += v_beta;
  }
  const f64 e0p = v(3) - i0 * R(1);
  for (int32 k = 1; k <= n; ++k) {
    // Corrector with the mean slope: start 2, end 4 and DELT 0.001 add 0.003.
    psi_d(k) += (DELT / 2) * (e_d(k) + ed(k));
    psi_q(k) += (DELT / 2) * (e_q(k) + eq(k));
  }
  psi_0 += (DELT / 2) * (e_0 + e0p);
}

void imc_currents(const ImcMatrix& Gamma, const ImcWindings& psi_d, const ImcWindings& psi_q, ImcWindings& i_d,
                  ImcWindings& i_q, int32 n) {
  for (int32 i = 1; i <= n; ++i) {
    // Results are written while later rows still read the fluxes, so the outputs must not be the
    // input vectors.
    f64 xd = 0.0, xq = 0.0;
    for (int32 j = 1; j <= n; ++j) {
      xd += Gamma(i, j) * psi_d(j);
      xq += Gamma(i, j) * psi_q(j);
    }
    i_d(i) = xd;
    i_q(i) = xq;
  }
}

void imc_store_gamma(const ImcReactances& X, f64 wb, ImcMatrix& L, ImcMatrix& Gamma, int32 offset, int32 n) {
  IMC_LMATRIX(X, wb, L, n);
  IMC_INVERT(L, Gamma, n);
  IMC_MATSTOR(Gamma, offset, 1, n);
}

f64 imc_stator_currents(const ImcMatrix& Gamma, const ImcWindings& psi_d, const ImcWindings& psi_q, ImcWindings& i_d,
                        ImcWindings& i_q, f64 psi_0, f64 wb, f64 Xs, f64 theta, Imc3& iabc, int32 n) {
  imc_currents(Gamma, psi_d, psi_q, i_d, i_q, n);
  const f64 i0 = wb * psi_0 / Xs;
  Imc3 idq0;
  idq0(1) = i_d(1);
  idq0(2) = i_q(1);
  idq0(3) = i0;
  IMC_PARK(iabc, idq0, theta, 0);
  return i0;
}

}  // namespace korva
