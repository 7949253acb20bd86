// The numeric routines of the MFDTD lines: the in-place inversion of a
// line's matrix, the set-up coefficients of the series-impedance poles, and
// the recursive convolution of one spatial segment.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lines/lines.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"
#include "run/component_messages.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

// The pole's scalars: z = a DELT, q = exp(z), w = 1 + (1 - q)/z, evaluated
// as written (no series for small z).
struct PoleScalars {
  c64 a, z, q, w;
};

// The Zeta and Xhi coefficients below are built from these values. Alpha(p, K) and delt must both
// be non-zero, because w divides by z. For z = -1, q is about 0.368 and w = 1 + 0.632 / (-1),
// again about 0.368.
PoleScalars pole(int32 p, f64 delt, int32 K) {
  PoleScalars s;
  s.a = g_lines.Alpha(p, K);
  s.z = s.a * delt;
  s.q = std::exp(s.z);
  s.w = 1.0 + (1.0 - s.q) / s.z;
  return s;
}

// Re of the sum over the poles of Ai(i, j, p, K) times factor(p).
template <class F>
void pole_sum(int32 NP, int32 N, int32 K, RtArray<f64>& out, bool per_line, F factor) {
  const LineGroup& g = g_lines;
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j) {
      // The sum stays complex until the end: taking real parts of Ai and factor separately would
      // lose the product of their imaginary parts. With no poles the entry becomes zero.
      c64 acc = 0.0;
      for (int32 p = 1; p <= NP; ++p) acc += g.Ai(i, j, p, K) * factor(p);
      if (per_line)
        out(i, j, K) = acc.real();
      else
        out(i, j) = acc.real();
    }
}

}  // namespace

// Gauss-Jordan elimination with full pivoting on a row-major copy of layer K. The inverse grows in
// the same cells that the matrix vacates, and A is overwritten only in the last loop.
void MMAT_INV(RtArray<f64>& A, int32& N, int32& K) {
  if (N <= 0) return;
  const int32 n = N;
  std::vector<f64> w(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  auto W = [&](int32 r, int32 c) -> f64& { return w[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)]; };
  for (int32 r = 1; r <= n; ++r)
    for (int32 c = 1; c <= n; ++c) W(r, c) = A(r, c, K);
  std::vector<int32> used(static_cast<std::size_t>(n) + 1, 0), rows(static_cast<std::size_t>(n) + 1, 0),
      cols(static_cast<std::size_t>(n) + 1, 0);
  auto singular = [] {
    COMP_MESSAGE(0, 0, 2, 1, "Singular matrix encountered in MFDTD");
    ABNORMAL_END("MMAT_INV", 0);
  };
  for (int32 stage = 1; stage <= n; ++stage) {
    f64 big = 0.0;
    int32 pr = 0, pc = 0;
    for (int32 j = 1; j <= n; ++j) {
      if (used[static_cast<std::size_t>(j)] == 1) continue;
      for (int32 c = 1; c <= n; ++c) {
        const int32 u = used[static_cast<std::size_t>(c)];
        if (u == 0) {
          // The >= lets even a zero entry set pr and pc, so an all-zero remainder is caught by the
          // pivot test further down. An entry that is not a number never passes; if no entry does,
          // pc stays 0.
          if (std::fabs(W(j, c)) >= big) {
            big = std::fabs(W(j, c));
            pr = j;
            pc = c;
          }
        } else if (u > 1) {
          singular();
        }
      }
    }
    if (pc == 0) singular();
    ++used[static_cast<std::size_t>(pc)];
    // Moves the pivot onto the diagonal. The swap is recorded below because it leaves the columns
    // of the inverse permuted.
    if (pr != pc)
      for (int32 c = 1; c <= n; ++c) std::swap(W(pr, c), W(pc, c));
    rows[static_cast<std::size_t>(stage)] = pr;
    cols[static_cast<std::size_t>(stage)] = pc;
    if (W(pc, pc) == 0.0) singular();
    const f64 v = 1.0 / W(pc, pc);
    // Storing 1 before the scaling leaves 1/pivot in this cell, which is the inverse's own entry.
    W(pc, pc) = 1.0;
    for (int32 c = 1; c <= n; ++c) W(pc, c) *= v;
    for (int32 l = 1; l <= n; ++l) {
      if (l == pc) continue;
      // The factor must be saved before its cell is cleared; the cell then collects -d/pivot for
      // the inverse.
      const f64 d = W(l, pc);
      W(l, pc) = 0.0;
      for (int32 c = 1; c <= n; ++c) W(l, c) -= W(pc, c) * d;
    }
  }
  // Row swaps of the matrix are undone as column swaps of the inverse, last one first. For rows
  // (0, 2) and (4, 0), stage 1 picks 4 and swaps the rows, elimination leaves diag(0.25, 0.5), and
  // swapping columns 2 and 1 gives rows (0, 0.25) and (0.5, 0).
  for (int32 stage = n; stage >= 1; --stage) {
    const int32 r = rows[static_cast<std::size_t>(stage)], c = cols[static_cast<std::size_t>(stage)];
    if (r != c)
      for (int32 k = 1; k <= n; ++k) std::swap(W(k, r), W(k, c));
  }
  for (int32 r = 1; r <= n; ++r)
    for (int32 c = 1; c <= n; ++c) A(r, c, K) = W(r, c);
}

// The result has no line index, so a call for another line overwrites it.
void MFDTD_AISUM(int32& NP, int32& N, int32& K) {
  pole_sum(NP, N, K, g_lines.MfdtdResOverPole, false, [&](int32 p) { return 1.0 / g_lines.Alpha(p, K); });
}

void MFDTD_ZETA1(int32& NP, int32& N, f64& DELT, int32& K) {
  pole_sum(NP, N, K, g_lines.Zeta1, true, [&](int32 p) {
    const PoleScalars s = pole(p, DELT, K);
    return s.w / (s.z * s.a);
  });
}

void MFDTD_XHI1(int32& NP, int32& N, f64& DELT, int32& K) {
  pole_sum(NP, N, K, g_lines.Xhi1, true, [&](int32 p) {
    const PoleScalars s = pole(p, DELT, K);
    return (s.q - 1.0) / (s.z * s.a);
  });
}

void MFDTD_ZETA2(int32& NP, f64& DELT, int32& K) {
  for (int32 p = 1; p <= NP; ++p) {
    const PoleScalars s = pole(p, DELT, K);
    // Unlike Zeta1, this is kept per pole and without the residues, which MFDTD_CONV applies when
    // it forms its output.
    g_lines.Zeta2(p, K) = (s.q * s.w / s.z).real();
  }
}

void MFDTD_XHI2(int32& NP, f64& DELT, int32& K) {
  for (int32 p = 1; p <= NP; ++p) {
    const PoleScalars s = pole(p, DELT, K);
    g_lines.Xhi2(p, K) = ((std::exp(2.0 * s.z) - std::exp(s.z)) / s.z).real();
  }
}

void mfdtd_pole_factors(int32 K) {
  LineStepPlan& plan = g_linplan;
  // The smaller bound keeps the writes inside the plan's array.
  const int32 np = std::min(g_lines.MfdtdPoleCount(K), plan.MfPoleExp.extent(1));
  for (int32 p = 1; p <= np; ++p) plan.MfPoleExp(p, K) = std::exp(g_lines.Alpha(p, K) * g_run.DELT);
}

// Each call advances the states by one step in place, so a segment's states must be loaded in
// MfStepCMat and advanced once per step. Zeta2, Xhi2 and MfPoleExp of line K must be ready
// beforehand.
void MFDTD_CONV(int32& NP, int32& N, const RtArray<f64>& I1, const RtArray<f64>& I2, const RtArray<f64>& I3, f64& DELT,
                int32& K) {
  LineGroup& g = g_lines;
  RtArray<c64>& psi = g.MfStepCMat;
  RtArray<f64>& out = g.MfStepVec4;
  (void)DELT;  // q = exp(a DELT) of each pole is formed once per line (mfdtd_pole_factors)
  if (N <= 0) return;
  // Cleared before the pole test, so a line without poles yields zero output rather than the
  // previous segment's values.
  for (int32 i = 1; i <= N; ++i) out(i) = 0.0;
  if (NP <= 0) return;
  for (int32 p = 1; p <= NP; ++p) {
    const c64 q = g_linplan.MfPoleExp(p, K);
    // z2 weights the second difference of the three currents and x2 the first. With I1, I2, I3 =
    // 3, 2, 1 the second difference is 4 - 3 - 1 = 0, so only x2 * 1 is added to the decayed
    // state.
    const f64 z2 = g.Zeta2(p, K), x2 = g.Xhi2(p, K);
    for (int32 i = 1; i <= N; ++i)
      psi(i, p) = q * psi(i, p) + z2 * (2.0 * I2(i) - I1(i) - I3(i)) + x2 * (I2(i) - I3(i));
  }
  // A separate loop, because each output couples the updated states of all conductors through Ai.
  for (int32 i = 1; i <= N; ++i) {
    c64 s = 0.0;
    for (int32 p = 1; p <= NP; ++p)
      for (int32 j = 1; j <= N; ++j) s += g.Ai(i, j, p, K) * psi(j, p) / g.Alpha(p, K);
    out(i) = s.real();
  }
}

}  // namespace korva
