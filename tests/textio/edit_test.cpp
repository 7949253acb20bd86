// Edit descriptors and the format interpreter, checked against hand-written
// fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "textio/textio.hpp"

using namespace korva::textio;

namespace {

struct GCase {
  double v;
  int w, d, e;
  const char* want;
};

TEST(EditG, FieldTableRule) {
  const GCase cases[] = {
      // Output-channel records: 1.5 and 0.05 as G23.14.
      {1.5, 23, 14, 0, "    1.5000000000000    "},
      {0.05, 23, 14, 0, "   0.50000000000000E-01"},
      {-1.5, 23, 14, 0, "   -1.5000000000000    "},
      // 0 in fixed point with d - 1 decimals.
      {0.0, 23, 14, 0, "    0.0000000000000    "},
      {0.0, 18, 6, 0, "       0.00000    "},
      // From 0.1 (a 0 before the point) up to below 10^d.
      {0.1, 23, 14, 0, "   0.10000000000000    "},
      {0.5, 23, 14, 0, "   0.50000000000000    "},
      {12.5, 13, 6, 0, "  12.5000    "},
      {100.0, 10, 3, 0, "  100.    "},
      {1000.0, 10, 3, 0, " 0.100E+04"},
      {123.456, 14, 8, 0, " 123.45600    "},
      // The rounded magnitude decides: just below 0.1 rounds to 0.1 ...
      {0.09999999999999999, 23, 14, 0, "   0.10000000000000    "},
      // ... and a half at the 15th digit rounds away from zero into 10^14.
      {99999999999999.5, 23, 14, 0, "   0.10000000000000E+15"},
      {1e14, 23, 14, 0, "   0.10000000000000E+15"},
      // Exponents beyond 99 drop the letter E.
      {1e-120, 23, 14, 0, "   0.10000000000000-119"},
      {-1e99, 23, 14, 0, "  -0.10000000000000+100"},
      // Gw.dEe: e + 2 blanks after the fixed form, e exponent digits.
      {5.0, 24, 16, 3, "  5.000000000000000     "},
      {1e-5, 24, 16, 3, " 0.1000000000000000E-004"},
      {-2.5e-300, 24, 16, 3, "-0.2500000000000000E-299"},
      // No room for the 0 before the point: it is left out.
      {1e100, 8, 3, 0, ".100+101"},
      // Too narrow: asterisks over the whole field.
      {1e100, 7, 3, 0, "*******"},
      {123456.0, 8, 6, 0, "********"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fmt_G(c.v, c.w, c.d, c.e), c.want) << "G" << c.w << "." << c.d << "E" << c.e << " of " << c.v;
}

// append_G writes the very text of fmt_G after what the buffer holds, and
// allocates nothing once the buffer has room.
TEST(EditG, AppendGivesFmtText) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const GCase cases[] = {
      {0.0, 23, 14, 0, nullptr},         {-0.0, 23, 14, 0, nullptr},       {-1234.5678, 23, 14, 0, nullptr},
      {1e-300, 23, 14, 0, nullptr},      {1e300, 23, 14, 0, nullptr},      {-1e300, 24, 16, 3, nullptr},
      {nan, 23, 14, 0, nullptr},         {inf, 23, 14, 0, nullptr},        {-inf, 6, 3, 0, nullptr},
      {0.09999999999999999, 23, 14, 0, nullptr}, {99999999999999.5, 23, 14, 0, nullptr},
      {0.125, 8, 2, 0, nullptr},         {9.9995, 10, 4, 0, nullptr},      {2.5, 6, 1, 0, nullptr},
      {1e-5, 24, 16, 3, nullptr},        {5.0, 24, 16, 3, nullptr},        {1e100, 8, 3, 0, nullptr},
      {1e100, 7, 3, 0, nullptr},         {123456.0, 8, 6, 0, nullptr},     {0.5, 16, 10, 0, nullptr},
      {-1e99, 23, 14, 0, nullptr},       {1e-120, 12, 5, 0, nullptr},      {3.0, 0, 3, 0, nullptr},
  };
  std::string rec = "time";
  std::string want = rec;
  for (const auto& c : cases) {
    rec += ' ';
    want += ' ';
    const std::size_t before = rec.size();
    append_G(rec, c.v, c.w, c.d, c.e);
    want += fmt_G(c.v, c.w, c.d, c.e);
    EXPECT_EQ(rec.substr(before), fmt_G(c.v, c.w, c.d, c.e)) << "G" << c.w << "." << c.d << "E" << c.e << " of " << c.v;
  }
  EXPECT_EQ(rec, want);
  // Asterisks fill only the new field, not what stood before it.
  EXPECT_EQ(rec.substr(0, 5), "time ");

  std::string buf;
  buf.reserve(10 * 24);
  const char* data = buf.data();
  for (const auto& c : cases)
    if (c.w == 23) append_G(buf, c.v, 23, 14);
  EXPECT_EQ(buf.data(), data);
  EXPECT_EQ(buf.size(), 10u * 23u);
}

struct FCase {
  double v;
  int w, d;
  const char* want;
};

TEST(EditF, FixedPointRoundingAndAsterisks) {
  const FCase cases[] = {
      {1.5, 6, 2, "  1.50"},
      {0.5, 4, 2, "0.50"},
      {0.5, 3, 2, ".50"},  // the optional 0 dropped
      {0.5, 2, 2, "**"},
      {123.456, 6, 2, "123.46"},
      {123.456, 5, 2, "*****"},
      {9.96, 3, 1, "***"},  // rounds to 10.0
      {0.001, 11, 6, "   0.001000"},
      {-12.25, 7, 1, "  -12.3"},  // exact half, away from zero
      {0.125, 4, 2, "0.13"},
      {2.5, 3, 0, " 3."},
      {-2.5, 3, 0, "-3."},
      {1.0005, 10, 3, "     1.000"},  // the double lies below the half
      {-0.001, 5, 2, " 0.00"},        // no sign on a value that rounds to 0
      {0.0, 5, 1, "  0.0"},
      {1e300, 10, 2, "**********"},
      {5e-324, 6, 3, " 0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_F(c.v, c.w, c.d), c.want) << "F" << c.w << "." << c.d << " of " << c.v;
}

TEST(EditE, ExponentForms) {
  EXPECT_EQ(fmt_E(12345.678, 12, 4), "  0.1235E+05");
  EXPECT_EQ(fmt_E(-2.5, 24, 16, 3), "-0.2500000000000000E+001");
  EXPECT_EQ(fmt_E(0.0, 9, 3), "0.000E+00");
  EXPECT_EQ(fmt_E(1e10, 10, 3, 1), "**********");  // exponent 11 needs two digits
  EXPECT_EQ(fmt_E(0.99996, 11, 4), " 0.1000E+01");  // rounds up into the next power
}

// A field is its text right-aligned in its width, on either side of the
// width up to which fields are put together on the stack (64).
TEST(EditE, WideFieldsAreTheNarrowTextRightAligned) {
  struct Case {
    char kind;  // E, G or S (ES)
    double v;
    int d;
    const char* text;
  };
  for (const Case c : {Case{'E', -2.5, 16, "-0.2500000000000000E+01"}, Case{'E', 0.0, 3, "0.000E+00"},
                       Case{'G', 1.25e-30, 14, "0.12500000000000E-29"}, Case{'G', 0.0, 14, "0.0000000000000"},
                       Case{'S', -0.000125, 2, "-1.25E-04"}}) {
    const int n = static_cast<int>(std::string_view(c.text).size());
    for (int w : {n, n + 1, 63, 64, 65, 80}) {
      SCOPED_TRACE(std::string(1, c.kind) + std::to_string(w));
      // Gw.d leaves four blanks after a fixed-point form.
      const bool fixed = c.kind == 'G' && c.v == 0.0;
      if (fixed && w < n + 4) continue;
      const std::string want = std::string(static_cast<std::size_t>(w - n - (fixed ? 4 : 0)), ' ') + c.text +
                               (fixed ? "    " : "");
      const std::string got = c.kind == 'E'   ? fmt_E(c.v, w, c.d)
                              : c.kind == 'G' ? fmt_G(c.v, w, c.d)
                                              : fmt_ES(c.v, w, c.d);
      EXPECT_EQ(got, want);
      std::string appended = "x";
      if (c.kind == 'G') {
        append_G(appended, c.v, w, c.d);
        EXPECT_EQ(appended, "x" + want);
      }
    }
  }
  // One column short, the 0 before the point is left out; two short, the
  // field is asterisks.
  for (const double v : {1.25e-30, -1.25e-30, 7.5e+40}) {
    SCOPED_TRACE(v);
    const std::string whole = fmt_G(v, 30, 14);
    const std::string text = whole.substr(whole.find_first_not_of(' '));
    const int n = static_cast<int>(text.size());
    std::string shorter = text;
    shorter.erase(shorter.find("0."), 1);
    EXPECT_EQ(fmt_G(v, n - 1, 14), shorter);
    EXPECT_EQ(fmt_G(v, n - 2, 14), std::string(static_cast<std::size_t>(n - 2), '*'));
    EXPECT_EQ(fmt_E(v, n - 1, 14), shorter);
  }
}

TEST(EditE, ScientificForm) {
  EXPECT_EQ(fmt_ES(12345.678, 12, 4), "  1.2346E+04");
  EXPECT_EQ(fmt_ES(-0.000125, 11, 2), "  -1.25E-04");
}

TEST(EditI, IntegersAndMinimumDigits) {
  EXPECT_EQ(fmt_I(42, 5), "   42");
  EXPECT_EQ(fmt_I(1234, 3), "***");
  EXPECT_EQ(fmt_I(-123, 4), "-123");
  EXPECT_EQ(fmt_I(-123, 3), "***");
  EXPECT_EQ(fmt_I(7, 2, 2), "07");
  EXPECT_EQ(fmt_I(-7, 5, 3), " -007");
  EXPECT_EQ(fmt_I(0, 3, 0), "   ");
  EXPECT_EQ(fmt_I(NINT(12.5), 3, 3), "013");
  EXPECT_EQ(fmt_I(NINT(-0.4), 3, 3), "000");
  EXPECT_EQ(fmt_I(std::numeric_limits<long long>::min(), 20), "-9223372036854775808");
}

TEST(EditNint, HalvesAwayFromZero) {
  EXPECT_EQ(NINT(2.5), 3);
  EXPECT_EQ(NINT(-2.5), -3);
  EXPECT_EQ(NINT(0.5), 1);
  EXPECT_EQ(NINT(-0.5), -1);
  EXPECT_EQ(NINT(1.4999999999999998), 1);
  EXPECT_EQ(NINT(0.49999999999999994), 0);
  EXPECT_EQ(NINT(-0.4), 0);
  EXPECT_EQ(NINT(std::nan("")), 0);
}

TEST(EditNonFinite, WrittenAsWords) {
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fmt_G(std::nan(""), 10, 3), "       NaN");
  EXPECT_EQ(fmt_F(-inf, 10, 3), " -Infinity");
  EXPECT_EQ(fmt_E(inf, 5, 1), "  Inf");
  EXPECT_EQ(fmt_F(inf, 2, 1), "**");
}

TEST(EditText, TextsLogicalsBlanks) {
  EXPECT_EQ(fmt_A("abc", 5), "  abc");
  EXPECT_EQ(fmt_A("abc", 2), "ab");
  EXPECT_EQ(fmt_A("abc "), "abc ");
  EXPECT_EQ(fmt_L(true, 3), "  T");
  EXPECT_EQ(fmt_L(false, 1), "F");
  EXPECT_EQ(fmt_X(3), "   ");
}

struct FormatCase {
  const char* fmt;
  std::vector<FmtValue> vals;
  const char* want;
};

TEST(Format, Interpreter) {
  const FormatCase cases[] = {
      {"(G23.14,10(1X,G23.14))", {1.5, 0.05}, "    1.5000000000000        0.50000000000000E-01"},
      {"(1X,'Step',I6,2F10.3,A)", {12, 1.0, -2.5, "x"}, " Step    12     1.000    -2.500x"},
      {"(A19,G24.16E3)", {" TIME_STEP      = ", 5e-5}, "  TIME_STEP      =  0.5000000000000000E-004"},
      {"(A19,I12)", {" NODES          = ", 7}, "  NODES          =            7"},
      {"(I5)", {1, 2, 3}, "    1\n    2\n    3"},
      {"('abc',I5,' end')", {}, "abc"},
      {"(I3,' x')", {1}, "  1 x"},
      {"(I3,:,' x')", {1}, "  1"},
      {"(2I3/I3)", {1, 2, 3}, "  1  2\n  3"},
      {"(1X,A22,'=',I8,8X,I8)", {pad("ND1", 22), 10, 20}, " ND1                   =      10              20"},
      {"(A22)", {"ND1"}, "                   ND1"},  // a shorter text is right-aligned
      {"(A)", {""}, ""},
      {"(5X)", {}, ""},
      {"(I3,5X)", {4}, "  4"},  // positioning at the end writes nothing
      {"('it''s',\"a \"\"q\"\"\")", {}, "it'sa \"q\""},
      {"(L2,1X,L1)", {FmtValue::logical(true), FmtValue::logical(false)}, " T F"},
      {"(3HABC,I2)", {5}, "ABC 5"},
      {"(2(I2,'-'),I2)", {1, 2, 3}, " 1- 2- 3"},
      {"(F6.2)", {3}, "  3.00"},  // integer given to a real field
      {"(I3)", {"abc"}, "***"},   // text given to an integer field
      {"i3,f5.1", {1, 2.0}, "  1  2.0"},  // no parentheses, small letters
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.fmt, c.vals), c.want) << c.fmt;
}

TEST(Format, RecordsOfTenContinue) {
  // The time and 11 values: the eleventh goes to a record of its own,
  // preceded by one blank.
  std::vector<FmtValue> v{1.5};
  for (int i = 0; i < 11; ++i) v.emplace_back(0.05);
  std::string want = "    1.5000000000000    ";
  for (int i = 0; i < 10; ++i) want += " " + std::string("   0.50000000000000E-01");
  want += "\n    0.50000000000000E-01";
  EXPECT_EQ(format("(G23.14,10(1X,G23.14))", v), want);
}

TEST(Format, BadLayoutIsVisible) {
  EXPECT_EQ(format("(Q5)", {1}).rfind("(bad format", 0), 0u);
  EXPECT_EQ(format("(I5", {1}).rfind("(bad format", 0), 0u);
}

}  // namespace
