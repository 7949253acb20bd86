// The classical transformer set-up entries that the case's module code
// calls at time zero: nameplate values checked and turned into the winding
// table TrfDataTable (resistance and inductive entry per winding pair), then
// TRANSFORMER builds the matrices.
//
// Units: S in MVA, f in Hz, V in kV RMS, leakages and copper losses per unit
// of S and the windings' ratings, Im in percent of rated current.
#include <array>
#include <cmath>
#include <string_view>

#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "storage/storage.hpp"
#include "transformers/entry_checks.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

// Turns transformer ratings into entries of the shared winding table and has TRANSFORMER build
// from them. An entry checks its arguments, derives a resistance per winding and an inductive
// value per winding pair, writes the upper triangle of the table, then calls check_declared_form
// and TRANSFORMER with the same form number. Form 1 carries inverse inductances, for transformers
// without magnetising current, and form 2 carries self and mutual inductances. The table must be
// filled before TRANSFORMER runs, and the form number must match the kind of values written.
// TF_3WDG_SYM differs in taking table values and form directly from its caller.
constexpr f64 kTwoPi = 6.283185307179586;
// Lower limit for ratings that later act as divisors. The tests are "value < kTiny", so zero and
// negative values fail along with vanishing ones.
constexpr f64 kTiny = 1e-32;

// Returns a reference into the shared storage, so an assignment through it changes the table at
// once.
inline f64& table(int32 row, int32 col) { return g_stor.TrfDataTable(row, col); }

// Writes the table of an n-winding transformer: resistances on the diagonal
// pairs (0 for the mutual pairs), the inductive entries e(i, j), i <= j.
template <typename E>
void fill_table(int32 n, const f64* R, E&& e) {
  // Pairs with i > j are not written and keep their earlier contents.
  for (int32 j = 1; j <= n; ++j)
    for (int32 i = 1; i <= j; ++i) {
      // Each winding pair takes two rows of column j, the odd one for resistance and the even one
      // for the inductive entry: pair (2, 3) goes to rows 3 and 4 of column 3.
      table(2 * i - 1, j) = i == j ? R[j - 1] : 0.0;
      table(2 * i, j) = e(i, j);
    }
}

// Self and mutual inductances of the coupled form from rated voltages, the
// magnetising current (per unit) and the pair leakages x(i, j), i < j:
// Lkk = Vk / (w Im Ik), Lij = (1 - Xij Zbi / (2 w Lii)) sqrt(Lii Ljj).
template <int32 N, typename X>
std::array<std::array<f64, N>, N> coupled(const f64* V, f64 S, f64 w, f64 Imp, X&& x) {
  std::array<std::array<f64, N>, N> L{};
  // The diagonal must be complete before the next loop, which reads both L[i][i] and L[j][j]. With
  // V = 100 kV, S = 100 MVA, 50 Hz and Imp = 0.01, Lkk is 100 / (314.16 * 0.01), about 31.8 H.
  for (int32 k = 0; k < N; ++k) L[k][k] = V[k] / (w * Imp * (S / V[k]));
  for (int32 i = 0; i < N; ++i)
    for (int32 j = i + 1; j < N; ++j) {
      const f64 zbi = V[i] / (S / V[i]);
      // The factor reduces to 1 - x * Imp / 2, as zbi / (w * L[i][i]) equals Imp. For x = 0.1 and
      // Imp = 0.01 it is 0.9995, so leakage rests on a small difference between nearly equal
      // inductances and rounding them would distort it. The callback x takes winding numbers from
      // 1, while L is indexed from 0.
      L[i][j] = L[j][i] = (1.0 - x(i + 1, j + 1) * zbi / (2.0 * w * L[i][i])) * std::sqrt(L[i][i] * L[j][j]);
    }
  return L;
}

// Base impedance V * V / S; kV and MVA give ohms directly, so 100 kV at 100 MVA is 100 ohm.
f64 zb(f64 V, f64 S) { return V / (S / V); }

// Frequency, and the magnetising current of the coupled form, divide the
// formulas: both must be positive.
void check_f_im(EntryChecks& c, f64 f, bool coupled_form, f64 Im) {
  c.check(f < kTiny, "Unrealistic Transformer Frequency.");
  // The inverse-inductance form does not use Im, so a zero there is accepted when coupled_form is
  // false.
  if (coupled_form) c.check(Im < kTiny, "Unrealistic Transformer Magnetising Current.");
}

}  // namespace

void TF_2WDG(int32 trf, int32 ideal, f64 S, f64 f, f64 X, f64 P, f64 V1, f64 V2, f64 Im) {
  EntryChecks c("TF_2WDG");
  c.declared(trf, 2);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(V1 < kTiny || V2 < kTiny, "Unrealistic Transformer Voltage Rating.");
  c.check(X < kTiny, "Unrealistic Transformer Leakage Value.");
  check_f_im(c, f, ideal != 1, Im);
  c.end();
  const f64 w = kTwoPi * f;
  const f64 V[2] = {V1, V2};
  // The loss P is shared equally, each half on its own winding's base: P = 0.01 with a 100 ohm
  // base gives 0.5 ohm. A zero or negative P gives no resistance.
  const f64 R[2] = {P > 0.0 ? 0.5 * P * zb(V1, S) : 0.0, P > 0.0 ? 0.5 * P * zb(V2, S) : 0.0};
  if (ideal == 1) {
    const f64 a = V1 / V2;
    const f64 g11 = w / (X * zb(V1, S));
    // The second row is -a times the first, so this matrix is singular and has no inductance
    // matrix as its inverse; that is why the form without magnetising current stores inverse
    // inductances. For 100 kV to 50 kV, a = 2 and the entries are g11 times 1, -2, -2 and 4.
    const f64 G[2][2] = {{g11, -a * g11}, {-a * g11, a * a * g11}};
    fill_table(2, R, [&](int32 i, int32 j) { return G[i - 1][j - 1]; });
    check_declared_form("TF_2WDG", trf, 1);
    TRANSFORMER(trf, 1);
  } else {
    const auto L = coupled<2>(V, S, w, 0.01 * Im, [&](int32, int32) { return X; });
    fill_table(2, R, [&](int32 i, int32 j) { return L[i - 1][j - 1]; });
    check_declared_form("TF_2WDG", trf, 2);
    TRANSFORMER(trf, 2);
  }
}

namespace {

// Star-equivalent ideal form of three windings: leakages l1, l2, l3 of the
// star branches referred to winding 1 and the ratios a2, a3.
std::array<std::array<f64, 3>, 3> star3(f64 L1, f64 L2, f64 L3, f64 a2, f64 a3) {
  // Working with D instead of branch reciprocals lets one branch be zero, or negative, as long as
  // D is not zero. With all branches and ratios at 1, D = 3, the diagonal is 2/3 and the other
  // entries are -1/3. Voltages in the rated ratio cancel in each row, so they drive no current.
  const f64 D = (L2 + L3) * L1 + L2 * L3;
  std::array<std::array<f64, 3>, 3> G{};
  G[0][0] = (L2 + L3) / D;
  G[1][1] = (L3 + L1) * (a2 * a2) / D;
  G[2][2] = (L2 + L1) * (a3 * a3) / D;
  G[0][1] = G[1][0] = -a2 * L3 / D;
  G[0][2] = G[2][0] = -a3 * L2 / D;
  G[1][2] = G[2][1] = -a2 * a3 * L1 / D;
  return G;
}

}  // namespace

void TF_3WDG(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X23, f64 P12, f64 P13, f64 P23, f64 V1,
             f64 V2, f64 V3, f64 Im) {
  EntryChecks c("TF_3WDG");
  c.declared(trf, 3);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(V1 < kTiny || V2 < kTiny || V3 < kTiny, "Unrealistic Transformer Voltage Rating.");
  c.check(X12 < kTiny || X13 < kTiny || X23 < kTiny, "Unrealistic Transformer Leakage Value.");
  const f64 P = P12 + P13 + P23;
  const f64 pmax = std::fmax(P12, std::fmax(P13, P23));
  // This bound keeps the winding resistances below from going negative, since each is proportional
  // to P minus twice one pair loss. All losses at zero pass.
  c.check(pmax > 0.5 * P,
          "Unrealistic Copper losses, maximum loss between any two windings cannot be more than the half of the sum "
          "of total losses.");
  check_f_im(c, f, ideal != 1, Im);
  c.end();
  const f64 w = kTwoPi * f;
  const f64 V[3] = {V1, V2, V3};
  // Splits pair losses into winding losses, so that two windings together give their pair's loss.
  // For P12 = 0.004, P13 = 0.005 and P23 = 0.003, P is 0.012 and the windings get 0.003, 0.001 and
  // 0.002 per unit.
  const f64 R[3] = {(P12 > 0.0 || P13 > 0.0) ? (P - 2.0 * P23) * 0.5 * zb(V1, S) : 0.0,
                    (P12 > 0.0 || P23 > 0.0) ? (P - 2.0 * P13) * 0.5 * zb(V2, S) : 0.0,
                    (P13 > 0.0 || P23 > 0.0) ? (P - 2.0 * P12) * 0.5 * zb(V3, S) : 0.0};
  if (ideal == 1) {
    const f64 zb1 = zb(V1, S);
    // Pair leakages become star branches the same way: 0.10, 0.20 and 0.15 for X12, X13 and X23
    // give 0.075, 0.025 and 0.125. All three use winding 1's base, as star3 expects; the ratios
    // refer the result back to windings 2 and 3.
    const auto G = star3((X12 + X13 - X23) * 0.5 * zb1 / w, (X12 - X13 + X23) * 0.5 * zb1 / w,
                         (X13 - X12 + X23) * 0.5 * zb1 / w, V1 / V2, V1 / V3);
    fill_table(3, R, [&](int32 i, int32 j) { return G[i - 1][j - 1]; });
    check_declared_form("TF_3WDG", trf, 1);
    TRANSFORMER(trf, 1);
  } else {
    const f64 Xp[3][3] = {{0, X12, X13}, {X12, 0, X23}, {X13, X23, 0}};
    const auto L = coupled<3>(V, S, w, 0.01 * Im, [&](int32 i, int32 j) { return Xp[i - 1][j - 1]; });
    fill_table(3, R, [&](int32 i, int32 j) { return L[i - 1][j - 1]; });
    check_declared_form("TF_3WDG", trf, 2);
    TRANSFORMER(trf, 2);
  }
}

void AUTO_TF_3WDG_SET(int32 trf, int32 ideal, f64 S, f64 f, f64 XHL, f64 XHT, f64 XLT, f64, f64 VH, f64 VL, f64 VT,
                      f64 Im) {
  EntryChecks c("AUTO_TF_3WDG");
  c.declared(trf, 3);
  // Together with the next check this bounds the series voltage VH - VL between 0.02 and 50 times
  // VL. The lower bound matters because the formulas below divide by VS; for VL = 100, VH may run
  // from 102 to 5100.
  c.check(1.02 * VL > VH, "Voltage rating at HV side is too small");
  c.check(VH > 51.0 * VL, "Voltage rating at LV side is too small");
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(VH < kTiny || VL < kTiny || VT < kTiny, "Unrealistic Transformer Voltage Rating.");
  c.check(XHL < kTiny || XHT < kTiny || XLT < kTiny, "Unrealistic Transformer Leakage Value.");
  check_f_im(c, f, ideal != 1, Im);
  c.end();
  const f64 w = kTwoPi * f;
  // Tertiary, series and common windings.
  const f64 VS = VH - VL;
  // Converts terminal leakages to winding pairs. With VH = 230, VL = 115, XHL = 0.1, XHT = 0.2 and
  // XLT = 0.15, VS is 115, XSC is 0.4, XST is 0.45 and XCT stays 0.15.
  const f64 XSC = XHL * VH * VH / (VS * VS);
  const f64 XST = (XHT * VH - XLT * VL + XHL * VH * VL / VS) / VS;
  const f64 XCT = XLT;
  const f64 ZbT = VT * VT / S, ZbS = VS * VS / S;
  const f64 R[3] = {0.0, 0.0, 0.0};
  if (ideal == 1) {
    // The same numbers give per-unit branches of 0.35 series, 0.05 common and 0.10 tertiary. They
    // are put on the tertiary base because the tertiary is winding 1 of the star.
    const f64 LS = (XSC - XCT + XST) * 0.5 * ZbT / w;
    const f64 LC = (XCT + XSC - XST) * 0.5 * ZbT / w;
    const f64 LT = (XCT - XSC + XST) * 0.5 * ZbT / w;
    // The star of the tertiary (winding 1), series and common windings.
    const auto G = star3(LT, LS, LC, VT / VS, VT / VL);
    fill_table(3, R, [&](int32 i, int32 j) { return G[i - 1][j - 1]; });
    check_declared_form("AUTO_TF_3WDG_SET", trf, 1);
    TRANSFORMER(trf, 1);
  } else {
    const f64 Imp = 0.01 * Im;
    f64 L[3][3];
    // Same relations as coupled, written out in the order tertiary, series, common. The
    // series-common term uses ZbS and L[1][1], since the base always belongs to the lower-numbered
    // winding of the pair.
    L[0][0] = VT * VT / (w * Imp * S);
    L[1][1] = VS * VS / (w * Imp * S);
    L[2][2] = VL * VL / (w * Imp * S);
    L[0][1] = L[1][0] = (1.0 - XST * ZbT / (2.0 * w * L[0][0])) * std::sqrt(L[0][0] * L[1][1]);
    L[0][2] = L[2][0] = (1.0 - XCT * ZbT / (2.0 * w * L[0][0])) * std::sqrt(L[0][0] * L[2][2]);
    L[1][2] = L[2][1] = (1.0 - XSC * ZbS / (2.0 * w * L[1][1])) * std::sqrt(L[1][1] * L[2][2]);
    fill_table(3, R, [&](int32 i, int32 j) { return L[i - 1][j - 1]; });
    check_declared_form("AUTO_TF_3WDG_SET", trf, 2);
    TRANSFORMER(trf, 2);
  }
}

namespace {

// The shared part of the four-winding members once the checks passed.
void four_windings(const char* entry, int32 trf, bool ideal, f64 S, f64 f, const f64 (&Xp)[4][4],
                   const f64 (&R)[4], const f64 (&V)[4], f64 Im) {
  const f64 w = kTwoPi * f;
  if (ideal) {
    // The packed order runs down the columns of the upper triangle: 12, 13, 23, 14, 24, 34. It
    // differs from the entries' argument order, where X14 comes before X23.
    const f64 packed[6] = {Xp[0][1], Xp[0][2], Xp[1][2], Xp[0][3], Xp[1][3], Xp[2][3]};
    f64 G[16];
    TF_MATBUILD(4, f, S, packed, V, G, 4);
    // G is read by columns with a stride of 4, so pair (2, 3) is element 9.
    fill_table(4, R, [&](int32 i, int32 j) { return G[(i - 1) + (j - 1) * 4]; });
    check_declared_form(entry, trf, 1);
    TRANSFORMER(trf, 1);
  } else {
    const auto L = coupled<4>(V, S, w, 0.01 * Im, [&](int32 i, int32 j) { return Xp[i - 1][j - 1]; });
    fill_table(4, R, [&](int32 i, int32 j) { return L[i - 1][j - 1]; });
    check_declared_form(entry, trf, 2);
    TRANSFORMER(trf, 2);
  }
}

void check_four(EntryChecks& c, int32 trf, f64 S, const f64 (&V)[4], const f64 (&Xp)[4][4]) {
  c.declared(trf, 4);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(V[0] < kTiny || V[1] < kTiny || V[2] < kTiny || V[3] < kTiny, "Unrealistic Transformer Voltage Rating.");
  bool bad = false;
  // Scans the six pairs above the diagonal; the zero diagonal of Xp would otherwise trip the
  // limit.
  for (int32 i = 0; i < 4; ++i)
    for (int32 j = i + 1; j < 4; ++j) bad = bad || Xp[i][j] < kTiny;
  c.check(bad, "Unrealistic Transformer Leakage Value.");
}

}  // namespace

void TF_4WDG(int32 trf, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P, f64 V1, f64 V2,
             f64 V3, f64 V4, f64 Im) {
  EntryChecks c("TF_4WDG", true);
  const f64 V[4] = {V1, V2, V3, V4};
  const f64 Xp[4][4] = {{0, X12, X13, X14}, {X12, 0, X23, X24}, {X13, X23, 0, X34}, {X14, X24, X34, 0}};
  check_four(c, trf, S, V, Xp);
  check_f_im(c, f, true, Im);
  f64 R[4];
  // P is the total loss, shared in equal quarters, each on its own winding's base.
  for (int32 k = 0; k < 4; ++k) R[k] = P > 0.0 ? 0.25 * P * zb(V[k], S) : 0.0;
  // The false selects the coupled form unconditionally, which is why Im was checked without a
  // condition above.
  four_windings("TF_4WDG", trf, false, S, f, Xp, R, V, Im);
}

void TF_4WDG_2(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P,
               f64 V1, f64 V2, f64 V3, f64 V4, f64 Im) {
  EntryChecks c("TF_4WDG");
  const f64 V[4] = {V1, V2, V3, V4};
  const f64 Xp[4][4] = {{0, X12, X13, X14}, {X12, 0, X23, X24}, {X13, X23, 0, X34}, {X14, X24, X34, 0}};
  check_four(c, trf, S, V, Xp);
  check_f_im(c, f, ideal != 1, Im);
  c.end();
  f64 R[4];
  for (int32 k = 0; k < 4; ++k) R[k] = P > 0.0 ? 0.25 * P * zb(V[k], S) : 0.0;
  four_windings("TF_4WDG_2", trf, ideal == 1, S, f, Xp, R, V, Im);
}

void TF_4WDG_3(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P1,
               f64 P2, f64 P3, f64 P4, f64 V1, f64 V2, f64 V3, f64 V4, f64 Im) {
  EntryChecks c("TF_4WDG");
  const f64 V[4] = {V1, V2, V3, V4};
  const f64 Xp[4][4] = {{0, X12, X13, X14}, {X12, 0, X23, X24}, {X13, X23, 0, X34}, {X14, X24, X34, 0}};
  check_four(c, trf, S, V, Xp);
  check_f_im(c, f, ideal != 1, Im);
  c.end();
  const f64 Pk[4] = {P1, P2, P3, P4};
  f64 R[4];
  // Losses are given per winding here, so each is taken whole, without the quarter share of
  // TF_4WDG_2.
  for (int32 k = 0; k < 4; ++k) R[k] = Pk[k] > 0.0 ? Pk[k] * zb(V[k], S) : 0.0;
  four_windings("TF_4WDG_3", trf, ideal == 1, S, f, Xp, R, V, Im);
}

void TF_NWDG(int32 trf, int32 nw, f64 S, f64 f, const f64* X, const f64* P, const f64* V, f64) {
  EntryChecks c("TF_NWDG");
  // The table holds ND3 windings.
  if (nw < 1 || nw > g_dims.ND3()) {
    // Reported ahead of the other checks because nw sets how many elements of V, X and P are read.
    c.fail("Invalid number of transformer windings");
    c.end();
  }
  c.declared(trf, nw);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  for (int32 k = 0; k < nw; ++k)
    if (V[k] < kTiny) {
      c.fail("Unrealistic Transformer Voltage Rating.");
      break;
    }
  // X holds one leakage per pair, 3 for nw = 3 and none for nw = 1. It goes to TF_MATBUILD
  // unchanged, so it needs the column order that four_windings packs. The break gives one message
  // however many values fail.
  for (int32 k = 0; k < nw * (nw - 1) / 2; ++k)
    if (X[k] < kTiny) {
      c.fail("Unrealistic Transformer Leakage Value.");
      break;
    }
  c.check(f < kTiny, "Unrealistic Transformer Frequency.");
  c.end();
  const int32 ld = g_dims.ND3();
  // A reference to the shared work matrix, so each call overwrites its contents; fill_table copies
  // the entries out before TRANSFORMER is called. The stride passed for it is ND3, not nw.
  RtArray<f64>& G = g_taps.TrfWorkMat;
  RtArray<f64> R;
  R.allocate_cleared(nw);
  for (int32 k = 1; k <= nw; ++k) R(k) = P[k - 1] > 0.0 ? P[k - 1] * zb(V[k - 1], S) : 0.0;
  TF_MATBUILD(nw, f, S, X, V, G.data(), ld);
  fill_table(nw, R.data(), [&](int32 i, int32 j) { return G(i, j); });
  check_declared_form("TF_NWDG", trf, 1);
  TRANSFORMER(trf, 1);
}

void TF_3WDG_SYM(int32 trf, int32 kind, f64 Rs, f64 Ls, f64 Rm, f64 Lm) {
  EntryChecks c("TF_3WDG_SYM");
  c.declared(trf, 3);
  c.end();
  for (int32 j = 1; j <= 3; ++j)
    for (int32 i = 1; i <= j; ++i) {
      // Written here rather than through fill_table, which would set the mutual resistances to
      // zero instead of Rm.
      table(2 * i - 1, j) = i == j ? Rs : Rm;
      table(2 * i, j) = i == j ? Ls : Lm;
    }
  // The caller's kind decides how Ls and Lm are read, so they must already be in the matching
  // form.
  check_declared_form("TF_3WDG_SYM", trf, kind);
  TRANSFORMER(trf, kind);
}

}  // namespace korva
