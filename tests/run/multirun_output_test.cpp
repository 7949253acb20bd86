// The multiple-run output file: the layout of a three-run case against a
// golden file, the statistics against values worked out by hand, the optimum
// search with its tie rule, and the one-run and size-check edge cases.
#include <cmath>

#include "multirun_support.hpp"
#include "run/multirun_detail.hpp"
#include "run/random.hpp"
#include "run/run_abort.hpp"

using namespace korva;
using namespace korva::mrun_test;

namespace {

// The case's multiple-run component: two varied inputs (a sequential real
// and a uniform random integer) and one recorded output (the maximum of
// Rload * (Taps + 1) * TIME over the run).
struct ThreeRunCase {
  f64 rload = 0.0;
  int32 taps = 0;
  std::vector<f64> rloads;
  std::vector<int32> tapss;
  void step(int32 /*run*/, int32 /*step*/) {
    MRUNVINI(3, 1, 12345);
    MRUNOINI(2, 1, 10, "study.out");
    MRUNV_REAL(0, 0, 0, 1, 2, 1, 10, 3, 1, 0, 1.5, 0.25, 1.0, rload, "Rload");
    MRUNV_INT(0, 0, 0, 2, 2, 1, 10, 0, 1, 1, 0, 10, 1.0, taps, "Taps");
    MRUNO_REAL(0, 0, 0, 1, 2, 1, 10, 2, 1, rload * (taps + 1) * g_run.TIME, "Peak current");
    if (g_run.FirstStep) {
      rloads.push_back(rload);
      tapss.push_back(taps);
    }
  }
};

using MultiRunOutput = MultiRunTest;

TEST_F(MultiRunOutput, ThreeRunsTwoInputsOneOutputMatchGoldenFile) {
  ThreeRunCase c;
  run_all(1, 4, [&](int32 r, int32 s) { c.step(r, s); });
  EXPECT_EQ(g_run.NumRuns, 3);  // taken from the component
  EXPECT_TRUE(g_run.MultiRunFlag);
  // Sequential input: 1.5, 1.75, 2.0.
  EXPECT_EQ(c.rloads, (std::vector<f64>{1.5, 1.75, 2.0}));
  // Uniform integers from seed 12345 by the minimal standard generator,
  // worked out by hand: seeds 207482415, 1790989824, 2035175616, i.e.
  // u = 0.0966, 0.8340, 0.9477, so NINT(10u) = 1, 8, 9.
  EXPECT_EQ(c.tapss, (std::vector<int32>{1, 8, 9}));

  const std::string golden = read_text(fs::path(KORVA_TEST_CASES_DIR) / "multirun" / "three_runs.golden");
  EXPECT_EQ(read_text("study.out"), golden);
}

TEST_F(MultiRunOutput, StatisticsRowsHoldMeanDeviationAndLevels) {
  ThreeRunCase c;
  run_all(1, 4, [&](int32 r, int32 s) { c.step(r, s); });
  // Outputs 1.5 * 2 = 3, 1.75 * 9 = 15.75, 2 * 10 = 20: mean 12.916666...,
  // sample deviation sqrt(((3-m)^2 + (15.75-m)^2 + (20-m)^2) / 2) = 8.8464...
  const auto lines = read_lines("study.out");
  auto row = [&](const std::string& label) {
    for (const auto& l : lines)
      if (l.rfind(label, 0) == 0) return l;
    return std::string();
  };
  auto col = [](const std::string& l, int k) { return std::stod(l.substr(11 + 17 * static_cast<std::size_t>(k - 1), 16)); };
  const f64 m = (3.0 + 15.75 + 20.0) / 3.0;
  const f64 sd = std::sqrt(((3 - m) * (3 - m) + (15.75 - m) * (15.75 - m) + (20 - m) * (20 - m)) / 2.0);
  EXPECT_NEAR(col(row("Mean:"), 3), m, 1e-8);
  EXPECT_NEAR(col(row("Std Dev:"), 3), sd, 1e-8);
  EXPECT_NEAR(col(row(" 2% Level:"), 3), m - 2.053748941152 * sd, 1e-7);
  EXPECT_NEAR(col(row("98% Level:"), 3), m + 2.053748941152 * sd, 1e-7);
  EXPECT_NEAR(col(row("Minimum:"), 1), 1.5, 1e-12);
  EXPECT_NEAR(col(row("Maximum:"), 2), 9.0, 1e-12);
}

// One counted run has no spread: its deviation is 0/0, and so are the 2 %
// and 98 % levels; minimum, maximum and mean are the run's values.
TEST_F(MultiRunOutput, OneRunGivesNaNDeviationAndLevels) {
  f64 x = 0.0;
  run_all(1, 2, [&](int32, int32) {
    MRUNVINI(1, 1, 5);
    MRUNOINI(1, 1, 4, "one");
    MRUNV_REAL(0, 0, 0, 1, 1, 1, 4, 1, 1, 0, 2.0, 1.0, 1.0, x, "X");
    MRUNO_REAL(0, 0, 0, 1, 1, 1, 4, 0, 1, 7.5, "Y");
  });
  const std::string text = read_text("one.out");
  const auto lines = read_lines("one.out");
  const std::string nan2 = textio::fmt_G(std::nan(""), 16, 10) + " " + textio::fmt_G(std::nan(""), 16, 10) + " ";
  int seen = 0;
  for (const auto& l : lines) {
    if (l.rfind("Mean:", 0) == 0) {
      EXPECT_EQ(l, "Mean:      " + textio::fmt_G(2.0, 16, 10) + " " + textio::fmt_G(7.5, 16, 10) + " ");
      ++seen;
    }
    if (l.rfind("Std Dev:", 0) == 0) {
      EXPECT_EQ(l, "Std Dev:   " + nan2);
      ++seen;
    }
    if (l.rfind(" 2% Level:", 0) == 0) {
      EXPECT_EQ(l, " 2% Level: " + nan2);
      ++seen;
    }
    if (l.rfind("98% Level:", 0) == 0) {
      EXPECT_EQ(l, "98% Level: " + nan2);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 4) << text;
  EXPECT_NE(text.find("NaN"), std::string::npos) << text;
  EXPECT_NE(text.find("Statistical Summary Based on      1 Runs:"), std::string::npos);
}

// Objective values 3, 1, 1, 2 with the smallest best: run 2 is the optimum
// (run 3 only equals it), and the fifth run repeats run 2's inputs.
TEST_F(MultiRunOutput, OptimumSearchKeepsTheEarlierOfEqualObjectives) {
  const f64 objective[5] = {3.0, 1.0, 1.0, 2.0, 0.0};
  f64 a = 0.0;
  int32 b = 0;
  std::vector<f64> as;
  std::vector<int32> bs;
  run_all(1, 3, [&](int32 r, int32) {
    MRUNVINI(5, 1, 99);
    MRUNOINI(2, 1, 2, "opt");
    MRUNV_REAL(1, 1, 0, 1, 2, 1, 2, 5, 1, 0, 10.0, 1.0, 1.0, a, "A");
    MRUNV_INT(1, 1, 0, 2, 2, 1, 2, 5, 1, 0, 100, 5, 1.0, b, "B");
    // In the last run the objective comes from the repeated inputs.
    const f64 obj = r < 5 ? objective[r - 1] : 1.0;
    MRUNO_REAL(1, 1, 0, 1, 2, 1, 2, 0, 1, obj, "Cost");
    if (g_run.FirstStep) {
      as.push_back(a);
      bs.push_back(b);
    }
  });
  EXPECT_EQ(g_mrun.OptimumRun, 2);
  ASSERT_EQ(as.size(), 5u);
  EXPECT_EQ(as[4], 11.0);
  EXPECT_EQ(bs[4], 105);
  const auto lines = read_lines("opt.out");
  // Heading, title, four run lines, then the optimum block and the repeated run.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "The optimum occurred for run #      2 and has been repeated for the last run below:");
  EXPECT_EQ(lines[8], lines[1]);
  EXPECT_EQ(lines[9].substr(0, 5), "    5");
  EXPECT_EQ(lines[11], "Statistical Summary Based on      4 Runs:");
  // The statistics count runs 1 to 4 only: mean of 3, 1, 1, 2.
  for (const auto& l : lines)
    if (l.rfind("Mean:", 0) == 0) {
      EXPECT_NEAR(std::stod(l.substr(11 + 34, 16)), 1.75, 1e-12);
    }
}

TEST_F(MultiRunOutput, LargestObjectiveWinsWithNonZeroSense) {
  const f64 objective[3] = {2.0, 5.0, 5.0};
  f64 a = 0.0;
  run_all(1, 1, [&](int32 r, int32) {
    MRUNVINI(4, 1, 3);
    MRUNOINI(1, 1, 2, "max");
    MRUNV_REAL(1, 1, 1, 1, 1, 1, 2, 4, 1, 0, 0.0, 1.0, 1.0, a, "A");
    MRUNO_REAL(1, 1, 1, 1, 1, 1, 2, 0, 1, r < 4 ? objective[r - 1] : 0.0, "Gain");
  });
  EXPECT_EQ(g_mrun.OptimumRun, 2);
  EXPECT_EQ(a, 1.0);  // run 2's value repeated in run 4
}

TEST_F(MultiRunOutput, AllRunsEqualFallInTheLastBin) {
  f64 x = 0.0;
  run_all(1, 1, [&](int32, int32) {
    MRUNVINI(3, 1, 1);
    MRUNOINI(1, 1, 10, "flat");
    MRUNV_REAL(0, 0, 0, 1, 1, 1, 10, 3, 1, 0, 0.0, 1.0, 1.0, x, "X");
    MRUNO_REAL(0, 0, 0, 1, 1, 1, 10, 0, 1, 5.0, "Five");
  });
  const auto lines = read_lines("flat.out");
  std::size_t head = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("Centre of Range", 0) == 0) head = i;
  ASSERT_GT(head, 0u);
  for (int i = 1; i <= 10; ++i) {
    const std::string& row = lines[head + static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::stod(row.substr(0, 16)), 5.0, 1e-12);
    EXPECT_NEAR(std::stod(row.substr(20, 16)), i == 10 ? 100.0 : 0.0, 1e-12) << row;
  }
}

TEST_F(MultiRunOutput, SizeChecksAbortInTheFirstStepOfRunOne) {
  struct Case {
    int32 nvars, nouts, ndiv, role;
    const char* text;
  };
  const Case cases[] = {
      {7, 1, 10, 0, "Too Many Multiple Run Variables! "},
      {2, 7, 10, 0, "Too Many Multiple Run Output Variables! "},
      {2, 1, 101, 0, "Too Many Probability Density Divisions! "},
      {2, 1, 10, 1, "Multiple Run component in a Master project "},
  };
  for (const Case& c : cases) {
    console_.clear();
    g_setup.ProjectRole = c.role;
    g_run.FirstStep = true;
    g_run.RunIndex = 1;
    EXPECT_THROW(MRUNOINI(c.nvars, c.nouts, c.ndiv, "x"), RunAbort) << c.text;
    EXPECT_NE(console_.find(c.text), std::string::npos) << console_;
    EXPECT_NE(console_.find("MRUNOINI"), std::string::npos);
  }
  // Six variables, a hundred divisions and outputs in a slave project pass.
  g_setup.ProjectRole = 2;
  EXPECT_NO_THROW(MRUNOINI(6, 6, 100, "ok"));
}

TEST_F(MultiRunOutput, LostOutputFileEndsTheRunWithTheReadBackError) {
  f64 x = 0.0;
  EXPECT_THROW(run_all(1, 1,
                       [&](int32, int32) {
                         MRUNVINI(2, 1, 1);
                         MRUNOINI(1, 1, 2, "lost");
                         MRUNV_REAL(0, 0, 0, 1, 1, 1, 2, 2, 1, 0, 0.0, 1.0, 1.0, x, "X");
                         MRUNO_REAL(0, 0, 0, 1, 1, 1, 2, 0, 1, 1.0, "Y");
                         // Something closes the file before the last run's statistics.
                         if (g_run.LastStep && g_run.RunIndex == 1) textio::close_unit(kMrunUnit);
                       }),
               RunAbort);
  EXPECT_NE(console_.find("an error during reading of multiple run output file!"), std::string::npos);
}

}  // namespace

// The column statistics of no counted run: mean and deviation are 0/0; of
// two runs the sample deviation with divisor n - 1.
TEST(MultiRunColumnStats, NoRunGivesNaNMeanTwoRunsTheSampleDeviation) {
  using korva::mrun_detail::ColumnStats;
  ColumnStats none;
  none.start(2);
  none.finish();
  EXPECT_TRUE(std::isnan(none.mean[1]));
  EXPECT_TRUE(std::isnan(none.dev[2]));
  ColumnStats two;
  two.start(1);
  const double a[2] = {0.0, 1.0}, b[2] = {0.0, 4.0};
  two.add(a);
  two.add(b);
  two.finish();
  EXPECT_DOUBLE_EQ(two.mean[1], 2.5);
  EXPECT_NEAR(two.dev[1], std::sqrt(4.5), 1e-14);
}
