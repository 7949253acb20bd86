/*
 * Steps an induction machine that is tied to network nodes through Norton equivalents. In the
 * read-data pass a call first reads six data records, derives the bases and conductances and
 * enters damping conductances in the network matrix, then goes on into the normal step. Each step
 * loads the state from STOR, moves speed, angle, fluxes, saturation and currents forward from the
 * last solved node voltages, and adds conductances and injections for the next solution.
 * Parameters and state share one STOR block at NEXC and the damping data sit at NSTORF; both
 * pointers move on at the end, so the calling order must stay the same from step to step.
 */
#include "machines/inducmc.hpp"

#include <cmath>
#include <string>

#include "machines/induction_numerics.hpp"
#include "machines/machine_data.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/ss_matrices.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr const char* kName = "INDUCMC";
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kRampPeriods = 18.84955592153876;  // three periods of wb, times wb
constexpr f64 kInvSqrt2 = 0.707106781186548;
constexpr f64 kInvSqrt3 = 0.577350269189626;
constexpr f64 kSqrt3 = 1.732050807568877;
constexpr f64 kThird = 0.333333333333333;

// Work areas of all machine instances, reloaded at every call.
struct InducmcWork {
  ImcReactances X;
  ImcWindings R, psd, psq, id, iq, ed, eq;
  ImcMatrix L, Gamma;
  f64 xs[10], ys[10], slope[9];
};
InducmcWork g_imw;

// The six data records into the machine's record (slots from NEXC).
void read_data(int32 e) {
  f64 v[20];
  MACHINE_RECORD(kName, 1, "R1 to R5", v, 5);
  for (int32 k = 0; k < 5; ++k) g_nodes.STOR(e + 1 + k) = v[k];
  MACHINE_RECORD(kName, 2, "Xm, X1 to X5, X23 to X45", v, 12);
  for (int32 k = 0; k < 12; ++k) g_nodes.STOR(e + 6 + k) = v[k];
  MACHINE_RECORD(kName, 3, "Sr, Vr, wb", v, 3);
  for (int32 k = 0; k < 3; ++k) g_nodes.STOR(e + 18 + k) = v[k];
  MACHINE_RECORD(kName, 4, "J, D, a", v, 3);
  g_nodes.STOR(e + 82) = v[0];
  g_nodes.STOR(e + 83) = v[1];
  g_nodes.STOR(e + 131) = v[2];
  MACHINE_RECORD(kName, 5, "magnetising saturation curve", v, 20);
  for (int32 k = 0; k < 20; ++k) g_nodes.STOR(e + 86 + k) = v[k];
  MACHINE_RECORD(kName, 6, "stator leakage saturation curve", v, 20);
  for (int32 k = 0; k < 20; ++k) g_nodes.STOR(e + 110 + k) = v[k];
}

// Fetches the unsaturated reactances. The step scales X in place and all machines share it, so it
// has to be reloaded at each call before use.
void load_reactances(int32 e) {
  for (int32 k = 1; k <= 12; ++k) g_imw.X(k) = g_nodes.STOR(e + 5 + k);
}

// Set-up of the read-data pass (data, inverse inductance matrix, initial
// state, bases, damping record, table rows, Norton buses and GM entries).
void setup(int32 ss, int32 a, int32 b, int32 c, int32 nn, int32 ra, int32 rb, int32 rc, f64 speed, int32 mode,
           int32 n) {
  const int32 e = g_ptrs.NEXC;
  const int32 p = g_ptrs.NSTORF;
  InducmcWork& w = g_imw;
  // The records come first, since the checks and bases below read their values back from STOR.
  read_data(e);
  const f64 Sr = g_nodes.STOR(e + 18), Vr = g_nodes.STOR(e + 19), wb = g_nodes.STOR(e + 20);
  MACHINE_NONZERO(kName, "The rated power Sr", Sr);
  MACHINE_NONZERO(kName, "The rated voltage Vr", Vr);
  MACHINE_NONZERO(kName, "The base angular frequency wb", wb);
  MACHINE_NONZERO(kName, "The magnetising reactance Xm", g_nodes.STOR(e + 6));
  MACHINE_NONZERO(kName, "The stator leakage reactance X1", g_nodes.STOR(e + 7));
  load_reactances(e);
  imc_store_gamma(w.X, wb, w.L, w.Gamma, 55, n);

  // Clears fluxes, currents, speed, angle and derivatives. The zeroed saturation factors in slots
  // 106 and 130 differ from any real factor, so the first step rebuilds the matrix.
  for (int32 k = 21; k <= 55; ++k) g_nodes.STOR(e + k) = 0.0;
  if (mode == 1) g_nodes.STOR(e + 43) = speed;
  for (int32 k : {81, 84, 106, 107, 108, 109, 130, 132, 133}) g_nodes.STOR(e + k) = 0.0;

  const f64 Vb = Vr * kInvSqrt3;
  // Equal to Vr * Vr / Sr: 13.8 kV and 100 MVA give 1.904 ohm.
  const f64 Zb = 3.0 * Vb * Vb / Sr;
  const f64 Xm = w.X(1);
  f64 sum = 1.0 / Xm;
  // w.L was filled by imc_store_gamma above. Taking Xm from a winding's self reactance leaves its
  // leakage, which goes in parallel with Xm.
  for (int32 k = 2; k <= n; ++k) sum += 1.0 / (wb * w.L(k, k) - Xm);
  const f64 Xss = w.X(2) + 1.0 / sum;
  MACHINE_NONZERO(kName, "The subtransient reactance X''", Xss);

  const f64 DELT = g_run.DELT;
  // These set a conductance and a decaying history for a damping branch. At a constant voltage V
  // the history settles at -STORF(p) * V, because 2/21 of it fades per step and 2/21 of that value
  // is added, so the branch then carries no net current.
  g_stor.STORF(p) = (0.05 * 20.0) / ((1.0 + 20.0) * Zb);
  g_stor.STORF(p + 1) = 2.0 * g_stor.STORF(p) / (1.0 + 20.0);
  g_stor.STORF(p + 2) = (20.0 - 1.0) / (20.0 + 1.0);
  g_nodes.STOR(e + 85) = DELT * wb / (2.0 * Zb * Xss);
  const f64 ta = g_nodes.STOR(e + 131);
  // Base impedance seen from the rotor terminals, used for the rotor damping and for Gr.
  const f64 Zr = Zb / (ta * ta);
  g_stor.STORF(p + 6) = (0.05 * 20.0) / ((1.0 + 20.0) * Zr);
  g_stor.STORF(p + 7) = 2.0 * g_stor.STORF(p + 6) / (20.0 + 1.0);

  auto row = [&](int32 kind, int32 node, f64 value) {
    HarmonicRow& h = HARM_APPEND(kName, kind);
    h.HarmIndex[0] = node;
    h.HarmIndex[1] = 0;
    h.HarmSubsystem = ss;
    h.HarmValue[0] = value;
  };
  for (int32 x : {a, b, c})
    if (x != 0) row(1, x, Zb * Xss / wb);
  const f64 X2 = g_nodes.STOR(e + 8);
  const bool rotor = ra != 0 || rb != 0 || rc != 0;
  // Slot 134 below divides by X2, but its value is used only at rotor nodes, so a machine without
  // rotor terminals may leave X2 at zero.
  if (rotor) MACHINE_NONZERO(kName, "The rotor leakage reactance X2 of a machine with rotor terminals", X2);
  g_nodes.STOR(e + 134) = DELT * wb / (2.0 * Zr * X2);
  for (int32 x : {ra, rb, rc})
    if (x != 0) row(1, x, X2 * Zb / wb);
  g_nodes.STOR(e + 135) = 1.0 / Zb;
  if (nn != 0) row(0, nn, 1.0 / g_nodes.STOR(e + 135));

  for (int32 x : {a, b, c, ra, rb, rc})
    if (x != 0) g_nodes.NortonFlag(x, ss) = kTrue;
  GmView gm;
  SpView sp;
  SSV_GM(ss, gm);
  SSV_SPARS(ss, sp);
  const f64 F0 = g_stor.STORF(p), F6 = g_stor.STORF(p + 6);
  // Without a neutral node the damping conductance goes on the diagonal of each stator node. With
  // one it links the node to nn, entered in both places to keep the matrix symmetric. The entries
  // are added to what is there, so this must run once per machine and run.
  if (nn == 0) {
    for (int32 x : {a, b, c})
      if (x != 0) {
        gm(x, x) += F0;
        sp.set(x, x);
      }
  } else {
    g_nodes.NortonFlag(nn, ss) = kTrue;
    for (int32 x : {a, b, c})
      if (x != 0) {
        gm(x, nn) += F0;
        gm(nn, x) += F0;
        sp.set(x, nn);
        sp.set(nn, x);
      }
  }
  for (int32 x : {ra, rb, rc})
    if (x != 0) {
      gm(x, x) += F6;
      sp.set(x, x);
    }
}

[[noreturn]] void saturation_error() {
  textio::FreeLine().text("ERROR in saturation data").write();
  textio::FreeLine().text("First point need to be 0,0 and Second point").write();
  textio::FreeLine().text("should be in the unsaturated region").write();
  textio::FreeLine().text("Points should be entered in ascending order.").write();
  ABNORMAL_END(kName, 0);
}

}  // namespace

void IMC_SATCURVE(f64 I, f64& factor, int32 curve) {
  InducmcWork& w = g_imw;
  // Points are x, y pairs: curve 1 starts at slot 86 and the other at slot 110. NEXC must still
  // stand at this machine's block.
  const int32 base = g_ptrs.NEXC + (curve == 1 ? 85 : 109);
  int32 P = 10;
  for (int32 k = 1; k <= 10; ++k) {
    const f64 x = g_nodes.STOR(base + 2 * k - 1);
    if (x < -1e-20) {
      // A negative x closes the curve after k - 1 points.
      P = k - 1;
      break;
    }
    w.xs[k - 1] = x;
    w.ys[k - 1] = g_nodes.STOR(base + 2 * k);
  }
  const f64* xs = w.xs;
  const f64* ys = w.ys;
  if (g_run.ReadDataPass) {
    bool bad = P == 0 || std::fabs(xs[0]) > 1e-20 || std::fabs(ys[0]) > 1e-20;
    // Both coordinates must rise strictly, which keeps the slopes positive and the divisions below
    // valid.
    for (int32 k = 1; !bad && k <= P - 1; ++k)
      bad = xs[k] - xs[k - 1] < 1e-20 || ys[k] - ys[k - 1] < 1e-20;
    if (bad) saturation_error();
  }
  if (P < 3 || I <= xs[1]) {
    factor = 1.0;
    return;
  }
  for (int32 k = 1; k <= P - 1; ++k) w.slope[k - 1] = (ys[k] - ys[k - 1]) / (xs[k] - xs[k - 1]);
  // The last segment is the default and so extends beyond the final point. For (0,0), (1,1),
  // (2,1.4), (3,1.6), I = 2.5 gives 1.5 / 2.5 = 0.6 and I = 4 gives 1.8 / 4 = 0.45.
  int32 k = P - 1;
  for (int32 j = 2; j <= P - 1; ++j)
    if (I <= xs[j]) {
      k = j;
      break;
    }
  factor = (ys[k - 1] + w.slope[k - 1] * (I - xs[k - 1])) / (w.slope[0] * I);
}

void INDUCMC(int32 ss, int32 a, int32 b, int32 c, int32 nn, int32 ra, int32 rb, int32 rc, f64 speed, int32 mode,
             f64 Tm, int32 N) {
  if (N < 0 || N > 3) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                 "The number of rotor circuits besides the rotor winding must be 0 to 3, not " + std::to_string(N));
    ABNORMAL_END(kName, 0);
  }
  MACHINE_FOOTPRINT(kName, "STOR", g_ptrs.NEXC + 1, g_ptrs.NEXC + kInducmcStor,
                    static_cast<int32>(g_nodes.STOR.size()));
  MACHINE_FOOTPRINT(kName, "STORF", g_ptrs.NSTORF, g_ptrs.NSTORF + kInducmcStorf - 1,
                    static_cast<int32>(g_stor.STORF.size()));
  const int32 n = N + 2;
  // Has to come before the load below, which reads the slots that setup fills.
  if (g_run.ReadDataPass) setup(ss, a, b, c, nn, ra, rb, rc, speed, mode, n);

  InducmcWork& W = g_imw;
  const int32 e = g_ptrs.NEXC;
  const int32 p = g_ptrs.NSTORF;
  auto S = [e](int32 k) -> f64& { return g_nodes.STOR(e + k); };
  const f64 DELT = g_run.DELT;
  const f64 TIME = g_run.TIME;

  // 1. Load.
  load_reactances(e);
  for (int32 k = 1; k <= 5; ++k) W.R(k) = S(k);
  const f64 Vb = S(19) * kInvSqrt3;
  // Base current per phase: 100 MVA at 13.8 kV gives Vb = 7.967 kV and Ib = 4.184 kA.
  const f64 Ib = S(18) / (3.0 * Vb);
  const f64 wb = S(20);
  for (int32 k = 1; k <= n; ++k) {
    W.psd(k) = S(20 + k);
    W.psq(k) = S(25 + k);
    W.id(k) = S(31 + k);
    W.iq(k) = S(36 + k);
  }
  f64 psi0 = S(31);
  f64 i0 = S(42);
  const f64 w_old = S(43), th_old = S(44);
  IMC_MATSTOR(W.Gamma, 55, 0, n);

  // 2. Shaft.
  f64 w;
  if (mode == 0) {
    MACHINE_NONZERO(kName, "The inertia J of a machine in torque mode", S(82));
    // Uses the torque stored by the previous step. Setup zeroes S(81) and S(84), so the first step
    // starts with no electrical torque and counts only half of the new acceleration.
    const f64 A = ((S(81) - Tm) - w_old * S(83)) / S(82);
    w = w_old + (DELT / 2.0) * (S(84) + A);
    S(84) = A;
  } else {
    w = speed;
  }
  S(43) = w;

  // 3. Angle.
  f64 theta = th_old + (DELT / 2.0) * wb * (w_old + w);
  if (theta >= kTwoPi) theta -= kTwoPi;
  if (theta <= -kTwoPi) theta += kTwoPi;
  S(44) = theta;

  // 4. Stator voltages.
  const f64 vn = nn != 0 ? g_nodes.NodeVoltage(nn, ss) : 0.0;
  const int32 st[3] = {a, b, c};
  Imc3 vabc, vdq0;
  // A phase without a node counts as 0 V, and the voltages are taken against the neutral, or
  // against 0 when nn is 0.
  for (int32 k = 0; k < 3; ++k) vabc(k + 1) = ((st[k] != 0 ? g_nodes.NodeVoltage(st[k], ss) : 0.0) - vn) / Vb;
  IMC_PARK(vabc, vdq0, theta, 1);
  S(107) = vdq0(1);
  S(108) = vdq0(2);
  S(109) = vdq0(3);

  // 5. Rotor winding voltages (rotor terminals fixed to the rotor frame).
  const f64 ta = S(131);
  const int32 rt[3] = {ra, rb, rc};
  f64 u[3];
  for (int32 k = 0; k < 3; ++k) u[k] = rt[k] != 0 ? g_nodes.NodeVoltage(rt[k], ss) * ta / Vb : 0.0;
  const f64 um = (u[0] + u[1] + u[2]) * kThird;
  // With the mean um taken out, a voltage common to all rotor terminals has no effect. u = {1, 0,
  // -1} gives va = 1 and vbt = -0.577.
  const f64 va = (2.0 * (u[0] - um) - (u[1] - um) - (u[2] - um)) * kThird;
  const f64 vbt = ((u[2] - um) - (u[1] - um)) * kInvSqrt3;
  S(132) = va;
  S(133) = vbt;

  // 6-8. Start-of-step derivatives and the integration check.
  for (int32 k = 1; k <= n; ++k) W.ed(k) = -W.R(k) * W.id(k);
  // The speed voltage pairs the old speed with the old fluxes. Rotor windings have no such term,
  // as d and q turn with the rotor.
  W.ed(1) += vdq0(1) - wb * W.psq(1) * w_old;
  W.ed(2) += va;
  for (int32 k = 2; k <= n; ++k)
    if (W.ed(k) > 1e10) {
      textio::FreeLine().text("Integration Error:").write();
      textio::FreeLine().text("The values of winding parameters are: ").text("  R - too large, L - too small.").write();
      ABNORMAL_END(kName, 0);
    }
  for (int32 k = 1; k <= n; ++k) W.eq(k) = -W.R(k) * W.iq(k);
  W.eq(1) += vdq0(2) + wb * W.psd(1) * w_old;
  W.eq(2) += vbt;
  const f64 e0 = vdq0(3) - W.R(1) * i0;

  // 9-10. End-of-step voltages and the flux step.
  const f64 theta_p = theta + (DELT / 2.0) * wb * (w + w_old);
  Imc3 vend;
  IMC_PARK(vabc, vend, theta_p, 1);
  IMC_FLUXSTEP(W.R, W.X(2), W.Gamma, W.psd, W.psq, psi0, W.ed, W.eq, e0, w, vend, wb, va, vbt, n);

  // 11. Saturation inputs from the start-of-step currents.
  const f64 tramp = kRampPeriods / wb;
  const f64 r = TIME < tramp ? TIME / tramp : 1.0;
  f64 sd = 0.0, sq = 0.0;
  for (int32 k = 1; k <= n; ++k) {
    sd += W.id(k);
    sq += W.iq(k);
  }
  // The magnetising current is the length of the summed d and q currents of all windings, brought
  // from peak to rms: sums of 1.2 and 0.5 give 1.3 * 0.707 = 0.919 at full ramp.
  const f64 Im = std::sqrt(sd * sd + sq * sq) * kInvSqrt2 * r;
  const f64 Is = (std::sqrt(W.id(1) * W.id(1) + W.iq(1) * W.iq(1)) * kInvSqrt2 + i0) * r;
  f64 fm = 1.0, fs = 1.0;
  IMC_SATCURVE(Im, fm, 1);
  IMC_SATCURVE(Is, fs, 2);

  // 12. Matrix update.
  if (std::fabs(fm - S(106)) > 1e-6 || std::fabs(fs - S(130)) >= 1e-6) {
    W.X(1) *= fm;
    S(106) = fm;
    W.X(2) *= fs;
    S(130) = fs;
    imc_store_gamma(W.X, wb, W.L, W.Gamma, 55, n);
  }

  // 13-14. Currents.
  Imc3 iabc;
  // Follows the rebuild so that the currents fit the new fluxes and the new saturation together.
  i0 = imc_stator_currents(W.Gamma, W.psd, W.psq, W.id, W.iq, psi0, wb, W.X(2), theta, iabc, n);

  // 15. Store.
  for (int32 k = 1; k <= n; ++k) {
    S(20 + k) = W.psd(k);
    S(25 + k) = W.psq(k);
    S(31 + k) = W.id(k);
    S(36 + k) = W.iq(k);
    S(44 + k) = W.ed(k);
    S(49 + k) = W.eq(k);
  }
  S(31) = psi0;
  S(42) = i0;
  S(55) = e0;

  // 16. Norton conductances.
  const f64 Gs = S(85), Gr = S(134), Gn = S(135);
  mark_norton_rows(ss);  // and the injections of 19 and 20
  // These conductances are added again at each call, unlike the damping entries that setup puts
  // into the matrix once.
  for (int32 x : st)
    if (x != 0) g_nodes.NortonG(x, ss) += Gs;
  if (nn != 0) g_nodes.NortonG(nn, ss) += Gn;
  for (int32 x : rt)
    if (x != 0) g_nodes.NortonG(x, ss) += Gr;

  // 17. Damping branch histories from the last solution's voltages.
  for (int32 k = 0; k < 3; ++k) {
    if (st[k] != 0)
      g_stor.STORF(p + 3 + k) =
          g_stor.STORF(p + 3 + k) * g_stor.STORF(p + 2) - (g_nodes.NodeVoltage(st[k], ss) - vn) * g_stor.STORF(p + 1);
    if (rt[k] != 0)
      g_stor.STORF(p + 8 + k) =
          g_stor.STORF(p + 8 + k) * g_stor.STORF(p + 2) - g_nodes.NodeVoltage(rt[k], ss) * g_stor.STORF(p + 7);
  }

  // 18. Rotor terminal currents (kA), not ramped.
  const f64 ir[3] = {Ib * ta * W.id(2), (-W.id(2) - kSqrt3 * W.iq(2)) * 0.5 * Ib * ta,
                     (kSqrt3 * W.iq(2) - W.id(2)) * 0.5 * Ib * ta};

  // 19. Stator and neutral injections.
  const f64 Ir = Ib * r;
  // Gs times the last voltage offsets what the Norton conductance will draw at that voltage, so an
  // unchanged voltage leaves just the machine current and the damping history.
  for (int32 k = 0; k < 3; ++k)
    if (st[k] != 0)
      g_nodes.NortonI(st[k], ss) += (Gs * g_nodes.NodeVoltage(st[k], ss) - g_stor.STORF(p + 3 + k)) - iabc(k + 1) * Ir;
  // The neutral gets back the three damping histories and three times the zero-sequence current,
  // which the phases have drawn.
  if (nn != 0)
    g_nodes.NortonI(nn, ss) +=
        g_stor.STORF(p + 3) + g_stor.STORF(p + 4) + g_stor.STORF(p + 5) + Gn * vn + 3.0 * i0 * Ir;

  // 20. Rotor injections without their common part.
  f64 d[3];
  for (int32 k = 0; k < 3; ++k)
    d[k] = rt[k] != 0 ? (Gr * g_nodes.NodeVoltage(rt[k], ss) - ir[k]) - g_stor.STORF(p + 8 + k) : 0.0;
  // The mean is over three even when a terminal is missing, and a missing one counts as 0. d =
  // {0.6, 0, 0.3} gives dm = 0.3 and injections 0.3, -0.3 and 0.
  const f64 dm = (d[0] + d[1] + d[2]) / 3.0;
  for (int32 k = 0; k < 3; ++k)
    if (rt[k] != 0) g_nodes.NortonI(rt[k], ss) += d[k] - dm;

  // 21. Torque and outputs.
  const f64 Te = 0.5 * wb * (W.psq(1) * W.id(1) - W.psd(1) * W.iq(1));
  S(81) = Te;
  // At imposed speed this is the shaft torque that balances the motion, from electrical torque,
  // damping and inertia; in torque mode it repeats Tm.
  S(136) = mode == 1 ? Te - w * S(83) - S(82) * (w - w_old) / DELT : Tm;
  S(137) = w;

  // 22.
  g_ptrs.NEXC += kInducmcStor;
  g_ptrs.NSTORF += kInducmcStorf;
}

}  // namespace korva
