// The record output of whole runs of the probe case: "-outtype bin" with
// the test record-file library against the ".out" files of the same case,
// a two-run multiple run, and the failures that end the run at the first
// channel-definition line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e_probe/probe_support.hpp"
#include "record_dump.hpp"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string console;
};

using e2e::slurp;

class RecordOutputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(KORVA_TEST_BINARY_DIR) + "/record_e2e_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string cases = KORVA_TEST_CASES_DIR;
    for (const char* f : {"/record_output/probe_struct.map", "/record_output/probe_struct_short.map",
                          "/probe/probe_ss1.dta", "/probe/probe_ss2.dta"})
      fs::copy_file(cases + f, dir_ + "/" + fs::path(f).filename().string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the probe case in `sub` (a folder under the scratch folder) with
  // the map, the number of runs and the output name as answers.
  RunResult run(const std::string& sub, const std::string& args, const std::string& map = "probe_struct.map",
          int runs = 1, const std::string& out = "probe") {
    const std::string d = dir_ + "/" + sub;
    fs::create_directories(d);
    for (const char* f : {"probe_struct.map", "probe_struct_short.map", "probe_ss1.dta", "probe_ss2.dta"})
      fs::copy_file(dir_ + "/" + f, d + "/" + f, fs::copy_options::skip_existing);
    std::ofstream(d + "/answers") << "0\n0\n" << map << "\n" << runs << "\n1\n" << out << "\n0\n0\n";
    const std::string cmd = "cd '" + d + "' && timeout -k 5 60 '" KORVA_PROBE_CASE "' -v5 -standalone " + args +
                            " < answers > console.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = slurp(d + "/console.txt");
    return r;
  }
  std::string dir_;
};

const std::string kBin = std::string("-outtype bin -outwriter ") + KORVA_TEST_RECORD_LIB;

// Rows of probe_01.out, probe_02.out, ... (as many as there are) joined:
// time, then the channels.
std::vector<std::vector<double>> legacy_rows(const std::string& d) {
  int n = 0;
  while (fs::exists(d + "/probe_0" + std::to_string(n + 1) + ".out")) ++n;
  return e2e::read_out_files(d + "/probe", n);
}

// Console text with the free-format line breaks (a line end and the blank
// that begins the next line) taken out.
std::string unwrapped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && i + 1 < s.size() && s[i + 1] == ' ') {
      ++i;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

bool close14(double a, double b) { return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(b), 1e-300) + 1e-290; }

TEST_F(RecordOutputRun, BinRunRecordsEveryChannelAsTheTextFilesDo) {
  const RunResult bin = run("bin", kBin);
  ASSERT_EQ(bin.status, 0) << bin.console;
  const RunResult legacy = run("legacy", "-outtype legacy");
  ASSERT_EQ(legacy.status, 0) << legacy.console;

  for (const auto& f : fs::directory_iterator(dir_ + "/bin")) {
    const std::string ext = f.path().extension().string();
    EXPECT_TRUE(ext != ".inf" && ext != ".out") << f.path();
  }
  const RecordDump d(dir_ + "/bin/probe.hdout");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.dataset_order, std::vector<int>{1});
  const auto rows = legacy_rows(dir_ + "/legacy");
  ASSERT_GT(rows.size(), 100u);
  ASSERT_EQ(rows[0].size(), 13u);
  const auto times = d.values(1, "/" + std::to_string(0x100001));
  ASSERT_EQ(times.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_TRUE(close14(times[r], rows[r][0])) << r;
    if (r > 0) {
      EXPECT_GT(times[r], times[r - 1]) << "each print time once";
    }
  }
  for (int j = 1; j <= 12; ++j) {
    const auto v = d.values(1, "/1/5/" + std::to_string(10 + j) + "/0/" + std::to_string(100 + j));
    ASSERT_EQ(v.size(), rows.size()) << j;
    for (std::size_t r = 0; r < rows.size(); ++r)
      ASSERT_TRUE(close14(v[r], rows[r][static_cast<std::size_t>(j)])) << j << " " << r << " " << v[r] << " vs "
                                                                        << rows[r][static_cast<std::size_t>(j)];
  }
}

TEST_F(RecordOutputRun, SecondRunOfAMultipleRunLandsInDataSetTwo) {
  const RunResult r = run("runs", kBin, "probe_struct.map", 2);
  ASSERT_EQ(r.status, 0) << r.console;
  const RecordDump d(dir_ + "/runs/probe.hdout");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.dataset_order, (std::vector<int>{1, 2}));
  const std::string dom = "/" + std::to_string(0x100001);
  const std::string ch = "/1/5/11/0/101";
  const auto t1 = d.values(1, dom), t2 = d.values(2, dom);
  ASSERT_FALSE(t1.empty());
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(d.values(1, ch), d.values(2, ch));
  ASSERT_NE(d.stream(2, ch), nullptr);
  EXPECT_EQ(d.stream(2, ch)->header.at("Component"), "SS1 node 1 voltage");
}

TEST_F(RecordOutputRun, FailuresEndTheRunWithOneMessage) {
  // The legacy map of the probe case has no definition lines.
  fs::copy_file(std::string(KORVA_TEST_CASES_DIR) + "/probe/probe.map", dir_ + "/plain.map");
  struct Case {
    std::string name, args, out, message, map = "probe_struct.map";
  };
  const std::string text_file = dir_ + "/probe_ss1.dta";
  const Case cases[] = {
      {"no_writer", "-outtype bin", "probe", "needs the record-file library given by \"-outwriter\""},
      {"no_library", "-outtype bin -outwriter " + dir_ + "/none.so", "probe", dir_ + "/none.so cannot be loaded"},
      {"narrow", std::string("-outtype bin -outwriter ") + KORVA_TEST_RECORD_LIB_NARROW, "probe",
       "has no entry point \"OpenRecordFileHandleW\""},
      {"no_folder", kBin, "nofolder/probe", "the output folder nofolder does not exist"},
      // A map without "DATAStruct:" lines: the run would record nothing.
      {"no_definitions", kBin, "probe",
       "\"-outtype bin\" records the channels that the map file's \"DATAStruct:\" lines define; plain.map has none, "
       "so nothing would be recorded",
       "plain.map"},
      // The library path is checked at set-up, definitions or none.
      {"writer_text_file", "-outtype bin -outwriter " + text_file, "probe", text_file + " cannot be loaded", "plain.map"},
      {"writer_folder", "-outtype bin -outwriter " + dir_, "probe",
       "the record-file library " + dir_ + " is a folder, not a library", "plain.map"},
      {"writer_folder_with_definitions", "-outtype bin -outwriter " + dir_, "probe",
       "the record-file library " + dir_ + " is a folder, not a library"},
  };
  for (const Case& c : cases) {
    if (c.map != "probe_struct.map") {
      fs::create_directories(dir_ + "/" + c.name);
      fs::copy_file(dir_ + "/" + c.map, dir_ + "/" + c.name + "/" + c.map);
    }
    const RunResult r = run(c.name, c.args, c.map, 1, c.out);
    // The status 2000 reaches the shell as 2000 mod 256.
    EXPECT_EQ(r.status, 2000 % 256) << c.name << "\n" << r.console;
    EXPECT_NE(r.console.find("Status code = 2000"), std::string::npos) << c.name;
    const std::string text = unwrapped(r.console);
    EXPECT_NE(text.find("Record output: "), std::string::npos) << c.name;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name << "\n" << r.console;
    EXPECT_NE(text.find("Abnormal termination of KORVA by OUTFILE_DEF"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(dir_ + "/" + c.name + "/probe.hdout")) << c.name;
  }
}

TEST_F(RecordOutputRun, RunAbortedAfterTheWriterLeavesAClosedFile) {
  // The definition count promises more lines than the map holds: the read
  // fails after the writer was made.
  const RunResult r = run("aborted", kBin, "probe_struct_short.map");
  EXPECT_EQ(r.status, 2000 % 256) << r.console;
  EXPECT_NE(r.console.find("Status code = 2000"), std::string::npos) << r.console;
  const RecordDump d(dir_ + "/aborted/probe.hdout");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.attr("/1", "Name"), "Root");
  EXPECT_EQ(d.attr("/1/5/11", "Name"), "SS1 node 1 voltage");
}

// A run from a snapshot reads no "DATAStruct:" lines: asked to record, it
// would record nothing, and is refused before its first step.
TEST_F(RecordOutputRun, BinRunFromASnapshotIsRefused) {
  const std::string d = dir_ + "/snap";
  fs::create_directories(d);
  for (const char* f : {"probe_struct.map", "probe_ss1.dta", "probe_ss2.dta"})
    fs::copy_file(dir_ + "/" + f, d + "/" + f);
  std::ofstream(d + "/take") << "0\n1\n0.002\nsnap\nprobe_struct.map\n1\n0\n0\n0\n";
  std::ofstream(d + "/continue") << "1\n0\n1\n1\n1\nprobe\n0\nsnap.snp\n0.001\n0\n";
  auto run_with = [&](const std::string& answers, const std::string& args) {
    const std::string cmd = "cd '" + d + "' && timeout -k 5 60 '" KORVA_PROBE_CASE "' -v5 -standalone " + args + " < " +
                            answers + " > console.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  ASSERT_EQ(run_with("take", "-outtype legacy"), 0) << slurp(d + "/console.txt");
  ASSERT_TRUE(fs::exists(d + "/snap.snp"));
  EXPECT_EQ(run_with("continue", kBin), 2000 % 256);
  const std::string text = unwrapped(slurp(d + "/console.txt"));
  EXPECT_NE(text.find("a run from a snapshot reads none, so nothing would be recorded"), std::string::npos) << text;
  EXPECT_NE(text.find("Abnormal termination of KORVA by OUTFILE_DEF"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(d + "/probe.hdout"));
}

}  // namespace
}  // namespace korva::test
