// Numbered units, records and the console sink.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
