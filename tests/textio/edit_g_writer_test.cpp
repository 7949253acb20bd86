// The G writer's fast path against its general one: the fast path that
// assembles the usual fields in fixed-size blocks (and write_G, which writes
// them into a character buffer) must give every byte that the general writer
// (the writer as it stood before the fast path) gives, for every value and
// every width the writers use: exact halves at the last kept digit,
// nines that carry into a new exponent, the fixed/exponent boundaries, the
// extreme magnitudes and subnormals, zero of both signs, NaN and the
// infinities, and a fixed-seed sweep over bit patterns of all exponents.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "textio/textio.hpp"
#include "textio/textio_internal.hpp"

// A namespace of its own: the unity build puts this file beside the other
// edit tests.
namespace edit_g_writer_test {

using korva::textio::fmt_G;
using korva::textio::kFieldScratch;
using korva::textio::write_G;
using korva::textio::write_G23_14;

// The general writer, which takes every field the fast path takes, as the
// reference.
std::string general(double v, int w, int d, int e) {
  std::string s;
  korva::textio::detail::put_G_general(s, v, w, d, e);
  return s;
}

struct Width {
  int w, d, e;
};

// G23.14 (".out" records), G16.10 (multiple-run files), G24.16E3
// (snapshots), G23.16, G24.16, G15.8, G18.6 and G12.5 (messages), G25.17
// (a format's G without decimals), and narrow fields where the 0 before the
// point, the blanks or the whole field give way.
const Width kUsed[] = {{23, 14, 0}, {16, 10, 0}, {24, 16, 3}, {23, 16, 0}, {24, 16, 0},
                       {15, 8, 0},  {18, 6, 0},  {12, 5, 0},  {25, 17, 0}};
const Width kNarrow[] = {{10, 3, 0}, {8, 3, 0}, {7, 3, 0}, {6, 1, 0}, {5, 1, 0}, {9, 2, 2},
                         {17, 14, 0}, {19, 14, 0}, {20, 14, 0}, {21, 16, 3}, {64, 16, 14}, {70, 14, 0}};

// Compares append_G and write_G (and, for G23.14, write_G23_14) with the
// general writer; false (after one
// failure report) when they differ. write_G writes into a buffer whose
// bytes past the field and its scratch columns must stay as they were.
// The texts are kept from call to call, so that the sweep allocates nothing.
bool same_as_general(double v, const Width& f) {
  static std::string want, got;
  want.clear();
  got.clear();
  korva::textio::detail::put_G_general(want, v, f.w, f.d, f.e);
  korva::textio::append_G(got, v, f.w, f.d, f.e);
  char buf[200];
  std::memset(buf, '#', sizeof buf);
  char* end = write_G(buf, v, f.w, f.d, f.e);
  const std::string_view chars(buf, static_cast<std::size_t>(end - buf));
  bool kept = true;
  for (std::size_t i = static_cast<std::size_t>(f.w + kFieldScratch); i < sizeof buf; ++i) kept = kept && buf[i] == '#';
  // The ".out" records' own G23.14 writer, on a buffer of other bytes.
  bool out_field = true;
  if (f.w == 23 && f.d == 14 && f.e == 0) {
    char rec[23 + kFieldScratch + 8];
    std::memset(rec, '#', sizeof rec);
    char* rend = write_G23_14(rec, v);
    const std::string_view text(rec, static_cast<std::size_t>(rend - rec));
    for (std::size_t i = 23 + kFieldScratch; i < sizeof rec; ++i) out_field = out_field && rec[i] == '#';
    EXPECT_EQ(text, want) << "write_G23_14 of " << std::hexfloat << v;
    out_field = out_field && text == want;
  }
  if (got == want && chars == want && kept && out_field) return true;
  EXPECT_EQ(got, want) << "G" << f.w << "." << f.d << "E" << f.e << " of " << std::hexfloat << v;
  EXPECT_EQ(chars, want) << "write_G G" << f.w << "." << f.d << "E" << f.e << " of " << std::hexfloat << v;
  EXPECT_TRUE(kept) << "write_G past its scratch: G" << f.w << "." << f.d << " of " << std::hexfloat << v;
  return false;
}

double from_text(const char* s) {
  double v = 0.0;
  std::from_chars(s, s + std::strlen(s), v);
  return v;
}

double from_bits(std::uint64_t b) {
  double v = 0.0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// An exact half at the 10^q place whose lower neighbour has count digits:
// (2N + 1) x 10^q / 2 with N of count digits; for q < 0 that is K x 2^(q - 1)
// with K odd, for q >= 0 (2N + 1) x 5^q x 2^(q - 1). 0 when there is none.
double random_half(std::mt19937_64& rng, int count, int q) {
  const double lo = 2.0 * std::pow(10.0, count - 1), hi = 2.0 * std::pow(10.0, count);
  if (q >= 0) {
    const double f = std::pow(5.0, q);
    if (hi * f >= 9.0e15) return 0.0;
    const auto m = static_cast<std::uint64_t>(lo + std::uniform_real_distribution<double>(0.0, hi - lo)(rng)) | 1U;
    return std::ldexp(static_cast<double>(m) * f, q - 1);
  }
  const double f = std::pow(5.0, -q);
  const double klo = std::ceil(lo / f), khi = std::floor(hi / f);
  if (khi <= klo || khi >= 9.0e15) return 0.0;
  const auto k = static_cast<std::uint64_t>(klo + std::uniform_real_distribution<double>(0.0, khi - klo)(rng)) | 1U;
  return std::ldexp(static_cast<double>(k), q - 1);
}

const double kInf = std::numeric_limits<double>::infinity();

TEST(EditGWriter, MatchesTheGeneralWriterAtTheEdges) {
  std::vector<double> values = {
      0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 0.05, 0.95, 9.5, 99.5, 1234567890123.25, 1234567890123.75,
      17592186044416.5, 123456789012345.0, 1234567890123456.5, 12345678905.5, 99999999999999.5,
      9999999999999.95, 9999999999.5, 99999999999999999.0, 0.09999999999999999, 0.1,
      0.099999999999999995, 1e99, 1e-99, 1e100, 1e-100, 9.9999999999999995e99, 1e308, 1e-308,
      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308, 4.9406564584124654e-320,
      kInf, std::numeric_limits<double>::quiet_NaN(), from_bits(0x7ff0000000000001ULL)};
  // Powers of ten and the nines just below them, with their neighbours, over
  // the exponents where the exact path and its limits lie.
  char text[40];
  for (int k = -40; k <= 40; ++k) {
    for (const char* mant : {"1", "9.9999999999999", "9.99999999999995", "9.999999999999995", "9.9999999999999995",
                             "9.99999999995", "9.9999995", "9.99995", "9.5", "5"}) {
      std::snprintf(text, sizeof text, "%se%d", mant, k);
      const double x = from_text(text);
      values.insert(values.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, kInf)});
    }
  }
  for (double a : values)
    for (double v : {a, -a}) {
      EXPECT_EQ(fmt_G(v, 23, 14), general(v, 23, 14, 0)) << std::hexfloat << v;
      for (const Width* set : {kUsed, kNarrow})
        for (std::size_t i = 0; i < (set == kUsed ? std::size(kUsed) : std::size(kNarrow)); ++i)
          if (!same_as_general(v, set[i])) return;
    }
}

TEST(EditGWriter, MatchesTheGeneralWriterOverASweep) {
  std::mt19937_64 rng(20261217);
  std::vector<double> values;
  // Bit patterns over every exponent (subnormals, NaN and infinities among them) ...
  for (int i = 0; i < 40000; ++i) values.push_back(from_bits(rng()));
  // ... magnitudes from 2^-64 to 2^64, where the channel values lie and
  // the exact digit path and its limits are ...
  for (int i = 0; i < 160000; ++i) {
    const std::uint64_t exp = 1023 - 64 + rng() % 129;
    values.push_back(from_bits((rng() & 0x800fffffffffffffULL) | (exp << 52)));
  }
  // ... and exact halves at the last digit of the widths in use, with their
  // neighbours on both sides.
  for (int i = 0; i < 12000; ++i) {
    const Width& f = kUsed[i % std::size(kUsed)];
    const double h = random_half(rng, f.d, static_cast<int>(rng() % 31) - 25);
    if (h == 0.0) continue;
    values.insert(values.end(), {h, std::nextafter(h, 0.0), std::nextafter(h, kInf)});
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (const Width& f : kUsed)
      if (!same_as_general(values[i], f)) return;
    if (i % 8 == 0)
      for (const Width& f : kNarrow)
        if (!same_as_general(values[i], f)) return;
  }
}

// The ".out" writer turns the 14 digits into characters four at a time:
// every group of four digits in every place of the digits, as whole
// numbers of 14 digits (fixed point, no decimals) and scaled into the
// exponent form.
TEST(EditGWriter, EveryFourDigitGroupInEveryPlaceOfTheOutField) {
  const Width g23{23, 14, 0};
  for (int place = 0; place <= 9; ++place)
    for (int g = 0; g < 10000; ++g) {
      const double n = 1e13 + static_cast<double>(g) * std::pow(10.0, place);  // exact below 2^53
      for (double v : {n, -n, n * 1e20, -n * 1e-40})
        if (!same_as_general(v, g23)) return;
    }
}

// Fields written one after another into one buffer, as the ".out" records
// are: the scratch columns of a field are those of the next one.
TEST(EditGWriter, FieldsSideBySideInACharacterBuffer) {
  const double values[] = {1.5, -0.0, 0.05, -1234567890123.25, 1e99, kInf, 2.5e-7, 99999999999999.5};
  char buf[10 * 24 + kFieldScratch], rec[10 * 24 + kFieldScratch];
  std::string want;
  char* p = buf;
  char* r = rec;
  for (double v : values) {
    *p++ = ' ';
    *r++ = ' ';
    p = write_G(p, v, 23, 14);
    r = write_G23_14(r, v);
    want += ' ' + general(v, 23, 14, 0);
  }
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(p - buf)), want);
  EXPECT_EQ(std::string(rec, static_cast<std::size_t>(r - rec)), want);
  EXPECT_EQ(write_G(buf, 1.0, 0, 14), buf);  // a field of no width writes nothing
}

}  // namespace edit_g_writer_test
