// The multiple-run component's set-up checks, its input-variable generators
// and its output-variable recorders.
#include "multirun_support.hpp"
#include "run/run_abort.hpp"
#include "storage/dimensions.hpp"
#include "storage/line_arrays.hpp"

using namespace korva;
using namespace korva::mrun_test;

namespace {

using MultiRunVars = MultiRunTest;

void first_step_of_first_run() {
  g_run.RunIndex = 1;
  g_run.FirstRun = true;
  g_run.FirstStep = true;
}

TEST_F(MultiRunVars, SetUpChecksAbortWithTheirMessages) {
  struct Case {
    const char* what;
    int32 nruns, numruns, role;
    bool seen;
    const char* text;
  };
  const Case cases[] = {
      {"too many runs", 10002, 1, 0, false, "Too Many Multiple Runs! "},
      {"slave project", 3, 1, 2, false, "cannot be used in a project configured as a slave."},
      {"second component", 3, 1, 0, true, "Only 1 Multiple run / Optimum run component allowed! "},
      {"run count differs", 3, 4, 0, false, "does not match with the required number of runs "},
  };
  for (const Case& c : cases) {
    console_.clear();
    first_step_of_first_run();
    g_run.NumRuns = c.numruns;
    g_setup.ProjectRole = c.role;
    g_mrun.MrunComponentSeen = c.seen;
    EXPECT_THROW(MRUNVINI(c.nruns, 1, 1), RunAbort) << c.what;
    EXPECT_NE(console_.find(c.text), std::string::npos) << c.what << "\n" << console_;
    EXPECT_NE(console_.find("MRUNVINI"), std::string::npos) << c.what;
  }
}

TEST_F(MultiRunVars, SetUpPassesAndSetsRunsSeedAndFlag) {
  first_step_of_first_run();
  MRUNVINI(10001, 1, 77);
  EXPECT_EQ(g_run.NumRuns, 10001);
  EXPECT_TRUE(g_run.MultiRunFlag);
  EXPECT_EQ(g_mrun.MrunSeed, 77);
  EXPECT_EQ(g_mrun.MrunInitialSeed, 77);
  // A later run's call neither checks again nor reseeds.
  g_run.RunIndex = 2;
  g_run.FirstRun = false;
  g_mrun.MrunSeed = 5;
  EXPECT_NO_THROW(MRUNVINI(10001, 1, 77));
  EXPECT_EQ(g_mrun.MrunSeed, 5);
  // An inactive component does nothing at all.
  g_mrun = MultiRunWork{};
  first_step_of_first_run();
  g_run.NumRuns = 1;
  MRUNVINI(99999, 0, 1);
  EXPECT_FALSE(g_mrun.MrunComponentSeen);
  EXPECT_EQ(g_run.NumRuns, 1);
}

TEST_F(MultiRunVars, NegativeSeedWarnsAndTakesItsAbsoluteValue) {
  first_step_of_first_run();
  MRUNVINI(3, 1, -7);
  EXPECT_EQ(g_mrun.MrunSeed, 7);
  EXPECT_NE(console_.find("***WARN*** Only Non-negative seed values allowed!"), std::string::npos) << console_;
  EXPECT_NE(console_.find(" Absolute value is taken instead."), std::string::npos);
}

TEST_F(MultiRunVars, ZeroSeedComesFromTheClock) {
  first_step_of_first_run();
  MRUNVINI(3, 1, 0);
  EXPECT_GT(g_mrun.MrunSeed, 0);
  EXPECT_EQ(g_mrun.MrunSeed, g_mrun.MrunInitialSeed);
}

TEST_F(MultiRunVars, LineLinkedToAnotherProjectAborts) {
  g_dims.ND[58] = 2;
  g_lines.LineTable.allocate_cleared(2, 13);
  g_lines.LineTable(2, 4) = 1;
  first_step_of_first_run();
  EXPECT_THROW(MRUNVINI(3, 1, 1), RunAbort);
  EXPECT_NE(console_.find("projects through XPL transmission lines or cables. "), std::string::npos) << console_;
  g_lines.LineTable.release();
  g_dims.ND[58] = 0;
}

TEST_F(MultiRunVars, SequentialValuesStepByPeriodAndCount) {
  std::vector<f64> reals;
  std::vector<int32> ints, idx;
  f64 x = 0.0;
  int32 k = 0;
  run_all(7, 1, [&](int32, int32) {
    MRUNOINI(2, 0, 0, "seq");
    MRUNV_REAL(0, 0, 0, 1, 2, 0, 0, 3, 2, 0, 1.0, 0.5, 1.0, x, "X");
    MRUNV_INT(0, 0, 0, 2, 2, 0, 0, 3, 2, 0, 1, 5, 1.0, k, "K");
    if (g_run.FirstStep) {
      reals.push_back(x);
      ints.push_back(k);
      idx.push_back(MRUN_SEQIDX(3, 2));
    }
  });
  EXPECT_EQ(reals, (std::vector<f64>{1.0, 1.0, 1.5, 1.5, 2.0, 2.0, 1.0}));
  EXPECT_EQ(ints, (std::vector<int32>{1, 1, 6, 6, 11, 11, 1}));
  EXPECT_EQ(idx, (std::vector<int32>{1, 1, 2, 2, 3, 3, 1}));
}

TEST_F(MultiRunVars, ZeroPeriodOrCountDoesNotDivideByZero) {
  g_run.RunIndex = 4;
  EXPECT_EQ(MRUN_SEQIDX(0, 0), 1);
  EXPECT_EQ(MRUN_SEQIDX(3, 0), 1);  // (4 - 1) / 1 mod 3
}

TEST_F(MultiRunVars, ValueStaysConstantThroughTheRunAndOtherKindsKeepTheCaller) {
  f64 x = 0.0, y = 42.0;
  std::vector<f64> seen;
  g_mrun.MrunSeed = 1;
  run_all(1, 3, [&](int32, int32) {
    MRUNOINI(2, 0, 0, "kept");
    MRUNV_REAL(0, 0, 0, 1, 2, 0, 0, 1, 1, 1, 0.0, 1.0, 1.0, x, "X");
    MRUNV_REAL(0, 0, 0, 2, 2, 0, 0, 1, 1, 7, 0.0, 1.0, 1.0, y, "Y");
    seen.push_back(x);
    x = -1.0;  // the case's own writes do not stick
  });
  for (f64 v : seen) EXPECT_EQ(v, 16807.0 / 2147483647.0);
  EXPECT_EQ(y, 42.0);
}

TEST_F(MultiRunVars, RandomIntegersStayInsideTheirRange) {
  int32 k = 0, lo = 100, hi = -100;
  g_mrun.MrunSeed = 4711;
  run_all(400, 0, [&](int32, int32) {
    MRUNV_INT(0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 10, 1.0, k, "K");
    lo = std::min(lo, k);
    hi = std::max(hi, k);
    MRUNV_INT(0, 0, 0, 2, 2, 0, 0, 1, 1, 3, 0, 10, 3.0, k, "N");
    lo = std::min(lo, k);
    hi = std::max(hi, k);
  });
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
}

TEST_F(MultiRunVars, MissingSeedIsReplacedSoNormalDrawsEnd) {
  // Without a set-up call the seed is 0, on which the generator stands still.
  f64 x = 0.0;
  run_all(1, 0, [&](int32, int32) { MRUNV_REAL(0, 0, 0, 1, 1, 0, 0, 1, 1, 3, 0.0, 1.0, 2.0, x, "X"); });
  EXPECT_GE(x, 0.0);
  EXPECT_LE(x, 1.0);
  EXPECT_NE(g_mrun.MrunSeed, 0);
}

// Recorders over the enabled steps of a run: values 2, -5, 3, 1 in steps 0..3,
// step 2 disabled.
TEST_F(MultiRunVars, RecordersAccumulateByMode) {
  struct Case {
    int32 mode;
    f64 real;
    int32 integer;
  };
  // DELT 0.25: the squares 4 + 25 + 1 = 30 times 0.25 = 7.5 (integer: 7).
  const Case cases[] = {{0, 1.0, 1}, {1, -5.0, -5}, {2, 2.0, 2}, {3, 5.0, 5}, {4, 7.5, 7}};
  const f64 values[4] = {2.0, -5.0, 3.0, 1.0};
  for (const Case& c : cases) {
    g_run.LastStep = false;
    for (int32 s = 0; s <= 3; ++s) {
      g_run.FirstStep = s == 0;
      const int32 en = s == 2 ? 0 : 1;
      MRUNO_REAL(0, 0, 0, 1, 1, 2, 0, c.mode, en, values[s], "R");
      MRUNO_INT(0, 0, 0, 2, 1, 2, 0, c.mode, en, static_cast<int32>(values[s]), "I");
    }
    EXPECT_EQ(g_mrun.RealAcc[1], c.real) << "mode " << c.mode;
    EXPECT_EQ(g_mrun.IntAcc[2], c.integer) << "mode " << c.mode;
  }
}

TEST_F(MultiRunVars, RecorderStartValuesWhenNeverEnabled) {
  g_run.FirstStep = true;
  MRUNO_REAL(0, 0, 0, 1, 1, 4, 0, 1, 0, 3.0, "R");
  MRUNO_INT(0, 0, 0, 2, 1, 4, 0, 2, 0, 3, "I");
  MRUNO_LOG(0, 0, 0, 3, 1, 4, 0, 1, 0, false, "L");
  MRUNO_CPLX(0, 0, 0, 4, 1, 4, 0, 1, 0, c64(3.0, 4.0), "C");
  EXPECT_EQ(g_mrun.RealAcc[1], 1.0e30);
  EXPECT_EQ(g_mrun.IntAcc[2], -400000000);
  EXPECT_EQ(g_mrun.LogAcc[3], 1);
  EXPECT_EQ(g_mrun.CplxMagAcc[4], 1.0e30);
}

TEST_F(MultiRunVars, LogicalAndComplexRecorders) {
  // Logical: true in step 1 only.
  const bool lv[3] = {false, true, false};
  const c64 cv[3] = {c64(3.0, 4.0), c64(0.0, 1.0), c64(6.0, 8.0)};
  struct Case {
    int32 mode;
    int32 log;
    f64 mag;
  };
  // Magnitudes 5, 1, 10; MODE 4 adds (re^2 - im^2) DELT: (-7 - 1 - 28) 0.25 = -9.
  const Case cases[] = {{1, 0, 1.0}, {2, 1, 10.0}, {3, 1, 10.0}, {4, 0, -9.0}};
  for (const Case& c : cases) {
    for (int32 s = 0; s <= 2; ++s) {
      g_run.FirstStep = s == 0;
      MRUNO_LOG(0, 0, 0, 1, 0, 2, 0, c.mode, 1, lv[s], "L");
      MRUNO_CPLX(0, 0, 0, 2, 0, 2, 0, c.mode, 1, cv[s], "C");
    }
    EXPECT_EQ(g_mrun.LogAcc[1], c.log) << "mode " << c.mode;
    EXPECT_EQ(g_mrun.CplxMagAcc[2], c.mag) << "mode " << c.mode;
  }
  // MODE 0 keeps the last complex value.
  for (int32 s = 0; s <= 2; ++s) {
    g_run.FirstStep = s == 0;
    MRUNO_CPLX(0, 0, 0, 2, 0, 2, 0, 0, 1, cv[s], "C");
  }
  EXPECT_EQ(g_mrun.CplxAcc[2], c64(6.0, 8.0));
}

TEST_F(MultiRunVars, ComplexColumnsAndLongNamesInTheOutputFile) {
  f64 x = 0.0;
  run_all(1, 1, [&](int32, int32) {
    MRUNVINI(2, 1, 1);
    MRUNOINI(1, 2, 2, "cplx");
    MRUNV_REAL(0, 0, 0, 1, 1, 2, 2, 2, 1, 0, 1.0, 1.0, 1.0, x, "A name much longer than fifteen");
    MRUNO_CPLX(0, 0, 0, 1, 1, 2, 2, 0, 1, c64(3.0, -4.0), "Z");
    MRUNO_CPLX(0, 0, 0, 2, 1, 2, 2, 3, 1, c64(3.0, -4.0), "M");
  });
  const auto lines = read_lines("cplx.out");
  ASSERT_GE(lines.size(), 4u);
  // The name cut to 15 characters ends in column 26.
  EXPECT_EQ(lines[1].substr(9, 17), "  A name much lon");
  // A complex column is 36 wide; MODE 3 reports the magnitude as a real.
  EXPECT_EQ(lines[2].substr(30, 36), " (" + textio::fmt_G(3.0, 16, 10) + "," + textio::fmt_G(-4.0, 16, 10) + ")");
  EXPECT_EQ(lines[2].substr(66), textio::rtrim(" " + textio::fmt_G(5.0, 16, 10)));
  // The statistics read the complex column back as its magnitude.
  for (const auto& l : lines)
    if (l.rfind("Mean:", 0) == 0) {
      EXPECT_NEAR(std::stod(l.substr(11 + 17, 16)), 5.0, 1e-12);
    }
  for (const auto& l : lines)
    if (l.rfind("Probability Density Functions (%) for Variable 1", 0) == 0) {
      EXPECT_EQ(l, "Probability Density Functions (%) for Variable 1, " + textio::pad("Z", 20));
    }
}

}  // namespace
