// The coefficient primitives of the QTX task 3: first-order and corner
// frequency filter coefficients, PI gain sets, limit pairs for rate
// limiters, products and a clipped table lookup. Pure blocks: each reads its
// arguments (the two PI and fixed-gradient blocks also read the current
// instance's parameter record), writes only through its outputs and never
// fails.
//
// Arithmetic is single precision in the order written; the exponential is
// evaluated in double on the widened argument and rounded back to single
// before it is subtracted from 1 (the D members stay double throughout).
#pragma once

#include <cstdint>
#include <limits>

namespace korva {

// c(T, Ts) = 1 - exp(-(1/T)·Ts); 1 when T is not above 0 (NaN included), T
// raised to 1e-9 below that.
float QTX_Pt1Coef(float t, float ts);
void QTX_Pt1CoefOut(float t, float ts, float* coef);
void QTX_Pt1CoefPass(float t, float ts, float value, float* coef, float* pass);
// c2(T, Ts): the coefficient of a filter run every second step.
void QTX_Pt1Coef2Ts(float t, float ts, float value, float* coef, float* pass1, float* pass2);
double QTX_Pt1CoefD(double t, double ts);
void QTX_Pt1CoefDPass(double t, double ts, double value, double* coef, double* pass);

// Corner frequency f in Hz: 1 - exp(-(2π·f)·Ts), no clamp.
void QTX_HzCoef(float f, float ts, float value, float* coef, float* pass);
void QTX_HzCoef2Ts(float f, float ts, float value, float* coef, float* pass1, float* pass2);

// A filter (settling time T = three time constants) followed by a rate
// limiter with gradients in percent of the rating k per second.
void QTX_FilGraCoef(float* coef, float* zero1, float* upper, float* lower, float* zero2, float ts, float rise,
                    float fall, float k, float t);

// PI gain sets {kp, ki, 1/(ki + kp), 1}. Mode 1 takes direct gains (ki
// scaled by K); any other mode designs them from T, A and the design set.
void QTX_PiGainDesign(float mode, float t, float a, float set, float k, float* kp_out, float* ki_out,
                      float* inv_out, float* one_out);
void QTX_PiGainDesignB(float mode, float kp, float ki, float t, float a, float set, float k, float value,
                       float* kp_out, float* ki_out, float* inv_out, float* one_out, float* pass);
void QTX_PiGainDesignNeg(float mode, float kp, float ki, float t, float a, float set, float k, float value,
                         float* kp_out, float* ki_out, float* inv_out, float* one_out, float* pass);

// Limit pairs: m = k1·k2, lower = (-b)·m, upper = a·m; enables pass through.
void QTX_LimPairScale(float a, float b, float k1, float k2, float value, float* upper, float* lower, float* pass);
void QTX_LimPairScaleEna(uint16_t ena1, float a, uint16_t ena2, float b, float k1, float k2, uint16_t* ena1_out,
                         float* upper, uint16_t* ena2_out, float* lower);
void QTX_LimPairScaleEnaPass(uint16_t ena1, float a, uint16_t ena2, float b, float k1, float k2, float value,
                             uint16_t* ena1_out, float* upper, uint16_t* ena2_out, float* lower, float* pass);
void QTX_LimPairScaleEnaPassD(double ena1, float a, double ena2, float b, float k1, float k2, float value,
                              double* ena1_out, float* upper, double* ena2_out, float* lower, float* pass);
// The symmetric limit of Ctl_FixGra units per second for the rate-1/6 task.
void QTX_FixGraPair(uint16_t* ena1_out, float* upper, uint16_t* ena2_out, float* lower);

float QTX_Mul3(float a, float b, float c);
void QTX_Mul3Pass(float a, float b, float c, float value, float* product, float* pass);

// Linear interpolation over last + 1 ascending breakpoints, clipped to the
// first and last table value outside them.
float QTX_LookupClipF(float x, const float* bp, const float* table, uint32_t last);

// The saturating float-to-integer conversion of the task code: truncation
// toward zero, held to the integer type's range; NaN gives 0.
template <class I>
inline I QTX_SatCast(double v) {
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
  if (!(v == v)) return I(0);
  if (v <= lo) return std::numeric_limits<I>::min();
  if (v >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

}  // namespace korva
