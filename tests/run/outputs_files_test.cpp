// Output-channel files: names, layouts and records of the ".inf" and ".out"
// files, the value limits, the listing, and the failures.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "run/output_files.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "link/record_output.hpp"
#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "storage/node_arrays.hpp"
#include "textio/textio.hpp"

namespace fs = std::filesystem;
using namespace korva;

namespace {

std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  std::string s;
  while (std::getline(in, s)) lines.push_back(s);
  return lines;
}

std::string channel_text(int k) {
  std::string name = "Ch" + std::to_string(k);
  std::string rec = textio::pad(name, 80) + textio::pad("group" + std::to_string(k), 40) + textio::pad("kA", 40) +
                    textio::pad("", 40);
  return rec;
}

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVA_TEST_BINARY_DIR) / ("outputs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    g_run = RunControl{};
    g_run.DELT = 1e-3;
    g_run.CaseTitle = "Output channel test case";
    g_datafile.DataUnit = 49;
    g_setup.FileNameTable[kSlotOutput] = textio::pad("case.out", 34);
    g_run.SnapRelativeTime = false;
    g_run.SNAP_IIISNP = 0;
    g_run.NumMpgbs = 0;
    g_outfiles = OutputFilesState{};
    textio::set_console_capture(&console_);
  }
  void TearDown() override {
    textio::set_console_capture(nullptr);
    for (int u = 50; u < 50 + 200; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
    fs::current_path(old_);
  }
  // n channels; channel k has the value k + 0.5 and channel index list
  // IPGBS(j) = j.
  void channels(int n, int extent = 0) {
    if (extent == 0) extent = 10 * ((n + 9) / 10) + 10;
    g_nodes.PGB.allocate_cleared(extent);
    g_nodes.PGBNAME.allocate_cleared(extent);
    g_nodes.IPGBS.allocate_cleared(extent);
    g_nodes.MPGBS.allocate_cleared(extent);
    for (int k = 1; k <= extent; ++k) {
      g_nodes.PGB(k) = k + 0.5;
      std::string t = channel_text(k);
      std::copy(t.begin(), t.end(), reinterpret_cast<char*>(&g_nodes.PGBNAME(k)));
      g_nodes.IPGBS(k) = k;
    }
    g_run.NumPgbNames = n;
  }
  fs::path dir_, old_;
  std::string console_;
};

std::string g23(double v) { return textio::fmt_G(v, 23, 14); }

}  // namespace

TEST(OutputFileNames, BaseNamesAndNumbers) {
  EXPECT_EQ(output_base_name(textio::pad("case.out", 34), 1, 0, 1), "case");
  EXPECT_EQ(output_base_name(textio::pad("case.out", 34), 12, 4, 3), "case_r00003");
  EXPECT_EQ(output_base_name(textio::pad("case.out", 34), 12, 0, 3), "case");
  EXPECT_EQ(output_base_name(textio::pad("case.out", 34), 1, 4, 1), "case");
  EXPECT_EQ(output_base_name(textio::pad(".out", 34), 1, 0, 1), "");
  EXPECT_EQ(output_base_name(textio::pad(" case", 34), 1, 0, 1), "");
  EXPECT_EQ(output_base_name(std::string(34, 'x'), 1, 0, 1), std::string(34, 'x'));
  EXPECT_EQ(output_value_file_name("case", 1), "case_01.out");
  EXPECT_EQ(output_value_file_name("case", 99), "case_99.out");
  EXPECT_EQ(output_value_file_name("case", 100), "case_100.out");
  EXPECT_EQ(output_value_file_name("case", 999), "case_999.out");
  EXPECT_EQ(output_value_file_name("", 1), "_01.out");
  const int counts[][2] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {25, 3}, {9990, 999}, {9991, 999}, {20000, 999}};
  for (auto& c : counts) EXPECT_EQ(output_file_count(c[0]), c[1]) << c[0];
}

TEST(OutputFileNames, G23Editing) {
  // The record layout rests on these fields.
  EXPECT_EQ(g23(1.5), "    1.5000000000000    ");
  EXPECT_EQ(g23(0.05), "   0.50000000000000E-01");
  EXPECT_EQ(g23(0.0), "    0.0000000000000    ");
  EXPECT_EQ(g23(-2.25), "   -2.2500000000000    ");
  EXPECT_EQ(g23(1e99), "   0.10000000000000+100");
  EXPECT_EQ(g23(-1e99), "  -0.10000000000000+100");
  EXPECT_EQ(g23(123456.0), "    123456.00000000    ");
}

TEST(OutputValueLimits, InPlace) {
  double v[] = {1e-120, -1e-99, 5e120, -5e120, 1e99, -1e99, 1.5e-99, std::numeric_limits<double>::quiet_NaN(), 2.0};
  limit_channel_values(v, 9);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v[2], 1e99);
  EXPECT_EQ(v[3], -1e99);
  EXPECT_EQ(v[4], 1e99);
  EXPECT_EQ(v[5], -1e99);
  EXPECT_EQ(v[6], 1.5e-99);
  EXPECT_TRUE(std::isnan(v[7]));
  EXPECT_EQ(v[8], 2.0);
}

TEST_F(OutputFiles, TwentyFiveChannelsSingleRun) {
  channels(25);
  {
    const std::string blank(200, ' ');  // an all-blank record gives an empty line
    std::copy(blank.begin(), blank.end(), reinterpret_cast<char*>(&g_nodes.PGBNAME(13)));
  }
  OUTPUTFILE(1);
  EXPECT_EQ(g_run.OutUnitBase, 49);
  EXPECT_EQ(g_datafile.DataUnit, 52);
  g_run.StepCount = 2;
  OUTPUTFILE(3);
  g_run.StepCount = 4;
  OUTPUTFILE(3);
  OUTPUTFILE(2);

  auto inf = read_lines("case.inf");
  ASSERT_EQ(inf.size(), 25u);
  EXPECT_EQ(inf[0], std::string(textio::rtrim(channel_text(1))));
  EXPECT_EQ(inf[24], std::string(textio::rtrim(channel_text(25))));
  EXPECT_EQ(inf[12], "");
  for (int k = 1; k <= 3; ++k) ASSERT_TRUE(fs::exists(output_value_file_name("case", k)));
  EXPECT_FALSE(fs::exists("case_04.out"));

  auto f1 = read_lines("case_01.out");
  ASSERT_EQ(f1.size(), 3u);
  EXPECT_EQ(f1[0], textio::pad("Output channel test case", 72));
  std::string expect = g23(0.002);
  for (int k = 1; k <= 10; ++k) expect += " " + g23(k + 0.5);
  EXPECT_EQ(f1[1], expect);

  auto f3 = read_lines("case_03.out");
  ASSERT_EQ(f3.size(), 3u);
  EXPECT_EQ(f3[2].size(), 23u + 5u * 24u);
  std::string e3 = g23(0.004);
  for (int k = 21; k <= 25; ++k) e3 += " " + g23(k + 0.5);
  EXPECT_EQ(f3[2], e3);
  EXPECT_EQ(f3[2].substr(0, 23), "   0.40000000000000E-02");
}

TEST_F(OutputFiles, LimitsAppliedBeforeWriting) {
  channels(4);
  g_nodes.PGB(1) = 1e-120;
  g_nodes.PGB(2) = 5e120;
  g_nodes.PGB(3) = -5e120;
  g_nodes.PGB(4) = 0.05;
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(2);
  auto f1 = read_lines("case_01.out");
  ASSERT_EQ(f1.size(), 2u);
  EXPECT_EQ(f1[1], g23(0.0) + " " + g23(0.0) + " " + g23(1e99) + " " + g23(-1e99) + " " + g23(0.05));
  EXPECT_EQ(g_nodes.PGB(2), 1e99);  // later readers see the limited value
}

TEST_F(OutputFiles, MultipleRunNames) {
  channels(30);
  g_run.NumMpgbs = 4;
  const int mp[] = {7, 3, 30, 12};
  for (int j = 0; j < 4; ++j) g_nodes.MPGBS(j + 1) = mp[j];
  g_run.NumRuns = 12;
  g_run.RunIndex = 1;
  g_run.LastRun = false;
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(2);
  auto inf = read_lines("case_r00001.inf");
  ASSERT_EQ(inf.size(), 4u);
  // First 15 characters of the k-th record, the rest from the channel's own.
  EXPECT_EQ(inf[0], std::string(textio::rtrim(channel_text(1).substr(0, 15) + channel_text(7).substr(15))));
  EXPECT_EQ(inf[2], std::string(textio::rtrim(channel_text(3).substr(0, 15) + channel_text(30).substr(15))));
  auto f = read_lines("case_r00001_01.out");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1], g23(0.0) + " " + g23(7.5) + " " + g23(3.5) + " " + g23(30.5) + " " + g23(12.5));
  EXPECT_FALSE(fs::exists("case_r00001_02.out"));

  g_run.OutUnitBase = 0;
  g_run.RunIndex = 12;
  g_run.LastRun = true;
  OUTPUTFILE(1);
  OUTPUTFILE(2);
  EXPECT_EQ(read_lines("case_r00012.inf").size(), 30u);
  EXPECT_TRUE(fs::exists("case_r00012_03.out"));
  EXPECT_FALSE(fs::exists("case_r00012_04.out"));

  // The listing after the last run names the ".out" files only.
  console_.clear();
  g_run.RunIndex = 1;
  g_run.LastRun = false;
  OUTPUTFILE(0);
  EXPECT_EQ(console_, "        Output file: " + textio::pad("case_r00001_01.out", 34) + "\n");
}

TEST_F(OutputFiles, MultipleRunWithoutMultipleRunChannels) {
  channels(12);
  g_run.NumRuns = 3;
  g_run.RunIndex = 1;
  g_run.LastRun = false;
  OUTPUTFILE(1);
  EXPECT_EQ(g_run.OutUnitBase, 0);
  EXPECT_TRUE(fs::is_empty("."));
  g_run.RunIndex = 3;
  g_run.LastRun = true;
  OUTPUTFILE(1);
  OUTPUTFILE(2);
  EXPECT_TRUE(fs::exists("case.inf"));
  EXPECT_TRUE(fs::exists("case_02.out"));
}

TEST_F(OutputFiles, FileHundredHasThreeDigits) {
  channels(1001);
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(2);
  EXPECT_TRUE(fs::exists("case_99.out"));
  auto f100 = read_lines("case_100.out");
  ASSERT_EQ(f100.size(), 2u);
  EXPECT_EQ(f100[1].size(), 23u + 10u * 24u);
  auto f101 = read_lines("case_101.out");
  ASSERT_EQ(f101.size(), 2u);
  EXPECT_EQ(f101[1], g23(0.0) + " " + g23(1001.5));
}

TEST_F(OutputFiles, LastFileWrapsAfterTenValues) {
  // With more channels than 999 files hold, the last file carries the rest,
  // ten values to a line. Shown with the record layout of a 23-value file.
  // The run keeps all 999 files open at once.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < 1100) {
    if (lim.rlim_max < 1100) GTEST_SKIP() << "too few file descriptors";
    lim.rlim_cur = lim.rlim_max < 4096 ? lim.rlim_max : 4096;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
  channels(10003, 10010);
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(2);
  EXPECT_FALSE(fs::exists("case_1000.out"));
  auto last = read_lines("case_999.out");
  ASSERT_EQ(last.size(), 4u);  // title, then 10 + 10 + 3 values (9981 to 10003)
  EXPECT_EQ(last[1].size(), 23u + 10u * 24u);
  EXPECT_EQ(last[2], [] {
    std::string s;
    for (int k = 9991; k <= 10000; ++k) s += " " + g23(k + 0.5);
    return s;
  }());
  EXPECT_EQ(last[3], " " + g23(10001.5) + " " + g23(10002.5) + " " + g23(10003.5));
}

TEST_F(OutputFiles, EmptyBaseName) {
  channels(3);
  g_setup.FileNameTable[kSlotOutput] = textio::pad(".out", 34);
  OUTPUTFILE(1);
  OUTPUTFILE(2);
  EXPECT_TRUE(fs::exists(".inf"));
  EXPECT_TRUE(fs::exists("_01.out"));
}

TEST_F(OutputFiles, SnapshotRelativeTime) {
  channels(1);
  g_run.SNAP_IIISNP = 1000;
  g_run.StepCount = 1001;
  g_run.SnapRelativeTime = true;
  EXPECT_DOUBLE_EQ(output_time(), 1e-3);
  g_run.SnapRelativeTime = false;
  EXPECT_DOUBLE_EQ(output_time(), 1.001);
  g_run.SnapRelativeTime = true;
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(2);
  EXPECT_EQ(read_lines("case_01.out")[1], g23(1e-3) + " " + g23(1.5));
}

TEST_F(OutputFiles, NoChannelsNothingAtAll) {
  channels(0);
  OUTPUTFILE(1);
  OUTPUTFILE(3);
  OUTPUTFILE(0);
  OUTPUTFILE(7);
  OUTPUTFILE(2);
  EXPECT_TRUE(fs::is_empty("."));
  EXPECT_EQ(console_, "");
  EXPECT_EQ(g_run.OutUnitBase, 0);
}

TEST_F(OutputFiles, RecordBeforeOpenOnlyLimits) {
  channels(2);
  g_nodes.PGB(1) = 1e-200;
  OUTPUTFILE(3);
  EXPECT_EQ(g_nodes.PGB(1), 0.0);
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(OutputFiles, UnknownModeWarns) {
  channels(2);
  OUTPUTFILE(5);
  EXPECT_NE(console_.find("***WARN*** OUTPUTFILE:Unknown output file mode!"), std::string::npos) << console_;
}

TEST_F(OutputFiles, SecondOpenEndsTheRun) {
  channels(2);
  OUTPUTFILE(1);
  EXPECT_THROW(OUTPUTFILE(1), RunAbort);
  EXPECT_NE(console_.find("Multiple attempts to open output files"), std::string::npos);
  EXPECT_NE(console_.find("OUTPUTFILE"), std::string::npos);
}

TEST_F(OutputFiles, OutputNameThatCannotBeWritten) {
  channels(2);
  g_setup.FileNameTable[kSlotOutput] = textio::pad("nodir/case.out", 34);
  EXPECT_THROW(OUTPUTFILE(1), RunAbort);
  EXPECT_NE(console_.find("KORVA: Error while opening file: nodir/case.inf"), std::string::npos) << console_;
}

TEST_F(OutputFiles, RecordOutputTypeHandsAllChannels) {
  channels(3);
  g_nodes.PGB(2) = 7e150;
  OUTPUTFILE_REC(2);
  EXPECT_EQ(g_nodes.PGB(2), 7e150);
  OUTPUTFILE_REC(3);
  EXPECT_EQ(g_nodes.PGB(2), 1e99);
  EXPECT_TRUE(fs::is_empty("."));
}

// A file that takes no data (a full disk): every write to it fails once the
// buffer goes out.
TEST_F(OutputFiles, HeaderThatCannotBeWrittenEndsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* full;   // the file that cannot be written
    const char* shown;  // its name as message 20 shows it (15 characters)
  };
  const Case cases[] = {{"case.inf", "case.inf       "}, {"case_02.out", "case_02.out    "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    fs::create_symlink("/dev/full", c.full);
    channels(15);
    g_run.OutUnitBase = 0;
    g_datafile.DataUnit = 49;
    console_.clear();
    EXPECT_THROW(OUTPUTFILE(1), RunAbort);
    EXPECT_NE(console_.find(std::string(" **** PROBLEM WRITING TO OUTPUT FILE : ") + c.shown + " ! ****"),
              std::string::npos)
        << console_;
    EXPECT_EQ(g_datafile.DataLineText, textio::pad(c.full, 72));
    for (int u = 50; u < 60; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
  }
}

TEST_F(OutputFiles, RecordThatCannotBeWrittenEndsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (bool at_close : {false, true}) {
    SCOPED_TRACE(at_close ? "at the close" : "at a print step");
    channels(12);
    g_run.OutUnitBase = 0;
    g_datafile.DataUnit = 49;
    OUTPUTFILE(1);
    // The disk fills after the files were opened.
    ASSERT_TRUE(textio::open_unit(g_run.OutUnitBase + 2, "/dev/full", textio::OpenStatus::Replace));
    console_.clear();
    if (at_close) {
      OUTPUTFILE(3);  // the record waits in the buffer
      EXPECT_THROW(OUTPUTFILE(2), RunAbort);
      EXPECT_FALSE(textio::unit_is_open(g_run.OutUnitBase + 1));  // every file is closed all the same
    } else {
      EXPECT_THROW(
          for (int n = 0; n < 100000; ++n) {
            g_run.StepCount = n;
            OUTPUTFILE(3);
          },
          RunAbort);
    }
    EXPECT_NE(console_.find("***ERROR** Error occurred while writing output file"), std::string::npos) << console_;
    EXPECT_NE(console_.find("Abnormal termination of KORVA by OUTPUTFILE"), std::string::npos) << console_;
    for (int u = 50; u < 60; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
  }
}

TEST_F(OutputFiles, ChannelListEntryOutsideTheArraysEndsTheRun) {
  struct Case {
    bool last_run, record_type;
    int entry;  // the second entry of the list in use
  };
  const Case cases[] = {{true, false, 0}, {true, false, 41}, {false, false, -3}, {false, false, 41},
                        {true, true, 0},  {true, true, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "last " << c.last_run << " record " << c.record_type << " entry " << c.entry);
    channels(12, 40);
    g_run.NumRuns = 2;
    g_run.RunIndex = c.last_run ? 2 : 1;
    g_run.LastRun = c.last_run;
    g_run.NumMpgbs = 3;
    g_nodes.MPGBS(1) = 1;
    g_nodes.MPGBS(2) = 2;
    g_nodes.MPGBS(3) = 3;
    (c.last_run ? g_nodes.IPGBS : g_nodes.MPGBS)(2) = c.entry;
    g_run.OutUnitBase = 0;
    console_.clear();
    EXPECT_THROW(c.record_type ? OUTPUTFILE_REC(3) : OUTPUTFILE(1), RunAbort);
    EXPECT_NE(console_.find("***ERROR** Output channel 2 refers to channel " + std::to_string(c.entry) +
                            ", which does not exist"),
              std::string::npos)
        << console_;
    EXPECT_TRUE(fs::is_empty("."));
  }
}

// Channels that hold, change and return to a value between print steps:
// every record holds the fields of the values of its own step.
TEST_F(OutputFiles, HeldAndChangedValuesOverSteps) {
  channels(3);
  OUTPUTFILE(1);
  const double steps[][3] = {{1.5, 0.05, 7.0},   {1.5, 0.05, 7.0},  {2.25, 0.05, -7.0}, {2.25, 0.5, -7.0},
                             {1.5, 0.5, 1e120}, {1.5, -0.05, 1e120}, {1.5, -0.05, 0.25}};
  int step = 0;
  for (const auto& v : steps) {
    for (int k = 0; k < 3; ++k) g_nodes.PGB(k + 1) = v[k];
    g_run.StepCount = ++step;
    OUTPUTFILE(3);
  }
  OUTPUTFILE(2);
  const auto f1 = read_lines("case_01.out");
  ASSERT_EQ(f1.size(), 1u + std::size(steps));
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    std::string expect = g23(0.001 * static_cast<double>(s + 1));
    for (int k = 0; k < 3; ++k) expect += " " + g23(steps[s][k] >= 1e99 ? 1e99 : steps[s][k]);
    EXPECT_EQ(f1[s + 1], expect) << "step " << s + 1;
  }
}

// The kept field of a column against the field written afresh, value after
// value: the same text wherever the bits repeat or change.
TEST(OutputFileNames, KeptFieldMatchesFreshField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {1.5, 1.5, -1.5, 0.0, -0.0, 0.0, 1e-5, 1e-5, 123456.0, nan, nan, 1.5, 9.999999999999999e98};
  OutputField kept;
  for (double v : values) {
    char a[23 + textio::kFieldScratch], b[23 + textio::kFieldScratch];
    char* ea = put_value_field(a, v, kept);
    char* eb = textio::write_G(b, v, 23, 14);
    ASSERT_EQ(ea - a, eb - b) << v;
    EXPECT_EQ(std::string(a, ea), std::string(b, eb)) << v;
  }
}
