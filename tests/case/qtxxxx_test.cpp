// QTxxxx with its AvgBridge end to end on the inverter test case
// (tests/cases/case_inverter): the real QTX controller called at the
// turning points of its own carrier, the init request, the enable time and
// the DC pre-charge breakers, the current thresholds and the pointers.
#include <gtest/gtest.h>
#include <utility>
#include <fstream>


#include "half_time_runs.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

enum InvChannel {
  kTurn = 1, kInit, kDir, kSince, kCarr, kFreq, kLatch, kCurOK, kPulse, kOpenP, kOpenS, kOpenA1, kHi, kLo,
  kOut9, kEnable, kGroup, kAmpMax
};
constexpr double kInvDelt = 0.00001;
constexpr int kInvFiles = 2;

// What the controller's tasks give as they stand: the carrier frequency of
// the fast task's carrier period word (16666 ticks of 0.02 us: 3000.0 Hz,
// while task 3's coefficients leave the carrier loop off) and the current
// values (out[25], out[26]). Expectations that depend on the controller's
// tasks stand here and nowhere else.
constexpr double kEmptyTaskCarrier = 3000.0;
constexpr double kEmptyTaskThreshold = 0.0;

struct InvFolder : Scratch {
  explicit InvFolder(const std::string& name) : Scratch(name) {
    copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/QTxxxx.dta");
    copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/AvgBridge.dta");
    copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_inverter/*");
  }
};

CaseRun run_inverter(const std::string& scenario) {
  InvFolder f("inverter_" + scenario);
  return run_case(KORVA_INVERTER_CASE, f.dir, "0\n0\ninverter.map\n1\n1\niv\n0\n0\n", scenario, "iv", kInvFiles);
}

TEST(QTxxxx, CallsTheControllerAtTheCarriersTurningPoints) {
  const CaseRun r = run_inverter("code16641");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), 3001u) << r.console;
  // The real controller ran its set-up for the model code.
  EXPECT_TRUE(has(r.console, "At start of ZUR_QTX_CInterface")) << r.console;
  EXPECT_TRUE(has(r.console, "Model loaded. Model: 04101")) << r.console;
  // One frequency warning, in step 0.
  EXPECT_EQ(count(r.console, "SIGNAL GENERATOR - Frequency is too small, 1.0E-6 is assumed."), 1);
  const auto& R = r.rows;
  // No call in step 0; the first in step 1, with the init request and the
  // direction 1.
  EXPECT_EQ(R[0][kTurn], 0.0);
  EXPECT_EQ(R[1][kTurn], 1.0);
  EXPECT_EQ(R[1][kInit], 1.0);
  EXPECT_EQ(R[1][kDir], 1.0);
  // Later calls: in the step after each extreme of the carrier, which runs
  // at the controller's frequency; no init request.
  int calls = 0;
  for (std::size_t k = 2; k < R.size(); ++k) {
    EXPECT_EQ(R[k][kFreq], kEmptyTaskCarrier) << k;
    const double d1 = R[k - 1][kCarr] - R[k - 2][kCarr], d2 = R[k][kCarr] - R[k - 1][kCarr];
    const bool extreme = k > 2 && d1 * d2 <= 0.0;
    if (k > 2) {
      EXPECT_EQ(R[k][kTurn], extreme ? 1.0 : 0.0) << "step " << k;
    }
    if (R[k][kTurn] == 1.0) {
      ++calls;
      EXPECT_EQ(R[k][kInit], 0.0) << k;
      EXPECT_EQ(R[k][kDir], d2 > 0.0 ? 1.0 : 0.0) << k;
      EXPECT_EQ(R[k][kSince], 0.0) << k;
    } else {
      EXPECT_EQ(R[k][kSince], R[k - 1][kSince] + 1.0) << k;
    }
    EXPECT_EQ(R[k][kOut9], 0.0);
  }
  // Twice per carrier period over 0.03 s less the first step.
  const double expected = 2.0 * kEmptyTaskCarrier * (0.03 - kInvDelt);
  EXPECT_NEAR(calls, expected, 1.5);
  // The DC pre-charge breakers are closed until 20 ms and open at once.
  for (double t : {0.0, 0.01, 0.02 - kInvDelt}) {
    EXPECT_EQ(r.value(t, kOpenP), 0.0) << t;
    EXPECT_EQ(r.value(t, kOpenS), 0.0) << t;
    EXPECT_EQ(r.value(t, kEnable), 0.0) << t;
  }
  for (double t : {0.02, 0.025}) {
    EXPECT_EQ(r.value(t, kOpenP), 1.0) << t;
    EXPECT_EQ(r.value(t, kOpenS), 1.0) << t;
    EXPECT_EQ(r.value(t, kEnable), 1.0) << t;
  }
  // Group 1 (K = 3): the thresholds come from the controller, 0 before the
  // first call, so step 0 sets the latch and the current-OK flag.
  EXPECT_EQ(R[0][kGroup], 1.0);
  EXPECT_EQ(R[0][kLatch], 1.0);
  EXPECT_EQ(R[0][kCurOK], 1.0);
  EXPECT_EQ(r.value(0.01, kHi), 3.0 * kEmptyTaskThreshold);
  EXPECT_EQ(r.value(0.01, kLo), 3.0 * kEmptyTaskThreshold);
  expect_no_sanitizer_report(r.console);
}

TEST(QTxxxx, PointersAndRowsFollowTheFootprints) {
  const CaseRun r = run_inverter("code16641");
  ASSERT_EQ(r.status, 0) << r.console;
  // Plant, QTxxxx (398 STOF, 26 STOI), AvgBridge.
  const std::vector<std::string> rows = lines_after(r.console, " row ");
  ASSERT_EQ(rows.size(), 3u) << r.console;
  EXPECT_EQ(rows[0], "1 0 0 0 0");
  EXPECT_EQ(rows[1], "2 0 0 0 0");
  EXPECT_EQ(rows[2], "3 0 26 398 0");
  for (const char* pass : {"dynamics", "output"}) {
    const auto p = lines_after(r.console, std::string("pointers ") + pass + ": ");
    ASSERT_EQ(p.size(), 4u) << pass;
    for (int k = 0; k < 4; k += 2) {
      EXPECT_EQ(p[k], "calls 4 NTXFR 3 NNODE 59 NSUBS 4") << pass;
      EXPECT_EQ(p[k + 1], "NBRANCH 66 NSTOF 423 NSTOI 27") << pass;
    }
  }
  for (const char* pass : {"dynamics-begin", "output-begin"}) {
    const auto p = lines_after(r.console, std::string("pointers ") + pass + ": ");
    ASSERT_EQ(p.size(), 2u) << pass;
    EXPECT_EQ(p[0], "calls 4 NTXFR 0 NNODE 59 NSUBS 4") << pass;
    EXPECT_EQ(p[1], "NBRANCH 66 NSTOF 0 NSTOI 0") << pass;
  }
}

TEST(QTxxxx, ASnapshotStartRequestsInitialisationAgain) {
  InvFolder f("inverter_snapshot");
  const double half = 0.015;
  const CaseRun full =
      run_case(KORVA_INVERTER_CASE, f.dir, e2e::data_answers("inverter.map", half, "snap", "full"), "code16641", "",
               kInvFiles);
  ASSERT_EQ(full.status, 0) << full.console;
  const CaseRun cont = run_case(KORVA_INVERTER_CASE, f.dir, e2e::snap_answers("snap.snp", half, "cont"), "code16641",
                                "", kInvFiles);
  ASSERT_EQ(cont.status, 0) << cont.console;
  // The init request makes the controller read its configuration: once in
  // the full run, at its first call, and once more at the first call after
  // the restart, which restores the controller's buffer from the snapshot.
  EXPECT_EQ(count(full.console, "Read Config done"), 1) << full.console;
  EXPECT_EQ(count(cont.console, "Read Config done"), 1) << cont.console;
  const e2e::StepRows F = e2e::rows_by_step(f.dir + "/full", kInvDelt, kInvFiles);
  const e2e::StepRows C = e2e::rows_by_step(f.dir + "/cont", kInvDelt, kInvFiles);
  ASSERT_FALSE(C.empty());
  // The restart's first step is a turning point here: the call there
  // carries the request that the module set in that step. The continued
  // run calls in the same steps as the full run, none with a request left.
  const long first = C.begin()->first;
  EXPECT_EQ(C.begin()->second[kTurn - 1], 1.0);
  int calls = 0;
  for (const auto& [step, row] : C) {
    EXPECT_EQ(row[kTurn - 1], F.at(step)[kTurn - 1]) << "step " << step;
    if (row[kTurn - 1] != 1.0) continue;
    ++calls;
    if (step != first) {
      EXPECT_EQ(row[kInit - 1], 0.0) << "step " << step;
    }
  }
  // Twice per carrier period over the continued half.
  EXPECT_NEAR(calls, 2.0 * kEmptyTaskCarrier * (0.03 - half), 2.0);
}

// A snapshot whose first record and parameters are those of a snapshot at
// 0.01 s, its body that of one at 0.02 s: the controller's last call lies
// after the header's time, and the run ends naming the module.
TEST(QTxxxx, ASnapshotOfTwoTimesIsRefused) {
  InvFolder f("inverter_snapshot_mixed");
  for (const auto& [t, name] : {std::pair{0.01, "early"}, std::pair{0.02, "late"}}) {
    const CaseRun run = run_case(KORVA_INVERTER_CASE, f.dir, e2e::data_answers("inverter.map", t, name, name),
                                 "code16641", "", kInvFiles);
    ASSERT_EQ(run.status, 0) << run.console;
  }
  const std::string early = e2e::slurp(f.dir + "/early.snp"), late = e2e::slurp(f.dir + "/late.snp");
  const std::string end = "\n END:\n";
  const std::size_t e = early.find(end), l = late.find(end);
  ASSERT_NE(e, std::string::npos);
  ASSERT_NE(l, std::string::npos);
  std::ofstream(f.dir + "/mixed.snp") << early.substr(0, e + end.size()) << late.substr(l + end.size());
  const CaseRun mixed =
      run_case(KORVA_INVERTER_CASE, f.dir, e2e::snap_answers("mixed.snp", 0.005, "mixed"), "code16641", "", kInvFiles);
  EXPECT_EQ(mixed.status, 2000 % 256) << mixed.console;
  for (const char* line : {"Module QTxxxx, page ", " its controller's last call was at t = 0.019840 s,\n",
                           " after the snapshot's time t = 0.010000 s.\n",
                           " The body of snapshot file mixed.snp is of a later time\n",
                           "ERROR: Abnormal termination of KORVA by QTxxxx"})
    EXPECT_TRUE(has(mixed.console, line)) << line << mixed.console;
}

TEST(QTxxxx, InvertersOfEveryGroupStayQuietWhileTheirBreakersAreOpen) {
  // The controller keeps every breaker open here. The groups' filter and
  // DC-link elements differ from the page file's, so they reach the network
  // only as the module sets them: a network that kept the file's elements
  // beside the group's history terms grew a current without bound (group 3
  // passed its 4998 A threshold after 4.5 ms). The fixed thresholds of
  // groups 0 and 3 then leave the latch clear.
  const struct {
    int code, group;
    bool fixed_thresholds;
  } table[] = {{16641, 1, false}, {17409, 2, false}, {770, 3, true}, {256, 0, true}};
  for (const auto& t : table) {
    const CaseRun r = run_inverter("code" + std::to_string(t.code));
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 3001u) << t.code;
    for (const auto& row : r.rows) {
      EXPECT_EQ(row[kGroup], t.group) << t.code;
      EXPECT_LT(row[kAmpMax], 1e-3) << t.code << " at " << row[0];
      if (t.fixed_thresholds) {
        EXPECT_EQ(row[kLatch], 0.0) << t.code << " at " << row[0];
        EXPECT_EQ(row[kCurOK], 1.0) << t.code << " at " << row[0];
      }
    }
  }
}

TEST(QTxxxx, BreakerArraysMovingInTheMiddleOfARunChangeNothing) {
  // The unit passes over its breakers' steps while they hold their state,
  // reading their branch state and display slots through kept addresses.
  // Arrays that move (before the DC breakers open at 20 ms, in the steps
  // of their opening and while every breaker holds) must leave every
  // channel as it is without a move.
  const CaseRun ref = run_inverter("code16641");
  ASSERT_EQ(ref.status, 0) << ref.console;
  ASSERT_EQ(ref.rows.size(), 3001u) << ref.console;
  for (int at : {1, 1500, 2000, 2001, 2002, 2500}) {
    const CaseRun r = run_inverter("code16641move" + std::to_string(at));
    ASSERT_EQ(r.status, 0) << at << r.console;
    ASSERT_EQ(r.rows.size(), ref.rows.size()) << at;
    for (std::size_t k = 0; k < r.rows.size(); ++k)
      ASSERT_EQ(r.rows[k], ref.rows[k]) << "moved before step " << at << ", row " << k;
    expect_no_sanitizer_report(r.console);
  }
}

}  // namespace
}  // namespace korva::casetest
