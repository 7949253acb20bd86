// The real fields at the edges of rounding: G, E, F and the list-directed
// form over exact halves at the last kept digit, nines that carry into a new
// exponent, the smallest and largest magnitudes, subnormals, negative zero,
// NaN and the infinities, in every width the writers use. The expected texts
// are built here from the exact decimal expansion of each double (big-number
// arithmetic on its binary mantissa and exponent) rounded half away from
// zero, and the layout rules of each form; nothing of the runtime's own
// digit code is used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "textio/textio.hpp"

using namespace korva::textio;

namespace {

// |v| (finite, non-zero) = 0.D x 10^exp10, D without trailing zeros.
struct Exact {
  std::string digits;
  int exp10 = 0;
};

// Exact decimal expansion: |v| = m x 2^E; for E >= 0 the whole number
// m x 2^E, for E < 0 the whole number m x 5^-E with the point -E places
// from its end.
Exact exact_decimal(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const int be = static_cast<int>(bits >> 52) & 0x7ff;
  std::uint64_t m = bits & ((1ULL << 52) - 1);
  int E = -1074;
  if (be != 0) {
    m |= 1ULL << 52;
    E = be - 1075;
  }
  std::vector<int> n;  // decimal digits, least significant first
  for (std::uint64_t t = m; t > 0; t /= 10) n.push_back(static_cast<int>(t % 10));
  auto times = [&n](int f) {
    int carry = 0;
    for (int& d : n) {
      const int x = d * f + carry;
      d = x % 10;
      carry = x / 10;
    }
    for (; carry > 0; carry /= 10) n.push_back(carry % 10);
  };
  for (int k = 0; k < (E >= 0 ? E : -E); ++k) times(E >= 0 ? 2 : 5);
  Exact r;
  for (auto it = n.rbegin(); it != n.rend(); ++it) r.digits.push_back(static_cast<char>('0' + *it));
  r.exp10 = static_cast<int>(n.size()) - (E < 0 ? -E : 0);
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

// x rounded to its first `keep` digits (keep >= 0), halves away from zero:
// the digit after the kept ones decides, 5 and up rounding up (the expansion
// is exact, so a 5 there is at least a half). Returns exactly keep digits,
// or keep + 1 when nines carry into a new leading digit (then exp10 grows).
Exact round_at(const Exact& x, int keep) {
  Exact r;
  r.exp10 = x.exp10;
  std::string d = x.digits;
  if (static_cast<int>(d.size()) < keep + 1) d.resize(static_cast<std::size_t>(keep + 1), '0');
  const bool up = d[static_cast<std::size_t>(keep)] >= '5';
  d.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++d[static_cast<std::size_t>(i)];
    } else {
      d.insert(d.begin(), '1');
      ++r.exp10;
    }
  }
  r.digits = d;
  return r;
}

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// The two-digit exponent with E, three without it; e > 0: E and e digits.
std::string exponent_text(int x, int e) {
  const int ax = std::abs(x);
  const std::string sign = x < 0 ? "-" : "+";
  if (e > 0) {
    std::string t = std::to_string(ax);
    if (static_cast<int>(t.size()) > e) return {};
    return "E" + sign + std::string(static_cast<std::size_t>(e) - t.size(), '0') + t;
  }
  if (ax <= 99) return "E" + sign + (ax < 10 ? "0" : "") + std::to_string(ax);
  return sign + std::to_string(ax);
}

std::string nonfinite(double v, int w) {
  if (std::isnan(v)) return right("NaN", w);
  const bool neg = v < 0;
  if (w >= (neg ? 9 : 8)) return right(neg ? "-Infinity" : "Infinity", w);
  return right(neg ? "-Inf" : "Inf", w);
}

// Ew.d[Ee]: 0.(d digits)E+xx, the 0 left out when the field is one short.
std::string want_E(double v, int w, int d, int e) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  std::string digits(static_cast<std::size_t>(d), '0');
  int x = 0;
  const bool zero = v == 0.0;
  if (!zero) {
    const Exact r = round_at(exact_decimal(v), d);
    digits = r.digits.substr(0, static_cast<std::size_t>(d));
    x = r.exp10;
  }
  const std::string ex = exponent_text(x, e);
  if (ex.empty() || std::abs(x) > 999) return std::string(static_cast<std::size_t>(w), '*');
  const std::string sign = v < 0 && !zero ? "-" : "";
  std::string s = sign + "0." + digits + ex;
  if (static_cast<int>(s.size()) > w) s = sign + "." + digits + ex;
  return right(s, w);
}

// Fixed point with `dec` decimals from digits rounded there; the 0 before
// the point is left out when the field is one short.
std::string fixed_text(bool neg, const Exact& r, int dec, int w) {
  // r: rounded digits; the value is 0.digits x 10^exp10.
  bool zero = r.digits.find_first_not_of('0') == std::string::npos;
  std::string ip, fp;
  for (int k = 1; k <= r.exp10; ++k) ip.push_back(k <= static_cast<int>(r.digits.size()) ? r.digits[k - 1] : '0');
  for (int k = 1; k <= dec; ++k) {
    const int idx = r.exp10 + k - 1;
    fp.push_back(idx >= 0 && idx < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(idx)] : '0');
  }
  const std::string sign = neg && !zero ? "-" : "";
  std::string s = sign + (ip.empty() ? "0" : ip) + "." + fp;
  if (static_cast<int>(s.size()) > w && ip.empty() && dec > 0) s = sign + "." + fp;
  return right(s, w);
}

std::string want_F(double v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  Exact r;
  if (v != 0.0) {
    const Exact x = exact_decimal(v);
    const int keep = x.exp10 + d;  // digits down to 10^-d
    if (keep < 0) {
      r.digits = "0";
      r.exp10 = 0;
    } else {
      r = round_at(x, keep);
      if (r.digits.empty()) r.digits = "0";
    }
  } else {
    r.digits = "0";
  }
  if (r.exp10 > w) return std::string(static_cast<std::size_t>(w), '*');
  return fixed_text(v < 0, r, d, w);
}

// Gw.d[Ee]: fixed point when the value rounded to d digits lies from 0.1 up
// to below 10^d (d - k decimals, then e + 2 blanks, four without e), the
// exponent form otherwise.
std::string want_G(double v, int w, int d, int e) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  const int nb = e > 0 ? e + 2 : 4;
  Exact r;
  int k = 0;
  if (v == 0.0) {
    r.digits = std::string(static_cast<std::size_t>(d), '0');
    k = 1;
  } else {
    r = round_at(exact_decimal(v), d);
    if (r.digits.size() > static_cast<std::size_t>(d)) r.digits.resize(static_cast<std::size_t>(d));
    if (r.exp10 < 0 || r.exp10 > d) return want_E(v, w, d, e);
    k = r.exp10;
  }
  const std::string f = fixed_text(v < 0, r, d - k, w - nb);
  if (f.find('*') != std::string::npos) return std::string(static_cast<std::size_t>(w), '*');
  return f + std::string(static_cast<std::size_t>(nb), ' ');
}

// The list-directed real: 25 columns, 17 significant digits, fixed point
// when the rounded value lies from 0.1 up to below 10^17, else d.dddE+xx.
std::string want_list(double v) {
  if (std::isnan(v)) return right("NaN", 25);
  if (std::isinf(v)) return right(v < 0 ? "-Infinity" : "Infinity", 25);
  if (v == 0.0) return right("0." + std::string(16, '0'), 25);
  const Exact r = round_at(exact_decimal(v), 17);
  const std::string d = r.digits.substr(0, 17);
  const std::string sign = v < 0 ? "-" : "";
  if (r.exp10 >= 0 && r.exp10 <= 17) {
    const std::string ip = r.exp10 == 0 ? "0" : d.substr(0, static_cast<std::size_t>(r.exp10));
    return right(sign + ip + "." + d.substr(static_cast<std::size_t>(r.exp10)), 25);
  }
  const int x = r.exp10 - 1;
  const int ax = std::abs(x);
  std::string ex = std::string("E") + (x < 0 ? "-" : "+") + (ax < 10 ? "0" : "") + std::to_string(ax);
  return right(sign + d.substr(0, 1) + "." + d.substr(1) + ex, 25);
}

const double kInf = std::numeric_limits<double>::infinity();

// Values at the edges: exact halves at the last digit of the usual widths
// (binary fractions with 15 and 17 significant digits), nines that carry into
// a new exponent, the fixed/exponent boundaries, the extreme magnitudes.
const double kValues[] = {
    0.5, 1.5, 2.5, 0.125, 0.375, 0.0625, 9.5, 99.5, 0.05, 0.95,
    1234567890123.25,       // a half at the 15th digit: ...23.3 (away from zero), not ...23.2
    1234567890123.75,       // ... and ...23.8
    17592186044416.5,       // 2^44 + 1/2: a half at the 15th digit after an even one: ...417.
    123456789012345.0,      // a half at the 15th digit, in the exponent form
    1234567890123456.5,     // a half at the 17th digit
    12345678905.5,          // a half at the 12th digit (G16.10 keeps 10)
    99999999999999.5,       // 14 nines and a half: 10^14, the exponent form
    9999999999999.95,       // just below 13 nines and 95 hundredths
    9999999999.5,           // 10 nines and a half (G16.10)
    99999999999999999.0,    // rounds to 10^17
    0.09999999999999999, 0.1, 0.099999999999999995, 1e14, 1e15, 1e16, 1e17, 1e-5, 0.3, 2.0 / 3.0,
    1e99, 1e-99, 1e100, 1e-100, 9.9999999999999995e99, 1e308, 1e-308,
    std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308,  // the largest subnormal
    4.9406564584124654e-320, 1.0e-310,
    0.0, kInf, std::numeric_limits<double>::quiet_NaN(),
};

struct Width {
  int w, d, e;
};

TEST(EditRounding, GFieldsMatchTheExactDecimalRounding) {
  // G23.14 (".out" records), G16.10 (multiple-run files), G24.16E3
  // (snapshots), G23.16, G18.6 and G12.5 (messages), and narrow fields.
  const Width widths[] = {{23, 14, 0}, {16, 10, 0}, {24, 16, 3}, {23, 16, 0}, {18, 6, 0},
                          {12, 5, 0},  {10, 3, 0},  {8, 3, 0},   {7, 3, 0},   {6, 1, 0}};
  for (double a : kValues)
    for (double v : {a, -a})
      for (const Width& f : widths)
        EXPECT_EQ(fmt_G(v, f.w, f.d, f.e), want_G(v, f.w, f.d, f.e))
            << "G" << f.w << "." << f.d << "E" << f.e << " of " << v;
  // The ".out" records' own G23.14 writer.
  for (double a : kValues)
    for (double v : {a, -a}) {
      char field[23 + kFieldScratch];
      char* end = write_G23_14(field, v);
      EXPECT_EQ(std::string(field, static_cast<std::size_t>(end - field)), want_G(v, 23, 14, 0)) << "write_G23_14 of " << v;
    }
}

TEST(EditRounding, EFieldsMatchTheExactDecimalRounding) {
  const Width widths[] = {{24, 16, 3}, {23, 14, 0}, {12, 5, 0}, {15, 7, 2}, {9, 2, 0}, {8, 2, 0}};
  for (double a : kValues)
    for (double v : {a, -a})
      for (const Width& f : widths)
        EXPECT_EQ(fmt_E(v, f.w, f.d, f.e), want_E(v, f.w, f.d, f.e))
            << "E" << f.w << "." << f.d << "E" << f.e << " of " << v;
}

TEST(EditRounding, FFieldsMatchTheExactDecimalRounding) {
  const Width widths[] = {{10, 3, 0}, {12, 6, 0}, {8, 2, 0}, {4, 2, 0}, {3, 0, 0}, {6, 1, 0}, {20, 10, 0}, {40, 30, 0}};
  for (double a : kValues)
    for (double v : {a, -a})
      for (const Width& f : widths)
        EXPECT_EQ(fmt_F(v, f.w, f.d), want_F(v, f.w, f.d)) << "F" << f.w << "." << f.d << " of " << v;
}

TEST(EditRounding, ListDirectedRealsMatchTheExactDecimalRounding) {
  for (double a : kValues)
    for (double v : {a, -a}) {
      const std::vector<std::string> lines = FreeLine().real(v).lines();
      ASSERT_EQ(lines.size(), 1U);
      EXPECT_EQ(lines[0], " " + want_list(v)) << "list-directed " << v;
    }
}

// A few of the expectations written out, so that the reference above is
// itself pinned to the rule: halves go away from zero, never to even.
TEST(EditRounding, ReferenceRoundsHalvesAwayFromZero) {
  EXPECT_EQ(want_G(1234567890123.25, 23, 14, 0), "    1234567890123.3    ");
  EXPECT_EQ(want_G(17592186044416.5, 23, 14, 0), "    17592186044417.    ");
  EXPECT_EQ(want_G(-0.0, 23, 14, 0), "    0.0000000000000    ");
  EXPECT_EQ(want_F(0.125, 4, 2), "0.13");
  EXPECT_EQ(want_F(-0.001, 5, 2), " 0.00");
  EXPECT_EQ(want_E(2.5, 8, 1, 0), " 0.3E+01");
  EXPECT_EQ(want_G(std::numeric_limits<double>::denorm_min(), 23, 14, 0), "   0.49406564584125-323");
}

}  // namespace
