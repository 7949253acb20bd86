// The symmetrical-components, feedback scaling and scope modules end to end
// on the signals test case (tests/cases/case_signals): 50 Hz sets fed by
// the test's top (see tests/case/case/signals_case.cpp for the scenarios).
//
// Closed forms: a balanced set of RMS magnitude V gives V in its own
// sequence; the module's eight-digit rotation constants leave
// |2.39e-9 e^(j 2pi/3) + 4.79e-9 e^(j 4pi/3)| / 3 = 1.38e-9 of V in the
// sequence that the set does not hold.
#include <gtest/gtest.h>

#include <cmath>

#include "half_time_runs.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

constexpr double kSigDelt = 0.00005;
constexpr double kPiSig = 3.141592653589793;
constexpr int kSigFiles = 20;
// First channel of each module's block (1-based; 1-20 are the top's).
enum { kAgg1 = 1, kAgg2 = 11, kSym11 = 21, kSymA = 36, kSymB = 45, kDebug = 54, kQt1 = 82, kQt2 = 138 };

CaseRun run_signals(const std::string& scenario, const std::string& step = "") {
  Scratch f("signals_" + scenario + step);
  for (const char* m : {"SymmetricalComponentsCalc*", "Aggr_Fb_Scaled", "DEBUG_Pelra_Scope", "QT_Scope"})
    f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/" + m + ".dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_signals/*");
  if (!step.empty()) {
    std::string map = e2e::slurp(f.dir + "/signals.map");
    const std::string from = " TIME_STEP = 0.00005";
    map.replace(map.find(from), from.size(), " TIME_STEP = " + step);
    std::ofstream(f.dir + "/signals.map") << map;
  }
  return run_case(KORVA_SIGNALS_CASE, f.dir, "0\n0\nsignals.map\n1\n1\nsg\n0\n0\n", scenario, "sg", kSigFiles);
}

// The residue of the eight-digit constants, per unit of the set's magnitude.
constexpr double kResidue = 1.382e-9;

// Expected outputs (negative, positive, zero) of one module: a magnitude,
// or -1 for the residue of 1.382e-9 of the scale, or 0 for at most
// 1e-12 of it.
struct Outputs {
  double neg, pos, zero;
};
void expect_outputs(const std::vector<double>& row, const int (&ch)[3], const Outputs& want, double scale,
                    const std::string& what) {
  const double w[3] = {want.neg, want.pos, want.zero};
  for (int k = 0; k < 3; ++k) {
    const double v = row[static_cast<std::size_t>(ch[k])];
    if (w[k] > 0.0)
      EXPECT_NEAR(v, w[k], 1e-7 * w[k]) << what << " output " << k + 1;
    else if (w[k] < 0.0)
      EXPECT_NEAR(v, kResidue * scale, 0.01e-9 * scale) << what << " output " << k + 1;
    else
      EXPECT_NEAR(v, 0.0, 1e-12 * scale) << what << " output " << k + 1;
  }
}

// Channels of the outputs of SymmetricalComponentsCalc_1_1 and of the two
// SymmetricalComponentsCalc instances.
constexpr int kOut11[3] = {kSym11, kSym11 + 1, kSym11 + 2};
constexpr int kOutA[3] = {kSymA, kSymA + 2, kSymA + 8};
constexpr int kOutB[3] = {kSymB, kSymB + 2, kSymB + 8};

TEST(SymmetricalComponents, SequenceMagnitudesOfTheScannedSets) {
  // Reference V = 1, measured I = 2, the first instance's set 3.
  const struct {
    const char* scenario;
    Outputs projected, first, measured;
  } table[] = {
      {"lead", {-1, 2.0, 0}, {-1, 3.0, 0}, {-1, 2.0, 0}},
      {"swap", {2.0, -1, 0}, {3.0, -1, 0}, {2.0, -1, 0}},
      // In phase: no projection. Three equal phasors: all zero sequence.
      {"inphase", {0, 0, 0}, {-1, -1, 3.0}, {-1, 2.0, 0}},
      // A single phase of 3: a third of it in every sequence.
      {"single", {-1, 2.0, 0}, {1.0, 1.0, 1.0}, {-1, 2.0, 0}},
  };
  for (const auto& t : table) {
    const CaseRun r = run_signals(t.scenario);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 2001u) << r.console;
    for (const auto& row : r.rows) {
      if (row[0] < 0.08) continue;
      expect_outputs(row, kOut11, t.projected, 2.0, std::string(t.scenario) + " projected");
      expect_outputs(row, kOutA, t.first, 3.0, std::string(t.scenario) + " first");
      expect_outputs(row, kOutB, t.measured, 2.0, std::string(t.scenario) + " measured");
    }
    expect_no_sanitizer_report(r.console);
  }
}

// The phase angle a wrapped into (-pi, pi].
double wrapped(double a) { return std::remainder(a, 2.0 * kPiSig); }

TEST(SymmetricalComponents, ChannelsCarryTheScansAndHoldBetweenSamples) {
  const CaseRun r = run_signals("lead");
  ASSERT_EQ(r.status, 0) << r.console;
  // The fundamentals of the top's sets (phase a, b, c at p, p - 2pi/3,
  // p + 2pi/3): reference 1 at 0.3, measured 2 at 0.3 + pi/2, own 3 at -0.7.
  const double turn = 2.0 * kPiSig / 3.0, m = 0.3 + kPiSig / 2.0;
  const struct {
    int channel;
    double value;
    bool angle;
  } table[] = {
      // SymmetricalComponentsCalc_1_1: theta7, M7, theta8, M8, theta9, M9,
      // theta4, M4, theta5, M5, theta6, M6.
      {kSym11 + 3, m + turn, true}, {kSym11 + 4, 2.0, false}, {kSym11 + 5, m - turn, true},
      {kSym11 + 6, 2.0, false},     {kSym11 + 7, m, true},    {kSym11 + 8, 2.0, false},
      {kSym11 + 9, 0.3 + turn, true}, {kSym11 + 10, 1.0, false}, {kSym11 + 11, 0.3 - turn, true},
      {kSym11 + 12, 1.0, false},    {kSym11 + 13, 0.3, true}, {kSym11 + 14, 1.0, false},
      // SymmetricalComponentsCalc: theta4, M4, theta5, M5, theta6, M6.
      {kSymA + 1, -0.7 + turn, true}, {kSymA + 3, 3.0, false}, {kSymA + 4, -0.7 - turn, true},
      {kSymA + 5, 3.0, false},      {kSymA + 6, -0.7, true},  {kSymA + 7, 3.0, false},
  };
  const auto* row = r.at(0.08);
  ASSERT_NE(row, nullptr);
  for (const auto& t : table) {
    const double v = (*row)[static_cast<std::size_t>(t.channel)];
    if (t.angle)
      EXPECT_NEAR(wrapped(v - t.value), 0.0, 1e-4) << "channel " << t.channel;
    else
      EXPECT_NEAR(v, t.value, 1e-6 * t.value) << "channel " << t.channel;
  }
  // The scans sample every 1.25 ms (25 steps), in the first step at or
  // after the instant (the scanner sums its instants, so rounding can put
  // one a step later): every module channel holds between the samples, and
  // changes at them while the filters settle.
  int changes = 0;
  std::size_t last = 0;
  for (std::size_t n = 1; n < r.rows.size(); ++n) {
    bool any = false;
    for (int ch = kSym11; ch < kDebug; ++ch)
      any = any || r.rows[n][static_cast<std::size_t>(ch)] != r.rows[n - 1][static_cast<std::size_t>(ch)];
    if (!any) continue;
    EXPECT_LE(n % 25, 1u) << "a change at " << r.rows[n][0];
    if (last != 0) {
      EXPECT_GE(n - last, 24u) << "a change at " << r.rows[n][0];
    }
    last = n;
    ++changes;
  }
  EXPECT_GT(changes, 50);
}

TEST(SymmetricalComponents, AnInputThatIsNotANumberGivesZeroAndOneWarningPerRoot) {
  // The first SymmetricalComponentsCalc (page 3) scans a phase that is not a
  // number: every squared sum fails the square-root test in every step. Its
  // first sample (1/(16 x 50 Hz) = 1.25 ms) puts the phase's NaN into its
  // channel 8: a channel that is not a number ends the run at that print
  // step, before its row is written.
  const CaseRun r = run_signals("nan");
  EXPECT_EQ(r.status, 2000 % 256) << r.console;
  EXPECT_EQ(lines_after(r.console, "A negative value is detected as an input to the Square Root function.").size(),
            3u)
      << r.console;
  EXPECT_EQ(lines_after(r.console, "Input is treated as 0.0.").size(), 3u);
  for (const char* id : {"3 :  1910578618 ]", "3 :  1357403854 ]", "3 :  1148924766 ]"})
    EXPECT_TRUE(has(r.console, id)) << id;
  EXPECT_TRUE(has(r.console, " ***ERROR** Output channel 43 is not a finite number at time 0.12500000E-02 s:\n"))
      << r.console;
  EXPECT_TRUE(has(r.console, " Sa_8    first SymmetricalComponentsCalc channel 8\n")) << r.console;
  // Its outputs in the rows written.
  ASSERT_FALSE(r.rows.empty());
  EXPECT_LT(r.rows.back()[0], 1.25e-3);
  for (const auto& row : r.rows) {
    EXPECT_EQ(row[kOutA[0]], 0.0) << row[0];
    EXPECT_EQ(row[kOutA[1]], 0.0) << row[0];
  }
}

TEST(SymmetricalComponents, ATimeStepAboveTheSamplingIntervalEndsTheRun) {
  // 1/(16 x 50 Hz) = 1.25 ms: the first sample falls due in step 1.
  const CaseRun r = run_signals("lead", "0.002");
  EXPECT_EQ(r.status, 2000 % 256) << r.console;
  EXPECT_TRUE(has(r.console, "Sampling rate is too high for calculation time step.")) << r.console;
  EXPECT_TRUE(has(r.console, "Number of Harmonics in On-Line Frequency Scanner.")) << r.console;
  EXPECT_LE(r.rows.size(), 1u);
}

TEST(AggrFbScaled, ScalesEightValuesAndZeroesTheLastTwo) {
  const struct {
    const char* scenario;
    double second;
  } table[] = {{"lead", 24.0}, {"inphase", 0.0}, {"swap", -3.0}};
  for (const auto& t : table) {
    const CaseRun r = run_signals(t.scenario);
    ASSERT_EQ(r.status, 0) << r.console;
    for (const auto& row : r.rows) {
      // The top's vector of this step; elements 9 and 10 hold 99.
      for (int i = 1; i <= 8; ++i) {
        const double in = i + 0.1 * std::sin(2.0 * kPiSig * 7.0 * row[0]);
        EXPECT_NEAR(row[kAgg1 + i - 1], 18.0 * in, 1e-12 * 18.0 * 9.0) << t.scenario << " " << row[0];
        EXPECT_NEAR(row[kAgg2 + i - 1], t.second * in, 1e-12 * 24.0 * 9.0) << t.scenario << " " << row[0];
      }
      for (int ch : {kAgg1 + 8, kAgg1 + 9, kAgg2 + 8, kAgg2 + 9}) EXPECT_EQ(row[ch], 0.0);
    }
  }
}

TEST(Scopes, ChannelsCarryTheListedElementsOnly) {
  // The elements by channel: DEBUG_Pelra_Scope's of s (value 100 + i);
  // QT_Scope's as i for a(i) (value 1000 k + i), -j for b(j) (1000 k + 500 + j).
  const int debug[28] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 10, 11, 12, 13, 14, 15, 16, 17, 28, 18, 19, 20, 21, 22,
                         23, 24, 25, 26};
  const int qt[56] = {25, -1, -2, -3, -10, -11, -12, -4, -5, -6, -7, -8, -9, -13, -14, -17, -15, -16, 1, 2,
                      20, 21, 24, 22, 36, 75, 37, 76, 5,  3,  6,  4,  9,  7,  10, 8,  16, 17, 12, 13,
                      33, 14, 15, 11, 34, 26, 27, 28, 29, 30, 19, 23, 31, 32, 35, 18};
  const CaseRun lead = run_signals("lead");
  // The same run with every element that goes to no channel changed.
  const CaseRun other = run_signals("swap");
  ASSERT_EQ(lead.status, 0) << lead.console;
  ASSERT_EQ(other.status, 0) << other.console;
  ASSERT_EQ(lead.rows.size(), other.rows.size());
  for (std::size_t n = 0; n < lead.rows.size(); n += 100) {
    const auto& row = lead.rows[n];
    for (int k = 0; k < 28; ++k) EXPECT_EQ(row[kDebug + k], 100.0 + debug[k]) << "channel " << k + 1;
    for (int c = 0; c < 2; ++c) {
      const int first = c == 0 ? kQt1 : kQt2;
      for (int k = 0; k < 56; ++k) {
        const double want = 1000.0 * (c + 1) + (qt[k] > 0 ? qt[k] : 500 - qt[k]);
        EXPECT_EQ(row[first + k], want) << "QT_Scope " << c + 1 << " channel " << k + 1;
      }
    }
    for (int ch = kDebug; ch <= kQt2 + 55; ++ch) EXPECT_EQ(other.rows[n][ch], row[ch]) << "channel " << ch;
  }
}

TEST(Scopes, ChannelsFollowEachVectorAtTheStepItChanges) {
  // QT_Scope's picks (as above) while its first vector holds for seven steps
  // and its second changes at every step: every row carries the vectors of
  // its own step.
  const int qt[56] = {25, -1, -2, -3, -10, -11, -12, -4, -5, -6, -7, -8, -9, -13, -14, -17, -15, -16, 1, 2,
                      20, 21, 24, 22, 36, 75, 37, 76, 5,  3,  6,  4,  9,  7,  10, 8,  16, 17, 12, 13,
                      33, 14, 15, 11, 34, 26, 27, 28, 29, 30, 19, 23, 31, 32, 35, 18};
  const CaseRun r = run_signals("moving");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_GT(r.rows.size(), 30u);
  for (const auto& row : r.rows) {
    const long step = std::lround(row[0] / kSigDelt);
    const double da = 0.25 * static_cast<double>((step / 7) % 4), db = 0.5 * static_cast<double>(step % 4);
    for (int c = 0; c < 2; ++c) {
      const int first = c == 0 ? kQt1 : kQt2;
      for (int k = 0; k < 56; ++k) {
        const double want = 1000.0 * (c + 1) + (qt[k] > 0 ? qt[k] + da : 500 - qt[k] + db);
        EXPECT_EQ(row[first + k], want) << "QT_Scope " << c + 1 << " channel " << k + 1 << " at step " << step;
      }
    }
  }
}

TEST(SignalModules, FootprintsAndRowsOfTheFirstStep) {
  const CaseRun r = run_signals("lead");
  ASSERT_EQ(r.status, 0) << r.console;
  // Feed, SymmetricalComponentsCalc_1_1 (186 STOF, 15 channels, 3 STORL, 6
  // STORF, 498 STOR), SymmetricalComponentsCalc twice (123, 9, 3, 3, 249),
  // Aggr_Fb_Scaled twice (45 STOF, 1 STOI), DEBUG_Pelra_Scope (68, 28) and
  // QT_Scope twice (173, 56); the solver pools count from 1.
  const std::map<std::string, long> want = {
      {"NTXFR", 9},     {"calls", 10},  {"NSTOF", 936},  {"NSTOI", 2},    {"NSTOL", 0},
      {"NPGB", 193},    {"NEXC", 996},  {"NSTORF", 13},  {"NSTORI", 1},   {"NSTORL", 10},
      {"NRTCF", 1},     {"NNODE", 19},  {"NSUBS", 1}};
  for (const char* pass : {"dynamics", "output"}) EXPECT_EQ(first_step_pointers(r.console, pass), want) << pass;
  const std::vector<std::string> rows = {"1: 0 0 0 0",   "2: 0 0 0 0",   "3: 0 0 186 0",
                                         "4: 0 0 309 0", "5: 0 0 432 0", "6: 0 1 477 0",
                                         "7: 0 2 522 0", "8: 0 2 590 0", "9: 0 2 763 0"};
  EXPECT_EQ(transfer_rows(r.console), rows);
}

TEST(SignalModules, AContinuationFromAHalfTimeSnapshotRepeatsTheFullRun) {
  Scratch f("signals_snapshot");
  for (const char* m : {"SymmetricalComponentsCalc*", "Aggr_Fb_Scaled", "DEBUG_Pelra_Scope", "QT_Scope"})
    f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/" + m + ".dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_signals/*");
  const e2e::HalfTimeRuns r =
      e2e::run_full_and_continued(KORVA_SIGNALS_CASE, f.dir, "signals.map", 0.05, kSigDelt, kSigFiles);
  e2e::expect_continued_second_half(r, 2000, 1e-13);
}

}  // namespace
}  // namespace korva::casetest
