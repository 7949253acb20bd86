// Table lookups, interpolation and the exact integer helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace {

using namespace korva::mardo;

const float kBp[3] = {0.0f, 10.0f, 20.0f};
const float kY[3] = {5.0f, 7.0f, 9.0f};

TEST(MardoLookup, ClippingLookup) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float u;
    std::uint32_t i;
    float f, y;
  } cases[] = {{-3, 0, 0, 5}, {25, 1, 1, 9}, {15, 1, 0.5f, 8}, {10, 1, 0, 7}, {nan, 1, 1, 9}, {0, 0, 0, 5}, {5, 0, 0.5f, 6}};
  for (const auto& c : cases) {
    float f = -1;
    const std::uint32_t i = mrd_LookupIdxClip(c.u, kBp, 2, &f);
    EXPECT_EQ(i, c.i) << c.u;
    EXPECT_EQ(f, c.f) << c.u;
    EXPECT_EQ(mrd_Interp1D(i, f, kY), c.y) << c.u;
  }
}

TEST(MardoLookup, ExtrapolatingLookup) {
  float f = 0;
  std::uint32_t i = mrd_LookupIdxExtrap(-10, kBp, 2, &f);
  EXPECT_EQ(i, 0u);
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(mrd_Interp1D(i, f, kY), 3.0f);
  i = mrd_LookupIdxExtrap(30, kBp, 2, &f);
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(mrd_Interp1D(i, f, kY), 11.0f);
  i = mrd_LookupIdxExtrap(std::numeric_limits<float>::quiet_NaN(), kBp, 2, &f);
  EXPECT_TRUE(std::isnan(mrd_Interp1D(i, f, kY)));
}

TEST(MardoLookup, EqualBreakpointsGiveFractionZero) {
  const float bp[4] = {0.0f, 10.0f, 10.0f, 20.0f};
  float f = -1;
  EXPECT_EQ(mrd_LookupIdxExtrap(10.0f, bp, 3, &f), 2u);
  EXPECT_TRUE(std::isfinite(f));
  const float flat[3] = {5.0f, 5.0f, 5.0f};
  EXPECT_EQ(mrd_LookupIdxExtrap(7.0f, flat, 2, &f), 1u);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(mrd_LookupIdxClip(5.0f, flat, 2, &f), 0u);
  EXPECT_EQ(f, 0.0f);
}

TEST(MardoLookup, BisectionOverALongTable) {
  float bp[11];
  for (int k = 0; k <= 10; ++k) bp[k] = static_cast<float>(k * k);
  for (int k = 1; k < 10; ++k) {
    EXPECT_EQ(mrd_BinSearchIdx(static_cast<float>(k * k), bp, 5, 10), static_cast<std::uint32_t>(k));
    EXPECT_EQ(mrd_BinSearchIdx(static_cast<float>(k * k) + 0.5f, bp, 5, 10), static_cast<std::uint32_t>(k));
  }
}

TEST(MardoLookup, TwoDimensions) {
  const float t[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::uint32_t i0[2] = {0, 0};
  const float f0[2] = {0, 0}, f1[2] = {1, 1}, fh[2] = {0.5f, 0.5f};
  EXPECT_EQ(mrd_Interp2D(i0, f0, t, 3), 1.0f);
  EXPECT_EQ(mrd_Interp2D(i0, f1, t, 3), 5.0f);
  EXPECT_EQ(mrd_Interp2D(i0, fh, t, 3), 3.0f);
}

TEST(MardoLookup, WideMultiplication) {
  std::uint32_t hi = 0, lo = 0;
  mrd_MulWideU32(0xFFFFFFFFu, 0xFFFFFFFFu, &hi, &lo);
  EXPECT_EQ(hi, 0xFFFFFFFEu);
  EXPECT_EQ(lo, 1u);
  const struct {
    std::uint32_t a, b, n, want;
  } cases[] = {{0xE1000000u, 2, 20, 7200}, {0xF0000000u, 59, 26, 3540}, {0xE1000000u, 1193047u, 20, 1904}};
  for (const auto& c : cases) EXPECT_EQ(mrd_MulShrU32(c.a, c.b, c.n), c.want);
  for (std::uint32_t a : {1u, 12345u, 0x80000001u, 0xFFFFFFFFu})
    for (std::uint32_t b : {0u, 7u, 99991u, 0xFFFFFFFFu}) {
      const std::uint64_t p = static_cast<std::uint64_t>(a) * b;
      mrd_MulWideU32(a, b, &hi, &lo);
      EXPECT_EQ((static_cast<std::uint64_t>(hi) << 32) | lo, p);
      EXPECT_EQ(mrd_MulShrU32(a, b, 7), static_cast<std::uint32_t>(p >> 7));
    }
}

TEST(MardoLookup, ZeroCrossing) {
  const struct {
    std::int32_t type;
    std::uint8_t start;
    std::vector<double> in;
    std::vector<std::int32_t> want;
  } cases[] = {
      {1, 0, {-1, 0, 1}, {0, 1, 0}},  // the step from 0 to 1 after resting on 0 is suppressed
      {1, 0, {0, 1}, {0, 1}},
      {-1, 0, {1, -1}, {0, -1}},
      {-1, 0, {1, 0, -1}, {0, -1, 0}},
      {0, 0, {1, -1, 1}, {1, -1, 1}},
      {1, 0, {-1, 1, std::nan(""), 1}, {0, 1, 0, 1}},  // NaN counts as zero
      {1, 3, {1, -1, 1}, {0, 0, 1}},                   // 3: no previous sample
      {2, 0, {-1, 1}, {0, 0}},                         // unknown type: no event
      {1, 0, {1.0, 1.0, 1.0}, {1, 0, 0}},              // the gain trigger: first step only
  };
  for (const auto& c : cases) {
    std::uint8_t st = c.start;
    for (std::size_t k = 0; k < c.in.size(); ++k)
      EXPECT_EQ(mrd_ZeroCross(c.type, &st, c.in[k]), c.want[k]) << c.type << " " << int(c.start) << " " << k;
  }
}

// The curve points kept: in order, zeros left out on request, up to the first
// non-zero point that repeats one kept before it.
TEST(MardoLookup, CurvePointCompaction) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> src;
    bool skipZero;
    std::vector<float> want;
  } cases[] = {
      {{-0.5f, -0.2f, 0.2f, 0.5f}, false, {-0.5f, -0.2f, 0.2f, 0.5f}},
      {{-0.5f, 0.0f, 0.0f, 0.5f}, false, {-0.5f, 0.0f, 0.0f, 0.5f}},  // zeros kept, never a repetition
      {{0.0f, -0.5f, 0.0f, 0.5f}, true, {-0.5f, 0.5f, 0.0f, 0.0f}},   // zeros skipped
      {{-0.5f, 0.2f, -0.5f, 0.7f}, false, {-0.5f, 0.2f, 0.0f, 0.0f}},  // the repeat and all after it left out
      {{0.3f, 0.3f, 0.4f}, true, {0.3f, 0.0f, 0.0f}},
      {{nan, nan, 0.1f}, false, {nan, nan, 0.1f}},  // NaN equals nothing
  };
  for (const auto& c : cases) {
    std::vector<float> dst(c.src.size(), 0.0f);
    mrd_CompactPoints(c.src.data(), static_cast<int>(c.src.size()), dst.data(), c.skipZero);
    for (std::size_t k = 0; k < dst.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(dst[k]), std::bit_cast<std::uint32_t>(c.want[k])) << k;
  }
}

// A NaN operand gives way to the other (two NaNs give the second); equal
// operands, zeros of either sign among them, give the second.
TEST(MardoLookup, MinMaxWithNaNAndSignedZeros) {
  const float qn = std::numeric_limits<float>::quiet_NaN();
  const float nn = -qn;
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const struct {
    float a, b, mn, mx;
  } cases[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {qn, 3, 3, 3}, {3, qn, 3, 3}, {qn, nn, nn, nn}, {nn, qn, qn, qn},
               {0.0f, -0.0f, -0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f, 0.0f}, {-1, -1, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(bits(mrd_Min(c.a, c.b)), bits(c.mn)) << c.a << " " << c.b;
    EXPECT_EQ(bits(mrd_Max(c.a, c.b)), bits(c.mx)) << c.a << " " << c.b;
  }
}

// Entries after the positions of the largest entry (their positions summed)
// get the largest entry times their position added.
TEST(MardoLookup, TrailingBreakpoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> x, want;
  } cases[] = {
      {{1, 2, 3, 0, 0}, {1, 2, 3, 12, 15}},
      {{1, 3, 3, 0}, {1, 3, 3, 0}},  // positions 2 + 3 past the end
      {{3, 1, 0}, {3, 7, 9}},
      {{3, 1, 3, 0, 0, 0}, {3, 1, 3, 0, 15, 18}},  // positions 1 + 3
      {{nan, 2, 0}, {nan, 2, 6}},
      {{nan, nan}, {nan, nan}},
  };
  for (const auto& c : cases) {
    std::vector<float> x = c.x;
    mrd_TrailingBreakpoints(x.data(), static_cast<int>(x.size()));
    for (std::size_t k = 0; k < x.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(x[k]), std::bit_cast<std::uint32_t>(c.want[k])) << k;
  }
}

// The inner outermost values: the largest below the largest (at least 0) and
// the smallest above the smallest (at most 0); both at once as each alone.
TEST(MardoLookup, InnerOutermostValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> x;
    float hi, lo;
  } cases[] = {{{-0.5f, -0.2f, 0.2f, 0.5f}, 0.2f, -0.2f},
               {{0.3f, 0.5f}, 0.3f, 0.0f},
               {{nan, 1, 2, -3}, 1.0f, 0.0f},
               {{-1, -2, -3, 4, 4}, 0.0f, -2.0f},
               {{nan, nan}, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.x.size());
    float hi = -1, lo = -1;
    mrd_InnerOutermostBoth(c.x.data(), n, hi, lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(mrd_InnerOutermost(c.x.data(), n, false), c.hi);
    EXPECT_EQ(mrd_InnerOutermost(c.x.data(), n, true), c.lo);
  }
}

}  // namespace
