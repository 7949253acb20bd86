// Tap changers: a requested tap scales one winding (or, for the
// auto-transformers, the series and common windings) of a classical
// transformer; it takes effect at the first step whose monitored winding
// current has changed sign, through a rebuild of the companion admittance
// that stamps only the change into GM and lowers MXINV.
//
// Every rebuild starts from the untapped TrfLMat and TrfRMat of the set-up:
// taps never accumulate.
#include <cmath>
#include <cstdlib>

#include "input/map_state.hpp"
#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"
#include "transformers/trf_work.hpp"

namespace korva {

namespace {

using textio::FreeLine;

// Both arguments end the run through ABNORMAL_END, so the set-up calls below can go on from their
// checks without testing anything again.
[[noreturn]] void refuse(const char* name, std::string_view text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 0);
}

[[noreturn]] void singular(int32 SS) {
  OUTMSG(24, SS, 0, 0, g_run.DELT, g_run.DELT, BLANK72());
  ABNORMAL_END("TAP_REBUILD", 0);  // not reached: the numbered message ends the run
}

bool declared(int32 trf) { return trf >= 1 && trf <= g_map.NumTransformers; }

f64 L(int32 r, int32 c, int32 trf) { return g_nodes.TrfLMat(r, c, trf); }
f64 R(int32 r, int32 c, int32 trf) { return g_nodes.TrfRMat(r, c, trf); }

}  // namespace

// Expects the caller to have left the tapped matrix in TrfWorkZ, both triangles filled for
// windings 1..NW. It turns that into an admittance, stamps the difference, renews the history
// matrices and moves the refactorisation start down. The work arrays are shared by all
// transformers, so nothing may use them between the caller's fill and this call.
void TAP_REBUILD(int32 SS, int32 trf, int32 MODEL, int32 NW) {
  NodeGroup& nd = g_nodes;
  TapGroup& tp = g_taps;
  GmView gm;
  SSV_GM(SS, gm);
  const int32 ld = tp.TrfWorkZ.extent(1);
  // 2. The new companion admittance into TrfWorkZ; nothing is changed when
  // the tapped matrix is singular.
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i) tp.TrfWorkR(i, j) = nd.TrfRMat(i, j, trf);
  // The sign of TrfSubsys tells what TrfWorkZ holds. Positive means an impedance, inverted here in
  // place; otherwise it is already an admittance, and with a MODEL other than -1 it goes on
  // unchanged.
  if (nd.TrfSubsys(trf) > 0) {
    if (invert_diagonal_pivots(tp.TrfWorkZ.data(), ld, NW, 1e-20) != 0) singular(SS);
  } else if (MODEL == -1) {
    for (int32 j = 1; j <= NW; ++j)
      for (int32 i = 1; i <= NW; ++i) tp.TrfWorkMat(i, j) = tp.TrfWorkZ(i, j);
    if (!trfwork::series_admittance(NW)) singular(SS);
  }
  // 3. The change into GM: branch form in the first step of a run from data
  // files, nodal form later; ground connections follow GmDiagonal.
  int32 m = g_dims.ND1();
  // Node 0 is ground and has no row in GM, so it must not become the minimum. With windings
  // between 7 and 0 and between 4 and 9, m ends at 4.
  for (int32 i = 1; i <= NW; ++i) {
    for (int32 n : {nd.TrfNodeFrom(i, trf), nd.TrfNodeTo(i, trf)})
      if (n != 0 && n < m) m = n;
  }
  // TrfHistVMat still holds the admittance now in GM, so the difference has to be taken before
  // step 4 renews the history matrices; afterwards the old value would be gone and GM could not be
  // corrected. Entries beyond NW are zero and stamp nothing.
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i)
      tp.TrfWorkA(i, j) = (i <= NW && j <= NW) ? tp.TrfWorkZ(i, j) - nd.TrfHistVMat(i, j, trf) : 0.0;
  WindingStampForm form;
  // Shifted back by one so that the pointer can be indexed directly with one-based node numbers.
  form.ground_diag = &g_switch.GmDiagonal(1, SS) - 1;
  form.nodal = !g_run.ReadDataPass;
  stamp_winding_pairs(trf, tp.TrfWorkA.data(), ld, gm, form);
  // 4. History matrices.
  for (int32 j = 1; j <= ld; ++j)
    for (int32 i = 1; i <= ld; ++i)
      if (i > NW || j > NW) tp.TrfWorkZ(i, j) = 0.0;
  trfwork::history_matrices(trf, tp.TrfWorkZ, tp.TrfWorkR, NW);
  // 5. Refactorisation from the lowest node touched.
  if (m < nd.MXINV(SS)) nd.MXINV(SS) = m;
}

// Works on one winding WT. The request is compared with the tap in force at every call, so a
// change that finds no current crossing stays pending, and a later request simply replaces it.
void TRTAP5(int32 trf, int32 WT, int32 SS, f64 TAP) {
  NodeGroup& nd = g_nodes;
  int32& NEXC = g_ptrs.NEXC;
  const bool first = g_run.ReadDataPass;
  const f64 t = std::fmin(100.0, std::fmax(0.01, TAP));
  // The range test comes first because TrfSubsys may be indexed only with a declared number. A bad
  // call is skipped, not fatal, and reported in the first pass alone to avoid a message at every
  // step.
  if (!declared(trf) || std::abs(nd.TrfSubsys(trf)) != SS) {
    if (first) {
      FreeLine().text("ERROR IN TRTAP5!").write();
      FreeLine().text("INVALID TRANSFORMER # OR SUBSYSTEM").write();
    }
    // Every exit passes over the same five STOR words, so whatever uses NEXC next finds its own
    // storage whether or not this call did anything.
    NEXC += 5;
    return;
  }
  const int32 NW = nd.TrfWindingCount(trf);
  if (WT < 1 || WT > NW) {
    if (first) {
      FreeLine().text("ERROR IN TRTAP5").write();
      FreeLine().text("INVALID WINDING NUMBER").write();
    }
    NEXC += 5;
    return;
  }
  f64& tap_in_force = nd.STOR(NEXC + 1);
  f64& prev_current = nd.STOR(NEXC + 2);
  if (first) {
    HarmonicRow& row = HARM_APPEND("TRTAP5", 8);
    row.HarmIndex[0] = trf;
    row.HarmIndex[1] = WT;
    row.HarmSubsystem = SS;
    row.HarmValue[0] = t;
    // The matrices of the set-up are untapped, which is a tap of 1. A first request other than 1
    // therefore counts as a change.
    tap_in_force = 1.0;
  }
  const f64 cur = nd.TrfWindingCur(WT, trf);
  // The product is also zero when either current is zero, so an unloaded winding changes tap at
  // once. The 1e-10 tolerance keeps an unchanged tap from causing a rebuild.
  if (std::fabs(t - tap_in_force) >= 1e-10 && prev_current * cur <= 0.0) {
    RtArray<f64>& Z = g_taps.TrfWorkZ;
    const bool impedance = nd.TrfSubsys(trf) > 0;
    const f64 t2 = t * t;
    for (int32 r = 1; r <= NW; ++r)
      for (int32 c = 1; c <= r; ++c) {
        f64 z = 0.0;
        const bool rw = r == WT, cw = c == WT;
        if (impedance) {
          if (rw && cw) {
            z = t2 * L(WT, WT, trf) + R(WT, WT, trf);
          } else if (rw || cw) {
            // The coupling coefficient is kept while the self term grows with t squared, so for
            // positive self terms the mutual one grows with t. At t = 1.1 they are multiplied by
            // 1.21 and 1.1.
            z = L(r, c, trf) / std::sqrt(L(r, r, trf) * L(c, c, trf)) * std::sqrt(t2 * L(r, r, trf) * L(c, c, trf)) +
                R(r, c, trf);
          } else {
            z = L(r, c, trf) + R(r, c, trf);
          }
        } else {
          // An admittance scales inversely: at t = 1.25 the tapped winding's own term is divided
          // by 1.5625 and its mutual terms by 1.25.
          z = (rw && cw) ? L(WT, WT, trf) / t2 : (rw || cw) ? L(r, c, trf) / t : L(r, c, trf);
        }
        Z(r, c) = z;
        Z(c, r) = z;
      }
    TAP_REBUILD(SS, trf, nd.TrfModel(trf), NW);
    tap_in_force = t;
  }
  prev_current = cur;
  NEXC += 5;
}

// Stores three values per transformer: lowest tap, highest tap and the divisor of the tap law.
// AUTO_TF_2WDG_TAP reads them back through the same cursor, so both routines must meet the
// transformers in the same order. For VA = 230 and VB = 115, r is 2 and the stored values are
// about 0.0392, 1.9608 and 1.
void AUTO_TF_2WDG(int32 trf, int32 J, int32 I, f64 VA, f64 VB) {
  if (!declared(trf)) refuse("AUTO_TF_2WDG", "Transformer number not declared in the map file");
  if (g_nodes.TrfWindingCount(trf) != 2)
    refuse("AUTO_TF_2WDG", "2 Winding tap routine called from a non 2-Winding transformer");
  if (I > 2 || J > 2 || I < 1 || J < 1 || I == J) refuse("AUTO_TF_2WDG", "Invalid Winding Number");
  // The tap law divides by r - 1.
  if (!(VA > VB) || !(VB > 0.0)) refuse("AUTO_TF_2WDG", "Auto-transformer ratings need VA > VB > 0");
  const f64 r = VA / VB;
  int32& p = g_ptrs.NRTCF;
  RtArray<f64>& RTCF = g_stor.RTCF;
  RTCF(p) = r / 51.0;
  RTCF(p + 1) = r / 1.02;
  RTCF(p + 2) = r - 1.0;
  p += 3;
}

void AUTO_TF_2WDG_TAP(int32 trf, int32 J, int32 I, f64 TAP) {
  NodeGroup& nd = g_nodes;
  RtArray<f64>& RTCF = g_stor.RTCF;
  RtArray<f64>& STORF = g_stor.STORF;
  int32& nr = g_ptrs.NRTCF;
  int32& ns = g_ptrs.NSTORF;
  const f64 t = std::fmin(RTCF(nr + 1), std::fmax(RTCF(nr), TAP));
  const f64 k = (1.0 - t) / RTCF(nr + 2) + 1.0;
  const int32 SS = std::abs(nd.TrfSubsys(trf));
  if (g_run.ReadDataPass) {
    HarmonicRow& row = HARM_APPEND("AUTO_TF_2WDG", 10);
    row.HarmIndex[0] = trf;
    row.HarmIndex[1] = I;
    row.HarmIndex[2] = J;
    row.HarmSubsystem = SS;
    row.HarmValue[0] = t;
    row.HarmValue[1] = k;
    STORF(ns) = 1.0;
  }
  const f64 cur = nd.TrfWindingCur(I, trf);
  if (std::fabs(t - STORF(ns)) >= 1e-10 && cur * STORF(ns + 1) <= 0.0) {
    RtArray<f64>& Z = g_taps.TrfWorkZ;
    if (nd.TrfSubsys(trf) > 0) {
      const f64 sq = std::sqrt(L(I, I, trf) * L(J, J, trf));
      const f64 rho = L(I, J, trf) / sq;
      Z(I, I) = t * t * L(I, I, trf) + R(I, I, trf);
      Z(J, J) = k * k * L(J, J, trf) + R(J, J, trf);
      // The leakage part 1 - rho is divided by k squared while the self term of J is multiplied by
      // it, so the leakage seen from J does not move with the tap. At t = k = 1 the result is the
      // untapped L(I, J).
      Z(I, J) = Z(J, I) = (1.0 - (1.0 - rho) / (k * k)) * t * k * sq;
    } else {
      Z(I, I) = L(I, I, trf) * (k * k) / (t * t);
      Z(J, J) = L(J, J, trf);
      Z(I, J) = Z(J, I) = L(I, J, trf) * k / t;
    }
    TAP_REBUILD(SS, trf, nd.TrfModel(trf), nd.TrfWindingCount(trf));
    STORF(ns) = t;
  }
  STORF(ns + 1) = cur;
  // Both cursors advance whether or not the tap changed, by exactly what one transformer occupies:
  // two words of state and three of set-up data.
  ns += 2;
  nr += 3;
}

void AUTO_TF_3WDG(int32 trf, f64 S, f64 F, f64 V1, f64 V2, f64 V3, f64 IMPCT, f64 X1, f64 X2, f64 X3) {
  if (!declared(trf)) refuse("AUTO_TF_3WDG", "Transformer number not declared in the map file");
  if (g_nodes.TrfWindingCount(trf) != 3)
    refuse("AUTO_TF_3WDG", "3 Winding tap routine called from a non 3-Winding transformer");
  // The series winding's rating V1 - V2 is divided by.
  if (!(V1 > V2) || !(V2 > 0.0) || !(S > 0.0) || !(F > 0.0))
    refuse("AUTO_TF_3WDG", "Auto-transformer ratings need V1 > V2 > 0 and positive S and F");
  const f64 w = 6.283185307179586 * F;
  int32& p = g_ptrs.NRTCF;
  RtArray<f64>& RTCF = g_stor.RTCF;
  // The first three values are inductances V * V / (S w) for the ratings V3, V1 - V2 and V2. The
  // order of all eleven is fixed by the reads at the top of AUTO_TF_3WDG_TAP.
  RTCF(p) = V3 * V3 / (S * w);
  RTCF(p + 1) = (V1 - V2) * (V1 - V2) / (S * w);
  RTCF(p + 2) = V2 * V2 / (S * w);
  RTCF(p + 3) = X1;
  RTCF(p + 4) = X2;
  RTCF(p + 5) = X3;
  RTCF(p + 6) = V3 / (V1 - V2);
  RTCF(p + 7) = V3 / V2;
  RTCF(p + 8) = 0.01 * IMPCT;
  RTCF(p + 9) = V1 / (V2 * 51.0);
  RTCF(p + 10) = V1 / (V2 * 1.02);
  p += 11;
}

void AUTO_TF_3WDG_TAP(int32 trf, int32 J, int32 I, int32 M, f64 TAP) {
  NodeGroup& nd = g_nodes;
  RtArray<f64>& RTCF = g_stor.RTCF;
  RtArray<f64>& STORF = g_stor.STORF;
  int32& nr = g_ptrs.NRTCF;
  int32& ns = g_ptrs.NSTORF;
  const f64 L3 = RTCF(nr), Ls = RTCF(nr + 1), Lc = RTCF(nr + 2);
  const f64 a = RTCF(nr + 3), b = RTCF(nr + 4), c = RTCF(nr + 5);
  const f64 s = RTCF(nr + 6), q = RTCF(nr + 7), p = RTCF(nr + 8);
  const f64 t = std::fmin(RTCF(nr + 10), std::fmax(RTCF(nr + 9), TAP));
  // The same law as for two windings, since s / q equals V2 / (V1 - V2), that is 1 / (r - 1) with
  // r = V1 / V2.
  const f64 k = (1.0 - t) * s / q + 1.0;
  const int32 SS = std::abs(nd.TrfSubsys(trf));
  if (g_run.ReadDataPass) {
    HarmonicRow& row = HARM_APPEND("AUTO_TF_3WDG", 11);
    row.HarmIndex[0] = trf;
    row.HarmIndex[1] = I;
    row.HarmIndex[2] = J;
    row.HarmIndex[3] = M;
    row.HarmIndex[4] = nr;
    row.HarmSubsystem = SS;
    row.HarmValue = {t, k, s, q, p};
    STORF(ns) = 1.0;
  }
  const f64 cur = nd.TrfWindingCur(I, trf);
  if (std::fabs(t - STORF(ns)) >= 1e-10 && cur * STORF(ns + 1) <= 0.0) {
    const f64 XA = (s + q) * (s + q) * a / (k * k * (q * q));
    const f64 XB = a * (s + q) * s * t / ((q * q) * (k * k)) + b * (s + q) / (q * k) - s * c * t / (q * k);
    // Splits the pair values into the legs of a star: l1 belongs to M, l2 to J and l3 to I. Before
    // the factor L3, c = 0.1, XA = 0.15 and XB = 0.08 give 0.015, 0.065 and 0.085, whose pair sums
    // return c, XA and XB.
    const f64 l1 = (c - XA + XB) * 0.5 * L3;
    const f64 l2 = (XA - c + XB) * 0.5 * L3;
    const f64 l3 = (c + XA - XB) * 0.5 * L3;
    RtArray<f64>& Z = g_taps.TrfWorkZ;
    if (nd.TrfSubsys(trf) <= 0) {
      const f64 D = 0.5 * g_run.DELT / ((l2 + l3) * l1 + l2 * l3);
      Z(M, M) = (l2 + l3) * D;
      Z(J, J) = (l3 + l1) * D * (s * s) / (k * k);
      Z(I, I) = (l2 + l1) * D * (q * q) / (t * t);
      Z(J, M) = Z(M, J) = -l3 * s * D / k;
      Z(I, M) = Z(M, I) = -l2 * q * D / t;
      Z(I, J) = Z(J, I) = -s * q * l1 * D / (k * t);
    } else {
      // The impedance form builds self terms from the stored inductances and lowers each coupling
      // from 1 by half its pair value times p. Of the two branches this is the one that reads p.
      const f64 G = 2.0 / (g_run.DELT * p);
      Z(M, M) = L3 * G;
      Z(J, J) = k * k * Ls * G;
      Z(I, I) = t * t * Lc * G;
      Z(J, M) = Z(M, J) = (1.0 - XB * 0.5 * p) * k * std::sqrt(L3 * Ls) * G;
      Z(I, M) = Z(M, I) = (1.0 - c * 0.5 * p) * t * std::sqrt(L3 * Lc) * G;
      Z(I, J) = Z(J, I) = (1.0 - XA * 0.5 * p) * t * k * std::sqrt(Ls * Lc) * G;
    }
    TAP_REBUILD(SS, trf, nd.TrfModel(trf), nd.TrfWindingCount(trf));
    STORF(ns) = t;
  }
  STORF(ns + 1) = cur;
  ns += 2;
  nr += 11;
}

}  // namespace korva
