// Edit descriptors: Iw[.m], Fw.d, Ew.d[Ee], ESw.d, Gw.d[Ee], Aw, Lw, nX.
//
// The decimal digits come from std::to_chars, which does not look at the C
// locale, so a number is written the same under every locale. Rounding to the
// digits a field shows is done here, on the exact decimal value of the
// double, with halves rounded away from zero (2.5 in F3.0 gives "3.", 0.125 in
// F4.2 gives "0.13").
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// Significant digits of |a| (a finite, > 0) to `prec` + 1 places, correctly
// rounded; exp10 is set so that a = 0.D x 10^exp10.
int sci_digits(double a, int prec, char* out, int& exp10) {
  char buf[kMaxDigits + 16];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, prec);
  // Layout: d[.ddd]e[+-]xx
  char* p = buf;
  int n = 0;
  char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
  for (; p < e; ++p)
    if (*p != '.') out[n++] = *p;
  int x = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, x);
  exp10 = x + 1;
  return n;
}

}  // namespace

bool round_digits(double a, bool fixed, int count, Digits& dg) {
  // First pass: a generous number of digits, enough to decide the rounding
  // unless the dropped part looks like an exact half.
  char s[kMaxDigits + 16];
  int x0 = 0;
  int want_guess = fixed ? 0 : count;
  if (fixed) {
    // The number of significant digits kept depends on the exponent.
    int n0 = sci_digits(a, 0, s, x0);
    (void)n0;
    want_guess = x0 + count + 1;
  }
  int prec = want_guess + 24;
  if (prec < 24) prec = 24;
  if (prec > kMaxDigits - 1) prec = kMaxDigits - 1;
  for (int pass = 0; pass < 2; ++pass) {
    int n = sci_digits(a, prec, s, x0);
    int keep = fixed ? x0 + count : count;  // digits kept
    if (keep < 0) {
      dg.n = 0;
      dg.exp10 = x0;
      dg.zero = true;
      return true;
    }
    if (keep > kMaxDigits - 2) return false;  // far too many digits for any field
    // Decide the rounding on digit s[keep] and the rest.
    bool up = false;
    bool exact_half_looking = false;
    if (keep < n) {
      char c = s[keep];
      if (c > '5') {
        up = true;
      } else if (c == '5') {
        bool rest_zero = true;
        for (int i = keep + 1; i < n; ++i)
          if (s[i] != '0') {
            rest_zero = false;
            break;
          }
        if (rest_zero && n < kMaxDigits - 1 && pass == 0) {
          exact_half_looking = true;
        } else {
          up = true;  // an exact half goes away from zero, more than half goes up
        }
      }
    }
    if (exact_half_looking) {
      prec = kMaxDigits - 1;  // exact expansion of any double
      continue;
    }
    int kept = keep < n ? keep : n;
    for (int i = 0; i < kept; ++i) dg.d[i] = s[i];
    for (int i = kept; i < keep; ++i) dg.d[i] = '0';
    dg.n = keep;
    dg.exp10 = x0;
    dg.zero = false;
    if (up) {
      int i = keep - 1;
      while (i >= 0 && dg.d[i] == '9') {
        dg.d[i] = '0';
        --i;
      }
      if (i >= 0) {
        ++dg.d[i];
      } else {
        // 0.999.. rounded up to 1.000..: one more leading digit.
        std::memmove(dg.d + 1, dg.d, static_cast<std::size_t>(keep));
        dg.d[0] = '1';
        dg.exp10 = x0 + 1;
        if (fixed) {
          dg.n = keep + 1;
        } else {
          dg.n = keep;  // significant-digit count stays
        }
      }
    } else if (keep == 0) {
      dg.zero = true;
    }
    if (!dg.zero) {
      bool allz = true;
      for (int i = 0; i < dg.n; ++i)
        if (dg.d[i] != '0') {
          allz = false;
          break;
        }
      dg.zero = allz;
    }
    return true;
  }
  return false;
}

void put_stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

void put_blanks(std::string& out, int n) {
  if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
}

// Right-aligns the n characters at s in w columns; asterisks when too long.
static void put_right(std::string& out, const char* s, int n, int w) {
  if (n > w) {
    put_stars(out, w);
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

// Exponent form 0.ddddE+xx (scale 0) or d.dddE+xx (scientific). e is the
// number of exponent digits asked for (0: two, three without the letter E).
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
  int x = 0;
  if (a == 0.0) {
    for (int i = 0; i < nsig; ++i) dg.d[i] = '0';
    dg.n = nsig;
    dg.zero = true;
    x = 0;
  } else {
    if (!round_digits(a, false, nsig, dg)) {
      put_stars(out, w);
      return;
    }
    x = scientific ? dg.exp10 - 1 : dg.exp10;
  }
  char buf[kMaxDigits + 16];
  int n = 0;
  if (v < 0 && !dg.zero) buf[n++] = '-';
  int lz_pos = -1;
  if (scientific) {
    buf[n++] = dg.d[0];
    buf[n++] = '.';
    for (int i = 1; i < nsig; ++i) buf[n++] = dg.d[i];
  } else {
    lz_pos = n;
    buf[n++] = '0';
    buf[n++] = '.';
    for (int i = 0; i < nsig; ++i) buf[n++] = dg.d[i];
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

void put_E(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, false); }
void put_ES(std::string& out, double v, int w, int d, int e) { put_exp(out, v, w, d, e, true); }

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
    if (!round_digits(a, false, d, dg)) {
      put_stars(out, w);
      return;
    }
    // Rounded magnitude from 0.1 up to (not including) 10^d: fixed point with
    // d - k decimals, k the digits before the point.
    if (dg.exp10 < 0 || dg.exp10 > d) {
      put_exp(out, v, w, d, e, false);
      return;
    }
    decimals = d - dg.exp10;
  }
  if (w - nb <= 0) {
    put_stars(out, w);
    return;
  }
  std::size_t before = out.size();
  put_fixed_digits(out, v < 0, dg, w - nb, decimals);
  if (out[before] == '*') {
    out.resize(before);
    put_stars(out, w);
    return;
  }
  put_blanks(out, nb);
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
