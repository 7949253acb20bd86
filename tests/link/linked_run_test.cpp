// The real program against the fake design environment (tests/tools/
// fake_peer) on 127.0.0.1: a linked run from set-up to shutdown, a run
// aborted by a fatal error, the other byte order, and peers that send a bad
// probe, an oversized frame or an out-of-range index.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "free_port.hpp"

namespace {

using korva::test::free_port;

const std::string kMap =
    "DIMENSIONS:\n STOR = 10\n STORF = 10\n STOF = 5\n CX = 5\n"
    "PARAMETERS:\n TITLE = 'Linked case'\n TIME_STEP = 1e-3\n PRINT_STEP = 2e-3\n FINISH_TIME = 5e-3\n"
    "ENDCASE:\n";

// Set-up: start from case.map, one voltage meter and one power meter.
const std::string kSetup =
    "probe\n"
    "send 10 s:case.map\n"
    "send 17 i:1 i:1 i:1 i:0 i:0\n"
    "send 18 i:1 i:1 i:1\n"
    "send 20 i:1 i:0 i:0 i:0\n"
    "send 19\n"
    "expect 2\n"
    "expect 20\n";

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool python_available() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

// Runs the case under the fake peer with the scenario; the peer's record.
std::string run_linked(const std::string& scenario, const std::string& options = "", const std::string& env = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/linked_" + info->name() + "_" + std::to_string(::getpid());
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  std::ofstream(dir + "/case.map") << kMap;
  std::ofstream(dir + "/scenario") << scenario;
  const std::string cmd = "cd " + dir + " && " + env + " python3 " + KORVA_FAKE_PEER + " --timeout 15 " + options +
                          " scenario -- " + KORVA_LINK_CASE + " -v5 -locale english-us > record.txt 2>&1";
  std::system(cmd.c_str());
  const std::string record = slurp(dir + "/record.txt");
  std::system(("rm -rf " + dir).c_str());
  return record;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kExit0 = std::string(KORVA_LINK_CASE) + " exiting.  Status code = 0";
const std::string kExit2000 = std::string(KORVA_LINK_CASE) + " exiting.  Status code = 2000";

class LinkedRun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!python_available()) GTEST_SKIP() << "python3 is not available";
  }
};

TEST_P(LinkedRun, FromSetUpToShutdown) {
  const std::string scenario = kSetup +
                               // Register STOF(1) (type 3, index 1), grant 3 steps, pause.
                               "send 2 i:0x03000001\n"
                               "expect 7\n"
                               "send 1 i:3\n"
                               "expect 1\n"
                               "send 28\n"
                               "expect 4\n"
                               // A slider: CX(1) := 2.5, read back through STOF(1).
                               "send 4 i:1 r:2.5\n"
                               "expect 9\n"
                               "send 8\n"
                               "expect 15\n"
                               "expect 16\n"
                               "send 1 i:10\n"
                               "expect 1 r\n"
                               "expect 0\n"
                               "send 0\n"
                               "expect -999\n"
                               "send -999\n";
  const std::string r = run_linked(scenario, GetParam() ? "--swap" : "");
  SCOPED_TRACE(r);
  EXPECT_TRUE(has(r, "recv 2 0 2 1 1 1 "));  // channels, print samples, runs, run index, client id
  EXPECT_TRUE(has(r, "recv 20 2000.0"));
  EXPECT_TRUE(has(r, "recv 7 50331649"));
  EXPECT_TRUE(has(r, "recv 9 1"));
  EXPECT_TRUE(has(r, "recv 15 0.0"));
  EXPECT_TRUE(has(r, "recv 16 0.0 0.0 0.0"));
  EXPECT_TRUE(has(r, "recv 1 2.5"));  // the registered value after the slider change
  EXPECT_TRUE(has(r, "recv 0 0 0"));  // end of the last run, no transmitter values
  EXPECT_TRUE(has(r, "recv -999"));
  EXPECT_TRUE(has(r, "case step 4 CX1=  2.50"));
  EXPECT_TRUE(has(r, "case step 5 CX1=  2.50"));
  EXPECT_TRUE(has(r, kExit0));
  EXPECT_TRUE(has(r, "exit 0\n"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, LinkedRun, ::testing::Values(false, true));

class LinkedRunStop : public LinkedRun {};

// The design environment answers stop when the two granted steps are used
// up (step 2): the run does one more step and ends; the later steps are not
// run.
TEST_F(LinkedRunStop, StopAnswerEndsTheRunAfterOneMoreStep) {
  const std::string r = run_linked(kSetup +
                                   "send 1 i:2\n"
                                   "expect 1\n"  // the values of step 0: stop is read when the grant runs out
                                   "send 0\n"
                                   "expect 0\n"
                                   "send 0\n"
                                   "expect -999\n"
                                   "send -999\n");
  SCOPED_TRACE(r);
  for (const char* step : {"case step 0 ", "case step 1 ", "case step 2 ", "case step 3 "}) EXPECT_TRUE(has(r, step));
  EXPECT_FALSE(has(r, "case step 4 "));
  EXPECT_TRUE(has(r, "recv -999"));
  EXPECT_TRUE(has(r, kExit0));
}

class LinkedFailure : public LinkedRun {};

TEST_F(LinkedFailure, FatalErrorAbortsTheRun) {
  const std::string r = run_linked(kSetup +
                                       "send 1 i:5\n"
                                       "expect 14\n"
                                       "expect 10\n"
                                       "expect 0\n"
                                       "expect -999\n"
                                       "send -999\n",
                                   "", "LINK_CASE_ABORT_STEP=1");
  SCOPED_TRACE(r);
  EXPECT_TRUE(has(r, "recv 14 0 0 2 1 'Case fault for the test'"));
  EXPECT_TRUE(has(r, "recv 10"));
  EXPECT_TRUE(has(r, "recv 0 0 0"));
  EXPECT_TRUE(has(r, "Abnormal termination of KORVA by LINK_CASE"));
  EXPECT_TRUE(has(r, kExit2000));
  EXPECT_TRUE(has(r, "exit 208\n"));  // 2000 as the system keeps it
}

TEST_F(LinkedFailure, BadPeersEndTheRunCleanly) {
  struct Case {
    std::string scenario;
    std::string report;
  } cases[] = {
      {"probe 0x01020304\nsend 19\nexpect -999\n", "Exchange Error: Bad key value received."},
      {"probe\nframe 100000000 i:10\nexpect -999\n", "Exchange Error: Bad frame length received."},
      {kSetup + "send 4 i:99 r:1.0\nexpect 14\nexpect -999\nsend -999\n", "Invalid address of Slider/Switch/Dial"},
      {"probe\nsend 10 s:case.map\nclose\n", "Exchange Error: Unexpected closure of transport mechanism."},
      // A map file that is a device (it never ends a line) is refused, not
      // read for ever.
      {"probe\nsend 10 s:/dev/zero\nsend 19\nexpect 14\nexpect -999\nsend -999\n",
       "'KORVA: File for read is a device or a pipe, not a file: /dev/zero'"},
  };
  for (const Case& c : cases) {
    const std::string r = run_linked(c.scenario);
    SCOPED_TRACE(r);
    EXPECT_TRUE(has(r, c.report));
    EXPECT_TRUE(has(r, kExit2000));
    EXPECT_FALSE(has(r, "killed"));
  }
}

TEST(LinkedStart, NothingListens) {
  const std::string port = std::to_string(free_port());
  const std::string out = std::string(KORVA_TEST_BINARY_DIR) + "/nothing_listens.txt";
  const int rc = std::system((std::string(KORVA_LINK_CASE) + " -v5 -locale english-us -host 127.0.0.1 -port " + port +
                              " > " + out + " 2>&1")
                                 .c_str());
  const std::string r = slurp(out);
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_TRUE(has(r, "Failed to connect to 127.0.0.1:" + port + "\n")) << r;
  EXPECT_TRUE(has(r, "Connection Refused: 10061")) << r;
  EXPECT_TRUE(has(r, std::string(KORVA_LINK_CASE) + " exiting.  Status code = 1")) << r;
}

}  // namespace
