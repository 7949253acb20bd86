// Two subsystems joined only by transmission lines (tests/cases/lines), run
// through the probe case and compared with the lattice diagram of each line
// computed here. A lossless Bergeron line between resistive ends is exact:
// with the end currents i = Y v - h (into the line) the history of one end
// is h(t) = 2 Y v(t - tau) - h'(t - tau) of the other end, so every step of
// the solved network follows from the terminations alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr double kDelt = 50e-6;
constexpr int kFatalExit = 2000 % 256;

std::string lines_dir() { return std::string(KORVA_TEST_CASES_DIR) + "/lines"; }

std::string data_answers(const std::string& map, const std::string& base) {
  return "0\n0\n" + map + "\n1\n1\n" + base + "\n0\n0\n";
}

// Rows of base_01.out keyed by step number (row 0 at t = 0 when printed).
std::map<long, std::vector<double>> rows_by_step(const std::string& base) {
  std::map<long, std::vector<double>> out;
  for (auto& r : read_out_files(base, 1)) out[std::lround(r[0] / kDelt)] = std::vector<double>(r.begin() + 1, r.end());
  return out;
}

// One mode of a line between a source e behind rs and a resistance rl at the
// far end (rl < 0: open), travel time tau steps (whole steps plus a
// fraction, the delayed values interpolated linearly between the two
// neighbouring steps). v1[n], v2[n] are the end voltages at n steps; the
// solution at t = 0 has the sources and no history, the line having been at
// rest before.
struct Lattice {
  std::vector<double> v1, v2;
};

Lattice lattice(double e, double rs, double rl, double z, double tau, int steps) {
  const double Y = 1.0 / z;
  const int L = static_cast<int>(std::floor(tau));
  const double f = tau - L;
  Lattice out;
  std::vector<double> h1(steps + 1, 0.0), h2(steps + 1, 0.0);
  out.v1.assign(steps + 1, 0.0);
  out.v2.assign(steps + 1, 0.0);
  // The wave a -> b leaving end a at step m: 2 Y v_a(m) - h_a(m).
  auto wave = [&](const std::vector<double>& v, const std::vector<double>& h, int m) {
    return m < 0 ? 0.0 : 2.0 * Y * v[m] - h[m];
  };
  for (int n = 0; n <= steps; ++n) {
    h1[n] = (1.0 - f) * wave(out.v2, h2, n - L) + f * wave(out.v2, h2, n - L - 1);
    h2[n] = (1.0 - f) * wave(out.v1, h1, n - L) + f * wave(out.v1, h1, n - L - 1);
    out.v1[n] = (e / rs + h1[n]) / (1.0 / rs + Y);
    out.v2[n] = h2[n] / (Y + (rl > 0.0 ? 1.0 / rl : 0.0));
  }
  return out;
}

struct CaseRun {
  int status = -1;
  std::string console;
  std::map<long, std::vector<double>> rows;
  bool any_out = false;
};

// The paths of the map and of the blank-separated files in the cases folder.
std::string case_paths(const std::string& map, const std::string& files) {
  std::string list = lines_dir() + "/" + map;
  for (std::size_t a = 0; a < files.size();) {
    std::size_t b = files.find(' ', a);
    if (b == std::string::npos) b = files.size();
    list += " " + lines_dir() + "/" + files.substr(a, b - a);
    a = b + 1;
  }
  return list;
}

CaseRun run_case(const std::string& map, const std::string& files, const std::string& tag) {
  Scratch s("probe_lines_" + tag);
  s.copy_in(case_paths(map, files));
  std::ofstream(s.dir + "/answers") << data_answers(map, "lines");
  CaseRun r;
  r.status = run_alone(KORVA_PROBE_CASE, s.dir, "answers", r.console);
  r.rows = rows_by_step(s.dir + "/lines");
  for (const auto& f : std::filesystem::directory_iterator(s.dir))
    if (f.path().extension() == ".out") r.any_out = true;
  return r;
}

const char* const kLatFiles = "lat_send.dta lat_recv.dta lat10.tlo lat105.tlo lossy.tlo";

// Channels of lat.map: SS1 nodes 1-4 (0-3), SS2 nodes 1-4 (4-7).
class LatticeCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run = new CaseRun(run_case("lat.map", kLatFiles, "lat")); }
  static void TearDownTestSuite() { delete run; }
  static CaseRun* run;
  // Steps 0..steps of channel ch.
  static void expect_rows(int ch, const std::vector<double>& want, int steps, double tol, const char* what) {
    int checked = 0;
    for (int n = 0; n <= steps; ++n) {
      auto it = run->rows.find(n);
      if (it == run->rows.end()) continue;
      ASSERT_GT(it->second.size(), static_cast<std::size_t>(ch));
      EXPECT_NEAR(it->second[ch], want[n], tol) << what << " at step " << n;
      ++checked;
    }
    EXPECT_GE(checked, steps - 1) << what;
  }
};
CaseRun* LatticeCase::run = nullptr;

TEST_F(LatticeCase, RunsToItsEnd) {
  ASSERT_EQ(run->status, 0) << run->console;
  EXPECT_GE(run->rows.size(), 999u);
}

TEST_F(LatticeCase, WholeStepLineIntoAnOpenEndFollowsTheLattice) {
  const int steps = 200;
  const Lattice want = lattice(10.0, 100.0, -1.0, 400.0, 10.0, steps);
  expect_rows(0, want.v1, steps, 1e-12, "sending end");
  expect_rows(4, want.v2, steps, 1e-12, "open end");
  // The wave 10 400/500 = 8 V reaches the open end after 10 steps and
  // doubles there; its reflection is back at the near end at 2 tau.
  const auto& r = run->rows;
  EXPECT_NEAR(r.at(9)[4], 0.0, 1e-12);
  EXPECT_NEAR(r.at(10)[4], 16.0, 1e-12);
  EXPECT_NEAR(r.at(19)[0], 8.0, 1e-12);
  EXPECT_NEAR(r.at(20)[0], 8.0 + 8.0 * (1.0 + (100.0 - 400.0) / 500.0), 1e-12);
  // The reflection of the near end (-0.6) doubles at the open end at 3 tau.
  EXPECT_NEAR(r.at(29)[4], 16.0, 1e-12);
  EXPECT_NEAR(r.at(30)[4], 16.0 - 2.0 * 0.6 * 8.0, 1e-12);
}

TEST_F(LatticeCase, MatchedFarEndIsTheNearEndDelayed) {
  const int steps = 200;
  const Lattice want = lattice(10.0, 100.0, 400.0, 400.0, 10.0, steps);
  expect_rows(1, want.v1, steps, 1e-12, "sending end");
  expect_rows(5, want.v2, steps, 1e-12, "matched end");
  for (int n = 10; n <= steps; ++n) EXPECT_NEAR(run->rows.at(n)[5], run->rows.at(n - 10)[1], 1e-12) << n;
}

TEST_F(LatticeCase, FractionalTravelTimeArrivesInterpolated) {
  const int steps = 200;
  const Lattice want = lattice(10.0, 100.0, 400.0, 400.0, 10.5, steps);
  expect_rows(2, want.v1, steps, 1e-12, "sending end");
  expect_rows(6, want.v2, steps, 1e-12, "far end");
  // 10.5 steps: the 8 V front arrives as (1 - 0.5) 8 V, then 8 V.
  EXPECT_NEAR(run->rows.at(9)[6], 0.0, 1e-12);
  EXPECT_NEAR(run->rows.at(10)[6], 4.0, 1e-12);
  EXPECT_NEAR(run->rows.at(11)[6], 8.0, 1e-12);
}

TEST_F(LatticeCase, LossyLineSettlesToTheDcDivider) {
  // r1 len = 0.5 x 100 = 50 ohm in series between 100 ohm and 400 ohm.
  const auto& last = run->rows.rbegin()->second;
  EXPECT_NEAR(last[3], 10.0 * 450.0 / 550.0, 1e-9);
  EXPECT_NEAR(last[7], 10.0 * 400.0 / 550.0, 1e-9);
}

// rot2.tlo: mode records (400 ohm, 7 steps) and (300 ohm, 5 steps), rows
// of M = [c -s; s c]. Modal voltages are M^T v, conductor currents M i.
TEST(ProbeLines, TwoConductorLineIsItsModalLatticesMappedBack) {
  const CaseRun r = run_case("rot2.map", "rot_send.dta rot_recv.dta rot2.tlo", "rot2");
  ASSERT_EQ(r.status, 0) << r.console;
  const double c = 0.8660254037844386, s = 0.5;
  const double M[2][2] = {{c, -s}, {s, c}};
  const int steps = 300;
  // Source 10 V on conductor 1 only: modal source M^T E.
  const Lattice m1 = lattice(10.0 * M[0][0], 100.0, 250.0, 400.0, 7.0, steps);
  const Lattice m2 = lattice(10.0 * M[0][1], 100.0, 250.0, 300.0, 5.0, steps);
  int checked = 0;
  for (int n = 0; n <= steps; ++n) {
    auto it = r.rows.find(n);
    if (it == r.rows.end()) continue;
    const std::vector<double>& v = it->second;
    ASSERT_GE(v.size(), 4u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(v[k], M[k][0] * m1.v1[n] + M[k][1] * m2.v1[n], 1e-12) << "end 1 conductor " << k + 1 << " step " << n;
      EXPECT_NEAR(v[2 + k], M[k][0] * m1.v2[n] + M[k][1] * m2.v2[n], 1e-12)
          << "end 2 conductor " << k + 1 << " step " << n;
    }
    ++checked;
  }
  EXPECT_GE(checked, steps - 1);
}

// Two lossless one-conductor lines of 400 ohm and 10 steps between the
// sources of lat_send.dta and the ends of lat_recv.dta: node 1 into an open
// end, node 2 into 400 ohm; every row follows the lattice diagram.
void expect_two_lattices(const std::string& map, const std::string& files, const std::string& tag) {
  const CaseRun r = run_case(map, files, tag);
  ASSERT_EQ(r.status, 0) << r.console;
  const int steps = 190;
  const Lattice open = lattice(10.0, 100.0, -1.0, 400.0, 10.0, steps);
  const Lattice matched = lattice(10.0, 100.0, 400.0, 400.0, 10.0, steps);
  int checked = 0;
  for (int n = 0; n <= steps; ++n) {
    auto it = r.rows.find(n);
    if (it == r.rows.end()) continue;
    const std::vector<double>& v = it->second;
    ASSERT_GE(v.size(), 8u);
    EXPECT_NEAR(v[0], open.v1[n], 1e-12) << n;
    EXPECT_NEAR(v[4], open.v2[n], 1e-12) << n;
    EXPECT_NEAR(v[1], matched.v1[n], 1e-12) << n;
    EXPECT_NEAR(v[5], matched.v2[n], 1e-12) << n;
    ++checked;
  }
  EXPECT_GE(checked, steps);
}

// FRE-DEP lines with constant fits (Zc, direct propagation term 1) are the
// lossless line, as the Bergeron line is. Node 1 is read from a
// line-constants file, node 2 from an inline entry.
TEST(ProbeLines, FreDepLinesWithConstantFitsFollowTheLattice) {
  expect_two_lattices("fd.map", "lat_send.dta lat_recv.dta fdconst.tlo", "fd");
}

// Phase-domain lines of constant admittance whose one delay group has a
// folded unit term (listed before a slow pole of zero residue).
TEST(ProbeLines, PhaseDomainLinesWithAFoldedUnitTermFollowTheLattice) {
  expect_two_lattices("fp.map", "lat_send.dta lat_recv.dta fpconst.tlo", "fp");
}

// MFDTD lines of 316 ohm, v = 1/sqrt(LC), ten segments over 158.114 km
// (0.5 ms). The end half cells are trapezoidal capacitances: the source's
// jump at t = 0 leaves an oscillation of period 2 DELT that the resistances
// damp only slowly, so the settled values are taken as the mean of two
// successive rows.
TEST(ProbeLines, MfdtdFrontArrivesAfterLengthOverVAndTheLossyLineSettlesToTheDivider) {
  const CaseRun r = run_case("mf.map", "lat_send.dta lat_recv.dta mf0.tlo mfr.tlo", "mf");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("Number of spacial segments =     10"), std::string::npos) << r.console;
  const double tau = 158114.0 * std::sqrt(1e-6 * 1e-11) / kDelt;  // 10.00001 steps
  // The front at the far ends (open: node 1, 400 ohm: node 2).
  for (int ch : {4, 5}) {
    int first = -1;
    for (const auto& [n, v] : r.rows)
      if (std::fabs(v[ch]) > 0.1) {
        first = static_cast<int>(n);
        break;
      }
    EXPECT_LE(std::fabs(first - tau), 1.0) << "channel " << ch;
  }
  // DC: 10 V behind 100 ohm, R len = 1e-4 x 158114 ohm, 400 ohm.
  const double R = 1e-4 * 158114.0;
  const auto last = r.rows.rbegin();
  const auto before = std::next(last);
  auto mean = [&](int ch) { return 0.5 * (last->second[ch] + before->second[ch]); };
  EXPECT_NEAR(mean(2), 10.0 * (R + 400.0) / (100.0 + R + 400.0), 1e-9);
  EXPECT_NEAR(mean(6), 10.0 * 400.0 / (100.0 + R + 400.0), 1e-9);
  EXPECT_NEAR(mean(1), 8.0, 1e-9);
  EXPECT_NEAR(mean(5), 8.0, 1e-9);
}

// A snapshot at 0.01 s, then a run from it to 0.05 s: its rows are those of
// the uninterrupted run.

// Every row of the continued run ("cont") stands in the full run ("full") at
// its step with the same values, to 11 digits; at least min_rows rows.
void expect_continued_rows_match(const std::string& dir, std::size_t min_rows) {
  const auto full = rows_by_step(dir + "/full");
  const auto cont = rows_by_step(dir + "/cont");
  ASSERT_GE(cont.size(), min_rows);
  for (const auto& [n, v] : cont) {
    auto it = full.find(n);
    ASSERT_NE(it, full.end()) << n;
    ASSERT_EQ(it->second.size(), v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
      EXPECT_NEAR(v[k], it->second[k], 1e-11 * std::max(1.0, std::fabs(it->second[k]))) << "step " << n << " ch " << k;
  }
}
TEST(ProbeLines, SnapshotStartContinuesTheWaveforms) {
  Scratch s("probe_lines_snapshot");
  std::string list;
  for (const char* f : {"lat.map", "lat_send.dta", "lat_recv.dta", "lat10.tlo", "lat105.tlo", "lossy.tlo"})
    list += lines_dir() + "/" + f + " ";
  s.copy_in(list);
  std::ofstream(s.dir + "/a_full") << "0\n1\n0.01\nsnap\nlat.map\n1\n1\nfull\n0\n0\n";
  std::ofstream(s.dir + "/a_cont") << "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.04\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/snap.snp")) << console;
  // The line-constants files are not read again.
  for (const char* f : {"lat10.tlo", "lat105.tlo", "lossy.tlo"}) std::filesystem::remove(s.dir + "/" + f);
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), 0) << console;
  expect_continued_rows_match(s.dir, 700u);
}

const char* const kAllFiles = "lat_send.dta lat_recv.dta lat10.tlo fdpole.tlo fppole.tlo mf1.tlo";

// One line of each model in one map: the sizing sums and the pooled
// offsets of every group serve them all. The Bergeron line (node 1) is
// still its lattice; the lossless frequency-dependent fits (A(0) = 1)
// settle to the DC divider of their far ends, 8 V.
TEST(ProbeLines, OneLineOfEachModelInOneCase) {
  const CaseRun r = run_case("all.map", kAllFiles, "all");
  ASSERT_EQ(r.status, 0) << r.console;
  const int steps = 200;
  const Lattice open = lattice(10.0, 100.0, -1.0, 400.0, 10.0, steps);
  for (int n = 0; n <= steps; ++n) {
    auto it = r.rows.find(n);
    if (it == r.rows.end()) continue;
    EXPECT_NEAR(it->second[0], open.v1[n], 1e-12) << n;
    EXPECT_NEAR(it->second[4], open.v2[n], 1e-12) << n;
  }
  const std::vector<double>& last = r.rows.rbegin()->second;
  EXPECT_NEAR(last[1], 8.0, 1e-9);
  EXPECT_NEAR(last[5], 8.0, 1e-9);
  EXPECT_NEAR(last[2], 8.0, 1e-9);
  EXPECT_NEAR(last[6], 8.0, 1e-9);
}

// A snapshot at 0.01 s of that case, then a run from it to 0.02 s: every
// channel of every model goes on as in the uninterrupted run.
TEST(ProbeLines, SnapshotStartContinuesEveryModel) {
  Scratch s("probe_lines_snapshot_all");
  std::string list = lines_dir() + "/all.map ";
  for (std::size_t a = 0; a < std::string(kAllFiles).size();) {
    const std::string f = kAllFiles;
    std::size_t b = f.find(' ', a);
    if (b == std::string::npos) b = f.size();
    list += lines_dir() + "/" + f.substr(a, b - a) + " ";
    a = b + 1;
  }
  s.copy_in(list);
  std::ofstream(s.dir + "/a_full") << "0\n1\n0.01\nsnap\nall.map\n1\n1\nfull\n0\n0\n";
  std::ofstream(s.dir + "/a_cont") << "1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.01\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_full", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/snap.snp")) << console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "a_cont", console), 0) << console;
  expect_continued_rows_match(s.dir, 190u);
}

// A travel time of 0 or below is invalid data of the line, not a time step
// too large; an MFDTD line's velocity or length of 0 or below gets the
// set-up's own message, not the sizing pass's "Invalid data line".
TEST(ProbeLines, BadTravelTimesVelocitiesAndLengthsGetTheLinesMessages) {
  struct Row {
    const char *map, *files, *tlo, *from, *to;
    std::vector<std::string> console;  // in order
  } rows[] = {
      {"lat.map", kLatFiles, "lat10.tlo", "0.5  400.0", "0.0  400.0",
       {"Line/Cable Name: 'lat10'", " **** INVALID DATA LINE ****", "CHECK DISTRIBUTED TRANSMISSION LINE DATA"}},
      {"lat.map", kLatFiles, "lat10.tlo", "0.5  400.0", "-0.43  400.0", {" **** INVALID DATA LINE ****"}},
      {"fd.map", "lat_send.dta lat_recv.dta fdconst.tlo", "fdconst.tlo", "0  0  0.5", "0  0  -0.5",
       {" **** INVALID DATA LINE ****", "CHECK DISTRIBUTED TRANSMISSION LINE DATA"}},
      {"fp.map", "lat_send.dta lat_recv.dta fpconst.tlo", "fpconst.tlo", "travel times\n0.0005", "travel times\n0",
       {" **** INVALID DATA LINE ****", "CHECK DISTRIBUTED TRANSMISSION LINE DATA"}},
      {"mf.map", "lat_send.dta lat_recv.dta mf0.tlo mfr.tlo", "mf0.tlo", "316227766.01683795", "-316227766.0",
       {"ERROR: MFDTD line: mf0.tli", "Value entered for maximum velocity is less than",
        "or equal to 0.0.  Please choose a positive", "value (typically around 2.99E+08 m/s)."}},
      {"mf.map", "lat_send.dta lat_recv.dta mf0.tlo mfr.tlo", "mf0.tlo", "158114.0", "0.0",
       {"ERROR: MFDTD line: mf0.tli", "Line length must be greater than 0.0!"}},
  };
  for (const Row& r : rows) {
    Scratch s(std::string("probe_lines_bad_") + r.tlo);
    s.copy_in(case_paths(r.map, r.files));
    std::string tlo = slurp(s.dir + "/" + r.tlo);
    const std::size_t at = tlo.find(r.from);
    ASSERT_NE(at, std::string::npos) << r.tlo;
    tlo.replace(at, std::string(r.from).size(), r.to);
    std::ofstream(s.dir + "/" + r.tlo) << tlo;
    std::ofstream(s.dir + "/answers") << data_answers(r.map, "lines");
    std::string console;
    EXPECT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), kFatalExit) << console;
    std::size_t from = 0;
    for (const std::string& want : r.console) {
      const std::size_t p = console.find(want, from);
      ASSERT_NE(p, std::string::npos) << r.to << ": missing (in order) \"" << want << "\"\n" << console;
      from = p + want.size();
    }
    EXPECT_EQ(console.find("Time step is too large"), std::string::npos) << console;
    EXPECT_EQ(console.find("Invalid data line in"), std::string::npos) << console;
  }
}

struct BadLine {
  const char* map;
  const char* files;
  std::vector<std::string> console;  // in order
};

class ProbeLinesBadInput : public ::testing::TestWithParam<BadLine> {};

TEST_P(ProbeLinesBadInput, EndsWithItsMessageAndTheFatalStatus) {
  const BadLine& c = GetParam();
  const CaseRun r = run_case(c.map, c.files, std::string("bad_") + c.map);
  EXPECT_EQ(r.status, kFatalExit) << r.console;
  std::size_t from = 0;
  for (const std::string& want : c.console) {
    const std::size_t at = r.console.find(want, from);
    ASSERT_NE(at, std::string::npos) << "missing (in order): \"" << want << "\"\n" << r.console;
    from = at + want.size();
  }
  EXPECT_FALSE(r.any_out) << r.console;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeLinesBadInput,
    ::testing::Values(BadLine{"bad_missing.map", "lat_send.dta lat_recv.dta", {"Error while opening file for read: nothere.tlo", "Line/Cable Constants has not been",
                                                                   "solved for Line/Cable: nothere", "OPENFILE1"}},
                      BadLine{"bad_count.map",
                              "lat_send.dta lat_recv.dta rot2.tlo",
                              {"ERROR: DSLINT Transmission Line Data", "The number of electrical connections",
                               "Line/Cable Name: 'rot2'", "INVALID DATA LINE"}},
                      BadLine{"bad_ground.map",
                              "lat_send.dta lat_recv.dta lat10.tlo",
                              {"Invalid node numbers at terminations of Line/Cable", "'lat10'", "Do not",
                               "ground it directly.", "DSLINT"}}),
    [](const auto& p) {
      std::string n = p.param.map;
      return n.substr(0, n.find('.'));
    });

}  // namespace
