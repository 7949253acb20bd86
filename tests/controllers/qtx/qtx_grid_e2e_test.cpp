// End to end on a network: the qtx_grid case (the QTX test case on
// qtx_grid.map, breaker open) for 0.5 s at the model's step, with a
// snapshot at 0.25 s; a second run from that snapshot must repeat the rows
// of the first to their 14 digits.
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

const std::string kCases = std::string(KORVA_TEST_CASES_DIR) + "/qtx";
constexpr double kDelt = 1.0 / 6000.0;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// <scratch>/run is the working folder; CfgFile7.txt lies in <scratch>.
struct Scratch {
  std::string dir;
  Scratch() : dir(std::string(KORVA_TEST_BINARY_DIR) + "/qtx_grid_" + std::to_string(getpid())) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/run");
    std::filesystem::copy_file(kCases + "/CfgFile7.txt", dir + "/CfgFile7.txt");
    std::filesystem::copy_file(kCases + "/qtx_grid.map", dir + "/run/qtx_grid.map");
    std::filesystem::copy_file(kCases + "/qtx_grid.dta", dir + "/run/qtx_grid.dta");
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  int run(const std::string& answers, std::string& console) const {
    std::ofstream(dir + "/run/answers") << answers;
    const std::string cmd = "cd '" + dir + "/run' && timeout -k 5 120 '" KORVA_QTX_GRID_CASE
                            "' -startup:alone < answers > console.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    console = slurp(dir + "/run/console.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // The rows of <base>_01.out by step: the row's text after its time, and
  // its values.
  struct Row {
    std::string text;
    std::vector<double> v;
  };
  std::map<long, Row> rows(const std::string& base) const {
    std::ifstream f(dir + "/run/" + base + "_01.out");
    std::string line;
    std::getline(f, line);
    std::map<long, Row> out;
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (v.empty()) continue;
      out[std::lround(v[0] / kDelt)] = Row{line, std::vector<double>(v.begin() + 1, v.end())};
    }
    return out;
  }
};

// q(): truncation toward zero, limited to -32767..32767.
double quant(double v) { return std::trunc(std::fmax(-32767.0, std::fmin(32767.0, v))); }

TEST(QtxGrid, BreakerOpenFollowsTheSourceAndContinuesFromASnapshot) {
  Scratch s;
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.25\nsnap\nqtx_grid.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 3001u);  // steps 0 to 3000

  // The grid point with the breaker open: the source's line voltages. The
  // 0.3 mA through the open poles drops 2e-6 V on the source's R-L in the
  // steady state; the first step, where the inductances have no history and
  // act as 2L/dt = 0.24 ohm, drops 1.5e-4 V, and the trapezoidal rule
  // carries that on as an alternation the branch does not damp (its time
  // constant L/R lies far below the step): within 3e-4 V, 6e-7 of the peak.
  const double e = 385.0 * std::sqrt(2.0 / 3.0), w = 2.0 * 3.14159265358979323846 * 50.0;
  const double kScalVolAc = 1500.0;  // the defaults' AC voltage scale
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row.v.size(), 10u) << step;
    const double t = step * kDelt;
    const double ph[3] = {e * std::sin(w * t), e * std::sin(w * t - 2.0943951023931953),
                          e * std::sin(w * t + 2.0943951023931953)};
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(row.v[k], ph[k] - ph[(k + 1) % 3], 3e-4) << "step " << step << " line " << k;
      EXPECT_LT(std::fabs(row.v[3 + k]), 1.0) << "step " << step;  // the inverter point: near 0
    }
    // The measurement words: formed in the step from the previous step's
    // voltages (none before the first solution).
    if (step > 0) {
      const auto& prev = full.at(step - 1).v;
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(row.v[6 + k], quant(prev[k] / kScalVolAc * 32767.0)) << "step " << step << " word " << k;
    }
    EXPECT_EQ(row.v[9], 4999.8) << step;
  }

  // From the snapshot to the end: the same rows, digit for digit.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.25\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Init done\n"), std::string::npos);  // not set up anew
  const auto cont = s.rows("cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.rbegin()->first, 3000);
  EXPECT_LE(cont.begin()->first, 1501);
  // The rows to the 14 digits of the ".out" files, those of a value near a
  // zero crossing to 14 digits of the waveform's peak (the snapshot keeps
  // the network's history to 16 significant digits, and a line voltage is
  // the difference of two node voltages); the measurement words and the
  // switching frequency are the same numbers.
  const double peak = 385.0 * std::sqrt(2.0);
  for (const auto& [step, row] : cont) {
    const auto it = full.find(step);
    ASSERT_NE(it, full.end()) << step;
    ASSERT_EQ(row.v.size(), 10u);
    for (std::size_t k = 0; k < row.v.size(); ++k) {
      const double want = it->second.v[k];
      if (k >= 6) {
        EXPECT_EQ(row.v[k], want) << "step " << step << " channel " << k + 1;
      } else {
        EXPECT_NEAR(row.v[k], want, 1e-12 * std::fabs(want) + 1e-14 * peak) << "step " << step << " channel " << k + 1;
      }
    }
  }
}

}  // namespace
