/*
 * Steps an induction machine whose phases are network branches with a constant conductance and a
 * current source renewed at each step. Set-up packs parameters, curves and derived conductances
 * into one block at the RTCF pointer. The step reads that block, takes the state from STOR,
 * advances speed, angle, fluxes, saturation and currents in that order, and writes state and
 * branch sources back. Both advance the shared storage pointers by fixed sizes, so machines must
 * be stepped in the order in which they were set up. Quantities are per unit on the rated phase
 * voltage.
 */
#include "machines/imc_deferred.hpp"

#include <cmath>
#include <string>

#include "controls/branch_measures.hpp"
#include "machines/induction_numerics.hpp"
#include "machines/machine_data.hpp"
#include "machines/rc_companion.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kName = "INDUCMC";
constexpr f64 kTwoPi = 6.283185307179586;
// Three turns in radians; divided by wb it is the length of three base periods, 0.05 s at wb =
// 377.
constexpr f64 kRampPeriods = 18.84955592153876;
constexpr f64 kInvSqrt2 = 0.707106781186548;
constexpr f64 kInvSqrt3 = 0.577350269189626;
constexpr f64 kSqrt3 = 1.732050807568877;

[[noreturn]] void refuse(const std::string& text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(kName, 0);
}

// n counts the stator winding plus the rotor windings. The state block has five slots for each d
// or q quantity, so a sixth winding would run into the next quantity.
void check_windings(int32 n) {
  if (n < 2 || n > 5)
    refuse("The number of windings per axis must be 2 to 5, not " +
           std::to_string(n));
}

// Set-up shared by both rating forms: vs the voltage scale, Zb the base
// impedance; option < 0 for the line-to-line form (no flag).
void imc_setup(int32 m, int32 option, f64 S, f64 V, f64 wb, f64 J, f64 D, f64 a, f64 Rsn, f64 k, const f64* R,
               const f64* X, const f64* lx, const f64* ly, const f64* mx, const f64* my, bool ph) {
  const int32 n = m + 2;
  check_windings(n);
  const int32 p = g_ptrs.NRTCF;
  MACHINE_FOOTPRINT(kName, "RTCF", p, p + kImcConstants - 1, static_cast<int32>(g_stor.RTCF.size()));
  MACHINE_FOOTPRINT(kName, "RTCI", g_ptrs.NRTCI, g_ptrs.NRTCI, static_cast<int32>(g_stor.RTCI.size()));
  if (ph) MACHINE_FOOTPRINT(kName, "RTCL", g_ptrs.NRTCL, g_ptrs.NRTCL, static_cast<int32>(g_stor.RTCL.size()));
  g_stor.RTCI(g_ptrs.NRTCI) = n;
  if (ph) g_stor.RTCL(g_ptrs.NRTCL) = to_logical(option == 2);
  for (int32 i = 0; i < 5; ++i) g_stor.RTCF(p + i) = R[i];
  for (int32 i = 0; i < 12; ++i) g_stor.RTCF(p + 5 + i) = X[i];
  g_stor.RTCF(p + 17) = S;
  if (V < 0.001) refuse("Unrealistic rated voltage");
  // The scale takes a phase voltage to per unit of the rated phase voltage, which is V / sqrt(3)
  // in the line-to-line form and V itself in the other. The test above keeps a zero or negative V
  // out of this division.
  g_stor.RTCF(p + 18) = ph ? 1.0 / V : kSqrt3 / V;
  g_stor.RTCF(p + 19) = wb;
  g_stor.RTCF(p + 20) = J;
  g_stor.RTCF(p + 21) = D;
  MACHINE_NONZERO(kName, "The rated power S", S);
  MACHINE_NONZERO(kName, "The base angular frequency wb", wb);
  MACHINE_NONZERO(kName, "The stator leakage reactance X(2)", X[1]);
  MACHINE_NONZERO(kName, "The rotor leakage reactance X(3)", X[2]);
  MACHINE_NONZERO(kName, "The terminal R-C resistance Rsn", Rsn);
  // Both forms give the same base: S = 100 with V = 10 line to line gives 1 ohm, and so does V =
  // 5.7735 line to neutral, 3 * 33.33 / 100.
  const f64 Zb = ph ? 3.0 * V * V / S : V * V / S;
  // Effective leakage of each rotor winding: its own plus every mutual
  // leakage of a pair it belongs to.
  auto Xk = [X](int32 i) { return X[i - 1]; };
  f64 sum = 0.0;
  for (int32 w = 1; w <= n; ++w) {
    f64 T = w == 1 ? Xk(1) : Xk(w + 1);
    if (w >= 2)
      for (int32 j = 2; j <= n; ++j) {
        if (j == w) continue;
        // The pairs (2,3), (2,4), (2,5), (3,4), (3,5) and (4,5) lie in X(7) to X(12), smaller
        // winding first. With n = 5, winding 4 therefore sums X(5) + X(8) + X(10) + X(12).
        const int32 r = w < j ? w : j, c = w < j ? j : w;
        T += Xk(r <= 3 ? 7 + 3 * (r - 2) + (c - r - 1) : 12);
      }
    if (T == 0.0) refuse("The effective reactance T(" + std::to_string(w) + ") must not be zero");
    sum += 1.0 / T;
  }
  // Stator leakage in series with the parallel of the magnetising and rotor branches. For n = 2
  // with X(1) = 3 and X(2) = X(3) = 0.1, sum is 10.33 and Xss about 0.197.
  const f64 Xss = Xk(2) + 1.0 / sum;
  MACHINE_NONZERO(kName, "The subtransient reactance X''", Xss);
  const f64 DELT = g_run.DELT;
  // Trapezoidal conductance DELT / (2L) of the inductance L = Zb * Xss / wb; the step gives it to
  // the stator branches.
  g_stor.RTCF(p + 22) = DELT * wb / (2.0 * Zb * Xss);
  for (int32 i = 1; i <= 10; ++i) {
    g_stor.RTCF(p + 23 + 2 * (i - 1)) = mx[i - 1];
    g_stor.RTCF(p + 24 + 2 * (i - 1)) = my[i - 1];
    g_stor.RTCF(p + 43 + 2 * (i - 1)) = lx[i - 1];
    g_stor.RTCF(p + 44 + 2 * (i - 1)) = ly[i - 1];
  }
  g_stor.RTCF(p + 63) = a;
  g_stor.RTCF(p + 64) = DELT * wb / (2.0 * (Zb / (a * a)) * Xk(3));
  g_stor.RTCF(p + 65) = Rsn;
  g_stor.RTCF(p + 66) = k;
  g_ptrs.NRTCI += 1;
  g_ptrs.NRTCF += kImcConstants;
  if (ph) g_ptrs.NRTCL += 1;
}

// Work areas, one set per variant.
struct ImcWork {
  ImcReactances X;
  ImcWindings R, psd, psq, id, iq, fd, fq;
  ImcMatrix L, Gamma;
};
// Shared by all machines of a variant: whatever the next step needs must go to STOR, since another
// machine's step overwrites these areas.
ImcWork g_work_ll, g_work_ph;

void check_branch(int32 ss, int32 br, bool may_be_zero, const char* what) {
  if (br == 0 && may_be_zero) return;
  if (br >= 1 && br <= g_solve.BranchCount(ss)) return;
  refuse(std::string("The ") + what + " branch number " + std::to_string(br) + " is not a branch of subsystem " +
         std::to_string(ss));
}

void imc_step(bool ph, ImcWork& W, int32 ss, const int32 st[3], const int32 cs[3], const int32 rt[3],
              const int32 cr[3], f64 speed, int32 mode, f64 Tl, int32 rotor_option) {
  const int32 foot = ph ? kImcStorPH : kImcStorLL;
  MACHINE_FOOTPRINT(kName, "STOR", g_ptrs.NEXC + 1, g_ptrs.NEXC + foot, static_cast<int32>(g_nodes.STOR.size()));
  MACHINE_FOOTPRINT(kName, "RTCF", g_ptrs.NRTCF, g_ptrs.NRTCF + kImcConstants - 1,
                    static_cast<int32>(g_stor.RTCF.size()));
  MACHINE_FOOTPRINT(kName, "RTCI", g_ptrs.NRTCI, g_ptrs.NRTCI, static_cast<int32>(g_stor.RTCI.size()));
  if (ph) MACHINE_FOOTPRINT(kName, "RTCL", g_ptrs.NRTCL, g_ptrs.NRTCL, static_cast<int32>(g_stor.RTCL.size()));

  // A. Constants.
  const int32 n = g_stor.RTCI(g_ptrs.NRTCI);
  check_windings(n);
  const int32 p = g_ptrs.NRTCF;
  const int32 e = g_ptrs.NEXC;
  // C counts from 0 at NRTCF, S from 1 after NEXC: C(22) is the 23rd constant, S(23) the 23rd
  // state slot.
  auto C = [p](int32 k) { return g_stor.RTCF(p + k); };
  auto S = [e](int32 k) -> f64& { return g_nodes.STOR(e + k); };
  const bool flag = ph && is_true(g_stor.RTCL(g_ptrs.NRTCL));
  for (int32 k = 1; k <= 5; ++k) W.R(k) = C(k - 1);
  for (int32 k = 1; k <= 12; ++k) W.X(k) = C(4 + k);
  const f64 vs = C(18), wb = C(19), J = C(20), D = C(21), G = C(22), ta = C(63), Gr = C(64);
  const f64 Ibase = C(17) * (1.0 / 3.0) * vs;
  const f64 Zb = 1.0 / (vs * Ibase);
  const f64 DELT = g_run.DELT;

  // B. First step of a run from the data files.
  if (g_run.ReadDataPass) {
    for (int32 k = 0; k < 3; ++k) {
      check_branch(ss, st[k], false, "stator");
      check_branch(ss, cs[k], false, "stator R-C");
      check_branch(ss, rt[k], true, "rotor");
      check_branch(ss, cr[k], true, "rotor R-C");
    }
    // Seeding the old speed makes w_old equal w in the first step, so the angle advances at full
    // speed and the J term of S(70) is not a spike.
    if (mode == 1) S(23) = speed;
    imc_store_gamma(W.X, wb, W.L, W.Gamma, 35, n);
    auto rows = [&](int32 br, f64 Rohm, f64 Lh) {
      HarmonicRow& h9 = HARM_APPEND(kName, 9);
      h9.HarmIndex[0] = br;
      h9.HarmIndex[1] = 0;
      h9.HarmSubsystem = ss;
      HarmonicRow& h12 = HARM_APPEND(kName, 12);
      h12.HarmIndex[0] = g_branch.IEF(br, ss);
      h12.HarmIndex[1] = g_branch.IET(br, ss);
      h12.HarmSubsystem = ss;
      h12.HarmValue[0] = Rohm;
      h12.HarmValue[1] = Lh;
      h12.HarmValue[2] = -1.0;
    };
    // DELT / (2G) turns the stored conductance back into the inductance Zb * Xss / wb.
    for (int32 k = 0; k < 3; ++k) rows(st[k], W.R(1) * Zb, DELT / (2.0 * G));
    for (int32 k = 0; k < 3; ++k)
      if (rt[k] != 0) rows(rt[k], W.R(2) * Zb, W.X(3) * Zb / wb);
    for (int32 k = 0; k < 3; ++k) {
      g_branch.DEFRDBR(st[k], ss) = kTrue;
      branch_kinds_may_change(ss);
      g_branch.GEQ(st[k], ss) = G;
    }
    const f64 Rc = C(65) * Zb;
    // The capacitance makes the R-C time constant C(66) time steps long. With DELT = 50e-6, 10
    // steps and Rc = 100 ohm, Cc is 5 microfarads: 100 * 5e-6 = 500e-6 s.
    const f64 Cc = 1000000.0 * DELT * C(66) / Rc;
    for (int32 k = 0; k < 3; ++k) RC_COMPANION(ss, cs[k], Rc, Cc);
    for (int32 k = 0; k < 3; ++k)
      if (rt[k] != 0) {
        g_branch.DEFRDBR(rt[k], ss) = kTrue;
        branch_kinds_may_change(ss);
        g_branch.GEQ(rt[k], ss) = Gr;
      }
    if (cr[0] != 0 || cr[1] != 0 || cr[2] != 0)
      MACHINE_NONZERO(kName, "The turns ratio a of a machine with rotor R-C branches", ta);
    const f64 Rr = Rc / (ta * ta);
    const f64 Cr = 1000000.0 * DELT * C(66) / Rr;
    auto rotor_rc = [&](int32 k) { RC_COMPANION(ss, cr[k], rt[k] != 0 ? Rr : -1.0, Cr); };
    if (cr[0] != 0) rotor_rc(0);
    if (cr[1] != 0) {
      rotor_rc(1);
      if (cr[2] != 0) rotor_rc(2);
    }
  }

  // Load the state.
  for (int32 k = 1; k <= n; ++k) {
    W.psd(k) = S(k);
    W.psq(k) = S(5 + k);
    W.id(k) = S(11 + k);
    W.iq(k) = S(16 + k);
  }
  f64 psi0 = S(11);
  f64 i0 = S(22);
  IMC_MATSTOR(W.Gamma, 35, 0, n);

  // C. Mechanical equation and rotor angle.
  const f64 w_old = S(23), th_old = S(24);
  f64 w;
  if (mode == 0) {
    MACHINE_NONZERO(kName, "The mechanical time constant J of a machine in torque mode", J);
    // S(61) is the electrical torque of the previous step. The speed then follows from the mean of
    // the last acceleration, S(62), and this one: 0.1 and 0.1 with DELT = 0.001 raise w by 0.0001.
    const f64 acc = ((S(61) - Tl) - D * w_old) / J;
    w = w_old + (DELT / 2.0) * (S(62) + acc);
    S(62) = acc;
  } else {
    w = speed;
  }
  // The angle uses the mean of old and new speed. One correction by a full turn is enough as long
  // as a step turns the rotor by less than that: 6.29 becomes 0.0068.
  f64 theta = th_old + (DELT / 2.0) * wb * (w_old + w);
  if (theta >= kTwoPi) theta -= kTwoPi;
  if (theta <= -kTwoPi) theta += kTwoPi;
  S(23) = w;
  S(24) = theta;

  // D. Terminal voltages.
  Imc3 u, v;
  for (int32 k = 0; k < 3; ++k) u(k + 1) = BR_VOLTAGE(ss, st[k]) * vs;
  IMC_PARK(u, v, theta, 1);
  S(64) = v(1);
  S(65) = v(2);
  S(66) = v(3);
  f64 r[3];
  for (int32 k = 0; k < 3; ++k) r[k] = rt[k] > 0 ? BR_VOLTAGE(ss, rt[k]) * vs * ta : 0.0;
  // Rotor phases are fixed to the rotor frame, so no angle enters. A part common to all three
  // cancels; r = {1, -0.5, -0.5} gives va = 1 and vb = 0.
  const f64 va = (2.0 * r[0] - r[1] - r[2]) / 3.0;
  const f64 vb = (r[2] - r[1]) * kInvSqrt3;
  S(68) = va;
  S(69) = vb;

  // E. Start-of-step derivatives.
  for (int32 k = 1; k <= n; ++k) {
    W.fd(k) = -W.R(k) * W.id(k);
    W.fq(k) = -W.R(k) * W.iq(k);
  }
  // The stator equations alone carry a speed voltage, because the rotor windings do not move in
  // the rotor frame used for d and q. It takes w_old, to match the start-of-step fluxes.
  W.fd(1) += v(1) - wb * w_old * W.psq(1);
  W.fq(1) += v(2) + wb * w_old * W.psd(1);
  W.fd(2) += va;
  W.fq(2) += vb;
  const f64 f0 = v(3) - W.R(1) * i0;
  for (int32 k = 2; k <= n; ++k)
    if (W.fd(k) > 1e10) refuse("Integration Error");

  // F. Flux step.
  const f64 theta_p = theta + (DELT / 2.0) * wb * (w_old + w);
  Imc3 vp;
  IMC_PARK(u, vp, theta_p, 1);
  // The flux step still works with the matrix of the previous step; the saturation found below
  // first acts on the currents.
  IMC_FLUXSTEP(W.R, W.X(2), W.Gamma, W.psd, W.psq, psi0, W.fd, W.fq, f0, w, vp, wb, va, vb, n);

  // G. Saturation from the last step's currents.
  const f64 tramp = kRampPeriods / wb;
  // The ramp is 0 at TIME = 0, so both saturation currents start at zero and their factors at 1.
  const f64 ramp = g_run.TIME < tramp ? g_run.TIME / tramp : 1.0;
  f64 sd = 0.0, sq = 0.0;
  for (int32 k = 1; k <= n; ++k) {
    sd += W.id(k);
    sq += W.iq(k);
  }
  const f64 x1 = std::sqrt(sd * sd + sq * sq) * kInvSqrt2 * ramp;
  const f64 x2 = (std::sqrt(W.id(1) * W.id(1) + W.iq(1) * W.iq(1)) * kInvSqrt2 + i0) * ramp;
  f64 f1 = 1.0, f2 = 1.0, f3 = 1.0;
  IMC_SATFACT(x1, f1, 23);
  IMC_SATFACT(x2, f2, 43);
  bool change;
  // The third factor reads the leakage curve with the current of rotor winding 2. Its slot, S(78),
  // exists only in the larger state block of this variant; in the other it would belong to the
  // next block.
  if (ph) {
    const f64 x3 = std::sqrt(W.id(2) * W.id(2) + W.iq(2) * W.iq(2)) * kInvSqrt2 * ramp;
    IMC_SATFACT(x3, f3, 43);
    change = std::fabs(f1 - S(63)) > 1e-6 || std::fabs(f2 - S(67)) > 1e-6 || (flag && std::fabs(f3 - S(78)) > 1e-6);
  } else {
    change = std::fabs(f1 - S(63)) > 1e-6 || std::fabs(f2 - S(67)) >= 1e-6;
  }
  // The matrix is rebuilt only when a factor has moved. W.X was reloaded from the constants at the
  // top of the step, so the factors multiply unsaturated reactances and do not pile up.
  if (change) {
    S(63) = f1;
    S(67) = f2;
    if (ph) S(78) = f3;
    W.X(1) *= f1;
    W.X(2) *= f2;
    if (flag) W.X(3) *= f3;
    imc_store_gamma(W.X, wb, W.L, W.Gamma, 35, n);
  }

  // H. Currents.
  Imc3 iabc;
  i0 = imc_stator_currents(W.Gamma, W.psd, W.psq, W.id, W.iq, psi0, wb, W.X(2), theta, iabc, n);

  // I. Store the state.
  for (int32 k = 1; k <= n; ++k) {
    S(k) = W.psd(k);
    S(5 + k) = W.psq(k);
    S(11 + k) = W.id(k);
    S(16 + k) = W.iq(k);
    S(24 + k) = W.fd(k);
    S(29 + k) = W.fq(k);
  }
  S(11) = psi0;
  S(22) = i0;
  S(35) = f0;

  // J. Injections for the next solution.
  for (int32 k = 0; k < 3; ++k) g_branch.CCBR(st[k], ss) = iabc(k + 1) * Ibase * ramp - G * BR_VOLTAGE(ss, st[k]);
  // Inverse of the rotor voltage transform above: the three phase currents add up to zero, and (c
  // - b) / sqrt(3) gives iq back.
  const f64 j[3] = {Ibase * ta * W.id(2), Ibase * ta * (-W.id(2) - kSqrt3 * W.iq(2)) / 2.0,
                    Ibase * ta * (kSqrt3 * W.iq(2) - W.id(2)) / 2.0};
  f64 ex[3];
  for (int32 k = 0; k < 3; ++k) ex[k] = rt[k] != 0 ? Gr * BR_VOLTAGE(ss, rt[k]) - j[k] : 0.0;
  // Removing the mean leaves rotor sources that add up to zero when all three branches exist: ex =
  // {3, 1, 2} gives m = 2 and sources -1, 1, 0. A missing branch counts as 0 in the mean.
  const f64 m = (ph && rotor_option == 1) ? 0.0 : (ex[0] + ex[1] + ex[2]) / 3.0;
  for (int32 k = 0; k < 3; ++k)
    if (rt[k] != 0) g_branch.CCBR(rt[k], ss) = m - ex[k];

  // K. Torque and outputs.
  const f64 Te = 0.5 * wb * (W.psq(1) * W.id(1) - W.psd(1) * W.iq(1));
  S(61) = Te;
  // With imposed speed the slot reports the load torque that fits the motion: electrical torque
  // less damping and less J times the rate of change of speed.
  S(70) = mode == 1 ? Te - D * w - J * (w - w_old) / DELT : Tl;
  S(71) = w;
  g_ptrs.NEXC += foot;
  g_ptrs.NRTCI += 1;
  g_ptrs.NRTCF += kImcConstants;
  if (ph) g_ptrs.NRTCL += 1;
}

}  // namespace

void IMC_SETUP_LL(int32 m, f64 S, f64 V, f64 wb, f64 J, f64 D, f64 a, f64 Rsn, f64 k, const f64* R, const f64* X,
                  const f64* lx, const f64* ly, const f64* mx, const f64* my) {
  imc_setup(m, -1, S, V, wb, J, D, a, Rsn, k, R, X, lx, ly, mx, my, false);
}

void IMC_SETUP_PH(int32 m, int32 option, f64 S, f64 V, f64 wb, f64 J, f64 D, f64 a, f64 Rsn, f64 k, const f64* R,
                  const f64* X, const f64* lx, const f64* ly, const f64* mx, const f64* my) {
  imc_setup(m, option, S, V, wb, J, D, a, Rsn, k, R, X, lx, ly, mx, my, true);
}

void IMC_SATFACT(f64 x, f64& factor, int32 offset) {
  static f64 xs[10], ys[10], sl[9];
  const int32 base = g_ptrs.NRTCF + offset;
  int32 N = 10;
  for (int32 i = 1; i <= 10; ++i) {
    xs[i - 1] = g_stor.RTCF(base + 2 * (i - 1));
    // A negative x ends the curve, so N is the number of points before it.
    if (xs[i - 1] < -1e-20) {
      N = i - 1;
      break;
    }
    ys[i - 1] = g_stor.RTCF(base + 2 * (i - 1) + 1);
  }
  if (g_run.ReadDataPass) {
    bool bad = N == 0 || std::fabs(xs[0]) > 1e-20 || std::fabs(ys[0]) > 1e-20;
    for (int32 i = 1; !bad && i <= N - 1; ++i) bad = xs[i] - xs[i - 1] < 1e-20 || ys[i] - ys[i - 1] < 1e-20;
    if (bad) refuse("ERROR in saturation data");
  }
  // Up to the second point the curve is the unsaturated line. This exit also takes zero and
  // negative x, which keeps the division by x below valid.
  if (N < 3 || x <= xs[1]) {
    factor = 1.0;
    return;
  }
  for (int32 i = 1; i <= N - 1; ++i) sl[i - 1] = (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
  int32 jj = N + 1;  // beyond x_N: the last segment extended
  for (int32 j = 3; j <= N; ++j)
    if (xs[j - 1] >= x) {
      jj = j;
      break;
    }
  if (jj > N) jj = N;
  // The factor is the curve's y over the first segment's line extended to x. For (0,0), (1,1),
  // (2,1.5) and x = 1.5 it is 1.25 / 1.5 = 0.833.
  factor = (ys[jj - 2] + sl[jj - 2] * (x - xs[jj - 2])) / (sl[0] * x);
}

void IMC_STEP_LL(int32 ss, int32 sa, int32 sb, int32 sc, int32 ca, int32 cb, int32 cc, int32 ra, int32 rb, int32 rc,
                 int32 qa, int32 qb, int32 qc, f64 speed, int32 mode, f64 Tl) {
  const int32 st[3] = {sa, sb, sc}, cs[3] = {ca, cb, cc}, rt[3] = {ra, rb, rc}, cr[3] = {qa, qb, qc};
  imc_step(false, g_work_ll, ss, st, cs, rt, cr, speed, mode, Tl, 0);
}

void IMC_STEP_PH(int32 ss, int32 sa, int32 sb, int32 sc, int32 ca, int32 cb, int32 cc, int32 ra, int32 rb, int32 rc,
                 int32 qa, int32 qb, int32 qc, f64 speed, int32 mode, f64 Tl, int32 rotor_option) {
  const int32 st[3] = {sa, sb, sc}, cs[3] = {ca, cb, cc}, rt[3] = {ra, rb, rc}, cr[3] = {qa, qb, qc};
  imc_step(true, g_work_ph, ss, st, cs, rt, cr, speed, mode, Tl, rotor_option);
}

}  // namespace korva
