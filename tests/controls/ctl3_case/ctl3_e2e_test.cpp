// The third control case through the real run loop, in a working folder
// whose parent holds the signal, table and points files (path flag 0): its
// ".out" channels against references computed here from the files, a
// three-run multiple run that repeats them, and a run continued from a
// snapshot taken in the middle of the signal file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr double kDelt = 1.0 / 8192;
constexpr int kLastStep = 160;
constexpr double kFs = 2048.0;
constexpr double kTwoPi = 6.283185307179586;

enum Ch { Sig1, Sig2, Tfunc, Filter, Table, Profile, Gain, Unit, kChannels };

using Rows = std::map<long, std::vector<double>>;

Rows rows_by_step(const std::string& base, int skip_first = 0) {
  Rows out;
  for (auto& r : read_out_files(base, 1))
    out[std::lround(r[0] / kDelt)] = std::vector<double>(r.begin() + 1 + skip_first, r.end());
  return out;
}

// The records of the signal file after its header.
std::vector<std::vector<double>> signal_records() {
  std::ifstream f(std::string(KORVA_TEST_CASES_DIR) + "/controls3/ctl3_signal.txt");
  std::string line;
  std::getline(f, line);
  std::vector<std::vector<double>> recs;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    double a, b;
    if (s >> a >> b) recs.push_back({a, b});
  }
  return recs;
}

double piecewise(const std::vector<std::pair<double, double>>& pts, double x) {
  std::size_t i = 1;
  while (i + 1 < pts.size() && pts[i].first < x) ++i;
  const auto& [x0, y0] = pts[i - 1];
  const auto& [x1, y1] = pts[i];
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

// References of every channel at every step, from the files alone.
struct Reference {
  std::vector<std::vector<double>> ch;  // [step][channel]
};

const Reference& reference() {
  static Reference R = [] {
    Reference r;
    const auto recs = signal_records();
    const std::size_t n = recs.size();
    // Fourth-order filter: the difference equation of the bilinear
    // transform of its coefficients.
    const double num[5] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
    const double den[5] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
    const double K = 2 / kDelt;
    double B[5] = {}, A[5] = {};
    for (int k = 0; k <= 4; ++k) {
      double p[5] = {1, 0, 0, 0, 0};
      for (int m = 0; m < 4; ++m) {
        const double s = m < k ? -1.0 : 1.0;
        for (int j = 4; j >= 1; --j) p[j] += s * p[j - 1];
      }
      for (int j = 0; j <= 4; ++j) {
        B[j] += num[k] * std::pow(K, k) * p[j];
        A[j] += den[k] * std::pow(K, k) * p[j];
      }
    }
    // The 100 Hz low-pass with the input held over the step.
    const double a = kDelt / (2 / (kTwoPi * 100));
    std::vector<double> u, y;
    double lp = 0.0;
    const std::vector<std::pair<double, double>> table = {{-1.5, -3.0}, {-0.5, -0.2}, {0.0, 0.0}, {0.5, 0.4}, {1.5, 2.5}};
    const std::vector<std::pair<double, double>> profile = {{0.0, 0.0}, {0.01, 1.0}, {0.02, 0.5}};
    const std::vector<std::pair<double, double>> gain = {{0.0, 0.0}, {1.0, 10.0}, {2.0, 15.0}};
    for (long k = 0; k <= kLastStep; ++k) {
      // The file loops: record i at i / fs, the first again after the last.
      const double pos = k * kDelt * kFs;
      const long i = static_cast<long>(std::floor(pos));
      const double f = pos - i;
      const auto& r0 = recs[i % n];
      const auto& r1 = recs[(i + 1) % n];
      std::vector<double> c(kChannels);
      c[Sig1] = (1 - f) * r0[0] + f * r1[0];
      c[Sig2] = (1 - f) * r0[1] + f * r1[1];
      u.push_back(c[Sig1]);
      double acc = 0;
      for (int j = 0; j <= 4; ++j)
        if (k - j >= 0) acc += B[j] * u[k - j];
      for (int j = 1; j <= 4; ++j)
        if (k - j >= 0) acc -= A[j] * y[k - j];
      y.push_back(acc / A[0]);
      c[Tfunc] = y.back();
      lp = ((1 - a) * lp + 2 * a * c[Sig2]) / (1 + a);
      c[Filter] = lp;
      c[Table] = piecewise(table, c[Sig1]);
      c[Profile] = piecewise(profile, k * kDelt);
      c[Gain] = piecewise(gain, c[Sig2]);
      c[Unit] = 50.0;  // the level of the run's one output file, nothing above it
      r.ch.push_back(c);
    }
    return r;
  }();
  return R;
}

struct Runs {
  std::string full_console, cont_console, multi_console;
  int full_status = -1, cont_status = -1, multi_status = -1;
  Rows full, cont;
  std::vector<Rows> multi;  // the multiple-run channels of each run
};

const Runs& runs() {
  static Runs r = [] {
    Runs x;
    const std::string c = std::string(KORVA_TEST_CASES_DIR) + "/controls3";
    Scratch s("ctl3_case");
    const std::string work = s.dir + "/work";
    std::system(("mkdir -p '" + work + "'").c_str());
    s.copy_in(c + "/ctl3_signal.txt " + c + "/ctl3_table.txt " + c + "/ctl3_points.txt");
    std::system(("cp " + c + "/ctl3.map " + c + "/ctl3_ss1.dta '" + work + "/'").c_str());
    const double half = kLastStep * kDelt / 2;
    std::ofstream(work + "/a_full") << "0\n1\n" << half << "\nsnap\nctl3.map\n1\n1\nfull\n0\n0\n";
    std::ofstream(work + "/a_cont") << "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n" << half << "\n0\n";
    std::ofstream(work + "/a_multi") << "0\n0\nctl3.map\n3\n1\nruns\n0\n0\n";
    x.full_status = run_alone(KORVA_CTL3_CASE, work, "a_full", x.full_console);
    x.cont_status = run_alone(KORVA_CTL3_CASE, work, "a_cont", x.cont_console);
    x.multi_status = run_alone(KORVA_CTL3_CASE, work, "a_multi", x.multi_console);
    x.full = rows_by_step(work + "/full");
    x.cont = rows_by_step(work + "/cont");
    for (int k = 1; k <= 3; ++k) x.multi.push_back(rows_by_step(work + "/runs_r0000" + std::to_string(k)));
    return x;
  }();
  return r;
}

double tol(double x) { return 1e-13 * (1.0 + std::fabs(x)); }

void expect_rows_match_reference(const Rows& rows, const std::vector<int>& channels, const char* what) {
  const Reference& ref = reference();
  for (const auto& [step, row] : rows) {
    ASSERT_LE(step, kLastStep) << what;
    ASSERT_EQ(row.size(), channels.size()) << what << " step " << step;
    for (std::size_t j = 0; j < channels.size(); ++j) {
      const double want = ref.ch[step][channels[j]];
      // The filters: the solver's state model against the difference
      // equation, both in double arithmetic.
      const double t = channels[j] == Tfunc || channels[j] == Filter ? 1e-9 * (1.0 + std::fabs(want)) : tol(want);
      EXPECT_NEAR(row[j], want, t) << what << " step " << step << " channel " << channels[j] + 1;
    }
  }
}

TEST(Ctl3Case, ChannelsMatchReferencesFromTheFiles) {
  const Runs& r = runs();
  ASSERT_EQ(r.full_status, 0) << r.full_console;
  EXPECT_EQ(r.full_console.find("Corrupt"), std::string::npos) << r.full_console;
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(kLastStep + 1));
  expect_rows_match_reference(r.full, {Sig1, Sig2, Tfunc, Filter, Table, Profile, Gain, Unit}, "full");
  // The run passed the end of the signal file and looped; the filter of
  // order 4 has DC gain 1, so it follows the slow part of signal 1.
  EXPECT_GT(kLastStep * kDelt * kFs, 30.0);
  EXPECT_NE(r.full_console.find("Control case III: DataUnit at the end of the run          50"), std::string::npos);
}

TEST(Ctl3Case, MultipleRunRepeatsTheRowsWithTheUnitLevelKept) {
  const Runs& r = runs();
  ASSERT_EQ(r.multi_status, 0) << r.multi_console;
  std::size_t n = 0;
  for (std::size_t p = r.multi_console.find("Control case III: DataUnit at the end of the run          50");
       p != std::string::npos; p = r.multi_console.find("Control case III: DataUnit", p + 1))
    ++n;
  EXPECT_EQ(n, 3u) << r.multi_console;
  EXPECT_EQ(r.multi_console.find("Corrupt"), std::string::npos);
  ASSERT_EQ(r.multi.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // The files of runs 1 and 2 hold the multiple-run channels 3, 4 and 8,
    // the last run's file every channel.
    ASSERT_EQ(r.multi[k].size(), static_cast<std::size_t>(kLastStep + 1)) << k;
    if (k < 2)
      expect_rows_match_reference(r.multi[k], {Tfunc, Filter, Unit}, "multiple run");
    else
      expect_rows_match_reference(r.multi[k], {Sig1, Sig2, Tfunc, Filter, Table, Profile, Gain, Unit}, "last run");
  }
}

TEST(Ctl3Case, RunFromAMidFileSnapshotGivesTheWholeRunsRows) {
  const Runs& r = runs();
  ASSERT_EQ(r.cont_status, 0) << r.cont_console;
  EXPECT_EQ(r.cont_console.find("Corrupt"), std::string::npos) << r.cont_console;
  ASSERT_FALSE(r.cont.empty());
  EXPECT_EQ(r.cont.begin()->first, kLastStep / 2 + 1);
  EXPECT_EQ(r.cont.rbegin()->first, kLastStep);
  // The snapshot lies inside the file's first pass (record 20 of 30).
  EXPECT_LT(kLastStep / 2 * kDelt * kFs, 30.0);
  for (const auto& [step, row] : r.cont) {
    const auto it = r.full.find(step);
    ASSERT_NE(it, r.full.end()) << step;
    ASSERT_EQ(row.size(), it->second.size());
    for (std::size_t c = 0; c < row.size(); ++c)
      EXPECT_NEAR(row[c], it->second[c], 1e-12 * (1.0 + std::fabs(it->second[c]))) << "step " << step << " channel " << c + 1;
  }
}

}  // namespace
