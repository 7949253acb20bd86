/*
 * Computes three surge shapes, each split into a set-up that turns the arguments into constants in
 * run-time slots and a step that evaluates the shape from them. A step must take the same slot
 * counts as its set-up, since position in the pool is all that links the two. The trapezoid is a
 * function of its input, while the other two follow TIME, converted to microseconds after their
 * start. The set-ups check arguments and either end the run or store constants that give zero
 * output.
 */
#include "controls/surges.hpp"

#include <cmath>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

void error(const char* text) { COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text); }

}  // namespace

// Neighbouring corners may coincide; that section is then flagged off and its slope never divides
// by zero. Corners out of order, or X1 not below X4, are all reported before the run ends.
void SURGE(f64 X1, f64 X2, f64 X3, f64 X4, f64 Y) {
  const int32 l = take_slots(Pool::RTCL, 3, "SURGE");
  const int32 r = take_slots(Pool::RTCF, 9, "SURGE");
  bool bad = false;
  const bool rise = X2 > X1, flat = X3 > X2, fall = X4 > X3;
  if (!rise && X1 > X2) error("X1 Cannot be greater than X2"), bad = true;
  if (!flat && X2 > X3) error("X2 Cannot be greater than X3"), bad = true;
  if (!fall && X3 > X4) error("X3 Cannot be greater than X4"), bad = true;
  if (X1 >= X4) error("X1 must be less than X4"), bad = true;
  if (bad) ABNORMAL_END("SURGE", 0);
  // The fall slope is negative for positive Y. Corners 1, 3, 5, 9 with Y = 10 give 5 and -2.5, so
  // inputs 2 and 7 both yield 5.
  const f64 sr = rise ? Y / (X2 - X1) : 0.0, sf = fall ? Y / (X3 - X4) : 0.0;
  auto& L = g_stor.RTCL;
  auto& C = g_stor.RTCF;
  L(l) = to_logical(rise);
  L(l + 1) = to_logical(fall);
  L(l + 2) = to_logical(flat);
  C(r) = sr;
  C(r + 1) = sf;
  C(r + 2) = -X1 * sr;
  C(r + 3) = -X4 * sf;
  C(r + 4) = X1;
  C(r + 5) = X2;
  C(r + 6) = X3;
  C(r + 7) = X4;
  C(r + 8) = Y;
}

void SURGE_STEP(f64 x, f64& output) {
  const int32 l = take_slots(Pool::RTCL, 3, "SURGE_STEP");
  const int32 r = take_slots(Pool::RTCF, 9, "SURGE_STEP");
  const auto& L = g_stor.RTCL;
  const auto& C = g_stor.RTCF;
  output = 0.0;
  // Written as a negated test so that a NaN input also gives 0.
  if (!(x > C(r + 4))) return;
  // The sections are tried from left to right and each test checks only its upper end, so the
  // order matters. An absent section passes its inputs on to the next one.
  if (is_true(L(l)) && x <= C(r + 5))
    output = x * C(r) - C(r + 4) * C(r);
  else if (is_true(L(l + 2)) && x <= C(r + 6))
    output = C(r + 8);
  else if (is_true(L(l + 1)) && x <= C(r + 7))
    output = x * C(r + 1) - C(r + 7) * C(r + 1);
}

void SURGE_IEEE1(int32 type, int32 front, f64 P1, f64 P2, f64 A, f64 start) {
  const int32 r = take_slots(Pool::RTCF, 5, "SURGE_IEEE1");
  static constexpr f64 kShapes[7][3] = {
      {0.0145, 2.8353, 1.0328},          {0.0866, 0.1732, 4.0},        {0.014576, 2.5293, 1.0363},
      {0.00035239, 0.0080519, 1.2068},   {0.00072065, 0.0065795, 1.4741}, {0.0010222, 0.3063, 1.0227},
      {0.0022548, 0.51343, 1.0288}};
  // These zeros stay for a type outside the listed ones, and k = 0 then makes the step's output 0.
  f64 alpha = 0.0, beta = 0.0, k = 0.0;
  if (type == -2 || type == -1) {
    if (type == -2) {
      bool bad = false;
      if (P1 < 1e-20) error("The Wavefront time should be greater than zero"), bad = true;
      // A tail time of 0 or below gives no decay constant.
      if (!(P2 > 0.0)) error("The time to half value should be greater than zero"), bad = true;
      if (bad) ABNORMAL_END("SURGE_IEEE1", 0);
      beta = (front == 0 ? 2.74653 : 3.24318) / P1;
      alpha = 0.69315 / P2;
    } else {
      alpha = P1;
      beta = P2;
    }
    if (std::fabs(alpha - beta) < 1e-20) {
      error("The Alpha and Beta values should be different");
      ABNORMAL_END("SURGE_IEEE1", 0);
    }
    // The difference of the exponentials peaks where its derivative is zero, at tp; k scales that
    // peak to 1, so A is the crest value. Type -2 with front 0, P1 = 1.2 and P2 = 50 gives tp of
    // about 2.24 and k of about 1.038.
    const f64 tp = std::log(alpha / beta) / (alpha - beta);
    k = 1.0 / (std::exp(-alpha * tp) - std::exp(-beta * tp));
  } else if (type >= 1 && type <= 7) {
    alpha = kShapes[type - 1][0];
    beta = kShapes[type - 1][1];
    k = kShapes[type - 1][2];
  }
  auto& C = g_stor.RTCF;
  C(r) = alpha;
  C(r + 1) = beta;
  C(r + 2) = k;
  C(r + 3) = A;
  C(r + 4) = start;
}

void SURGE_IEEE1_STEP(f64& output) {
  const int32 r = take_slots(Pool::RTCF, 5, "SURGE_IEEE1_STEP");
  const auto& C = g_stor.RTCF;
  const f64 t = (g_run.TIME - C(r + 4)) * 1.0E6;
  // 500000 DELT is half a time step in microseconds: output begins at the first step more than
  // half a step past the start.
  output = t > 500000.0 * g_run.DELT ? C(r + 3) * C(r + 2) * (std::exp(-C(r) * t) - std::exp(-C(r + 1) * t)) : 0.0;
}

void SURGE2(f64 S, f64 T2, f64 T1, f64 P, f64 start) {
  const int32 r = take_slots(Pool::RTCF, 9, "SURGE2");
  auto& C = g_stor.RTCF;
  if (std::fabs(P) <= 1e-6 || S <= 1e-6) {
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1,
                 "Specified parameters are unrealistically low. Output is set to zero.");
    // The ones stand where the step divides by a time, so a zero surge does not form 0/0.
    const f64 zero[8] = {0, 0, 1, 1, 1, 1, 0, 0};
    for (int32 i = 0; i < 8; ++i) C(r + i) = zero[i];
    C(r + 8) = start;
    return;
  }
  const f64 rr = S * T1 / P;
  const f64 n = 1.0 + 2.0 * (rr - 1.0) * (2.0 + 1.0 / rr);
  const f64 tn = 0.6 * T1 * 3.0 * rr * rr / (1.0 + rr * rr);
  const f64 t1 = (T2 - tn) / 0.6931471805599453, t2 = 0.1 * P / S;
  // The two front coefficients are chosen so that at tn the value is 0.9 P and the slope S. With S
  // = 30, T1 = 3 and P = 30, tn is 4.86 and the terms there are about 14.27 and 12.73, together
  // 27.
  C(r) = (0.9 * P * n / tn - S) / (n - 1.0);
  C(r + 1) = (S * tn - 0.9 * P) / (n - 1.0);
  C(r + 2) = n;
  C(r + 3) = tn;
  C(r + 4) = t1;
  C(r + 5) = t2;
  C(r + 6) = t1 * t2 / (t1 + t2) * (0.9 * P / t2 + S);
  C(r + 7) = t1 * t2 / (t1 + t2) * (0.9 * P / t1 + S);
  C(r + 8) = start;
}

void SURGE2_STEP(f64& output) {
  const int32 r = take_slots(Pool::RTCF, 9, "SURGE2_STEP");
  const auto& C = g_stor.RTCF;
  const f64 t = (g_run.TIME - C(r + 8)) * 1.0E6;
  if (t <= 500000.0 * g_run.DELT)
    output = 0.0;
  else if (t < C(r + 3))
    output = C(r) * t + C(r + 1) * std::pow(t / C(r + 3), C(r + 2));
  else
    output = C(r + 6) * std::exp((C(r + 3) - t) / C(r + 4)) - C(r + 7) * std::exp((C(r + 3) - t) / C(r + 5));
}

}  // namespace korva
