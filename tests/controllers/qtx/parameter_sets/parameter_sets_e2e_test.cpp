// End to end: the parameter-set test case runs through the run loop and sets
// up one QTX instance logging to the console: the console shows the set's
// title, its 261 lines and "Set Model done".
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// Runs a case executable stand-alone in a scratch folder; returns its exit status.
int RunCase(const std::string& exe, const std::string& tag, std::string& console) {
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/parset_e2e_" + tag + "_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/run");
  std::filesystem::copy_file(std::string(KORVA_TEST_CASES_DIR) + "/qtx_parsets/parset.map", dir + "/run/parset.map");
  // From data, no snapshot, the map file, one run, output file "ps", no plot, no variables.
  std::ofstream(dir + "/run/answers") << "0\n0\nparset.map\n1\n1\nps\n0\n0\n";
  const std::string cmd = "cd '" + dir + "/run' && timeout -k 5 60 '" + exe + "' -startup:alone < answers > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  console = Slurp(dir + "/run/console.txt");
  std::filesystem::remove_all(dir);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void ExpectSetOnConsole(const std::string& exe, const std::string& tag, const std::string& title, int set) {
  std::string console;
  ASSERT_EQ(RunCase(exe, tag, console), 0) << console;
  const std::string block = "Set Defaults done\n";
  const std::string body = "Parameter set: " + title + "\n" + ApplySet(set).log + "Set Model done\n";
  EXPECT_EQ(Count(console, "Parameter set: "), 1) << console;
  EXPECT_EQ(Count(console, body), 1) << console;
  EXPECT_LT(console.find(block), console.find(body)) << console;
  EXPECT_EQ(Count(console, "Read Config done\n"), 1) << console;
}

TEST(QtxParSetCase, SetNumber9ShowsTheDeBdewLinesAs50Hz) {
  ExpectSetOnConsole(KORVA_PARSET_CASE_9, "9", "50Hz", 1);
}

TEST(QtxParSetCase, SetNumber36ShowsItsTitleAndLines) {
  ExpectSetOnConsole(KORVA_PARSET_CASE_36, "36", "US IEEE1547:2018", 36);
}

}  // namespace
