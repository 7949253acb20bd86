// Word functions of 72-character records and the small text helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "input/data_files.hpp"
#include "input_test_util.hpp"
#include "run/record_reader.hpp"

namespace korva {
namespace {

// Expected words pass through text72 as well, so the comparisons cover the whole record and not
// just the visible word.
std::string t(std::string_view s) { return text72(s); }

TEST(Words, FirstWord) {
  struct Case {
    const char* line;
    const char* word;
  } cases[] = {
      {"  'TIME_STEP' = 50e-6", "TIME_STEP"},
      {"#!comment word", "!comment"},
      {"", ""},
      {"   \"ENDCASE\"", "ENDCASE"},
      {"NODES=10", "NODES"},
      {"=5", "=5"},  // the start column is never a word end
      {"BRANCHES: 3", "BRANCHES:"},
      {"##", "#"},  // all skip characters but the last: the 72nd character
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // "##" only marks this case: the input becomes 72 hashes (71 + 1), while a failure message
    // still prints "##".
    if (std::string(c.line) == "##") line = std::string(71, '#') + "#";
    EXPECT_EQ(FIRSTWORD(line), t(c.word)) << "line: " << c.line;
  }
}

TEST(Words, SecondWord) {
  EXPECT_EQ(SECONDWORD("MAP: Main.dta"), t("Main.dta"));
  EXPECT_EQ(SECONDWORD("MAP:"), t(""));
  EXPECT_EQ(SECONDWORD("KEY=VALUE"), t("VALUE"));
  // Blanks around the equals sign make "=" a word of its own; in "KEY=VALUE" it only separates the
  // two words.
  EXPECT_EQ(SECONDWORD("KEY = VALUE"), t("="));
  // A first word ending in column 71 leaves no second word.
  EXPECT_EQ(SECONDWORD(std::string(71, 'A') + "B"), t(""));
}

TEST(Words, AfterEqualsKeyLineIncludeName) {
  EXPECT_EQ(AFTEREQUALS(" TIME_STEP = 50e-6"), t(" 50e-6"));
  EXPECT_EQ(AFTEREQUALS("NO EQUALS HERE"), t(""));
  EXPECT_TRUE(ISKEYLINE("DATADSD:"));
  EXPECT_TRUE(ISKEYLINE("{"));
  EXPECT_TRUE(ISKEYLINE("}x"));
  EXPECT_FALSE(ISKEYLINE("DATADSD"));
  EXPECT_FALSE(ISKEYLINE("!"));
  // Quotes let the name keep its inner blank; the unquoted name below ends at the comma.
  EXPECT_EQ(INCFNAME("INCLUDE 'my file.dta'"), t("my file.dta"));
  EXPECT_EQ(INCFNAME("INCLUDE other.dta, rest"), t("other.dta"));
  EXPECT_EQ(INCFNAME("INCLUDE"), t(""));
}

TEST(Words, GetFname) {
  testing::ConsoleCapture cap;
  std::string name = "unchanged";
  GET_FNAME("FILE = 'abc.txt' more", name);
  EXPECT_EQ(name, t("abc.txt"));
  // The closing quote need not match the opening one: a double quote pairs with a single one here.
  GET_FNAME("FILE = \"mixed.txt' more", name);
  EXPECT_EQ(name, t("mixed.txt"));
  // Reset because the calls above overwrote the name. Comparing with the bare literal, not t(),
  // shows that a failed extraction leaves the argument untouched.
  name = "unchanged";
  GET_FNAME("no quotes", name);
  EXPECT_EQ(name, "unchanged");
  EXPECT_TRUE(cap.has("GET_FNAME 01: Cannot extract filename from "));
  GET_FNAME("one 'quote", name);
  EXPECT_TRUE(cap.has("GET_FNAME 02: Cannot extract filename from "));
}

TEST(TextHelpers, Table) {
  EXPECT_EQ(LASTNB(""), 0);
  EXPECT_EQ(LASTNB("    "), 0);
  EXPECT_EQ(LASTNB("ab "), 2);
  EXPECT_EQ(INT2TEXT0(5, 42), t("00042"));
  // The width is a minimum: 123 keeps its three digits in a width of 2.
  EXPECT_EQ(INT2TEXT0(2, 123), t("123"));
  EXPECT_EQ(INT2TEXT(-7), t("-7"));
  EXPECT_EQ(BLANK72(), std::string(72, ' '));
  EXPECT_FALSE(NONBLANK72(""));
  EXPECT_TRUE(NONBLANK72("   x"));
  // Eight significant digits remain whatever the magnitude or sign, so the tolerances shrink with
  // the value.
  EXPECT_NEAR(ROUND_SIG(123.456789), 123.45679, 1e-12);
  EXPECT_NEAR(ROUND_SIG(-0.000123456789), -0.00012345679, 1e-18);
  EXPECT_DOUBLE_EQ(ROUND_SIG(1e-31), 1e-31);
}

}  // namespace
}  // namespace korva
