// Linked runs of projects with lines between them, each project under a
// fake design environment of its own (tests/tools/fake_peer): the line
// names of message 19, the line table of message 25 (types, hosts, ports,
// ids) and its total, and the numbering of line-constants files by
// instance (messages 26 and 27).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../e2e_probe/probe_support.hpp"
#include "free_port.hpp"

namespace {

using korva::e2e::slurp;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool python_available() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

const std::string kExit0 = std::string(KORVA_PROBE_CASE) + " exiting.  Status code = 0";
const std::string kExit2000 = std::string(KORVA_PROBE_CASE) + " exiting.  Status code = 2000";

// The set-up of a project from its map file, then the line table, a grant
// of all steps and the end of the run.
std::string scenario(const std::string& map, const std::string& before_map, const std::string& table,
                     const std::string& before_end = "") {
  return "probe\n" + before_map + "send 10 s:" + map +
         "\n"
         "send 19\n"
         "expect 2\n"
         "expect 19\n"
         "expect 20\n" +
         table +
         "send 1 i:100000\n"
         "expect 0\n"
         "send 0\n" +
         before_end +
         "expect -999\n"
         "send -999\n";
}

class XplLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!python_available()) GTEST_SKIP() << "python3 is not available";
  }
  // Runs the projects at the same time, each under its own fake peer in a
  // folder of its own holding the fixtures; their records.
  std::vector<std::string> run(const std::vector<std::string>& scenarios) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string cmd;
    std::vector<std::string> dirs;
    for (std::size_t k = 0; k < scenarios.size(); ++k) {
      const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/xpl_" + info->name() + "_" + std::to_string(k) +
                              "_" + std::to_string(::getpid());
      std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp " + KORVA_TEST_CASES_DIR + "/probe_xpl/* '" +
                   dir + "/'")
                      .c_str());
      std::ofstream(dir + "/scenario") << scenarios[k];
      cmd += "(cd '" + dir + "' && python3 " + KORVA_FAKE_PEER + " --timeout 30 scenario -- " + KORVA_PROBE_CASE +
             " -v5 -locale english-us > record.txt 2>&1) & ";
      dirs.push_back(dir);
    }
    cmd += "wait";
    std::system(cmd.c_str());
    std::vector<std::string> records;
    for (const std::string& dir : dirs) {
      records.push_back(slurp(dir + "/record.txt"));
      std::system(("rm -rf '" + dir + "'").c_str());
    }
    return records;
  }
};

TEST_F(XplLinked, NamesOutAndTheLineTableIn) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string port = std::to_string(korva::test::free_port());
    const auto r = run({scenario("srv.map", "", "send 25 i:1 i:0 s:10.9.9.9 i:" + port + " i:5\n"),
                        scenario("cli.map", "", "send 25 i:1 i:0 s:127.0.0.1 i:" + port + " i:4\n")});
    if (has(r[0], "cannot be bound")) continue;  // the port was taken meanwhile
    SCOPED_TRACE(r[0] + "\n=====\n" + r[1]);
    EXPECT_TRUE(has(r[0], "recv 19 1 0 'xl'\n"));
    EXPECT_TRUE(has(r[1], "recv 19 0 1 'xl'\n"));
    // The trace lines: own id, line, port, host as received, peer id.
    EXPECT_TRUE(has(r[0], "server lines: Clientid, name, port, host,frn clientid"));
    EXPECT_TRUE(has(r[0], port + "  10.9.9.9           5"));
    EXPECT_TRUE(has(r[1], "client lines: Clientid, name, port, host, frn clientid"));
    EXPECT_TRUE(has(r[1], port + "  127.0.0.1           4"));
    // Both run to their end over the line.
    for (const std::string& rec : r) {
      EXPECT_TRUE(has(rec, "recv 0 0 0"));
      EXPECT_TRUE(has(rec, kExit0));
    }
    return;
  }
  FAIL() << "no free port could be had";
}

TEST_F(XplLinked, AWrongTotalEndsTheRun) {
  const auto r = run({scenario("srv.map", "", "send 25 i:2 i:0 s:h i:4000 i:5 i:0 s:h i:4001 i:6\nexpect 14\n")});
  SCOPED_TRACE(r[0]);
  EXPECT_TRUE(has(r[0], "Total number received does not match the total number of XPL lines"));
  EXPECT_TRUE(has(r[0], "Abnormal termination of KORVA by REC_XPL_PORT"));
  EXPECT_TRUE(has(r[0], kExit2000));
  EXPECT_FALSE(has(r[0], "killed"));
}

TEST_F(XplLinked, LineConstantsFilesNumberedByInstance) {
  // Instance 2 of 2; files whose name begins with cable1 are numbered by
  // instance. Only cable1_002.tlo exists.
  // The instance asks for leave to merge the instances' files (21); no
  // leave is given.
  const auto r = run({scenario("numbered.map", "send 26 i:0 i:2 i:2\nsend 27 i:1 s:cable1 s:\n", "",
                               "expect 21\nsend 33\n")});
  SCOPED_TRACE(r[0]);
  EXPECT_TRUE(has(r[0], "recv 0 0 0"));
  EXPECT_TRUE(has(r[0], kExit0));
  EXPECT_FALSE(has(r[0], "timeout"));
  // Without the numbering the run looks for cable1.tlo, which is not there.
  const auto plain = run({"probe\nsend 10 s:numbered.map\nsend 19\nexpect 14\nexpect -999\nsend -999\n"});
  EXPECT_TRUE(has(plain[0], "cable1.tlo")) << plain[0];
  EXPECT_TRUE(has(plain[0], kExit2000)) << plain[0];
  EXPECT_FALSE(has(plain[0], "killed")) << plain[0];
}

}  // namespace
