/*
 * Computes periodic, impulse and multi-harmonic source signals, one time step per call, with all
 * state held in slots of the storage pools. The whole and the split periodic generator end in the
 * same routine; the split one passes it constants that its set-up left in RTCF, so set-up and step
 * must take equal numbers of RTCF slots. The impulse sources count their impulses and derive the
 * next instant from that count. The harmonic generator adds fixed increments to stored angles, so
 * its phase is right only when it is called once in every step.
 */
#include "controls/signal_generators.hpp"

#include <cmath>

#include "controls/linear_blocks.hpp"
#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

enum class WarnStyle { Message, Warning };

// The two channels carry their own wording, so a change of text has to be made in both strings.
void warn(WarnStyle style, const char* message_text, const char* warning_text) {
  if (style == WarnStyle::Message)
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, 1, message_text);
  else
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, warning_text);
}

// The periodic generator on its slots; duty is already limited to 0..100.
// Modes other than 2 run as the triangle.
void periodic(int32 mode, bool interp, f64 phase, f64 f, f64 duty, f64 max, f64 min, f64* out, WarnStyle style) {
  const int32 s = take_slots(Pool::STORF, 6, "SIGNAL_GEN");
  const int32 l = take_slots(Pool::STORL, 1, "SIGNAL_GEN");
  auto& F = g_stor.STORF;
  f64& tau = F(s);
  f64& P = F(s + 1);
  f64& H = F(s + 2);
  f64& S1 = F(s + 3);
  f64& S2 = F(s + 4);
  f64& FS = F(s + 5);
  logical& high = g_stor.STORL(l);
  const f64 dt = g_run.DELT;

  // FS holds the frequency as given, sign included, so a constant negative or tiny input is
  // reported once and not in every step.
  if (g_run.ReadDataPass || std::fabs(f - FS) > 1e-20) {
    bool evaluate = true;
    f64 used = f;
    if (f > 1e-6) {
      // Only the sign differs from the stored frequency: the period is the same and nothing is
      // worked out again.
      if (FS < 0.0 && std::fabs(f + FS) < 1e-20) evaluate = false;
    } else if (f < -1e-6) {
      warn(style, "SIGNAL GENERATOR - Frequency is negative, absolute value is assumed.",
           "Frequency is negative, Absolute value is assumed");
      used = -f;
      if (std::fabs(f + FS) < 1e-20) evaluate = false;
    } else {
      warn(style, "SIGNAL GENERATOR - Frequency is too small, 1.0E-6 is assumed.",
           "Frequency is too small, 1.0E-6 is assumed");
      used = 1e-6;
    }
    if (evaluate) {
      P = 1.0 / used;
      high = kFalse;
      H = duty * P / 100.0;
      // A part no longer than half a step gets slope 0, which also keeps a duty of 0 or 100 from
      // dividing by zero. With P = 0.02, duty 25 and a swing of 2, H is 0.005, S1 is 400 and S2
      // about 133.
      S1 = H <= dt / 2 ? 0.0 : (max - min) / H;
      S2 = P - H <= dt / 2 ? 0.0 : (max - min) / (P - H);
      // Phase counts only in the read-data pass: at 50 Hz, 90 degrees gives tau = 0.005. A later
      // change of frequency keeps the time already spent in the period.
      if (g_run.ReadDataPass) tau = phase * P / 360.0;
      FS = f;
    }
  }
  bool wrapped = false;
  f64 tw = 0.0;
  // At most one period is taken off per call; the rest is the time since the wrap, kept for the
  // interpolated output.
  if (tau >= P) {
    tau -= P;
    wrapped = true;
    tw = tau;
  }
  if (mode != 2) {
    out[0] = tau <= H ? min + S1 * tau : max - (tau - H) * S2;
    out[1] = 0.0;
  } else if (!interp) {
    out[0] = tau < H ? max : min;
    out[1] = 0.0;
  } else if (tau < H) {
    out[0] = max;
    out[1] = wrapped ? tw : 0.0;
    high = kTrue;
  } else {
    out[0] = min;
    // On the first low step the flag is still set from the call before, so the time since the
    // falling edge is given once and is 0 afterwards.
    out[1] = is_true(high) ? tau - H : (wrapped ? tw : 0.0);
    high = kFalse;
  }
  tau += dt;
}

void error(const char* text) { COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text); }

}  // namespace

void SIGNAL_GEN(int32 mode, int32 interp, f64 phase, f64 freq, f64 duty, f64 max, f64 min, f64* out) {
  periodic(mode, interp == 1, phase, freq, LIMITER(0.0, 100.0, duty), max, min, out, WarnStyle::Message);
}

void E_XSGEN(int32 mode, f64 phase, f64 duty, f64 max, f64 min) {
  const int32 r = take_slots(Pool::RTCF, 4, "E_XSGEN");
  const f64 rad = phase * 0.017453292519943;
  // Folds any phase into one turn, then lifts values not above 0: -90 becomes 270 and 0 becomes
  // 360.
  f64 p = std::atan2(std::sin(rad), std::cos(rad)) * 57.29577951308232;
  if (!(p > 0.0)) p += 360.0;
  bool bad = false;
  if (max <= min) {
    error("Maximum must be greater than Minimim");
    bad = true;
  }
  if (mode == 2 && (duty <= 1e-20 || duty >= 100.0)) {
    error("Duty cycle cannot be 0 or 100 for a pulse");
    bad = true;
  }
  if (bad) ABNORMAL_END("E_XSGEN", 0);
  g_stor.RTCF(r) = p;
  g_stor.RTCF(r + 1) = LIMITER(0.0, 100.0, duty);
  g_stor.RTCF(r + 2) = max;
  g_stor.RTCF(r + 3) = min;
}

void E_XSGEN_STEP(int32 mode, f64 freq, f64* out) {
  const int32 r = take_slots(Pool::RTCF, 4, "E_XSGEN_STEP");
  const auto& C = g_stor.RTCF;
  periodic(mode, mode == 2, C(r), freq, C(r + 1), C(r + 2), C(r + 3), out, WarnStyle::Warning);
}

void IMPULSE(int32 area, f64 first, f64 height, f64 freq) {
  const int32 r = take_slots(Pool::RTCF, 4, "IMPULSE");
  bool bad = false;
  if (freq <= 0.0) error("Frequency must be greater than zero"), bad = true;
  if (first < 0.0) error("Time of first impulse cannot be negative"), bad = true;
  if (height <= 0.0) error("Height of impulse must be greater than zero"), bad = true;
  if (bad) ABNORMAL_END("IMPULSE", 0);
  auto& C = g_stor.RTCF;
  // With area 1 the height is an area delivered within one step: 2 at DELT = 0.00005 gives a value
  // of 40000.
  C(r) = area == 1 ? height / g_run.DELT : height;
  C(r + 1) = C(r + 2) = first;
  C(r + 3) = freq > 1e-12 ? 1.0 / freq : 1e12;
}

void IMPULSE_STEP(f64* out) {
  const int32 r = take_slots(Pool::RTCF, 4, "IMPULSE_STEP");
  const int32 i = take_slots(Pool::STORI, 1, "IMPULSE_STEP");
  auto& C = g_stor.RTCF;
  const f64 t = g_run.TIME;
  // The margin of 1e-4 step lets the impulse fire when rounding leaves TIME just short of its
  // instant; the time output is then held at 0.
  if (t > C(r + 1) - 1e-4 * g_run.DELT) {
    out[0] = C(r);
    out[1] = t - C(r + 1) > 0.0 ? t - C(r + 1) : 0.0;
    int32& n = g_stor.STORI(i);
    ++n;
    // Taken from the first instant and the count, so rounding does not build up: first 0.01 at 50
    // Hz gives 0.03, then 0.05.
    C(r + 1) = C(r + 2) + n * C(r + 3);
  } else {
    out[0] = out[1] = 0.0;
  }
}

void PULSE_TRAIN(int32 area, int32 interp, f64 first, f64 height, f64 period, f64* out) {
  const int32 i = take_slots(Pool::STORI, 1, "PULSE_TRAIN");
  const int32 s = take_slots(Pool::STORF, 2, "PULSE_TRAIN");
  int32& n = g_stor.STORI(i);
  f64& value = g_stor.STORF(s);
  f64& next = g_stor.STORF(s + 1);
  if (g_run.ReadDataPass) {
    n = 0;
    value = area == 1 ? height / g_run.DELT : height;
    next = first;
  }
  const f64 t = g_run.TIME;
  if (t >= next) {
    out[0] = value;
    out[1] = interp == 1 ? t - next : 0.0;
    ++n;
    // The whole count is multiplied by the present period: after two impulses a new period of 0.03
    // puts the next one at first + 0.06.
    next = n * period + first;
  } else {
    out[0] = out[1] = 0.0;
  }
}

f64 SGEN11(int32 N, f64 A, f64 F, int32 M, int32 K, int32 L, f64 T0) {
  const int32 b = take_slots(Pool::STOR, 11, "SGEN11");
  const auto S = [b](int32 k) -> f64& { return g_nodes.STOR(b + k); };
  constexpr f64 kTwoPi = 6.283185307179586;
  constexpr f64 kPi = 3.14159265358979323846;
  const int32 Mp = M > 1 ? M : 1;
  // The arguments never change for an instance: a wrong set gives 0 in
  // every step, also at TIME = 0.
  const bool valid = F > 0.0 && T0 >= 0.0 && N >= 1 && !(N >= 3 && N < M);
  if (g_run.ReadDataPass) {
    if (valid) {
      const f64 fund = Mp * F;
      S(7) = (K + L) / fund + T0;
      if (N == 1) {
        OUTMSG(242, 0, 0, 0, F, A, "");
      } else if (N == 2) {
        OUTMSG(243, 0, 0, 0, F, A, "");
      } else {
        const int32 D = M > 1 ? N + 1 - Mp : N;
        OUTMSG(244, N, 0, 0, F, 0.0, "");
        OUTMSG(245, 0, 0, 0, fund, 0.0, "");
        OUTMSG(246, 0, 0, 0, A / (0.7285 * D), F, "");
      }
      OUTMSG(247, L, 0, 0, 1.0 / fund, K / fund + T0, "");
    } else {
      OUTMSG(248, 0, 0, 0, 0.0, 0.0, "");
      S(7) = 0.0;
    }
    const f64 h = kPi * F * g_run.DELT;
    if (N < 3) {
      S(1) = 2 * h;
      S(2) = -2 * h;
    } else {
      S(1) = (N + 1) * h;
      S(2) = N * h;
      S(3) = h;
      // Each angle starts one increment below zero, so the first active step brings it to exactly
      // 0, whatever T0 is.
      for (int32 k = 1; k <= 3; ++k) S(3 + k) = -S(k);
      if (M > 1) {
        S(8) = Mp * h;
        S(9) = (Mp + 1) * h;
        S(10) = -S(8);
        S(11) = -S(9);
      }
    }
  }
  const f64 t = g_run.TIME;
  if (!valid || t < T0 || t > S(7)) return 0.0;
  const auto advance = [](f64& acc, f64 inc) {
    acc += inc;
    if (acc > kTwoPi) acc -= kTwoPi;
  };
  const f64 ramp = K / (Mp * F);
  // K below 1 means no ramp, and the test comes first so that the quotient is not formed with a
  // zero ramp.
  const f64 env = K < 1 ? 1.0 : std::fmin(1.0, (t - T0) / ramp);
  if (N < 3) {
    advance(S(2), S(1));
    const f64 sn = std::sin(S(2));
    if (N == 1) return env * A * sn;
    // Three levels: full amplitude where the sine is beyond 0.7071, 45 to 135 degrees in the
    // positive half, and 0 around the crossings.
    const f64 q = sn > 0.7071 ? 1.0 : (sn < -0.7071 ? -1.0 : 0.0);
    return env * A * q;
  }
  advance(S(4), S(1));
  advance(S(5), S(2));
  advance(S(6), S(3));
  if (M > 1) {
    advance(S(10), S(8));
    advance(S(11), S(9));
  }
  // The offset avoids 0/0 at the first active step, where all angles are 0 and the result is 0.
  const f64 sc = std::sin(S(6) + 1e-6);
  if (std::fabs(sc) < 1e-20) return 0.0;
  // Sum of the sines of x to N x in closed form, sin((N+1)x/2) sin(Nx/2) / sin(x/2), so the cost
  // does not grow with N. S(4), S(5) and S(6) hold these half angles.
  if (M < 2) return env * A * std::sin(S(4)) * std::sin(S(5)) / (sc * 0.7285 * N);
  return env * A * (std::sin(S(4)) * std::sin(S(5)) - std::sin(S(10)) * std::sin(S(11))) /
         (sc * 0.7285 * (N + 1 - Mp));
}

}  // namespace korva
