// A run continued from a snapshot: the whole run, the same run stopped by a
// snapshot at half time, the second half started from that snapshot, and a
// third part started from a snapshot that a restored run wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> step_lines(const std::string& out) {
  std::vector<std::string> v;
  std::stringstream ss(out);
  for (std::string l; std::getline(ss, l);)
    if (l.rfind("case step", 0) == 0) v.push_back(l);
  return v;
}

class SnapshotE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(KORVA_TEST_BINARY_DIR) + "/e2e_snapshot_" + std::to_string(::getpid());
    std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str());
    std::ofstream(dir_ + "/e2e.map") << "! A case without electrical network\n"
                                        "DIMENSIONS:\n"
                                        " STOR = 10\n"
                                        " STORF = 10\n"
                                        "PARAMETERS:\n"
                                        " TITLE = 'Snapshot case'\n"
                                        " TIME_STEP = 1e-3\n"
                                        " PRINT_STEP = 1e-3\n"
                                        " FINISH_TIME = 10e-3\n"
                                        "ENDCASE:\n";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Runs the case stand-alone with the console answers; returns its output.
  std::string run(const std::string& answers, int* status = nullptr) {
    std::ofstream(dir_ + "/answers") << answers;
    const std::string cmd = "cd " + dir_ + " && " + KORVA_E2E_CASE + " -startup:alone < answers > stdout.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return slurp(dir_ + "/stdout.txt");
  }
  std::string dir_;
};

TEST_F(SnapshotE2E, SecondHalfFromASnapshotAgreesWithTheWholeRun) {
  // Start from data, no snapshot, the map file, one run, no output file,
  // no screen plot, no substitution variables.
  const auto whole = step_lines(run("0\n0\ne2e.map\n1\n0\n0\n0\n"));
  ASSERT_EQ(whole.size(), 11u);

  // The same with one snapshot at 5 ms.
  const std::string first = run("0\n1\n5e-3\nhalf.snp\ne2e.map\n1\n0\n0\n0\n");
  EXPECT_EQ(step_lines(first), whole);
  EXPECT_NE(first.find("Snapshot: Time:  0.50000000E-02  File: half.snp"), std::string::npos) << first;
  EXPECT_NE(first.find("           Snapshot: half.snp"), std::string::npos);  // the end listing
  EXPECT_FALSE(std::ifstream(dir_ + "/half.snp.tmp").good());

  // From the snapshot: a snapshot at 3 ms after its start, time not
  // relabelled, one run, no output, no plot, the snapshot, 5 ms more.
  int status = -1;
  const std::string second = run("1\n1\n3e-3\nagain.snp\n0\n1\n0\n0\nhalf.snp\n5e-3\n0\n", &status);
  EXPECT_EQ(status, 0) << second;
  const auto tail = step_lines(second);
  const std::vector<std::string> want(whole.begin() + 6, whole.end());
  EXPECT_EQ(tail, want) << second;
  EXPECT_NE(second.find("File: again.snp"), std::string::npos) << second;

  // A snapshot written by a restored run starts a run just as well.
  const std::string third = run("1\n0\n0\n1\n0\n0\nagain.snp\n2e-3\n0\n", &status);
  EXPECT_EQ(status, 0) << third;
  const std::vector<std::string> last(whole.begin() + 9, whole.end());
  EXPECT_EQ(step_lines(third), last) << third;
}

}  // namespace
