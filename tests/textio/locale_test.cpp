// Numbers are written and read the same under a decimal-comma locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "textio/textio.hpp"

using namespace korva::textio;

namespace {

// A set of writes and reads whose results are compared across locales.
std::string battery() {
  std::string out;
  out += format("(G23.14,10(1X,G23.14))", {1.5, 0.05, -1234.5678, 1e-120, 0.0}) + "\n";
  out += format("(F10.3,E12.4,ES12.4,G24.16E3,I6)", {3.14159, 12345.678, -0.5, 2.5e-7, 42}) + "\n";
  for (const auto& l : FreeLine().text("x=").real(0.1).integer(7).real(-2.5e-300).lines()) out += l + "\n";
  ListReader r = ListReader::from_text("1.5, 2,5 3*0.25 (1.5,-0.5) .TRUE. 1,5D-3");
  double a = 0, b = 0, c = 0, d = 0, e = 0, h = 0;
  std::complex<double> z;
  bool l = false;
  double f = 0, g = 0;
  IoResult res[10] = {r.read(a), r.read(b), r.read(c), r.read(d), r.read(e),
                      r.read(h), r.read(z), r.read(l), r.read(f), r.read(g)};
  for (IoResult x : res) out += std::to_string(static_cast<int>(x)) + " ";
  out += FreeLine().real(a).real(b).real(c).real(d).real(e).real(h).real(z.real()).real(z.imag()).real(f).real(g).lines()[0];
  double p = 0;
  out += parse_real("6.25e1", p) ? FreeLine().real(p).lines()[0] : std::string("parse failed");
  return out;
}

TEST(Locale, DecimalCommaLocaleChangesNothing) {
  std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  std::string in_c = battery();
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup generates it)";
  }
  // The locale is really in force: the C library writes a decimal comma.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  EXPECT_STREQ(buf, "1,5");
  std::string in_de = battery();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(in_de, in_c);
  // And the results are the ones expected, not merely equal.
  EXPECT_NE(in_c.find("    1.5000000000000        0.50000000000000E-01"), std::string::npos) << in_c;
  EXPECT_NE(in_c.find("0 0 0 0 0 0 0 0 0 0 "), std::string::npos) << in_c;
}

}  // namespace
