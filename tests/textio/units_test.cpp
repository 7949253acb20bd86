// Numbered units, records and the console sink.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "textio/textio.hpp"

using namespace korva::textio;
namespace fs = std::filesystem;

namespace {

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVA_TEST_BINARY_DIR) / "textio_units" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (int u = 50; u < 60; ++u) close_unit(u);
  }
  std::string file(const char* name, const char* content = nullptr) {
    std::string p = (dir_ / name).string();
    if (content) std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(Units, OpenStatuses) {
  std::string err;
  std::string missing = file("missing.txt");
  EXPECT_FALSE(open_unit(50, missing, OpenStatus::Old, &err));
  EXPECT_NE(err.find("missing.txt"), std::string::npos);

  std::string existing = file("existing.txt", "one\ntwo\n");
  EXPECT_FALSE(open_unit(50, existing, OpenStatus::New, &err));
  ASSERT_TRUE(open_unit(50, file("fresh.txt"), OpenStatus::New, &err)) << err;
  close_unit(50);
  EXPECT_TRUE(fs::exists(file("fresh.txt")));

  // Replace empties the file; Append keeps it and writes at the end.
  std::string rep = file("rep.txt", "old\n");
  ASSERT_TRUE(open_unit(51, rep, OpenStatus::Replace));
  write_record(51, "new");
  close_unit(51);
  EXPECT_EQ(slurp(rep), "new\n");
  ASSERT_TRUE(open_unit(51, rep, OpenStatus::Append));
  write_record(51, "more");
  close_unit(51);
  EXPECT_EQ(slurp(rep), "new\nmore\n");

  // Unknown keeps the records for reading; a write makes its records the last.
  std::string unk = file("unk.txt", "a\nb\nc\n");
  ASSERT_TRUE(open_unit(52, unk, OpenStatus::Unknown));
  std::string rec;
  ASSERT_EQ(read_record(52, rec), IoResult::Ok);
  EXPECT_EQ(rec, "a");
  write_record(52, "X");
  close_unit(52);
  EXPECT_EQ(slurp(unk), "a\nX\n");

  // A directory is not a file.
  EXPECT_FALSE(open_unit(53, dir_.string(), OpenStatus::Old, &err));
}

TEST_F(Units, RecordsCrWidthAndEnd) {
  std::string p = file("rec.txt", "abc\r\n\r\n0123456789\nlast");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  std::string r;
  EXPECT_EQ(read_record(50, r, 5), IoResult::Ok);
  EXPECT_EQ(r, "abc  ");
  EXPECT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "");
  EXPECT_EQ(read_record(50, r, 4), IoResult::Ok);
  EXPECT_EQ(r, "0123");
  EXPECT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "last");  // a last line without line end
  EXPECT_EQ(read_record(50, r), IoResult::End);
  EXPECT_EQ(read_record(50, r), IoResult::End);
  // A unit that is not open is an error, not the end of a file.
  EXPECT_EQ(read_record(59, r), IoResult::Error);
}

// A record read finds its line end within kMaxRecordBytes or fails: a file
// that is no text (a device such as /dev/zero never ends a line) is not
// read for ever. Lines up to the bound are read whole.
TEST_F(Units, LineEndWithinTheBound) {
  const std::size_t M = kMaxRecordBytes;
  struct Case {
    std::size_t line;  // characters before the first line end
    bool ends;         // the file ends the line with a newline
    IoResult want;
  } cases[] = {{M - 1, true, IoResult::Ok}, {M, true, IoResult::Ok}, {M, false, IoResult::Ok},
               {M + 1, true, IoResult::Error}, {2 * M, false, IoResult::Error}};
  for (const Case& c : cases) {
    const std::string text = std::string(c.line, 'x') + (c.ends ? "\nnext\n" : "");
    const std::string p = file("long.txt", text.c_str());
    ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
    EXPECT_TRUE(unit_is_regular_file(50));
    std::string r;
    EXPECT_EQ(read_record(50, r), c.want) << c.line;
    EXPECT_EQ(unit_line_too_long(50), c.want == IoResult::Error) << c.line;
    if (c.want == IoResult::Ok) {
      EXPECT_EQ(r.size(), c.line);
    }
    close_unit(50);
  }
  ASSERT_TRUE(open_unit(50, "/dev/zero", OpenStatus::Old));
  EXPECT_FALSE(unit_is_regular_file(50));
  std::string r;
  EXPECT_EQ(read_record(50, r), IoResult::Error);
  EXPECT_TRUE(unit_line_too_long(50));
  close_unit(50);
}

TEST_F(Units, BackspaceAndRewind) {
  std::string p = file("bs.txt", "first\r\nsecond\n\nfourth");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  std::string r;
  EXPECT_FALSE(backspace_unit(50));  // at the start
  read_record(50, r);
  read_record(50, r);
  EXPECT_EQ(r, "second");
  ASSERT_TRUE(backspace_unit(50));
  read_record(50, r);
  EXPECT_EQ(r, "second");
  ASSERT_TRUE(backspace_unit(50));
  ASSERT_TRUE(backspace_unit(50));
  read_record(50, r);
  EXPECT_EQ(r, "first");
  read_record(50, r);
  read_record(50, r);
  EXPECT_EQ(r, "");
  ASSERT_TRUE(backspace_unit(50));  // back over an empty record
  read_record(50, r);
  EXPECT_EQ(r, "");
  read_record(50, r);
  EXPECT_EQ(r, "fourth");
  ASSERT_TRUE(backspace_unit(50));  // a last record without line end
  read_record(50, r);
  EXPECT_EQ(r, "fourth");
  EXPECT_EQ(read_record(50, r), IoResult::End);
  rewind_unit(50);
  read_record(50, r);
  EXPECT_EQ(r, "first");
}

TEST_F(Units, BackspaceOverLongRecords) {
  std::string longline(10000, 'x');
  std::string p = file("long.txt", (longline + "\n" + longline + "y\n").c_str());
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  std::string r;
  read_record(50, r);
  read_record(50, r);
  EXPECT_EQ(r.size(), 10001u);
  ASSERT_TRUE(backspace_unit(50));
  ASSERT_TRUE(backspace_unit(50));
  read_record(50, r);
  EXPECT_EQ(r, longline);
}

TEST_F(Units, ConsoleSinkKeepsOrder) {
  std::string cap;
  set_console_capture(&cap);
  console_write("a");
  write_record(kStdOut, "line");
  FreeLine().text("free").write();
  console_write("z\n");
  set_console_capture(nullptr);
  EXPECT_EQ(cap, "aline\n free\nz\n");
  std::string err;
  set_error_capture(&err);
  error_write("Failed to connect\n");
  set_error_capture(nullptr);
  EXPECT_EQ(err, "Failed to connect\n");
}

TEST_F(Units, WriteAfterBackspaceIsTheLastRecord) {
  std::string p = file("bsw.txt");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Replace));
  write_record(50, "one");
  write_record(50, "two");
  ASSERT_TRUE(backspace_unit(50));
  write_record(50, "2");
  close_unit(50);
  EXPECT_EQ(slurp(p), "one\n2\n");
}

// REPLACE on a file with records: the same file (its links and permissions
// stay), none of its old bytes readable or left after the open, and a
// unit closed unwritten leaves it empty.
TEST_F(Units, ReplaceEmptiesTheSameFile) {
  struct Case {
    const char* old;
    bool write;
    const char* expect;
  };
  for (const Case& c : {Case{"old one\nold two\n", true, "new\n"}, Case{"old one\nold two\n", false, ""},
                        Case{"x", true, "new\n"}, Case{"x", false, ""}, Case{"", true, "new\n"}}) {
    SCOPED_TRACE(c.old);
    const std::string p = file("rep.txt", c.old);
    const std::string link = (dir_ / "link.txt").string();
    fs::remove(link);
    fs::create_hard_link(p, link);
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(open_unit(50, p, OpenStatus::Replace));
    EXPECT_LE(fs::file_size(p), 1u);
    std::string rec;
    EXPECT_EQ(read_record(50, rec), IoResult::End);
    EXPECT_FALSE(backspace_unit(50) && read_record(50, rec) == IoResult::Ok);
    if (c.write) {
      write_record(50, "new");
      rewind_unit(50);
      ASSERT_EQ(read_record(50, rec), IoResult::Ok);
      EXPECT_EQ(rec, "new");
      EXPECT_EQ(read_record(50, rec), IoResult::End);
    }
    close_unit(50);
    EXPECT_EQ(slurp(p), c.expect);
    EXPECT_EQ(slurp(link), c.expect);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(Units, CloseCanRemove) {
  std::string p = file("gone.txt");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Replace));
  EXPECT_TRUE(unit_is_open(50));
  EXPECT_EQ(unit_path(50), p);
  close_unit(50, true);
  EXPECT_FALSE(unit_is_open(50));
  EXPECT_FALSE(fs::exists(p));
}

TEST_F(Units, FormattedWriteOneRecordPerLine) {
  std::string p = file("out.txt");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Replace));
  write_formatted(50, "(A72)", {pad("TITLE", 72)});
  write_formatted(50, "(G23.14,10(1X,G23.14))", {1.5, 0.05});
  write_formatted(50, "(2I3)", {1, 2, 3});
  close_unit(50);
  EXPECT_EQ(slurp(p), pad("TITLE", 72) + "\n    1.5000000000000        0.50000000000000E-01\n  1  2\n  3\n");
}

// Read system calls made by this process so far (Linux), or -1.
long read_calls() {
  std::ifstream in("/proc/self/io");
  std::string key;
  long v = -1;
  while (in >> key) {
    if (key == "syscr:") {
      in >> v;
      return v;
    }
    in.ignore(1 << 20, '\n');
  }
  return -1;
}

// A record reader that steps back over every data record and reads it again
// (as the data-file readers do) makes no system call per record.
TEST_F(Units, RecordsAndStepsBackComeFromTheBuffer) {
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "record " + std::to_string(k) + (k % 3 == 0 ? "\r\n" : "\n");
  std::string p = file("many.txt", text.c_str());
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  const long before = read_calls();
  std::string r;
  for (int k = 0; k < 20000; ++k) {
    ASSERT_EQ(read_record(50, r), IoResult::Ok);
    ASSERT_TRUE(backspace_unit(50));
    ASSERT_EQ(read_record(50, r), IoResult::Ok);
    ASSERT_EQ(r, "record " + std::to_string(k)) << k;
  }
  EXPECT_EQ(read_record(50, r), IoResult::End);
  const long after = read_calls();
  if (before < 0 || after < 0) GTEST_SKIP() << "no read counts in /proc/self/io";
  // The file is about 250 kB: a few buffer fills, not one per record.
  EXPECT_LT(after - before, 50);
}

// Stepping back over a record whose start lies before the buffer (the file
// is longer than one buffer) finds it in the file.
TEST_F(Units, BackspaceAcrossTheBufferStart) {
  std::string text;
  for (int k = 0; k < 30000; ++k) text += std::to_string(k) + "\n";
  std::string p = file("across.txt", text.c_str());
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  std::string r;
  for (int k = 0; k < 30000; ++k) ASSERT_EQ(read_record(50, r), IoResult::Ok);
  for (int k = 29999; k >= 29000; --k) {
    ASSERT_TRUE(backspace_unit(50));
    ASSERT_EQ(read_record(50, r), IoResult::Ok);
    ASSERT_EQ(r, std::to_string(k));
    ASSERT_TRUE(backspace_unit(50));
  }
  rewind_unit(50);
  ASSERT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "0");
}

// A file that grows while it is open is read as it is at the time: records
// added by another writer after the reader met the end are read after a step
// back over the end, and after a rewind the whole file as it is now.
TEST_F(Units, AGrowingFileIsReadAsItIsAtTheTime) {
  std::string p = file("grow.txt", "one\n");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Old));
  std::string r;
  ASSERT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "one");
  {
    std::ofstream out(p, std::ios::app | std::ios::binary);
    out << "two\n";
  }
  ASSERT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "two");
  EXPECT_EQ(read_record(50, r), IoResult::End);
  {
    std::ofstream out(p, std::ios::app | std::ios::binary);
    out << "three\r\n";
  }
  EXPECT_EQ(read_record(50, r), IoResult::End);  // the end, once met, stays
  ASSERT_TRUE(backspace_unit(50));
  ASSERT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "three");
  rewind_unit(50);
  for (const char* want : {"one", "two", "three"}) {
    ASSERT_EQ(read_record(50, r), IoResult::Ok);
    EXPECT_EQ(r, want);
  }
}

// Written records reach the file at a flush and at the close; reading the
// unit after writing goes on after the written records.
TEST_F(Units, WritesAreBufferedUntilFlushedOrClosed) {
  std::string p = file("w.txt");
  ASSERT_TRUE(open_unit(50, p, OpenStatus::Replace));
  ASSERT_TRUE(write_record(50, "alpha"));
  ASSERT_TRUE(write_record(50, "beta"));
  flush_unit(50);
  EXPECT_EQ(slurp(p), "alpha\nbeta\n");
  ASSERT_TRUE(write_record(50, "gamma"));
  std::string r;
  EXPECT_EQ(read_record(50, r), IoResult::End);
  EXPECT_EQ(slurp(p), "alpha\nbeta\ngamma\n");
  rewind_unit(50);
  ASSERT_EQ(read_record(50, r), IoResult::Ok);
  EXPECT_EQ(r, "alpha");
  ASSERT_TRUE(write_record(50, "delta"));  // cuts after the record read
  close_unit(50);
  EXPECT_EQ(slurp(p), "alpha\ndelta\n");
}

// Many units written in turn, a record at a time (as the output files of a
// print step are), each well past the size at which its buffer goes out,
// among them units numbered far above the others and below zero: each file
// holds its own records in order, whole.
TEST_F(Units, ManyUnitsWrittenInTurnKeepTheirOwnRecords) {
  std::vector<int> numbers;
  for (int u = 100; u < 220; ++u) numbers.push_back(u);
  numbers.push_back(100000);
  numbers.push_back(-7);
  for (int u : numbers) ASSERT_TRUE(open_unit(u, file(("u" + std::to_string(u) + ".txt").c_str()), OpenStatus::Replace));
  constexpr int kRounds = 260;  // 260 records of 300 bytes: 78 KB a file
  auto record = [](int u, int k) {
    std::string r = std::to_string(u) + ":" + std::to_string(k) + ":";
    r.resize(299, static_cast<char>('a' + (u + k) % 26));
    return r;
  };
  for (int k = 0; k < kRounds; ++k) {
    for (int u : numbers) {
      std::string* rec = begin_record(u);
      ASSERT_NE(rec, nullptr);
      rec->append(record(u, k));
      ASSERT_TRUE(end_record(u));
    }
  }
  for (int u : numbers) close_unit(u);
  for (int u : numbers) {
    std::string want;
    for (int k = 0; k < kRounds; ++k) want += record(u, k) + "\n";
    const std::string got = slurp(file(("u" + std::to_string(u) + ".txt").c_str()));
    EXPECT_EQ(got.size(), want.size()) << u;
    EXPECT_TRUE(got == want) << "unit " << u;
  }
}

// A write that the system refuses shows as a failed unit once the buffer
// goes out (a full device).
TEST_F(Units, AFailedWriteMarksTheUnit) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(open_unit(50, "/dev/full", OpenStatus::Unknown));
  EXPECT_FALSE(unit_write_failed(50));
  write_record(50, "lost");
  flush_unit(50);
  EXPECT_TRUE(unit_write_failed(50));
  EXPECT_FALSE(write_record(50, "more"));
  close_unit(50);
}

}  // namespace
