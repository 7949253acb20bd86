// The record output of a linked run: the link case sends a display value
// every step under the fake design environment, with "-outtype bin" and a
// map whose definition lines make module 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "record_dump.hpp"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// A step of 1e-3 and a finish time of 5e-3 give five steps, which the display test counts on when
// it asks for at least five values. The one definition line makes module 1 as record /1.
const std::string kMap =
    "DIMENSIONS:\n STOR = 10\n STORF = 10\n STOF = 5\n CX = 5\n"
    "PARAMETERS:\n TITLE = 'Linked case'\n TIME_STEP = 1e-3\n PRINT_STEP = 2e-3\n FINISH_TIME = 5e-3\n"
    "DATAStruct:\n 1\n1 1 -1 1\n"
    "ENDCASE:\n";

struct Linked {
  std::string record;
  std::string hdout;  // the record file's path, empty when none was written
};

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

Linked run_linked(const std::string& dir, bool displays_off) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/case.map") << kMap;
  // Message 10 names the map and message 19 ends the set-up, so the optional message 26, whose
  // first value 1 turns the displays off, has to go out before 19.
  std::ofstream(dir + "/scenario") << "probe\n"
                                      "send 10 s:case.map\n"
                                   << (displays_off ? "send 26 i:1 i:0 i:0\n" : "")
                                   << "send 19\n"
                                      "expect 2\n"
                                      "send 1 i:10\n"
                                      "expect 0\n"
                                      "send 0\n"
                                      "expect -999\n"
                                      "send -999\n";
  const std::string cmd = "cd " + dir + " && LINK_CASE_DISPLAY=1 python3 " + KORVA_FAKE_PEER +
                          " --timeout 15 scenario -- " + KORVA_LINK_CASE +
                          " -v5 -locale english-us -outtype bin -outwriter " + KORVA_TEST_RECORD_LIB +
                          " > record.txt 2>&1";
  // The status is not looked at here: the output goes to record.txt, and the tests search that
  // text for "exit 0".
  std::system(cmd.c_str());
  Linked r;
  r.record = slurp(dir + "/record.txt");
  // The scenario sends no output name, so the file is found by its extension. The folder was
  // emptied above, so a hit belongs to this run.
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".hdout") r.hdout = f.path().string();
  return r;
}

class RecordOutputLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs; dir_ is then
    // empty and remove_all finds nothing to delete.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    dir_ = std::string(KORVA_TEST_BINARY_DIR) + "/record_linked_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(RecordOutputLinked, DisplayValuesGoToTheGraphicsGroup) {
  const Linked r = run_linked(dir_, false);
  SCOPED_TRACE(r.record);
  EXPECT_NE(r.record.find("recv 11 1 4 "), std::string::npos);
  EXPECT_NE(r.record.find("exit 0\n"), std::string::npos);
  ASSERT_FALSE(r.hdout.empty());
  const RecordDump d(r.hdout);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.attr("/1/4", "Name"), "Graphics");
  EXPECT_EQ(d.attr("/1/4", "Source"), "Graphics");
  EXPECT_EQ(d.attr("/1/4/0", "Name"), "Record");
  // Display traces are numbered from 0x200001 on. Their time domains continue the count of the
  // common domain 0x100001, so the first display gets 0x100002.
  const std::string trace = "/1/4/0/" + std::to_string(0x200001);
  EXPECT_EQ(d.attr(trace, "Name"), "Pd");
  const std::string domain = "/" + std::to_string(0x100002);
  EXPECT_EQ(d.attr(domain, "Name"), "Pd:Domain");
  // One value per call: one a step of the five-step run.
  const auto v = d.values(1, trace);
  const auto t = d.values(1, domain);
  ASSERT_EQ(v.size(), t.size());
  EXPECT_GE(v.size(), 5u);
  // The sent value grows by 10 from call to call, so a lost sample would show as a difference of
  // 20.
  for (std::size_t k = 1; k < v.size(); ++k) {
    EXPECT_GT(t[k], t[k - 1]) << k;
    EXPECT_EQ(v[k] - v[k - 1], 10.0) << k;
  }
}

TEST_F(RecordOutputLinked, DisplaysOffRecordsNothing) {
  const Linked r = run_linked(dir_, true);
  SCOPED_TRACE(r.record);
  EXPECT_EQ(r.record.find("recv 11 "), std::string::npos);
  EXPECT_NE(r.record.find("exit 0\n"), std::string::npos);
  ASSERT_FALSE(r.hdout.empty());
  const RecordDump d(r.hdout);
  ASSERT_TRUE(d.ok);
  EXPECT_TRUE(d.has("/1"));
  // The map still defines module 1, so the file and /1 exist; only the graphics group is absent,
  // since no display value came to create it.
  EXPECT_FALSE(d.has("/1/4"));
}

}  // namespace
}  // namespace korva::test
