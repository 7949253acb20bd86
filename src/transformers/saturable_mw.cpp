// Saturation of a bank of three single-phase classical transformers of 2 to
// 4 windings that takes the units' own winding data into account: the
// magnetising branch sits at the star point of the leakage network (its
// current shared among the windings through their leakages and
// resistances) or across one chosen winding, and its current enters the
// network through deferred branches across the windings.
//
// Members: TSAT_MW (the curve of the one-call forms with flux hold and
// decay), TSAT_HY (a hysteresis loop of two hyperbolas with minor loops and
// residual flux) and TSAT_MG (an iterative magnetisation law). Each set-up
// runs in the dynamics-begin chain; its step routine at the matching place
// of the dynamics chain reads the same RTCF block.
//
// Configuration slots shared by the members (RTCF(NRTCF + j)): 1 C1, 2 C2,
// 15-17 the ratios V1 / V2, V1 / V3, V1 / V4, 18-23 the leakage inductances
// of X12, X13, X23, X14, X24, X34 (henry). The step routines take the
// winding resistances of all three phases from phase a's unit.
#include <cmath>
#include <cstdlib>

#include "controls/branch_measures.hpp"
#include "controls/linear_blocks.hpp"
#include "input/component_checks.hpp"
#include "input/map_state.hpp"
#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "transformers/entry_checks.hpp"
#include "transformers/saturable.hpp"
#include "transformers/saturable_detail.hpp"

namespace korva {

namespace {

using satcurve::Curve;
using satcurve::kSqrt2;
using satcurve::kTwoPi;

constexpr f64 kRotation = 0.577350269189626;
constexpr f64 kMu0 = 1.2566370614359173e-06;

// ------------------------------------------------------------ set-ups ---

// The star legs of the leakages (inductances or per-unit values alike).
void star_legs(int32 NW, const f64* X, f64& l1, f64& l2, f64& l3) {
  l1 = l2 = l3 = 0.0;
  if (NW == 2) {
    l1 = l2 = X[0] / 2.0;
  } else if (NW == 3) {
    l1 = (X[0] + X[1] - X[2]) / 2.0;
    l2 = (X[0] + X[2] - X[1]) / 2.0;
    l3 = (X[1] + X[2] - X[0]) / 2.0;
  } else if (NW == 4) {
    l1 = (X[0] + X[1] + X[2] + X[3] + X[4] + X[5]) / 12.0;
  }
}

// The checks common to the set-ups: the bank's ratings (the ratios and the
// leakage inductances divide by them) and, at the star point, leakages
// whose star sums vanish (the sharing of the magnetising current among the
// windings divides by them).
void common_checks(EntryChecks& c, int32 NW, bool star, f64 S, f64 F, const f64* V, const f64* X) {
  c.check(NW < 2 || NW > 4, "Number of windings should be 2, 3 or 4");
  c.check(!(S > 0.0), "Unrealistic Transformer MVA Rating.");
  c.check(!(F > 0.0), "Unrealistic Transformer Frequency.");
  bool bad_v = false;
  for (int32 k = 0; k < NW && k < 4; ++k) bad_v = bad_v || !(V[k] > 0.0);
  c.check(bad_v, "Unrealistic Transformer Voltage Rating.");
  if (star && (NW == 2 || NW == 3)) {
    f64 l1, l2, l3;
    star_legs(NW, X, l1, l2, l3);
    const f64 sum = NW == 2 ? l1 + l2 : l1 * l2 + l1 * l3 + l2 * l3;
    c.check(!(sum > 0.0), "Unrealistic Transformer Leakage Value: the star sums vanish.");
  }
}

void check_branches(const char* name, int32 SS, const SatBranches& BR) {
  CHKSUBSYS(name, SS);
  for (const auto& row : BR)
    for (int32 b : row)
      if (b != 0) CHKZEROBR(name, b, SS);
}

// Rotation (slots 1, 2), ratios (15-17) and leakage inductances (18-23).
void fill_shared(f64* r, int32 NW, const SatBranches& BR, f64 S, f64 w, const f64* V, const f64* X) {
  const bool all = BR[0][0] != 0 && BR[0][1] != 0 && BR[0][2] != 0;
  const f64 x = all ? w * g_run.DELT : 0.0;
  r[1] = 1.0 - x * x;
  r[2] = kRotation * x;
  r[15] = V[0] / V[1];
  if (NW > 2) r[16] = V[0] / V[2];
  if (NW > 3) r[17] = V[0] / V[3];
  const f64 z = V[0] * V[0] / S / w;
  for (int32 k = 0; k < 6; ++k) r[18 + k] = X[k] * z;
}

// The deferred branches of every winding that exists.
void mark_branches(const char* name, int32 NW, const SatBranches& BR, int32 SS) {
  for (int32 ph = 0; ph < 3; ++ph)
    for (int32 k = 1; k <= 4; ++k) {
      if (k > NW && k > 2) continue;
      const int32 b = BR[k - 1][ph];
      if (b != 0) satcurve::defer_branch(name, b, SS);
    }
}

// The end of a HY or MG set-up: the saturated winding WSAT kept in RTCI
// after the slots of the curve configuration, the branches marked, and
// both pointers past the member.
void store_saturated_winding(const char* name, int32 NW, int32 WSAT, const SatBranches& BR, int32 SS, int32 slots) {
  satcurve::block_fits(name, "RTCI", g_ptrs.NRTCI, g_stor.RTCI.size());
  g_stor.RTCI(g_ptrs.NRTCI) = WSAT;
  mark_branches(name, NW, BR, SS);
  g_ptrs.NRTCF += slots;
  g_ptrs.NRTCI += 1;
}

f64* config(const char* name, int32 slots) {
  satcurve::block_fits(name, "RTCF", g_ptrs.NRTCF + slots - 1, g_stor.RTCF.size());
  return &g_stor.RTCF(g_ptrs.NRTCF);
}

// ---------------------------------------------------------- the steps ---

// Where a member keeps its magnetising currents and winding-branch
// currents in its state block.
struct Layout {
  int32 cur;  // first of the three magnetising currents
  int32 y;    // first of the nine winding-branch currents
};

// The common part of a step before the member's magnetising current.
struct StepFrame {
  int32 NW = 0, WSAT = 0;
  bool part[3]{};
  f64 r[5]{};      // r[2..4] the tapped ratios
  f64 f = 1.0;     // curve factor
  f64 g[4]{};      // g[1..3] resistive terms
  f64 l[4]{};      // l[1..3] star leakage inductances
  f64 I1[3]{};     // winding-1 currents
  f64 v[3]{};      // rotated phase voltages
  f64 R11 = 0.0;
};

bool declared(int32 trf) { return trf >= 1 && trf <= g_map.NumTransformers; }

// First-step checks of a step routine: the subsystem, the branches and the
// units of the phases that take part (their winding currents are read).
void check_step(const char* name, int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS,
                const bool* part) {
  check_branches(name, SS, BR);
  const int32 trf[3] = {TRFa, TRFb, TRFc};
  bool bad = !declared(TRFa);
  for (int32 ph = 0; ph < 3; ++ph) bad = bad || (part[ph] && !declared(trf[ph]));
  if (bad) satcurve::refuse(name, "Transformer number not declared in the map file");
  const int32 nw = g_nodes.TrfWindingCount(TRFa);
  if (nw > g_nodes.TrfRMat.extent(1)) satcurve::refuse(name, "Winding count exceeds the dimension");
}

// Steps 1 to 8 of the common part. saturated_winding: HY/MG with WSAT >= 1
// (MW passes 0). hy_part: a saturated winding's branch also lets a phase
// take part (TSAT_HY_FLUX).
StepFrame frame(const char* name, int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP,
                f64 TAP, int32 WSAT, bool curve_follows_saturated, bool hy_part, const f64* r, const f64* s,
                const Layout& lay) {
  StepFrame fr;
  fr.WSAT = WSAT;
  for (int32 ph = 0; ph < 3; ++ph) {
    fr.part[ph] = BR[0][ph] != 0;
    if (hy_part && WSAT >= 1 && WSAT <= 4 && BR[WSAT - 1][ph] != 0) fr.part[ph] = true;
  }
  if (g_run.ReadDataPass) check_step(name, TRFa, TRFb, TRFc, BR, SS, fr.part);
  const int32 NW = g_nodes.TrfWindingCount(TRFa);
  fr.NW = NW;
  // 2. Tap.
  const f64 tap = std::fmax(0.001, TAP);
  fr.r[2] = r[15];
  fr.r[3] = r[16];
  fr.r[4] = r[17];
  if (WTAP == 1) {
    for (int32 k = 2; k <= NW && k <= 4; ++k) fr.r[k] *= tap;
  } else if (WTAP >= 2 && WTAP <= NW && WTAP <= 4) {
    fr.r[WTAP] /= tap;
  }
  // 3. Curve factor.
  if (!curve_follows_saturated)
    fr.f = WTAP == 1 ? tap : 1.0;
  else
    fr.f = ((WTAP == 1 && (WSAT == 0 || WSAT == 1)) || (WTAP >= 2 && WTAP == WSAT)) ? tap : 1.0;
  // 4. Resistive terms of phase a's unit.
  const RtArray<f64>& R = g_nodes.TrfRMat;
  const f64 h = 0.5 * g_run.DELT;
  fr.R11 = NW >= 1 ? R(1, 1, TRFa) : 0.0;
  fr.g[1] = h * fr.R11;
  fr.g[2] = NW >= 2 ? h * fr.r[2] * fr.r[2] * R(2, 2, TRFa) : 0.0;
  fr.g[3] = NW > 2 ? h * fr.r[3] * fr.r[3] * R(3, 3, TRFa) : 0.0;
  // 5. Star leakages at the curve factor.
  f64 X[6];
  for (int32 k = 0; k < 6; ++k) X[k] = r[18 + k] * fr.f * fr.f;
  star_legs(NW, X, fr.l[1], fr.l[2], fr.l[3]);
  // 7. Winding-1 currents.
  const int32 trf[3] = {TRFa, TRFb, TRFc};
  for (int32 ph = 0; ph < 3; ++ph) {
    if (!fr.part[ph]) continue;
    f64 own;
    if (NW == 2)
      own = s[lay.y + 2 * ph];
    else if (NW == 3)
      own = s[lay.y + 3 * ph];
    else
      own = 0.25 * s[lay.cur + ph];
    fr.I1[ph] = g_nodes.TrfWindingCur(1, trf[ph]) + own;
  }
  // 8. Phase voltages, rotated.
  f64 v[3];
  for (int32 ph = 0; ph < 3; ++ph) {
    v[ph] = 0.0;
    if (WSAT >= 1 && WSAT <= 4) {
      if (BR[WSAT - 1][ph] != 0) v[ph] = BR_VOLTAGE(SS, BR[WSAT - 1][ph]);
    } else if (BR[0][ph] != 0) {
      v[ph] = BR_VOLTAGE(SS, BR[0][ph]) - fr.I1[ph] * fr.R11;
    }
  }
  const f64 C1 = r[1], C2 = r[2];
  fr.v[0] = v[0] * C1 + (v[2] - v[1]) * C2;
  fr.v[1] = v[1] * C1 + (v[0] - v[2]) * C2;
  fr.v[2] = v[2] * C1 + (v[1] - v[0]) * C2;
  return fr;
}

// The frame of a HY or MG member: its saturated winding, kept in RTCI by
// the set-up, chooses the voltage and the curve factor.
StepFrame saturated_frame(const char* name, int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS,
                          int32 WTAP, f64 TAP, bool hy_part, const f64* r, const f64* s, const Layout& lay) {
  satcurve::block_fits(name, "RTCI", g_ptrs.NRTCI, g_stor.RTCI.size());
  const int32 WSAT = g_stor.RTCI(g_ptrs.NRTCI);
  return frame(name, TRFa, TRFb, TRFc, BR, SS, WTAP, TAP, WSAT, true, hy_part, r, s, lay);
}

// Step 10 of the common part: the currents into the winding branches, the
// magnetising currents i[] stored.
void distribute(const StepFrame& fr, const SatBranches& BR, int32 SS, int32 EN, const f64* i, f64* s,
                const Layout& lay) {
  if (EN == 0) {
    for (int32 ph = 0; ph < 3; ++ph) s[lay.cur + ph] = 0.0;
    return;
  }
  RtArray<f64>& CCBR = g_branch.CCBR;
  const int32 NW = fr.NW;
  if (fr.WSAT >= 1 && fr.WSAT <= 4) {
    for (int32 ph = 0; ph < 3; ++ph) {
      const int32 b = BR[fr.WSAT - 1][ph];
      if (b != 0) CCBR(b, SS) = i[ph];
    }
    for (int32 k = 0; k < 9; ++k) s[lay.y + k] = 0.0;
  } else {
    f64 y[3][4] = {};
    for (int32 ph = 0; ph < 3; ++ph) {
      if (!fr.part[ph]) continue;
      const f64 di = i[ph] - s[lay.cur + ph];
      if (NW == 2) {
        const f64 y1 = s[lay.y + 2 * ph], y2 = s[lay.y + 2 * ph + 1];
        const f64 A1 = fr.l[1] + fr.g[1], B1 = fr.l[1] - fr.g[1];
        const f64 A2 = fr.l[2] + fr.g[2], B2 = fr.l[2] - fr.g[2];
        const f64 sum = A1 + A2;
        y[ph][1] = ((B1 + A2) * y1 + di * A2 + 2.0 * fr.g[2] * y2) / sum;
        y[ph][2] = ((B2 + A1) * y2 + di * A1 + 2.0 * fr.g[1] * y1) / sum;
      } else if (NW == 3) {
        f64 A[4], B[4], yo[4];
        for (int32 k = 1; k <= 3; ++k) {
          A[k] = fr.l[k] + fr.g[k];
          B[k] = fr.l[k] - fr.g[k];
          yo[k] = s[lay.y + 3 * ph + k - 1];
        }
        const f64 D = A[1] * A[2] + A[1] * A[3] + A[2] * A[3];
        for (int32 k = 1; k <= 3; ++k) {
          const int32 m = k == 1 ? 2 : 1, n = k == 3 ? 2 : 3;
          y[ph][k] = (di * A[m] * A[n] + (B[k] * (A[m] + A[n]) + A[m] * A[n]) * yo[k] +
                      2.0 * (fr.g[m] * yo[m] * A[n] + fr.g[n] * yo[n] * A[m])) /
                     D;
        }
      } else {
        for (int32 k = 1; k <= 3; ++k) y[ph][k] = 0.25 * i[ph];
      }
      const f64 quarter = 0.25 * i[ph];
      const bool shared = NW == 2 || NW == 3;
      if (BR[0][ph] != 0) CCBR(BR[0][ph], SS) = shared ? y[ph][1] : quarter;
      // A branch of a winding the unit does not have was never deferred.
      for (int32 k = 2; k <= 4; ++k) {
        const int32 b = BR[k - 1][ph];
        if (b == 0 || (k > NW && k > 2)) continue;
        CCBR(b, SS) = fr.r[k] * (shared && k <= NW ? y[ph][k] : quarter);
      }
    }
    for (int32 k = 0; k < 9; ++k) s[lay.y + k] = 0.0;
    for (int32 ph = 0; ph < 3; ++ph) {
      if (NW == 2) {
        s[lay.y + 2 * ph] = y[ph][1];
        s[lay.y + 2 * ph + 1] = y[ph][2];
      } else if (NW == 3) {
        for (int32 k = 1; k <= 3; ++k) s[lay.y + 3 * ph + k - 1] = y[ph][k];
      }
    }
  }
  for (int32 ph = 0; ph < 3; ++ph) s[lay.cur + ph] = i[ph];
}

f64* state(const char* name, int32 slots) {
  satcurve::block_fits(name, "STOR", g_ptrs.NEXC + slots, g_nodes.STOR.size());
  return &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
}

// The magnetisation law of TSAT_MG: anhysteretic value and slope at He.
void anhysteretic(f64 He, f64 A, f64 B, f64 C, f64 e, f64 Ms, f64& Man, f64& dMan) {
  const f64 a = std::fabs(He);
  if (a <= 0.01) {
    Man = 0.0;
    dMan = A * Ms / C;
    return;
  }
  const f64 P = std::pow(a, e);
  const f64 den = B * a + C + P;
  Man = Ms * (A * a + P) / den;
  if (He < 0.0) Man = -Man;
  dMan = Ms * (A * C + C * e * P / a + (B - A) * (e - 1.0) * P) / (den * den);
}

}  // namespace

// ---------------------------------------------------------- the set-ups ---

void TSAT_MW_INIT(int32 NW, const SatBranches& BR, int32 SS, f64 S, f64 XAIR, f64 KNEE, f64 F, f64 T, f64 IMPCT,
                  f64 TSAT, f64 X12, f64 X13, f64 X23, f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4) {
  const char* name = "TSAT_MW_INIT";
  const f64 V[4] = {V1, V2, V3, V4}, X[6] = {X12, X13, X23, X14, X24, X34};
  EntryChecks c(name);
  common_checks(c, NW, true, S, F, V, X);
  c.end();
  check_branches(name, SS, BR);
  const f64 Im = LIMITER(1e-5, 0.99, 0.01 * IMPCT);
  const Curve cv = satcurve::form(name, S, V1, XAIR, KNEE, F, Im);
  f64* r = config(name, 24);
  const f64 w = kTwoPi * F;
  r[0] = satcurve::decay(T);
  fill_shared(r, NW, BR, S, w, V, X);
  satcurve::store_curve(r, XAIR, Im, cv, TSAT, w, S);
  mark_branches(name, NW, BR, SS);
  g_ptrs.NRTCF += 24;
}

void TSAT_HY_INIT(int32 NW, int32 WSAT, const SatBranches& BR, int32 SS, f64 S, f64 XAIR, f64 KNEE, f64 F,
                  f64 IMPCT, f64 X12, f64 X13, f64 X23, f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4,
                  f64 HYST, f64 RA, f64 RB, f64 RC) {
  const char* name = "TSAT_HY_INIT";
  const f64 V[4] = {V1, V2, V3, V4}, X[6] = {X12, X13, X23, X14, X24, X34};
  EntryChecks c(name);
  common_checks(c, NW, WSAT == 0, S, F, V, X);
  c.check(WSAT < 0 || WSAT > NW, "Saturated winding should be 0 (star point) or one of the windings");
  c.end();
  check_branches(name, SS, BR);
  const f64 Vs = WSAT >= 2 && WSAT <= 4 ? V[WSAT - 1] : V1;
  const f64 Im = LIMITER(1e-5, 0.99, 0.01 * IMPCT);
  const Curve cv = satcurve::form(name, S, Vs, XAIR, KNEE, F, Im);
  const f64 L = cv.L, rho = cv.rho, K = cv.K;
  const f64 h = HYST * 0.005 * cv.Ipk;
  const f64 Kp = K - 2.0 * h * L, d = 2.0 * h * L;
  const f64 E = (4.0 * L * (rho / K - 2.0 * h - std::sqrt(rho / L) + 0.5 * d / L) + Kp) * Kp + d * d;
  // The descending branch's root needs E >= 0: a loop too wide for the
  // curve has none.
  if (!(E >= 0.0)) satcurve::refuse(name, "Hysteresis loop too wide for the saturation curve: reduce HYST.");
  const f64 sE = std::sqrt(E);
  const f64 rp = std::fmin(((sE + Kp) * (sE + Kp) - d * d) * 0.25 / L, ((Kp - sE) * (Kp - sE) - d * d) * 0.25 / L);
  f64* r = config(name, 40);
  const f64 w = kTwoPi * F;
  fill_shared(r, NW, BR, S, w, V, X);
  r[3] = std::fmax(0.002, std::fabs(XAIR));
  r[4] = Im;
  r[5] = cv.kf;
  r[7] = w;
  r[8] = S;
  r[9] = 4.0 * L * rho;
  r[10] = cv.c3;
  r[11] = K;
  r[12] = cv.spv;
  r[25] = 4.0 * L * rp;
  r[26] = Kp;
  r[27] = L;
  r[28] = rho;
  r[29] = rp;
  r[30] = h;
  r[31] = RA * cv.lr;
  r[32] = RB * cv.lr;
  r[33] = RC * cv.lr;
  store_saturated_winding(name, NW, WSAT, BR, SS, 40);
}

void TSAT_MG_INIT(int32 NW, int32 WSAT, const SatBranches& BR, int32 SS, f64 S, f64 F, f64 X12, f64 X13, f64 X23,
                  f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4, f64 RA, f64 RB, f64 RC, f64 cr, f64 k,
                  f64 A, f64 B, f64 C, f64 e, f64 alpha, f64 beta, f64 Ms, f64 Bs, f64 L0) {
  const char* name = "TSAT_MG_INIT";
  const f64 V[4] = {V1, V2, V3, V4}, X[6] = {X12, X13, X23, X14, X24, X34};
  EntryChecks c(name);
  common_checks(c, NW, WSAT == 0, S, F, V, X);
  c.check(WSAT < 0 || WSAT > NW, "Saturated winding should be 0 (star point) or one of the windings");
  c.check(!(cr >= 0.0 && cr < 1.0), "Reversible magnetisation part should be at least 0 and below 1");
  c.check(!(k > 0.0), "Pinning coefficient should be above 0");
  c.check(!(C > 0.0), "Anhysteretic constant C should be above 0");
  c.check(!(alpha > 0.0), "Coupling coefficient alpha should be above 0");
  c.check(!(Ms > 0.0), "Saturation magnetisation should be above 0");
  c.check(!(Bs > 0.0), "Flux density at rated flux should be above 0");
  c.check(!(L0 > 0.0), "Air-core inductance should be above 0");
  c.end();
  check_branches(name, SS, BR);
  const f64 Vs = WSAT >= 2 && WSAT <= 4 ? V[WSAT - 1] : V1;
  const f64 w = kTwoPi * F;
  const f64 lr = kSqrt2 * Vs / w;
  f64* r = config(name, 30);
  fill_shared(r, NW, BR, S, w, V, X);
  r[3] = RA * lr;
  r[4] = RB * lr;
  r[5] = RC * lr;
  r[6] = cr;
  r[7] = k;
  r[8] = A;
  r[9] = B;
  r[10] = C;
  r[11] = e;
  r[12] = alpha;
  r[13] = beta;
  r[14] = Ms;
  r[24] = Bs;
  r[25] = w;
  r[26] = Vs;
  r[27] = L0;
  store_saturated_winding(name, NW, WSAT, BR, SS, 30);
}

// ------------------------------------------------------------- the steps ---

void TSAT_MW_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN) {
  const char* name = "TSAT_MW_FLUX";
  const Layout lay{17, 20};
  const f64* r = config(name, 24);
  f64* s = state(name, 28);
  const StepFrame fr = frame(name, TRFa, TRFb, TRFc, BR, SS, WTAP, TAP, 0, false, false, r, s, lay);
  if (g_run.ReadDataPass || std::fabs(fr.f - s[10]) >= 0.001) satcurve::rescale(r, fr.f, s);
  const f64 D = r[0], h = 0.5 * g_run.DELT;
  const bool released = r[6] < g_run.TIME;
  f64 i[3] = {0, 0, 0};
  for (int32 ph = 0; ph < 3; ++ph) {
    if (!fr.part[ph]) continue;
    f64& flux = s[11 + 2 * ph];
    f64& prev = s[12 + 2 * ph];
    const f64 e = fr.v[ph] - D * flux;
    const f64 lam = h * (e + prev) + flux;
    prev = e;
    const f64 u = lam - fr.l[1] * fr.I1[ph];
    i[ph] = satcurve::current(u, s[2], s[3], s[4], s[5]);
    if (i[ph] < s[9] || released) flux = lam;
  }
  distribute(fr, BR, SS, EN, i, s, lay);
  g_ptrs.NEXC += 28;
  g_ptrs.NRTCF += 24;
}

void TSAT_HY_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN) {
  const char* name = "TSAT_HY_FLUX";
  const Layout lay{17, 20};
  const f64* r = config(name, 40);
  f64* s = state(name, 60);
  const bool first = g_run.ReadDataPass;
  const StepFrame fr = saturated_frame(name, TRFa, TRFb, TRFc, BR, SS, WTAP, TAP, true, r, s, lay);
  const f64 f = fr.f;
  if (first || std::fabs(f - s[10]) >= 0.001) {
    const f64 c2 = r[9], c3 = r[10], K = r[11], c2p = r[25], Kp = r[26], L = r[27], hh = r[30];
    s[2] = c2 * f * f;
    s[3] = c3 / (f * f);
    s[4] = (std::sqrt((K * f) * (K * f) + c2 * f * f) - K * f) * c3 / (f * f) - hh / f;
    s[5] = K * f;
    s[6] = r[12] / (f * f * f);
    s[10] = f;
    s[30] = c2p * f * f;
    s[31] = Kp * f;
    s[32] = (std::sqrt((Kp * f) * (Kp * f) + c2p * f * f) - Kp * f) * c3 / (f * f) + hh / f;
    s[33] = L * f * f;
    s[34] = r[28];
    s[35] = r[29];
    s[36] = hh / f;
  }
  const f64 c2f = s[2], c3f = s[3], c4u = s[4], Kf = s[5], c2pf = s[30], Kpf = s[31], c4d = s[32], Lf = s[33];
  const f64 rho = s[34], rhop = s[35], hf = s[36];
  const f64 h = 0.5 * g_run.DELT;
  const bool at_winding = fr.WSAT >= 1;
  auto up = [&](f64 x) { return (x + std::sqrt(x * x + c2f)) * c3f - c4u; };
  auto down = [&](f64 x) { return (x + std::sqrt(x * x + c2pf)) * c3f - c4d; };
  f64 i[3] = {0, 0, 0};
  for (int32 ph = 0; ph < 3; ++ph) {
    if (!fr.part[ph]) continue;
    f64& flux = s[11 + 2 * ph];
    f64& prev = s[12 + 2 * ph];
    f64& u_prev = s[38 + ph];
    f64& dir_slot = s[41 + ph];
    f64& m = s[44 + ph];
    f64& q = s[47 + ph];
    // 1., 2. Flux linkage from the residual value, no decay, no hold.
    if (first) flux = f * r[31 + ph];
    const f64 lam = h * (fr.v[ph] + prev) + flux;
    flux = lam;
    prev = fr.v[ph];
    const f64 u = at_winding ? lam : lam - fr.l[1] * fr.I1[ph];
    // 3. Direction.
    const f64 stored = dir_slot;
    const int32 old_dir = static_cast<int32>(stored < 0.0 ? stored - 0.5 : stored + 0.5);
    int32 dir;
    if (first)
      dir = 0;
    else if (u - u_prev > 1e-6)
      dir = 1;
    else if (u - u_prev < -1e-6)
      dir = 2;
    else
      dir = old_dir;
    const f64 ur = u_prev;
    u_prev = u;
    const f64 ip = s[lay.cur + ph];
    // 4. A reversal forms the minor-loop line through the reversal point.
    if (dir != old_dir) {
      if (dir == 1) {
        const f64 ls = ip > hf ? (Kf - rho / (ip + c4u)) + (ip + c4u) * Lf
                               : -((Kpf - rhop / (c4d - ip)) + (c4d - ip) * Lf);
        m = (ls - ur) / (Kf - ur);
        q = -Kf * m;
      } else if (dir == 2) {
        const f64 ls = ip < -hf ? -((Kf - rho / (c4u - ip)) + (c4u - ip) * Lf)
                                : (Kpf - rhop / (c4d + ip)) + (c4d + ip) * Lf;
        m = (ls - ur) / (ur + Kf);
        q = Kf * m;
      }
      dir_slot = static_cast<f64>(dir);
    }
    // 5. The current.
    if (first) {
      i[ph] = 0.0;
    } else if (u >= Kf) {
      i[ph] = up(u - Kf);
    } else if (u <= -Kf) {
      i[ph] = -up(-(u + Kf));
    } else {
      const f64 wv = u * m + q;
      if (dir == 1)
        i[ph] = ip > hf ? up((u - Kf) - wv) : -down(-(u - wv) - Kpf);
      else if (dir == 2)
        i[ph] = ip <= -hf ? -up(-(u + wv) - Kf) : down((u - Kpf) + wv);
      else
        i[ph] = ip;
    }
  }
  distribute(fr, BR, SS, EN, i, s, lay);
  g_ptrs.NEXC += 60;
  g_ptrs.NRTCF += 40;
  g_ptrs.NRTCI += 1;
}

void TSAT_MG_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN) {
  const char* name = "TSAT_MG_FLUX";
  const Layout lay{19, 22};
  const f64* r = config(name, 30);
  f64* s = state(name, 40);
  const bool first = g_run.ReadDataPass;
  const StepFrame fr = saturated_frame(name, TRFa, TRFb, TRFc, BR, SS, WTAP, TAP, false, r, s, lay);
  const f64 f = fr.f;
  const f64 A = r[8], B = r[9], C = r[10], e = r[11], Ms = r[14], alpha = r[12], k = r[7], beta = r[13],
            cr = r[6];
  const f64 kappa = r[24] * 0.001 * r[25] / (r[26] * f * kSqrt2);
  const f64 to_current = kMu0 / (f * f * r[27] * kappa) * 0.001;
  const f64 h = 0.5 * g_run.DELT;
  const bool at_winding = fr.WSAT >= 1;
  f64 i[3] = {0, 0, 0};
  for (int32 ph = 0; ph < 3; ++ph) {
    if (!fr.part[ph]) continue;
    f64* blk = s + 6 * ph;  // blk[1] lambda, [2] v_prev, [3] b, [4] H, [5] M, [6] chi
    f64& delta = s[31 + ph];
    // 1. Start from the initial flux linkage.
    if (first) {
      blk[1] = f * r[3 + ph];
      blk[3] = kappa * 1000.0 * blk[1];
      blk[5] = blk[3] / kMu0;
      delta = 1.0;
    }
    // 2. Flux linkage and flux density.
    blk[1] = h * (fr.v[ph] + blk[2]) + blk[1];
    blk[2] = fr.v[ph];
    const f64 u = at_winding ? blk[1] : blk[1] - fr.l[1] * fr.I1[ph];
    s[34 + ph] = u;
    const f64 b_new = kappa * 1000.0 * u;
    const f64 b_old = blk[3];
    const f64 D = (b_new - b_old) / kMu0;
    blk[3] = b_new;
    // 3. Direction.
    const f64 old_delta = delta;
    f64 dl = old_delta;
    if (b_new - b_old > 1e-6)
      dl = 1.0;
    else if (b_new - b_old < -1e-6)
      dl = -1.0;
    const f64 H = blk[4], M = blk[5];
    f64& chi_prev = blk[6];
    // 4. Loss coefficient and threshold.
    const f64 kd = M * dl > 0.0 ? k * (1.0 - beta * (M / Ms) * (M / Ms)) : k;
    const f64 T0 = (1.0 - cr) * kd / (alpha * kMu0);
    // 5. Split of the step into field and magnetisation, at most 25 passes.
    f64 lo = 0.0, hi = 1.0, theta = 0.5, chi = chi_prev;
    bool have_chi = false;
    for (int32 pass = 1; pass <= 25; ++pass) {
      theta = 0.5 * (lo + hi);
      const f64 Mt = M + (1.0 - theta) * D;
      const f64 He = H + theta * D + alpha * Mt;
      f64 Man, dMan;
      anhysteretic(He, A, B, C, e, Ms, Man, dMan);
      if ((Man - Mt) * dl >= T0) {
        const f64 sigma = 1.0 + dMan - alpha * dMan;
        if (sigma < 0.0)
          lo = theta;
        else if (sigma > 0.0)
          hi = theta;
        have_chi = false;
        continue;
      }
      const bool lagging = (Mt - Man) * dl > 0.0;
      const f64 nu = (Man - Mt) / (dl * kd / kMu0 - (Man - Mt) * alpha / (1.0 - cr));
      chi = cr * dMan + (lagging ? 0.0 : nu);
      chi = chi / (1.0 - alpha * cr * dMan);
      if (lagging && ((old_delta < 0.0) != (dl < 0.0))) chi_prev = chi;
      have_chi = true;
      const f64 tn = std::fabs(D) > 1e-20 ? theta - ((theta * D * 0.5 * (chi + chi_prev) + M) - Mt) / D : theta;
      if (std::fabs(tn - theta) <= 1e-6) break;
      if (tn < theta)
        hi = theta;
      else if (tn > theta)
        lo = theta;
    }
    if (!have_chi) {
      // The passes ran out above the threshold: the slope of the last split.
      const f64 Mt = M + (1.0 - theta) * D;
      f64 Man, dMan;
      anhysteretic(H + theta * D + alpha * Mt, A, B, C, e, Ms, Man, dMan);
      chi = cr * dMan / (1.0 - alpha * cr * dMan);
    }
    // 6. The new state and the current.
    chi_prev = chi;
    blk[4] = H + theta * D;
    blk[5] = M + (1.0 - theta) * D;
    delta = dl;
    i[ph] = to_current * blk[4];
  }
  distribute(fr, BR, SS, EN, i, s, lay);
  g_ptrs.NEXC += 40;
  g_ptrs.NRTCF += 30;
  g_ptrs.NRTCI += 1;
}

}  // namespace korva
