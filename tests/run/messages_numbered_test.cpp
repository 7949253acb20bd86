// Numbered messages: every message against a golden file, the selection of
// neighbours, field overflow and rounding, non-finite reals, the endings, and
// RETRY_PROMPT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "messages_support.hpp"
#include "run/numbered_messages.hpp"
#include "storage/dimensions.hpp"

namespace korva {
namespace {

using testing::abort_status;
using testing::join_lines;


// Seventy-two characters with no repeats, so a text field in an expected line shows which
// characters were taken and where the cut fell.
const std::string kText = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()";
// Every available size ND(n) is 100 n for the dimension reports.
class NumberedMessages : public testing::MessagesTest {
 protected:
  // The base SetUp resets the run and message blocks and starts the console capture, but it leaves
  // g_dims alone. That block is therefore saved here before it is overwritten. The loop starts at
  // 1 because ND is addressed by its printed number: ND(1) is 100 and ND(10) is 1000.
  void SetUp() override {
    MessagesTest::SetUp();
    saved_dims_ = g_dims;
    for (int32 n = 1; n <= Dimensions::kEntries; ++n) g_dims.ND[static_cast<std::size_t>(n)] = 100 * n;
  }
  // g_dims is a global, so the made-up sizes would otherwise carry over into later tests of the
  // same program.
  void TearDown() override {
    g_dims = saved_dims_;
    MessagesTest::TearDown();
  }

 private:
  Dimensions saved_dims_;
};

// The words become part of the golden file's header lines, so changing one means writing the
// golden file again.
const char* ending_name(NumberedEnding e) {
  switch (e) {
    case NumberedEnding::None: return "none";
    case NumberedEnding::Continuing: return "continuing";
    case NumberedEnding::Terminating: return "terminating";
  }
  return "?";
}

// Renders the numbers that have an entry of their own. The gaps, such as 41 to 100 or the single
// number 250, are left to the neighbour test below. A new message has to be added to these ranges
// to reach the golden file.
std::string render_all() {
  std::ostringstream out;
  std::vector<int32> numbers;
  for (int32 n = 1; n <= 40; ++n) numbers.push_back(n);
  for (int32 n = 101; n <= 110; ++n) numbers.push_back(n);
  for (int32 n = 201; n <= 249; ++n) numbers.push_back(n);
  for (int32 n = 251; n <= 276; ++n) numbers.push_back(n);
  for (int32 n = 301; n <= 321; ++n) numbers.push_back(n);
  for (int32 n = 401; n <= 470; ++n) numbers.push_back(n);
  for (int32 n : numbers) {
    const NumberedMessage m = numbered_message_lines(n, 7, 23, 456, 12.5, -0.4, kText);
    // Putting the ending in the header makes the golden file check how a message ends as well as
    // its text.
    out << "=== " << n << " " << ending_name(m.ending) << "\n";
    for (const std::string& l : m.lines) out << l << "|\n";
  }
  return out.str();
}

// Every message with I1 = 7, I2 = 23, I3 = 456, R1 = 12.5, R2 = -0.4, a
// 72-character TEXT and ND(n) = 100 n; each line ends with "|" so that its
// trailing blanks show.
TEST_F(NumberedMessages, EveryMessageMatchesTheGoldenFile) {
  const std::string path = std::string(KORVA_TEST_CASES_DIR) + "/messages/numbered_messages.golden";
  const std::string got = render_all();
  // Setting the variable to any value, even an empty one, rewrites the golden file from the
  // present output. The comparison below then reads what was just written and cannot find a
  // difference, so the changed file has to be read by hand. The temporary stream is closed at the
  // end of its statement, before the file is opened again for reading.
  if (std::getenv("KORVA_WRITE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << got;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream want;
  want << in.rdbuf();
  std::istringstream a(got), b(want.str());
  std::string la, lb;
  int line = 0;
  // Both streams advance in each pass, and the one that runs out first is shown as "<end>". A
  // missing or surplus line is thus reported with its line number, and the assertion stops at the
  // first difference.
  while (true) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    ++line;
    if (!ga && !gb) break;
    ASSERT_EQ(ga ? la : "<end>", gb ? lb : "<end>") << "line " << line;
  }
}

// Takes the lines alone and drops the ending. Arguments left out are zero, so a test names just
// the values its message shows.
std::vector<std::string> lines_of(int32 n, int32 i1 = 0, int32 i2 = 0, int32 i3 = 0, f64 r1 = 0.0, f64 r2 = 0.0,
                                  std::string_view text = kText) {
  return numbered_message_lines(n, i1, i2, i3, r1, r2, text).lines;
}

TEST_F(NumberedMessages, NumbersWithoutEntryAreWrittenAsANeighbour) {
  // The neighbour is not simply the nearest entry: 277 and 280 go up to 301, while 281 and 300 go
  // back to 251. Numbers below 1 and those from 41 to 100 take message 1, and those past 470 take
  // 451.
  const struct {
    int32 n, as;
  } cases[] = {{0, 1}, {-5, 1}, {77, 1}, {41, 1}, {100, 1}, {111, 101}, {200, 101}, {250, 201}, {277, 301},
               {280, 301}, {322, 301}, {400, 301}, {281, 251}, {300, 251}, {471, 451}, {500, 451}, {99999, 451}};
  for (const auto& c : cases) {
    const NumberedMessage a = numbered_message_lines(c.n, 1, 2, 3, 4.0, 5.0, kText);
    const NumberedMessage b = numbered_message_lines(c.as, 1, 2, 3, 4.0, 5.0, kText);
    EXPECT_EQ(a.lines, b.lines) << c.n;
    EXPECT_EQ(a.ending, b.ending) << c.n;
  }
}

TEST_F(NumberedMessages, DataErrorOfUnknownNumberTerminates) {
  for (int32 n : {0, 77}) {
    // The capture keeps adding to the same string, so the second number would otherwise be
    // compared with the output of both.
    console.clear();
    EXPECT_EQ(abort_status([&] { OUTMSG(n, 0, 0, 0, 0.0, 0.0, kText); }), 2000) << n;
    const std::string frame = " " + std::string(57, '=');
    EXPECT_EQ(output(), join_lines({"", " **** ERROR IN READING OF DATA FILE!  ****", "",
                                    " **** MAXIMUM OF 200 SEQUENTIAL COMMENT LINES ARE ALLOWED :( ****", "",
                                    " **** THE OFFENDING LINE IN THE DATA FILE IS: ****", kText, "", "", "",
                                    " **** EXECUTION TERMINATING  ****", "", frame,
                                    " ERROR: Abnormal termination of KORVA by OUTMSG      ", frame, "  "}))
        << n;
  }
}

TEST_F(NumberedMessages, ContinuingMessagesReturn) {
  // A result of -1 means that OUTMSG returned instead of throwing RunAbort. The console is not
  // cleared between the two calls, so the single comparison below also checks their order.
  EXPECT_EQ(abort_status([] { OUTMSG(40, 0, 0, 0, 0.0, 0.0, ""); }), -1);
  EXPECT_EQ(abort_status([] { OUTMSG(110, 0, 0, 0, 0.0, 0.0, ""); }), -1);
  EXPECT_EQ(output(), join_lines({"", " **** ERROR IN READING OF DATA FILE!  ****", "", " **** EXECUTION CONTINUING ****",
                                  "",  // 40
                                  "", " **** EXECUTION CONTINUING ****", ""}));  // 110
}

TEST_F(NumberedMessages, Message451ForLargeNumbers) {
  EXPECT_EQ(lines_of(500, 1, 22, 333),
            (std::vector<std::string>{" CHECK FOR AN ERROR IN VZNO   SURGE ARRESTER IN SUBSYSTEM   1",
                                      " POSITIONED BETWEEN NODES : 22 AND 333", "", " **** EXECUTION TERMINATING  ****",
                                      ""}));
}

TEST_F(NumberedMessages, FieldsThatOverflowShowAsterisks) {
  // The field has three columns and the sign takes one of them: -99 just fits, while -100 and 1234
  // need four and become asterisks.
  EXPECT_EQ(lines_of(26, 1234)[3], " **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM ***! ****");
  EXPECT_EQ(lines_of(26, -99)[3], " **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM -99! ****");
  // Message 408 uses its three integers for the nodes and takes the subsystem number from R1. A
  // real far beyond the integer range must end as asterisks too.
  EXPECT_EQ(lines_of(26, -100)[3], " **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM ***! ****");
  EXPECT_EQ(lines_of(408, 1, 2, 3, 1e30)[3],
            " * ERROR IN ESYS65 CONNECTED TO NODES   1 ,  2 AND   3 IN SUBSYSTEM *** *");
}

TEST_F(NumberedMessages, ElapsedMillisecondsAreRounded) {
  // I1, I2 and I3 are hours, minutes and seconds, and R1 is the milliseconds. A half is rounded
  // away from zero, so 12.5 gives 013, where rounding to even would give 012.
  EXPECT_EQ(lines_of(241, 1, 2, 3, 12.5)[0], "       Elapsed Time: 01:02:03.013");
  // -0.4 rounds to zero and must not leave a minus sign in the field.
  EXPECT_EQ(lines_of(241, 1, 2, 3, -0.4)[0], "       Elapsed Time: 01:02:03.000");
  EXPECT_EQ(lines_of(241, 0, 0, 59, 999.4)[0], "       Elapsed Time: 00:00:59.999");
  EXPECT_EQ(lines_of(241, 1, 2, 3, 12.5).size(), 3u);
}

TEST_F(NumberedMessages, TextFieldsTakeTheirFirstCharacters) {
  const std::vector<std::string> l = lines_of(207, 4, 0, 0, 2.5, 0.0, "MAX");
  EXPECT_EQ(l[0], "      THE MAXIMUM PGB # SO FAR =  2.5000000    .");
  EXPECT_EQ(l[1], "      THIS WAS GENERATED DURING RUN #    4");
  // A text shorter than its field is filled with blanks, which is why a gap follows in.map.
  EXPECT_EQ(lines_of(103, 0, 0, 0, 0, 0, "in.map")[1], " **** INPUT FILE in.map     DOES NOT EXIST! ****");
}

TEST_F(NumberedMessages, SignificantDigitFields) {
  // G14.8: fixed point in 10 columns and 4 blanks inside 0.1 to 1e8, else
  // exponent form.
  EXPECT_EQ(lines_of(205, 1, 0, 0, 12.5)[0], "      VAR(   1) IS =  12.500000    ");
  // Zero lies below 0.1 but is still written in fixed point, with seven decimals.
  EXPECT_EQ(lines_of(205, 1, 0, 0, 0.0)[0], "      VAR(   1) IS =  0.0000000    ");
  // Eight decimals and the point use nine of the ten columns. The last one goes to the minus sign,
  // so the zero before the point is dropped.
  EXPECT_EQ(lines_of(205, 1, 0, 0, -0.125)[0], "      VAR(   1) IS = -.12500000    ");
  // The mantissa lies between 0.1 and 1, so 1e-5 is written as 0.1 with exponent -04.
  EXPECT_EQ(lines_of(205, 1, 0, 0, 1e-5)[0], "      VAR(   1) IS = 0.10000000E-04");
  EXPECT_EQ(lines_of(205, 1, 0, 0, -1e9)[0], "      VAR(   1) IS = -.10000000E+10");
}

TEST_F(NumberedMessages, NonFiniteRealsAreShownAsSuch) {
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const f64 inf = std::numeric_limits<f64>::infinity();
  // NaN is set against the right edge of the 14 columns, after eleven blanks.
  EXPECT_EQ(lines_of(205, 1, 0, 0, nan)[0], "      VAR(   1) IS = " + std::string(11, ' ') + "NaN");
  EXPECT_EQ(lines_of(218, 0, 0, 0, -inf, 0.0, "T")[0], "       -InfT" + std::string(52, ' '));
  // Converting an infinity to an integer is undefined in C++, so this value has to be recognised
  // before the milliseconds are rounded. "Inf" then fills the three columns.
  EXPECT_EQ(lines_of(241, 1, 2, 3, inf)[0], "       Elapsed Time: 01:02:03.Inf");
  EXPECT_EQ(lines_of(263, 0, 0, 0, nan, inf)[0], " FWAV22 MEASURING    NaNKV BUS DETECTS  Inf PU UNBALANCE");
}

TEST_F(NumberedMessages, DimensionReportWithoutDataErrorHeader) {
  const std::vector<std::string> l = lines_of(464);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "");
  // The dimension text comes straight after the blank line, where messages 1 and 40 have the line
  // about reading the data file.
  EXPECT_EQ(l[1], " **** DIMENSIONING EXCEEDED! ****");
  EXPECT_EQ(l[5], " **** KORVA IS CURRENTLY DIMENSIONED AS FOLLOWS: ****");
  EXPECT_EQ(l[10], "    ND1      100    # of Nodes Per Subsystem                ");
  EXPECT_EQ(l[18], "    ND10    1000    # of Stor Locations (STOR)              ");
  // Counted from the end, so these two checks do not depend on the length of the dimension table.
  EXPECT_EQ(l[l.size() - 2], " **** EXECUTION TERMINATING  ****");
  EXPECT_EQ(l[l.size() - 6], kText);
}

// Two of the three messages add to the retry count, and all three must return, since a RunAbort
// thrown here would fail the test.
TEST_F(NumberedMessages, SnapshotAnswersCountAsRetries) {
  OUTMSG(106, 0, 0, 0, 0.0, 0.0, "snap.snp");
  OUTMSG(107, 0, 0, 0, 0.0, 0.0, "snap.snp");
  OUTMSG(108, 0, 0, 0, 0.0, 0.0, "snap.snp");
  EXPECT_EQ(g_run.RetryCount, 2);
}

// The count lives in g_run and survives from call to call. SetUp resets it, so the loop sees 1, 2
// and 3, and the next call is the fourth answer.
TEST_F(NumberedMessages, RetryPromptEndsTheDialogueAtTheFourthAnswer) {
  const std::string retry = join_lines({"", " **** NON-VALID RESPONSE ****", "", " **** PLEASE TRY AGAIN ****"});
  for (int i = 1; i <= 3; ++i) {
    console.clear();
    EXPECT_EQ(abort_status([] { RETRY_PROMPT(); }), -1);
    EXPECT_EQ(output(), retry) << i;
    EXPECT_EQ(g_run.RetryCount, i);
  }
  console.clear();
  EXPECT_EQ(abort_status([] { RETRY_PROMPT(); }), 2000);
  const std::string out = output();
  // Searching backwards from position 0 can match only at the start, so this checks how the output
  // begins and leaves room for the termination frame after it.
  EXPECT_EQ(out.rfind(join_lines({"", " **** NON-VALID RESPONSE ****", "",
                                  " **** SORRY, MAXIMUM OF FOUR ATTEMPTS ALLOWED ****", "", "",
                                  " **** EXECUTION TERMINATING  ****", ""}),
                      0),
            0u);
  // The frame names OUTMSG although the test called RETRY_PROMPT.
  EXPECT_NE(out.find("by OUTMSG      \n"), std::string::npos);
}

// Unlike COMP_MESSAGE, which sends to the link on a linked run, OUTMSG keeps to the console. The
// empty layout list makes received() report any frame that did arrive.
TEST_F(NumberedMessages, LinkedRunsWriteTheConsoleToo) {
  link_up();
  OUTMSG(202, 3, 0, 0, 0.0, 0.0, "");
  EXPECT_EQ(output(), join_lines({"", " **** MULTIPLE RUN #    3 STARTING ****", ""}));
  EXPECT_TRUE(received({}).empty());
}

}  // namespace
}  // namespace korva
