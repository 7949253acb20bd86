// The network probe case on networks with ideal voltage sources straight on
// their nodes (no series resistance), one subsystem solved densely and one
// through the sparse interface. The solver merges nodes; the reference here
// carries every ideal source as an extra unknown current (modified nodal
// analysis) with the same trapezoidal companion models, so the two agree
// only when the merging is right.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

struct Branch {
  char kind;  // 'R', 'L', 'C', or 'E' (ideal source: V(from) - V(to) + E = 0)
  int from, to;
  double value;  // ohm, H, uF or V
};

// Trapezoidal recurrence from a state (node voltages v, branch currents
// cur); returns for steps 1 .. steps after it the node voltages followed by
// the branch currents (from -> to).
std::vector<std::vector<double>> mna_recurrence(const std::vector<Branch>& br, std::vector<double> v,
                                                std::vector<double> cur, double dt, int steps) {
  const std::size_t nb = br.size();
  const std::size_t nodes = v.size();
  std::vector<std::size_t> extra(nb, 0);  // unknown of each ideal source
  std::size_t n = nodes;
  for (std::size_t j = 0; j < nb; ++j)
    if (br[j].kind == 'E') extra[j] = n++;
  std::vector<double> g(nb, 0.0), hist(nb, 0.0);
  for (std::size_t j = 0; j < nb; ++j) {
    const Branch& b = br[j];
    g[j] = b.kind == 'L' ? dt / (2.0 * b.value) : b.kind == 'C' ? 2.0 * b.value * 1e-6 / dt : b.kind == 'R' ? 1.0 / b.value : 0.0;
  }
  auto volt = [&](int k) { return k == 0 ? 0.0 : v[static_cast<std::size_t>(k - 1)]; };
  std::vector<std::vector<double>> out;
  for (int step = 1; step <= steps; ++step) {
    std::vector<std::vector<double>> y(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t j = 0; j < nb; ++j) {
      const Branch& b = br[j];
      const double vb = volt(b.from) - volt(b.to);
      hist[j] = b.kind == 'L' ? cur[j] + g[j] * vb : b.kind == 'C' ? -cur[j] - g[j] * vb : 0.0;
      const int ends[2] = {b.from, b.to};
      for (int side = 0; side < 2; ++side) {
        const int e = ends[side], o = ends[1 - side];
        if (e == 0) continue;
        auto& row = y[static_cast<std::size_t>(e - 1)];
        const double sgn = side == 0 ? 1.0 : -1.0;  // current leaves the from-node
        if (b.kind == 'E') {
          row[extra[j]] += sgn;
        } else {
          row[static_cast<std::size_t>(e - 1)] += g[j];
          if (o != 0) row[static_cast<std::size_t>(o - 1)] -= g[j];
          row[n] -= sgn * hist[j];
        }
      }
      if (b.kind == 'E') {
        auto& row = y[extra[j]];
        if (b.from != 0) row[static_cast<std::size_t>(b.from - 1)] += 1.0;
        if (b.to != 0) row[static_cast<std::size_t>(b.to - 1)] -= 1.0;
        row[n] = -b.value;
      }
    }
    // Gaussian elimination with partial pivoting (the extra rows have zero
    // diagonals).
    for (std::size_t p = 0; p < n; ++p) {
      std::size_t best = p;
      for (std::size_t r = p + 1; r < n; ++r)
        if (std::fabs(y[r][p]) > std::fabs(y[best][p])) best = r;
      std::swap(y[p], y[best]);
      for (std::size_t r = p + 1; r < n; ++r) {
        const double f = y[r][p] / y[p][p];
        for (std::size_t c = p; c <= n; ++c) y[r][c] -= f * y[p][c];
      }
    }
    std::vector<double> x(n);
    for (std::size_t p = n; p-- > 0;) {
      double s = y[p][n];
      for (std::size_t c = p + 1; c < n; ++c) s -= y[p][c] * x[c];
      x[p] = s / y[p][p];
    }
    for (std::size_t k = 0; k < nodes; ++k) v[k] = x[k];
    std::vector<double> row(v);
    for (std::size_t j = 0; j < nb; ++j) {
      cur[j] = br[j].kind == 'E' ? x[extra[j]] : g[j] * (volt(br[j].from) - volt(br[j].to)) + hist[j];
      row.push_back(cur[j]);
    }
    out.push_back(row);
  }
  return out;
}

// The rows of steps 0 .. steps-1 from the start of a run: the state with no
// history (all 0), one step to the start instant of step 0, then step 0 as
// two half steps (a full step interpolated back to its middle, twice), then
// full steps.
std::vector<std::vector<double>> startup_recurrence(const std::vector<Branch>& br, std::size_t nodes, double dt,
                                                    int steps) {
  const std::size_t nb = br.size();
  std::vector<double> v(nodes, 0.0), cur(nb, 0.0);
  auto take = [&](const std::vector<double>& row, double f) {
    for (std::size_t k = 0; k < nodes; ++k) v[k] += (row[k] - v[k]) * f;
    for (std::size_t j = 0; j < nb; ++j) cur[j] += (row[nodes + j] - cur[j]) * f;
  };
  take(mna_recurrence(br, v, cur, dt, 1)[0], 1.0);
  take(mna_recurrence(br, v, cur, dt, 1)[0], 0.5);
  take(mna_recurrence(br, v, cur, dt, 1)[0], 0.5);
  std::vector<double> row0(v);
  row0.insert(row0.end(), cur.begin(), cur.end());
  std::vector<std::vector<double>> out{row0};
  const auto rest = mna_recurrence(br, v, cur, dt, steps - 1);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(ProbeCase, IdealSourcesOnNodesFollowTheTrapezoidalRecurrence) {
  Scratch s("probe_ideal");
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/probe_ideal";
  s.copy_in(cases + "/probe_ideal.map " + cases + "/probe_ideal_ss1.dta " + cases + "/probe_ideal_ss2.dta");
  std::ofstream(s.dir + "/answers") << "0\n0\nprobe_ideal.map\n1\n1\nprobe\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), 0) << console;
  EXPECT_NE(console.find("has ideal branches"), std::string::npos) << console;

  const auto rows = read_out_files(s.dir + "/probe", 2);
  constexpr double dt = 50e-6;
  constexpr int kSteps = 401;  // 0 .. 20 ms, every step printed
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSteps)) << console;
  const std::vector<Branch> net1{{'E', 1, 0, 10.0}, {'R', 1, 2, 2.0},  {'L', 2, 0, 0.005},
                                 {'E', 2, 3, 3.0},  {'C', 3, 0, 20.0}, {'R', 3, 0, 50.0}};
  const std::vector<Branch> net2{{'E', 0, 1, 5.0}, {'L', 1, 2, 0.01}, {'R', 2, 0, 4.0},  {'R', 2, 3, 1.0},
                                 {'E', 3, 4, 2.0}, {'C', 4, 0, 50.0}, {'R', 3, 0, 10.0}};
  // Channels: nodes of SS1 (1-3), nodes of SS2 (4-7), branches of SS1
  // (8-13), branches of SS2 (14-20). Every row from t = 0 follows the
  // recurrence from the run's start: no history, a solution at the start
  // instant of the first step (interpolation on), and the first step taken as
  // two half steps (chatter removal on).
  const auto ss1 = startup_recurrence(net1, 3, dt, kSteps);
  const auto ss2 = startup_recurrence(net2, 4, dt, kSteps);
  for (int k = 0; k < kSteps; ++k) {
    const auto& got = rows[static_cast<std::size_t>(k)];
    ASSERT_EQ(got.size(), 21u) << "row " << k;
    // The sources hold their nodes from the first step on.
    EXPECT_NEAR(got[1], -10.0, 1e-9) << "step " << k;
    EXPECT_NEAR(got[3] - got[2], 3.0, 1e-9) << "step " << k;
    EXPECT_NEAR(got[4], 5.0, 1e-9) << "step " << k;
    EXPECT_NEAR(got[7] - got[6], 2.0, 1e-9) << "step " << k;
    const auto& a = ss1[static_cast<std::size_t>(k)];
    const auto& b = ss2[static_cast<std::size_t>(k)];
    std::vector<double> want(a.begin(), a.begin() + 3);
    want.insert(want.end(), b.begin(), b.begin() + 4);
    want.insert(want.end(), a.begin() + 3, a.end());
    want.insert(want.end(), b.begin() + 4, b.end());
    EXPECT_NEAR(got[0], k * dt, 1e-12);
    // The files keep 14 significant digits: 1e-9 of the 10 V / 5 A scale.
    for (std::size_t c = 0; c < want.size(); ++c)
      EXPECT_NEAR(got[c + 1], want[c], 1e-9 * (1.0 + std::fabs(want[c]))) << "step " << k << " channel " << c + 1;
  }
  // Towards the DC state of subsystem 1 the inductor shorts node 2: 5 A
  // flow back from node 2 into the source at node 1.
  EXPECT_NEAR(ss1.back()[1], 0.0, 0.01);
  EXPECT_NEAR(ss1.back()[4], -5.0, 0.01);
}

// The same case with USE_SUBSYSDIM = NO keeps the matrices of both
// subsystems in the three-dimensional layout, of the order of the largest
// (4 nodes, above SPARSE_LIMIT): both keep GM and its pattern in a store,
// subsystem 1 is still eliminated densely (3 nodes), now from its store,
// subsystem 2 through the sparse interface. The records give subsystem 1
// square arrays: the two runs' files are the same byte for byte.
TEST(ProbeCase, IdealSourcesGiveTheSameFilesFromTheStoreOfEitherLayout) {
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/probe_ideal";
  std::string files[2][3];
  for (int layout = 0; layout < 2; ++layout) {
    Scratch s(layout == 0 ? "probe_ideal_records" : "probe_ideal_planes");
    s.copy_in(cases + "/probe_ideal.map " + cases + "/probe_ideal_ss1.dta " + cases + "/probe_ideal_ss2.dta");
    if (layout == 1) {
      std::string map = slurp(s.dir + "/probe_ideal.map");
      const std::string limit = " SPARSE_LIMIT = 3\n";
      const auto at = map.find(limit);
      ASSERT_NE(at, std::string::npos);
      map.insert(at + limit.size(), " USE_SUBSYSDIM = NO\n");
      std::ofstream(s.dir + "/probe_ideal.map") << map;
    }
    std::ofstream(s.dir + "/answers") << "0\n0\nprobe_ideal.map\n1\n1\nprobe\n0\n0\n";
    std::string console;
    ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), 0) << console;
    files[layout][0] = slurp(s.dir + "/probe_01.out");
    files[layout][1] = slurp(s.dir + "/probe_02.out");
    files[layout][2] = slurp(s.dir + "/probe.inf");
    ASSERT_FALSE(files[layout][0].empty()) << console;
  }
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(files[0][k] == files[1][k]) << "file " << k;
}

}  // namespace
