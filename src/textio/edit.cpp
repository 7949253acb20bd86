// Edit descriptors: Iw[.m], Fw.d, Ew.d[Ee], ESw.d, Gw.d[Ee], Aw, Lw, nX.
//
// A field rounds the exact decimal value of the double to the digits it
// shows, halves away from zero (2.5 in F3.0 gives "3.", 0.125 in F4.2 gives
// "0.13"), and takes those digits once: in integer arithmetic for the usual
// magnitudes, else from one std::to_chars call (which does not look at the C
// locale, so a number is written the same under every locale) with an exact
// half settled from the binary value.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "textio/textio.hpp"
#include "textio/textio_internal.hpp"

namespace korva::textio {

long long NINT(double x) {
  // std::round rounds halves away from zero.
  double r = std::round(x);
  if (!(r >= -9.2233720368547758e18)) return r != r ? 0 : INT64_MIN;  // NaN gives 0
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  return static_cast<long long>(r);
}

namespace detail {

namespace {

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
// product and the bits shifted out decide the rounding: they reach one half
// exactly when the first of them is 1. The rounded value is 0.n x 10^exp10,
// n the count-digit whole number. False when a lies outside that range.
[[gnu::always_inline]] inline bool exact_significant(double a, int count, std::uint64_t& n, int& exp10) {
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
    const int sh = -(E + s);
    if (sh <= 0 || sh >= 127) return false;  // a x 10^s a whole number above 2^52
    // The whole part of a x 10^s with the first bit shifted out after it.
    const u128 t = (static_cast<u128>(m) * kPow5[s]) >> (sh - 1);
    std::uint64_t q = static_cast<std::uint64_t>(t >> 1);
    if (q >= kPow10[count]) {  // k was one too low
      ++k;
      continue;
    }
    exp10 = k + 1;
    if ((t & 1U) != 0 && ++q == kPow10[count]) {  // a half goes away from zero
      q = kPow10[count - 1];
      ++exp10;
    }
    n = q;
    return true;
  }
  return false;
}

bool round_significant_exact(double a, int count, Digits& dg) {
  std::uint64_t n = 0;
  if (!exact_significant(a, count, n, dg.exp10)) return false;
  put_integer_digits(n, count, dg.d);
  dg.n = count;
  dg.zero = false;
  return true;
}

// The eight decimal digits of x (< 10^8) as the eight bytes of a word in
// memory order, each 32-bit half, 16-bit quarter and byte split at once:
// x / 10000 and x % 10000 in the two halves, then / 100 (x 10486 / 2^20,
// exact below 43699) and / 10 (x 103 / 2^10, exact below 179) in every lane.
// The quotients by 10^4 and 10^8 are written as the products with the
// rounded-up reciprocals, exact for every 32-bit and 64-bit dividend.
inline std::uint64_t eight_digits(std::uint32_t x) {
  const std::uint64_t hi = (static_cast<std::uint64_t>(x) * 3518437209U) >> 45;  // x / 10000
  std::uint64_t v = hi | ((x - 10000U * hi) << 32);
  const std::uint64_t h = ((v * 10486U) >> 20) & 0x0000007F0000007FULL;
  v = h | ((v - 100U * h) << 16);
  const std::uint64_t t = ((v * 103U) >> 10) & 0x000F000F000F000FULL;
  v = t | ((v - 10U * t) << 8);
  v += 0x3030303030303030ULL;
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// The count (1 to 16) digits of n (< 10^count) at d, then 16 - count zeros.
inline void put_sixteen_digits(std::uint64_t n, int count, char* d) {
  const std::uint64_t x = n * kPow10[16 - count];
  const auto q = static_cast<std::uint64_t>((static_cast<u128>(x) * 0xABCC77118461CEFDULL) >> 90);  // x / 10^8
  const std::uint64_t hi = eight_digits(static_cast<std::uint32_t>(q));
  const std::uint64_t lo = eight_digits(static_cast<std::uint32_t>(x - 100000000U * q));
  std::memcpy(d, &hi, 8);
  std::memcpy(d + 8, &lo, 8);
}

// Sixteen blanks, and the blanks from p up to (not including) end in blocks
// of them: the last block may run up to 15 columns past end.
constexpr char kBlanks16[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
inline void put_blank_blocks(char* p, const char* end) {
  for (; p < end; p += 16) std::memcpy(p, kBlanks16, 16);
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

// a (finite, > 0) rounded to count decimals, halves away from zero.
bool round_decimals(double a, int count, Digits& dg) {
  // Below 10^309, so never fewer than count - 323 significant digits.
  if (count > kMaxDigits + 323) return false;
  // Integer part (up to 309 digits), point, decimals.
  char buf[kMaxDigits + 340 + 323];
  char* s = buf + 1;  // room for a carry out of the first digit
  const auto r = std::to_chars(s, buf + sizeof buf, a, std::chars_format::fixed, count);
  if (r.ec != std::errc{}) return false;
  // Integer digits, then the decimals moved up over the point.
  const int len = static_cast<int>(r.ptr - s);
  const int ip = count > 0 ? len - count - 1 : len;
  if (count > 0) std::memmove(s + ip, s + ip + 1, static_cast<std::size_t>(count));
  int n = ip + count;
  if (settle_half(a, -count, s, n)) {
    // All nines became 1 and zeros: one digit more.
    s[0] = '0';
    *--s = '1';
    ++n;
  }
  int f = 0;
  while (f < n && s[f] == '0') ++f;
  if (f == n) {
    dg.n = 0;
    dg.exp10 = 0;
    dg.zero = true;
    return true;
  }
  if (n - f > kMaxDigits - 2) return false;  // far too many digits for any field
  dg.n = n - f;
  std::memcpy(dg.d, s + f, static_cast<std::size_t>(dg.n));
  dg.exp10 = dg.n - count;
  dg.zero = false;
  return true;
}

}  // namespace

bool round_digits(double a, bool fixed, int count, Digits& dg) {
  return fixed ? round_decimals(a, count, dg) : round_significant(a, count, dg);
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
static void put_right(std::string& out, const char* s, int n, int w) {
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
static void put_nonfinite(std::string& out, double v, int w) {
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

void put_I(std::string& out, long long v, int w, int m) {
  if (w <= 0) return;
  if (m < 0) m = 1;
  char buf[64];
  int n = 0;
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char dig[32];
  int nd = 0;
  if (u == 0) {
    if (m == 0) {  // Iw.0 writes zero as blanks
      put_blanks(out, w);
      return;
    }
  }
  while (u > 0) {
    dig[nd++] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  if (v < 0) buf[n++] = '-';
  if (m > w) {
    put_stars(out, w);
    return;
  }
  for (int i = nd; i < m; ++i) buf[n++] = '0';
  for (int i = nd - 1; i >= 0; --i) buf[n++] = dig[i];
  put_right(out, buf, n, w);
}

// Fixed point from rounded digits: dg holds the digits down to 10^-d.
static void put_fixed_digits(std::string& out, bool neg, const Digits& dg, int w, int d) {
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

void put_F(std::string& out, double v, int w, int d) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  double a = std::fabs(v);
  Digits dg;
  if (a == 0.0) {
    dg.zero = true;
    dg.n = 0;
    dg.exp10 = 0;
  } else if (!round_digits(a, true, d, dg) || dg.exp10 > w) {
    put_stars(out, w);
    return;
  }
  put_fixed_digits(out, v < 0, dg, w, d);
}

// Exponent form 0.ddddE+xx (scale 0) or d.dddE+xx (scientific) of the
// rounded digits dg (nsig of them). e is the number of exponent digits asked
// for (0: two, three without the letter E).
static void put_exp_digits(std::string& out, bool neg, const Digits& dg, int nsig, int w, int e, bool scientific) {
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

static void put_exp(std::string& out, double v, int w, int d, int e, bool scientific) {
  if (w <= 0) return;
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return;
  }
  if (d < (scientific ? 0 : 1)) d = scientific ? 0 : 1;
  double a = std::fabs(v);
  int nsig = scientific ? d + 1 : d;
  Digits dg;
  if (a == 0.0) {
    for (int i = 0; i < nsig; ++i) dg.d[i] = '0';
    dg.n = nsig;
    dg.zero = true;
  } else if (!round_digits(a, false, nsig, dg)) {
    put_stars(out, w);
    return;
  }
  put_exp_digits(out, v < 0, dg, nsig, w, e, scientific);
}

void put_E(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, false); }
void put_ES(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, true); }

// The usual G field, assembled in fixed-size blocks at p: w from 1 to
// kFastField, d from 1 to 16, an exponent of at most 14 digits asked for,
// and a finite value that is zero or lies in the range of exact_significant.
// The leading blanks go in blocks of 16, then the sign, the digits in a
// block of 16 and the point or the exponent over them, and a block of
// blanks after the fixed-point form; no write reaches more than 16 columns
// past the field. False, with nothing written, for any other field (and for
// one too narrow for its value): the general code writes those.
[[gnu::always_inline]] inline bool put_G_fast(char* p, double v, int w, int d, int e) {
  if (w < 1 || w > kFastField || d > 16 || e > 14 || !std::isfinite(v)) return false;
  if (d < 1) d = 1;
  const double a = std::fabs(v);
  char dig[32];  // the d digits, then zeros; a block of 16 may be read from any of them
  std::memset(dig + 16, '0', 16);
  int ip = 0;    // digits before the point: the rounded value is 0.dig x 10^ip
  bool neg = false;
  if (a == 0.0) {
    std::memset(dig, '0', 16);
  } else {
    std::uint64_t n = 0;
    if (!exact_significant(a, d, n, ip)) return false;
    put_sixteen_digits(n, d, dig);
    neg = v < 0;
  }
  if (ip < 0 || ip > d) {
    // The exponent form 0.dddE+xx; the 0 is left out when the field is one
    // short, as put_exp_digits writes it.
    const int ax = ip < 0 ? -ip : ip;
    const char sign = ip < 0 ? '-' : '+';
    char ex[16];
    int le = 4;
    if (e <= 0) {
      if (ax > 999) return false;
      if (ax <= 99) {
        ex[0] = 'E';
        ex[1] = sign;
      } else {
        ex[0] = sign;
        ex[1] = static_cast<char>('0' + ax / 100);
      }
      ex[2] = static_cast<char>('0' + ax / 10 % 10);
      ex[3] = static_cast<char>('0' + ax % 10);
    } else {
      const int ne = ax < 10 ? 1 : ax < 100 ? 2 : ax < 1000 ? 3 : 4;
      if (ne > e) return false;
      le = e + 2;
      std::memset(ex, '0', sizeof ex);
      ex[0] = 'E';
      ex[1] = sign;
      for (int i = le - 1, t = ax; t > 0; t /= 10) ex[i--] = static_cast<char>('0' + t % 10);
    }
    int n = (neg ? 1 : 0) + 2 + d + le;
    const bool lead_zero = n <= w;
    if (!lead_zero) --n;
    if (n > w) return false;
    char* q = p + (w - n);
    put_blank_blocks(p, q);
    if (neg) *q++ = '-';
    if (lead_zero) *q++ = '0';
    *q++ = '.';
    std::memcpy(q, dig, 16);
    if (e <= 0) {
      std::memcpy(q + d, ex, 4);
    } else {
      std::memcpy(q + d, ex, 16);
    }
    return true;
  }
  // Fixed point with d - ip decimals (a zero has d - 1 and no sign), right-
  // aligned in w - nb columns, nb blanks after it; a 0 before the point
  // when there are no digits before it, left out when there is no room.
  const int nb = e > 0 ? e + 2 : 4;
  const int fw = w - nb;
  const int decimals = a == 0.0 ? d - 1 : d - ip;
  bool lead_zero = ip == 0;
  int n = (neg ? 1 : 0) + (lead_zero ? 1 : ip) + 1 + decimals;
  if (n > fw && lead_zero && decimals > 0) {
    lead_zero = false;
    --n;
  }
  if (n > fw) return false;
  char* q = p + (fw - n);
  put_blank_blocks(p, q);
  if (neg) *q++ = '-';
  if (lead_zero) *q++ = '0';
  std::memcpy(q, dig, 16);
  q[ip] = '.';
  std::memcpy(q + ip + 1, dig + ip, 16);
  std::memcpy(p + fw, kBlanks16, 16);
  return true;
}

// The fields that put_G_fast does not take; it also writes every field
// put_G_fast takes, as it did before that path existed.
void put_G_general(std::string& out, double v, int w, int d, int e) {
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
    if (!round_digits(a, false, d, dg)) {
      put_stars(out, w);
      return;
    }
    // Rounded magnitude from 0.1 up to (not including) 10^d: fixed point with
    // d - k decimals, k the digits before the point; else the exponent form
    // of the same digits (Ew.d keeps d of them).
    if (dg.exp10 < 0 || dg.exp10 > d) {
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
  std::size_t before = out.size();
  put_fixed_digits(out, v < 0, dg, fw, decimals);
  if (out[before] == '*') {
    out.resize(before);
    put_stars(out, w);
    return;
  }
  put_blanks(out, nb);
}

void put_G(std::string& out, double v, int w, int d, int e) {
  if (w <= 0) return;
  if (w <= kFastField) {
    char f[kFastField + kFieldScratch];
    if (put_G_fast(f, v, w, d, e)) {
      out.append(f, static_cast<std::size_t>(w));
      return;
    }
  }
  put_G_general(out, v, w, d, e);
}

void put_A(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
    return;
  }
  if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    put_blanks(out, w - static_cast<int>(s.size()));
    out.append(s);
  }
}

void put_L(std::string& out, bool v, int w) {
  if (w <= 0) return;
  put_blanks(out, w - 1);
  out.push_back(v ? 'T' : 'F');
}

}  // namespace detail

std::string fmt_I(long long v, int w, int m) {
  std::string s;
  detail::put_I(s, v, w, m);
  return s;
}
std::string fmt_F(double v, int w, int d) {
  std::string s;
  detail::put_F(s, v, w, d);
  return s;
}
std::string fmt_E(double v, int w, int d, int e) {
  std::string s;
  detail::put_E(s, v, w, d, e);
  return s;
}
std::string fmt_ES(double v, int w, int d, int e) {
  std::string s;
  detail::put_ES(s, v, w, d, e);
  return s;
}
void append_G(std::string& out, double v, int w, int d, int e) { detail::put_G(out, v, w, d, e); }
char* write_G(char* p, double v, int w, int d, int e) {
  if (w <= 0) return p;
  if (detail::put_G_fast(p, v, w, d, e)) return p + w;
  // Kept from call to call, so that it allocates nothing once it has room.
  thread_local std::string field;
  field.clear();
  detail::put_G_general(field, v, w, d, e);
  std::memcpy(p, field.data(), field.size());
  return p + field.size();
}
namespace {

// The sixteen decimal digits of hi (8 digits, < 10^8) and then lo (< 10^8)
// as characters, in SSE2 words: each value splits into two four-digit
// halves (/ 10000 as the product with the rounded-up reciprocal, exact for
// every 32-bit dividend), each half goes to four 16-bit lanes, and the
// products with 2^16 / 10^3, 2^16 / 10^2, 2^16 / 10 (rounded up) and 1/2
// (on four times the half) followed by the exact shifts give its leading
// 1, 2, 3 and 4 digits, exact for every half below 10^4; less ten times the
// lane before, each lane holds one digit.
inline __m128i sixteen_digit_chars(std::uint32_t hi, std::uint32_t lo) {
  const __m128i x = _mm_set_epi64x(static_cast<long long>(lo), static_cast<long long>(hi));
  const __m128i q = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(3518437209U))), 45);
  const __m128i r = _mm_sub_epi32(x, _mm_mul_epu32(q, _mm_set1_epi32(10000)));
  __m128i v = _mm_slli_epi32(_mm_or_si128(q, _mm_slli_epi64(r, 32)), 2);
  v = _mm_or_si128(v, _mm_slli_epi32(v, 16));
  const __m128i div = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
  const __m128i shift = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
  const __m128i ten = _mm_set1_epi16(10);
  __m128i a = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)), div), shift);
  __m128i b = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 2, 2)), div), shift);
  a = _mm_sub_epi16(a, _mm_slli_epi64(_mm_mullo_epi16(a, ten), 16));
  b = _mm_sub_epi16(b, _mm_slli_epi64(_mm_mullo_epi16(b, ten), 16));
  return _mm_add_epi8(_mm_packus_epi16(a, b), _mm_set1_epi8('0'));
}

// The values write_G23_14 leaves to write_G, out of its way.
[[gnu::noinline, gnu::cold]] char* write_G23_14_elsewhere(char* p, double v) { return write_G(p, v, 23, 14); }

}  // namespace

char* write_G23_14(char* p, double v) {
  const double a = std::fabs(v);
  __m128i digits;
  int ip = 1;  // the zero's form: one 0, the point and 13 zeros
  bool neg = false;
  if (a == 0.0) {
    digits = _mm_set1_epi8('0');
  } else {
    std::uint64_t n = 0;
    // Infinities, NaN (fabs of either is no double of the exact range),
    // subnormals and the magnitudes beyond the exact path.
    if (!detail::exact_significant(a, 14, n, ip)) return write_G23_14_elsewhere(p, v);
    // 14 digits: the first 8, then the last 6 and two zeros.
    const auto hi = static_cast<std::uint32_t>(n / 1000000U);
    const auto lo = static_cast<std::uint32_t>(n - 1000000U * static_cast<std::uint64_t>(hi)) * 100U;
    digits = sixteen_digit_chars(hi, lo);
    neg = v < 0;
  }
  // Fixed point (ip from 0 to 14 digits before the point) ends in column
  // 19 with four blanks after it; the exponent form 0.d..dE+xx fills the
  // field. Both lie in columns 4 to 19 as a block b: b[j] is the digit
  // j - 1 up to j = ip, the point at ip + 1 and the digit j - 2 after it;
  // the exponent form is that block with ip = 0.
  const bool fixed = static_cast<unsigned>(ip) <= 14U;
  const int at = fixed ? ip : 0;
  const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i point_at = _mm_set1_epi8(static_cast<char>(at + 1));
  const __m128i before = _mm_cmpgt_epi8(point_at, index);
  const __m128i point = _mm_cmpeq_epi8(point_at, index);
  __m128i b = _mm_or_si128(_mm_and_si128(before, _mm_slli_si128(digits, 1)),
                           _mm_andnot_si128(before, _mm_slli_si128(digits, 2)));
  b = _mm_or_si128(_mm_andnot_si128(point, b), _mm_and_si128(point, _mm_set1_epi8('.')));
  std::uint32_t tail = 0x20202020U;  // the four blanks after the fixed-point form
  if (!fixed) {
    const int ax = ip < 0 ? -ip : ip;  // at most 324 for a double
    const char sign = ip < 0 ? '-' : '+';
    char ex[4] = {'E', sign, static_cast<char>('0' + ax / 10 % 10), static_cast<char>('0' + ax % 10)};
    if (ax > 99) {
      ex[0] = sign;
      ex[1] = static_cast<char>('0' + ax / 100);
    }
    std::memcpy(&tail, ex, 4);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi8(' '));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 3), b);
  // Column 4 holds the sign (or its blank) before a digit, or the 0 before
  // the point, which then has the sign in column 3.
  p[2] = at == 0 && neg ? '-' : ' ';
  p[3] = at == 0 ? '0' : neg ? '-' : ' ';
  std::memcpy(p + 19, &tail, 4);
  return p + 23;
}

std::string fmt_G(double v, int w, int d, int e) {
  std::string s;
  append_G(s, v, w, d, e);
  return s;
}
std::string fmt_A(std::string_view s, int w) {
  std::string r;
  detail::put_A(r, s, w);
  return r;
}
std::string fmt_L(bool v, int w) {
  std::string s;
  detail::put_L(s, v, w);
  return s;
}
std::string fmt_X(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

}  // namespace korva::textio
