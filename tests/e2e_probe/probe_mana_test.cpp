// The network probe case on a map file with USE_MANA and an ideal branch in
// a MANA: section: the branch is carried as an extra unknown of the
// extended equations of its subsystem, in one run and in every run of a
// multiple run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

class ProbeMana : public ::testing::TestWithParam<int> {};

TEST_P(ProbeMana, IdealBranchOfTheExtendedEquationsGivesTheHandSolution) {
  const int runs = GetParam();
  Scratch s("probe_mana_" + std::to_string(runs));
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/network_mna";
  s.copy_in(cases + "/mana.map " + cases + "/mana_ss1.dta " + cases + "/mana_ss2.dta");
  std::ofstream(s.dir + "/answers") << "0\n0\nmana.map\n" << runs << "\n1\nprobe\n0\n0\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), 0) << console;
  EXPECT_NE(console.find("has ideal branches"), std::string::npos) << console;

  // The output file holds the last run. Subsystem 1: 10 V behind 2 ohm, 4 ohm
  // at node 1, 8 ohm at node 2, nodes 1 and 2 joined by the ideal branch:
  // (10 - V) / 2 = V / 4 + V / 8, V = 40/7. Subsystem 2: 5 V behind 1 ohm
  // into 4 ohm.
  const double v = 40.0 / 7.0;
  const std::vector<double> want{v, v, 4.0, (10.0 - v) / 2.0, v / 4.0, v / 8.0, 1.0, 1.0};
  const auto rows = read_out_files(s.dir + "/probe", 1);
  ASSERT_EQ(rows.size(), 21u) << console;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), want.size() + 1) << "row " << k;
    for (std::size_t c = 0; c < want.size(); ++c)
      EXPECT_NEAR(rows[k][c + 1], want[c], 1e-9) << "run count " << runs << " row " << k << " channel " << c + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ProbeMana, ::testing::Values(1, 2));

}  // namespace
