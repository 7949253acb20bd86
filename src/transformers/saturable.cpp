// The saturable transformer model of a three-phase bank: one-call forms
// (TSAT21 on node pairs, TSAT21_BR on branches) and the two-call form
// (TSAT21_INIT at time zero, TSAT21_FLUX every step).
//
// State block, STOR(NEXC + k), 21 slots: 2 c2, 3 c3, 4 c4, 5 K, 6 S Ipk / V^2,
// 7 DELT / 2, 8 D, 9 Ih, 10 the V (or VF) of the curve, 11/13/15 flux linkage
// of phases a/b/c, 12/14/16 their effective voltage of the last step,
// 17/18/19 their magnetising currents, 20 C1, 21 C2. Slot 1 is reserved.
// Configuration block of the two-call form, RTCF(NRTCF + j), 15 slots:
// 0 D, 1 C1, 2 C2, 3 max(0.002, |XAIR|), 4 Im, 5 kf, 6 TSAT, 7 w, 8 S, 9 c2,
// 10 c3, 11 K, 12 S Ipk / V^2, 13 c4, 14 Ih, all at VF = 1.
#include "transformers/saturable.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/branch_measures.hpp"
#include "controls/linear_blocks.hpp"
#include "input/component_checks.hpp"
#include "machines/rc_companion.hpp"
#include "network/net_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/saturable_detail.hpp"

namespace korva {

namespace satcurve {

[[noreturn]] void refuse(const char* name, std::string_view text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 0);
}

// Reports each bad rating before ending the run, so that one run shows them all. The negated
// comparisons also catch NaN. Later divisions by S, V and F rely on this check.
void check_rating(const char* name, f64 S, f64 V, f64 F) {
  bool bad = false;
  auto fail = [&](std::string_view text) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    bad = true;
  };
  if (!(S > 0.0)) fail("Unrealistic Transformer MVA Rating.");
  if (!(V > 0.0)) fail("Unrealistic Transformer Voltage Rating.");
  if (!(F > 0.0)) fail("Unrealistic Transformer Frequency.");
  if (bad) ABNORMAL_END(name, 0);
}

// Turns the ratings into the coefficients of the flux-current curve: L is the slope of the
// saturated part, K the knee flux, and rho sets how sharply the curve bends. KNEE and XAIR enter
// by magnitude; their signs act elsewhere, in the choice of flux holding and of zero-sequence
// removal.
Curve form(const char* name, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 Im) {
  check_rating(name, S, V, F);
  Curve c;
  const f64 w = kTwoPi * F;
  // The floor of 0.002 keeps L above zero, since c3 and rho divide by it or by a multiple of it.
  c.L = std::fmax(0.002, std::fabs(XAIR)) * V * V / (S * w);
  c.Ipk = kSqrt2 * S * Im / V;
  c.lr = kSqrt2 * V / w;
  // A knee below 1.01 in magnitude is replaced: -1.2 gives 1.2, but 1.0 gives 1.25.
  c.kf = std::fabs(KNEE) >= 1.01 ? std::fabs(KNEE) : 1.25;
  c.K = c.kf * c.lr;
  const f64 a = c.L / (c.K * c.K);
  const f64 b = (c.L * c.Ipk - c.lr) / c.K;
  // The smaller root of a rho^2 + b rho + Ipk (L Ipk - lr + K) = 0. A negative discriminant makes
  // rho NaN, which passes into c2 and is refused below.
  c.rho = -0.5 * (b + std::sqrt(b * b - 4.0 * c.Ipk * (c.L * c.Ipk - c.lr + c.K) * a)) / a;
  c.c2 = 4.0 * c.L * c.rho;
  c.c3 = 0.5 / c.L;
  c.c4 = c.c3 * (std::sqrt(c.c2 + c.K * c.K) - c.K);
  c.spv = S * c.Ipk / (V * V);
  // The current from which the one-call and two-call forms may hold the flux linkage.
  c.Ih = 1.2 * c.Ipk;
  // A curve whose quadratic has no real root (a large air-core reactance
  // with a large magnetising current) cannot pass near the rated point.
  if (!(c.c2 >= 0.0) || !std::isfinite(c.c2) || !std::isfinite(c.c4))
    refuse(name, "Saturation curve cannot be formed from XAIR and IM.");
  return c;
}

// last is the highest index the block will use. Testing it for at least 1 first keeps a negative
// value from turning into a huge unsigned one.
void block_fits(const char* name, const char* array, int32 last, std::size_t size) {
  if (last >= 1 && static_cast<std::size_t>(last) <= size) return;
  std::string text = "The ";
  text += array;
  text += " array is too small for this component: dimension it larger.";
  refuse(name, text);
}

// Gives the branch no conductance of its own, so that it acts through the current TSAT21_FLUX puts
// in CCBR. The subsystem is told that its branch kinds may have changed, and a harmonic row
// records the branch.
void defer_branch(const char* name, int32 b, int32 SS) {
  g_branch.GEQ(b, SS) = 0.0;
  g_branch.DEFRDBR(b, SS) = kTrue;
  branch_kinds_may_change(SS);
  HarmonicRow& row = HARM_APPEND(name, 9);
  row.HarmIndex[0] = b;
  row.HarmSubsystem = SS;
}

// The rate at which flux linkage decays, from the time constant T. T = 1 gives 0.5, and above 5
// the rate stays at 0.1. From 0 up to 0.01 there is no decay. A negative T is taken by magnitude
// without these limits: -10 gives 0.05 and -0.001 gives 500.
f64 decay(f64 T) {
  if (T > 5.0) return 0.1;
  if (T < -1e-8) return 0.5 / (-T);
  if (T < 0.01) return 0.0;
  return 0.5 / T;
}

}  // namespace satcurve

namespace {

using satcurve::Curve;
using satcurve::kSqrt2;
using satcurve::kTwoPi;
using textio::FreeLine;

// Used for the mean of three phases when the zero sequence is removed.
constexpr f64 kThird = 0.333333333333333;
constexpr f64 kRotation = 0.577350269189626;

// Node 0 is ground and has no entry to read.
f64 node_voltage(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

// The one-call forms once their phases are known: pa, pb the node pairs,
// on whether each phase is present.
struct Phases {
  int32 a[3]{}, b[3]{};
  bool on[3]{};
  int32 count() const { return (on[0] ? 1 : 0) + (on[1] ? 1 : 0) + (on[2] ? 1 : 0); }
};

// Either end may be ground but not both, and neither may exceed the subsystem's node count. A pair
// that fails counts as an absent phase, not as an error.
bool node_pair_present(int32 na, int32 nb, int32 ss) {
  const int32 nn = g_nodes.BusCount(ss);
  return na >= 0 && nb >= 0 && !(na == 0 && nb == 0) && na <= nn && nb <= nn;
}

// Steps 3 to 10 of the one-call forms on the state block at s (s[k] =
// STOR(NEXC + k)); the first-step work is done by the caller.
void one_call_step(const char* name, const Phases& ph, int32 SS, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 IM,
                   int32 EN, f64* s) {
  // Integrates the phase voltages to flux linkages, reads the magnetising currents from the curve
  // and injects them at the nodes. Slots 7, 8, 20 and 21 must have been set by the first-step
  // routines.
  const bool first = g_run.ReadDataPass;
  // V alone is compared, so a change of S, XAIR, KNEE, F or IM takes effect when V next moves by
  // 1e-6 or more.
  if (first || std::fabs(V - s[10]) >= 1e-6) {
    const f64 Im = IM > 0.99 ? 0.99 : std::fmax(1e-5, IM);
    const Curve c = satcurve::form(name, S, V, XAIR, KNEE, F, Im);
    s[2] = c.c2;
    s[3] = c.c3;
    s[4] = c.c4;
    s[5] = c.K;
    s[6] = c.spv;
    s[9] = c.Ih;
    s[10] = V;
  }
  // A zero knee switches the model off: no flux is integrated and no current injected. The caller
  // still moves NEXC past the block.
  if (std::fabs(KNEE) < 1e-6) return;
  f64 v[3];
  for (int32 p = 0; p < 3; ++p) v[p] = ph.on[p] ? node_voltage(ph.a[p], SS) - node_voltage(ph.b[p], SS) : 0.0;
  const bool all = ph.count() == 3;
  const f64 C1 = all ? s[20] : 1.0, C2 = all ? s[21] : 0.0;
  // Turns the voltages ahead by one time step. In a balanced set the difference of the other two
  // phases is sqrt(3) times the phase voltage, a quarter cycle away, so a small part of it shifts
  // the angle. All three results come from the unshifted v.
  f64 r[3] = {v[0] * C1 + (v[2] - v[1]) * C2, v[1] * C1 + (v[0] - v[2]) * C2, v[2] * C1 + (v[1] - v[0]) * C2};
  // Without an air-core reactance a full bank carries no zero sequence: the mean is taken out of
  // the voltages here and out of the currents after the loop.
  const bool zero_seq = XAIR <= 1e-6 && all;
  if (zero_seq) {
    const f64 m = (r[0] + r[1] + r[2]) * kThird;
    for (f64& x : r) x -= m;
  }
  const f64 D = s[8], h = s[7];
  for (int32 p = 0; p < 3; ++p) {
    f64& flux = s[11 + 2 * p];
    f64& prev = s[12 + 2 * p];
    f64& cur = s[17 + p];
    if (!ph.on[p]) {
      cur = 0.0;
      continue;
    }
    // Trapezoidal step with the decay taken from the old flux. For a voltage of 100, D = 0.1, flux
    // 1, prev 100 and h = 25e-6: e = 99.9 and lam = 199.9 * 25e-6 + 1 = 1.0049975.
    const f64 e = r[p] - D * flux;
    const f64 lam = (e + prev) * h + flux;
    prev = e;
    const f64 i = satcurve::current(lam, s[2], s[3], s[4], s[5]);
    // With a negative KNEE the flux is not advanced once the current reaches Ih, while prev and
    // the current still follow the step.
    if (i < s[9] || KNEE >= 0.0) flux = lam;
    cur = i;
  }
  if (zero_seq) {
    const f64 m = (s[17] + s[18] + s[19]) * kThird;
    for (int32 p = 0; p < 3; ++p) s[17 + p] -= m;
  }
  // The test stands after the integration, so a disabled model keeps its flux up to date and
  // resumes from it when enabled.
  if (EN == 0) {
    s[17] = s[18] = s[19] = 0.0;
    return;
  }
  RtArray<f64>& NI = g_nodes.NortonI;
  mark_norton_rows(SS);
  for (int32 p = 0; p < 3; ++p) {
    if (!ph.on[p]) continue;
    // The magnetising current leaves the network at node a and returns at node b. It is added to
    // NortonI because other components inject at the same nodes.
    if (ph.b[p] != 0) NI(ph.b[p], SS) += s[17 + p];
    if (ph.a[p] != 0) NI(ph.a[p], SS) -= s[17 + p];
  }
}

// First-step work common to the one-call forms.
void one_call_first(const char* name, const Phases& ph, int32 SS, f64 F, f64 T, f64* s) {
  if (ph.count() == 0) {
    OUTMSG(403, SS, SS, SS, T, T, name);
    ABNORMAL_END(name, 0);  // not reached: the numbered message ends the run
  }
  // Half the step and the decay rate are fixed here at the first step; later changes of T have no
  // effect on the one-call forms.
  s[7] = 0.5 * g_run.DELT;
  s[8] = satcurve::decay(T);
}

void one_call_rotation(const Phases& ph, int32 SS, f64 F, f64* s) {
  // At 50 Hz and 50 us x is 0.0157, giving C1 = 0.99975 and C2 = 0.00907. Without all three phases
  // x is 0 and the voltages pass unturned.
  const f64 x = ph.count() == 3 ? kTwoPi * F * g_run.DELT : 0.0;
  s[20] = 1.0 - x * x;
  s[21] = kRotation * x;
  for (int32 p = 0; p < 3; ++p) {
    if (!ph.on[p]) continue;
    // Marks the nodes that one_call_step will inject into; ground has no row.
    if (ph.a[p] != 0) g_nodes.NortonFlag(ph.a[p], SS) = kTrue;
    if (ph.b[p] != 0) g_nodes.NortonFlag(ph.b[p], SS) = kTrue;
  }
}

f64* state_block(const char* name) {
  satcurve::block_fits(name, "STOR", g_ptrs.NEXC + 21, g_nodes.STOR.size());
  // Shifted by one so that s[k] is STOR(NEXC + k), matching the slot numbers of the header; s[1]
  // is the first element of the block.
  return &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
}

// Here the offsets start at 0, so r[j] is RTCF(NRTCF + j) and the last element used is NRTCF + 14.
f64* config_block(const char* name) {
  satcurve::block_fits(name, "RTCF", g_ptrs.NRTCF + 14, g_stor.RTCF.size());
  return &g_stor.RTCF(g_ptrs.NRTCF);
}

}  // namespace

// The state is found by position: each call takes the 21 slots at NEXC and moves it on, so the
// calls must come in the same order every step. NLL draws a printed warning and enters no
// calculation.
void TSAT21(int32 N1A, int32 N1B, int32 N2A, int32 N2B, int32 N3A, int32 N3B, int32 SS, f64 S, f64 V, f64 XAIR,
            f64 KNEE, f64 F, f64 T, f64 IM, f64 NLL, int32 EN) {
  const char* name = "TSAT21";
  const bool first = g_run.ReadDataPass;
  if (first) CHKSUBSYS(name, SS);
  Phases ph;
  const int32 na[3] = {N1A, N2A, N3A}, nb[3] = {N1B, N2B, N3B};
  for (int32 p = 0; p < 3; ++p) {
    ph.a[p] = na[p];
    ph.b[p] = nb[p];
    ph.on[p] = node_pair_present(na[p], nb[p], SS);
  }
  f64* s = state_block(name);
  if (first) {
    one_call_first(name, ph, SS, F, T, s);
    if (NLL > 1e-10) {
      for (const char* line :
           {"Warning - The No Load Losses specified in the", "TSAT21 argument list are non-zero!",
            "This feature has been disabled in TSAT21 because", "the losses should be placed across each winding,",
            "not to ground.  Update your HALDO component to", "make the NLL argument 0.0 and then put",
            "resistors across each winding."})
        FreeLine().text(line).write();
    }
    one_call_rotation(ph, SS, F, s);
  }
  one_call_step(name, ph, SS, S, V, XAIR, KNEE, F, IM, EN, s);
  g_ptrs.NEXC += 21;
}

void TSAT21_BR(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 T, f64 IM,
               int32 EN) {
  const char* name = "TSAT21_BR";
  const bool first = g_run.ReadDataPass;
  // BR2 = 0 means a single-phase unit, and BR3 then brings no phase into the model.
  const int32 br[3] = {BR1, BR2 != 0 ? BR2 : 0, BR2 != 0 ? BR3 : 0};
  if (first) {
    CHKSUBSYS(name, SS);
    for (int32 b : {BR1, BR2, BR3})
      if (b != 0) CHKZEROBR(name, b, SS);
  }
  Phases ph;
  for (int32 p = 0; p < 3; ++p) {
    if (br[p] == 0) continue;
    ph.a[p] = g_branch.IEF(br[p], SS);
    ph.b[p] = g_branch.IET(br[p], SS);
    ph.on[p] = node_pair_present(ph.a[p], ph.b[p], SS);
  }
  f64* s = state_block(name);
  if (first) {
    one_call_first(name, ph, SS, F, T, s);
    one_call_rotation(ph, SS, F, s);
    // The ratings are checked before R and C divide by them.
    satcurve::check_rating(name, S, V, F);
    // The capacitor's companion resistance is R / 10.
    const f64 R = 50.0 * V * V / S;
    const f64 C = g_run.DELT * 5000000.0 / R;
    for (int32 b : {BR1, BR2, BR3})
      if (b > 0) RC_COMPANION(SS, b, R, C);
  }
  one_call_step(name, ph, SS, S, V, XAIR, KNEE, F, IM, EN, s);
  g_ptrs.NEXC += 21;
}

// Forms the curve for VF = 1 and leaves it in 15 slots of RTCF, from which TSAT21_FLUX scales it.
// Each of these calls needs its TSAT21_FLUX in the same order, since both find the block through
// NRTCF.
void TSAT21_INIT(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 T,
                 f64 IMPCT, f64 TSAT) {
  const char* name = "TSAT21_INIT";
  const int32 br[3] = {BR1, BR2, BR3};
  CHKSUBSYS(name, SS);
  for (int32 b : br)
    if (b != 0) CHKZEROBR(name, b, SS);
  // IMPCT is in percent: 1 gives 0.01, and 0 is raised to 1e-5.
  const f64 Im = LIMITER(1e-5, 0.99, 0.01 * IMPCT);
  const Curve c = satcurve::form(name, S, V, XAIR, KNEE, F, Im);
  f64* r = config_block(name);
  const bool all = BR1 != 0 && BR2 != 0 && BR3 != 0;
  const f64 w = kTwoPi * F;
  const f64 x = all ? w * g_run.DELT : 0.0;
  r[0] = satcurve::decay(T);
  r[1] = 1.0 - x * x;
  r[2] = kRotation * x;
  for (int32 b : br)
    if (b != 0) satcurve::defer_branch(name, b, SS);
  satcurve::store_curve(r, XAIR, Im, c, TSAT, w, S);
  g_ptrs.NRTCF += 15;
}

void TSAT21_FLUX(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 VF, int32 EN) {
  const char* name = "TSAT21_FLUX";
  const int32 br[3] = {BR1, BR2, BR3};
  const bool first = g_run.ReadDataPass;
  if (first) {
    CHKSUBSYS(name, SS);
    for (int32 b : br)
      if (b != 0) CHKZEROBR(name, b, SS);
  }
  const f64* r = config_block(name);
  f64* s = state_block(name);
  // VF is floored at 0.001 to keep the scaled curve from collapsing. The curve is rescaled at the
  // first step and whenever VF has moved by 0.001 or more from the value in slot 10.
  const f64 sv = std::fmax(0.001, VF);
  if (first || std::fabs(sv - s[10]) >= 0.001) satcurve::rescale(r, sv, s);
  f64 v[3];
  for (int32 p = 0; p < 3; ++p) v[p] = br[p] != 0 ? BR_VOLTAGE(SS, br[p]) : 0.0;
  const f64 C1 = r[1], C2 = r[2];
  const f64 e3[3] = {v[0] * C1 + (v[2] - v[1]) * C2, v[1] * C1 + (v[0] - v[2]) * C2,
                     v[2] * C1 + (v[1] - v[0]) * C2};
  const f64 D = r[0], h = 0.5 * g_run.DELT;
  // Until TSAT has passed, flux is held in a phase whose current reaches Ih; afterwards it follows
  // the integration freely.
  const bool released = r[6] < g_run.TIME;
  for (int32 p = 0; p < 3; ++p) {
    f64& flux = s[11 + 2 * p];
    f64& prev = s[12 + 2 * p];
    f64& cur = s[17 + p];
    if (br[p] == 0) {
      cur = 0.0;
      continue;
    }
    const f64 e = e3[p] - D * flux;
    const f64 lam = (e + prev) * h + flux;
    prev = e;
    const f64 i = satcurve::current(lam, s[2], s[3], s[4], s[5]);
    if (i < s[9] || released) flux = lam;
    cur = i;
  }
  if (EN == 0) {
    s[17] = s[18] = s[19] = 0.0;
  } else {
    // The current is assigned, not added, since it belongs to the branch itself and not to a node
    // shared with others.
    for (int32 p = 0; p < 3; ++p)
      if (br[p] != 0) g_branch.CCBR(br[p], SS) = s[17 + p];
  }
  // Both pointers move whatever EN is; otherwise the next component would read this one's blocks.
  g_ptrs.NEXC += 21;
  g_ptrs.NRTCF += 15;
}

}  // namespace korva
