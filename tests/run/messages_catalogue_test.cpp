// The message catalogue: templates with their placeholders, printing on a run
// without link, sending on a linked run, and the data-error ending.
#include <gtest/gtest.h>

#include "link/primitives.hpp"
#include "messages_support.hpp"
#include "run/catalogue.hpp"

namespace korva {
namespace {

using testing::abort_status;

// Checks how a message is found by group and number, how its placeholders are filled, and whether
// it is printed, sent or ends the run. Without a link the expanded text goes to the console; on a
// linked run only certain codes, 1000 times the group plus the number, go out as typed fields and
// the console stays empty. Errors of group 2 may end the run on either path, so those calls are
// wrapped in abort_status. The console text builds up across calls, so the table-driven tests
// clear it before each case.
class Catalogue : public testing::MessagesTest {};

// Groups and numbers count from 1, and Lookup gives null outside them: group 1 has 4 messages, so
// 5 is refused. An unused number inside a group gives an empty text instead, so a caller has to
// tell the two apart.
TEST_F(Catalogue, IndexCountsEveryGroup) {
  MessageCatalogue index(MsgCatalogueTable);
  EXPECT_EQ(index.group_count(), 6);
  const int32 counts[] = {4, 72, 16, 9, 87, 7};
  for (int32 g = 1; g <= 6; ++g) EXPECT_EQ(index.message_count(g), counts[g - 1]) << g;
  EXPECT_STREQ(MsgCatalogueTable[0][0], "korva");
  EXPECT_STREQ(MsgCatalogueTable[2][0], "data_errs");
  EXPECT_EQ(index.Lookup(0, 1), nullptr);
  EXPECT_EQ(index.Lookup(7, 1), nullptr);
  EXPECT_EQ(index.Lookup(1, 0), nullptr);
  EXPECT_EQ(index.Lookup(1, 5), nullptr);
  EXPECT_EQ(index.Lookup(6, 8), nullptr);
  ASSERT_NE(index.Lookup(6, 7), nullptr);
  EXPECT_STREQ(index.Lookup(2, 6), "");   // an unused number has the empty text
  EXPECT_STREQ(index.Lookup(5, 79), "");
  EXPECT_STREQ(index.Lookup(3, 16), "*** Finish time is before start time\n    Please re-enter the finish time.\n");
}

// Printed templates with their placeholders expanded.
struct PrintCase {
  // The arguments fill the placeholders of the template found under group and number.
  int32 group, number;
  std::vector<CatArg> args;
  const char* printed;
};

// Text arguments of fixed length lose their trailing blanks, as the 72-character data line and the
// 34-character file name show. In 4/5 only "MAX" comes from the argument and "imum" belongs to the
// template. Reals without a format print in short form, 2.0 as "2".
TEST_F(Catalogue, PrintsTemplatesWithPlaceholdersExpanded) {
  const std::string line72 = "DATA LINE WITH TRAILING BLANKS" + std::string(42, ' ');
  const std::string name34 = "case.map" + std::string(26, ' ');
  const std::vector<PrintCase> cases = {
      {5, 83, {3, 7, 2026}, "\n         Start Date: 03-07-2026\n"},
      {5, 86, {1, 2, 3, 45}, "     Total CPU Time: 01:02:03.045\n\n"},
      {5, 20, {50}, "***  This run is  50% completed ***\n"},
      {5, 33, {0.5, "TITLE"}, "   0.500000TITLE\n"},
      {2, 4, {line72}, "*** The offending line in the data file is: ***\n--> DATA LINE WITH TRAILING BLANKS\n"},
      {3, 3, {name34}, "*** Input file 'case.map' cannot be read! ***\n    (File may not exist, or read access denied.)\n"},
      {4, 5, {"MAXIMUM", 2.5, 7}, "      The MAXimum PGB # so far = 2.5.\n      This was generated during run #7\n\n\n"},
      {5, 42, {1, 2, 3}, "*** Chatter detected in current from node 1 to node 2 in SS 3! ***\n"},
      {1, 1, {}, "----------------------------------------------------\n"},
      {6, 4, {1.5}, "    and starting at F = 1.5 hertz.\n"},
      {6, 5, {2.0}, "*** Each harmonic has an amplitude of 2 ***\n"},
      {6, 6, {3, 0.5, 0.25}, "    3 periods of 0.5 secs start at TIME = 0.25\n"},
      {6, 7, {}, "*** You have a mistake in the SGEN11 arguments! ***\n    SGEN11 is therefore inoperative for this case ***\n"},
  };
  for (const PrintCase& c : cases) {
    console.clear();
    catalogue_message_args(c.group, c.number, c.args);
    EXPECT_EQ(output(), c.printed) << c.group << "/" << c.number;
  }
}

// Placeholder rules on templates given with number 0 (group 1: neither a data
// error nor sent).
struct TemplateCase {
  const char* templ;
  std::vector<CatArg> args;
  const char* printed;
};

TEST_F(Catalogue, PrintfFormatsOfTheTable) {
  catalogue_message(5, 31, {1.0, -0.25});
  // Each value takes ten characters, left-aligned, with its sign and three significant digits;
  // trailing zeros stay, so 1.0 gives "+1.00" and five blanks.
  EXPECT_EQ(output(), "\n" + std::string(11, ' ') + "+1.00     " + std::string(39, ' ') + "-0.250    \n");
}

// A digit before the letter picks the argument, so "[2I] then [1I]" with 5 and 6 prints "6 then
// 5". An unknown letter still uses up an argument, while "[[" uses none. [I2] keeps 16 bits: 70000
// - 65536 = 4464. [S5] cuts to five characters, then drops trailing blanks. A format that doesn't
// suit its type is ignored as a whole, so "[I%5d%n]" prints a plain "5".
TEST_F(Catalogue, PlaceholderRules) {
  const std::vector<TemplateCase> cases = {
      {"[2I] then [1I]", {5, 6}, "6 then 5"},
      {"only [3I]!", {5}, "only <Invalid arg for 'I'>!"},
      {"[[x] [I]", {9}, "[x] 9"},
      {"[X] [I]", {1, 2}, "<Format code not support 'X'> 2"},
      {"a[]b", {1}, "a<Format code not support ''>b"},
      {"[I]-[I]", {4}, "4-<Invalid arg for 'I'>"},
      {"[I2]", {70000}, "4464"},
      {"[I2]", {int16{-3}}, "-3"},
      {"[R4%.9f]", {0.1}, "0.100000001"},
      {"[R%.3f]", {f32{0.5f}}, "0.500"},
      {"[S3]|", {std::string_view("AB\0CD", 5)}, "AB|"},
      {"[S5]|", {"AB   XYZ"}, "AB|"},
      {"[S]|", {"free text  "}, "free text  |"},
      {"[I] cut [I", {1, 2}, "1 cut 2"},
      {"[I%s] [R%d] [S%d]", {5, 2.5, "t"}, "5 2.5 t"},
      {"[I%5d%n]", {5}, "5"},
      {"[R]", {1}, "<Invalid arg for 'R'>"},
      {"[I%+05d]", {42}, "+0042"},
  };
  for (const TemplateCase& c : cases) {
    console.clear();
    // With number 0 the first argument is the template itself, and the real arguments follow it.
    std::vector<CatArg> all{CatArg(c.templ)};
    all.insert(all.end(), c.args.begin(), c.args.end());
    catalogue_message_args(1, 0, all);
    EXPECT_EQ(output(), c.printed) << c.templ;
  }
}

// Data errors 2/0 and 2/10 on end the run with status 2000 + number.
struct DataErrorCase {
  // The expected status is 2000 plus the number, or -1 where the call returns and the run goes on.
  int32 number;
  std::vector<CatArg> args;
  const char* printed;
  int status;
};

// Numbers 1 and 5 only print. From 10 on the general line comes first, then the message's own
// text; 32 also gets the "Invalid data line" heading and the three hints.
TEST_F(Catalogue, DataErrorsEndTheRun) {
  const std::string e1 = "*** Error in reading of data file! ***\n";
  const std::string e2 = "*** Invalid data line ***\n";
  const std::string e3 =
      "    (Did you remember the terminating '/' at the end of all data lines?)\n"
      "    (Did you place a 'C' or 'c' at the beginning of comment cards?)\n"
      "    (Did you place an 'O' where a '0' should have been?)\n";
  const std::vector<DataErrorCase> cases = {
      {0, {"RUN ABORTED"}, "*** Error in reading of data file! ***\nRUN ABORTED", 2000},
      {32, {4}, "", 2032},
      {11, {300, 2}, "", 2011},
      {80, {}, "", 2080},  // no template: only the general line
      {40, {}, "", 2040},
      {5, {}, "\n*** Problem in reading offending data line from input file! ***\n\n", -1},
      {1, {}, "*** Error in reading of data file! ***\n", -1},
  };
  for (const DataErrorCase& c : cases) {
    console.clear();
    const int status = abort_status([&] { catalogue_message_args(2, c.number, c.args); });
    EXPECT_EQ(status, c.status) << c.number;
    std::string expected = c.printed;
    // These four cases leave their printed field empty and get the expected text here, put
    // together from the shared pieces.
    if (c.number == 32) expected = e1 + e2 + "    Check mutual data in subsystem #4.\n" + e3;
    if (c.number == 11) expected = e1 + "*** You have over 300 nodes in subsystem 2! ***\n";
    if (c.number == 80) expected = e1;
    if (c.number == 40) expected = e1 + "*** Maximum of 200 sequential comment lines are allowed ****\n";
    EXPECT_EQ(output(), expected) << c.number;
  }
}

// The calls stand outside abort_status, so none may end the run, not even the two in group 2.
TEST_F(Catalogue, NumbersOutsideTheTablePrintNothing) {
  catalogue_message(7, 1, {1});
  catalogue_message(1, 9, {1});
  catalogue_message(2, -1, {});
  catalogue_message(2, 6, {});  // an unused number of the table
  EXPECT_EQ(output(), "");
}

TEST_F(Catalogue, LinkedSendsOnlyTheListedCodes) {
  link_up();
  catalogue_message(5, 83, {3, 7, 2026});
  // The fields are a leading 5, the group, the number and then the arguments.
  EXPECT_EQ(received({"iiiiii"}), (std::vector<std::string>{"i:5", "i:5", "i:83", "i:3", "i:7", "i:2026", "send"}));

  catalogue_message(3, 3, {"case.map"});
  catalogue_message(5, 20, {50});
  catalogue_message(1, 1, {});
  // Codes 3003, 5020 and 1001 are not on the list, so they vanish on a linked run: not sent, and
  // not printed either, as the last check shows.
  EXPECT_TRUE(received({}).empty());

  catalogue_message(1, 2, {5.0});
  catalogue_message(5, 43, {1, 2, 3, 4});
  catalogue_message(5, 82, {2, "out.inf   "});
  // Real and text arguments keep their type on the link, and "out.inf" arrives without its
  // trailing blanks.
  EXPECT_EQ(received({"iiir", "iiiiiii", "iiiis"}), (std::vector<std::string>{"i:5", "i:1", "i:2", "r:5", "send",                   //
                                                   "i:5", "i:5", "i:43", "i:1", "i:2", "i:3", "i:4", "send",  //
                                                   "i:5", "i:5", "i:82", "i:2", "s:out.inf", "send"}));
  EXPECT_EQ(output(), "");
}

// The run still ends with its status, 2033 for number 33; only the text is dropped.
TEST_F(Catalogue, LinkedDataErrorIsNeitherSentNorPrinted) {
  link_up();
  EXPECT_EQ(abort_status([] { catalogue_message(2, 0, {"RUN ABORTED"}); }), 2000);
  EXPECT_EQ(abort_status([] { catalogue_message(2, 33, {}); }), 2033);
  EXPECT_TRUE(received({}).empty());
  EXPECT_EQ(output(), "");
}

// Sending ignores the digit that picks an argument: "[2I] [1I]" with 5 and 6 goes out as 5, 6,
// though printing would swap them.
TEST_F(Catalogue, SendingKeepsArgumentOrderAndTypes) {
  link_up();
  // Each call appends to the message being built; the test sends it.
  catalogue_send_args("[2I] [1I]", 2, {CatArg(5), CatArg(6)});
  link_send_message(0);
  // Five arguments give four fields, because the unknown [X] uses up its argument and adds
  // nothing. The sizes cut as in printing: 70000 becomes 4464 and "ABCDEF" becomes "ABC", while a
  // plain [S] keeps its blanks.
  catalogue_send_args("[I2][R4][S3][X][S]", 5,
                      {CatArg(70000), CatArg(0.5), CatArg("ABCDEF"), CatArg(1), CatArg("free  ")});
  link_send_message(0);
  // A missing argument still sends a field of its type.
  catalogue_send_args("[I][R][S]", 0, {});
  // Zero and empty fields stand in for the absent arguments, so the message keeps the layout its
  // template promises.
  link_send_message(0);
  EXPECT_EQ(received({"ii", "irss", "irs"}), (std::vector<std::string>{"i:5", "i:6", "send",                 //
                                                                      "i:4464", "r:0.5", "s:ABC", "s:free  ", "send",  //
                                                                      "i:0", "r:0", "s:", "send"}));
}

TEST_F(Catalogue, TemplateOfNumberZeroIsSentWithTheMessage) {
  link_up();
  catalogue_send(5, 0, "tmpl [I]", 1, {CatArg(3)});  // code 5000 is not sent
  EXPECT_TRUE(received({}).empty());
  EXPECT_TRUE(catalogue_code_is_sent(1002));
  // The two lists test the edges of the sent ranges: 5040 and 5043 are in while 5039 and 5044 are
  // out, 5070 stands alone, and 5080 and 5087 are in while 5079 and 5088 are out.
  for (int32 code : {5040, 5043, 5070, 5080, 5087}) EXPECT_TRUE(catalogue_code_is_sent(code)) << code;
  for (int32 code : {1001, 2000, 3003, 5039, 5044, 5069, 5071, 5079, 5088}) EXPECT_FALSE(catalogue_code_is_sent(code)) << code;
}

}  // namespace
}  // namespace korva
