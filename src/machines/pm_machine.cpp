/*
 * Simulates a permanent-magnet machine by solving its five winding currents in rotor axes with the
 * trapezoidal rule. Constants come either from data records into STORF (PM_MACHINE) or from setup
 * arguments into RTCF (PM_SETUP, PM_MSETUP), which PM_STEP and PM_MSTEP then read. All three step
 * routines share one electrical step that advances angle, inputs and currents in STORF. Results
 * enter the network as Norton injections at nodes or as branch currents. Storage is taken at the
 * current NSTORF and NRTCF, which each routine moves on by its own footprint, so call order must
 * match the layout.
 */
#include "machines/pm_machine.hpp"

#include <cmath>
#include <string>

#include "controls/abc_dq0.hpp"
#include "controls/branch_measures.hpp"
#include "machines/induction_numerics.hpp"
#include "machines/machine_data.hpp"
#include "machines/rc_companion.hpp"
#include "network/dense_matrix.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/ss_matrices.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// Faults found by the setup and step variants are reported under this name too.
constexpr const char* kName = "PM_MACHINE";
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kHalfPi = 1.570796326794896;
constexpr f64 kInvSqrt3 = 0.577350269189626;
constexpr f64 kSqrt3 = 1.732050807568877;

// Entries 11..36 of the parameter set (M and N of the trapezoidal step) from
// the machine data; c[k] is slot r + k.
void matrix_constants(f64* c, f64 Xd, f64 Xq, f64 Xmd, f64 Xmq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq,
                      f64 wb, f64 dD, f64 dQ) {
  // M carries the half step h, because it acts on old plus new currents. N carries the full step
  // w, because its inputs are already averaged. Entries 0 to 10 of c are not touched, so callers
  // may hold other constants there.
  const f64 w = wb * g_run.DELT, h = w / 2.0;
  c[11] = -(Xkd * Ra * h) * dD;
  c[12] = Xq * Xkd * h * dD;
  c[13] = Rkd * Xmd * h * dD;
  c[14] = Xmq * Xkd * h * dD;
  c[15] = -(Xd * Xkq * h) * dQ;
  c[16] = -(Xkq * Ra * h) * dQ;
  c[17] = -(Xmd * Xkq * h) * dQ;
  c[18] = Rkq * Xmq * h * dQ;
  c[19] = -(Ra / Xl) * h;
  c[20] = Xmd * Ra * h * dD;
  c[21] = -(Xq * Xmd * h) * dD;
  c[22] = -(Xd * Rkd * h) * dD;
  c[23] = -(Xmd * Xmq * h) * dD;
  c[24] = Xmq * Xd * h * dQ;
  c[25] = Ra * Xmq * h * dQ;
  c[26] = Xmd * Xmq * h * dQ;
  c[27] = -(Xq * Rkq * h) * dQ;
  c[28] = Xkd * w * dD;
  c[29] = -Xmd * w * dD;
  c[30] = Xkq * w * dQ;
  c[31] = -Xmq * w * dQ;
  c[32] = w / Xl;
  c[33] = -Xmd * w * dD;
  c[34] = Xd * w * dD;
  c[35] = -Xmq * w * dQ;
  c[36] = Xq * w * dQ;
}

// Work areas of one call, 5 x 5 by columns (element (i, j) at i - 1 + 5 (j - 1)).
struct PmWork {
  // Vectors x, u and y are ordered d, q, zero, d damper, q damper; the matrices use the same
  // order.
  f64 M[25], N[25], A[25], B[25], P[25], Q[25], x[5], u[5], y[5];
  int32 lr[5], lc[5];
};
// Shared by every machine and overwritten in each step, so nothing here may be relied on from one
// call to the next.
PmWork g_pm;

inline f64& at(f64* m, int32 i, int32 j) { return m[(i - 1) + 5 * (j - 1)]; }

// P := (I - M)^-1 (I + M), Q := (I - M)^-1 N for speed s.
void step_matrices(const f64* c, f64 s) {
  // The step solves x1 - x0 = M (x1 + x0) + N u for x1, which gives P and Q. Speed multiplies the
  // terms that couple the d and q axes, so the matrices are rebuilt in each call.
  PmWork& W = g_pm;
  for (int32 k = 0; k < 25; ++k) W.M[k] = W.N[k] = 0.0;
  f64* M = W.M;
  at(M, 1, 1) = c[11], at(M, 1, 2) = c[12] * s, at(M, 1, 4) = c[13], at(M, 1, 5) = c[14] * s;
  at(M, 2, 1) = c[15] * s, at(M, 2, 2) = c[16], at(M, 2, 4) = c[17] * s, at(M, 2, 5) = c[18];
  // The zero sequence is coupled to no other winding and does not depend on speed.
  at(M, 3, 3) = c[19];
  at(M, 4, 1) = c[20], at(M, 4, 2) = c[21] * s, at(M, 4, 4) = c[22], at(M, 4, 5) = c[23] * s;
  at(M, 5, 1) = c[24] * s, at(M, 5, 2) = c[25], at(M, 5, 4) = c[26] * s, at(M, 5, 5) = c[27];
  f64* N = W.N;
  at(N, 1, 1) = c[28], at(N, 1, 4) = c[29];
  at(N, 2, 2) = c[30], at(N, 2, 5) = c[31];
  at(N, 3, 3) = c[32];
  at(N, 4, 1) = c[33], at(N, 4, 4) = c[34];
  at(N, 5, 2) = c[35], at(N, 5, 5) = c[36];
  for (int32 k = 0; k < 25; ++k) {
    W.A[k] = -M[k];
    W.B[k] = M[k];
  }
  for (int32 i = 1; i <= 5; ++i) {
    at(W.A, i, i) += 1.0;
    at(W.B, i, i) += 1.0;
  }
  // The inverse replaces A in place, and the two products below use it. D is tested both for zero
  // and for not being a number, before those products are formed.
  f64 x = 0.0, D = 0.0;
  MATINV_FP(W.A, x, 5, D, W.lr, W.lc);
  if (D == 0.0 || D != D) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                 "The matrix of the machine's trapezoidal step (I - M) is singular");
    ABNORMAL_END(kName, 0);
  }
  MATMUL2(W.A, W.B, 5, 5, 5, W.P, 1.0);
  MATMUL2(W.A, W.N, 5, 5, 5, W.Q, 1.0);
}

// Angle kept within 0 .. 2 pi by one correction each way.
f64 wrap(f64 t) {
  if (t > kTwoPi) t -= kTwoPi;
  if (t < 0.0) t += kTwoPi;
  return t;
}

// The electrical step (C2 to C8 and C10) on the state at STORF(q): q the
// angle, q+1..q+3 the previous inputs, q+4..q+8 the currents. v: terminal
// voltages in per unit (in), i: phase currents in per unit (out), vp: the
// advanced voltages (out). c: parameter slots 11..36; E, wb, Xd, Xq, Xmd, Xmq.
f64 electrical(int32 q, const f64* c, f64 s, f64 wb, f64 E, f64 Xd, f64 Xq, f64 Xmd, f64 Xmq, const f64 v[3],
               f64 vp[3], f64 i[3], bool park) {
  PmWork& W = g_pm;
  const f64 DELT = g_run.DELT;
  step_matrices(c, s);
  // The set is advanced by the angle DELT s wb (c - b is sqrt(3) times the
  // quadrature component of a).
  const f64 k = DELT * s * wb * kInvSqrt3;
  // The three corrections add up to zero, so the sum of the phase voltages is unchanged. All of
  // them use the original v, not values already advanced.
  vp[0] = v[0] + k * (v[2] - v[1]);
  vp[1] = v[1] + k * (v[0] - v[2]);
  vp[2] = v[2] + k * (v[1] - v[0]);
  // The angle moves by the same amount as the voltages, so the transform below sees both at the
  // same instant.
  const f64 theta = wrap(g_stor.STORF(q) + DELT * s * wb);
  g_stor.STORF(q) = theta;
  const f64 thp = wrap(theta - kHalfPi);
  // Copies go into the transform, leaving vp intact for the caller, whose Norton source may need
  // it.
  f64 a = vp[0], b = vp[1], cc = vp[2], vq = 0.0, vd = 0.0, vz = 0.0;
  ABC_DQ0(a, b, cc, vq, vd, vz, thp, 1);
  // Mean of the present and the previous input, as the trapezoidal rule needs: 0.8 before and 1.0
  // now give 0.9.
  W.u[0] = (vd + g_stor.STORF(q + 1)) / 2.0;
  // The magnet voltage s E is part of the stored q input, so each half of the mean uses the speed
  // of its own step.
  W.u[1] = (vq - s * E + g_stor.STORF(q + 2)) / 2.0;
  W.u[2] = (vz + g_stor.STORF(q + 3)) / 2.0;
  // The damper windings are short-circuited and have no applied voltage.
  W.u[3] = W.u[4] = 0.0;
  // Saved only after the means are formed; storing earlier would average the new input with
  // itself.
  g_stor.STORF(q + 1) = vd;
  g_stor.STORF(q + 2) = vq - s * E;
  g_stor.STORF(q + 3) = vz;
  // All five old currents are copied out first, since every new one depends on the whole set.
  for (int32 r = 0; r < 5; ++r) W.x[r] = g_stor.STORF(q + 4 + r);
  for (int32 r = 1; r <= 5; ++r) {
    f64 sum = 0.0;
    for (int32 j = 1; j <= 5; ++j) sum += at(W.P, r, j) * W.x[j - 1] + at(W.Q, r, j) * W.u[j - 1];
    W.y[r - 1] = sum;
  }
  for (int32 r = 0; r < 5; ++r) g_stor.STORF(q + 4 + r) = W.y[r];
  const f64 id = W.y[0], iq = W.y[1], i0 = W.y[2], ikd = W.y[3], ikq = W.y[4];
  // Either inverse uses the angle of the forward transform. IMC_PARK's first axis receives iq and
  // its second id, the order in which ABC_DQ0 takes them.
  if (park) {
    Imc3 abc, dq0;
    dq0(1) = iq;
    dq0(2) = id;
    dq0(3) = i0;
    IMC_PARK(abc, dq0, thp, 0);
    i[0] = abc(1), i[1] = abc(2), i[2] = abc(3);
  } else {
    f64 x = iq, y = id, z = i0;
    ABC_DQ0(i[0], i[1], i[2], x, y, z, thp, -1);
  }
  // Torque from the new currents, as d flux times iq minus q flux times id, halved. With id and
  // both damper currents at 0 it reduces to 0.5 E iq: E = 1.414 and iq = 1.414 give 1.
  return 0.5 * ((Xd * id + Xmd * ikd + E) * iq - (Xq * iq + Xmq * ikq) * id);
}

// A failed data check: the form with mechanics (gather) reports it and goes
// on so that every failure is seen; the plain form ends at the first.
void report_bad_data(bool gather, const char* text, bool& bad) {
  // In the gathering form control returns, so the caller must test bad once its group of checks is
  // done.
  if (gather) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    bad = true;
  } else {
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, text);
    ABNORMAL_END(kName, 0);
  }
}

// Checks common to both argument set-ups; writes r+0..r+36.
void setup_constants(f64 V, f64 S, f64 f, f64 Xd, f64 Xq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq,
                     f64 Em, f64 R8, f64 rs, f64 ks, bool gather) {
  // Writes at NRTCF without moving it; the calling setup routine advances the pointer after adding
  // its own slots.
  const int32 r = g_ptrs.NRTCF;
  // These four are divisors here or in the step, so they are tested before any constant is
  // derived.
  MACHINE_NONZERO(kName, "The rated voltage V", V);
  MACHINE_NONZERO(kName, "The rated power S", S);
  MACHINE_NONZERO(kName, "The rated frequency f", f);
  MACHINE_NONZERO(kName, "The leakage reactance Xl", Xl);
  const f64 Xmd = Xd - Xl, Xmq = Xq - Xl;
  // Reactance checks: the plain form ends at the first, the form with
  // mechanics reports both first.
  bool bad = false;
  for (int32 axis = 0; axis < 2; ++axis) {
    if ((axis == 0 ? Xmd : Xmq) > 0.0) continue;
    const char* text =
        axis == 0 ? "Xd must be greater than leakage reactance" : "Xq must be greater than leakage reactance";
    report_bad_data(gather, text, bad);
  }
  if (bad) ABNORMAL_END(kName, 0);
  const f64 Ib = S / (kSqrt3 * V);
  const f64 wb = kTwoPi * f;
  // Stored as a reciprocal, so the step turns volts into per unit by multiplying. The base is the
  // phase voltage V / sqrt(3).
  g_stor.RTCF(r) = 1.0 / (kInvSqrt3 * V);
  g_stor.RTCF(r + 1) = Ib;
  g_stor.RTCF(r + 2) = wb;
  g_stor.RTCF(r + 3) = Xd;
  g_stor.RTCF(r + 4) = Xq;
  g_stor.RTCF(r + 5) = Xmd;
  g_stor.RTCF(r + 6) = Xmq;
  // The voltage base is an rms value, so waveforms in per unit are peaks; Em = 1 becomes 1.414 to
  // match them.
  g_stor.RTCF(r + 7) = 1.414213562373095 * Em;
  // Determinants of the stator and damper reactances in each axis, inverted below. With Xd = 1 and
  // Xl = 0.1, Xmd is 0.9: Xkd = 1 gives 0.19 and passes, Xkd = 0.8 gives -0.01 and is refused.
  const f64 detD = Xd * Xkd - Xmd * Xmd, detQ = Xq * Xkq - Xmq * Xmq;
  for (int32 axis = 0; axis < 2; ++axis) {
    if ((axis == 0 ? detD : detQ) > 1e-10) continue;
    const char* text = axis == 0 ? "Unrealistic D axis data" : "Unrealistic Q axis data";
    report_bad_data(gather, text, bad);
  }
  if (bad) ABNORMAL_END(kName, 0);
  g_stor.RTCF(r + 8) = R8;
  const f64 Rs = kInvSqrt3 * V * rs / Ib;
  g_stor.RTCF(r + 9) = Rs;
  // The capacitance follows the time step, keeping Rs times Cs proportional to DELT: DELT =
  // 0.00005, ks = 2 and Rs = 100 give 1.
  g_stor.RTCF(r + 10) = 1e6 * g_run.DELT * ks / Rs;
  // Only entries 11 to 36 are filled, so the copy loop must not start lower or it would overwrite
  // the stored ratings with unset values.
  f64 c[37];
  matrix_constants(c, Xd, Xq, Xmd, Xmq, Xkd, Xkq, Xl, Ra, Rkd, Rkq, wb, 1.0 / detD, 1.0 / detQ);
  for (int32 k = 11; k <= 36; ++k) g_stor.RTCF(r + k) = c[k];
}

void kind9(int32 ss, int32 br) {
  HarmonicRow& h = HARM_APPEND(kName, 9);
  h.HarmIndex[0] = br;
  h.HarmIndex[1] = 0;
  h.HarmSubsystem = ss;
}

void kind1(int32 ss, int32 n1, int32 n2, f64 Lx) {
  HarmonicRow& h = HARM_APPEND(kName, 1);
  h.HarmIndex[0] = n1;
  h.HarmIndex[1] = n2;
  h.HarmSubsystem = ss;
  h.HarmValue[0] = Lx;
}

// The argument variants' step on the constants at RTCF(r) and the state at
// STORF(q); returns the torque.
f64 argument_step(int32 ss, const int32 br[3], int32 r, int32 q, f64 s) {
  f64 c[37];
  // Slot numbers are kept as indices: c[0] to c[2] are the bases, c[3] to c[6] reactances, c[7]
  // the magnet voltage and c[11] onwards the matrix entries.
  for (int32 k = 0; k <= 36; ++k) c[k] = g_stor.RTCF(r + k);
  f64 v[3], vp[3], i[3];
  for (int32 k = 0; k < 3; ++k) v[k] = BR_VOLTAGE(ss, br[k]) * c[0];
  const f64 Te = electrical(q, c, s, c[2], c[7], c[3], c[4], c[5], c[6], v, vp, i, true);
  for (int32 k = 0; k < 3; ++k) {
    g_branch.CCBR(br[k], ss) = c[1] * i[k];
    // Takes off the current the branch's own conductance carries, so that both together make the
    // machine current. For a machine current of 100, 10 volts and a conductance of 2, the source
    // is 80.
    g_branch.CCBR(br[k], ss) = g_branch.CCBR(br[k], ss) - BR_VOLTAGE(ss, br[k]) * g_branch.GEQ(br[k], ss);
  }
  return Te;
}

f64 lx_of(int32 r) {
  // Slot r holds sqrt(3) / V, so this reduces to Xd V / (Ib wb), the same value PM_MACHINE
  // computes from its records.
  return 1.732050807568877 * g_stor.RTCF(r + 3) / (g_stor.RTCF(r) * g_stor.RTCF(r + 1) * g_stor.RTCF(r + 2));
}

void check_footprints(int32 storf, int32 rtcf) {
  // A count of 0 leaves an empty STORF range, so the setup routines effectively test only RTCF.
  MACHINE_FOOTPRINT(kName, "STORF", g_ptrs.NSTORF, g_ptrs.NSTORF + storf - 1, static_cast<int32>(g_stor.STORF.size()));
  if (rtcf > 0)
    MACHINE_FOOTPRINT(kName, "RTCF", g_ptrs.NRTCF, g_ptrs.NRTCF + rtcf - 1, static_cast<int32>(g_stor.RTCF.size()));
}

}  // namespace

void PM_SETUP(f64 V, f64 S, f64 f, f64 Xd, f64 Xq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq, f64 Em,
              f64 Rt, f64 rs, f64 ks) {
  // The range is checked before the first write, and the pointer moves only after the last one.
  // The step routine expects NRTCF back at the start of this set.
  check_footprints(0, kPmSetupRtcf);
  setup_constants(V, S, f, Xd, Xq, Xkd, Xkq, Xl, Ra, Rkd, Rkq, Em, Rt, rs, ks, false);
  g_ptrs.NRTCF += kPmSetupRtcf;
}

void PM_MSETUP(f64 V, f64 S, f64 f, f64 Xd, f64 Xq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq, f64 Em,
               f64 Rt, f64 rs, f64 ks, f64 D, f64 H) {
  check_footprints(0, kPmMsetupRtcf);
  // Rt is given here in per unit and scaled by V * V / S, while PM_SETUP takes it unscaled: V =
  // 10, S = 50 and Rt = 3 give 6.
  setup_constants(V, S, f, Xd, Xq, Xkd, Xkq, Xl, Ra, Rkd, Rkq, Em, V * V * Rt / S, rs, ks, true);
  const int32 r = g_ptrs.NRTCF;
  // Guards the division below; a zero or negative H is replaced by 1.0 with a warning, and the run
  // goes on.
  if (H <= 1e-38) {
    g_stor.RTCF(r + 37) = 1.0;
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Unrealistic inertica value, assumed 1.0 [s]");
  } else {
    g_stor.RTCF(r + 37) = 1.0 / H;
  }
  g_stor.RTCF(r + 38) = D;
  g_ptrs.NRTCF += kPmMsetupRtcf;
}

void PM_RES_BR(int32 ss, int32 br, f64 R) {
  // Zero or negative R gives zero conductance, an open branch, instead of a division by zero.
  g_branch.GEQ(br, ss) = R > 0.0 ? 1.0 / R : 0.0;
  g_branch.RESISTOR(br, ss) = kTrue;
  g_branch.BRANCH_R(br, ss) = 1.0;
  g_branch.DEFRDBR(br, ss) = kTrue;
  // Called after the branch's flags have been changed, so it must stay below them.
  branch_kinds_may_change(ss);
  kind9(ss, br);
}

void PM_MACHINE(int32 ss, const int32* nodes, int32 rcA, int32 rcB, int32 rcC, f64 s, f64& Te) {
  check_footprints(kPmMachineStorf, 0);
  const int32 p = g_ptrs.NSTORF;
  if (g_run.ReadDataPass) {
    // Sized for the longest record, the seven reactances; each later read reuses it, so values are
    // moved out before the next record.
    f64 v[7];
    MACHINE_RECORD(kName, 1, "V, Ib, wb", v, 3);
    g_stor.STORF(p) = v[0] * kInvSqrt3;
    g_stor.STORF(p + 1) = v[1];
    g_stor.STORF(p + 2) = v[2];
    MACHINE_NONZERO(kName, "The rated voltage V", v[0]);
    MACHINE_NONZERO(kName, "The base current Ib", v[1]);
    MACHINE_NONZERO(kName, "The base angular frequency wb", v[2]);
    MACHINE_RECORD(kName, 2, "Xd, Xq, Xmd, Xmq, Xkd, Xkq, X0", v, 7);
    // X0 lands in slot p + 10 and is passed to matrix_constants as the leakage reactance Xl, which
    // there sets the zero-sequence entries alone.
    for (int32 k = 0; k < 7; ++k) g_stor.STORF(p + 4 + k) = v[k];
    MACHINE_NONZERO(kName, "The zero-sequence reactance X0", v[6]);
    MACHINE_RECORD(kName, 3, "Ra, Rkd, Rkq", v, 3);
    for (int32 k = 0; k < 3; ++k) g_stor.STORF(p + 11 + k) = v[k];
    MACHINE_RECORD(kName, 4, "E", v, 1);
    g_stor.STORF(p + 14) = v[0];
    MACHINE_RECORD(kName, 5, "Rn", v, 1);
    const f64 Rn = v[0];
    MACHINE_NONZERO(kName, "The Norton resistance Rn", Rn);
    MACHINE_RECORD(kName, 6, "rs, ks", v, 2);
    const f64 rs = v[0], ks = v[1];
    const f64 Xd = g_stor.STORF(p + 4), Xq = g_stor.STORF(p + 5), Xmd = g_stor.STORF(p + 6), Xmq = g_stor.STORF(p + 7);
    const f64 Xkd = g_stor.STORF(p + 8), Xkq = g_stor.STORF(p + 9);
    const f64 detD = Xd * Xkd - Xmd * Xmd, detQ = Xq * Xkq - Xmq * Xmq;
    if (detD <= 1e-10) {
      textio::FreeLine().text("Unrealistic D axis data").write();
      ABNORMAL_END(kName, 0);
    }
    // The reciprocal is stored only once the determinant has passed, as each step multiplies by
    // it.
    g_stor.STORF(p + 15) = 1.0 / detD;
    if (detQ <= 1e-10) {
      textio::FreeLine().text("Unrealistic Q axis data").write();
      ABNORMAL_END(kName, 0);
    }
    g_stor.STORF(p + 16) = 1.0 / detQ;
    // Clears the state used by the electrical step: angle at p + 17, previous inputs at p + 18 to
    // p + 20, currents at p + 21 to p + 25. The machine thus starts at rest electrically.
    for (int32 k = 17; k <= 25; ++k) g_stor.STORF(p + k) = 0.0;
    g_stor.STORF(p + 26) = 1.0 / Rn;
    for (int32 k = 0; k < 3; ++k)
      if (nodes[k] != 0) g_nodes.NortonFlag(nodes[k], ss) = kTrue;
    const f64 Vph = g_stor.STORF(p), Ib = g_stor.STORF(p + 1);
    const f64 Rs = rs * Vph / Ib;
    const f64 Cs = 1000000.0 * g_run.DELT * ks / Rs;
    RC_COMPANION(ss, rcA, Rs, Cs);
    RC_COMPANION(ss, rcB, Rs, Cs);
    RC_COMPANION(ss, rcC, Rs, Cs);
    const f64 Lx = Xd * (Vph / kInvSqrt3) / (Ib * g_stor.STORF(p + 2));
    for (int32 k = 0; k < 3; ++k)
      if (nodes[k] != 0) kind1(ss, nodes[k], 0, Lx);
  }
  // The read-data pass runs on into the step, so everything below must already be stored by then.
  const f64 Vph = g_stor.STORF(p), Ib = g_stor.STORF(p + 1), wb = g_stor.STORF(p + 2);
  const f64 Xd = g_stor.STORF(p + 4), Xq = g_stor.STORF(p + 5), Xmd = g_stor.STORF(p + 6), Xmq = g_stor.STORF(p + 7);
  f64 c[37];
  matrix_constants(c, Xd, Xq, Xmd, Xmq, g_stor.STORF(p + 8), g_stor.STORF(p + 9), g_stor.STORF(p + 10),
                   g_stor.STORF(p + 11), g_stor.STORF(p + 12), g_stor.STORF(p + 13), wb, g_stor.STORF(p + 15),
                   g_stor.STORF(p + 16));
  f64 v[3], vp[3], i[3];
  // Node 0 counts as ground and reads as zero voltage; it also gets no injection below.
  for (int32 k = 0; k < 3; ++k) v[k] = nodes[k] != 0 ? g_nodes.NodeVoltage(nodes[k], ss) / Vph : 0.0;
  Te = electrical(p + 17, c, s, wb, g_stor.STORF(p + 14), Xd, Xq, Xmd, Xmq, v, vp, i, false);
  const f64 G = g_stor.STORF(p + 26);
  mark_norton_rows(ss);
  for (int32 k = 0; k < 3; ++k)
    if (nodes[k] != 0) {
      // The added source cancels the current through G when the node reaches the predicted
      // voltage, leaving just the machine current. With G = 0.5 and a prediction of 10 volts, the
      // source is 5 and G draws 5. Both lines accumulate, so several machines can share a bus.
      g_nodes.NortonI(nodes[k], ss) = g_nodes.NortonI(nodes[k], ss) - Ib * i[k] + Vph * G * vp[k];
      g_nodes.NortonG(nodes[k], ss) = g_nodes.NortonG(nodes[k], ss) + G;
    }
  g_ptrs.NSTORF += kPmMachineStorf;
}

void PM_STEP(int32 ss, int32 brA, int32 brB, int32 brC, int32 rcA, int32 rcB, int32 rcC, f64 s, f64& Te) {
  check_footprints(kPmStepStorf, kPmSetupRtcf);
  const int32 r = g_ptrs.NRTCF, p = g_ptrs.NSTORF;
  const int32 br[3] = {brA, brB, brC};
  if (g_run.ReadDataPass) {
    // The branch conductance must be set before argument_step, which subtracts the current it
    // carries.
    for (int32 k = 0; k < 3; ++k) PM_RES_BR(ss, br[k], g_stor.RTCF(r + 8));
    RC_COMPANION(ss, rcA, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    RC_COMPANION(ss, rcB, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    RC_COMPANION(ss, rcC, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    for (int32 k = 0; k < 3; ++k) kind1(ss, g_branch.IEF(br[k], ss), g_branch.IET(br[k], ss), lx_of(r));
  }
  // The nine state slots from p on are the angle, three previous inputs and five currents.
  Te = argument_step(ss, br, r, p, s);
  g_ptrs.NSTORF += kPmStepStorf;
  g_ptrs.NRTCF += kPmSetupRtcf;
}

void PM_MSTEP(int32 ss, int32 brA, int32 brB, int32 brC, int32 rcA, int32 rcB, int32 rcC, int32 mode, f64 s,
              f64 Tm) {
  check_footprints(kPmMstepStorf, kPmMsetupRtcf);
  const int32 r = g_ptrs.NRTCF, p = g_ptrs.NSTORF;
  const int32 br[3] = {brA, brB, brC};
  // PM_MSTEP keeps three slots beyond the electrical state: speed at p + 10, acceleration at p +
  // 11 and torque at p + 12.
  if (g_run.ReadDataPass) {
    if (mode == 1) g_stor.STORF(p + 10) = s;
    RC_COMPANION(ss, rcA, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    RC_COMPANION(ss, rcB, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    RC_COMPANION(ss, rcC, g_stor.RTCF(r + 9), g_stor.RTCF(r + 10));
    GmView gm;
    SSV_GM(ss, gm);
    for (int32 k = 0; k < 3; ++k) {
      // Read before PM_RES_BR overwrites it, because dG is the change: from 0.2 to 0.5 it is 0.3.
      const f64 Gold = g_branch.GEQ(br[k], ss);
      PM_RES_BR(ss, br[k], g_stor.RTCF(r + 8));
      if (!is_true(g_branch.SWITCH(br[k], ss))) {
        const f64 dG = g_branch.GEQ(br[k], ss) - Gold;
        const int32 na = g_branch.IEF(br[k], ss), nb = g_branch.IET(br[k], ss);
        if (na == 0 || nb == 0) {
          gm(na + nb, na + nb) += dG;
        } else {
          gm(na, nb) += dG;
          gm(nb, na) += dG;
        }
      }
      kind1(ss, g_branch.IEF(br[k], ss), g_branch.IET(br[k], ss), lx_of(r));
    }
  }
  f64 speed = s;
  // Mode 0 integrates the speed; with other modes the machine runs at the given s.
  if (mode == 0) {
    // The torque is that of the previous step, so speed is found before the electrical step
    // without iterating.
    const f64 w = g_stor.STORF(p + 10), a0 = g_stor.STORF(p + 11), Te = g_stor.STORF(p + 12);
    const f64 a = g_stor.RTCF(r + 37) * ((Te - Tm) - g_stor.RTCF(r + 38) * w);
    // Averages the last two accelerations: with 1/H = 0.5, Te = 1, Tm = 0.6 and D = 0, a is 0.2;
    // if a0 is also 0.2, a DELT of 0.001 adds 0.0002.
    speed = w + 0.5 * g_run.DELT * (a0 + a);
    g_stor.STORF(p + 11) = a;
  }
  // Stored in every mode, so a change to mode 0 continues from the last imposed speed.
  g_stor.STORF(p + 10) = speed;
  // Saves the new torque for the next step's acceleration, which is why it comes after the speed
  // update.
  g_stor.STORF(p + 12) = argument_step(ss, br, r, p, speed);
  g_ptrs.NSTORF += kPmMstepStorf;
  g_ptrs.NRTCF += kPmMsetupRtcf;
}

}  // namespace korva
