/*
 * Checks how INITCOM turns a case's times into step counts, how the span between two clock
 * readings is split up, and how SOLVER_MAIN carries a stand-alone case from the console answers to
 * the closing report. The INITCOM tests set the global run state directly and read the results
 * back from the same globals, so what one call leaves there is input to the next. The main routine
 * tests write a map file, feed an answers file in as standard input, and then judge the run by the
 * call log and the captured console text.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "run/catalogue.hpp"
#include "run/run_loop.hpp"
#include "run/solver_main.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {

using rftest::g_calls;
using rftest::log;

class RunframeInitcom : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    // One channel by default, because INITCOM turns OutputEnabled off when there are none.
    g_run.NumPgbNames = 1;
  }
};

TEST_F(RunframeInitcom, StepCountOfARunFromDataFiles) {
  g_run.FINTIM = 0.05;
  g_run.DELT = 50e-6;
  g_run.PRINT = 1e-6;
  INITCOM();
  EXPECT_EQ(g_run.RunSteps, 1000);
  EXPECT_EQ(g_run.PRINT, 50e-6);  // raised to DELT
  EXPECT_EQ(g_run.RunDelt, 50e-6);
}

TEST_F(RunframeInitcom, SnapshotContinuationExtendsTheFinishTimeInTheFirstRunOnly) {
  g_run.FINTIM = 0.01;
  g_run.DELT = 1e-4;
  // Step 100 at 1e-4 s puts the snapshot at 0.01 s, so the 0.01 s asked for ends at 0.02 s. The
  // continuation starts at step 101, and 101 + 99 = 200 is the step at 0.02 s, hence RunSteps 99.
  g_run.SNAP_IIISNP = 100;
  INITCOM();
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 0.02);
  EXPECT_EQ(g_run.RunSteps, 99);
  // FINTIM already includes the snapshot's time by now. Adding it again in a later run would give
  // 0.03 s and 199 steps.
  g_run.FirstRun = false;
  g_run.FINTIM = 0.02;
  INITCOM();
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 0.02);
  EXPECT_EQ(g_run.RunSteps, 99);
}

TEST_F(RunframeInitcom, DurationTooLongForTheStep) {
  g_run.FINTIM = 1e6;
  // 1e6 s in steps of 1e-6 s is 1e12 steps, far beyond the int32 step count.
  g_run.DELT = 1e-6;
  EXPECT_THROW(INITCOM(), RunAbort);
  const auto lines = console_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(console_.find("Duration of run is too long for the selected time step."), std::string::npos) << console_;
  EXPECT_NE(console_.find("Increase the solution time step or reduce the duration of run."), std::string::npos);
  EXPECT_TRUE(aborted_by("INITCOM")) << console_;
}

TEST_F(RunframeInitcom, LargestStepCountPasses) {
  g_run.DELT = 1.0;
  // With a 1 s step this is exactly 2^31 - 1 steps, the largest int32, so it must still be
  // accepted.
  g_run.FINTIM = 2147483647.0;
  INITCOM();
  EXPECT_EQ(g_run.RunSteps, 2147483647);
  // A later run, which is not checked again, still cannot overflow the step counter.
  g_run.FirstRun = false;
  g_run.FINTIM = 4e9;
  EXPECT_THROW(INITCOM(), RunAbort);
  EXPECT_TRUE(aborted_by("INITCOM")) << console_;
}

TEST_F(RunframeInitcom, TooManySnapshots) {
  g_run.FINTIM = 0.02;
  g_run.DELT = 50e-6;
  g_setup.IncrementalSnapshots = true;
  // 0.02 s with a snapshot every 1e-3 s gives the 20 files named in the message.
  g_setup.SnapshotInterval = 1e-3;
  g_map.NumSubsystems = 3;
  // INITCOM resets state per subsystem, MXINV for one, so the arrays are sized for all three
  // subsystems.
  g_solve.TriangCount.allocate_cleared(3);
  g_nodes.MXINV.allocate_cleared(3);
  g_nodes.BusCount.allocate_cleared(3);
  g_solve.BranchCount.allocate_cleared(3);
  g_nodes.BusCount(2) = 2;
  g_chatter.NodeChatterCount.allocate_cleared(2, 3);
  g_chatter.NodeChatterMsg.allocate_cleared(2, 3);
  // A leftover count on node 2 of subsystem 2, a node that exists because BusCount(2) is 2.
  // INITCOM must bring it back to 0 and set the message flag.
  g_chatter.NodeChatterCount(2, 2) = 7;
  for (bool multi : {false, true}) {
    // The captured text accumulates over calls; without this the second pass would find the first
    // pass's warnings at the front.
    console_.clear();
    g_run.MultiRunFlag = multi;
    INITCOM();
    const auto lines = console_lines();
    // One warning per subsystem, then the numbered message of the count.
    ASSERT_GE(lines.size(), 4u) << console_;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              std::vector<std::string>(3, " Warning: Too many snapshots"));
    const std::string count = "WARNING!  ---      20 SNAP FILES WILL BE WRITTEN TO DIFFERENT FILES";
    EXPECT_NE(console_.find(count + (multi ? " DURING THE LAST MULTIPLE RUN!" : "!")), std::string::npos) << console_;
  }
  EXPECT_EQ(g_nodes.MXINV(3), 1);
  EXPECT_EQ(g_chatter.NodeChatterCount(2, 2), 0);
  EXPECT_EQ(g_chatter.NodeChatterMsg(2, 2), kTrue);
  // Ten snapshots are not too many; a zero interval counts none.
  g_run.FINTIM = 0.01;
  console_.clear();
  INITCOM();
  g_setup.SnapshotInterval = 0.0;
  INITCOM();
  EXPECT_TRUE(console_.empty()) << console_;
}

TEST_F(RunframeInitcom, NoOutputChannelsTurnsOutputOff) {
  g_run.FINTIM = 0.01;
  g_run.DELT = 1e-4;
  g_run.NumPgbNames = 0;
  g_run.OutputEnabled = true;
  INITCOM();
  EXPECT_FALSE(g_run.OutputEnabled);
}

TEST(RunframeElapsed, BorrowsAndCrossesMidnight) {
  int32 h, m, s, ms;
  elapsed_hmsm({2026, 1, 1, 0, 23, 59, 30, 0}, {2026, 1, 2, 0, 0, 0, 10, 0}, h, m, s, ms);
  EXPECT_EQ((std::vector<int32>{h, m, s, ms}), (std::vector<int32>{0, 0, 40, 0}));
  // Both the milliseconds and the minutes borrow: 1100 - 900 = 200 ms, which leaves 30 - 30 = 0 s,
  // and 79 - 20 = 59 min, which leaves 10 - 10 = 0 h.
  elapsed_hmsm({2026, 1, 1, 0, 10, 20, 30, 900}, {2026, 1, 1, 0, 11, 19, 31, 100}, h, m, s, ms);
  EXPECT_EQ((std::vector<int32>{h, m, s, ms}), (std::vector<int32>{0, 59, 0, 200}));
  // A run of more than a day keeps its full hours.
  elapsed_hmsm({2026, 2, 28, 0, 12, 0, 0, 0}, {2026, 3, 2, 0, 13, 0, 0, 0}, h, m, s, ms);
  EXPECT_EQ(h, 49);
}

// The case's map file: no electrical network, 1 ms steps up to 2 ms.
const char* const kMapFile =
    "DIMENSIONS:\n"
    " STOR = 10\n"
    " STORF = 10\n"
    "PARAMETERS:\n"
    " TITLE = 'Main routine case'\n"
    " TIME_STEP = 1e-3\n"
    " PRINT_STEP = 1e-3\n"
    " FINISH_TIME = 2e-3\n"
    "ENDCASE:\n";

// Logs "run:step", so the call log shows both the order of the runs and the restart of the step
// count.
void case_dsdyn() { log("DSDYN " + std::to_string(g_run.RunIndex) + ":" + std::to_string(g_run.StepCount)); }

class RunframeSolverMain : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    // Only the dynamics entry is set; the output code and both begin entries stay null, which the
    // run loop has to accept.
    g_station = StationEntries{case_dsdyn, nullptr, nullptr, nullptr};
    std::ofstream(dir_ / "case.map") << kMapFile;
    catalogue_ = std::make_unique<MessageCatalogue>(MsgCatalogueTable);
    // The global only points at the catalogue; catalogue_ owns it and must outlive its use.
    MessageCatalogueIndex = catalogue_.get();
  }
  void TearDown() override {
    // Cleared before the catalogue is destroyed, so that the global never points at a freed
    // object.
    MessageCatalogueIndex = nullptr;
    catalogue_.reset();
    std::fflush(stdin);
    // Later reads of standard input in this process meet end of file at once instead of this
    // test's remaining answers.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    RunframeTest::TearDown();
  }
  // Makes the text the standard input: the console dialogue's answers.
  void answers(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // standard input is reopened on it.
    std::ofstream(dir_ / "answers.txt") << text;
    ASSERT_NE(std::freopen((dir_ / "answers.txt").c_str(), "r", stdin), nullptr);
  }
  std::unique_ptr<MessageCatalogue> catalogue_;
};

// Start from data, no snapshot, the map file, two runs, no output file, no
// screen plot, no substitution variables.
const char* const kTwoRuns = "0\n0\ncase.map\n2\n0\n0\n0\n";

TEST_F(RunframeSolverMain, StandAloneMultipleRunWithTheOlderReport) {
  answers(kTwoRuns);
  SOLVER_MAIN(false, false, 7);
  EXPECT_EQ(g_run.ClientId, 7);
  // 2e-3 s in steps of 1e-3 s is two steps, and with step 0 that makes three dynamics calls in
  // each run.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"DSDYN 1:0", "DSDYN 1:1", "DSDYN 1:2", "DSDYN 2:0", "DSDYN 2:1",
                                               "DSDYN 2:2"}));
  const auto lines = console_lines();
  // Index of the first console line that starts with the prefix, or -1 if there is none. Since -1
  // is below every real index, the chain of greater-than checks below tests presence as well as
  // order.
  const auto at = [&](const std::string& prefix) {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k].rfind(prefix, 0) == 0) return static_cast<long>(k);
    return -1L;
  };
  // Opening report before the dialogue; the banner after it.
  const long run_on = at(" KORVA AC & DC Simulation run on ");
  const long now = at(" The Current Time is  ");
  const long banner = at(" * KORVA for HALDO v5: ");
  ASSERT_GE(run_on, 0) << console_;
  EXPECT_GT(now, run_on);
  EXPECT_GT(banner, now);
  EXPECT_EQ(lines[static_cast<std::size_t>(banner) - 1], " ****");
  EXPECT_EQ(lines[static_cast<std::size_t>(banner) + 1], " ****");
  const long r1 = at("=> KORVA Run #     1 of     2 Started...");
  const long c1 = at("=> Completed run #     1 of     2");
  const long r2 = at("=> KORVA Run #     2 of     2 Started...");
  const long c2 = at("=> Completed run #     2 of     2");
  EXPECT_GT(r1, banner);
  EXPECT_GT(c1, r1);
  EXPECT_GT(r2, c1);
  EXPECT_GT(c2, r2);
  // Closing report in the older form, after the runs.
  const long input = at("         Input file: case.map");
  const long multi = at("Multiple run output: ");
  const long start_date = at("         Start Date: ");
  const long start_time = at("         Start Time: ");
  const long stop_time = at("          Stop Time: ");
  // The prefix includes zero hours and minutes, so the check expects the whole test run to take
  // less than a minute.
  const long elapsed = at("       Elapsed Time: 00:00:");
  EXPECT_GT(input, c2) << console_;
  EXPECT_GT(multi, input);
  EXPECT_GT(start_date, multi);
  EXPECT_GT(start_time, start_date);
  EXPECT_GT(stop_time, start_time);
  EXPECT_GT(elapsed, stop_time);
  // Every array is released at the end.
  EXPECT_FALSE(g_nodes.BusCount.allocated());
}

TEST_F(RunframeSolverMain, VerboseReport) {
  answers(kTwoRuns);
  SOLVER_MAIN(true, false, 1);
  EXPECT_FALSE(g_run.LinkActive);
  const auto lines = console_lines();
  // Collects the matching prefixes in console order, not the lines themselves, because the times
  // differ from run to run. The start date and start time are looked for too, so their appearance
  // in the verbose report would fail the comparison.
  std::vector<std::string> report;
  for (const auto& l : lines)
    for (const char* p : {"         Start Date: ", "         Start Time: ", "          Stop Time: ",
                          "       Elapsed Time: ", "     Total CPU Time: "})
      if (l.rfind(p, 0) == 0) report.push_back(p);
  // The opening time lines of a stand-alone run, then the verbose closing report.
  EXPECT_EQ(report, (std::vector<std::string>{"          Stop Time: ", "       Elapsed Time: ",
                                              "     Total CPU Time: "}))
      << console_;
}

}  // namespace
}  // namespace korva
