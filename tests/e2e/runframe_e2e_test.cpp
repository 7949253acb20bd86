// The case executable run as a subprocess: command-line forms, exit lines
// and statuses, the run's steps on the console, fatal errors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../link/free_port.hpp"

namespace {

using korva::test::free_port;

struct Result {
  int status = -1;  // exit status as the system keeps it (low 8 bits)
  std::string out, err;
  double children_cpu_ms = 0.0;  // user and system time of the shell and the run
};

double rusage_children_ms() {
  struct rusage u;
  ::getrusage(RUSAGE_CHILDREN, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The milliseconds of the closing line "     Total CPU Time: hh:mm:ss.mmm", or -1.
double reported_cpu_ms(const std::string& out) {
  const std::string key = "\n     Total CPU Time: ";
  const auto at = out.find(key);
  if (at == std::string::npos) return -1.0;
  int h = 0, m = 0, s = 0, ms = 0;
  if (std::sscanf(out.c_str() + at + key.size(), "%2d:%2d:%2d.%3d", &h, &m, &s, &ms) != 4) return -1.0;
  return ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The case's map file: no electrical network, 1 ms steps, 2 ms print step.
std::string map_file(const std::string& finish_time) {
  return "! A case without electrical network\n"
         "DIMENSIONS:\n"
         " STOR = 10\n"
         " STORF = 10\n"
         "PARAMETERS:\n"
         " TITLE = 'End-to-end case'\n"
         " TIME_STEP = 1e-3\n"
         " PRINT_STEP = 2e-3\n"
         " FINISH_TIME = " + finish_time + "\n"
         "ENDCASE:\n";
}

// Answers of the console dialogue: start from data, no snapshot, the map
// file, one run, no output file, no screen plot, no substitution variables.
const std::string kAnswers = "0\n0\ne2e.map\n1\n0\n0\n0\n";

// Runs the case in a folder of its own holding the map file, with the
// arguments (as the shell should see them), an environment prefix and a
// text on standard input.
Result run_case(const std::string& args, const std::string& env = "", const std::string& input = kAnswers,
                const std::string& finish_time = "5e-3") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/e2e_" + info->test_suite_name() + "_" + info->name() +
                          "_" + std::to_string(::getpid());
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  {
    std::ofstream in(dir + "/answers");
    in << input;
    std::ofstream map(dir + "/e2e.map");
    map << map_file(finish_time);
  }
  const std::string cmd = "cd " + dir + " && " + env + " " + KORVA_E2E_CASE + " " + args +
                          " < answers > stdout.txt 2> stderr.txt";
  const double before = rusage_children_ms();
  const int rc = std::system(cmd.c_str());
  Result r;
  r.children_cpu_ms = rusage_children_ms() - before;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(dir + "/stdout.txt");
  r.err = slurp(dir + "/stderr.txt");
  std::system(("rm -rf " + dir).c_str());
  return r;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  std::string l;
  while (std::getline(ss, l)) v.push_back(l);
  return v;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text))
    if (l == line) return true;
  return false;
}

const std::string kProg = KORVA_E2E_CASE;
const std::string kExit0 = kProg + " exiting.  Status code = 0";


// The steps of the case's run: 1 ms steps up to 5 ms, step 0 included.
const std::vector<std::string> kSteps = {
    "case step 0 TIME= 0.000000", "case step 1 TIME= 0.001000", "case step 2 TIME= 0.002000",
    "case step 3 TIME= 0.003000", "case step 4 TIME= 0.004000", "case step 5 TIME= 0.005000 last"};

std::vector<std::string> step_lines(const std::string& out) {
  std::vector<std::string> v;
  for (const auto& l : lines_of(out))
    if (l.rfind("case step", 0) == 0) v.push_back(l);
  return v;
}

TEST(RunframeE2E, NoArgumentsRunsNothing) {
  const Result r = run_case("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(RunframeE2E, StandAloneOlderFormRunsEveryStep) {
  const Result r = run_case("-v4 -v3 -v2 -startup:alone");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(step_lines(r.out), kSteps);
  EXPECT_TRUE(has_line(r.out, " ****"));
  EXPECT_NE(r.out.find(" * KORVA for HALDO v5: Build# "), std::string::npos);
  EXPECT_TRUE(has_line(r.out, "case begin, client id 1"));
  EXPECT_NE(r.out.find(" ENTER MAP FILE NAME:"), std::string::npos);  // set up by the console dialogue
  EXPECT_TRUE(has_line(r.out, "         Input file: e2e.map                           "));
  EXPECT_TRUE(has_line(r.out, " => This run is  40% complete.")) << r.out;
  EXPECT_EQ(r.out.find("exiting"), std::string::npos);  // the older form prints no exit line
  // Closing report of the older form: numbered messages with the start date and the elapsed milliseconds.
  EXPECT_NE(r.out.find("\n         Start Date: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n       Elapsed Time: 00:00:0"), std::string::npos) << r.out;
}

TEST(RunframeE2E, CurrentFormWithoutLinkRunsStandAlone) {
  for (const char* args : {"-V5 -port 4000", "-v5 -port 4000 -locale english-us -standalone"}) {
    const Result r = run_case(args);
    EXPECT_EQ(r.status, 0) << args;
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 2u) << args;
    EXPECT_EQ(lines[0], "Requested locale = english-us") << args;
    EXPECT_EQ(lines[1].rfind("Current locale = ", 0), 0u) << lines[1];
    EXPECT_EQ(step_lines(r.out), kSteps) << args;
    EXPECT_EQ(lines.back(), kExit0) << args;
    // Closing report of the current form: catalogue lines, with the run's own
    // processor time (no more than what the shell and the run used together).
    const double cpu = reported_cpu_ms(r.out);
    EXPECT_GE(cpu, 0.0) << r.out;
    EXPECT_LE(cpu, r.children_cpu_ms + 2.0) << r.out;
    EXPECT_EQ(r.out.find("Start Date:"), std::string::npos);
  }
}

TEST(RunframeE2E, FailedConnectionEndsWithStatusOne) {
  const int port = free_port();
  const Result r = run_case("-v5 -locale english-us -port " + std::to_string(port));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.err, kProg + ": Connection refused")) << r.err;
  EXPECT_TRUE(has_line(r.err, "Failed to connect to localhost:" + std::to_string(port))) << r.err;
  EXPECT_TRUE(step_lines(r.out).empty());
  EXPECT_EQ(r.out.find(" ****"), std::string::npos);  // the solver did not run
  EXPECT_EQ(lines_of(r.out).back(), kProg + " exiting.  Status code = 1");
}

TEST(RunframeE2E, OlderFormPositionalArguments) {
  struct Case {
    std::string args;
    bool runs;
    std::string out;  // expected whole output when nothing runs
    std::string client;
  };
  const Case cases[] = {
      {"-v3 -v4 -startup:alone", false, "", ""},  // flags out of order: nothing runs
      {"-startup:alone /ID 7", false, kProg + " exiting. Incompatible KORVA library. ", ""},
      {"-startup:alone x /ID 7", true, "", "case begin, client id 7"},
      {"-startup:alone x /id 70000", true, "", "case begin, client id 4464"},
      {"-startup:alone x /ID", true, "", "case begin, client id 1"},  // no value: ignored
  };
  for (const Case& c : cases) {
    const Result r = run_case(c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    if (c.runs) {
      EXPECT_TRUE(has_line(r.out, c.client)) << c.args << "\n" << r.out;
      EXPECT_EQ(step_lines(r.out), kSteps) << c.args;
    } else {
      EXPECT_EQ(r.out, c.out) << c.args;
    }
  }
}

TEST(RunframeE2E, FatalErrorEndsTheRunWithStatus2000) {
  struct Case {
    std::string args;
    bool exit_line;
  };
  for (const Case& c : {Case{"-v5", true}, Case{"-startup:alone", false}}) {
    const Result r = run_case(c.args, "E2E_ABORT_STEP=2");
    EXPECT_EQ(r.status, 2000 & 0xFF) << c.args;
    EXPECT_NE(r.out.find(" ERROR: Abnormal termination of KORVA by E2E_CASE    "), std::string::npos) << r.out;
    EXPECT_EQ(step_lines(r.out), std::vector<std::string>(kSteps.begin(), kSteps.begin() + 2)) << c.args;
    EXPECT_EQ(has_line(r.out, kProg + " exiting.  Status code = 2000"), c.exit_line) << c.args << "\n" << r.out;
  }
}

TEST(RunframeE2E, CorruptStoragePointersStopTheRun) {
  const Result r = run_case("-startup:alone", "E2E_CORRUPT_STEP=3");
  EXPECT_EQ(r.status, 2000 & 0xFF);
  EXPECT_TRUE(has_line(r.out, " ERROR: Storage Pointers have become Corrupt!")) << r.out;
  EXPECT_NE(r.out.find(" ERROR: Abnormal termination of KORVA by CHKNEXC     "), std::string::npos);
  EXPECT_EQ(step_lines(r.out).size(), 4u);  // steps 0 to 3: the check follows the output code
}

TEST(RunframeE2E, DurationTooLongForTheTimeStep) {
  // 3e9 steps of 1 ms: more than a 32-bit step counter holds.
  const Result r = run_case("-v5", "", kAnswers, "3e6");
  EXPECT_EQ(r.status, 2000 & 0xFF);
  EXPECT_NE(r.out.find("Duration of run is too long for the selected time step."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR: Abnormal termination of KORVA by INITCOM"), std::string::npos);
  EXPECT_TRUE(step_lines(r.out).empty());
  EXPECT_EQ(lines_of(r.out).back(), kProg + " exiting.  Status code = 2000");
}

}  // namespace
