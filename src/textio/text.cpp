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

// Reals as list-directed reads take them: an optional sign, digits with an
// optional decimal point (at least one digit), and an optional exponent
// written with E, D or Q and an optional sign, or with a sign alone
// ("1.5+3" is 1500). "Inf", "Infinity" and "NaN" are accepted too.
bool parse_real(std::string_view s, double& v) {
  s = trim_blanks(s);
  if (s.empty()) return false;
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
