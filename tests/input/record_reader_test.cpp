// Classification of records by the record reader and the data-file stack.
#include <gtest/gtest.h>

#include <vector>

#include "input/data_files.hpp"
#include "input_test_util.hpp"
#include "run/record_reader.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

// Writes small data files to a scratch directory, opens them, and runs RDCMNT, GOTOSECTION,
// OPENFILE1 and CLOSEFILE on them. The results are read from the shared g_datafile state: the
// current key, the unit, the file name and whether a data record was left unread. Because that
// state is global, the fixture resets it before and after each test, and the table-driven tests
// reset it again between rows. Calls that end the run are wrapped in aborts, and their messages
// are looked up in a console capture.
class RecordReader : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_reading_state(); }
  void TearDown() override { testing::reset_reading_state(); }
  // The key field is padded with blanks, so it is trimmed before it is compared with a short
  // literal.
  std::string key() const { return std::string(textio::rtrim(g_datafile.DataSectionKey)); }
  // Reads the data record the reader left unread.
  std::string next_raw() {
    // This read consumes the record. The next RDCMNT therefore goes on to whatever follows it,
    // which the tests use to step past data.
    std::string rec;
    EXPECT_EQ(textio::read_record(g_datafile.DataUnit, rec), textio::IoResult::Ok);
    return rec;
  }
};

// One record after a known key: what RDCMNT makes of it.
TEST_F(RecordReader, ClassificationTable) {
  struct Case {
    const char* record;
    const char* key;   // DataSectionKey after the call ("START:" = unchanged: a data record)
    bool data;         // left unread for the caller
  } cases[] = {
      {"ENDCASE", "ENDCASE:", false},
      {"ENDCASE:", "ENDCASE:", false},
      {"#'ENDCASE'", "ENDCASE:", false},
      {"\"ENDCASE\" trailing", "ENDCASE:", false},
      {"ENDFILE", "ENDFILE:", false},
      {"ENDFILE:", "ENDFILE:", false},
      {"ENDFILEXYZ", "ENDFILE:", false},
      {"ENDPAGEX", "START:", true},  // no keyword and no colon: a data record
      {"INCLUDE: other.dta", "INCLUDE:", false},  // a key, opens nothing
      {"MAP: page.dta", "MAP:", false},
      {"CX:", "CX:", false},  // a key although column 1 holds C
      {"!x:y", "!x:y", false},  // a first word with a colon is a key
      {"{", "{", false},
      {"}end", "}end", false},
      {"  C 1 2", "START:", true},  // C in column 3 is data
      {"####", "START:", false},  // '#' and blanks only: its first word is blank, a comment
      {"12 13 R 5.0", "START:", true},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("classify");
    // The second record repeats the seeded key. A row skipped as a comment, such as the four
    // hashes, therefore runs on to START: and ends with that key and nothing left unread.
    dir.write("f.dta", std::string(c.record) + "\nSTART:\n");
    testing::open_data_file("f.dta");
    set_key(g_datafile.DataSectionKey, "START:");
    RDCMNT();
    EXPECT_EQ(key(), c.key) << "record: " << c.record;
    // For a data row the key alone would not prove much, so the record is read again to show that
    // it was stepped back whole.
    if (c.data) {
      EXPECT_EQ(next_raw(), c.record) << "record: " << c.record;
    }
    testing::reset_reading_state();
  }
}

TEST_F(RecordReader, FullRecordOfHashesIsData) {
  ScratchDir dir("hashes");
  // Seventy-two hashes fill the whole width used for classification and leave no blank, so the
  // record counts as data. The four hashes in the table above are followed by blanks and count as
  // a comment.
  const std::string rec(72, '#');
  dir.write("f.dta", rec + "\n");
  testing::open_data_file("f.dta");
  set_key(g_datafile.DataSectionKey, "SEC:");
  RDCMNT();
  EXPECT_EQ(key(), "SEC:");
  EXPECT_EQ(next_raw(), rec);
}

TEST_F(RecordReader, CommentsAreSkippedAndDataIsSteppedBack) {
  ScratchDir dir("comments");
  dir.write("f.dta",
            "C a comment with no colon\n"
            "c lower case\n"
            "! bang\n"
            "/ slash\n"
            "\n"
            "      \n"
            " 1 2 3\n"
            "KEY:\n");
  testing::open_data_file("f.dta");
  set_key(g_datafile.DataSectionKey, "SEC:");
  // One call passes all six comment and blank records and stops at the first data record.
  RDCMNT();
  EXPECT_EQ(key(), "SEC:");
  RDCMNT();  // the same data record stays unread
  EXPECT_EQ(key(), "SEC:");
  EXPECT_EQ(next_raw(), " 1 2 3");
  // DataLineText keeps the record in its 72-column form, while next_raw returned it as it stands
  // in the file.
  EXPECT_EQ(g_datafile.DataLineText, text72(" 1 2 3"));
  RDCMNT();
  EXPECT_EQ(key(), "KEY:");
}

TEST_F(RecordReader, LongRecordClassifiedByFirst72ButReadWhole) {
  ScratchDir dir("long");
  // Four characters and 70 blanks put TAIL: in columns 75 to 79. The first 72 columns show only
  // numbers, so the record is data, yet all 79 characters come back from next_raw.
  const std::string rec = " 1 2" + std::string(70, ' ') + "TAIL:";  // the colon lies past column 72
  dir.write("f.dta", rec + "\n");
  testing::open_data_file("f.dta");
  set_key(g_datafile.DataSectionKey, "SEC:");
  RDCMNT();
  EXPECT_EQ(key(), "SEC:");
  EXPECT_EQ(next_raw(), rec);
}

TEST_F(RecordReader, IncludeNestsAndEndPageReturns) {
  ScratchDir dir("include");
  dir.write("outer.dta", "SEC:\nINCLUDE 'inner one.dta'\n 7\nLAST:\n");
  dir.write("inner one.dta", "INNER:\nINCLUDE deeper.dta\nENDPAGE\n");
  dir.write("deeper.dta", "ENDPAGE:\n");
  testing::open_data_file("outer.dta");
  RDCMNT();
  EXPECT_EQ(key(), "SEC:");
  // RDCMNT returns once it has opened the included file, so the first key of that file takes one
  // more call.
  RDCMNT();
  EXPECT_EQ(key(), "INCLUDE:");
  // The unit follows the nesting depth: 50 for outer.dta, 51 here and 52 for deeper.dta.
  EXPECT_EQ(g_datafile.DataUnit, 51);
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataFileName)), "inner one.dta");
  RDCMNT();
  EXPECT_EQ(key(), "INNER:");
  RDCMNT();
  EXPECT_EQ(key(), "INCLUDE:");
  EXPECT_EQ(g_datafile.DataUnit, 52);
  // deeper's ENDPAGE, then inner's ENDPAGE close both; the data record of
  // the outer file is left with the key "ENDPAGE:".
  RDCMNT();
  EXPECT_EQ(g_datafile.DataUnit, 50);
  EXPECT_EQ(key(), "ENDPAGE:");
  EXPECT_EQ(next_raw(), " 7");
  RDCMNT();
  EXPECT_EQ(key(), "LAST:");
}

TEST_F(RecordReader, IncludeSkippedWhileSeekingNextKey) {
  ScratchDir dir("nextkey");
  // missing.dta is not written, so opening it would end the run. With NEXTKEY: as the current key,
  // RDCMNT passes over the INCLUDE record and stops at KEY: in the same file.
  dir.write("f.dta", "INCLUDE missing.dta\nKEY:\n");
  testing::open_data_file("f.dta");
  set_key(g_datafile.DataSectionKey, "NEXTKEY:");
  RDCMNT();
  EXPECT_EQ(key(), "KEY:");
  EXPECT_EQ(g_datafile.DataUnit, 50);
}

TEST_F(RecordReader, SelfIncludeEndsWithMessage) {
  ScratchDir dir("selfinc");
  dir.write("loop.dta", "INCLUDE loop.dta\n");
  testing::open_data_file("loop.dta");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] {
    // Each call opens loop.dta one level deeper until OPENFILE ends the run. The bound of 1000
    // makes the test fail instead of looping forever if no limit is met.
    for (int i = 0; i < 1000; ++i) RDCMNT();
  }));
  EXPECT_TRUE(cap.has("Too many nested data files"));
  EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by OPENFILE"));
}

// Files whose first read ends the run, and what the console then says.
TEST_F(RecordReader, ReadsThatEndTheRun) {
  struct Case {
    const char* text;
    std::vector<const char*> lines;
    bool closed;  // no data file left open
  } cases[] = {
      {"INCLUDE\n", {"INCLUDE line without a file name"}, false},
      {"INCLUDE nothere.dta\n", {"KORVA: Error while opening file for read: nothere.dta"}, false},
      {"C only a comment\n",
       {"End_Of_File while reading data file", "f.dta", "Following is the last read data line:",
        "ERROR: Abnormal termination of KORVA by RDCMNT"},
       false},
      // ENDPAGE closes the only file.
      {"ENDPAGE\n", {"End_Of_File while reading data file"}, true},
  };
  ScratchDir dir("ends");
  for (const Case& c : cases) {
    // The row before ended its run in the middle of a read and may have left its file open.
    testing::reset_reading_state();
    dir.write("f.dta", c.text);
    testing::open_data_file("f.dta");
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([] { RDCMNT(); })) << c.text;
    // Rows marked false make no statement about DataUnit; it is checked just where ENDPAGE has
    // closed the file.
    if (c.closed) {
      EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
    }
    for (const char* line : c.lines) EXPECT_TRUE(cap.has(line)) << c.text << cap.text();
  }
}

TEST_F(RecordReader, EchoDataEchoesEveryRecord) {
  ScratchDir dir("echo");
  dir.write("f.dta", "! a comment\nKEY:\n");
  testing::open_data_file("f.dta");
  g_params.ECHO_DATA = true;
  ConsoleCapture cap;
  RDCMNT();
  // The echo puts one blank before the record and covers the skipped comment as well as the key
  // that ended the call.
  EXPECT_TRUE(cap.has(" ! a comment"));
  EXPECT_TRUE(cap.has(" KEY:"));
}

TEST_F(RecordReader, GotoSectionFindsSectionInAnyOrder) {
  ScratchDir dir("goto");
  dir.write("Main.dta",
            "DATADSO:\n 1 2\nINCLUDE skipped.dta\n 3\nDATADSD:\n! comment\n 42\nENDPAGE\n");
  testing::open_data_file("Main.dta");
  // DataSectionKey is both input and output here: it names the section to look for and holds the
  // key that was found. skipped.dta is not written, so the search has to pass the INCLUDE record
  // without opening it.
  set_key(g_datafile.DataSectionKey, "DATADSD:");
  GOTOSECTION();
  EXPECT_EQ(key(), "DATADSD:");
  RDCMNT();
  EXPECT_EQ(next_raw(), " 42");
  CLOSEFILE();
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
}

TEST_F(RecordReader, GotoSectionSkipsDataLinesBeforeTheFirstKey) {
  ScratchDir dir("gotolead");
  // Two data records stand before any key, and the search has to pass them just as it passes the
  // data of other sections.
  dir.write("Main.dta", " 1 2 3\n 4\nDATADSD:\n 42\nENDPAGE\n");
  testing::open_data_file("Main.dta");
  set_key(g_datafile.DataSectionKey, "DATADSD:");
  GOTOSECTION();
  EXPECT_EQ(key(), "DATADSD:");
  EXPECT_EQ(g_datafile.DataUnit, 50);
  RDCMNT();
  EXPECT_EQ(next_raw(), " 42");
}

TEST_F(RecordReader, TellsWhetherItLeftADataLine) {
  ScratchDir dir("pending");
  dir.write("f.dta", "! comment\n 1 2\nKEY:\nNEXT:\nC comment\n 3\n");
  testing::open_data_file("f.dta");
  RDCMNT();
  EXPECT_TRUE(g_datafile.DataLinePending);
  EXPECT_EQ(next_raw(), " 1 2");
  RDCMNT();
  EXPECT_FALSE(g_datafile.DataLinePending);
  EXPECT_EQ(key(), "KEY:");
  RDCMNT();  // a key line right after a key line
  EXPECT_FALSE(g_datafile.DataLinePending);
  EXPECT_EQ(key(), "NEXT:");
  // The key is NEXT: after this call and after the one before, first for the key record itself and
  // now for the data record below it. DataLinePending is what tells the two apart.
  RDCMNT();
  EXPECT_TRUE(g_datafile.DataLinePending);
  EXPECT_EQ(key(), "NEXT:");
}

TEST_F(RecordReader, GotoSectionMissingSectionStopsAtItsOwnFile) {
  ScratchDir dir("gotomiss");
  dir.write("Top.dta", "DATADSD:\nINCLUDE Sub.dta\n 5\nDATADSO:\nENDPAGE\n");
  dir.write("Sub.dta", "DATADSD:\n 1\nENDPAGE\n");
  testing::open_data_file("Top.dta");
  testing::open_data_file("Sub.dta");
  set_key(g_datafile.DataSectionKey, "DATADSO:");
  ConsoleCapture cap;
  // The enclosing file holds DATADSO:, but the search must not leave Sub.dta.
  EXPECT_TRUE(aborts([] { GOTOSECTION(); }));
  EXPECT_TRUE(cap.has("ERROR: Could not find section: "));
  // The section name is printed at its full 72 columns: 8 characters of DATADSO: and 64 blanks.
  EXPECT_TRUE(cap.has("DATADSO:" + std::string(64, ' ')));
  EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by GOTOSECTION"));
}

TEST_F(RecordReader, OpenFile1MissingLineConstants) {
  ScratchDir dir("open1");
  ConsoleCapture cap;
  // OPENFILE1 takes the file name from DataFileName. For the missing .tlo file the message adds a
  // hint with the name cut before the extension; for table.dat below it does not.
  set_key(g_datafile.DataFileName, "cable_a.tlo");
  EXPECT_TRUE(aborts([] { OPENFILE1(1); }));
  EXPECT_TRUE(cap.has("KORVA: Error while opening file for read: cable_a.tlo"));
  EXPECT_TRUE(cap.has("       solved for Line/Cable: cable_a"));
  EXPECT_TRUE(cap.has("     - Check for and Correct Errors."));
  testing::reset_reading_state();
  // A second capture keeps the Line/Cable text of the first call out of the negative check.
  ConsoleCapture cap2;
  set_key(g_datafile.DataFileName, "table.dat");
  EXPECT_TRUE(aborts([] { OPENFILE1(1); }));
  EXPECT_FALSE(cap2.has("Line/Cable"));
}

TEST_F(RecordReader, OpenCloseKeepsLevel) {
  ScratchDir dir("level");
  dir.write("a.dta", "X:\n");
  testing::open_data_file("a.dta");
  EXPECT_EQ(g_datafile.DataUnit, 50);
  CLOSEFILE();
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
}

}  // namespace
}  // namespace korva
