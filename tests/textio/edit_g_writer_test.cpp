// The G writer against the one it replaced: the fast path that assembles the
// usual fields in fixed-size blocks (and write_G, which writes them into a
// character buffer) must give every byte that the previous writer gave, for
// every value and every width the writers use. The previous writer is kept
// here, as it stood, as the reference: exact halves at the last kept digit,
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

// A namespace of its own: the unity build puts this file beside the other
// edit tests.
namespace edit_g_writer_test {

namespace previous_g {

// Enough decimal digits for the exact expansion of any double (767 at most).
constexpr int kMaxDigits = 800;

// Rounded decimal digits of a positive magnitude: value = 0.d[0..n) x 10^exp10.
struct Digits {
  char d[kMaxDigits + 2];
  int n = 0;
  int exp10 = 0;
  bool zero = false;  // the rounded value is 0
};

// The powers of five below 2^64.
constexpr std::uint64_t kPow5[28] = {1ULL,
                                     5ULL,
                                     25ULL,
                                     125ULL,
                                     625ULL,
                                     3125ULL,
                                     15625ULL,
                                     78125ULL,
                                     390625ULL,
                                     1953125ULL,
                                     9765625ULL,
                                     48828125ULL,
                                     244140625ULL,
                                     1220703125ULL,
                                     6103515625ULL,
                                     30517578125ULL,
                                     152587890625ULL,
                                     762939453125ULL,
                                     3814697265625ULL,
                                     19073486328125ULL,
                                     95367431640625ULL,
                                     476837158203125ULL,
                                     2384185791015625ULL,
                                     11920928955078125ULL,
                                     59604644775390625ULL,
                                     298023223876953125ULL,
                                     1490116119384765625ULL,
                                     7450580596923828125ULL};

// True when a (finite, > 0) lies exactly halfway between two neighbouring
// multiples N x 10^q and (N + 1) x 10^q; low_odd then tells whether N is odd.
// With a = m x 2^L, m odd: 2a / 10^q = m x 2^(L + 1 - q) / 5^q is the odd
// number 2N + 1 exactly when L = q - 1 and, for q > 0, 5^q divides m.
bool exact_half(double a, int q, bool& low_odd) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int be = static_cast<int>(bits >> 52) & 0x7ff;
  std::uint64_t m = bits & ((1ULL << 52) - 1);
  int L = -1074;
  if (be != 0) {
    m |= 1ULL << 52;
    L = be - 1075;
  }
  const int tz = __builtin_ctzll(m);
  m >>= tz;
  L += tz;
  if (L != q - 1) return false;
  std::uint64_t two_n_plus_1 = 0;
  if (q > 0) {
    if (q > 22 || m % kPow5[q] != 0) return false;  // 5^23 > 2^53 > m
    two_n_plus_1 = m / kPow5[q];
  } else {
    // m x 5^-q: 5 is 1 modulo 4, so the product is m modulo 4.
    two_n_plus_1 = m;
  }
  low_odd = (two_n_plus_1 & 2U) != 0;
  return true;
}

// Adds one unit in the last of the n digits at d; true when it carries out
// of the first digit (all nines: the digits become 1 and zeros).
bool add_last_unit(char* d, int n) {
  int i = n - 1;
  while (i >= 0 && d[i] == '9') d[i--] = '0';
  if (i >= 0) {
    ++d[i];
    return false;
  }
  if (n > 0) d[0] = '1';
  return true;
}

// std::to_chars rounds correctly but settles an exact half by its own rule;
// the fields round it away from zero. The n digits at d are the rounded
// multiple of 10^q; when a was exactly halfway and they hold the lower
// neighbour, they are raised to the upper one. True when that carries out.
bool settle_half(double a, int q, char* d, int n) {
  bool low_odd = false;
  if (n <= 0 || !exact_half(a, q, low_odd)) return false;
  const bool got_odd = ((d[n - 1] - '0') & 1) != 0;
  if (got_odd != low_odd) return false;  // already the upper neighbour
  return add_last_unit(d, n);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of x (< 10000) at d.
inline void put_four_digits(std::uint32_t x, char* d) {
  const std::uint32_t h = x / 100, l = x % 100;
  std::memcpy(d, kDigitPairs + 2 * h, 2);
  std::memcpy(d + 2, kDigitPairs + 2 * l, 2);
}

// The count (<= 19) digits of the integer n (< 10^count) at d, leading
// zeros included: three independent groups of at most eight digits.
void put_integer_digits(std::uint64_t n, int count, char* d) {
  char t[20];
  const auto low = static_cast<std::uint32_t>(n % 100000000U);
  const std::uint64_t up = n / 100000000U;
  const auto mid = static_cast<std::uint32_t>(up % 100000000U);
  const auto high = static_cast<std::uint32_t>(up / 100000000U);  // below 10000
  put_four_digits(high, t);
  put_four_digits(mid / 10000, t + 4);
  put_four_digits(mid % 10000, t + 8);
  put_four_digits(low / 10000, t + 12);
  put_four_digits(low % 10000, t + 16);
  std::memcpy(d, t + 20 - count, static_cast<std::size_t>(count));
}

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

__extension__ typedef unsigned __int128 u128;

// The usual case of the fields (up to 18 digits of a normal double from
// about 10^(count - 28) up to 10^count) in exact integer arithmetic: with
// a = m x 2^E and s = count - 1 - floor(log10 a), a x 10^s = m x 5^s x 2^(E + s)
// lies in [10^(count - 1), 10^count); m x 5^s (s <= 27) is an exact 128-bit
// product and the bits shifted out decide the rounding, a half exactly
// when they are 1 followed by zeros. False when a lies outside that range.
bool round_significant_exact(double a, int count, Digits& dg) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int be = static_cast<int>(bits >> 52) & 0x7ff;
  if (be == 0 || count > 18) return false;  // 10 x 10^18 stays below 2^64
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int E = be - 1075;  // a = m x 2^E, 2^52 <= m < 2^53
  // floor(log10 a) is floor((E + 52) log10 2) or one more; the product with
  // 78913 / 2^18 gives that floor exactly for every exponent of a double.
  int k = ((E + 52) * 78913) >> 18;
  for (int pass = 0; pass < 2; ++pass) {
    const int s = count - 1 - k;
    if (s < 0 || s > 27) return false;
    const u128 prod = static_cast<u128>(m) * kPow5[s];
    const int sh = -(E + s);
    if (sh <= 0 || sh >= 127) return false;  // a x 10^s a whole number above 2^52
    std::uint64_t n = static_cast<std::uint64_t>(prod >> sh);
    if (n >= kPow10[count]) {  // k was one too low
      ++k;
      continue;
    }
    const u128 rest = prod & ((static_cast<u128>(1) << sh) - 1);
    const u128 half = static_cast<u128>(1) << (sh - 1);
    dg.exp10 = k + 1;
    if (rest >= half && ++n == kPow10[count]) {  // a half goes away from zero
      n = kPow10[count - 1];
      ++dg.exp10;
    }
    put_integer_digits(n, count, dg.d);
    dg.n = count;
    dg.zero = false;
    return true;
  }
  return false;
}

// count significant digits of a (finite, > 0), rounded, halves away from zero.
bool round_significant(double a, int count, Digits& dg) {
  if (count > kMaxDigits - 2) return false;  // far too many digits for any field
  if (count < 1) {
    dg.n = 0;
    dg.exp10 = 0;
    dg.zero = true;
    return true;
  }
  if (round_significant_exact(a, count, dg)) return true;
  char buf[kMaxDigits + 16];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
  // Layout: d[.ddd]e[+-]xx[x]
  dg.d[0] = buf[0];
  const char* p = buf + 1;
  if (count > 1) {
    std::memcpy(dg.d + 1, buf + 2, static_cast<std::size_t>(count - 1));
    p = buf + 1 + count;
  }
  // p is at the 'e'.
  const bool negx = p[1] == '-';
  int x = 0;
  for (const char* c = p + 2; c < r.ptr; ++c) x = 10 * x + (*c - '0');
  if (negx) x = -x;
  dg.n = count;
  dg.exp10 = x + 1;
  dg.zero = false;
  if (settle_half(a, dg.exp10 - count, dg.d, count)) ++dg.exp10;
  return true;
}

void put_stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

void put_blanks(std::string& out, int n) {
  if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
}

// Fields up to this width are assembled on the stack and appended at once.
constexpr int kFastField = 64;

// Right-aligns the n characters at s in w columns; asterisks when too long.
void put_right(std::string& out, const char* s, int n, int w) {
  if (n > w) {
    put_stars(out, w);
    return;
  }
  if (w <= kFastField) {
    char f[kFastField];
    std::memset(f, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(f + (w - n), s, static_cast<std::size_t>(n));
    out.append(f, static_cast<std::size_t>(w));
    return;
  }
  put_blanks(out, w - n);
  out.append(s, static_cast<std::size_t>(n));
}

// Not-a-number and infinities: "NaN", "Infinity" or "Inf" with their sign,
// right-aligned; asterisks when the field is too narrow.
void put_nonfinite(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    put_right(out, "NaN", 3, w);
    return;
  }
  bool neg = v < 0;
  if (w >= 8 + (neg ? 1 : 0)) {
    put_right(out, neg ? "-Infinity" : "Infinity", neg ? 9 : 8, w);
  } else {
    put_right(out, neg ? "-Inf" : "Inf", neg ? 4 : 3, w);
  }
}

// Fixed point from rounded digits: dg holds the digits down to 10^-d.
void put_fixed_digits(std::string& out, bool neg, const Digits& dg, int w, int d) {
  // Integer part digits: dg.exp10 of them (none when exp10 <= 0).
  char buf[kMaxDigits + 8];
  int n = 0;
  if (neg && !dg.zero) buf[n++] = '-';
  int ip = dg.zero ? 0 : dg.exp10;  // digits before the point
  if (ip < 0) ip = 0;
  bool lead_zero = ip == 0;
  for (int i = 0; i < ip; ++i) buf[n++] = dg.d[i];
  int lz_pos = n;
  if (lead_zero) buf[n++] = '0';
  buf[n++] = '.';
  // Decimals: positions after the point. Digit for 10^-k is at index ip+k-1
  // of dg.d when exp10 >= 0; with exp10 < 0 there are -exp10 leading zeros.
  for (int k = 1; k <= d; ++k) {
    char c = '0';
    if (!dg.zero) {
      int idx = dg.exp10 + k - 1;  // index in dg.d
      if (idx >= 0 && idx < dg.n) c = dg.d[idx];
    }
    buf[n++] = c;
  }
  if (n > w && lead_zero && d > 0) {
    // Leave out the optional zero before the point.
    std::memmove(buf + lz_pos, buf + lz_pos + 1, static_cast<std::size_t>(n - lz_pos - 1));
    --n;
  }
  put_right(out, buf, n, w);
}

// Exponent form 0.ddddE+xx (scale 0) or d.dddE+xx (scientific) of the
// rounded digits dg (nsig of them). e is the number of exponent digits asked
// for (0: two, three without the letter E).
void put_exp_digits(std::string& out, bool neg, const Digits& dg, int nsig, int w, int e, bool scientific) {
  const int x = dg.zero ? 0 : (scientific ? dg.exp10 - 1 : dg.exp10);
  char buf[kMaxDigits + 16];
  int n = 0;
  if (neg && !dg.zero) buf[n++] = '-';
  int lz_pos = -1;
  if (scientific) {
    buf[n++] = dg.d[0];
    buf[n++] = '.';
    if (nsig > 1) {
      std::memcpy(buf + n, dg.d + 1, static_cast<std::size_t>(nsig - 1));
      n += nsig - 1;
    }
  } else {
    lz_pos = n;
    buf[n++] = '0';
    buf[n++] = '.';
    std::memcpy(buf + n, dg.d, static_cast<std::size_t>(nsig));
    n += nsig;
  }
  int ax = x < 0 ? -x : x;
  if (e <= 0) {
    if (ax <= 99) {
      buf[n++] = 'E';
      buf[n++] = x < 0 ? '-' : '+';
      buf[n++] = static_cast<char>('0' + ax / 10);
      buf[n++] = static_cast<char>('0' + ax % 10);
    } else if (ax <= 999) {
      buf[n++] = x < 0 ? '-' : '+';
      buf[n++] = static_cast<char>('0' + ax / 100);
      buf[n++] = static_cast<char>('0' + ax / 10 % 10);
      buf[n++] = static_cast<char>('0' + ax % 10);
    } else {
      put_stars(out, w);
      return;
    }
  } else {
    char ed[16];
    int ne = 0;
    int t = ax;
    do {
      ed[ne++] = static_cast<char>('0' + t % 10);
      t /= 10;
    } while (t > 0);
    if (ne > e) {
      put_stars(out, w);
      return;
    }
    buf[n++] = 'E';
    buf[n++] = x < 0 ? '-' : '+';
    for (int i = ne; i < e; ++i) buf[n++] = '0';
    for (int i = ne - 1; i >= 0; --i) buf[n++] = ed[i];
  }
  if (n > w && lz_pos >= 0) {
    std::memmove(buf + lz_pos, buf + lz_pos + 1, static_cast<std::size_t>(n - lz_pos - 1));
    --n;
  }
  put_right(out, buf, n, w);
}


void put_G(std::string& out, double v, int w, int d, int e) {
  if (w <= 0) return;
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  if (d < 1) d = 1;
  const int nb = e > 0 ? e + 2 : 4;  // blanks after the fixed-point form
  double a = std::fabs(v);
  Digits dg;
  int decimals = 0;
  if (a == 0.0) {
    dg.zero = true;
    dg.n = 0;
    dg.exp10 = 0;
    decimals = d - 1;
  } else {
    if (!round_significant(a, d, dg)) {
      put_stars(out, w);
      return;
    }
    // Rounded magnitude from 0.1 up to (not including) 10^d: fixed point with
    // d - k decimals, k the digits before the point.
    if (dg.exp10 < 0 || dg.exp10 > d) {
      // The exponent form of the same digits (Ew.d keeps d of them). The
      // usual field (a two-digit exponent) is assembled whole, right-aligned,
      // as put_exp_digits would write it.
      const int ax = dg.exp10 < 0 ? -dg.exp10 : dg.exp10;
      if (e <= 0 && ax <= 99 && w <= kFastField) {
        const bool neg = v < 0;
        int n = (neg ? 1 : 0) + 2 + d + 4;
        const bool lead_zero = n <= w;  // left out when the field has no room for it
        if (!lead_zero) --n;
        if (n <= w) {
          char f[kFastField];
          std::memset(f, ' ', static_cast<std::size_t>(w - n));
          char* p = f + (w - n);
          if (neg) *p++ = '-';
          if (lead_zero) *p++ = '0';
          *p++ = '.';
          std::memcpy(p, dg.d, static_cast<std::size_t>(d));
          p += d;
          p[0] = 'E';
          p[1] = dg.exp10 < 0 ? '-' : '+';
          p[2] = static_cast<char>('0' + ax / 10);
          p[3] = static_cast<char>('0' + ax % 10);
          out.append(f, static_cast<std::size_t>(w));
          return;
        }
      }
      put_exp_digits(out, v < 0, dg, d, w, e, false);
      return;
    }
    decimals = d - dg.exp10;
  }
  const int fw = w - nb;  // width of the fixed-point form
  if (fw <= 0) {
    put_stars(out, w);
    return;
  }
  if (!dg.zero && w <= kFastField) {
    // The usual field, assembled whole and appended at once: the d digits
    // with the point after the first exp10 of them (a 0 before it when
    // there are none, left out when the field has no room for it).
    const bool neg = v < 0;
    const int ip = dg.exp10;
    bool lead_zero = ip == 0;
    int n = (neg ? 1 : 0) + (lead_zero ? 1 : ip) + 1 + decimals;
    if (n > fw && lead_zero && decimals > 0) {
      lead_zero = false;
      --n;
    }
    if (n > fw) {
      put_stars(out, w);
      return;
    }
    char f[kFastField];
    std::memset(f, ' ', static_cast<std::size_t>(w));
    char* p = f + (fw - n);
    if (neg) *p++ = '-';
    if (lead_zero) *p++ = '0';
    std::memcpy(p, dg.d, static_cast<std::size_t>(ip));
    p += ip;
    *p++ = '.';
    std::memcpy(p, dg.d + ip, static_cast<std::size_t>(decimals));
    out.append(f, static_cast<std::size_t>(w));
    return;
  }
  std::size_t before = out.size();
  put_fixed_digits(out, v < 0, dg, fw, decimals);
  if (out[before] == '*') {
    out.resize(before);
    put_stars(out, w);
    return;
  }
  put_blanks(out, nb);
}


}  // namespace previous_g

using korva::textio::fmt_G;
using korva::textio::kFieldScratch;
using korva::textio::write_G;

std::string previous(double v, int w, int d, int e) {
  std::string s;
  previous_g::put_G(s, v, w, d, e);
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

// Compares append_G and write_G with the previous writer; false (after one
// failure report) when they differ. write_G writes into a buffer whose
// bytes past the field and its scratch columns must stay as they were.
// The texts are kept from call to call, so that the sweep allocates nothing.
bool same_as_previous(double v, const Width& f) {
  static std::string want, got;
  want.clear();
  got.clear();
  previous_g::put_G(want, v, f.w, f.d, f.e);
  korva::textio::append_G(got, v, f.w, f.d, f.e);
  char buf[200];
  std::memset(buf, '#', sizeof buf);
  char* end = write_G(buf, v, f.w, f.d, f.e);
  const std::string_view chars(buf, static_cast<std::size_t>(end - buf));
  bool kept = true;
  for (std::size_t i = static_cast<std::size_t>(f.w + kFieldScratch); i < sizeof buf; ++i) kept = kept && buf[i] == '#';
  if (got == want && chars == want && kept) return true;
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

TEST(EditGWriter, MatchesThePreviousWriterAtTheEdges) {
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
      EXPECT_EQ(fmt_G(v, 23, 14), previous(v, 23, 14, 0)) << std::hexfloat << v;
      for (const Width* set : {kUsed, kNarrow})
        for (std::size_t i = 0; i < (set == kUsed ? std::size(kUsed) : std::size(kNarrow)); ++i)
          if (!same_as_previous(v, set[i])) return;
    }
}

TEST(EditGWriter, MatchesThePreviousWriterOverASweep) {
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
      if (!same_as_previous(values[i], f)) return;
    if (i % 8 == 0)
      for (const Width& f : kNarrow)
        if (!same_as_previous(values[i], f)) return;
  }
}

// Fields written one after another into one buffer, as the ".out" records
// are: the scratch columns of a field are those of the next one.
TEST(EditGWriter, FieldsSideBySideInACharacterBuffer) {
  const double values[] = {1.5, -0.0, 0.05, -1234567890123.25, 1e99, kInf, 2.5e-7, 99999999999999.5};
  char buf[10 * 24 + kFieldScratch];
  std::string want;
  char* p = buf;
  for (double v : values) {
    *p++ = ' ';
    p = write_G(p, v, 23, 14);
    want += ' ' + previous(v, 23, 14, 0);
  }
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(p - buf)), want);
  EXPECT_EQ(write_G(buf, 1.0, 0, 14), buf);  // a field of no width writes nothing
}

}  // namespace edit_g_writer_test
