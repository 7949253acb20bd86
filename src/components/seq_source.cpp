#include "components/seq_source.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>

#include "controls/slots.hpp"
#include "input/component_checks.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/case_access.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kDeg = kPi / 180.0;
constexpr f64 kSqrt2over3 = 0.816496580927726;
constexpr f64 kSixPulseRms = 0.740480489693061;
constexpr f64 kInvSqrt3 = 0.577350269189626;

// Reciprocal of a base value; a zero base counts as 1 (values then stay in
// kV, MW and MVAr) instead of dividing by zero.
inline f64 recip_base(f64 x) { return std::fabs(x) > 1e-20 ? 1.0 / x : 1.0; }

[[noreturn]] void setup_error(const char* text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END("ESYS65_B", 0);
}

// Companion constants of one source (the values ESYS65_B records).
struct Companion {
  f64 G1 = 0, X = 0, G0 = 0, Gm = 0, ca = 0, cb = 0, Rs = 0, c0a = 0, c0b = 0;
  bool Z0 = false;
};

// Rules shared by every form: G1, the clearing of Z0, G0, X, Gm, ca, cb, c0a,
// c0b. guard_rs: G1 = 1e6 instead of 1/Rs when Rs < 1e-6 (otherwise only
// when Rs is not above 1e-20).
Companion companion(f64 Rs, f64 Rp, f64 L, f64 R0, f64 L0, bool Z0, bool all_nodes, bool guard_rs) {
  const f64 DELT = g_run.DELT;
  Companion c;
  c.Rs = Rs;
  const bool rl = L >= 1e-6 && Rp >= 1e-6;
  if (rl)
    c.G1 = (2.0 * L + Rp * DELT) / ((Rp + Rs) * 2.0 * L + DELT * Rp * Rs);
  else
    c.G1 = (Rs < (guard_rs ? 1e-6 : 1e-20)) ? 1e6 : 1.0 / Rs;
  c.Z0 = Z0 && R0 >= 1e-6 && L0 >= 1e-6 && all_nodes;
  if (c.Z0) {
    c.G0 = 1.0 / R0 + DELT / (2.0 * L0);
    const f64 d = 1.0 / c.G0 - 1.0 / c.G1;
    if (std::fabs(d) > 1e-10) {
      c.X = 3.0 * (1.0 / d + c.G1);
      c.Gm = -c.G1 * c.G1 / c.X;
    }
    c.c0a = 2.0 * L0 * R0 / (2.0 * L0 + DELT * R0);
    c.c0b = (2.0 * L0 - DELT * R0) / (2.0 * L0 + DELT * R0);
  }
  if (rl) {
    c.ca = 2.0 * L * Rp / (2.0 * L + Rp * DELT);
    c.cb = (2.0 * L - Rp * DELT) / (2.0 * L + Rp * DELT);
  }
  return c;
}

inline int32 terminal_node(int32 br, int32 ss) {
  if (br <= 0) return 0;
  return g_branch.IET(br, ss) != 0 ? g_branch.IET(br, ss) : g_branch.IEF(br, ss);
}
inline int32 star_node(int32 ba, int32 ss) { return (ba > 0 && g_branch.IET(ba, ss) != 0) ? g_branch.IEF(ba, ss) : 0; }
inline f64 volt(int32 n, int32 ss) { return n > 0 ? g_nodes.NodeVoltage(n, ss) : 0.0; }
inline f64 cur(int32 br, int32 ss) { return br > 0 ? g_branch.CBR(br, ss) : 0.0; }

// Phase and coupling branches take the source's conductances.
void place_branches(int32 ss, const int32 ph[3], const int32 cp[3], const Companion& c) {
  for (int32 k = 0; k < 3; ++k) {
    const int32 br = ph[k];
    if (br <= 0) continue;
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    g_branch.GEQ(br, ss) = c.Z0 ? c.G1 + 3.0 * c.Gm : c.G1;
    g_branch.BRANCH_R(br, ss) = 1.0 / g_branch.GEQ(br, ss);
  }
  if (!c.Z0) return;
  for (int32 k = 0; k < 3; ++k) {
    const int32 br = cp[k];
    if (br <= 0) continue;
    g_branch.GEQ(br, ss) = -c.Gm;
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    g_branch.BRANCH_R(br, ss) = std::fabs(c.Gm) > 1e-6 ? 1.0 / (-c.Gm) : 1e6;
  }
}

void harmonic_row(int32 ss, const int32 ph[3], const int32 cp[3], const Companion& c, f64 Rp, f64 L, f64 R0,
                  f64 L0) {
  HarmonicRow& row = HARM_APPEND("ESYS65_B", c.Z0 ? 3 : 4);
  for (int32 k = 0; k < 3; ++k) {
    row.HarmIndex[k] = ph[k];
    row.HarmIndex[3 + k] = cp[k];
  }
  row.HarmSubsystem = ss;
  row.HarmValue[0] = c.Rs;
  row.HarmValue[1] = Rp;
  row.HarmValue[2] = L;
  row.HarmValue[3] = c.Z0 ? R0 : 0.0;
  row.HarmValue[4] = c.Z0 ? L0 : 0.0;
}

// First-order lag of the measurements on two slots (coefficient, state).
inline f64 lag(f64* s, int32 k, f64 T, f64 x, bool first) {
  if (first) {
    s[k] = std::fabs(T) < 1e-20 ? 1.0 : 1.0 - std::exp(-g_run.DELT / T);
    s[k + 1] = x;
  }
  s[k + 1] = (x - s[k + 1]) * s[k] + s[k + 1];
  return s[k + 1];
}

// Integrating controller of the magnitude (b = 52) or the angle (b = 55):
// slot b holds the input term of the last step, b + 1 the output, b + 2 the
// gain; the output is held within -limit and limit.
inline f64 controller(f64* s, int32 b, f64 err, f64 limit, bool first) {
  if (first) {
    s[b + 1] = 0.0;
    s[b] = s[b + 2] * err;
  }
  const f64 w = s[b + 2] * err;
  f64 y = s[b + 1] + s[b] + w;
  s[b] = w;
  y = std::max(y, -limit);
  y = std::min(y, limit);
  s[b + 1] = y;
  return y;
}

// Inputs of the per-step model.
struct StepIn {
  int32 ss, ta, tb, tc, star;
  int32 br[3];   // phase branches (branch forms), 0 for the node form
  int32 cp[3];   // coupling branches (branch forms)
  bool nodes;    // node form: history currents into NortonI
  int32 mss, ma, mb, mc, mode;
  f64 f, Vin, Tm, ka, kb, kc, phin, Vref, Trms, Tv, Pref, Tpq, Tp;
  f64 invVb, invVm, invSb;
  Companion c;
};
struct StepOut {
  f64 P, Q, E, phi, ia, ib, ic;
};

// The sines of the phase angles tha and tha -+ 2 pi / 3 of a source, those
// of the phases in `need` (bit k: phase k). Sources of one case mostly run
// at one frequency from the same start, so that several of them take the
// sines of the same angles in a step: the last two angles tha are kept with
// the sines taken of them, and an angle of the same bits takes its kept
// sines, the values the calls would return (the other two angles are formed
// from tha alone); a phase not yet taken at that angle is taken then.
struct PhaseSines {
  std::uint64_t bits[2] = {0, 0};
  f64 value[2][3] = {};
  unsigned have[2] = {0, 0};
  int next = 0;
};
PhaseSines g_phase_sines;

// The sines in need that the kept angles do not hold: taken into the entry
// of tha's bits, or into the entry not found last, which then holds tha.
[[gnu::noinline]] const f64* take_phase_sines(unsigned need, std::uint64_t bits, f64 tha, f64 thb, f64 thc) {
  PhaseSines& kept = g_phase_sines;
  int j = kept.next;
  if (kept.have[0] != 0 && kept.bits[0] == bits) {
    j = 0;
  } else if (kept.have[1] != 0 && kept.bits[1] == bits) {
    j = 1;
  } else {
    kept.bits[j] = bits;
    kept.have[j] = 0;
  }
  kept.next = 1 - j;
  const unsigned missing = need & ~kept.have[j];
  if (missing & 1u) kept.value[j][0] = std::sin(tha);
  if (missing & 2u) kept.value[j][1] = std::sin(thb);
  if (missing & 4u) kept.value[j][2] = std::sin(thc);
  kept.have[j] |= missing;
  return kept.value[j];
}

// An angle found leaves the other entry to be taken next: a source whose
// angle stays (one at a frequency of 0) keeps its entry while the others'
// angle moves on every step.
[[gnu::always_inline]] inline const f64* phase_sines(unsigned need, f64 tha, f64 thb, f64 thc) {
  PhaseSines& kept = g_phase_sines;
  const auto bits = std::bit_cast<std::uint64_t>(tha);
  for (int j = 0; j < 2; ++j)
    if (kept.bits[j] == bits && (need & ~kept.have[j]) == 0) {
      kept.next = 1 - j;
      return kept.value[j];
    }
  return take_phase_sines(need, bits, tha, thb, thc);
}

// One step of the model on the 65 slots s[1..65] (s = &STOR(NEXC)).
// kFirst: the form that may meet the read-data pass, which sets the slots
// up; the other steps take the form without it.
template <bool kFirst = true>
[[gnu::always_inline]] inline StepOut step_core(f64* s, const StepIn& in) {
  const bool first = kFirst && g_run.ReadDataPass;
  const f64 DELT = g_run.DELT;
  const int32 ss = in.ss;
  const Companion& c = in.c;
  const bool all3 = in.ta > 0 && in.tb > 0 && in.tc > 0;
  const int32 mode = in.mode;
  const bool vctl = mode == 1 || mode == 2;
  const bool pctl = mode == 1 || mode == 3;

  if (first) {
    s[1] = -kTwoPi * DELT * in.f;
    s[54] = in.Tv < 1e-8 ? 0.0 : DELT / (2.0 * in.Tv);
    s[57] = in.Tp < 1e-8 ? 0.0 : DELT / (2.0 * in.Tp);
    s[2] = in.Vin * in.invVb;
    s[3] = in.phin;
  }
  if (all3) {
    if (vctl) s[5] = 1.0;
    if (pctl) s[6] = 1.0;
  }
  if (s[5] < 0.5) s[2] = in.Vin * in.invVb;
  if (s[6] < 0.5) s[3] = in.phin;
  f64 E = s[2];

  f64 theta = s[1] + kTwoPi * in.f * DELT;
  if (theta > kTwoPi) theta -= kTwoPi;
  s[1] = theta;
  const f64 tha = theta + s[3], thb = tha - kTwoPi / 3.0, thc = tha + kTwoPi / 3.0;
  const f64 Vpk = s[2] * kSqrt2over3 / in.invVb;

  f64 Vs;
  if (first) {
    s[21] = std::fabs(in.Tm) < 1e-20 ? 1.0 : 1.0 - std::exp(-DELT / in.Tm);
    Vs = 0.0;
  } else if (mode >= 1 && mode <= 3) {
    Vs = Vpk;
  } else {
    Vs = (Vpk - s[22]) * s[21] + s[22];
  }
  s[22] = Vs;

  const unsigned need = (in.ta > 0 ? 1u : 0u) | (in.tb > 0 ? 2u : 0u) | (in.tc > 0 ? 4u : 0u);
  const f64* const sines = phase_sines(need, tha, thb, thc);
  f64 e[3] = {in.ta > 0 ? Vs * in.ka * sines[0] : 0.0, in.tb > 0 ? Vs * in.kb * sines[1] : 0.0,
              in.tc > 0 ? Vs * in.kc * sines[2] : 0.0};
  const f64 e0 = (e[0] + e[1] + e[2]) / 3.0;
  const int32 tn[3] = {in.ta, in.tb, in.tc};
  const f64 vstar = in.star > 0 ? g_nodes.NodeVoltage(in.star, ss) : 0.0;
  f64 u[3];
  for (int32 k = 0; k < 3; ++k) u[k] = tn[k] > 0 ? volt(tn[k], ss) - vstar : 0.0;
  const f64 u0 = (u[0] + u[1] + u[2]) / 3.0;
  if (c.Z0)
    for (int32 k = 0; k < 3; ++k) {
      e[k] -= e0;
      u[k] -= u0;
    }

  f64 ihist[3], hnew[3];
  for (int32 k = 0; k < 3; ++k) {
    f64& h = s[23 + 3 * k];
    f64& p = s[24 + 3 * k];
    const f64 i = h - c.G1 * u[k];
    hnew[k] = c.G1 * (c.ca * i + e[k] + c.cb * ((u[k] - p) + c.Rs * i));
    ihist[k] = i;
    h = hnew[k];
    p = e[k];
  }
  f64 h0 = 0.0, i0 = 0.0;
  if (c.Z0) {
    i0 = s[32] - c.G0 * u0;
    h0 = c.G0 * (c.c0a * i0 + e0 + c.c0b * (u0 - s[33]));
    s[32] = h0;
    s[33] = e0;
  }

  f64 ia, ib, ic;
  if (in.nodes) {
    mark_norton_rows(ss);
    for (int32 k = 0; k < 3; ++k)
      if (tn[k] > 0) g_nodes.NortonI(tn[k], ss) += hnew[k] + h0;
    if (in.star > 0) g_nodes.NortonI(in.star, ss) -= hnew[0] + hnew[1] + hnew[2] + 3.0 * h0;
    ia = ihist[0] + i0;
    ib = ihist[1] + i0;
    ic = ihist[2] + i0;
  } else {
    for (int32 k = 0; k < 3; ++k)
      if (in.br[k] > 0) g_branch.CCBR(in.br[k], ss) = hnew[k] + h0;
    const f64 cab = cur(in.cp[0], ss), cbc = cur(in.cp[1], ss), cca = cur(in.cp[2], ss);
    ia = cur(in.br[0], ss) - cab + cca;
    ib = cur(in.br[1], ss) + cab - cbc;
    ic = cur(in.br[2], ss) + cbc - cca;
  }

  f64 Vpp = 0.0;
  if (in.ma > 0 && in.mb > 0 && in.mc > 0) {
    const f64 va = g_nodes.NodeVoltage(in.ma, in.mss), vb = g_nodes.NodeVoltage(in.mb, in.mss),
              vc = g_nodes.NodeVoltage(in.mc, in.mss);
    Vpp = std::max({va, vb, vc}) - std::min({va, vb, vc});
  }
  const f64 Vm = lag(s, 40, in.Trms, Vpp * kSixPulseRms, first) * in.invVm;
  const f64 P = u[0] * ia + u[1] * ib + u[2] * ic;
  const f64 Pout = lag(s, 44, in.Tpq, P, first) * in.invSb;
  const f64 Q = kInvSqrt3 * (ia * (u[1] - u[2]) + ib * (u[2] - u[0]) + ic * (u[0] - u[1]));
  const f64 Qout = lag(s, 48, in.Tpq, Q, first) * in.invSb;

  // The mode of the last step, rounded as lround rounds (without the call).
  const int32 prev = round_int(s[4]);
  if (prev != 1 && prev != mode) {
    if (prev != 2) {
      s[52] = -s[54] * (in.Vref - Vm);
      s[53] = s[2];
    }
    if (prev != 3) {
      s[55] = -s[57] * (in.Pref - Pout);
      s[56] = s[3];
    }
  }

  f64 phi = s[3];
  // The gain keeps the guard of the first-step set-up: a time constant below
  // 1e-8 s gives gain 0 rather than a division by zero.
  if (vctl) E = controller(s, 52, in.Vref - Vm, 3.0 * in.Vref, first);
  if (pctl) phi = controller(s, 55, in.Pref - Pout, kPi, first);

  s[3] = phi;
  s[2] = E;
  s[4] = static_cast<f64>(mode);
  return StepOut{Pout, Qout, E, phi * 57.29577951308232, ia, ib, ic};
}

// Impedance values of the single-call forms after their set-up.
struct SingleData {
  f64 Rs = 0, Rp = 0, L = 0, R0 = 0, L0 = 0;
};

}  // namespace

void ESYS65_FORM4(f64 Zp1, f64 th1, f64 K, f64 w0, f64& Rs, f64& Rp, f64& L) {
  const f64 X = Zp1 * std::sin(th1 * kDeg);
  if (!(X > 0.0)) {
    // At an angle of 0 the impedance is a pure resistance.
    Rs = Zp1;
    Rp = 0.0;
    L = 0.0;
    return;
  }
  const f64 t = std::tan(th1 * kDeg);
  const f64 sx = std::sqrt(X);
  const f64 a = sx * K * (1.0 - K);
  const f64 b = (1.0 - K * K) * X * t;
  const f64 c = X * sx * (K - 1.0);
  const f64 d = std::sqrt(b * b - 4.0 * a * c);
  f64 y = (-b - d) / (2.0 * a);
  if (!(y > 0.0)) y = (d - b) / (2.0 * a);
  const f64 W = y * y + X;
  L = W / w0;
  Rp = W * std::sqrt(X / (W - X));
  const f64 m = K * W / Rp;
  Rs = Rp * (m / t - m * m) / (1.0 + m * m);
}

void ESYS65_B(int32 kind, int32 form, int32 entry, int32 zreq, int32 loadflow, int32 ss, int32 ba, int32 bb,
              int32 bc, int32 bab, int32 bbc, int32 bca, f64 f0, f64 fsrc, f64 phase, f64 mag, f64 P, f64 Q, f64 Sb,
              f64 Vb, f64 Vmb, f64 Zp1, f64 th1a, f64 harm, f64 Rs_in, f64 Rp_in, f64 L_in, f64 Zp0, f64 th0,
              f64 R0_in, f64 L0_in) {
  const f64 w0 = kTwoPi * f0;
  bool Z0 = zreq > 0;
  const int32 ph[3] = {ba, bb, bc};
  const int32 cp[3] = {bab, bbc, bca};
  int32 tn[3];
  for (int32 k = 0; k < 3; ++k) tn[k] = ph[k] > 0 ? terminal_node(ph[k], ss) : 0;
  const f64 Zbase = Sb < 1e-10 ? 1e10 : Vb * Vb / Sb;
  if (form < 1 || form > 4) setup_error("Invalid impedance form (1 to 4)");
  if (entry != 0 && entry != 1) setup_error("Invalid impedance data entry (0 or 1)");

  f64 Rs = 0, Rp = 0, L = 0, R0 = 0, L0 = 0;
  if (entry == 1) {
    if (Zp1 < 1e-8 * Zbase) setup_error("Impedance[+] is < .000001% of Base Impedance");
    f64 th1 = 0.0;
    if (form == 3 || form == 4) {
      th1 = th1a;
      if (th1 > 89.99 || th1 < 0.0) setup_error("Invalid +ve Sequence Impedance Phase");
    } else if (form == 2) {
      th1 = 90.0;
    }
    if (Z0) {
      if (Zp0 < 1e-8 * Zbase) setup_error("Impedance[0] is < .000001% of Base Impedance");
      if (th0 > 90.0 || th0 < 0.0) setup_error("Invalid Zero Sequence Impedance Phase");
      R0 = (90.0 - th0 < 1e-20) ? 1e6 * Zp0 : Zp0 / std::cos(th0 * kDeg);
      L0 = (th0 < 1e-20) ? 1e6 * Zp0 / w0 : Zp0 / (w0 * std::sin(th0 * kDeg));
    }
    switch (form) {
      case 1: Rs = Zp1; break;
      case 2: Rp = 1e38; L = Zp1 / w0; break;
      case 3:
        Rp = Zp1 / std::cos(th1 * kDeg);
        L = th1 < 1e-20 ? 0.0 : Zp1 / (w0 * std::sin(th1 * kDeg));
        break;
      default: ESYS65_FORM4(Zp1, th1, std::max(2.0, harm), w0, Rs, Rp, L); break;
    }
  } else {
    if ((Rp_in < 1e-8 * Zbase || w0 * L_in < 1e-8 * Zbase) && Rs_in < 1e-8 * Zbase)
      setup_error("Impedance[+] is < .000001% of Base Impedance");
    if (Z0) {
      if (R0_in < 1e-5 * Zbase || w0 * L0_in < 1e-5 * Zbase) setup_error("Invalid Zero Sequence Impedance");
      R0 = R0_in;
      L0 = L0_in;
    }
    switch (form) {
      case 1: Rs = Rs_in; break;
      case 2: Rp = 1e38; L = L_in; break;
      case 3: Rp = Rp_in; L = L_in; break;
      default: Rs = Rs_in; Rp = Rp_in; L = L_in; break;
    }
  }

  // Internal voltage.
  f64 E, phi;
  if (loadflow != 1) {
    E = mag;
    phi = kind == 2 ? kPi / 2.0 : phase * kDeg;
  } else if (kind == 2) {
    E = mag > 1e-20 ? mag + Rs * P / mag : 0.0;
    phi = kPi / 2.0;
  } else {
    const f64 XL = w0 * L;
    const f64 Mp = (Rp < 1e-20 || L < 1e-20) ? 0.0 : 1.0 / CMAG(1.0 / Rp, 1.0 / XL);
    f64 Ap;
    if (L < 1e-20)
      Ap = 0.0;
    else if (Rp < 1e-20)
      Ap = 90.0;
    else
      Ap = CANGLE(1.0 / Rp, 1.0 / XL);
    const f64 Rt = POLAR_RE(Mp, Ap) + Rs, Xt = POLAR_IM(Mp, Ap);
    const f64 Mz = CMAG(Rt, Xt), Az = CANGLE(Rt, Xt);
    f64 S = CMAG(P, Q);
    if (kind == 3) S *= Sb;
    const f64 As = CANGLE(P, Q);
    // A terminal voltage of 0 carries no power: no voltage drop then.
    const f64 D = mag > 1e-20 ? Mz * S / mag : 0.0;
    const f64 Ad = phase + Az - As;
    const f64 re = POLAR_RE(mag, phase) + POLAR_RE(D, Ad), im = POLAR_IM(mag, phase) + POLAR_IM(D, Ad);
    E = CMAG(re, im);
    phi = CANGLE(re, im) * kDeg;
  }

  for (int32 k = 0; k < 3; ++k)
    if (tn[k] > 0) CHKZERONODE("ESYS65_B", tn[k], ss);

  const bool all3 = tn[0] > 0 && tn[1] > 0 && tn[2] > 0;
  const Companion c = companion(Rs, Rp, L, R0, L0, Z0, all3, true);
  Z0 = c.Z0;

  place_branches(ss, ph, cp, c);
  harmonic_row(ss, ph, cp, c, Rp, L, R0, L0);

  const int32 p = g_ptrs.NRTCF;
  const f64 vals[15] = {c.G1,  c.X,   c.G0,  c.Gm, c.ca, c.cb, c.Rs, c.c0a, c.c0b, recip_base(Vb), recip_base(Vmb),
                        recip_base(Sb), E, phi, fsrc};
  for (int32 k = 0; k < 15; ++k) g_stor.RTCF(p + k) = vals[k];
  g_stor.RTCL(g_ptrs.NRTCL) = to_logical(Z0);
  g_ptrs.NRTCF = p + 15;
  g_ptrs.NRTCL += 1;
}

namespace {

// ESYS65_STEP's step; kFirst as for step_core.
template <bool kFirst>
[[gnu::always_inline]] inline void esys65_step(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc, int32 bca,
                                               int32 mss, int32 ma, int32 mb, int32 mc, int32 mode, f64 f, f64 Vin,
                                               f64 Tm, f64 ka, f64 kb, f64 kc, f64 phin, f64 Vref, f64 Trms, f64 Tv,
                                               f64 Pref, f64 Tpq, f64 Tp, f64& Pout, f64& Qout, f64& Eout,
                                               f64& PhiOut) {
  const int32 p = g_ptrs.NRTCF;
  StepIn in{};
  in.ss = ss;
  in.br[0] = ba, in.br[1] = bb, in.br[2] = bc;
  in.cp[0] = bab, in.cp[1] = bbc, in.cp[2] = bca;
  in.ta = terminal_node(ba, ss), in.tb = terminal_node(bb, ss), in.tc = terminal_node(bc, ss);
  in.star = star_node(ba, ss);
  in.nodes = false;
  in.mss = mss, in.ma = ma, in.mb = mb, in.mc = mc, in.mode = mode;
  in.f = f, in.Vin = Vin, in.Tm = Tm, in.ka = ka, in.kb = kb, in.kc = kc, in.phin = phin, in.Vref = Vref;
  in.Trms = Trms, in.Tv = Tv, in.Pref = Pref, in.Tpq = Tpq, in.Tp = Tp;
  in.c.G1 = g_stor.RTCF(p), in.c.G0 = g_stor.RTCF(p + 2), in.c.ca = g_stor.RTCF(p + 4), in.c.cb = g_stor.RTCF(p + 5),
  in.c.Rs = g_stor.RTCF(p + 6);
  in.c.c0a = g_stor.RTCF(p + 7), in.c.c0b = g_stor.RTCF(p + 8);
  in.invVb = g_stor.RTCF(p + 9), in.invVm = g_stor.RTCF(p + 10), in.invSb = g_stor.RTCF(p + 11);
  in.c.Z0 = is_true(g_stor.RTCL(g_ptrs.NRTCL));
  f64* s = &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
  const StepOut o = step_core<kFirst>(s, in);
  Pout = o.P, Qout = o.Q, Eout = o.E, PhiOut = o.phi;
  // Every mode takes the full 65 slots, so that the components after it
  // find their own.
  g_ptrs.NEXC += 65;
  g_ptrs.NRTCF = p + 15;
  g_ptrs.NRTCL += 1;
}

[[gnu::noinline, gnu::cold]] void esys65_read_data_step(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc,
                                                        int32 bca, int32 mss, int32 ma, int32 mb, int32 mc,
                                                        int32 mode, f64 f, f64 Vin, f64 Tm, f64 ka, f64 kb, f64 kc,
                                                        f64 phin, f64 Vref, f64 Trms, f64 Tv, f64 Pref, f64 Tpq,
                                                        f64 Tp, f64& Pout, f64& Qout, f64& Eout, f64& PhiOut) {
  esys65_step<true>(ss, ba, bb, bc, bab, bbc, bca, mss, ma, mb, mc, mode, f, Vin, Tm, ka, kb, kc, phin, Vref, Trms, Tv,
                    Pref, Tpq, Tp, Pout, Qout, Eout, PhiOut);
}

}  // namespace

// The read-data pass sets the slots up; the other steps take the form
// without it.
void ESYS65_STEP(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc, int32 bca, int32 mss, int32 ma,
                 int32 mb, int32 mc, int32 mode, f64 f, f64 Vin, f64 Tm, f64 ka, f64 kb, f64 kc, f64 phin, f64 Vref,
                 f64 Trms, f64 Tv, f64 Pref, f64 Tpq, f64 Tp, f64& Pout, f64& Qout, f64& Eout, f64& PhiOut) {
  if (g_run.ReadDataPass)
    return esys65_read_data_step(ss, ba, bb, bc, bab, bbc, bca, mss, ma, mb, mc, mode, f, Vin, Tm, ka, kb, kc, phin,
                                 Vref, Trms, Tv, Pref, Tpq, Tp, Pout, Qout, Eout, PhiOut);
  esys65_step<false>(ss, ba, bb, bc, bab, bbc, bca, mss, ma, mb, mc, mode, f, Vin, Tm, ka, kb, kc, phin, Vref, Trms, Tv,
                     Pref, Tpq, Tp, Pout, Qout, Eout, PhiOut);
}

f64 ESYS65_HIST(f64 ca, f64 cb, f64 Rs, f64 G, f64 v, f64 e, f64& i) {
  const int32 n = g_ptrs.NEXC;
  const f64 h = g_nodes.STOR(n + 1);
  i = h - G * v;
  const f64 hn = G * (ca * i + e + cb * ((v - g_nodes.STOR(n + 2)) + Rs * i));
  g_nodes.STOR(n + 1) = hn;
  g_nodes.STOR(n + 2) = e;
  g_ptrs.NEXC = n + 3;
  return hn;
}

f64 ESYS65_LAG(f64 k, f64 T, f64 x) {
  const int32 n = g_ptrs.NEXC;
  if (g_run.ReadDataPass) {
    g_nodes.STOR(n + 1) = std::fabs(T) < 1e-20 ? 1.0 : 1.0 - std::exp(-g_run.DELT / T);
    g_nodes.STOR(n + 2) = k * x;
  }
  const f64 y = (k * x - g_nodes.STOR(n + 2)) * g_nodes.STOR(n + 1) + g_nodes.STOR(n + 2);
  g_nodes.STOR(n + 2) = y;
  g_ptrs.NEXC = n + 2;
  return y;
}

f64 ESYS65_INTG(f64 y0, f64 ymin, f64 ymax, f64 T, f64 x) {
  const int32 n = g_ptrs.NEXC;
  if (g_run.ReadDataPass) {
    g_nodes.STOR(n + 2) = y0;
    // A time constant of 0 gives gain 0 instead of a division by zero.
    g_nodes.STOR(n + 3) = std::fabs(T) < 1e-20 ? 0.0 : g_run.DELT / (2.0 * T);
    g_nodes.STOR(n + 1) = g_nodes.STOR(n + 3) * x;
  }
  const f64 g = g_nodes.STOR(n + 3);
  f64 y = g_nodes.STOR(n + 2) + g_nodes.STOR(n + 1) + g * x;
  g_nodes.STOR(n + 1) = g * x;
  y = y < ymin ? ymin : std::min(ymax, y);
  g_nodes.STOR(n + 2) = y;
  g_ptrs.NEXC = n + 3;
  return y;
}

namespace {

// Set-up of the single-call forms into slots 7..20 and 1..3, 54, 57.
// node_form selects the ESYS65 variant of the checks and of G1.
Companion single_setup(f64* s, bool node_form, int32 ss, const int32 tn[3], f64 z1, f64 z2, f64 z3, f64 z4, f64 z5,
                       f64 f0, f64 f, f64 Vin, f64 phin, f64 Vb, f64 Sb, f64 Vmb, f64 Tv, f64 Tp, int32 zreq,
                       SingleData& d) {
  const char* name = node_form ? "ESYS65" : "ESYS65_B";
  for (int32 k = 0; k < 3; ++k)
    if (tn[k] > 0) CHKZERONODE(name, tn[k], ss);
  const bool Z0 = zreq == 1;
  const f64 DELT = g_run.DELT;
  s[1] = -kTwoPi * DELT * f;
  s[54] = Tv < 1e-8 ? 0.0 : DELT / (2.0 * Tv);
  s[57] = Tp < 1e-8 ? 0.0 : DELT / (2.0 * Tp);
  const f64 Zbase = Sb < 1e-10 ? 1e10 : Vb * Vb / Sb;
  const f64 w0 = kTwoPi * f0;
  auto numbered = [&](int32 N) {
    OUTMSG(N, tn[0], tn[1], tn[2], static_cast<f64>(ss), 0.0, "");
    ABNORMAL_END(name, 0);  // in case the message returns
  };
  auto lines = [&](std::initializer_list<const char*> ls) {
    for (const char* l : ls) textio::write_record(textio::kStdOut, std::string(" ") + l);
    ABNORMAL_END("ESYS65_B", 0);
  };
  if (z1 > 0.0) {
    const f64 Zp1 = z1, th1 = z2, K = z3, Zp0 = z4, th0 = z5;
    if (Zp1 < 1e-5 * Zbase) numbered(408);
    if (!node_form && (th1 > 89.99 || th1 < 0.0))
      lines({"Invalid +ve Sequence Impedance Entered!", "0 < Phase Angle < 89.9 deg!", "Aborting....."});
    if (Z0 && Zp0 < 1e-5 * Zbase) numbered(409);
    if (K < 2.0) numbered(410);
    ESYS65_FORM4(Zp1, th1, K, w0, d.Rs, d.Rp, d.L);
    // Angles of exactly 0 or 90 degrees take the limits of R0 || L0.
    d.R0 = (90.0 - th0 < 1e-20) ? 1e6 * Zp0 : Zp0 / std::cos(th0 * kDeg);
    d.L0 = (th0 < 1e-20) ? 1e6 * Zp0 / w0 : Zp0 / (w0 * std::sin(th0 * kDeg));
  } else {
    d.Rp = -z1, d.Rs = z2, d.L = z3, d.R0 = z4, d.L0 = z5;
    if (Z0 && (d.R0 < 1e-5 * Zbase || w0 * d.L0 < 1e-5 * Zbase)) {
      if (node_form) numbered(409);
      lines({"Invalid Zero Sequence Impedance Entered!", "0<Phase Angle< 90 deg and ",
             "Mag. must be > 0.01% of base impedance!", "Aborting....."});
    }
  }
  const bool all3 = tn[0] > 0 && tn[1] > 0 && tn[2] > 0;
  // The node form keeps 1/Rs for any positive Rs; only a zero Rs (with no
  // R-L part), which would divide by zero, takes the replacement 1e6.
  Companion c = companion(d.Rs, d.Rp, d.L, d.R0, d.L0, Z0, all3, !node_form);
  s[7] = c.G1, s[8] = c.X, s[9] = c.G0, s[10] = c.Gm, s[12] = c.ca, s[13] = c.cb, s[14] = c.Rs;
  s[15] = c.c0a, s[16] = c.c0b, s[17] = c.Z0 ? 1.0 : 0.0;
  s[18] = recip_base(Vb), s[19] = recip_base(Vmb), s[20] = recip_base(Sb);
  s[2] = Vin * s[18];
  s[3] = phin;
  return c;
}

Companion stored_companion(const f64* s) {
  Companion c;
  c.G1 = s[7], c.X = s[8], c.G0 = s[9], c.Gm = s[10], c.ca = s[12], c.cb = s[13], c.Rs = s[14];
  c.c0a = s[15], c.c0b = s[16];
  c.Z0 = std::lround(s[17]) == 1;
  return c;
}

}  // namespace

void ESYS65_BR(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc, int32 bca, int32 mss, int32 ma,
               int32 mb, int32 mc, f64 z1, f64 z2, f64 z3, f64 z4, f64 z5, f64 f0, f64 f, int32 mode, f64 Vin, f64 Tm,
               f64 ka, f64 kb, f64 kc, f64 phin, f64 Vb, f64 Sb, f64 Vref, f64 Vmb, f64 Trms, f64 Tv, f64 Pref,
               f64 Tpq, f64 Tp, int32 zreq, f64& Pout, f64& Qout, f64& Eout, f64& PhiOut) {
  f64* s = &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
  StepIn in{};
  in.ss = ss;
  in.br[0] = ba, in.br[1] = bb, in.br[2] = bc;
  in.cp[0] = bab, in.cp[1] = bbc, in.cp[2] = bca;
  in.ta = terminal_node(ba, ss), in.tb = terminal_node(bb, ss), in.tc = terminal_node(bc, ss);
  in.star = star_node(ba, ss);
  if (g_run.ReadDataPass) {
    const int32 tn[3] = {in.ta, in.tb, in.tc};
    SingleData d;
    const Companion c =
        single_setup(s, false, ss, tn, z1, z2, z3, z4, z5, f0, f, Vin, phin, Vb, Sb, Vmb, Tv, Tp, zreq, d);
    place_branches(ss, in.br, in.cp, c);
    harmonic_row(ss, in.br, in.cp, c, d.Rp, d.L, d.R0, d.L0);
  }
  in.nodes = false;
  in.mss = mss, in.ma = ma, in.mb = mb, in.mc = mc, in.mode = mode;
  in.f = f, in.Vin = Vin, in.Tm = Tm, in.ka = ka, in.kb = kb, in.kc = kc, in.phin = phin, in.Vref = Vref;
  in.Trms = Trms, in.Tv = Tv, in.Pref = Pref, in.Tpq = Tpq, in.Tp = Tp;
  in.invVb = s[18], in.invVm = s[19], in.invSb = s[20];
  in.c = stored_companion(s);
  const StepOut o = step_core(s, in);
  Pout = o.P, Qout = o.Q, Eout = o.E, PhiOut = o.phi;
  g_ptrs.NEXC += 65;
}

void ESYS65(int32 ss, int32 na, int32 nb, int32 nc, int32 nstar, int32 mss, int32 ma, int32 mb, int32 mc, f64 z1,
            f64 z2, f64 z3, f64 z4, f64 z5, f64 f0, f64 f, int32 mode, f64 Vin, f64 Tm, f64 ka, f64 kb, f64 kc,
            f64 phin, f64 Vb, f64 Sb, f64 Vref, f64 Vmb, f64 Trms, f64 Tv, f64 Pref, f64 Tpq, f64 Tp, int32 zreq,
            f64& Pout, f64& Qout, f64& Eout, f64& PhiOut, f64& Ia, f64& Ib, f64& Ic) {
  f64* s = &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
  int32 tn[3] = {na, nb, nc};
  int32 star = nstar;
  f64 sign = 1.0;
  if (na == 0 && nb == 0 && nc == 0 && nstar != 0) {
    tn[0] = nstar;
    star = 0;
    sign = -1.0;
  }
  const f64 vin = sign * Vin;
  if (g_run.ReadDataPass) {
    SingleData d;
    const Companion c =
        single_setup(s, true, ss, tn, z1, z2, z3, z4, z5, f0, f, vin, phin, Vb, Sb, Vmb, Tv, Tp, zreq, d);
    GmView gm;
    SpView sp;
    SSV_GM(ss, gm);
    SSV_SPARS(ss, sp);
    auto couple = [&](int32 x, int32 y, f64 g) {
      gm(x, y) += g;
      gm(y, x) = gm(x, y);
      sp.set(x, y);
      sp.set(y, x);
    };
    for (int32 k = 0; k < 3; ++k) {
      if (tn[k] <= 0) continue;
      if (star > 0)
        couple(tn[k], star, c.G1);
      else
        gm(tn[k], tn[k]) += c.G1;
    }
    if (c.Z0) {
      const int32 pairs[3][2] = {{tn[0], tn[1]}, {tn[0], tn[2]}, {tn[1], tn[2]}};
      for (const auto& pr : pairs) couple(pr[0], pr[1], -c.Gm);
      for (int32 k = 0; k < 3; ++k) {
        if (star > 0)
          couple(tn[k], star, 3.0 * c.Gm);
        else
          gm(tn[k], tn[k]) += 3.0 * c.Gm;
      }
    }
    mark_norton_rows(ss);
    for (int32 k = 0; k < 3; ++k)
      if (tn[k] > 0) g_nodes.NortonI(tn[k], ss) = 1e-7;
    if (star > 0) g_nodes.NortonI(star, ss) = 1e-7;
  }
  StepIn in{};
  in.ss = ss;
  in.ta = tn[0], in.tb = tn[1], in.tc = tn[2], in.star = star;
  in.nodes = true;
  in.mss = mss, in.ma = ma, in.mb = mb, in.mc = mc, in.mode = mode;
  in.f = f, in.Vin = vin, in.Tm = Tm, in.ka = ka, in.kb = kb, in.kc = kc, in.phin = phin, in.Vref = Vref;
  in.Trms = Trms, in.Tv = Tv, in.Pref = Pref, in.Tpq = Tpq, in.Tp = Tp;
  in.invVb = s[18], in.invVm = s[19], in.invSb = s[20];
  in.c = stored_companion(s);
  const StepOut o = step_core(s, in);
  Pout = sign * o.P, Qout = sign * o.Q, Eout = sign * o.E, PhiOut = sign * o.phi;
  Ia = sign * o.ia, Ib = o.ib, Ic = o.ic;
  g_ptrs.NEXC += 65;
}

}  // namespace korva
