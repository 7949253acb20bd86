// The coefficient primitives of the QTX task 3.
#include "controllers/qtx/task3/coef_primitives.hpp"

#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

namespace {

// The single-precision floor of the filter times and gain sums.
constexpr float kTcMin = 1.0e-9f;
constexpr float kTwoPi = 6.2831855f;

// 1 - exp(x) with the exponential in double on the widened argument,
// rounded to single before the subtraction.
inline float one_minus_exp(float x) { return 1.0f - static_cast<float>(std::exp(static_cast<double>(x))); }

// Steps 2 and 4 of a gain set from the two gains as they stand.
inline float pi_inverse(float ki, float kp) {
  float s = ki + kp;
  if (!(s > 0.0f)) return 0.0f;
  if (s < kTcMin) s = kTcMin;
  return 1.0f / s;
}

// The gains of one PI gain set: direct (mode 1) or designed.
inline void pi_gains(float mode, float kp_direct, float ki_direct, float t, float a, float set, float k, float* kp,
                     float* ki) {
  float f = 2.642f;
  float g = 2.665f;
  switch (QTX_SatCast<int32_t>(set)) {
    case 1: f = 1.7835f; g = 2.1719f; break;
    case 2: f = 2.433f; g = 2.466f; break;
    default: break;
  }
  if (QTX_SatCast<int32_t>(mode) == 1) {
    *ki = ki_direct * k;
    if (*ki < 0.0f) *ki = 0.0f;
    *kp = kp_direct;
    if (*kp < 0.0f) *kp = 0.0f;
  } else {
    *ki = (k * a) / ((((t * t) * f) * f) * f);
    *kp = (((g * a) / f) / f) / t;
  }
}

}  // namespace

// ------------------------------------------------- first-order filters ---
float QTX_Pt1Coef(float t, float ts) {
  if (!(t > 0.0f)) return 1.0f;
  float tc = t;
  if (kTcMin > tc) tc = kTcMin;
  const float x = -((1.0f / tc) * ts);
  return one_minus_exp(x);
}

void QTX_Pt1CoefOut(float t, float ts, float* coef) { *coef = QTX_Pt1Coef(t, ts); }

void QTX_Pt1CoefPass(float t, float ts, float value, float* coef, float* pass) {
  *pass = value;
  *coef = QTX_Pt1Coef(t, ts);
}

void QTX_Pt1Coef2Ts(float t, float ts, float value, float* coef, float* pass1, float* pass2) {
  *pass1 = ts;
  *pass2 = value;
  if (!(t > 0.0f)) {
    *coef = 1.0f;
    return;
  }
  float tc = t;
  if (kTcMin > tc) tc = kTcMin;
  const float x = -((2.0f * ts) * (1.0f / tc));
  *coef = one_minus_exp(x);
}

double QTX_Pt1CoefD(double t, double ts) {
  if (!(t > 0.0)) return 1.0;
  const double tcmin = static_cast<double>(kTcMin);
  double tc = t;
  if (tcmin > tc) tc = tcmin;
  return 1.0 - std::exp(-((1.0 / tc) * ts));
}

void QTX_Pt1CoefDPass(double t, double ts, double value, double* coef, double* pass) {
  *pass = value;
  *coef = QTX_Pt1CoefD(t, ts);
}

// ------------------------------------------------- corner frequencies ---
void QTX_HzCoef(float f, float ts, float value, float* coef, float* pass) {
  *pass = value;
  *coef = one_minus_exp(-((kTwoPi * f) * ts));
}

void QTX_HzCoef2Ts(float f, float ts, float value, float* coef, float* pass1, float* pass2) {
  *pass1 = ts;
  *pass2 = value;
  *coef = one_minus_exp(-((kTwoPi * f) * (2.0f * ts)));
}

// ------------------------------------------- filter and gradient pair ---
void QTX_FilGraCoef(float* coef, float* zero1, float* upper, float* lower, float* zero2, float ts, float rise,
                    float fall, float k, float t) {
  *zero2 = 0.0f;
  const float m = k * ts;
  *upper = (rise * m) * 0.01f;
  *lower = ((-fall) * m) * 0.01f;
  *zero1 = 0.0f;
  const float tc = 0.33333334f * t;
  *coef = tc > 0.0f ? one_minus_exp(-((1.0f / tc) * ts)) : 1.0f;
}

// ------------------------------------------------------ PI gain sets ---
void QTX_PiGainDesign(float mode, float t, float a, float set, float k, float* kp_out, float* ki_out,
                      float* inv_out, float* one_out) {
  const QtxParameters& par = g_qtx.Current->par;
  float kp = 0.0f;
  float ki = 0.0f;
  pi_gains(mode, par.GriForm_AcCtl_AmpDLimKp, par.GriForm_AcCtl_AmpDLimKi, t, a, set, k, &kp, &ki);
  *ki_out = ki;
  *inv_out = pi_inverse(ki, kp);
  *kp_out = kp;
  *one_out = 1.0f;
}

void QTX_PiGainDesignB(float mode, float kp_in, float ki_in, float t, float a, float set, float k, float value,
                       float* kp_out, float* ki_out, float* inv_out, float* one_out, float* pass) {
  float kp = 0.0f;
  float ki = 0.0f;
  pi_gains(mode, kp_in, ki_in, t, a, set, k, &kp, &ki);
  *ki_out = ki;
  *inv_out = pi_inverse(ki, kp);
  *kp_out = kp;
  *one_out = 1.0f;
  *pass = value;
}

void QTX_PiGainDesignNeg(float mode, float kp_in, float ki_in, float t, float a, float set, float k, float value,
                         float* kp_out, float* ki_out, float* inv_out, float* one_out, float* pass) {
  float kp = 0.0f;
  float ki = 0.0f;
  pi_gains(mode, kp_in, ki_in, t, a, set, k, &kp, &ki);
  const float inv = pi_inverse(ki, kp);
  *ki_out = -ki;
  *inv_out = -inv;
  *kp_out = -kp;
  *one_out = 1.0f;
  *pass = value;
}

// -------------------------------------------------------- limit pairs ---
void QTX_LimPairScale(float a, float b, float k1, float k2, float value, float* upper, float* lower, float* pass) {
  const float m = k1 * k2;
  *lower = (-b) * m;
  *upper = a * m;
  *pass = value;
}

void QTX_LimPairScaleEna(uint16_t ena1, float a, uint16_t ena2, float b, float k1, float k2, uint16_t* ena1_out,
                         float* upper, uint16_t* ena2_out, float* lower) {
  const float m = k1 * k2;
  *ena1_out = ena1;
  *ena2_out = ena2;
  *lower = (-b) * m;
  *upper = a * m;
}

void QTX_LimPairScaleEnaPass(uint16_t ena1, float a, uint16_t ena2, float b, float k1, float k2, float value,
                             uint16_t* ena1_out, float* upper, uint16_t* ena2_out, float* lower, float* pass) {
  QTX_LimPairScaleEna(ena1, a, ena2, b, k1, k2, ena1_out, upper, ena2_out, lower);
  *pass = value;
}

void QTX_LimPairScaleEnaPassD(double ena1, float a, double ena2, float b, float k1, float k2, float value,
                              double* ena1_out, float* upper, double* ena2_out, float* lower, float* pass) {
  const float m = k1 * k2;
  *ena1_out = ena1;
  *ena2_out = ena2;
  *lower = (-b) * m;
  *upper = a * m;
  *pass = value;
}

void QTX_FixGraPair(uint16_t* ena1_out, float* upper, uint16_t* ena2_out, float* lower) {
  const float g = g_qtx.Current->par.Ctl_FixGra;
  QTX_LimPairScaleEna(1, g, 1, g, 1.0f, 0.001f, ena1_out, upper, ena2_out, lower);
}

// ----------------------------------------------------------- products ---
float QTX_Mul3(float a, float b, float c) { return (a * b) * c; }

void QTX_Mul3Pass(float a, float b, float c, float value, float* product, float* pass) {
  *product = (a * b) * c;
  *pass = value;
}

// ------------------------------------------------- lookup with clipping ---
float QTX_LookupClipF(float x, const float* bp, const float* table, uint32_t last) {
  uint32_t idx = 0;
  float frac = 0.0f;
  if (bp[0] >= x) {
    idx = 0;
    frac = 0.0f;
  } else if (bp[last] > x) {
    uint32_t lo = 0;
    uint32_t hi = last;
    uint32_t mid = last / 2;
    while (hi - lo > 1) {
      if (bp[mid] > x)
        hi = mid;
      else
        lo = mid;
      mid = (hi + lo) / 2;
    }
    idx = lo;
    frac = (x - bp[lo]) / (bp[lo + 1] - bp[lo]);
  } else {
    idx = last - 1;
    frac = 1.0f;
  }
  return (table[idx + 1] - table[idx]) * frac + table[idx];
}

}  // namespace korva
