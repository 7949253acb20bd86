// The network probe case on a network given only by files: two subsystems of
// R, L, C branches and DC sources behind resistances. Every row of its ".out"
// files, the row of t = 0 included, is compared with the trapezoidal
// companion-model recurrence solved here by plain nodal analysis, started
// from the state in which a run begins:
//
// - Every run starts with no history: node voltages and branch currents 0.
// - With interpolation on, the first step begins (its matrix being new) with
//   a solution at the step's start instant, with the sources and no history:
//   that solution is one trapezoidal step from the zero state, and it becomes
//   the state at the start instant. With interpolation off that solution is
//   not made.
// - With chatter removal on, the first step (a new matrix) is taken as two
//   half steps: a full trapezoidal step interpolated back to its middle, and
//   from there a full step interpolated back to the end of the step (node
//   voltages, branch currents and the history formed from them move by half
//   the way each time). With chatter removal off it is one full step.
// - Every later step is one trapezoidal step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

struct Branch {
  char kind;  // 'R', 'E' (R behind source), 'L', 'C'
  int from, to;
  double value;   // ohm, H or uF
  double source;  // V of an 'E' branch
};

// Node voltages and branch currents of one subsystem.
struct State {
  std::vector<double> v, cur;
};

// One trapezoidal step of duration dt from state s: the history terms are
// formed from s, the nodal equations solved, the branch currents formed. A
// source branch carries from -> to the current (v_from - v_to + E) / R.
State trap_step(const std::vector<Branch>& br, const State& s, double dt) {
  const std::size_t nb = br.size();
  const int nodes = static_cast<int>(s.v.size());
  std::vector<double> g(nb), hist(nb, 0.0);
  auto volt = [](const std::vector<double>& v, int n) { return n == 0 ? 0.0 : v[static_cast<std::size_t>(n - 1)]; };
  std::vector<std::vector<double>> y(static_cast<std::size_t>(nodes), std::vector<double>(nodes + 1, 0.0));
  for (std::size_t j = 0; j < nb; ++j) {
    const Branch& b = br[j];
    g[j] = b.kind == 'L' ? dt / (2.0 * b.value) : b.kind == 'C' ? 2.0 * b.value * 1e-6 / dt : 1.0 / b.value;
    const double vb = volt(s.v, b.from) - volt(s.v, b.to);
    hist[j] = b.kind == 'L'   ? s.cur[j] + g[j] * vb
              : b.kind == 'C' ? -s.cur[j] - g[j] * vb
              : b.kind == 'E' ? g[j] * b.source
                              : 0.0;
    for (int side = 0; side < 2; ++side) {
      const int n = side == 0 ? b.from : b.to, m = side == 0 ? b.to : b.from;
      if (n == 0) continue;
      auto& row = y[static_cast<std::size_t>(n - 1)];
      row[static_cast<std::size_t>(n - 1)] += g[j];
      if (m != 0) row[static_cast<std::size_t>(m - 1)] -= g[j];
      row[static_cast<std::size_t>(nodes)] -= side == 0 ? hist[j] : -hist[j];
    }
  }
  // Gaussian elimination (the matrices are small and diagonally dominant).
  for (int p = 0; p < nodes; ++p)
    for (int r = p + 1; r < nodes; ++r) {
      const double f = y[r][p] / y[p][p];
      for (int c = p; c <= nodes; ++c) y[r][c] -= f * y[p][c];
    }
  State out{std::vector<double>(static_cast<std::size_t>(nodes)), std::vector<double>(nb)};
  for (int p = nodes - 1; p >= 0; --p) {
    double sum = y[p][nodes];
    for (int c = p + 1; c < nodes; ++c) sum -= y[p][c] * out.v[static_cast<std::size_t>(c)];
    out.v[static_cast<std::size_t>(p)] = sum / y[p][p];
  }
  for (std::size_t j = 0; j < nb; ++j)
    out.cur[j] = g[j] * (volt(out.v, br[j].from) - volt(out.v, br[j].to)) + hist[j];
  return out;
}

// a + (b - a) * f, element by element.
State toward(const State& a, const State& b, double f) {
  State s = a;
  for (std::size_t i = 0; i < s.v.size(); ++i) s.v[i] += (b.v[i] - a.v[i]) * f;
  for (std::size_t i = 0; i < s.cur.size(); ++i) s.cur[i] += (b.cur[i] - a.cur[i]) * f;
  return s;
}

// The rows of steps 0 .. steps-1: node voltages followed by branch currents.
std::vector<std::vector<double>> expected_rows(const std::vector<Branch>& br, int nodes, double dt, int steps,
                                               bool interpolate, bool remove_chatter) {
  State s{std::vector<double>(static_cast<std::size_t>(nodes), 0.0), std::vector<double>(br.size(), 0.0)};
  if (interpolate) s = trap_step(br, s, dt);  // the solution at the start instant
  std::vector<std::vector<double>> rows;
  for (int k = 0; k < steps; ++k) {
    if (k == 0 && remove_chatter) {
      s = toward(s, trap_step(br, s, dt), 0.5);
      s = toward(s, trap_step(br, s, dt), 0.5);
    } else {
      s = trap_step(br, s, dt);
    }
    std::vector<double> row(s.v);
    row.insert(row.end(), s.cur.begin(), s.cur.end());
    rows.push_back(row);
  }
  return rows;
}

struct StartCase {
  const char* name;
  const char* options;  // PARAMETERS lines added to the map file
  bool interpolate, remove_chatter;
};

class ProbeStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProbeStart, EveryRowFromTimeZeroFollowsTheTrapezoidalRecurrence) {
  const StartCase& c = GetParam();
  Scratch s(std::string("probe_rlc_") + c.name);
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/probe";
  s.copy_in(cases + "/probe_ss1.dta " + cases + "/probe_ss2.dta");
  std::string map = slurp(cases + "/probe.map");
  const std::string at = "PARAMETERS:\n";
  const std::size_t pos = map.find(at);
  ASSERT_NE(pos, std::string::npos);
  map.insert(pos + at.size(), c.options);
  std::ofstream(s.dir + "/probe.map") << map;
  // Start from data, no snapshot, the map, one run, output file "probe", no
  // screen plot, no substitution variables.
  std::ofstream(s.dir + "/answers") << "0\n0\nprobe.map\n1\n1\nprobe\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), 0) << console;
  EXPECT_NE(slurp(s.dir + "/probe.inf").find("SS2 branch 4 current"), std::string::npos);

  const auto rows = read_out_files(s.dir + "/probe", 2);
  constexpr double dt = 50e-6;
  constexpr int kSteps = 401;  // 0 .. 20 ms, every step printed
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSteps)) << console;
  const auto ss1 = expected_rows({{'E', 1, 0, 2.0, 10.0}, {'L', 1, 2, 0.005, 0}, {'C', 2, 0, 20.0, 0}, {'R', 2, 0, 50.0, 0}},
                                 2, dt, kSteps, c.interpolate, c.remove_chatter);
  const auto ss2 = expected_rows({{'E', 1, 0, 1.0, 5.0}, {'R', 1, 2, 4.0, 0}, {'L', 2, 0, 0.01, 0}, {'C', 2, 0, 50.0, 0}},
                                 2, dt, kSteps, c.interpolate, c.remove_chatter);
  // Steady state of the DC network: no inductor voltage, no capacitor current.
  EXPECT_NEAR(ss1.back()[0], -10.0 * 50.0 / 52.0, 1e-4);
  EXPECT_NEAR(ss2.back()[2], 1.0, 1e-4);
  for (int k = 0; k < kSteps; ++k) {
    const auto& a = ss1[static_cast<std::size_t>(k)];
    const auto& b = ss2[static_cast<std::size_t>(k)];
    // Channel order: nodes of SS1, nodes of SS2, branches of SS1, branches of SS2.
    const std::vector<double> want{a[0], a[1], b[0], b[1], a[2], a[3], a[4], a[5], b[2], b[3], b[4], b[5]};
    const auto& got = rows[static_cast<std::size_t>(k)];
    ASSERT_EQ(got.size(), want.size() + 1) << "row " << k;
    EXPECT_NEAR(got[0], k * dt, 1e-12);
    // The files keep 14 significant digits; the solutions agree far closer
    // than 1e-9 of the 10 V / 1 A scale of the network.
    for (std::size_t ch = 0; ch < want.size(); ++ch)
      ASSERT_NEAR(got[ch + 1], want[ch], 1e-9 * (1.0 + std::fabs(want[ch]))) << "step " << k << " channel " << ch + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, ProbeStart,
    ::testing::Values(StartCase{"defaults", "", true, true},
                      StartCase{"no_interpolation", " INTERPOLATE = NO\n", false, true},
                      StartCase{"no_chatter_removal", " REMOVE_CHATTER = NO\n", true, false},
                      StartCase{"neither", " INTERPOLATE = NO\n REMOVE_CHATTER = NO\n", false, false}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// The recurrence itself against a hand solution: with both options off the
// t = 0 row is the first solution with no history, 10 V behind 2 ohm into
// the companion conductances of L (dt/2L = 0.005 S) in series with C and R
// (0.8 + 0.02 S). With the defaults the same node stands at -9.7117 V.
TEST(ProbeRecurrence, TimeZeroRowWithBothOptionsOffIsTheFirstSolutionWithNoHistory) {
  const std::vector<Branch> ss1{{'E', 1, 0, 2.0, 10.0}, {'L', 1, 2, 0.005, 0}, {'C', 2, 0, 20.0, 0}, {'R', 2, 0, 50.0, 0}};
  const double gl = 0.005, g2 = 0.82, gs = gl * g2 / (gl + g2);
  EXPECT_NEAR(expected_rows(ss1, 2, 50e-6, 1, false, false)[0][0], -10.0 * 0.5 / (0.5 + gs), 1e-12);
  EXPECT_NEAR(expected_rows(ss1, 2, 50e-6, 1, true, true)[0][0], -9.7117, 1e-4);
}

}  // namespace
