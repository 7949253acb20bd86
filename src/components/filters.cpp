/*
 * Sizes harmonic filters from their ratings and steps a high-pass element, C in series with R ||
 * L, as a conductance plus a history current. HIGHPASSFILT stores the constants that HPFILT_STEP
 * later reads by offset and turns into a branch history. HPFILT_NODE and HPFILT_BR instead compute
 * their constants in the read-data pass, keep them in their own slots and inject the history at
 * the nodes through the shared hp_recursion.
 */
#include "components/filters.hpp"

#include <cmath>
#include <cstdlib>

#include "input/component_checks.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr f64 kTwoPi = 6.283185307179586;

void error_line(const char* text) { COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text); }

// The negated comparisons also reject NaN. Qvar is tested by magnitude, so either sign passes.
bool series_checks_fail(f64 Qf, f64 f0, f64 ft, f64 Qvar, f64 V, f64 ft_min) {
  return !(Qf >= 1e-5) || !(std::fabs(Qvar) >= 1e-4) || !(V >= 0.01) || !(f0 >= 0.01) || !(ft >= ft_min);
}

// With kV and MVAr the powers of ten leave C in microfarads. For 10 MVAr, 10 kV, f0 = 50 and ft =
// 250, C is about 318.3 and L about 1.273 mH, a reactance of 2 ohm at ft.
void tuned_lc(f64 f0, f64 ft, f64 Qvar, f64 V, f64& L, f64& C, f64& wt) {
  const f64 w0 = kTwoPi * f0;
  C = std::fabs(Qvar) * 1000000.0 / (w0 * V * V);
  wt = kTwoPi * ft;
  L = 1.0 / (wt * wt * C * 1e-6);
}

// Companion values of the element R || L in series with C (farads).
struct HpValues {
  f64 G, RC, invRC, dG, RCG, RpG;
};
// RL and RC are the trapezoidal resistances of L and C, so the results hold only for the DELT in
// force here. With RL = 40, R = 10 and RC = 5, Rp is 8, G is 1/13, dG is 0.075, and RCG and RpG
// are 5/13 and 8/13; these two weights sum to 1.
HpValues hp_values(f64 R, f64 L, f64 Cf) {
  const f64 DELT = g_run.DELT;
  const f64 RL = 2.0 * L / DELT, RC = DELT / (2.0 * Cf), Rp = R * RL / (R + RL);
  const f64 G = 1.0 / (RC + Rp);
  return HpValues{G, RC, 1.0 / RC, 1.0 / R - 1.0 / RL, RC * G, Rp * G};
}

// The element's data checks (the texts of the time-zero routine).
void hp_check_rlc(f64 R, f64 L, f64 C, const char* name) {
  // Faults are collected first, so one run reports all bad values before it ends.
  bool bad = false;
  if (R <= 1e-20) error_line("Resistance cannot be zero."), bad = true;
  if (L <= 1e-20) error_line("Inductance cannot be zero."), bad = true;
  if (C <= 1e-20) error_line("Capacitance cannot be zero."), bad = true;
  if (bad) ABNORMAL_END(name, 0);
}
// Unlike the series filters, a negative Qvar is rejected here.
void hp_check_tuning(f64 Qf, f64 f0, f64 fc, f64 Qvar, f64 V, const char* name) {
  bool bad = false;
  if (Qf <= 1e-20) error_line("Quality factor cannot be zero."), bad = true;
  if (f0 <= 1e-20) error_line("Base frequency cannot be zero."), bad = true;
  if (fc <= 1e-20) error_line("Cutoff frequency cannot be zero."), bad = true;
  if (Qvar <= 1e-20) error_line("Megavars cannot be zero."), bad = true;
  if (V <= 1e-20) error_line("Phase voltage cannot be zero."), bad = true;
  if (bad) ABNORMAL_END(name, 0);
}
// Element values from tuning data; C in microfarads.
void hp_from_tuning(f64 Qf, f64 f0, f64 fc, f64 Qvar, f64 V, f64& R, f64& L, f64& C) {
  C = Qvar * 1000000.0 / (V * V * kTwoPi * f0);
  // The factor 1000, once squared, cancels the microfarads of C, so L comes out in henry and
  // resonates with C at fc.
  const f64 X = 1000.0 / (kTwoPi * fc);
  L = X * X / C;
  R = kTwoPi * fc * L * Qf;
}

void hp_harm_row(int32 p, int32 q, int32 ss, f64 R, f64 L, f64 Cf, int32 br) {
  HarmonicRow& row = HARM_APPEND("HIGHPASSFILT", 5);
  row.HarmIndex[0] = p;
  row.HarmIndex[1] = q;
  row.HarmSubsystem = ss;
  row.HarmValue[0] = R;
  row.HarmValue[1] = L;
  // The capacitance is in farads here, while the callers' input is in microfarads.
  row.HarmValue[2] = Cf;
  row.HarmValue[3] = static_cast<f64>(br);
}

}  // namespace

void TUNED_FILTER(f64 Qf, f64 f0, f64 ft, f64 Qvar, f64 V, f64& R, f64& L, f64& C) {
  if (series_checks_fail(Qf, f0, ft, Qvar, V, 0.01)) {
    error_line("Unrealistic specifications in Tuned Filter");
    ABNORMAL_END("TUNED_FILTER", 0);
  }
  f64 wt;
  tuned_lc(f0, ft, Qvar, V, L, C, wt);
  // Dividing by Qf suits a series resistance: 2 ohm at ft and Qf = 50 give 0.04 ohm. BPASS_FILTER
  // multiplies instead and gets 100 ohm.
  R = wt * L / Qf;
}

void BPASS_FILTER(f64 Qf, f64 f0, f64 ft, f64 Qvar, f64 V, f64& R, f64& L, f64& C) {
  if (series_checks_fail(Qf, f0, ft, Qvar, V, 0.01)) {
    error_line("Unrealistic specifications in Band Pass Filter");
    ABNORMAL_END("BPASS_FILTER", 0);
  }
  f64 wt;
  tuned_lc(f0, ft, Qvar, V, L, C, wt);
  R = wt * L * Qf;
}

void CTYPE_FILTER(f64 Qf, f64 f0, f64 h, f64 Qvar, f64 V, f64& R, f64& L, f64& C2, f64& C1) {
  // The lower limit of 1.01 on h keeps h * h - 1 positive, as L is divided by it.
  if (series_checks_fail(Qf, f0, h, Qvar, V, 1.01)) {
    error_line("Unrealistic specifications in C-Type Filter");
    ABNORMAL_END("CTYPE_FILTER", 0);
  }
  const f64 w0 = kTwoPi * f0, q = std::fabs(Qvar);
  C1 = q * 1000000.0 / (w0 * V * V);
  C2 = C1 * (h * h - 1.0);
  // L and C2 resonate at f0, and L with C1 and C2 in series resonates at h times f0. For h = 3, C2
  // is 8 times C1.
  L = V * V / (q * w0 * (h * h - 1.0));
  R = Qf * V * V / (q * h);
}

// A mode other than 0 and 1 gives no element data: it is rejected as bad
// data rather than dividing by zero element values.
void HIGHPASSFILT(int32 mode, f64 a, f64 b, f64 c, f64 d, f64 e) {
  f64 R, L, C;
  if (mode == 0) {
    hp_check_rlc(a, b, c, "HIGHPASSFILT");
    R = a, L = b, C = c;
  } else if (mode == 1) {
    hp_check_tuning(a, b, c, d, e, "HIGHPASSFILT");
    hp_from_tuning(a, b, c, d, e, R, L, C);
  } else {
    error_line("Invalid data mode of the high-pass filter (0 or 1).");
    ABNORMAL_END("HIGHPASSFILT", 0);
  }
  const f64 Cf = C * 1e-6;
  const HpValues v = hp_values(R, L, Cf);
  const int32 p = g_ptrs.NRTCF;
  // HPFILT_STEP finds these nine values by position, so their order and the advance by nine must
  // match there.
  g_stor.RTCF(p) = v.G;
  g_stor.RTCF(p + 1) = v.RC;
  g_stor.RTCF(p + 2) = v.invRC;
  g_stor.RTCF(p + 3) = v.dG;
  g_stor.RTCF(p + 4) = v.RCG;
  g_stor.RTCF(p + 5) = v.RpG;
  g_stor.RTCF(p + 6) = R;
  g_stor.RTCF(p + 7) = L;
  g_stor.RTCF(p + 8) = Cf;
  g_ptrs.NRTCF = p + 9;
}

void HPFILT_STEP(int32 ss, int32 br) {
  const int32 p = g_ptrs.NRTCF, s = g_ptrs.NSTORF;
  if (g_run.ReadDataPass) {
    CHKZEROBR("HIGHPASSFILT", br, ss);
    g_branch.GEQ(br, ss) = g_stor.RTCF(p);
    g_branch.DEFRDBR(br, ss) = kTrue;
    // Making the branch a deferred one changes its kind, so the subsystem is told after the flag
    // is set.
    branch_kinds_may_change(ss);
    hp_harm_row(g_branch.IET(br, ss), g_branch.IEF(br, ss), ss, g_stor.RTCF(p + 6), g_stor.RTCF(p + 7),
                g_stor.RTCF(p + 8), br);
    g_branch.BRANCH_R(br, ss) = 1.0 / g_stor.RTCF(p);
  }
  // Node numbers of zero or below count as ground, at zero volts.
  const int32 nf = g_branch.IEF(br, ss), nt = g_branch.IET(br, ss);
  const f64 V = (nf > 0 ? g_nodes.NodeVoltage(nf, ss) : 0.0) - (nt > 0 ? g_nodes.NodeVoltage(nt, ss) : 0.0);
  const f64 I = g_branch.CBR(br, ss);
  const f64 S = g_stor.STORF(s);
  const f64 RC = g_stor.RTCF(p + 1);
  // The capacitor voltage follows from the solved current and the old history S, so S must be read
  // before it is overwritten.
  const f64 Vc = (I - S) * RC;
  const f64 Sn = -g_stor.RTCF(p + 2) * Vc - I;
  g_stor.STORF(s) = Sn;
  // H is the history of the R || L part, which sees the branch voltage less the capacitor voltage.
  const f64 H = I - (V - Vc) * g_stor.RTCF(p + 3);
  // Weighting each part's history by its share of the total resistance folds the two into one
  // source beside G.
  g_branch.CCBR(br, ss) = H * g_stor.RTCF(p + 5) + g_stor.RTCF(p + 4) * Sn;
  g_ptrs.NRTCF = p + 9;
  g_ptrs.NSTORF = s + 1;
}

namespace {

// The recursion of the element on slots s[1..10] with branch voltage v and
// the current i into p of the last solution; returns the new history h.
f64 hp_recursion(f64* s, f64 v, f64 i) {
  const f64 vC = s[2] * (s[7] - i);
  const f64 a = vC * s[3] - i;
  const f64 b = i + (v - vC) * s[4];
  const f64 h = s[5] * a + s[6] * b;
  s[7] = a;
  s[8] = b;
  s[9] = h;
  return h;
}

void hp_store(f64* s, const HpValues& v) {
  s[1] = v.G, s[2] = v.RC, s[3] = v.invRC, s[4] = v.dG, s[5] = v.RCG, s[6] = v.RpG;
}

}  // namespace

// Both forms check their element data with the texts of HIGHPASSFILT: zero
// values would otherwise divide by zero in the companion values.
void HPFILT_NODE(int32 ss, int32 p, int32 q, f64 a, f64 b, f64 c, f64 d, f64 e, f64& iout) {
  // The pointer is set back by one so that slots count from 1; s[0] is not used.
  f64* s = &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
  if (g_run.ReadDataPass) {
    f64 R, L, C;
    if (a > 0.0) {
      // The node form takes its data as f0, fc, Qf, so the arguments are reordered for the
      // helpers.
      hp_check_tuning(c, a, b, d, e, "HPFILT_NODE");
      hp_from_tuning(c, a, b, d, e, R, L, C);
    } else {
      // With a = 0 the resistance is zero and the check below rejects it.
      R = -a, L = b, C = c;
      hp_check_rlc(R, L, C, "HPFILT_NODE");
    }
    const f64 Cf = C * 1e-6;
    hp_store(s, hp_values(R, L, Cf));
    for (int32 k = 7; k <= 15; ++k) s[k] = 0.0;
    // Between two nodes G enters GM once, in this pass. With one end at ground it goes through
    // NortonG on each call instead.
    if (p != 0 && q != 0) {
      GmView gm;
      SpView sp;
      SSV_GM(ss, gm);
      SSV_SPARS(ss, sp);
      gm(p, q) += s[1];
      gm(q, p) = gm(p, q);
      sp.set(p, q);
      sp.set(q, p);
    }
    hp_harm_row(p, q, ss, R, L, Cf, 0);
    if (p > 0) g_nodes.NortonFlag(p, ss) = kTrue;
    if (q > 0) g_nodes.NortonFlag(q, ss) = kTrue;
  }
  mark_norton_rows(ss);
  if (p > 0 && q == 0) g_nodes.NortonG(p, ss) += s[1];
  if (q > 0 && p == 0) g_nodes.NortonG(q, ss) += s[1];
  const f64 v = (p > 0 ? g_nodes.NodeVoltage(p, ss) : 0.0) - (q > 0 ? g_nodes.NodeVoltage(q, ss) : 0.0);
  // s[9] still holds the history from the previous call, so this must come before hp_recursion
  // replaces it.
  const f64 i = s[9] - s[1] * v;
  const f64 h = hp_recursion(s, v, i);
  s[10] = i;
  iout = i;
  if (p > 0) g_nodes.NortonI(p, ss) += h;
  if (q > 0) g_nodes.NortonI(q, ss) -= h;
  g_ptrs.NEXC += 15;
}

void HPFILT_BR(int32 ss, int32 brs, f64 R, f64 L, f64 C) {
  const int32 br = std::abs(brs);
  f64* s = &g_stor.STORF(g_ptrs.NSTORF) - 1;
  const int32 p = brs > 0 ? g_branch.IEF(br, ss) : g_branch.IET(br, ss);
  const int32 q = brs > 0 ? g_branch.IET(br, ss) : g_branch.IEF(br, ss);
  if (g_run.ReadDataPass) {
    hp_check_rlc(R, L, C, "HPFILT_BR");
    const f64 Cf = C * 1e-6;
    const HpValues v = hp_values(R, L, Cf);
    hp_store(s, v);
    for (int32 k = 7; k <= 10; ++k) s[k] = 0.0;
    g_branch.GEQ(br, ss) = v.G;
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    // RpG / G gives back Rp, so this is the full series resistance 1 / G.
    g_branch.BRANCH_R(br, ss) = v.RC + v.RpG / v.G;
    hp_harm_row(p, q, ss, R, L, Cf, brs);
    if (p > 0) g_nodes.NortonFlag(p, ss) = kTrue;
    if (q > 0) g_nodes.NortonFlag(q, ss) = kTrue;
  }
  const f64 v = (p > 0 ? g_nodes.NodeVoltage(p, ss) : 0.0) - (q > 0 ? g_nodes.NodeVoltage(q, ss) : 0.0);
  // CBR follows the branch's own direction, so its sign flips when a negative brs swaps p and q.
  const f64 i = brs > 0 ? s[9] - g_branch.CBR(br, ss) : s[9] + g_branch.CBR(br, ss);
  s[10] = -i;
  const f64 h = hp_recursion(s, v, i);
  mark_norton_rows(ss);
  // Just the history is injected, as GEQ already carries the conductance.
  if (p > 0) g_nodes.NortonI(p, ss) += h;
  if (q > 0) g_nodes.NortonI(q, ss) -= h;
  g_ptrs.NSTORF += 10;
}

}  // namespace korva
