#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/run_loop.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {

using rftest::g_calls;
using rftest::log;

std::string flags() {
  std::string s;
  if (g_run.FirstStep) s += " first";
  if (g_run.ReadDataPass) s += " readdata";
  if (g_run.LastStep) s += " last";
  return s;
}

// A case that logs its entries and takes storage slots the same way in
// every step. Its output code records whether the output files are open
// (OutUnitBase) and the dynamics code whether the dimension report has
// been written.
std::string* g_console = nullptr;
void case_dsdyn_begin() {
  log("DSDYN_BEGIN");
  g_ptrs.NRTCF += 2;  // run-time configuration slots of its components
}
void case_dsout_begin() { log("DSOUT_BEGIN"); }
void case_dsdyn() {
  const bool dims = g_console != nullptr && g_console->find("! CONTROL/SIGNALS DIMENSIONS") != std::string::npos;
  log("DSDYN " + std::to_string(g_run.StepCount) + flags() + (dims ? " dims" : ""));
  g_ptrs.NEXC += 3;
  g_ptrs.NSTORF += 2;
  g_ptrs.NSTXFRL += 1;
  g_ptrs.NRTCF += 2;
  g_ptrs.NNODE += 1;
}
void case_dsout() {
  log(std::string("DSOUT") + (g_run.OutUnitBase != 0 ? " files open" : ""));
  g_ptrs.NEXC += 1;
  g_ptrs.NSTXFRL += 1;
  g_ptrs.NNODE += 1;
  if (g_nodes.PGB.allocated()) g_nodes.PGB(1) = 10.0 * g_run.StepCount;  // the channel's value
}

class RunframeLoop : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    g_console = &console_;
    g_station = StationEntries{case_dsdyn, case_dsout, case_dsdyn_begin, case_dsout_begin};
    g_run.DELT = g_run.RunDelt = 1e-3;
    g_run.PRINT = 2e-3;
    g_run.RunSteps = 3;
    g_run.RunIndex = g_run.NumRuns = 1;
    g_run.CaseTitle = "Run loop test case";
    g_setup.StartMode = "DATA";
    g_datafile.DataUnit = 49;
    g_dims.ND[10] = 1000;
    g_dims.ND[27] = g_dims.ND[28] = g_dims.ND[29] = g_dims.ND[30] = 1000;
  }
  void TearDown() override {
    g_console = nullptr;
    RunframeTest::TearDown();
  }
  // One output channel written to "case_01.out".
  void one_channel() {
    g_run.OutputEnabled = true;
    g_setup.FileNameTable[kSlotOutput] = textio::pad("case.out", 34);
    g_nodes.PGB.allocate_cleared(20);
    g_nodes.PGBNAME.allocate_cleared(20);
    g_nodes.IPGBS.allocate_cleared(20);
    g_nodes.MPGBS.allocate_cleared(20);
    const std::string name = textio::pad("Ch1", 200);
    std::copy(name.begin(), name.end(), reinterpret_cast<char*>(&g_nodes.PGBNAME(1)));
    g_nodes.IPGBS(1) = 1;
    g_run.NumPgbNames = 1;
  }
  // The times of the records of the output file.
  std::vector<std::string> output_times(const std::string& file = "case_01.out") const {
    std::vector<std::string> t;
    for (const auto& l : rftest::lines_of(rftest::slurp(dir_ / file))) {
      const auto a = l.find_first_not_of(' ');
      if (a == std::string::npos || l.compare(a, 3, "Run") == 0) continue;  // the heading
      t.push_back(l.substr(a, l.find(' ', a) - a));
    }
    return t;
  }
  bool stop_ = false;
};

TEST_F(RunframeLoop, OrderOfWorkInARunFromDataFiles) {
  g_params.PRINT_DIMENSIONS = true;
  one_channel();
  RUNLOOP(stop_, false);
  const std::vector<std::string> want = {
      // step 0: print step, read-data pass; the output files open before the output code
      "DSDYN_BEGIN", "DSOUT_BEGIN", "DSDYN 0 first readdata", "DSOUT files open",
      // the dimension report follows the first step
      "DSDYN 1 dims", "DSOUT files open", "DSDYN 2 dims", "DSOUT files open", "DSDYN 3 last dims",
      "DSOUT files open"};
  EXPECT_EQ(g_calls, want);
  EXPECT_FALSE(stop_);
  EXPECT_EQ(g_run.FinalStep, 3);
  EXPECT_TRUE(g_run.LastStep);  // not cleared after the loop
  EXPECT_DOUBLE_EQ(g_run.TIME, 3e-3);
  // Channel records at the print steps 0 and 2, with the value the output
  // code set in that step; the file is closed after the loop.
  EXPECT_EQ(output_times(), (std::vector<std::string>{"0.0000000000000", "0.20000000000000E-02"}));
  const auto lines = rftest::lines_of(rftest::slurp(dir_ / "case_01.out"));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("20.000000000000"), std::string::npos) << lines.back();
  EXPECT_FALSE(textio::unit_is_open(g_run.OutUnitBase + 1));
  // Progress at the print steps.
  EXPECT_EQ(console_lines_from(" => This run is"), (std::vector<std::string>{" => This run is   0% complete.",
                                                                            " => This run is  67% complete."}));
  // The first step recorded what the case used.
  EXPECT_EQ(g_dims.NDUSED[10], 4);
  EXPECT_EQ(g_dims.NDUSED[29], 2);
  EXPECT_EQ(g_dims.NDUSED[63], 2);
}

// Time-zero GM step: each diagonal becomes its column sum, the old one is kept.
TEST_F(RunframeLoop, GmDiagonalsBecomeColumnSumsAtTimeZero) {
  g_map.NumSubsystems = 1;
  g_nodes.BusCount.allocate_cleared(1);
  g_nodes.BusCount(1) = 2;
  g_switch.GmDiagonal.allocate_cleared(2, 1);
  g_ssmat.GM.allocate_cleared(2, 2, 1);
  g_ssmat.GM(1, 1, 1) = 1.0;
  g_ssmat.GM(2, 1, 1) = 3.0;
  g_ssmat.GM(1, 2, 1) = 2.0;
  g_ssmat.GM(2, 2, 1) = 4.0;
  GM_DIAGSUM();
  EXPECT_EQ(g_ssmat.GM(1, 1, 1), 4.0);
  EXPECT_EQ(g_ssmat.GM(2, 1, 1), 3.0);
  EXPECT_EQ(g_ssmat.GM(1, 2, 1), 2.0);
  EXPECT_EQ(g_ssmat.GM(2, 2, 1), 6.0);
  EXPECT_EQ(g_switch.GmDiagonal(1, 1), 1.0);
  EXPECT_EQ(g_switch.GmDiagonal(2, 1), 4.0);
}

// A large, sparsely filled GM: the column sums skip the pages never written
// and still take every entry, in column order, including entries that lie
// outside the structural pattern and alone on their page.
TEST_F(RunframeLoop, ColumnSumsOfALargeSparselyFilledGm) {
  constexpr int32 n = 700;  // 3.9 MB
  g_map.NumSubsystems = 1;
  g_nodes.BusCount.allocate_cleared(1);
  g_nodes.BusCount(1) = n;
  g_switch.GmDiagonal.allocate_cleared(n, 1);
  g_ssmat.GM.allocate_cleared(n, n, 1);
  RtArray<f64>& gm = g_ssmat.GM;
  gm(1, 1, 1) = 2.0;
  gm(700, 1, 1) = -0.5;
  gm(350, 350, 1) = 1.0e-3;
  gm(1, 350, 1) = 1.0;
  gm(699, 350, 1) = -1.0;  // cancels the one above: 1e-3 + 1 - 1 in column order
  gm(512, 600, 1) = 7.0;   // column 600: no diagonal entry
  gm(700, 700, 1) = -3.0;
  gm(20, 700, 1) = 3.0;    // the column sums to +0
  GM_DIAGSUM();
  EXPECT_EQ(gm(1, 1, 1), 1.5);
  EXPECT_EQ(gm(350, 350, 1), (1.0 + 1.0e-3) - 1.0);
  EXPECT_EQ(gm(600, 600, 1), 7.0);
  EXPECT_EQ(gm(700, 700, 1), 0.0);
  EXPECT_FALSE(std::signbit(gm(700, 700, 1)));
  EXPECT_EQ(gm(2, 2, 1), 0.0);
  EXPECT_EQ(gm(700, 1, 1), -0.5);  // off-diagonal entries stay
  EXPECT_EQ(g_switch.GmDiagonal(1, 1), 2.0);
  EXPECT_EQ(g_switch.GmDiagonal(350, 1), 1.0e-3);
  EXPECT_EQ(g_switch.GmDiagonal(600, 1), 0.0);
  EXPECT_EQ(g_switch.GmDiagonal(700, 1), -3.0);
}

// A later run of a multiple run from data files: the harmonic rows that the
// component set-ups of the earlier run appended, and the record the network
// served last, are the network's own (g_netctl); the run loop clears them.
TEST_F(RunframeLoop, NetworkRecordAndHarmonicRowsStartAfreshInTheRun) {
  g_netctl.HarmCount = 7;
  g_netctl.CurCompRec = 9;
  g_station.DSDYN_BEGIN = [] {
    log("DSDYN_BEGIN HarmCount " + std::to_string(g_netctl.HarmCount));
    case_dsdyn_begin();
    g_netctl.HarmCount += 2;  // two rows of this run's set-ups
  };
  g_station.DSDYN = [] {
    log("DSDYN CurCompRec " + std::to_string(g_netctl.CurCompRec));
    case_dsdyn();
    g_netctl.CurCompRec = 5;  // a source model points at its record
  };
  g_run.RunSteps = 1;
  RUNLOOP(stop_, false);
  const auto& c = g_calls;
  EXPECT_EQ(std::count(c.begin(), c.end(), "DSDYN_BEGIN HarmCount 0"), 1);
  EXPECT_EQ(std::count(c.begin(), c.end(), "DSDYN CurCompRec 1"), 2);  // steps 0 and 1
  EXPECT_EQ(g_netctl.HarmCount, 2);
}

// The Norton currents and conductances that a model wrote in one step (and
// marked written) are gone when the next dynamics pass starts, also where
// the model stops writing them, also a negative zero, a denormal and rows
// in any block of the node column (two subsystems of 37 and 21 nodes in
// rows of 40); a value that the set-up left, before any mark, too.
struct NortonWrite {
  int32 step, row, ss;
  bool conductance;
  f64 value;
};
const NortonWrite kNortonWrites[] = {
    {0, 1, 1, false, 2.5},   {0, 16, 1, true, -1.0},   {0, 17, 1, false, 3.0}, {0, 37, 1, true, 4.0},
    {0, 21, 2, false, 1e-3}, {1, 33, 1, false, 5e-324}, {1, 2, 2, true, -0.0},  {1, 32, 1, true, 7.0},
    {3, 20, 1, false, -2.0}, {3, 5, 2, true, 1e300},
};
void dsdyn_norton_rows() {
  case_dsdyn();
  bool clear = true;
  for (int32 ss = 1; ss <= 2; ++ss)
    for (int32 row = 1; row <= g_nodes.BusCount(ss); ++row)
      clear = clear && !std::signbit(g_nodes.NortonI(row, ss)) && g_nodes.NortonI(row, ss) == 0.0 &&
              !std::signbit(g_nodes.NortonG(row, ss)) && g_nodes.NortonG(row, ss) == 0.0;
  log("Norton rows " + std::string(clear ? "clear" : "NOT clear"));
  for (const NortonWrite& w : kNortonWrites)
    if (w.step == g_run.StepCount) {
      mark_norton_rows(w.ss);
      (w.conductance ? g_nodes.NortonG : g_nodes.NortonI)(w.row, w.ss) = w.value;
    }
}

TEST_F(RunframeLoop, NortonRowsStartEveryDynamicsPassCleared) {
  g_station.DSDYN = dsdyn_norton_rows;
  g_nodes.BusCount.allocate_cleared(2);
  g_nodes.BusCount(1) = 37;
  g_nodes.BusCount(2) = 21;
  g_nodes.NortonI.allocate_cleared(40, 2);
  g_nodes.NortonG.allocate_cleared(40, 2);
  g_nodes.NortonI(9, 2) = -0.0;  // left by the set-up
  RUNLOOP(stop_, false);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Norton rows clear"), 4);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Norton rows NOT clear"), 0);
  // The last step's values stay after the run.
  EXPECT_EQ(g_nodes.NortonI(20, 1), -2.0);
  EXPECT_EQ(g_nodes.NortonG(5, 2), 1e300);
}

// A Norton value written without its subsystem's mark would outlive the
// step; builds with internal checks stop at the next step start instead,
// naming the array, the row and the subsystem.
TEST_F(RunframeLoop, NortonValueWrittenWithoutItsMarkStopsTheCheckedBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is compiled in builds without NDEBUG only";
#else
  g_nodes.BusCount.allocate_cleared(2);
  g_nodes.BusCount(1) = 4;
  g_nodes.BusCount(2) = 6;
  g_nodes.NortonI.allocate_cleared(8, 2);
  g_nodes.NortonG.allocate_cleared(8, 2);
  RESET_DYNPTRS();
  mark_norton_rows(1);
  g_nodes.NortonI(2, 1) = 1.0;
  g_nodes.NortonG(6, 2) = -0.0;
  EXPECT_DEATH(RESET_DYNPTRS(), "NortonG\\(6, 2\\) was written without mark_norton_rows\\(2\\)");
#endif
}

TEST_F(RunframeLoop, OrderOfWorkInARunFromASnapshot) {
  g_setup.StartMode = "SNAP";
  g_run.SNAP_IIISNP = 100;
  // The pointers as the snapshot reader restored them: where a step leaves them.
  g_ptrs.NEXC = 4;
  g_ptrs.NSTORF = 3;
  g_ptrs.NNODE = 1;
  g_ptrs.NRTCF = 3;
  one_channel();
  RUNLOOP(stop_, false);
  const std::vector<std::string> want = {
      "DSDYN 101 first", "DSOUT files open",  // no begin chains
      "DSDYN 102", "DSOUT files open", "DSDYN 103", "DSOUT files open", "DSDYN 104 last", "DSOUT files open"};
  EXPECT_EQ(g_calls, want);
  // The P-th steps of the continuation are the print steps.
  EXPECT_EQ(output_times(), (std::vector<std::string>{"0.10200000000000", "0.10400000000000"}));
  EXPECT_DOUBLE_EQ(g_run.TIME, 104 * 1e-3);
  EXPECT_DOUBLE_EQ(g_run.InterpTime, 103 * 1e-3);
}

TEST_F(RunframeLoop, SnapshotWhoseLayoutDiffersStopsAtTheEndOfTheFirstStep) {
  g_setup.StartMode = "SNAP";
  g_run.SNAP_IIISNP = 10;
  g_ptrs.NEXC = 3;  // the snapshot's run took one slot less
  g_ptrs.NSTORF = 3;
  g_ptrs.NNODE = 1;
  g_ptrs.NRTCF = 3;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_TRUE(aborted_by("CHKNEXC")) << console_;
  EXPECT_EQ(g_run.StepCount, 11);
  EXPECT_NE(console_.find("ERROR: Storage Pointers have become Corrupt!"), std::string::npos);
}

void dsdyn_uneven() {
  case_dsdyn();
  if (g_run.StepCount == 2) g_ptrs.NSTORF += 1;  // advanced inside one branch of a condition
}

TEST_F(RunframeLoop, PointerAdvancedOnlyUnderAConditionFailsInThatStep) {
  g_station.DSDYN = dsdyn_uneven;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_TRUE(aborted_by("CHKNEXC")) << console_;
  EXPECT_EQ(g_run.StepCount, 2);
  char row[64];
  std::snprintf(row, sizeof row, "%-13s%8d      %8d", "  NSTORF  = ", 3, 4);
  EXPECT_NE(console_.find(row), std::string::npos) << console_;
}

void dsout_moves_transfer() {
  case_dsout();
  g_ptrs.NSTXFRL += 1;
}

TEST_F(RunframeLoop, TransferPointerMovedByTheOutputCodeFailsInTheFirstStep) {
  g_station.DSOUT = dsout_moves_transfer;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_TRUE(aborted_by("CHKTXFRS")) << console_;
  EXPECT_EQ(g_run.StepCount, 0);
}

TEST_F(RunframeLoop, ASingleStepRun) {
  g_run.RunSteps = 0;
  one_channel();
  RUNLOOP(stop_, false);
  const std::vector<std::string> want = {"DSDYN_BEGIN", "DSOUT_BEGIN", "DSDYN 0 first readdata", "DSOUT files open"};
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(output_times(), (std::vector<std::string>{"0.0000000000000"}));
  EXPECT_FALSE(g_run.LastStep);
}

void dsout_new_print_step() {
  case_dsout();
  if (g_run.StepCount == 3) g_run.PRINT = 2e-3;  // as a new print step from the design environment
}

TEST_F(RunframeLoop, NewPrintStepTakesEffectInTheNextStep) {
  g_run.PRINT = 4e-3;
  g_run.RunSteps = 9;
  g_station.DSOUT = dsout_new_print_step;
  one_channel();
  RUNLOOP(stop_, false);
  EXPECT_EQ(output_times(), (std::vector<std::string>{"0.0000000000000", "0.40000000000000E-02",
                                                      "0.60000000000000E-02", "0.80000000000000E-02"}));
}

TEST_F(RunframeLoop, TimeIsTheStepNumberTimesTheStep) {
  g_station = StationEntries{};
  g_run.DELT = g_run.RunDelt = 5e-5;
  g_run.PRINT = 1.0;
  g_run.RunSteps = 10000000;
  RUNLOOP(stop_, false);
  EXPECT_EQ(g_run.TIME, 10000000.0 * 5e-5);
  EXPECT_EQ(g_run.StepCount, 10000001);
}

TEST_F(RunframeLoop, SnapshotTakenWithinHalfAStepOfItsTime) {
  g_run.DELT = g_run.RunDelt = 5e-5;
  g_run.PRINT = 1.0;
  g_run.RunSteps = 6;
  g_setup.SnapshotEnabled = true;
  g_setup.FileNameTable[kSlotTimedSnap] = textio::pad("timed.snp", 34);
  struct Case {
    f64 snap_time;
    int32 run_index, num_runs;
    std::vector<std::string> want;  // the times of the snapshots taken
  };
  const Case cases[] = {
      {0.00012, 1, 1, {"0.10000000E-03"}},  // step 2
      // Within 0.5001 DELT of step 2: taken there.
      {1e-4 + 0.5 * 5e-5 + 0.00005 * 5e-5, 1, 1, {"0.10000000E-03"}},
      // Beyond 0.5001 DELT of step 2: taken at step 3.
      {1e-4 + 0.5002 * 5e-5, 1, 1, {"0.15000000E-03"}},
      // Only in the last run of a multiple run.
      {0.00012, 1, 2, {}},
  };
  for (const Case& c : cases) {
    console_.clear();
    g_setup.SnapshotTime = c.snap_time;
    g_run.RunIndex = c.run_index;
    g_run.NumRuns = c.num_runs;
    RUNLOOP(stop_, false);
    std::vector<std::string> times;
    for (const auto& l : console_lines()) {
      const auto k = l.find("Snapshot: Time:");
      if (k == std::string::npos) continue;
      const auto a = l.find_first_not_of(' ', k + 15);
      times.push_back(l.substr(a, l.find(' ', a) - a));
    }
    EXPECT_EQ(times, c.want) << c.snap_time << console_;
  }
}

TEST_F(RunframeLoop, OutputFilesOfRunsOtherThanTheLast) {
  one_channel();
  g_run.RunIndex = 1;
  g_run.NumRuns = 3;
  RUNLOOP(stop_, false);
  for (const auto& c : g_calls) EXPECT_EQ(c.find("files open"), std::string::npos) << c;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "case_01.out"));
  // With multiple-run channels the run's files are written.
  g_calls.clear();
  g_run.NumMpgbs = 1;
  g_nodes.MPGBS(1) = 1;
  RUNLOOP(stop_, false);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "DSOUT files open"), 4);
  // The record output path instead of text files: no text files are opened.
  g_calls.clear();
  g_run.OutputType = 1;
  g_run.OutUnitBase = 0;
  RUNLOOP(stop_, false);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "DSOUT files open"), 0);
}

}  // namespace
}  // namespace korva
