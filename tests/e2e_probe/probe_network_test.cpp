// The network probe case on a network given only by files: two subsystems of
// R, L, C branches and DC sources behind resistances. Its ".out" values are
// compared with the trapezoidal companion-model recurrence solved here by
// plain nodal analysis.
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

// Trapezoidal recurrence of one subsystem from the state (node voltages v,
// branch currents cur) of step 0: step k solves with the history of step
// k-1. A source branch carries from -> to the current (v_from - v_to + E) / R.
// Returns, for steps 1 .. steps, the node voltages followed by the branch
// currents.
std::vector<std::vector<double>> recurrence(const std::vector<Branch>& br, std::vector<double> v,
                                            std::vector<double> cur, double dt, int steps) {
  const std::size_t nb = br.size();
  const int nodes = static_cast<int>(v.size());
  std::vector<double> g(nb), hist(nb, 0.0);
  for (std::size_t j = 0; j < nb; ++j) {
    const Branch& b = br[j];
    g[j] = b.kind == 'L' ? dt / (2.0 * b.value) : b.kind == 'C' ? 2.0 * b.value * 1e-6 / dt : 1.0 / b.value;
  }
  auto volt = [&](int n) { return n == 0 ? 0.0 : v[static_cast<std::size_t>(n - 1)]; };
  std::vector<std::vector<double>> out;
  for (int k = 1; k <= steps; ++k) {
    std::vector<std::vector<double>> y(static_cast<std::size_t>(nodes), std::vector<double>(nodes + 1, 0.0));
    for (std::size_t j = 0; j < nb; ++j) {
      const Branch& b = br[j];
      const double vb = volt(b.from) - volt(b.to);
      hist[j] = b.kind == 'L' ? cur[j] + g[j] * vb : b.kind == 'C' ? -cur[j] - g[j] * vb : b.kind == 'E' ? g[j] * b.source : 0.0;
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
    for (int p = nodes - 1; p >= 0; --p) {
      double s = y[p][nodes];
      for (int c = p + 1; c < nodes; ++c) s -= y[p][c] * v[static_cast<std::size_t>(c)];
      v[static_cast<std::size_t>(p)] = s / y[p][p];
    }
    std::vector<double> row(v);
    for (std::size_t j = 0; j < nb; ++j) {
      cur[j] = g[j] * (volt(br[j].from) - volt(br[j].to)) + hist[j];
      row.push_back(cur[j]);
    }
    out.push_back(row);
  }
  return out;
}

TEST(ProbeCase, TwoSubsystemNetworkFromFilesFollowsTheTrapezoidalRecurrence) {
  Scratch s("probe_rlc");
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/probe";
  s.copy_in(cases + "/probe.map " + cases + "/probe_ss1.dta " + cases + "/probe_ss2.dta");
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
  // The recurrence starts from the solver's own state of step 0 (every node
  // voltage and branch current is in the files) and must then follow it.
  const auto& r0 = rows[0];
  const auto ss1 = recurrence({{'E', 1, 0, 2.0, 10.0}, {'L', 1, 2, 0.005, 0}, {'C', 2, 0, 20.0, 0}, {'R', 2, 0, 50.0, 0}},
                              {r0[1], r0[2]}, {r0[5], r0[6], r0[7], r0[8]}, dt, kSteps - 1);
  const auto ss2 = recurrence({{'E', 1, 0, 1.0, 5.0}, {'R', 1, 2, 4.0, 0}, {'L', 2, 0, 0.01, 0}, {'C', 2, 0, 50.0, 0}},
                              {r0[3], r0[4]}, {r0[9], r0[10], r0[11], r0[12]}, dt, kSteps - 1);
  // Steady state of the DC network: no inductor voltage, no capacitor current.
  EXPECT_NEAR(ss1.back()[0], -10.0 * 50.0 / 52.0, 1e-4);
  EXPECT_NEAR(ss2.back()[2], 1.0, 1e-4);
  for (int k = 1; k < kSteps; ++k) {
    const auto& a = ss1[static_cast<std::size_t>(k - 1)];
    const auto& b = ss2[static_cast<std::size_t>(k - 1)];
    // Channel order: nodes of SS1, nodes of SS2, branches of SS1, branches of SS2.
    const std::vector<double> want{a[0], a[1], b[0], b[1], a[2], a[3], a[4], a[5], b[2], b[3], b[4], b[5]};
    const auto& got = rows[static_cast<std::size_t>(k)];
    ASSERT_EQ(got.size(), want.size() + 1) << "row " << k;
    EXPECT_NEAR(got[0], k * dt, 1e-12);
    // The files keep 14 significant digits; the solutions agree far closer
    // than 1e-9 of the 10 V / 1 A scale of the network.
    for (std::size_t c = 0; c < want.size(); ++c)
      EXPECT_NEAR(got[c + 1], want[c], 1e-9 * (1.0 + std::fabs(want[c]))) << "step " << k << " channel " << c + 1;
  }
}

}  // namespace
