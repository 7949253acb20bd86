// End to end: the test case executable runs the Mardo controller from its
// dynamics code, its state in STORI, with configuration files in the parent
// of its working folder; a run from a snapshot goes on as the uninterrupted
// run does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the case stand-alone in dir with the answers on standard input.
int run_case(const fs::path& dir, const std::string& answers, std::string& console) {
  std::ofstream(dir / "answers") << answers;
  const std::string cmd = "cd '" + dir.string() + "' && timeout -k 5 120 '" + std::string(KORVA_MARDO_CASE) +
                          "' -startup:alone < answers > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  console = slurp(dir / "console.txt");
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Rows of base_01.out .. base_05.out joined, keyed by the step of 1 ms.
std::map<long, std::vector<double>> rows(const fs::path& dir, const std::string& base) {
  std::map<long, std::vector<double>> out;
  for (int k = 1; k <= 5; ++k) {
    std::ifstream f(dir / (base + "_0" + std::to_string(k) + ".out"));
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (v.empty()) continue;
      auto& r = out[std::lround(v[0] / 0.001)];
      r.insert(r.end(), v.begin() + 1, v.end());
    }
  }
  return out;
}

struct Folder {
  fs::path root, work;
  Folder() {
    root = fs::path(KORVA_TEST_BINARY_DIR) / ("mardo_case_" + std::to_string(::getpid()));
    fs::remove_all(root);
    work = root / "work";
    fs::create_directories(work);
    const fs::path cases = KORVA_TEST_CASES_DIR;
    fs::copy_file(cases / "mardo" / "mardo.map", work / "mardo.map");
    fs::copy_file(cases / "mardo" / "Mardo_Cfg1.txt", root / "Mardo_Cfg1.txt");
    fs::copy_file(cases / "mardo" / "Mardo_Cfg2.txt", root / "Mardo_Cfg2.txt");
  }
  ~Folder() { fs::remove_all(root); }
};

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(MardoCase, RunsFromDataAndGoesOnFromASnapshot) {
  Folder d;
  std::string console;
  ASSERT_EQ(run_case(d.work, "0\n1\n1.0\nsnap\nmardo.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const std::string cfg1 = "Opening " + d.work.string() + "/..//Mardo_Cfg1.txt\n";
  const std::string expected =
      "At start of mrd_Mardo_CInterface...\n"
      "Number of bytes used for storing internal state data: 257656\n"
      "This is : 64414 Integer state variables...\n"
      "******************************\n";
  EXPECT_NE(console.find(expected), std::string::npos) << console;
  EXPECT_NE(console.find("*   External state buffer    *\n"), std::string::npos);
  EXPECT_NE(console.find("t = 0.000: Reading initial config file\n" + cfg1 +
                         "Configuration File: 1.0-test \n"
                         "GridService.PwrAtNomPoi: 1000.000\n"
                         "GridService.PwrRtNomPoi: 500.000\n"
                         "GridService.PwrApNomPoi: 2000.000\n"
                         "Meas.VtgNom: 400.000\n"
                         "FrqDroop.FrqOffsets[3]: 0.050\n"
                         "!!!!\n! UNRECOGNIZED PARAMETER: 'Grid.Unknown' Please check spelling!!\n!!!!\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Syntax error, line 10\n"), std::string::npos);
  EXPECT_NE(console.find("ReloadTime[0]: 1.500\nReloadFile[0]: 2\n"), std::string::npos);
  EXPECT_NE(console.find("t = 1.520: Reading additional config file\nOpening " + d.work.string() +
                         "/..//Mardo_Cfg2.txt\nGridService.PwrAtNomPoi: 2000.000\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(count(console, "At start of mrd_Mardo_CInterface"), 1u);
  ASSERT_TRUE(fs::exists(d.work / "snap.snp"));

  // Channels as predicted: the per-unit values of the inputs, held between
  // the controller's calls every 40 steps; the rating of the reload halves
  // the active-power ones from the call at 1.52 s on. Off the grid with
  // grid-forming inverters available, the island manager starts in plant
  // state 0 with code 8, enters plant state 2 at the second call (the code
  // kept) and gives code 0 from the third; operating mode 3 sends the stop
  // ramps' external values, which no input writes (0).
  const auto full = rows(d.work, "full");
  ASSERT_EQ(full.size(), 101u);
  for (const auto& [step, r] : full) {
    ASSERT_EQ(r.size(), 48u) << step;
    const long call = step / 40 * 40;
    const double t = call * 0.001;
    const float pn = call >= 1520 ? 2000.0f : 1000.0f;
    const float poi = static_cast<float>(500.0 + 100.0 * std::sin(2.0 * 3.14159265358979323846 * t));
    EXPECT_NEAR(r[20], static_cast<double>(900.0f / pn), 1e-13) << step;
    EXPECT_NEAR(r[21], static_cast<double>(-700.0f / pn), 1e-13) << step;
    EXPECT_NEAR(r[22], static_cast<double>(1800.0f / 2000.0f), 1e-13) << step;
    EXPECT_NEAR(r[32], static_cast<double>(120.0f / 500.0f), 1e-13) << step;
    EXPECT_NEAR(r[38], 0.5, 1e-13);
    EXPECT_NEAR(r[39], 1.5, 1e-13);
    EXPECT_NEAR(r[46], static_cast<double>(poi / pn), 1e-12) << step;
    EXPECT_NEAR(r[47], static_cast<double>(-130.0f / 500.0f), 1e-13) << step;
    EXPECT_EQ(r[7], call == 0 ? 0.0 : 2.0) << step;
    EXPECT_EQ(r[8], call <= 40 ? 8.0 : 0.0) << step;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 10, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 26, 27, 28})
      EXPECT_EQ(r[k], 0.0) << step << " channel " << k;
  }

  // From the snapshot: the initial file is read again (the case passes the
  // open-log flag), the block goes on from the STORI words, and every row
  // after the snapshot equals the uninterrupted run's.
  ASSERT_EQ(run_case(d.work, "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("P e l r a"), std::string::npos) << console;
  EXPECT_NE(console.find("Reading initial config file\n" + cfg1), std::string::npos) << console;
  EXPECT_NE(console.find("t = 1.520: Reading additional config file\n"), std::string::npos);
  const auto cont = rows(d.work, "cont");
  ASSERT_GE(cont.size(), 50u);
  for (const auto& [step, r] : cont) {
    if (step <= 1000) continue;
    ASSERT_TRUE(full.count(step)) << step;
    EXPECT_EQ(r, full.at(step)) << "step " << step;
  }
}

}  // namespace
