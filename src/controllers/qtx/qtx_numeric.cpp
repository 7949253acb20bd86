/*
 * Stateless helpers whose results depend only on their arguments. The table lookups first call a
 * breakpoint search for the two indices around x, then interpolate between them, so an x outside
 * the breakpoints yields the end value of the table.
 */
#include "controllers/qtx/qtx_numeric.hpp"

#include <cmath>

namespace korva {

// Bit numbers are taken modulo 32; the 16-bit forms ignore bits 16..31.
uint32_t QTX_BitSet32(uint32_t word, uint16_t bit) { return word | (1u << (bit & 31u)); }
uint16_t QTX_BitSet16(uint16_t word, uint16_t bit) {
  const unsigned b = bit & 31u;
  return b < 16 ? static_cast<uint16_t>(word | (1u << b)) : word;
}
uint32_t QTX_BitClr32(uint32_t word, uint16_t bit) { return word & ~(1u << (bit & 31u)); }
uint16_t QTX_BitClr16(uint16_t word, uint16_t bit) {
  const unsigned b = bit & 31u;
  return b < 16 ? static_cast<uint16_t>(word & ~(1u << b)) : word;
}
uint8_t QTX_BitTst32(uint32_t word, uint16_t bit) { return (word >> (bit & 31u)) & 1u; }
uint8_t QTX_BitTst16(uint16_t word, uint16_t bit) {
  const unsigned b = bit & 31u;
  return b < 16 ? static_cast<uint8_t>((word >> b) & 1u) : 0;
}

// From 2^23 upward a float has no fraction bits, so such values, infinities and NaN return
// unchanged. The 0.5 test also keeps 0.49999997 at 0, where adding 0.5 would round up to 1.
float QTX_RoundF(float x) {
  if (std::isnan(x) || !(static_cast<float>(std::fabs(static_cast<double>(x))) < 8388608.0f)) return x;
  if (x >= 0.5f) return std::floor(x + 0.5f);
  if (x > -0.5f) return 0.0f;
  return std::ceil(x - 0.5f);
}

double QTX_RoundD(double x) {
  if (std::isnan(x) || !(std::fabs(x) < 4503599627370496.0)) return x;
  if (x >= 0.5) return std::floor(x + 0.5);
  if (x > -0.5) return 0.0;
  return std::ceil(x - 0.5);
}

// Needs ascending breakpoints. An x at or beyond an end gives lo == hi; otherwise bisection
// narrows to neighbours: bp {0, 10, 20} with x = 12 gives 1 and 2.
void QTX_BpSearchF(uint32_t* lo, uint32_t* hi, float x, const float* bp, uint32_t last) {
  uint32_t l = 0, h = last;
  if (bp[0] >= x) {
    h = 0;
  } else if (x >= bp[last]) {
    l = last;
  } else {
    while (h - l > 1) {
      const uint32_t mid = (l + h) / 2;
      if (bp[mid] > x) h = mid; else l = mid;
    }
  }
  *lo = l;
  *hi = h;
}

void QTX_LookupF(float* y, const float* table, float x, const float* bp, uint32_t last) {
  uint32_t lo, hi;
  QTX_BpSearchF(&lo, &hi, x, bp, last);
  float f = 0.0f;
  // With lo == hi, f stays 0, which also avoids dividing by zero.
  if (bp[hi] > bp[lo]) f = (x - bp[lo]) / (bp[hi] - bp[lo]);
  *y = (table[hi] - table[lo]) * f + table[lo];
}

void QTX_BpSearchD(uint32_t* lo, uint32_t* hi, float x, const double* bp, uint32_t last) {
  const double xd = x;
  uint32_t l = 0, h = last;
  // Unlike the float search, x equal to bp[0] goes on to bisection and yields 0 and 1; the
  // interpolated value is the same.
  if (bp[0] > xd) {
    h = 0;
  } else if (xd >= bp[last]) {
    l = last;
  } else {
    while (h - l > 1) {
      const uint32_t mid = (l + h) / 2;
      if (bp[mid] > xd) h = mid; else l = mid;
    }
  }
  *lo = l;
  *hi = h;
}

void QTX_LookupD(float* y, const double* table, float x, const double* bp, uint32_t last) {
  uint32_t lo, hi;
  QTX_BpSearchD(&lo, &hi, x, bp, last);
  const double xd = x;
  double f = 0.0;
  if (bp[hi] > bp[lo]) f = (xd - bp[lo]) / (bp[hi] - bp[lo]);
  *y = static_cast<float>((table[hi] - table[lo]) * f + table[lo]);
}

}  // namespace korva
