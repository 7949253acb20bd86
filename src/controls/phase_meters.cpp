/*
 * Tracks frequency and measures phase angles from signals sampled once per call. PLL3PH compares
 * its input with a frame turning at a given frequency, PLL_ASIN and PLL_ATAN2 steer an angle of
 * their own through proportional and integral terms, and PHASE_MEAS and ZC_PHASE time events. What
 * must outlast a call sits in slots obtained through take_slots, with starting values set in the
 * read-data pass where a routine needs them. STOR slots are addressed from base + 1, those of the
 * other pools from the base itself.
 */
#include "controls/phase_meters.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "controls/crossing.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/slots.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {
constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kRadToDeg = 57.29577951308232;

// The cosines of PLL3PH's reference frame at angle theta. The meters of a
// case mostly run at one frequency from the same start, so that in a step
// their angles are the same number: the cosines of the last angle are kept
// and given again for an angle of the same bits, which are the values the
// calls would return.
struct FrameCosines {
  std::uint64_t theta_bits = 0;
  // theta_bits starts as 0, which is also the bit pattern of angle 0.0, a possible first angle;
  // without this flag that call would get four zeros.
  bool valid = false;
  f64 A0 = 0.0, A1 = 0.0, B0 = 0.0, B1 = 0.0;
};

// The reference points at one static entry that a call with another angle overwrites, so read the
// values before asking for the next.
const FrameCosines& frame_cosines(f64 theta) {
  static FrameCosines last;
  const auto bits = std::bit_cast<std::uint64_t>(theta);
  if (!last.valid || bits != last.theta_bits) {
    last.A0 = std::cos(theta);
    last.A1 = std::cos(theta - 2.094395102393195);
    last.B0 = std::cos(theta + 1.570796326794896);
    last.B1 = std::cos(theta - 0.523598775598299);
    last.theta_bits = bits;
    last.valid = true;
  }
  return last;
}
}  // namespace

void PLL3PH(int32 deg, int32 start, f64 va, f64 vb, f64 vc, f64 T, f64 f, f64& out) {
  const int32 F = take_slots(Pool::STORF, 1, "PLL3PH");
  f64 theta;
  if (g_run.ReadDataPass)
    theta = start == 1 ? -1.570796326794896 : 0.0;
  else
    theta = kTwoPi * f * g_run.DELT + g_stor.STORF(F);
  if (theta > kTwoPi) theta -= kTwoPi;
  g_stor.STORF(F) = theta;
  const FrameCosines& c = frame_cosines(theta);
  // Three cosines 120 degrees apart sum to zero, so the third needs no call.
  const f64 A0 = c.A0, A1 = c.A1, A2 = -(A0 + A1);
  const f64 B0 = c.B0, B1 = c.B1, B2 = -(B0 + B1);
  const f64 Ua = (vc - vb) * 0.577350269189626, Ub = (va - vc) * 0.577350269189626, Uc = -(Ua + Ub);
  // For a balanced set with va = V cos(a), q is 3 V sin(a - theta) and d is 3 V cos(a - theta), so
  // the amplitude cancels in atan2.
  const f64 q = B0 * va + B1 * vb + B2 * vc - A0 * Ua - A1 * Ub - A2 * Uc;
  const f64 d = A0 * va + A1 * vb + A2 * vc + B0 * Ua + B1 * Ub + B2 * Uc;
  // Smoothing q and d instead of the angle keeps the jump at 180 degrees out of the filter.
  const f64 qf = unit_pole_every_call(T, q);
  const f64 df = unit_pole_every_call(T, d);
  f64 a = 0.0;
  if (std::fabs(qf) > 1e-10 || std::fabs(df) > 1e-10) a = std::atan2(qf, df);
  if (deg == 1) a *= kRadToDeg;
  out = a;
}

void PLL_ASIN(f64 va, f64 vb, f64 vc, f64 KP, f64 KI, f64 VB, f64 F0, f64& freq, f64& angle, f64& err) {
  const int32 s = take_slots(Pool::STOR, 3, "PLL_ASIN");
  auto& S = g_nodes.STOR;
  const f64 DELT = g_run.DELT, w0 = kTwoPi * F0;
  if (g_run.ReadDataPass) {
    S(s + 3) = 1.0 / VB;
    // One step back, so that with zero error the first advance of w0 DELT ends at angle 0.
    S(s + 1) = -w0 * DELT;
  }
  f64 theta = S(s + 1);
  angle = theta;
  // With VB the line-to-line rms voltage, a balanced set gives a unit vector: va = 0.8165 VB and
  // vb = vc = -0.40825 VB make alpha 1 and beta 0.
  const f64 alpha = (va - (vb + vc) * 0.5) * 0.816496580927726 / VB;
  const f64 beta = (vb - vc) * 0.707106781186547 / VB;
  const f64 e = std::cos(theta) * alpha + std::sin(theta) * beta;
  // The larger divisor keeps the arcsine's argument within -1 to 1, and the test on e avoids 0 / 0
  // when the voltages vanish.
  err = std::fabs(e) < 1e-10 ? 0.0 : std::asin(e / std::max(alpha * alpha + beta * beta, std::fabs(e))) * kRadToDeg;
  S(s + 2) = S(s + 2) + DELT * e;
  // Holds the speed within 20 % of nominal: 48 to 72 Hz for F0 = 60.
  const f64 omega = LIMITER(0.8 * w0, 1.2 * w0, KI * S(s + 2) + w0 + KP * e);
  theta = theta + omega * DELT;
  if (theta >= kTwoPi) theta -= kTwoPi;
  S(s + 1) = theta;
  angle = theta;
  freq = omega * 0.159154943091895;
}

void PLL_ATAN2(f64 va, f64 vb, f64 vc, f64 KP, f64 KI, f64 VB, f64 F0, f64 offset, f64 TC, f64& angle, f64& err,
               f64& freq) {
  const int32 s = take_slots(Pool::STOR, 3, "PLL_ATAN2");
  auto& S = g_nodes.STOR;
  const f64 DELT = g_run.DELT, w0 = kTwoPi * F0;
  if (g_run.ReadDataPass) {
    S(s + 3) = 1.0 / VB;
    S(s + 1) = -w0 * DELT;
  }
  angle = S(s + 1);
  const f64 alpha = (va - (vb + vc) * 0.5) * (1.414213562373095 * 0.577350269189626) / VB;
  const f64 beta = (vb - vc) * 0.707106781186548 / VB;
  const f64 re = std::cos(angle) * alpha + std::sin(angle) * beta;
  const f64 im = std::sin(angle) * alpha - std::cos(angle) * beta;
  // With the input vector at angle a, phi is a + pi/2 - angle over the full circle, while the
  // arcsine in PLL_ASIN spans half of it. offset is in radians.
  f64 phi = (std::fabs(re) < 1e-6 && std::fabs(im) < 1e-6) ? 0.0 : std::atan2(re, im);
  phi -= offset;
  // Up to TC the angle jumps by the whole error, so the loop begins aligned; later the speed alone
  // moves it.
  if (g_run.TIME <= TC) {
    angle += phi;
    while (angle <= 0.0) angle += kTwoPi;
    while (angle >= kTwoPi) angle -= kTwoPi;
  }
  S(s + 2) = S(s + 2) + DELT * phi;
  const f64 omega = LIMITER(0.8 * w0, 1.2 * w0, KI * S(s + 2) + w0 + KP * phi);
  angle += omega * DELT;
  if (angle >= kTwoPi) angle -= kTwoPi;
  S(s + 1) = angle;
  err = phi * kRadToDeg;
  freq = omega * 0.159154943091895;
}

void OMEGA_SETUP(f64 T, f64 F) {
  const int32 r = take_slots(Pool::RTCF, 2, "OMEGA_SETUP");
  // A T of zero or below stores 1, which avoids dividing by zero.
  g_stor.RTCF(r) = T <= 1e-20 ? 1.0 : 1.0 / T;
  g_stor.RTCF(r + 1) = kTwoPi * F;
}

// a[0] comes in radians and the rest follow 60 degrees apart: 100 degrees gives 100, 40, 340, 280,
// 220, 160. One turn at most is added, so a[0] must already lie within one turn.
void SIX_ANGLES(int32 deg, f64* a) {
  if (deg != 0) {
    a[0] *= kRadToDeg;
    for (int k = 1; k < 6; ++k) {
      a[k] = a[k - 1] - 60.0;
      if (a[k] < 0.0) a[k] += 360.0;
    }
  } else {
    for (int k = 1; k < 6; ++k) {
      a[k] = a[k - 1] - 1.047197551196598;
      if (a[k] < 0.0) a[k] += kTwoPi;
    }
  }
}

void PHASE_MEAS(f64 x1, f64 x2, f64& angle, int32 enable, f64 F, int32& done) {
  const int32 f = take_slots(Pool::STORF, 2, "PHASE_MEAS");
  const int32 i = take_slots(Pool::STORI, 4, "PHASE_MEAS");
  const int32 s = take_slots(Pool::STOR, 2, "PHASE_MEAS");
  auto& SF = g_stor.STORF;
  auto& SI = g_stor.STORI;
  auto& S = g_nodes.STOR;
  f64 t1 = 0.0, t2 = 0.0;
  const bool ev1 = crossing_rule(S(s + 1), x1, t1) == -1;
  const bool ev2 = crossing_rule(S(s + 2), x2, t2) == 1;
  // Arming latches: the measurement runs to its end even if enable drops meanwhile.
  if (enable >= 1) SI(i + 3) = 1;
  done = 0;
  if (SI(i + 3) != 0) {
    const f64 TIME = g_run.TIME;
    if (SI(i) == 0) {
      // Events of both signals in the same call start nothing, as neither came first.
      if (ev1 != ev2) {
        SI(i) = 1;
        SI(i + 1) = ev1 ? 1 : 0;
        SI(i + 2) = ev2 ? 1 : 0;
        SF(f) = TIME;
      }
    } else if ((SI(i + 1) != 0 && ev2) || (SI(i + 2) != 0 && ev1)) {
      // Positive when x1 came first: at F = 50, x2 following 5 ms later gives 90 degrees. The
      // result is held until the next measurement ends.
      const f64 a = (TIME - SF(f)) * 360.0 * F;
      SF(f + 1) = SI(i + 1) != 0 ? a : -a;
      SI(i) = SI(i + 1) = SI(i + 2) = 0;
      SI(i + 3) = 0;
      done = 1;
    }
  }
  angle = SF(f + 1);
}

void BRIDGE_LOGIC(const f64* sig, const f64* times, f64 level, f64 F, f64& sum, f64& mean, f64& minimum) {
  const int32 f = take_slots(Pool::STORF, 6, "BRIDGE_LOGIC");
  const int32 i = take_slots(Pool::STORI, 6, "BRIDGE_LOGIC");
  const int32 s = take_slots(Pool::STOR, 6, "BRIDGE_LOGIC");
  auto& SF = g_stor.STORF;
  auto& SI = g_stor.STORI;
  auto& S = g_nodes.STOR;
  f64 A[6];
  bool pulse[6];
  for (int k = 0; k < 6; ++k) {
    A[k] = times[k] * F * 360.0;
    f64 t = 0.0;
    const bool firing = crossing_rule(S(s + 1 + k), sig[k] - level, t) == 1;
    // SI(i + k) remembers whether this call fired, so pulse[k] reports the firing of the call
    // before.
    pulse[k] = false;
    if (firing) {
      if (SI(i + k) == 0)
        SI(i + k) = 1;
      else
        pulse[k] = true;
    } else if (SI(i + k) == 1) {
      pulse[k] = true;
      SI(i + k) = 0;
    }
  }
  if (!g_run.ReadDataPass) {
    for (int k = 0; k < 6; ++k) {
      // A lone pulse switches its own flag on and the others off. If two pulse together, both keep
      // their state and the other four go off.
      bool off = false;
      for (int m = 0; m < 6; ++m)
        if (m != k && pulse[m]) off = true;
      if (!pulse[k] && off)
        SF(f + k) = 0.0;
      else if (pulse[k] && !off)
        SF(f + k) = 1.0;
    }
  }
  sum = 0.0;
  f64 total = 0.0;
  minimum = A[0];
  for (int k = 0; k < 6; ++k) {
    sum += A[k] * SF(f + k);
    total += A[k];
    minimum = std::min(minimum, A[k]);
  }
  mean = total * 0.5 * 0.333333333333333;
}

f64 ZC_PHASE(f64 x, f64 phi, f64 w, f64 A) {
  const int32 s = take_slots(Pool::STOR, 10, "ZC_PHASE");
  auto& S = g_nodes.STOR;
  if (g_run.ReadDataPass) {
    S(s + 1) = A;
    S(s + 2) = A;
    S(s + 3) = 0.2 * A;
    S(s + 4) = 1.0;
    S(s + 5) = 0.0;
    S(s + 6) = 1.0;
    S(s + 7) = 1.0;
    S(s + 8) = 0.0;
    S(s + 9) = 1.0;
    S(s + 10) = 0.0;
  }
  const f64 TIME = g_run.TIME;
  const f64 r = std::fabs(A * std::sin(0.017453292519943 * phi + TIME * w));
  const f64 m = std::fabs(x);
  // One channel: its magnitude, previous magnitude, minimum flag, crossing
  // instant and used marker.
  auto channel = [&](f64 v, int32 prev, int32 flag, int32 when, int32 used) {
    // A zero crossing shows as the magnitude turning from falling to rising below 0.2 A. For A =
    // 1, 0.15 then 0.05 clears the flag and 0.08 records the crossing. Crossings in both
    // directions count.
    if (v <= S(s + 3)) {
      if (S(s + flag) > 0.5) {
        if (v < S(s + prev)) S(s + flag) = 0.0;
      } else if (v > S(s + prev)) {
        S(s + flag) = 1.0;
        S(s + when) = TIME;
        S(s + used) = 0.0;
      } else {
        S(s + flag) = 0.0;
      }
    }
    S(s + prev) = v;
  };
  channel(r, 2, 4, 5, 6);
  channel(m, 1, 7, 8, 9);
  // Waits until both channels have a new crossing, then uses the pair once. The result is in
  // radians, positive when x crosses before the reference.
  if (S(s + 6) + S(s + 9) <= 0.5) {
    S(s + 6) = 1.0;
    S(s + 9) = 1.0;
    S(s + 10) = (S(s + 5) - S(s + 8)) * w;
  }
  return S(s + 10);
}

f64 PF_ANGLE3(f64 va, f64 vb, f64 vc, f64 ia, f64 ib, f64 ic, f64& V, f64& I) {
  // For balanced phases this equals the rms value at any instant: a peak of 100 gives 70.7.
  V = std::sqrt((va * va + vb * vb + vc * vc) * 0.333333333333333);
  I = std::sqrt((ia * ia + ib * ib + ic * ic) * 0.333333333333333);
  if (V <= 0.0001 || I <= 0.0001) return 0.0;
  const f64 c = 0.577350269189626;
  const f64 vbc = (vc - vb) * c, vca = (va - vc) * c, vab = (vb - va) * c;
  const f64 ibc = (ic - ib) * c, ica = (ia - ic) * c, iab = (ib - ia) * c;
  const f64 p = va * ia + vb * ib + vc * ic + vbc * ibc + vca * ica + vab * iab;
  // With the quadrature values from the phase differences, balanced phases give the angle of
  // voltage minus that of current, positive for a lagging current.
  const f64 q = va * ibc + vb * ica + vc * iab - ia * vbc - ib * vca - ic * vab;
  return std::atan2(q, p);
}

}  // namespace korva
