/*
 * Locates an input in a breakpoint table and interpolates there, multiplies 32-bit words exactly
 * and detects zero crossings. An index function yields the interval and fraction that the
 * interpolation functions then apply to the table values. Only the crossing trigger carries
 * anything between calls, in a byte its caller keeps.
 */
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// Fraction of u in [lo, hi]. Equal neighbouring breakpoints (a table read from
// a file need not be strictly increasing) give fraction 0 instead of an
// infinite or undefined one.
float fraction(float u, float lo, float hi) {
  const float span = hi - lo;
  if (span == 0.0f) return 0.0f;
  return (u - lo) / span;
}

}  // namespace

// Relies on bp[0] <= u < bp[n], which both callers test first. With bp {0, 10, 20, 30} and u = 20,
// probes 1 and 2 both move left, giving 2: a breakpoint belongs to the interval it opens.
std::uint32_t mrd_BinSearchIdx(float u, const float* bp, std::uint32_t start, std::uint32_t n) {
  std::uint32_t left = 0;
  std::uint32_t right = n;
  std::uint32_t probe = start;
  while (right - left > 1) {
    if (bp[probe] > u) {
      right = probe;
    } else {
      left = probe;
    }
    probe = (left + right) / 2;
  }
  return left;
}

std::uint32_t mrd_LookupIdxClip(float u, const float* bp, std::uint32_t n, float* f) {
  if (bp[0] >= u) {
    *f = 0.0f;
    return 0;
  }
  if (bp[n] > u) {
    const std::uint32_t i = mrd_BinSearchIdx(u, bp, n / 2, n);
    *f = fraction(u, bp[i], bp[i + 1]);
    return i;
  }
  *f = 1.0f;
  // A NaN input fails both comparisons above and also ends here, at the last point.
  return n - 1;
}

std::uint32_t mrd_LookupIdxExtrap(float u, const float* bp, std::uint32_t n, float* f) {
  if (bp[0] >= u) {
    *f = fraction(u, bp[0], bp[1]);
    return 0;
  }
  if (bp[n] > u) {
    const std::uint32_t i = mrd_BinSearchIdx(u, bp, n / 2, n);
    *f = fraction(u, bp[i], bp[i + 1]);
    return i;
  }
  *f = fraction(u, bp[n - 1], bp[n]);
  return n - 1;
}

float mrd_Interp1D(std::uint32_t i, float f, const float* y) { return (y[i + 1] - y[i]) * f + y[i]; }

float mrd_Interp2D(const std::uint32_t* i, const float* f, const float* t, std::uint32_t stride) {
  // i[0] and f[0] move within a row of stride values, i[1] and f[1] between neighbouring rows.
  const std::uint32_t k = i[1] * stride + i[0];
  const float a = (t[k + 1] - t[k]) * f[0] + t[k];
  const float b = (t[k + stride + 1] - t[k + stride]) * f[0] + t[k + stride];
  return (b - a) * f[1] + a;
}

void mrd_MulWideU32(std::uint32_t a, std::uint32_t b, std::uint32_t* hi, std::uint32_t* lo) {
  const std::uint32_t aH = a >> 16, aL = a & 0xFFFFu;
  const std::uint32_t bH = b >> 16, bL = b & 0xFFFFu;
  const std::uint32_t p1 = aH * bL;
  const std::uint32_t p2 = aL * bH;
  std::uint32_t low = aL * bL;
  std::uint32_t carry = 0;
  std::uint32_t t = low + (p2 << 16);
  // An unsigned sum below its addend has wrapped, so one carries into the high word.
  if (t < low) ++carry;
  low = t;
  t = low + (p1 << 16);
  if (t < low) ++carry;
  low = t;
  *hi = aH * bH + (p2 >> 16) + (p1 >> 16) + carry;
  *lo = low;
}

std::uint32_t mrd_MulShrU32(std::uint32_t a, std::uint32_t b, std::uint32_t n) {
  std::uint32_t hi = 0, lo = 0;
  mrd_MulWideU32(a, b, &hi, &lo);
  // Shifts outside 1..31 would be undefined on a 32-bit word.
  if (n == 0) return lo;
  if (n >= 64) return 0;
  if (n >= 32) return n == 32 ? hi : hi >> (n - 32);
  // Product bits from 32 + n upwards are dropped.
  return (hi << (32 - n)) | (lo >> n);
}

std::int32_t mrd_ZeroCross(std::int32_t type, std::uint8_t* state, double u) {
  // Event bits by previous (row) and present (column) sign code: 0 zero,
  // 1 positive, 2 negative, 3 no previous sample.
  static constexpr std::uint8_t kEvents[4][4] = {
      {0x00, 0x04, 0x20, 0x00}, {0x10, 0x00, 0x08, 0x00}, {0x02, 0x01, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}};
  const std::uint8_t mask = type == 1 ? 0x07 : (type == -1 ? 0x38 : (type == 0 ? 0x3F : 0x00));
  const std::uint8_t c = u > 0.0 ? 1 : (u < 0.0 ? 2 : 0);
  const std::uint8_t prevCode = *state & 0x03;
  const std::uint8_t prevEv = static_cast<std::uint8_t>(*state >> 2);
  std::uint8_t e = kEvents[prevCode][c] & mask;
  // Leaving zero is not reported again if the previous sample reported reaching it from the other
  // side: -1, 0, 1 gives one rising event, at the 0. A second zero sample clears that memory.
  if (e != 0 && (((prevEv & 0x02) && (e & 0x04)) || ((prevEv & 0x10) && (e & 0x20)))) e = 0;
  *state = static_cast<std::uint8_t>(c + 4 * e);
  if (e & 0x38) return -1;
  return (e & 0x07) ? 1 : 0;
}

}  // namespace korva::mardo
