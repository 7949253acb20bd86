// The case executable run on map and page files that are valid but unusual:
// a page file that holds data lines before its first key line, and empty
// sections directly followed by another key line or by ENDPAGE. The run must
// read them and run to its end; a file that really names itself must still
// end with the nesting message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
  int status = -1;  // exit status as the system keeps it (low 8 bits)
  std::string out;  // standard output and error together
};

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Answers of the console dialogue: start from data, no snapshot, the map
// file, one run, no output file, no screen plot, no substitution variables.
const std::string kAnswers = "0\n0\nlead_data.map\n1\n0\n0\n0\n";

// Runs the case stand-alone in a folder of its own holding the fixture files
// (with the page file's text replaced when `page` is given). A run that has
// not ended after a minute is stopped (status 124).
Result run_case(const std::string& page = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/e2e_" + info->test_suite_name() + "_" + info->name() +
                          "_" + std::to_string(::getpid());
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/input/";
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" + cases + "lead_data.map' '" + cases +
               "lead_data.dta' '" + dir + "/'")
                  .c_str());
  std::ofstream(dir + "/answers") << kAnswers;
  if (!page.empty()) std::ofstream(dir + "/lead_data.dta") << page;
  const std::string cmd = "cd '" + dir + "' && timeout -k 5 60 '" + KORVA_E2E_CASE +
                          "' -startup:alone < answers > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  Result r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(dir + "/console.txt");
  std::system(("rm -rf '" + dir + "'").c_str());
  return r;
}

TEST(InputFilesE2E, PageWithDataLinesBeforeItsFirstKeyRunsToTheEnd) {
  const Result r = run_case();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Too many nested data files"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("End_Of_File"), std::string::npos) << r.out;
  // The case's own steps ran to the finish time.
  EXPECT_NE(r.out.find("case step 2 TIME= 0.002000 last"), std::string::npos) << r.out;
}

TEST(InputFilesE2E, PageThatNamesItselfEndsWithTheNestingMessage) {
  const Result r = run_case("INCLUDE lead_data.dta\nENDPAGE\n");
  EXPECT_EQ(r.status, 2000 % 256) << r.out;
  EXPECT_NE(r.out.find("KORVA: Too many nested data files (more than"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("An INCLUDE or MAP: line probably names its own file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Data file name: lead_data.dta"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR: Abnormal termination of KORVA by OPENFILE"), std::string::npos) << r.out;
}

}  // namespace
