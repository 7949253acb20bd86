// Mardo with its two PQ_Select end to end on the plant-controller test case
// (tests/cases/case_mardo): the real Mardo controller called on its
// schedule, the inputs it gets, the set points from its held outputs, the
// start gate, the bases and presence flags, and the call counter across a
// snapshot.
#include <gtest/gtest.h>

#include <algorithm>

#include "half_time_runs.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

// Channels (1-based): in[k] is channel k + 1, Y[k] channel 105 + k.
enum MardoChannel {
  kA5_1 = 101, kA5_0, kA4_1, kA4_0, kY0, kCalled = 155, kCounter, kInitBefore, kMode, kA5_6, kA5_7, kA5_8, kA10_0,
  kA4_4, kA4_3
};
constexpr int kIn = 1, kY = kY0;
constexpr double kMardoDelt = 0.00005;
constexpr int kMardoFiles = 17;

struct MardoFolder : Scratch {
  explicit MardoFolder(const std::string& name) : Scratch(name) {
    for (const char* f : {"Mardo.dta", "PQ_Select.dta"}) copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/" + f);
    copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_mardo/*");
  }
  void edit_map(const std::string& from, const std::string& to) const {
    EXPECT_TRUE(replace_in(dir + "/mardo.map", from, to)) << from;
  }
};

CaseRun run_mardo(const MardoFolder& f, const std::string& scenario) {
  return run_case(KORVA_PLANT_CONTROLLER_CASE, f.dir, "0\n0\nmardo.map\n1\n1\nmd\n0\n0\n", scenario, "md",
                  kMardoFiles);
}

// The steps of the rows with a controller call.
std::vector<long> call_steps(const std::vector<std::vector<double>>& rows, double delt) {
  std::vector<long> out;
  for (const auto& r : rows)
    if (r[kCalled] == 1.0) out.push_back(std::lround(r[0] / delt));
  return out;
}

double lim(double x) { return std::clamp(x, -1.0, 1.0); }

// The run with the case's values, made once for the tests that read it.
const CaseRun& road_run() {
  static const CaseRun r = [] {
    MardoFolder f("mardo_road");
    return run_mardo(f, "road");
  }();
  return r;
}

TEST(Mardo, CallsTheControllerEveryNthStepAndHoldsItsOutputs) {
  const CaseRun& r = road_run();
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 2201u) << r.console;
  expect_no_sanitizer_report(r.console);
  EXPECT_EQ(count(r.console, "At start of mrd_Mardo_CInterface..."), 1);
  // The first call asks the controller to open its log and read its file.
  EXPECT_EQ(count(r.console, "Reading initial config file"), 1) << r.console;
  EXPECT_EQ(call_steps(r.rows, kMardoDelt), (std::vector<long>{0, 800, 1600}));
  const std::vector<double>* held = nullptr;
  for (const auto& R : r.rows) {
    if (R[kCalled] == 1.0) held = &R;
    // Outputs between calls are the held ones.
    for (int k = 0; k < 50; ++k) ASSERT_EQ(R[kY + k], (*held)[kY + k]) << R[0] << " Y" << k;
    EXPECT_EQ(R[kInitBefore], 0.0) << R[0];
  }
  // The input vector: code 4.0, Main's values in their places, the scaled
  // and sampled values, the pairs chosen by PQ_Select.
  const auto& R = r.rows[1234];
  const struct {
    int element;
    double value;
  } inputs[] = {{0, 4.0},     {1, 1.0},     {2, 2.0},     {3, 4.0},     {10, 11.0},  {11, 3.0},    {12, 0.0},
                {20, 100.0},  {22, 300.0},  {23, 4.0},    {25, 6.0},    {26, 700.0}, {28, 900.0},  {29, 0.0},
                {30, 2.0},    {31, 0.0},    {32, 7.0},    {33, 8.0},    {34, 500.0}, {35, 600.0},  {36, 3.0},
                {37, 9.0},    {40, 45000.0}, {45, 600.0}, {50, 20000.0}, {55, 200.0}, {60, 1000.0}, {67, 8.0},
                {70, 1000.0}, {75, 20.0},   {80, 10.0},   {82, 30.0},   {99, 0.0}};
  for (const auto& in : inputs) EXPECT_NEAR(R[kIn + in.element], in.value, 1e-12 * std::fabs(in.value)) << in.element;
}

TEST(Mardo, SetPointsFollowTheStartGateAndTheHeldOutputs) {
  const CaseRun& r = road_run();
  ASSERT_EQ(r.status, 0) << r.console;
  const double gate = 0.1;  // A17 + 0.1 s
  int before = 0, after = 0;
  for (const auto& R : r.rows) {
    const double t = R[0];
    auto Y = [&](int k) { return R[kY + k]; };
    auto near = [&](int ch, double v) {
      EXPECT_NEAR(R[ch], v, 1e-13 * (1.0 + std::fabs(v))) << "t " << t << " ch " << ch;
    };
    near(kA4_4, 50.0);
    near(kA4_3, Y(6) / 100.0);
    near(kA10_0, Y(20));
    const double mode = std::trunc(Y(7));
    near(kMode, mode >= 1.0 && mode <= 3.0 ? 21521.0 : 381.0);
    if (t < gate - 0.5 * kMardoDelt) {
      ++before;
      // The substitutes A18 / B1 and A19 / B2, zero for unit 2 (A20 = A21 =
      // 0) and for its elements 6 to 8.
      near(kA4_0, 1.0);
      near(kA4_1, 1.0);
      near(kA5_0, 0.0);
      near(kA5_1, 0.0);
      near(kA5_6, 0.0);
      near(kA5_7, 0.0);
      near(kA5_8, 0.0);
    } else if (t > gate + 0.5 * kMardoDelt) {
      ++after;
      // Bases 45000, 30000, 20000 + 1000, 10000 + 2000, S9[0] = 1000.
      near(kA4_0, lim(Y(0) / 45000.0));
      near(kA4_1, lim(Y(1) / 30000.0));
      near(kA5_0, lim(Y(2) / 21000.0));
      near(kA5_1, lim(Y(3) / 12000.0));
      near(kA5_6, Y(0) / 1000.0);
      near(kA5_7, Y(5) / 1000.0);
      near(kA5_8, Y(4) / 1000.0);
    }
  }
  EXPECT_EQ(before, 2000);
  EXPECT_EQ(after, 200);
}

TEST(Mardo, BasesAreLimitedAndAFeedbackOfOneIsAbsent) {
  MardoFolder f("mardo_bases");
  const CaseRun r = run_mardo(f, "bases");
  ASSERT_EQ(r.status, 0) << r.console;
  for (double t : {0.05, 0.105}) {
    const auto* R = r.at(t);
    ASSERT_NE(R, nullptr);
    // Unit 1: element 0 exactly 1.0 is absent; element 1 at 2e9 has its
    // base limited to 1e9.
    EXPECT_EQ((*R)[kA4_0], 0.0) << t;
    const double num1 = t < 0.1 ? 45000.0 : (*R)[kY + 1];
    EXPECT_NEAR((*R)[kA4_1], lim(num1 / 1e9), 1e-20) << t;
    // Unit 2: sums 0.5 and 0.0 are absent; S9[0] = 0.25 rounds to 0, so
    // element 6 is 0.0, and its base is limited to 1.0.
    EXPECT_EQ((*R)[kA5_0], 0.0) << t;
    EXPECT_EQ((*R)[kA5_1], 0.0) << t;
    EXPECT_EQ((*R)[kA5_6], 0.0) << t;
    EXPECT_NEAR((*R)[kA5_7], t < 0.1 ? 0.0 : (*R)[kY + 5], 1e-13 * (1.0 + std::fabs((*R)[kY + 5]))) << t;
  }
}

TEST(Mardo, PeriodsGiveTheCallSteps) {
  {
    // 30 us: N = NINT(1333.33) = 1333.
    MardoFolder f("mardo_30us");
    f.edit_map(" TIME_STEP = 0.00005\n PRINT_STEP = 0.00005\n FINISH_TIME = 0.11",
               " TIME_STEP = 0.00003\n PRINT_STEP = 0.00003\n FINISH_TIME = 0.041");
    const CaseRun r = run_mardo(f, "road");
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(call_steps(r.rows, 0.00003), (std::vector<long>{0, 1333}));
  }
  {
    // A period below half a step: N = 0, a call in every step.
    MardoFolder f("mardo_every");
    f.edit_map(" FINISH_TIME = 0.11", " FINISH_TIME = 0.002");
    const CaseRun r = run_mardo(f, "every");
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 41u);
    EXPECT_EQ(call_steps(r.rows, kMardoDelt).size(), 41u);
    EXPECT_EQ(count(r.console, "Reading initial config file"), 1) << r.console;
  }
}

TEST(PQ_Select, PassesThePreferredPairWhenEitherMagnitudeExceeds0_01) {
  MardoFolder f("mardo_pairs");
  f.edit_map(" FINISH_TIME = 0.11", " FINISH_TIME = 0.001");
  const CaseRun r = run_mardo(f, "pairs");
  ASSERT_EQ(r.status, 0) << r.console;
  // Unit 1's preferred pair by step (the test case's table) and what
  // reaches in[35], in[34]; the reported pair is (600, 500).
  const double expect[4][2] = {{0.0, 0.02}, {600.0, 500.0}, {-5.0, 0.0}, {0.011, 0.0}};
  ASSERT_EQ(r.rows.size(), 21u);
  for (const auto& R : r.rows) {
    const long step = std::lround(R[0] / kMardoDelt);
    const auto& e = expect[step % 4];
    EXPECT_NEAR(R[kIn + 35], e[0], 1e-15) << step;
    EXPECT_NEAR(R[kIn + 34], e[1], 1e-15) << step;
  }
}

TEST(Mardo, ASnapshotStartCallsWhenTheRestoredCounterReachesN) {
  MardoFolder f("mardo_snapshot");
  const double half = 0.055;  // step 1100, between the calls at 800 and 1600
  const CaseRun full = run_case(KORVA_PLANT_CONTROLLER_CASE, f.dir,
                                e2e::data_answers("mardo.map", half, "snap", "full"), "road", "", kMardoFiles);
  ASSERT_EQ(full.status, 0) << full.console;
  expect_no_sanitizer_report(full.console);
  const struct {
    const char* scenario;
    long call;     // the continued run's one call
    int restarts;  // console lines of a restarted counter
  } table[] = {{"road", 1600, 0}, {"counter-5", 1100 + 800, 1}};
  for (const auto& t : table) {
    const CaseRun cont =
        run_case(KORVA_PLANT_CONTROLLER_CASE, f.dir, e2e::snap_answers("snap.snp", half, "cont"), t.scenario, "",
                 kMardoFiles);
    ASSERT_EQ(cont.status, 0) << cont.console;
    expect_no_sanitizer_report(cont.console);
    const e2e::StepRows C = e2e::rows_by_step(f.dir + "/cont", kMardoDelt, kMardoFiles);
    ASSERT_EQ(C.size(), 1100u) << t.scenario;
    std::vector<long> calls;
    for (const auto& [step, row] : C)
      if (row[kCalled - 1] == 1.0) calls.push_back(step);
    EXPECT_EQ(calls, std::vector<long>{t.call}) << t.scenario;
    // The first step sets the first-call flag; the due call passes it on
    // and the controller reads its file again.
    EXPECT_EQ(C.begin()->second[kInitBefore - 1], 0.0) << t.scenario;
    EXPECT_EQ(C.at(1102)[kInitBefore - 1], 1.0) << t.scenario;
    EXPECT_EQ(C.at(t.call)[kInitBefore - 1], 1.0) << t.scenario;
    EXPECT_EQ(C.at(t.call + 1)[kInitBefore - 1], 0.0) << t.scenario;
    EXPECT_EQ(count(cont.console, "Reading initial config file"), 1) << t.scenario << cont.console;
    const char* restart = "Mardo, page 2: restored call counter -5 outside 0 to 800, restarted at 0";
    EXPECT_EQ(count(cont.console, restart), t.restarts) << cont.console;
  }
}

}  // namespace
}  // namespace korva::casetest
