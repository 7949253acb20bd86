// Blank-padded texts and the number parsers of list-directed reads.
//
// Numbers are parsed with std::from_chars, which does not look at the C
// locale: "1.5" is one and a half under every locale.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "textio/textio.hpp"

namespace korva::textio {

std::string pad(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n < s.size() ? n : s.size()));
  r.resize(n, ' ');
  return r;
}

std::string_view rtrim(std::string_view s) {
  // Padded records end in long runs of blanks: eight at a time first.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + n - 8, sizeof w);
    if (w != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Equal as blank-padded texts: the shorter one must be the start of the
// longer one, and the rest of the longer one blanks. Most comparisons of a
// padded record word with a keyword differ in their first characters and end
// there, without a pass over the padding.
bool text_equal(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.compare(0, b.size(), b) != 0) return false;
  return rtrim(a.substr(b.size())).empty();
}

namespace {

std::string_view trim_blanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  std::size_t e = s.size();
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

bool parse_int(std::string_view s, long long& v) {
  s = trim_blanks(s);
  if (s.empty()) return false;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // Up to 18 digits cannot overflow: taken directly.
  if (s.size() <= 18) {
    long long u = 0;
    for (char c : s) {
      if (!is_digit(c)) return false;
      u = u * 10 + (c - '0');
    }
    v = neg ? -u : u;
    return true;
  }
  for (char c : s)
    if (!is_digit(c)) return false;
  unsigned long long u = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), u);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  constexpr unsigned long long lim = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (neg) {
    if (u > lim + 1) return false;
    v = u == lim + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(u);
  } else {
    if (u > lim) return false;
    v = static_cast<long long>(u);
  }
  return true;
}

namespace {

// The powers of ten that are exact doubles.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short forms of a real, "[sign]digits[.digits][exponent]" with
// at most 19 digits after the leading zeros: the digits as an integer w and
// the decimal exponent e, the value being w * 10^e. When w is below 2^53 and
// |e| at most 22 both factors are exact doubles, and one multiplication or
// division rounds to the nearest double, as the full conversion does.
// False, with v untouched, for any other text (the full conversion decides).
bool parse_real_short(std::string_view s, double& v) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  const std::size_t mantissa_from = i;
  std::uint64_t w = 0;
  int digits = 0;      // digits taken into w (leading zeros are not)
  int any_digits = 0;  // all digits of the mantissa
  int frac = 0;        // digits after the point
  bool point = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      ++any_digits;
      if (point) ++frac;
      if (w == 0 && c == '0') continue;
      if (++digits > 19) return false;
      w = w * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (any_digits == 0 || i - mantissa_from > 40) return false;
  long long ex = 0;
  if (i < n) {
    const char c = lower(s[i]);
    if (c == 'e' || c == 'd' || c == 'q') ++i;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    const std::size_t exp_digits = n - i;
    if (exp_digits == 0 || exp_digits > 9) return false;
    for (; i < n; ++i) {
      if (!is_digit(s[i])) return false;
      ex = ex * 10 + (s[i] - '0');
    }
    if (eneg) ex = -ex;
  }
  const long long e = ex - frac;
  if (w > (std::uint64_t{1} << 53) || e < -22 || e > 22) return false;
  const double m = static_cast<double>(w);
  const double r = e >= 0 ? m * kExactPow10[e] : m / kExactPow10[-e];
  v = neg ? -r : r;
  return true;
}

}  // namespace

// Reals as list-directed reads take them: an optional sign, digits with an
// optional decimal point (at least one digit), and an optional exponent
// written with E, D or Q and an optional sign, or with a sign alone
// ("1.5+3" is 1500). "Inf", "Infinity" and "NaN" are accepted too.
bool parse_real(std::string_view s, double& v) {
  s = trim_blanks(s);
  if (s.empty()) return false;
  if (parse_real_short(s, v)) return true;
  char buf[512];
  std::size_t n = 0;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    ++i;
  }
  std::string_view rest = s.substr(i);
  if (iequal(rest, "inf") || iequal(rest, "infinity")) {
    v = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (iequal(rest, "nan")) {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  int digits = 0;
  int int_digits_sig = 0;  // significant digits before the point
  int lead_frac_zeros = 0;  // zeros after the point before the first significant digit
  bool seen_sig = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (is_digit(c)) {
      ++digits;
      if (c != '0') seen_sig = true;
      if (!point && seen_sig) ++int_digits_sig;
      if (point && !seen_sig) ++lead_frac_zeros;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    if (n >= sizeof buf - 16) return false;
    buf[n++] = c;
  }
  if (digits == 0) return false;
  long long ex = 0;
  if (i < s.size()) {
    char c = lower(s[i]);
    if (c == 'e' || c == 'd' || c == 'q') ++i;
    else if (c != '+' && c != '-') return false;
    std::string_view es = s.substr(i);
    if (es.empty()) return false;
    bool eneg = false;
    if (es[0] == '+' || es[0] == '-') {
      eneg = es[0] == '-';
      es.remove_prefix(1);
    }
    if (es.empty() || es.size() > 9) return false;
    for (char d : es)
      if (!is_digit(d)) return false;
    std::from_chars(es.data(), es.data() + es.size(), ex);
    if (eneg) ex = -ex;
  }
  buf[n++] = 'e';
  auto er = std::to_chars(buf + n, buf + sizeof buf, ex);
  n = static_cast<std::size_t>(er.ptr - buf);
  double r = 0.0;
  auto res = std::from_chars(buf, buf + n, r, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    if (!seen_sig) {
      r = 0.0;
    } else {
      // Decimal exponent of the leading digit decides underflow or overflow.
      long long lead = point || int_digits_sig > 0 ? (int_digits_sig > 0 ? int_digits_sig - 1 : -(lead_frac_zeros + 1)) : 0;
      if (ex + lead < 0) r = 0.0;
      else return false;
    }
  } else if (res.ec != std::errc() || res.ptr != buf + n) {
    return false;
  }
  v = neg ? -r : r;
  return true;
}

}  // namespace korva::textio
