#include <algorithm>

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
  g_run.SNAP_IIISNP = 100;
  INITCOM();
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 0.02);
  EXPECT_EQ(g_run.RunSteps, 99);
  g_run.FirstRun = false;
  g_run.FINTIM = 0.02;
  INITCOM();
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 0.02);
  EXPECT_EQ(g_run.RunSteps, 99);
}

TEST_F(RunframeInitcom, DurationTooLongForTheStep) {
  g_run.FINTIM = 1e6;
  g_run.DELT = 1e-6;
  EXPECT_THROW(INITCOM(), RunAbort);
  const std::vector<std::string> want = {
      "COMP_MESSAGE 0 0 2 2 Duration of run is too long for the selected time step.",
      "COMP_MESSAGE 0 0 2 -1 Increase the solution time step or reduce the duration of run.",
      "ABNORMAL_END INITCOM 0"};
  EXPECT_EQ(g_calls, want);
}

TEST_F(RunframeInitcom, LargestStepCountPasses) {
  g_run.DELT = 1.0;
  g_run.FINTIM = 2147483647.0;
  INITCOM();
  EXPECT_EQ(g_run.RunSteps, 2147483647);
  // A later run, which is not checked again, still cannot overflow the step counter.
  g_run.FirstRun = false;
  g_run.FINTIM = 4e9;
  EXPECT_THROW(INITCOM(), RunAbort);
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END INITCOM 0");
}

TEST_F(RunframeInitcom, TooManySnapshots) {
  g_run.FINTIM = 0.02;
  g_run.DELT = 50e-6;
  rf::IncrementalSnaps = true;
  rf::SnapInterval = 1e-3;
  rf::NumSubsystems = 3;
  rf::TriangCount.allocate_cleared(3);
  rf::MXINV.allocate_cleared(3);
  rf::BusCount.allocate_cleared(3);
  rf::BranchCount.allocate_cleared(3);
  rf::BusCount(2) = 2;
  rf::NodeChatterCount.allocate_cleared(2, 3);
  rf::NodeChatterReport.allocate_cleared(2, 3);
  rf::NodeChatterCount(2, 2) = 7;
  for (bool multi : {false, true}) {
    console_.clear();
    g_calls.clear();
    g_run.MultiRunFlag = multi;
    INITCOM();
    EXPECT_EQ(console_lines(), std::vector<std::string>(3, " Warning: Too many snapshots"));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], multi ? "OUTMSG 229 20 0 0" : "OUTMSG 230 20 0 0");
  }
  EXPECT_EQ(rf::MXINV(3), 1);
  EXPECT_EQ(rf::NodeChatterCount(2, 2), 0);
  EXPECT_EQ(rf::NodeChatterReport(2, 2), kTrue);
  // Ten snapshots are not too many; a zero interval counts none.
  g_run.FINTIM = 0.01;
  console_.clear();
  g_calls.clear();
  INITCOM();
  rf::SnapInterval = 0.0;
  INITCOM();
  EXPECT_TRUE(console_.empty());
  EXPECT_TRUE(g_calls.empty());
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
  elapsed_hmsm({2026, 1, 1, 0, 10, 20, 30, 900}, {2026, 1, 1, 0, 11, 19, 31, 100}, h, m, s, ms);
  EXPECT_EQ((std::vector<int32>{h, m, s, ms}), (std::vector<int32>{0, 59, 0, 200}));
  // A run of more than a day keeps its full hours.
  elapsed_hmsm({2026, 2, 28, 0, 12, 0, 0, 0}, {2026, 3, 2, 0, 13, 0, 0, 0}, h, m, s, ms);
  EXPECT_EQ(h, 49);
}

// A fake run set-up and map-file reader for the solver main routine.
int g_reads = 0;
void fake_dialog() {
  log("DIALOG");
  g_run.NumRuns = 2;
  g_run.MultiRunFlag = true;
}
void fake_read_data() {
  ++g_reads;
  log("READDATA");
  g_run.DELT = 1e-3;
  g_run.PRINT = 1e-3;
  g_run.FINTIM = 2e-3;
  g_run.NumPgbNames = 1;
  rf::NumSubsystems = 1;
  rf::TriangCount.allocate_cleared(1);
  rf::MXINV.allocate_cleared(1);
  rf::BusCount.allocate_cleared(1);
  rf::BranchCount.allocate_cleared(1);
  rf::MapFileName = "case.map";
}
void fake_dsdyn() { log("DSDYN " + std::to_string(g_run.RunIndex) + ":" + std::to_string(g_run.StepCount)); }
void fake_outputfile(int32 mode) { log("OUTPUTFILE " + std::to_string(mode) + " run " + std::to_string(g_run.RunIndex)); }
void fake_catalogue(int32 g, int32 n, int32 count, const int32* v) {
  std::string s = "CATALOGUE " + std::to_string(g * 1000 + n);
  for (int32 k = 0; k < count; ++k) s += " " + std::to_string(v[k]);
  log(s);
}
void fake_free() { log("FREE"); }
void fake_build_stamp(std::string& t, int len) { t = textio::pad("Build# 20260102", static_cast<std::size_t>(len)); }
int g_clock = 0;
void fake_clock(DateTime8& t) {
  t = g_clock++ == 0 ? DateTime8{2026, 1, 2, 60, 10, 0, 0, 0} : DateTime8{2026, 1, 2, 60, 10, 1, 2, 500};
}
void no_header(int32) {}
void no_step_start(bool, bool&) {}
void no_step_end(bool) {}
bool nothing_waiting() { return false; }
void no_meters() {}
void stop_at_end_of_first_run(bool& stop) {
  if (g_run.RunIndex == 1) stop = true;
}

class RunframeSolverMain : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    auto& S = g_seams_runframe;
    S.dialog = fake_dialog;
    S.read_data = fake_read_data;
    S.outputfile = fake_outputfile;
    S.catalogue_ints = fake_catalogue;
    S.free_all_arrays = fake_free;
    S.build_stamp = fake_build_stamp;
    S.local_time = fake_clock;
    S.progress_tick = [](bool) {};
    S.finishup = [] {};
    S.snapfile = [](int32) {};
    g_clock = 0;
    g_reads = 0;
    g_station = StationEntries{fake_dsdyn, nullptr, nullptr, nullptr};
  }
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : g_calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(RunframeSolverMain, StandAloneMultipleRunWithTheOlderReport) {
  g_run.NumMpgbs = 1;
  SOLVER_MAIN(false, false, 7);
  EXPECT_EQ(g_run.ClientId, 7);
  EXPECT_EQ(g_reads, 2);
  const std::vector<std::string> head(g_calls.begin(), g_calls.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"OUTMSG 231 0 0 0 5.000000", "OUTMSG 232 2026 1 2", "OUTMSG 233 10 0 0",
                                            "DIALOG", "READDATA"}));
  EXPECT_EQ(only("DSDYN"), (std::vector<std::string>{"DSDYN 1:0", "DSDYN 1:1", "DSDYN 1:2", "DSDYN 2:0", "DSDYN 2:1",
                                                     "DSDYN 2:2"}));
  // Closing report: the listing of both runs (multiple-run channels), then the older time lines.
  EXPECT_EQ(only("OUTPUTFILE 0"), (std::vector<std::string>{"OUTPUTFILE 0 run 1", "OUTPUTFILE 0 run 2"}));
  const std::vector<std::string> tail(g_calls.end() - 9, g_calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"OUTMSG 234 0 0 0", "OUTPUTFILE 0 run 1", "OUTPUTFILE 0 run 2",
                                            "OUTMSG 237 0 0 0", "OUTMSG 238 2026 1 2",
                                            "OUTMSG 239 10 0 0", "OUTMSG 240 10 1 2", "OUTMSG 241 0 1 2 500.000000",
                                            "FREE"}));
  EXPECT_EQ(only("OUTMSG 203"), (std::vector<std::string>{"OUTMSG 203 1 0 0"}));  // last run only
  const auto lines = console_lines();
  const std::vector<std::string> want = {" ****",
                                         " * KORVA for HALDO v5: " + textio::pad("Build# 20260102", 32),
                                         " ****",
                                         "=> KORVA Run #     1 of     2 Started...",
                                         "=> Completed run #     1 of     2",
                                         "=> KORVA Run #     2 of     2 Started...",
                                         "=> Completed run #     2 of     2"};
  EXPECT_EQ(lines, want);
}

TEST_F(RunframeSolverMain, VerboseReportAndStopOfAMultipleRun) {
  // A design environment that lets the run go and answers stop at its end.
  g_seams_runframe.link_run_header = no_header;
  g_seams_runframe.link_step_start = no_step_start;
  g_seams_runframe.link_step_end = no_step_end;
  g_seams_runframe.link_ready = nothing_waiting;
  g_seams_runframe.meter_update = no_meters;
  g_seams_runframe.link_end_of_run = stop_at_end_of_first_run;
  g_seams_runframe.dialog = nullptr;
  g_seams_runframe.gui_dialog = fake_dialog;
  SOLVER_MAIN(true, true, 1);
  EXPECT_TRUE(g_run.LinkActive);
  EXPECT_EQ(g_reads, 1);
  EXPECT_EQ(only("CATALOGUE"), (std::vector<std::string>{"CATALOGUE 5083 1 2 2026", "CATALOGUE 5084 10 0 0",
                                                         "CATALOGUE 5085 10 1 2", "CATALOGUE 5087 0 1 2",
                                                         "CATALOGUE 5086 0 0 0 0"}));
  // No banner numbered messages when linked.
  EXPECT_EQ(only("OUTMSG 23"), (std::vector<std::string>{"OUTMSG 234 0 0 0", "OUTMSG 237 0 0 0"}));
  const auto lines = console_lines();
  const std::vector<std::string> box = {"  ",
                                        " ***************************************************",
                                        " WARNING: HALDO aborted KORVA on run           1  of           2",
                                        " KORVA did not close Multiple-run output file(s).",
                                        " This may cause file system error on next run.",
                                        " ***************************************************",
                                        "  "};
  ASSERT_GE(lines.size(), box.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()), box);
  // Only run 1 is listed: it is not the last and has no multiple-run channels.
  EXPECT_TRUE(only("OUTPUTFILE 0").empty());
}

}  // namespace
}  // namespace korva
