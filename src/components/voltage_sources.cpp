/*
 * Computes the voltages that sources impose on network branches, and the set-up values behind
 * them. ESYS1, EBR3P2 and EBR1P2 advance an angle, scale the amplitude during a ramp and write EBR
 * directly, whereas PVSRC_1P builds a record and leaves the evaluation to SRC_EBR. The EMF set-up
 * routines turn terminal voltage and power into an internal amplitude and angle and append them to
 * RTCF. A few small signal blocks keep their state in STOR. State is located by running pointers,
 * so every step must make the same calls in the same order as the data pass.
 */
#include "components/voltage_sources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/component_checks.hpp"
#include "input/snapshot_io.hpp"
#include "components/source_records.hpp"
#include "network/net_arrays.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 k120 = 2.094395102393195;
constexpr f64 kSqrt2 = 1.414213562373095;
constexpr f64 kDegToRad = 0.017453292519943;

// Polar and complex helpers, angles in degrees.
f64 cmag(f64 re, f64 im) { return std::sqrt(re * re + im * im); }
f64 cangle(f64 re, f64 im) {
  // A zero vector has no direction; 0 is returned so that zero power or zero impedance adds no
  // angle.
  if (std::fabs(re) <= 1e-20 && std::fabs(im) <= 1e-20) return 0.0;
  return std::atan2(im, re) / kDegToRad;
}
f64 polar_re(f64 m, f64 a) { return m * std::cos(a * kDegToRad); }
f64 polar_im(f64 m, f64 a) { return m * std::sin(a * kDegToRad); }

// Ramped magnitude and advanced angle of EBR3P2 and EBR1P2 (steps 1 to 5).
void ramped_angle(int32 slot, f64 E, f64 w, f64 Tr, f64& Em, f64& theta) {
  // The slot holds 1/Tr only if Tr exceeds DELT. A shorter positive ramp gets here only at TIME 0,
  // where the product is 0.
  Em = Tr <= g_run.TIME ? E : E * g_run.TIME * g_nodes.STOR(slot);
  theta = ANGLE_STEP(w);
}

// Writes the four-real record of the set-up routines.
void write_emf_record(f64 mag, f64 w, f64 angle, f64 last) {
  const int32 p = g_ptrs.NRTCF;
  g_stor.RTCF(p) = mag;
  g_stor.RTCF(p + 1) = w;
  g_stor.RTCF(p + 2) = angle;
  g_stor.RTCF(p + 3) = last;
  g_ptrs.NRTCF += 4;
}

void negative_magnitude_warning() {
  COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Negative manitude specified for an AC source");
}

// AC source behind an impedance Zm at Za degrees: terminal voltage V at
// phase degrees plus the drop of the current that delivers P + jQ.
void ac_behind_impedance(f64 V, f64 phase, f64 Zm, f64 Za, f64 P, f64 Q, f64& mag, f64& angle) {
  const f64 S = cmag(P, Q);
  const f64 Sa = cangle(P, Q);
  // The current has the angle phase - Sa, so its drop across the impedance lies at phase - Sa +
  // Za, which is -D. V = 100 at 0 degrees, 10 ohms at 90 degrees and P = 100 give a drop of 10 at
  // 90 degrees, hence 100 + j10: an amplitude of 142.1 at 0.0997 rad. V is an RMS value, and the
  // factor kSqrt2 makes the result a peak value.
  const f64 D = (Sa - phase) - Za;
  const f64 Dm = S * Zm / V;
  const f64 re = polar_re(Dm, D) + polar_re(V, -phase);
  const f64 im = polar_im(Dm, -D) + polar_im(V, phase);
  mag = cmag(re, im) * kSqrt2;
  angle = cangle(re, im) * kDegToRad;
}

// Impedance of the AC forms by ztype; ztype 1 and an incomplete ztype 2 give R.
void ac_impedance(int32 ztype, f64 w, f64 R, f64 L, f64 X2, f64& Zm, f64& Za) {
  Zm = 0.0;
  Za = 0.0;
  switch (ztype) {
    case 1:
      Zm = R;
      break;
    case 2:
      if (X2 > 1e-10 && L > 1e-10) {
        // Here X2 is a resistance in parallel with L, and R is in series with the pair. Adding the
        // two admittances at right angles gives the magnitude, and the angle is that of X2 over w
        // L.
        const f64 pm = 1.0 / cmag(1.0 / X2, 1.0 / (w * L));
        const f64 pa = cangle(w * L, X2);
        const f64 re = R + polar_re(pm, pa);
        const f64 im = polar_im(pm, pa);
        Zm = cmag(re, im);
        Za = cangle(re, im);
      } else {
        Zm = R;
      }
      break;
    case 3: {
      // For this type X2 acts as a series capacitance in units of 1e-6. A value near zero means
      // that there is no capacitor, not an infinite reactance.
      const f64 X = X2 <= 1e-10 ? w * L : w * L - 1e6 / (X2 * w);
      Zm = cmag(R, X);
      Za = cangle(R, X);
      break;
    }
    case 4:
      Zm = w * L;
      Za = 90.0;
      break;
    case 5:
      if (X2 > 1e-10) {
        Zm = 1e6 / (w * X2);
        Za = -90.0;
      }
      break;
    default:
      break;
  }
}

// A source behind an impedance needs a terminal voltage to carry its power.
void require_terminal_voltage(f64 V, const char* name) {
  // Only the size is tested, since V is used as a divisor; a negative voltage passes.
  if (std::fabs(V) > 1e-20) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                     "Terminal voltage of a source with impedance must not be zero");
  ABNORMAL_END(name, 0);
}


// The first step of a run from a snapshot: the source record at STORI r
// names the pools' slots and the branch of the source; SRC_EBR and the
// network solution index by them, so the restored record must be the one
// that the set-up wrote (the pointers take the same values in every step).
[[gnu::noinline, gnu::cold]] void source_record_restored(int32 r, int32 l, int32 p, int32 ss, int32 br) {
  const int32 kind = g_stor.STORI(r);
  if (kind != 0 && kind != 101)
    snap::restored_state_damaged("1PVSRC", "!STORI:", r, kind, "the kind of its source record, 0 or 101");
  // The order must match STORI slots r + 1 to r + 5 as PVSRC_1P writes them, and the texts below
  // follow the same order.
  const int32 want[5] = {l, p, g_ptrs.NSTORC, ss, br};
  const char* what[5] = {"the slot of its logical state", "the slot of its real state",
                         "the slot of its complex state", "its subsystem", "its branch"};
  for (int32 k = 0; k < 5; ++k)
    if (g_stor.STORI(r + 1 + k) != want[k])
      snap::restored_state_damaged("1PVSRC", "!STORI:", r + 1 + k, g_stor.STORI(r + 1 + k),
                                   std::string(what[k]) + ", " + std::to_string(want[k]));
}

}  // namespace

void ESYS1(int32 ss_signed, int32 bA_s, int32 bB_s, int32 bC_s, f64 E, f64 w, f64 phase) {
  const int32 ss = std::abs(ss_signed);
  const int32 bA = std::abs(bA_s), bB = std::abs(bB_s), bC = std::abs(bC_s);
  // A negative branch number reverses the polarity of that phase; the absolute value is the real
  // index.
  const f64 sA = bA_s < 0 ? -1.0 : 1.0, sB = bB_s < 0 ? -1.0 : 1.0, sC = bC_s < 0 ? -1.0 : 1.0;
  const int32 slot = g_ptrs.NEXC + 1;
  if (g_run.ReadDataPass) {
    CHKZEROBR("ESYS1", bA, ss);
    CHKZEROBR("ESYS1", bB, ss);
    CHKZEROBR("ESYS1", bC, ss);
    // For w >= 0 the angle is stored one step early, so that the addition below yields 0 in this
    // pass.
    g_nodes.STOR(slot) = -g_run.DELT * w;
  }
  f64 Em, theta;
  if (w >= 0.0) {
    Em = E;
    theta = g_nodes.STOR(slot) + g_run.DELT * w;
  } else {
    const f64 aw = std::fabs(w);
    theta = g_nodes.STOR(slot) + g_run.DELT * aw;
    // A negative w asks for a linear ramp over three cycles, since 18.85 is three times two pi. At
    // 377 rad/s it ends at 0.05 s, and half of E is reached at 0.025 s.
    Em = g_run.TIME >= 18.84955592 / aw ? E : 0.053051648 * g_run.TIME * E * aw;
  }
  if (theta > kTwoPi) theta -= kTwoPi;
  g_nodes.STOR(slot) = theta;
  f64 phi = theta + phase;
  if (ss_signed < 0) {
    // A negative subsystem number turns the phase quantity into a line-to-line one: the amplitude
    // grows by the square root of 3 and the angle leads by 30 degrees.
    Em *= 1.732050807568877;
    phi += 0.523598776;
  }
  g_branch.EBR(bA, ss) = sA * Em * std::sin(phi);
  g_branch.EBR(bB, ss) = sB * Em * std::sin(phi - k120);
  g_branch.EBR(bC, ss) = sC * Em * std::sin(phi + k120);
  g_ptrs.NEXC += 1;
}

void EBR3P2(int32 ss, int32 bA, int32 bB, int32 bC, f64 E, f64 w, f64 phase, f64 Tr) {
  g_ptrs.NEXC += 1;
  const int32 slot = g_ptrs.NEXC;
  if (g_run.ReadDataPass) {
    // The branches are checked by magnitude first, so that a negative number
    // is reported as this source's own error.
    CHKZEROBR("EBR3P2", std::abs(bA), ss);
    CHKZEROBR("EBR3P2", std::abs(bB), ss);
    CHKZEROBR("EBR3P2", std::abs(bC), ss);
    if (bA < 0 || bB < 0 || bC < 0) {
      textio::FreeLine().text("EBR3P2: Negative branch number").write();
      ABNORMAL_END("EBR3P2", 0);
    }
    if (Tr > g_run.DELT) g_nodes.STOR(slot) = 1.0 / Tr;
  }
  f64 Em, theta;
  ramped_angle(slot, E, w, Tr, Em, theta);
  g_branch.EBR(bA, ss) = Em * std::sin(phase + theta);
  g_branch.EBR(bB, ss) = Em * std::sin(phase + theta - k120);
  g_branch.EBR(bC, ss) = Em * std::sin(phase + theta + k120);
}

void EBR1P2(int32 ss, int32 br, f64 E, f64 w, f64 phase, f64 Tr, int32 dc) {
  g_ptrs.NEXC += 1;
  const int32 slot = g_ptrs.NEXC;
  if (g_run.ReadDataPass) {
    CHKZEROBR("EBR1P2", br, ss);
    if (Tr > g_run.DELT) g_nodes.STOR(slot) = 1.0 / Tr;
  }
  f64 Em, theta;
  ramped_angle(slot, E, w, Tr, Em, theta);
  // The DC form ignores the angle, yet ramped_angle still runs, so both forms use the same
  // storage.
  g_branch.EBR(br, ss) = dc != 0 ? Em : Em * std::sin(phase + theta);
}

f64 ANGLE_STEP(f64 w) {
  const int32 p = g_ptrs.NSTORF;
  g_ptrs.NSTORF += 2;
  f64 theta;
  if (g_run.ReadDataPass) {
    theta = 0.0;
  } else {
    // Adding w times the elapsed time, instead of computing w times TIME, keeps the angle
    // continuous when w changes during the run. One turn at most is removed per call, so a step
    // has to cover less than a full cycle for the angle to stay in range.
    theta = g_stor.STORF(p + 1) + (g_run.TIME - g_stor.STORF(p)) * w;
    g_stor.STORF(p) = g_run.TIME;
  }
  if (theta > kTwoPi) {
    theta -= kTwoPi;
  } else if (theta < 0.0) {
    theta += kTwoPi;
  }
  g_stor.STORF(p + 1) = theta;
  return theta;
}

void PVSRC_1P(int32 ss, int32 br, f64 Tr, bool ac, f64 E, f64 w, f64 phase) {
  const int32 r = g_ptrs.NSTORI, l = g_ptrs.NSTORL, p = g_ptrs.NSTORF;
  if (g_run.ReadDataPass) {
    CHKZEROBR("1PVSRC", br, ss);
    // Links the branch to its record, through which the source can be evaluated again later. The
    // kind, Tr and slot numbers are written only in this pass, so later changes to ac or Tr have
    // no effect.
    g_branch.THISBR(br, ss) = r;
    g_stor.STORI(r) = ac ? 101 : 0;
    branch_kinds_may_change(ss);
    g_stor.STORI(r + 1) = l;
    g_stor.STORI(r + 2) = p;
    g_stor.STORI(r + 3) = g_ptrs.NSTORC;
    g_stor.STORI(r + 4) = ss;
    g_stor.STORI(r + 5) = br;
    g_stor.STORL(l) = to_logical(ac);
    g_stor.STORF(p + 1) = Tr;
    g_stor.STORF(p + 2) = Tr > g_run.DELT ? 1.0 / Tr : 0.0;
    g_stor.STORF(p + 6) = 0.0;
  } else if (g_run.FirstStep) {
    source_record_restored(r, l, p, ss, br);
  }
  // SRC_EBR finds everything through CurCompRec, so this must be set, and the new E, w and phase
  // stored, before the call below. Slots p + 6 and p + 7 belong to SRC_EBR, which keeps its last
  // time and angle there.
  g_netctl.CurCompRec = r;
  g_stor.STORF(p + 3) = E;
  g_stor.STORF(p + 4) = w;
  g_stor.STORF(p + 5) = phase;
  g_ptrs.NSTORF += 8;
  g_ptrs.NSTORL += 1;
  g_ptrs.NSTORI += 6;
  SRC_EBR();
}

void PVSRC_1P_ENT(int32 ss, int32 br, f64 Tr, bool ac, f64 E, f64 w, f64 phase) {
  PVSRC_1P(ss, br, Tr, ac, E, w, phase);
}

void PVSRC_3P(int32 ss, int32 bA, int32 bB, int32 bC, f64 Tr, bool ac, f64 E, f64 w, f64 phase) {
  // The three branches are checked under this model's name before PVSRC_1P checks them under its
  // own.
  if (g_run.ReadDataPass) {
    CHKZEROBR("3PVSRC", bA, ss);
    CHKZEROBR("3PVSRC", bB, ss);
    CHKZEROBR("3PVSRC", bC, ss);
  }
  // Each phase owns a separate record and angle, and only the phase offsets tie them together.
  // Without ac the offsets play no part and the three branches get the same voltage.
  PVSRC_1P(ss, bA, Tr, ac, E, w, phase);
  PVSRC_1P(ss, bB, Tr, ac, E, w, phase - k120);
  PVSRC_1P(ss, bC, Tr, ac, E, w, phase + k120);
}

void ACSRC_EMF(int32 mode, int32 hasZ, int32 ztype, f64 V, f64 f, f64 phase, f64 R, f64 L, f64 X2, f64 P, f64 Q,
               f64 last) {
  const bool acmode = mode == 1;
  f64 w = 0.0;
  if (acmode) {
    if (V < 0.0) negative_magnitude_warning();
    w = kTwoPi * f;
  }
  f64 mag, angle;
  if (hasZ == 0) {
    mag = acmode ? V * kSqrt2 : V;
    angle = acmode ? phase * kDegToRad : 0.0;
  } else if (!acmode) {
    // For DC only the resistance of types 1 and 2 counts. V = 100, R = 2 and P = 500 mean a
    // current of 5 and a drop of 10, so the internal voltage is 110.
    const f64 Zm = (ztype == 1 || ztype == 2) ? R : 0.0;
    require_terminal_voltage(V, "ACSRC_EMF");
    mag = V + Zm * P / V;
    angle = 0.0;
  } else {
    f64 Zm, Za;
    ac_impedance(ztype, w, R, L, X2, Zm, Za);
    require_terminal_voltage(V, "ACSRC_EMF");
    ac_behind_impedance(V, phase, Zm, Za, P, Q, mag, angle);
  }
  write_emf_record(mag, w, angle, last);
}

void ACSRC3_EMF(int32 ztype, f64 V, f64 f, f64 phase, f64 R, f64 L, f64 X2, f64 P, f64 Q, f64 vscale, f64 sscale,
                f64 last) {
  // The shared calculation works on one phase, so the power is divided by 3 and the line-to-line
  // voltage by the square root of 3. With both scales at 1, P = 300 and V = 173.2 become 100 and
  // 100.
  const f64 P1 = P * sscale / 3.0;
  const f64 Q1 = Q * sscale / 3.0;
  const f64 V1 = V * 0.577350269189626 * vscale;
  if (V1 < 0.0) negative_magnitude_warning();
  const f64 w = kTwoPi * f;
  f64 Zm, Za;
  ac_impedance(ztype, w, R, L, X2, Zm, Za);
  require_terminal_voltage(V1, "ACSRC3_EMF");
  f64 mag, angle;
  ac_behind_impedance(V1, phase, Zm, Za, P1, Q1, mag, angle);
  write_emf_record(mag, w, angle, last);
}

void SOURCE3R(int32 form, int32 par, f64 a1, f64 a2, f64 b1, f64 b2, f64 f, f64& R, f64& L, f64& Rp, f64& Lp) {
  // In polar form a1 alone is the magnitude, while in rectangular form either part may be zero as
  // long as the other is not.
  const bool too_small = form == 1 ? a1 <= 1e-20 : (a1 <= 1e-20 && a2 <= 1e-20);
  if (too_small) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Positive sequence impedance too small");
    ABNORMAL_END("SOURCE3R", 0);
  }
  // The reactances below are divided by w to get inductances, so a zero frequency cannot be
  // accepted.
  if (f <= 1e-20) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Frequency too small");
    ABNORMAL_END("SOURCE3R", 0);
  }
  const f64 w = kTwoPi * f;
  if (form == 1) {
    // Angles outside 0 to 90 degrees are treated as the nearest limit, which leaves a pure
    // resistance or a pure inductance.
    if (a2 <= 0.0) {
      R = a1;
      L = 0.0;
    } else if (a2 >= 90.0) {
      R = 0.0;
      L = a1 / w;
    } else {
      R = a1 * std::cos(a2 * kDegToRad);
      L = a1 * std::sin(a2 * kDegToRad) / w;
    }
  } else {
    R = a1;
    L = a2 / w;
  }
  // Zero remains where nothing is computed: for both values if par is not 1, and in polar form for
  // the element that an angle at either limit rules out.
  Rp = 0.0;
  Lp = 0.0;
  if (par != 1) return;
  if (form == 1) {
    if (b2 <= 0.0) {
      Rp = b1;
    } else if (b2 >= 90.0) {
      Lp = b1 / w;
    } else {
      // These are the parallel elements equal to the series impedance at this frequency. 10 ohms
      // at 60 degrees give Rp = 20 and w Lp = 11.55.
      Rp = b1 / std::cos(b2 * kDegToRad);
      Lp = b1 / (w * std::sin(b2 * kDegToRad));
    }
  } else {
    // The same conversion from series parts: b1 = 3 and b2 = 4 give Rp = 25 / 3 = 8.33 and w Lp =
    // 25 / 4 = 6.25. If a part vanishes, its parallel element becomes 1e10, practically open.
    Rp = b1 > 1e-10 ? b2 * b2 / b1 + b1 : 1e10;
    Lp = b2 > 1e-10 ? (b1 * b1 + b2 * b2) / (w * b2) : 1e10;
  }
}

f64 RAMP_2PT(f64 x, f64 x1, f64 y1, f64 x2, f64 y2) {
  if (x <= x1) return y1;
  // Points (0, 0) and (2, 10) give 2.5 at x = 0.5. If x2 is not above x1, or only by a hair, the
  // ramp becomes a jump at x1.
  if (x < x2 && std::fabs(x2 - x1) > 1e-20) return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
  return y2;
}

void ROT3PH_STEP(f64 a, f64 b, f64 c, f64& an, f64& bn, f64& cn, f64 f) {
  const int32 k = g_ptrs.NEXC + 1;
  if (g_run.ReadDataPass) {
    // x is the angle covered in one step. The coefficients are fixed in the data pass, so later
    // values of f are not used.
    const f64 x = kTwoPi * f * g_run.DELT;
    g_nodes.STOR(k) = 1.0 - x * x;
    g_nodes.STOR(k + 1) = x * 0.577350269189626;
  }
  const f64 c1 = g_nodes.STOR(k), c2 = g_nodes.STOR(k + 1);
  // For a balanced set with a = cos(u), (c - b) over the square root of 3 equals -sin(u), so the
  // second term turns the set forward by x to first order. The inputs must be balanced for this to
  // hold.
  an = c1 * a + c2 * (c - b);
  bn = c1 * b + c2 * (a - c);
  cn = c1 * c + c2 * (b - a);
  g_ptrs.NEXC += 2;
}

f64 SAMPLE_HOLD(f64 period, f64 x) {
  f64& timer = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& held = g_nodes.STOR(g_ptrs.NEXC + 2);
  if (g_run.ReadDataPass) {
    // Starting at half a step keeps the timer away from whole steps, where rounding could decide
    // the comparison. With DELT = 1 and period = 4 it runs 0.5, 1.5, 2.5, 3.5, 4.5, so x is
    // sampled every fourth step.
    timer = 0.5 * g_run.DELT;
    held = x;
  } else {
    timer += g_run.DELT;
  }
  if (timer > period) {
    timer = 0.5 * g_run.DELT;
    held = x;
  }
  g_ptrs.NEXC += 2;
  return held;
}

f64 PI_LIMITED(f64 Kp, f64 T, f64 lo, f64 hi, f64 y0, f64 e) {
  f64& half = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& integral = g_nodes.STOR(g_ptrs.NEXC + 2);
  f64& hdt = g_nodes.STOR(g_ptrs.NEXC + 3);
  // A time constant near zero would divide by zero and is replaced by 1, which does not switch the
  // integral part off.
  const f64 Tp = std::fabs(T) < 1e-20 ? 1.0 : T;
  f64 I;
  if (g_run.ReadDataPass) {
    hdt = 0.5 * g_run.DELT;
    I = y0;
  } else {
    // Trapezoidal rule: half an increment from the previous error plus half from the present one.
    // With DELT = 0.1, T = 1 and e going from 1 to 3, the integral grows by 0.05 + 0.15 = 0.2.
    I = integral + half + e * hdt / Tp;
  }
  half = e * hdt / Tp;
  // The integral is limited before it is stored, so it cannot wind up while the output sits at a
  // limit. The sum with Kp * e is limited again below.
  integral = std::max(lo, std::min(hi, I));
  g_ptrs.NEXC += 3;
  const f64 u = Kp * e + integral;
  if (u > hi) return hi;
  return u > lo ? u : lo;
}

}  // namespace korva
