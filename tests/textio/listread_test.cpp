// List-directed reads and the number parsers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "textio/textio.hpp"

using namespace korva::textio;

namespace {

// Reads ints until the reader says anything but Ok or n are read; returns
// the values ("_" for an unchanged target) and the last result.
std::string read_ints(std::string_view text, int n, IoResult* last = nullptr) {
  ListReader r = ListReader::from_text(text);
  std::string out;
  IoResult res = IoResult::Ok;
  for (int i = 0; i < n; ++i) {
    int v = -999;
    res = r.read(v);
    if (res != IoResult::Ok) break;
    if (!out.empty()) out += ' ';
    out += v == -999 ? std::string("_") : std::to_string(v);
  }
  if (last) *last = res;
  return out;
}

TEST(ListRead, SeparatorsNullsRepeatsSlash) {
  struct C {
    const char* text;
    int n;
    const char* want;
  } cases[] = {
      {"1 2,3\t4", 4, "1 2 3 4"},
      {"1 , 2 ,3", 3, "1 2 3"},    // blanks around a comma: one separator
      {"1,,3", 3, "1 _ 3"},        // two commas: a null value
      {",5", 2, "_ 5"},            // a comma first: a null value
      {"1\n,2", 2, "1 2"},         // the comma after a record end still separates
      {"3*7 2*", 5, "7 7 7 _ _"},  // r*v and r*
      {"2*,9", 3, "_ _ 9"},
      {"1 2 / 5", 4, "1 2 _ _"},  // a slash ends the read
      {"5/6", 2, "5 _"},
      {"1\n\n  2\n3 4", 3, "1 2 3"},  // continues over records
      {"+7 -8", 2, "7 -8"},
      {"1\r\n2\r\n", 2, "1 2"},                                  // a CR before a line end is dropped
      {"4                                          5\t \t        6", 3, "4 5 6"},  // long runs of blanks
  };
  for (const auto& c : cases) {
    IoResult res;
    EXPECT_EQ(read_ints(c.text, c.n, &res), c.want) << c.text;
    EXPECT_EQ(res, IoResult::Ok) << c.text;
  }
}

TEST(ListRead, EndAgainstError) {
  IoResult res;
  EXPECT_EQ(read_ints("1 2", 3, &res), "1 2");
  EXPECT_EQ(res, IoResult::End);
  EXPECT_EQ(read_ints("", 1, &res), "");
  EXPECT_EQ(res, IoResult::End);
  // A real where an integer is asked for is an error, not the end.
  EXPECT_EQ(read_ints("4 1.5", 2, &res), "4");
  EXPECT_EQ(res, IoResult::Error);
  for (const char* bad : {"12abc", "1e3", "T", "'5'", "0*3", "99999999999"}) {
    read_ints(bad, 1, &res);
    EXPECT_EQ(res, IoResult::Error) << bad;
  }
  ListReader r = ListReader::from_text("1.5");
  int v = 0;
  EXPECT_EQ(r.read(v), IoResult::Error);
  EXPECT_NE(r.error().find("1.5"), std::string::npos);
  // Reading from a unit that is not open is an error.
  ListReader u(58);
  EXPECT_EQ(u.read(v), IoResult::Error);
}

TEST(ListRead, Reals) {
  ListReader r = ListReader::from_text("1.5 -2.5e-3 1.0D2 .5 3. 1.5+3 7 2.5E+400 1e-400,(1,2)");
  const double want[] = {1.5, -2.5e-3, 100.0, 0.5, 3.0, 1500.0, 7.0};
  for (double w : want) {
    double v = 0;
    ASSERT_EQ(r.read(v), IoResult::Ok);
    EXPECT_EQ(v, w);
  }
  double v = 0;
  EXPECT_EQ(r.read(v), IoResult::Error);  // overflow
  EXPECT_EQ(r.read(v), IoResult::Ok);
  EXPECT_EQ(v, 0.0);  // underflow gives 0
  EXPECT_EQ(r.read(v), IoResult::Error);  // a complex is no real
  for (const char* bad : {"1.5.2", "e5", ".", "-", "1e", "1.5x"}) {
    double x;
    EXPECT_FALSE(parse_real(bad, x)) << bad;
  }
}

// Data give quantities: a real that is not a finite number is a bad item
// and leaves its target, unless the reader keeps them (files the program
// wrote itself).
TEST(ListRead, NonFiniteRealsAreBadItemsUnlessKept) {
  for (const char* text : {"nan", "NaN", "-nan", "inf", "+Inf", "-Infinity"}) {
    double d = 7.0;
    float f = 7.0f;
    std::complex<double> c{7.0, 7.0};
    ListReader r = ListReader::from_text(text);
    EXPECT_EQ(r.read(d), IoResult::Error) << text;
    EXPECT_EQ(r.error(), std::string("bad real '") + text + "'");
    EXPECT_EQ(d, 7.0);
    ListReader rf = ListReader::from_text(text);
    EXPECT_EQ(rf.read(f), IoResult::Error) << text;
    EXPECT_EQ(f, 7.0f);
    ListReader rc = ListReader::from_text(std::string("(1,") + text + ")");
    EXPECT_EQ(rc.read(c), IoResult::Error) << text;
    EXPECT_EQ(c, std::complex<double>(7.0, 7.0));
    ListReader k = ListReader::from_text(std::string(text) + " (" + text + ",1)");
    k.keep_non_finite();
    ASSERT_EQ(k.read(d), IoResult::Ok) << text;
    EXPECT_FALSE(std::isfinite(d));
    ASSERT_EQ(k.read(c), IoResult::Ok) << text;
    EXPECT_FALSE(std::isfinite(c.real()));
  }
  // A double beyond the single-precision range is no float.
  float f = 7.0f;
  ListReader r = ListReader::from_text("1e39 -1e39 3.4e38");
  EXPECT_EQ(r.read(f), IoResult::Error);
  EXPECT_EQ(r.read(f), IoResult::Error);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(r.read(f), IoResult::Ok);
  EXPECT_EQ(f, 3.4e38f);
}

TEST(ListRead, TextsKeepBlanksAndQuotes) {
  ListReader r = ListReader::from_text("'a b, c' \"say \"\"hi\"\"\" 'it''s' plain/x");
  std::string s;
  ASSERT_EQ(r.read(s), IoResult::Ok);
  EXPECT_EQ(s, "a b, c");
  ASSERT_EQ(r.read(s), IoResult::Ok);
  EXPECT_EQ(s, "say \"hi\"");
  ASSERT_EQ(r.read(s), IoResult::Ok);
  EXPECT_EQ(s, "it's");
  ASSERT_EQ(r.read(s), IoResult::Ok);
  EXPECT_EQ(s, "plain");  // an unquoted text ends at a slash
  s = "kept";
  EXPECT_EQ(r.read(s), IoResult::Ok);
  EXPECT_EQ(s, "kept");
  // A quoted text may go on over records.
  ListReader r2 = ListReader::from_text("'abc\ndef' 2*'x y'");
  ASSERT_EQ(r2.read(s), IoResult::Ok);
  EXPECT_EQ(s, "abcdef");
  ASSERT_EQ(r2.read(s), IoResult::Ok);
  EXPECT_EQ(s, "x y");
  ASSERT_EQ(r2.read(s), IoResult::Ok);
  EXPECT_EQ(s, "x y");
}

TEST(ListRead, ComplexAndLogicals) {
  ListReader r = ListReader::from_text("(1.5, -2) ( 3 ,\n 4.5 ) 2*(0,1)");
  std::complex<double> c;
  ASSERT_EQ(r.read(c), IoResult::Ok);
  EXPECT_EQ(c, std::complex<double>(1.5, -2));
  ASSERT_EQ(r.read(c), IoResult::Ok);
  EXPECT_EQ(c, std::complex<double>(3, 4.5));
  ASSERT_EQ(r.read(c), IoResult::Ok);
  ASSERT_EQ(r.read(c), IoResult::Ok);
  EXPECT_EQ(c, std::complex<double>(0, 1));
  EXPECT_EQ(r.read(c), IoResult::End);
  EXPECT_EQ(ListReader::from_text("1.5").read(c), IoResult::Error);

  ListReader l = ListReader::from_text("T F .TRUE. .false. t .F yes");
  const bool want[] = {true, false, true, false, true, false};
  for (bool w : want) {
    bool b = !w;
    ASSERT_EQ(l.read(b), IoResult::Ok);
    EXPECT_EQ(b, w);
  }
  bool b;
  EXPECT_EQ(l.read(b), IoResult::Error);
  EXPECT_EQ(ListReader::from_text("1").read(b), IoResult::Error);
}

// A bad item of each kind is an error that names the kind and the item and
// leaves the target as it was.
TEST(ListRead, BadItemsNameTheirKind) {
  struct Case {
    const char* text;
    std::function<IoResult(ListReader&)> read;
    const char* message;
  };
  int i = 7;
  long long ll = 7;
  double d = 7.0;
  bool b = true;
  std::complex<double> c{7.0, 7.0};
  const Case cases[] = {
      {"1.5", [&](ListReader& r) { return r.read(i); }, "bad integer '1.5'"},
      {"(1,2)", [&](ListReader& r) { return r.read(ll); }, "bad integer '(1,2)'"},
      {"x1", [&](ListReader& r) { return r.read(d); }, "bad real 'x1'"},
      {"'T'", [&](ListReader& r) { return r.read(b); }, "bad logical 'T'"},
      {"yes", [&](ListReader& r) { return r.read(b); }, "bad logical 'yes'"},
      {"3", [&](ListReader& r) { return r.read(c); }, "bad complex '3'"},
      {"(1;2)", [&](ListReader& r) { return r.read(c); }, "bad complex '(1;2)'"},
  };
  for (const Case& k : cases) {
    ListReader r = ListReader::from_text(k.text);
    EXPECT_EQ(k.read(r), IoResult::Error) << k.text;
    EXPECT_EQ(r.error(), k.message);
  }
  EXPECT_EQ(i, 7);
  EXPECT_EQ(ll, 7);
  EXPECT_EQ(d, 7.0);
  EXPECT_TRUE(b);
  EXPECT_EQ(c, std::complex<double>(7.0, 7.0));
}

TEST(ListRead, FromUnitDropsRestOfLastRecord) {
  std::string p = (std::filesystem::path(KORVA_TEST_BINARY_DIR) / "listread_unit.txt").string();
  std::ofstream(p) << "1 2\n3 4 5\n6\n7 8\n";
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  {
    ListReader r(50);
    int a, b, c;
    ASSERT_EQ(r.read(a), IoResult::Ok);
    ASSERT_EQ(r.read(b), IoResult::Ok);
    ASSERT_EQ(r.read(c), IoResult::Ok);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r.finish(), IoResult::Ok);  // 4 and 5 are dropped
  }
  {
    ListReader r(50);
    EXPECT_EQ(r.finish(), IoResult::Ok);  // an empty read drops record "6"
  }
  std::string rec;
  ASSERT_EQ(read_record(50, rec), IoResult::Ok);
  EXPECT_EQ(rec, "7 8");
  ListReader r(50);
  int v;
  EXPECT_EQ(r.read(v), IoResult::End);
  EXPECT_EQ(r.finish(), IoResult::End);
  close_unit(50);
}

TEST(ListRead, ParseInt) {
  long long v = 0;
  EXPECT_TRUE(parse_int(" 42 ", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(parse_int("-9223372036854775808", v));
  EXPECT_EQ(v, std::numeric_limits<long long>::min());
  EXPECT_FALSE(parse_int("9223372036854775808", v));
  EXPECT_FALSE(parse_int("-", v));
  EXPECT_FALSE(parse_int("", v));
  EXPECT_FALSE(parse_int("1 2", v));
}

// Branch-line forms as the branch reader takes them (two nodes, then up to
// ten reals, from a record padded to 255 columns), read in place and from a
// copy: the values, the result that ended the read ("End", "Error" or the
// count of reals when all ten were read) and the error text.
TEST(ListRead, BranchLineFormsReadInPlaceAsFromACopy) {
  struct Case {
    const char* text;
    int n1, n2;
    std::vector<double> reals;  // -1 marks a null value (target unchanged)
    const char* last;
    const char* error;
  } cases[] = {
      {" 1 2 RL 0.1 0.001", 1, 2, {}, "Error", "bad real 'RL'"},
      {" 1 2           0.1 0.001", 1, 2, {0.1, 0.001}, "End", ""},
      {"\t3\t0\t\t1e3\t2.5D-2", 3, 0, {1000.0, 0.025}, "End", ""},
      {"4,5,,7.5", 4, 5, {-1, 7.5}, "End", ""},
      {"4 , 5 , 1.5+3 , -2Q1", 4, 5, {1500.0, -20.0}, "End", ""},
      {"6 7 3*0.5 2* 1", 6, 7, {0.5, 0.5, 0.5, -1, -1, 1.0}, "End", ""},
      {"6 7 1.0 / 9 9", 6, 7, {1.0, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "10", ""},
      {"8 9 1.25/", 8, 9, {1.25, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "10", ""},
      {"1 2 1 2 3 4 5 6 7 8 9 10 11", 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "10", ""},
      {"1 2 .5 5. -0.0 +00012.50e-1 123456789012345678901e-20", 1, 2, {0.5, 5.0, -0.0, 1.25, 1.23456789012345678901}, "End", ""},
      {"1 2 4.9e-324 1.7976931348623157e308 1e-400", 1, 2, {4.9e-324, 1.7976931348623157e308, 0.0}, "End", ""},
      {"1 2 1e400", 1, 2, {}, "Error", "bad real '1e400'"},
      {"1 2 'R' 5", 1, 2, {}, "Error", "bad real 'R'"},
      {"1 2 (1,2)", 1, 2, {}, "Error", "bad real '(1,2)'"},
      {"1 2 1.5.2", 1, 2, {}, "Error", "bad real '1.5.2'"},
      {"1 2 1e 5", 1, 2, {}, "Error", "bad real '1e'"},
      {"1 2 0*4", 1, 2, {}, "Error", "bad repeat count"},
      {"1.5 2 3", 0, 0, {}, "Error", "bad integer '1.5'"},
      {"", 0, 0, {}, "End", ""},
  };
  for (const Case& c : cases) {
    std::string record = c.text;
    record.resize(255, ' ');
    for (int copy = 0; copy < 2; ++copy) {
      ListReader r = copy ? ListReader::from_text(record) : ListReader::over(record);
      int n1 = 0, n2 = 0;
      IoResult res = r.read(n1);
      if (res == IoResult::Ok) res = r.read(n2);
      std::vector<double> got;
      int k = 0;
      for (; k < 10 && res == IoResult::Ok; ++k) {
        double v = -1;
        res = r.read(v);
        if (res == IoResult::Ok) got.push_back(v);
      }
      const std::string last = res == IoResult::End ? "End" : res == IoResult::Error ? "Error" : std::to_string(k);
      EXPECT_EQ(n1, c.n1) << c.text;
      EXPECT_EQ(n2, c.n2) << c.text;
      ASSERT_EQ(got.size(), c.reals.size()) << c.text;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], c.reals[i]) << c.text << " value " << i;
        EXPECT_EQ(std::signbit(got[i]), std::signbit(c.reals[i])) << c.text << " value " << i;
      }
      EXPECT_EQ(last, c.last) << c.text;
      EXPECT_EQ(res == IoResult::Error ? r.error() : std::string(), c.error) << c.text;
    }
  }
}

// The short forms of a real are taken by a quicker route than the other
// forms: the value must be the correctly rounded one all the same. The
// reference is the standard conversion of the text with its exponent letter
// written as "e" (the D and Q forms) and no blanks.
TEST(ListRead, RealsRoundAsTheStandardConversion) {
  std::mt19937_64 rng(61);
  auto reference = [](std::string text, double& v) {
    for (char& ch : text)
      if (ch == 'D' || ch == 'd' || ch == 'Q' || ch == 'q') ch = 'e';
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    return std::from_chars(first, text.data() + text.size(), v).ec == std::errc();
  };
  const char* letters[] = {"e", "E", "d", "D", "q", "Q"};
  int checked = 0;
  for (int t = 0; t < 200000; ++t) {
    // Mantissas up to about 2^54 and beyond 19 digits, decimal exponents
    // up to 30 either way: both sides of every limit of the quick route.
    std::uint64_t m = rng() >> (rng() % 2 ? 10 : (rng() % 64));
    std::string digits = std::to_string(m);
    if (rng() % 8 == 0) digits += std::to_string(rng() % 1000);
    const std::size_t point = rng() % (digits.size() + 1);
    std::string text = (rng() % 4 == 0 ? "-" : rng() % 8 == 0 ? "+" : "") + std::string(rng() % 4, '0') +
                       digits.substr(0, point) + "." + digits.substr(point);
    if (rng() % 2) text += letters[rng() % 6] + std::to_string(static_cast<int>(rng() % 61) - 30);
    double want = 0, got = 0;
    ASSERT_TRUE(reference(text, want)) << text;
    ASSERT_TRUE(parse_real(text, got)) << text;
    std::uint64_t wb = 0, gb = 0;
    std::memcpy(&wb, &want, sizeof wb);
    std::memcpy(&gb, &got, sizeof gb);
    ASSERT_EQ(gb, wb) << text;
    ++checked;
  }
  EXPECT_EQ(checked, 200000);
  // Integers: 18 digits and more, around the 64-bit limits.
  struct IntCase {
    const char* text;
    bool ok;
    long long v;
  } ints[] = {
      {"999999999999999999", true, 999999999999999999LL},
      {"-999999999999999999", true, -999999999999999999LL},
      {"+000000000000000042", true, 42},
      {"1000000000000000000", true, 1000000000000000000LL},
      {"9223372036854775807", true, std::numeric_limits<long long>::max()},
      {"00000000000000000000009", true, 9},
      {"99999999999999999x", false, 0},
      {"+-1", false, 0},
  };
  for (const IntCase& c : ints) {
    long long v = 0;
    EXPECT_EQ(parse_int(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
}

TEST(FreeLine, Layout) {
  EXPECT_EQ(FreeLine().text("Node number ").integer(5).text("=>").lines(),
            std::vector<std::string>{" Node number            5 =>"});
  EXPECT_EQ(FreeLine().text("ab ").text("cd").lines(), std::vector<std::string>{" ab cd"});
  EXPECT_EQ(FreeLine().integer(1).integer(-2).lines(), std::vector<std::string>{"            1          -2"});
  EXPECT_EQ(FreeLine().text("x").logical(true).lines(), std::vector<std::string>{" x T"});
  // A component identity: "[" + 11 blanks + "5 :" + 11 blanks + "3 ]".
  EXPECT_EQ(FreeLine().text("[").integer(5).text(":").integer(3).text("]").lines(),
            std::vector<std::string>{" [           5 :           3 ]"});
  EXPECT_EQ(FreeLine().lines(), std::vector<std::string>{""});  // no items: an empty record
  EXPECT_EQ(FreeLine().text("").lines(), std::vector<std::string>{" "});
  // A piece that does not fit begins a new line.
  std::string t70(70, 'a');
  EXPECT_EQ(FreeLine().text(t70).integer(1).lines(),
            (std::vector<std::string>{" " + t70, "            1"}));
  // A text longer than a line is broken over lines that begin with one blank.
  std::string t100(100, 'b');
  auto ls = FreeLine().text("x").text(t100).lines();
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0], " x");
  EXPECT_EQ(ls[1], " " + std::string(79, 'b'));
  EXPECT_EQ(ls[2], " " + std::string(21, 'b'));
  for (const auto& l : ls) EXPECT_LE(l.size(), 80u);
}

TEST(FreeLine, RealsReadBackToTheSameDouble) {
  const double vals[] = {0.0,   1.5,     0.1,       1.0 / 3.0, -2.0 / 3.0, 1e-300, 5e-324, 2.2250738585072014e-308,
                         1e16,  1e17,    123456789012345678.0,  0.09999999999999999,
                         std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 299792458.0, -1e-5};
  for (double v : vals) {
    auto ls = FreeLine().real(v).lines();
    ASSERT_EQ(ls.size(), 1u);
    ListReader r = ListReader::from_text(ls[0]);
    double back = 12345.0;
    ASSERT_EQ(r.read(back), IoResult::Ok) << ls[0];
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << ls[0] << " from " << v;
  }
  EXPECT_EQ(FreeLine().text("t=").real(1.5).lines()[0], " t=       1.5000000000000000");
  EXPECT_EQ(FreeLine().real(1e-5).lines()[0], "    1.0000000000000001E-05");
}

TEST(TextHelpers, PadTrimEqual) {
  EXPECT_EQ(pad("ab", 4), "ab  ");
  EXPECT_EQ(pad("abcdef", 3), "abc");
  EXPECT_EQ(rtrim("ab  "), "ab");
  EXPECT_EQ(rtrim("   "), "");
  // Equal as blank-padded texts, whichever side is the longer.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"PGB", "PGB    ", true},  {"PGB    ", "PGB", true}, {"PGB", " PGB", false}, {"PGB  x", "PGB", false},
      {"PGB", "PGB  x", false},  {"PG", "PGB", false},     {"", "   ", true},      {"", "", true},
      {"PGB ", "PGBA", false},   {"A B", "A B  ", true},
      // Long padding, as of a 72-column record.
      {"BRANCHES:", "BRANCHES:                                                               ", true},
      {"BRANCHES:", "BRANCHES:                                   x                           ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(text_equal(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
}

}  // namespace
