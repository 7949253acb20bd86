// Internals of the text runtime shared by its source files.
#pragma once

#include <string>
#include <string_view>

namespace korva::textio::detail {

// Enough decimal digits for the exact expansion of any double (767 at most).
inline constexpr int kMaxDigits = 800;

// Rounded decimal digits of a positive magnitude: value = 0.d[0..n) x 10^exp10.
struct Digits {
  char d[kMaxDigits + 2];
  int n = 0;
  int exp10 = 0;
  bool zero = false;  // the rounded value is 0
};

// Rounds a (finite, > 0) to `count` significant digits, or, with fixed set,
// to `count` decimals; halves away from zero. False when the value needs
// more digits than any field can hold.
bool round_digits(double a, bool fixed, int count, Digits& dg);

void put_stars(std::string& out, int w);
void put_blanks(std::string& out, int n);
void put_I(std::string& out, long long v, int w, int m);
void put_F(std::string& out, double v, int w, int d);
void put_E(std::string& out, double v, int w, int d, int e);
void put_ES(std::string& out, double v, int w, int d, int e);
void put_G(std::string& out, double v, int w, int d, int e);
// The G writer without the fast path of the usual fields (put_G tries that
// path first): every field, byte for byte as put_G writes it.
void put_G_general(std::string& out, double v, int w, int d, int e);
void put_A(std::string& out, std::string_view s, int w);
void put_L(std::string& out, bool v, int w);

}  // namespace korva::textio::detail
