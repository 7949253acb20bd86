// Numeric helpers of the QTX task code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controllers/qtx/qtx_numeric.hpp"

namespace {

using namespace korva;

// The 32-bit helpers take the bit number modulo 32, so 33 clears bit 1. The 16-bit ones do not
// wrap at 16: bit 16 falls outside the word and changes nothing.
TEST(QtxNumeric, Bits) {
  EXPECT_EQ(QTX_BitSet32(0, 31), 2147483648u);
  EXPECT_EQ(QTX_BitSet32(0, 32), 1u);
  EXPECT_EQ(QTX_BitSet16(0, 16), 0);
  EXPECT_EQ(QTX_BitSet16(0, 15), 32768);
  EXPECT_EQ(QTX_BitClr16(65535, 20), 65535);
  EXPECT_EQ(QTX_BitClr32(0xFFFFFFFFu, 33), 0xFFFFFFFDu);
  EXPECT_EQ(QTX_BitTst16(65535, 16), 0);
  EXPECT_EQ(QTX_BitTst32(0x80000000u, 31), 1);
}

// Halves round away from zero, and a zero result is positive. 8388609 is 2^23 + 1, where adding
// 0.5 in float would give 8388610.
TEST(QtxNumeric, Rounding) {
  struct {
    float x, y;
  } cases[] = {{0.5f, 1.0f},   {-0.5f, -1.0f}, {2.5f, 3.0f},          {-2.5f, -3.0f},
               {0.49f, 0.0f},  {-0.49f, 0.0f}, {8388609.0f, 8388609.0f}, {-0.0f, 0.0f}};
  for (auto& c : cases) EXPECT_EQ(QTX_RoundF(c.x), c.y) << c.x;
  EXPECT_FALSE(std::signbit(QTX_RoundF(-0.2f)));
  EXPECT_TRUE(std::isnan(QTX_RoundF(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(QTX_RoundD(-2.5), -3.0);
  EXPECT_EQ(QTX_RoundD(4503599627370497.0), 4503599627370497.0);
}

TEST(QtxNumeric, Lookups) {
  const float bp[] = {0, 1, 2}, tab[] = {10, 20, 40};
  const double bpd[] = {0, 1, 2}, tabd[] = {10, 20, 40};
  struct {
    float x, y;
  } cases[] = {{-1, 10}, {0, 10}, {0.5f, 15}, {1, 20}, {1.5f, 30}, {2, 40}, {3, 40}};
  for (auto& c : cases) {
    float y = 0, yd = 0;
    // The last argument is the highest index, not the length. At 1.5 the result is 20 + 0.5 * 20 =
    // 30; outside the table the end value holds.
    QTX_LookupF(&y, tab, c.x, bp, 2);
    QTX_LookupD(&yd, tabd, c.x, bpd, 2);
    EXPECT_EQ(y, c.y) << c.x;
    EXPECT_EQ(yd, c.y) << c.x;
  }
  uint32_t lo, hi;
  QTX_BpSearchF(&lo, &hi, 1.0f, bp, 2);
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 2u);
  QTX_BpSearchD(&lo, &hi, 0.0f, bpd, 2);  // equal to the first breakpoint: searched
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, 1u);
  QTX_BpSearchF(&lo, &hi, std::numeric_limits<float>::quiet_NaN(), bp, 2);
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 2u);
  const float bp4[] = {0, 1, 1, 2}, tab4[] = {0, 5, 7, 9};
  float y;
  // Of two equal breakpoints the search takes the upper one, so the result is 7 and not 5.
  QTX_BpSearchF(&lo, &hi, 1.0f, bp4, 3);
  EXPECT_EQ(lo, 2u);
  QTX_LookupF(&y, tab4, 1.0f, bp4, 3);
  EXPECT_EQ(y, 7.0f);
  const float one[] = {4};
  QTX_LookupF(&y, one, 100.0f, one, 0);
  EXPECT_EQ(y, 4.0f);
}

}  // namespace
