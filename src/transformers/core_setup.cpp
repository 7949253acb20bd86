// The transformer core set-up: a transformer's companion matrices from the
// hand-over table of a set-up entry (or from a UMEC core), with GM corrected
// by the change since the transformer was last set up; and the inverse
// inductance matrix of an ideal N-winding transformer.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/map_state.hpp"
#include "network/dense_matrix.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "transformers/transformers.hpp"
#include "transformers/trf_work.hpp"

namespace korva {

namespace {

// Reports the text under the component numbers current in g_msg.MsgArgs and then ends the run
// under the given name. It never returns, so the callers carry on as if the refused case could not
// occur.
[[noreturn]] void refuse(const char* name, std::string_view text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 0);
}

// Inverts the leading n by n block of a in place. The array's first extent is passed apart from n
// because the work arrays are dimensioned for the largest transformer, not for this one. A nonzero
// result ends the run with the caller's text.
void invert_or_refuse(RtArray<f64>& a, int32 n, const char* text) {
  if (invert_diagonal_pivots(a.data(), a.extent(1), n, 1e-32) != 0) refuse("TRANSFORMER", text);
}

// The form of a declaration as the messages name it.
const char* declared_form_text(int32 trf) {
  // The order of the tests matters: TrfModel 1 means UMEC whatever the sign of TrfSubsys, and
  // TrfModel -1 is looked at only once a positive TrfSubsys has been ruled out.
  const NodeGroup& nd = g_nodes;
  if (nd.TrfModel(trf) == 1) return "as a UMEC transformer";
  if (nd.TrfSubsys(trf) > 0) return "in the impedance form";
  if (nd.TrfModel(trf) == -1) return "in the admittance form with resistances";
  return "in the admittance form without resistances";
}

}  // namespace

// Compares the form a transformer is declared in with the kind an entry is about to build, and
// ends the run when they differ. For kind 1 it reads the resistances from TrfDataTable, so the
// caller must have filled the table before this call.
void check_declared_form(std::string_view entry, int32 trf, int32 kind) {
  const NodeGroup& nd = g_nodes;
  if (trf < 1 || trf > g_map.NumTransformers) return;  // TRANSFORMER refuses it
  const bool umec = nd.TrfModel(trf) == 1;
  const bool admittance = nd.TrfSubsys(trf) < 0;
  const char* built = nullptr;
  if (kind == 1) {
    const RtArray<f64>& T = g_stor.TrfDataTable;
    const int32 N = nd.TrfWindingCount(trf);
    bool resistances = false;
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= j; ++i) resistances = resistances || T(2 * i - 1, j) != 0.0;
    // A table with any nonzero resistance, off-diagonal ones included, needs TrfModel -1. A table
    // of zero resistances passes with or without it.
    if (umec || !admittance || (resistances && nd.TrfModel(trf) != -1))
      built = resistances ? "in the admittance form with resistances" : "in the admittance form";
  } else if (kind == 2) {
    if (umec || admittance) built = "in the impedance form";
  } else if (kind == 3) {
    if (!umec) built = "as a UMEC transformer";
  }
  if (built == nullptr) return;
  // The header as the section gives it: N < 0 for the admittance forms.
  const int32 N = admittance && !umec ? -nd.TrfWindingCount(trf) : nd.TrfWindingCount(trf);
  // The three calls below form one message: the fourth argument is 3 on its first line, 0 on the
  // middle one and -1 on the last.
  const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
  COMP_MESSAGE(id1, id2, 2, 3, "Transformer " + std::to_string(trf) + " is declared " + declared_form_text(trf));
  COMP_MESSAGE(id1, id2, 2, 0,
               "(N = " + std::to_string(N) + ", M = " + std::to_string(nd.TrfModel(trf)) + " in TRANSFORMERS:),");
  COMP_MESSAGE(id1, id2, 2, -1, std::string("but ") + std::string(entry) + " sets it up " + built);
  ABNORMAL_END(entry, 0);
}

// Each kind leaves the companion conductance matrix G in TrfWorkZ and the resistances in TrfWorkR;
// the common tail then stamps G into the network and derives the history matrices from both. A new
// kind has to fill the same two arrays.
void TRANSFORMER(int32 trf, int32 kind) {
  NodeGroup& nd = g_nodes;
  TapGroup& tp = g_taps;
  XfmrGroup& x = g_xfmr;
  const RtArray<f64>& T = g_stor.TrfDataTable;
  const f64 DELT = g_run.DELT;
  if (trf < 1 || trf > g_map.NumTransformers) refuse("TRANSFORMER", "Transformer number not declared in the map file");
  const int32 N = nd.TrfWindingCount(trf);
  const int32 ld = g_dims.ND3();

  // 1. Preparation.
  trfwork::clear(tp.TrfWorkZ);
  // The branches below write just the N by N part, so clearing the full arrays keeps values of a
  // larger transformer, or of an earlier set-up, out of the rest.
  trfwork::clear(tp.TrfWorkR);
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i) nd.TrfLMat(i, j, trf) = nd.TrfRMat(i, j, trf) = 0.0;

  if (kind == 1) {
    // 2. Resistances and inverse inductances: G = X (I + R X)^-1.
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= j; ++i) {
        // Column j of the table holds the pairs (i, j) with i <= j: resistance in row 2i - 1,
        // inductance or its inverse in row 2i. Pair (2, 3) thus sits in rows 3 and 4 of column 3.
        // The lower triangle is filled by symmetry.
        const f64 R = T(2 * i - 1, j);
        // Trapezoidal rule: an inverse inductance of 100 1/H at a step of 50 us gives 25e-6 * 100
        // = 0.0025 S.
        const f64 Y = 0.5 * DELT * T(2 * i, j);
        tp.TrfWorkR(i, j) = tp.TrfWorkR(j, i) = nd.TrfRMat(i, j, trf) = nd.TrfRMat(j, i, trf) = R;
        tp.TrfWorkZ(i, j) = tp.TrfWorkZ(j, i) = nd.TrfLMat(i, j, trf) = nd.TrfLMat(j, i, trf) = Y;
      }
    // X itself is never inverted, because the matrix of an ideal transformer from TF_MATBUILD has
    // zero row sums before scaling and is singular. With one winding, R = 1 and X = 0.25: RX =
    // 0.25, the inverse of 1.25 is 0.8, 1 - 0.8 * 0.25 = 0.8, and G = 0.25 * 0.8 = 0.2, which
    // equals 1 / (R + 1/X).
    trfwork::matmul(tp.TrfWorkB, tp.TrfWorkR, tp.TrfWorkZ, N);
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= N; ++i) tp.TrfWorkA(i, j) = tp.TrfWorkB(i, j) + (i == j ? 1.0 : 0.0);
    invert_or_refuse(tp.TrfWorkA, N, "Unrealisable Transformer Leakage or Copper loss Values");
    trfwork::matmul(tp.TrfWorkMat, tp.TrfWorkA, tp.TrfWorkB, N);
    // Uses the identity (I + RX)^-1 = I - (I + RX)^-1 RX.
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= N; ++i) tp.TrfWorkMat(i, j) = -tp.TrfWorkMat(i, j) + (i == j ? 1.0 : 0.0);
    trfwork::matmul(tp.TrfWorkB, tp.TrfWorkZ, tp.TrfWorkMat, N);
    // G goes back to TrfWorkZ, where the stamp and the history step expect it.
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= N; ++i) tp.TrfWorkZ(i, j) = tp.TrfWorkB(i, j);
  } else if (kind == 2) {
    // 3. Resistances and inductances: G = (R + 2L/DELT)^-1.
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= j; ++i) {
        const f64 R = T(2 * i - 1, j);
        // Here the table holds inductances, so the companion value is a resistance: 0.1 H at 50 us
        // gives 4000 ohm. TrfLMat therefore holds ohms for this kind and siemens for the other
        // two.
        const f64 X = 2.0 * T(2 * i, j) / DELT;
        tp.TrfWorkR(i, j) = tp.TrfWorkR(j, i) = nd.TrfRMat(i, j, trf) = nd.TrfRMat(j, i, trf) = R;
        nd.TrfLMat(i, j, trf) = nd.TrfLMat(j, i, trf) = X;
        tp.TrfWorkZ(i, j) = tp.TrfWorkZ(j, i) = R + X;
      }
    invert_or_refuse(tp.TrfWorkZ, N, "Unrealisable Transformer Leakage Values");
  } else if (kind == 3) {
    // 4. UMEC core.
    const UmecHandOver& in = g_umecin;
    if (N > 0)
      for (int32 i = 1; i <= N; ++i) {
        // The hand-over arrays are shared by all set-up entries, so their values are copied to the
        // transformer's own columns before anything is computed from them.
        x.UmecTurns(i, trf) = g_stor.UmecWindingData(i, 1);
        x.UmecLeakPerm(i, trf) = g_stor.UmecWindingData(i, 2);
      }
    x.UmecLimbArea(trf) = in.UmecInLimbArea;
    x.UmecLimbLength(trf) = in.UmecInLimbLength;
    x.UmecYokeArea(trf) = in.UmecInYokeArea;
    x.UmecYokeLength(trf) = in.UmecInYokeLength;
    x.UmecOuterArea(trf) = in.UmecInOuterArea;
    x.UmecOuterLength(trf) = in.UmecInOuterLength;
    x.UmecAirPerm(trf) = in.UmecInAirPerm;
    for (int32 p = 1; p <= kBhPoints; ++p) {
      x.UmecBhH(p, trf) = in.UmecInBhH[static_cast<std::size_t>(p - 1)];
      x.UmecBhB(p, trf) = in.UmecInBhB[static_cast<std::size_t>(p - 1)];
    }
    x.UmecMu(trf) = in.UmecInMu;
    if (x.UmecSaturation(trf) == 1) {
      bool unrealistic = false;
      if (!trfwork::bh_normalise(trf, unrealistic)) {
        COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "BH curve has no data, Saturation disabled");
        // A curve without data does not end the run: the transformer goes on with a linear core.
        x.UmecSaturation(trf) = 0;
      } else if (unrealistic) {
        COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1,
                     "BH curve has unrealistic data points, Some points were ignored");
      }
    }
    // The magnetic-circuit routines loop over the core type's branches and
    // divide by turns, areas, lengths and the permeability.
    const char* what = "";
    if (umec_data_fault(trf, what) != 0) refuse("TRANSFORMER", what);
    int32 flag = 0;
    TRF_WSETUP(trf, tp.TrfWorkMat, flag);
    if (flag != 0) refuse("TRANSFORMER", "Unrealisable UMEC core data: singular magnetic circuit");
    for (int32 j = 1; j <= N; ++j)
      for (int32 i = 1; i <= j; ++i) {
        // The UMEC matrix is scaled by half the step like the inverse inductances of kind 1. Its
        // upper triangle alone is read and mirrored, which keeps G symmetric.
        const f64 Y = 0.5 * DELT * tp.TrfWorkMat(i, j);
        tp.TrfWorkR(i, j) = tp.TrfWorkR(j, i) = nd.TrfRMat(i, j, trf) = nd.TrfRMat(j, i, trf) = 0.0;
        tp.TrfWorkZ(i, j) = tp.TrfWorkZ(j, i) = nd.TrfLMat(i, j, trf) = nd.TrfLMat(j, i, trf) = Y;
      }
  }

  // 6. Network stamp of the change since the last set-up.
  const int32 ss = std::abs(nd.TrfSubsys(trf));
  GmView gm;
  SSV_GM(ss, gm);
  // TrfHistVMat still holds the matrix of the previous set-up here. If an element was 0.20 and is
  // now 0.25, 0.05 is stamped, and repeating a set-up with the same data adds nothing. Stamping
  // the full G would count the transformer twice.
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i)
      tp.TrfWorkA(i, j) = (i <= N && j <= N) ? tp.TrfWorkZ(i, j) - nd.TrfHistVMat(i, j, trf) : 0.0;
  stamp_winding_pairs(trf, tp.TrfWorkA.data(), ld, gm, WindingStampForm{});

  // 7. History matrices.
  trfwork::history_matrices(trf, tp.TrfWorkZ, tp.TrfWorkR, N);
}

// Takes winding nw as the reference, inverts the reactance matrix of the other windings, adds the
// reference winding back through zero row sums and scales the result. X holds per-unit pair
// reactances packed by columns of the upper triangle; G is written by columns with leading
// dimension ldg.
void TF_MATBUILD(int32 nw, f64 f, f64 S, const f64* X, const f64* V, f64* G, int32 ldg) {
  const int32 n = nw > 1 ? nw - 1 : 0;
  const auto N = static_cast<std::size_t>(n);
  std::vector<f64> A(N * N), B(N * N), W(N * N), r(static_cast<std::size_t>(nw > 0 ? nw : 0));
  std::vector<int32> ip(N), iq(N);
  // Valid for i < k only: x(1, 2), x(1, 3), x(2, 3), x(1, 4) map to offsets 0, 1, 2, 3.
  auto x = [&](int32 i, int32 k) { return X[static_cast<std::size_t>((k - 1) * (k - 2) / 2 + i - 1)]; };
  auto a = [&](int32 i, int32 k) -> f64& { return A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * N]; };
  auto b = [&](int32 i, int32 k) -> f64& { return B[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * N]; };
  auto g = [&](int32 i, int32 k) -> f64& {
    return G[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ldg)];
  };
  // 2. Short-circuit reactances seen from windings 1..n, winding nw shorted.
  for (int32 i = 1; i <= n; ++i) {
    // With X12 = 0.08, X13 = 0.12 and X23 = 0.10 the reduced matrix has 0.12 and 0.10 on the
    // diagonal and (0.12 + 0.10 - 0.08) / 2 = 0.07 off it.
    a(i, i) = x(i, nw);
    for (int32 k = 1; k < i; ++k) a(i, k) = a(k, i) = (x(i, nw) + x(k, nw) - x(k, i)) * 0.5;
  }
  // 3. Its inverse; a singular reduced matrix (leakages that contradict each
  // other) is refused instead of giving meaningless admittances.
  if (n > 0) {
    f64 unused = 0.0;
    MINV_COPY(A.data(), B.data(), n, unused, W.data(), ip.data(), iq.data());
    f64 worst = 0.0;
    for (int32 i = 1; i <= n; ++i)
      for (int32 k = 1; k <= n; ++k) {
        // The inverse is judged by multiplying it back, so near-singular data is caught as well. A
        // sum that is not finite sets worst to 1e300, which no later element can lower.
        f64 s = 0.0;
        for (int32 m = 1; m <= n; ++m) s += a(i, m) * b(m, k);
        const f64 e = std::fabs(s - (i == k ? 1.0 : 0.0));
        worst = (e > worst || !std::isfinite(s)) ? (std::isfinite(s) ? e : 1e300) : worst;
      }
    if (!(worst < 1e-6)) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                   "Transformer leakage values give a singular reactance matrix");
      ABNORMAL_END("TF_MATBUILD", 0);
    }
  }
  // 4., 5. G from B, completed by zero row sums.
  for (int32 k = 1; k <= nw; ++k)
    for (int32 i = 1; i <= nw; ++i) g(i, k) = 0.0;
  for (int32 k = 1; k <= n; ++k)
    for (int32 i = 1; i <= n; ++i) g(i, k) = b(i, k);
  if (nw >= 2) {
    // Equal per-unit voltages on all windings must drive no current, hence the zero sums. For two
    // windings with X12 = 0.1, B is 10 and G becomes 10, -10, -10, 10.
    for (int32 j = 1; j <= n; ++j) {
      f64 s = 0.0;
      for (int32 i = 1; i <= n; ++i) s += b(i, j);
      g(nw, j) = g(j, nw) = -s;
    }
    f64 s = 0.0;
    for (int32 j = 1; j <= n; ++j) s += g(nw, j);
    g(nw, nw) = -s;
  }
  // 6., 7. Scaling to 1/henry.
  for (int32 k = 1; k <= nw; ++k) r[static_cast<std::size_t>(k - 1)] = 1.0 / V[k - 1];
  const f64 w = 6.283185307179586;
  for (int32 i = 1; i <= nw; ++i) {
    const f64 ri = r[static_cast<std::size_t>(i - 1)];
    // The per-unit inverse becomes 2 pi f S / (Vi Vk) times itself. At 50 Hz, S = 100 and V = 10
    // an entry of 10 gives about 3142 1/H, that is 0.318 mH. Each pair is scaled once in the lower
    // triangle and then mirrored.
    g(i, i) = w * f * S * g(i, i) * ri * ri;
    for (int32 k = 1; k < i; ++k) {
      g(i, k) = w * f * S * ri * g(i, k) * r[static_cast<std::size_t>(k - 1)];
      g(k, i) = g(i, k);
    }
  }
}

}  // namespace korva
