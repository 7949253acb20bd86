/*
 * Models a photovoltaic array as a network branch and provides a tracker for its maximum power
 * point. Photovoltaic and PV_MPPT_CFG write configuration records that PV_ARRAY and PV_MPPT read
 * back from the same pointers, so configuration and run calls must come in matching order. In each
 * call PV_ARRAY reduces the photocurrent, diode, shunt and series resistance to a conductance GEQ
 * and a current source CCBR. State between calls lives in STORF.
 */
#include "components/pv_array.hpp"

#include <algorithm>
#include <cmath>

#include "controls/real_pole.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
constexpr f64 kKelvin = 273.15;
// This is 20 ln 10, so the cut-offs in PV_EXP join the true exponential at 1e20 and 1e-20 without
// a jump.
constexpr f64 kExpLimit = 46.0517018599;
// q/k in kelvin per volt, and the same per kilovolt.
constexpr f64 kQoverK = 11594.202898550724;
// Used with node voltages in kilovolts; the per-volt value goes with the band gap Eg in
// electronvolts.
constexpr f64 kQoverKkV = 11594202.898550725;
}  // namespace

f64 PV_EXP(f64 y) {
  if (y >= kExpLimit) return 1e20;
  if (y <= -kExpLimit) return 1e-20;
  return std::exp(y);
}

void Photovoltaic(int32 Ns_mod, int32 Np_mod, int32 Ns_cell, int32 Np_cell, f64 Rs, f64 Rsh, f64 a7, f64 nd,
                  f64 Eg, f64 I0r, f64 Iscr, f64 alpha, f64 Gref, f64 Tref) {
  const int32 q = g_ptrs.NRTCI, p = g_ptrs.NRTCF;
  g_stor.RTCI(q) = Ns_mod;
  g_stor.RTCI(q + 1) = Np_mod;
  g_stor.RTCI(q + 2) = Ns_cell;
  g_stor.RTCI(q + 3) = Np_cell;
  bool bad = false;
  // Reports a failed test and carries on, so one run lists all the bad inputs before it ends.
  auto check = [&](bool fails, const char* text) {
    if (!fails) return;
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    bad = true;
  };
  check(Ns_mod < 1, "Number of series connected modules must be positive");
  check(Np_mod < 1, "Number of parallel connected modules must be positive");
  check(Ns_cell < 1, "Number of cells in series must be positive");
  check(Np_cell < 1, "Number of cells in parallel must be positive");
  check(Tref <= -kKelvin, "Reference temperature must be above absolute zero");
  check(Gref < 1e-38, "Reference irradiance is too small or negative");
  if (bad) ABNORMAL_END("Photovoltaic", 0);

  // Scales cell resistance to the whole array: 10 modules of 36 series cells in 2 parallel
  // strings, with Np_cell = 1, give k = 360 / 2 = 180.
  const f64 k = static_cast<f64>(Ns_mod) * Ns_cell / (static_cast<f64>(Np_mod) * Np_cell);
  const f64 Rs_a = k * Rs, Rsh_a = k * Rsh;
  // The small offset keeps this conductance finite when Rsh is zero.
  g_stor.RTCF(p) = 1.0 / (Rsh_a + 1e-10);
  g_stor.RTCF(p + 1) = a7;
  g_stor.RTCF(p + 2) = Rs_a;
  g_stor.RTCF(p + 3) = Rsh_a;
  g_stor.RTCF(p + 4) = nd;
  g_stor.RTCF(p + 5) = Eg;
  g_stor.RTCF(p + 6) = I0r;
  g_stor.RTCF(p + 7) = Iscr;
  g_stor.RTCF(p + 8) = 1.0 / Gref;
  g_stor.RTCF(p + 9) = Tref + kKelvin;
  g_stor.RTCF(p + 10) = alpha;
  g_ptrs.NRTCI = q + 4;
  g_ptrs.NRTCF = p + 11;
}

void PV_ARRAY(int32 ss, int32 br, f64 G, f64 Tc, f64& Iph, f64& Id, f64& Vm, f64& Ploss) {
  const int32 q = g_ptrs.NRTCI, p = g_ptrs.NRTCF, s = g_ptrs.NSTORF;
  // The two slots are claimed before REAL_POLE is called, so that storage it takes from NSTORF
  // cannot overlap them.
  g_ptrs.NSTORF = s + 2;
  if (g_run.ReadDataPass) {
    g_stor.STORF(s) = g_stor.RTCF(p);
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
  }
  const f64 Ns_mod = g_stor.RTCI(q), Np_mod = g_stor.RTCI(q + 1), Ns_cell = g_stor.RTCI(q + 2),
            Np_cell = g_stor.RTCI(q + 3);
  const f64 Rs_a = g_stor.RTCF(p + 2), Rsh_a = g_stor.RTCF(p + 3), nd = g_stor.RTCF(p + 4), Eg = g_stor.RTCF(p + 5),
            I0r = g_stor.RTCF(p + 6), Iscr = g_stor.RTCF(p + 7), invGref = g_stor.RTCF(p + 8), Tr = g_stor.RTCF(p + 9),
            alpha = g_stor.RTCF(p + 10);
  const f64 T = Tc + kKelvin;

  const int32 nf = g_branch.IEF(br, ss), nt = g_branch.IET(br, ss);
  const f64 vbr = (nf > 0 ? g_nodes.NodeVoltage(nf, ss) : 0.0) - (nt > 0 ? g_nodes.NodeVoltage(nt, ss) : 0.0);
  const f64 cbr = g_branch.CBR(br, ss);
  // Removing the series resistance drop leaves the voltage across the diode and shunt.
  const f64 Vd = vbr - cbr * Rs_a;
  const f64 Vf = REAL_POLE(1.0, 20.0 * g_run.DELT, Vd);
  Vm = Vf / Ns_mod;

  const f64 Iph_c = Iscr * (1.0 + alpha * (T - Tr)) * G * invGref;
  const f64 I0 = I0r * std::pow(T / Tr, 3) * PV_EXP(Eg * (T - Tr) * kQoverK / (Tr * T * nd));
  Id = I0 * (PV_EXP(Vm / Ns_cell * kQoverKkV / (T * nd)) - 1.0) * Np_cell;
  Iph = Iph_c * Np_cell;

  const f64 Ida = Id * Np_mod;
  // The diode enters as a chord conductance, current over voltage. At Vf = 0 the exponential term
  // gives Ida = 0, so this branch yields 0 instead of 0/0.
  const f64 Gd = std::fabs(Vf) < 1e-40 ? Ida * 1e40 : Ida / Vf;
  // Equals 1 / (Rs_a + Rp), where Rp = Rsh_a / (1 + Rsh_a Gd) is the shunt and diode in parallel.
  const f64 Geq = (Rsh_a * Gd + 1.0) / (Rsh_a + Rs_a + Rsh_a * Rs_a * Gd);
  // Losses of one module: shunt, diode, series resistance. The series term
  // (Rs_a cbr / Ns_mod)^2 Ns_mod / (Rs_a Np_mod) is written without the
  // division by Rs_a, and a zero shunt resistance uses the stored shunt
  // conductance, so that zero resistances give finite losses.
  const f64 gsh = Rsh_a > 0.0 ? 1.0 / Rsh_a : g_stor.RTCF(p);
  Ploss = Vm * Vm * Ns_mod * gsh / Np_mod + Vm * Id + Rs_a * cbr * cbr / (Ns_mod * Np_mod);

  // GEQ is rewritten, with MXINV_LOWER called for the branch's nodes, only at set-up or when Gd
  // has moved by more than 1e-10 since the previous call.
  if (g_run.ReadDataPass || std::fabs(g_stor.STORF(s) - Gd) > 1e-10) {
    MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
    g_branch.GEQ(br, ss) = Geq;
    if (g_run.ReadDataPass) g_branch.GEQD(br, ss) = Geq;
    g_stor.STORF(s + 1) = Geq;
  }
  g_stor.STORF(s) = Gd;
  // Norton current of the array: the photocurrent times Rp Geq, the share that would leave through
  // a shorted terminal. The minus sign makes it flow out of the from node.
  g_branch.CCBR(br, ss) = -(Iph * Np_mod) * Rsh_a / (Rsh_a * Gd + 1.0) * Geq;
  g_ptrs.NRTCI = q + 4;
  g_ptrs.NRTCF = p + 11;
}

void PV_MPPT_CFG(f64 Vmax, f64 a2, f64 Tp, f64 V0) {
  const int32 p = g_ptrs.NRTCF;
  g_stor.RTCF(p) = Vmax;
  g_stor.RTCF(p + 1) = a2;
  g_stor.RTCF(p + 2) = Tp;
  g_stor.RTCF(p + 3) = V0;
  g_ptrs.NRTCF = p + 4;
}

void PV_MPPT(f64 V, f64 I, f64& Vref) {
  const int32 p = g_ptrs.NRTCF, s = g_ptrs.NSTORF;
  g_ptrs.NRTCF = p + 4;
  g_ptrs.NSTORF = s + 4;
  const f64 Vmax = g_stor.RTCF(p), Tp = g_stor.RTCF(p + 2), V0 = g_stor.RTCF(p + 3);
  if (g_run.ReadDataPass) {
    g_stor.STORF(s) = 0.0;
    g_stor.STORF(s + 1) = V;
    g_stor.STORF(s + 2) = V * I;
    g_stor.STORF(s + 3) = V0;
  }
  // Between samples the previous reference is held; V0 is returned until the first interval Tp has
  // passed.
  if (g_run.TIME - g_stor.STORF(s) >= Tp) {
    const f64 P = V * I;
    f64 d = 0.0005 * Vmax;
    // The reference steps down if power rose while voltage fell, or fell while voltage did not;
    // otherwise it steps up. If V goes from 0.70 to 0.71 and P from 2.0 to 1.9, d becomes
    // negative.
    if ((P >= g_stor.STORF(s + 2) && V < g_stor.STORF(s + 1)) || (P < g_stor.STORF(s + 2) && V >= g_stor.STORF(s + 1)))
      d = -d;
    const f64 r = std::max(0.2 * Vmax, std::min(0.95 * Vmax, g_stor.STORF(s + 3) + d));
    g_stor.STORF(s) = g_run.TIME;
    g_stor.STORF(s + 1) = V;
    g_stor.STORF(s + 2) = P;
    g_stor.STORF(s + 3) = r;
  }
  Vref = g_stor.STORF(s + 3);
}

}  // namespace korva
