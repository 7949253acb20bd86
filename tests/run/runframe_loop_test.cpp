#include <algorithm>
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
// every step.
void case_dsdyn_begin() {
  log("DSDYN_BEGIN");
  rf::NRTCF += 2;  // run-time configuration slots of its components
}
void case_dsout_begin() { log("DSOUT_BEGIN"); }
void case_dsdyn() {
  log("DSDYN " + std::to_string(g_run.StepCount) + flags());
  rf::NEXC += 3;
  rf::NSTORF += 2;
  rf::NSTXFRL += 1;
  rf::NRTCF += 2;
  rf::NNODE += 1;
}
void case_dsout() {
  log("DSOUT");
  rf::NEXC += 1;
  rf::NSTXFRL += 1;
  rf::NNODE += 1;
}

void s_set_useklu() { log("SET_USEKLU"); }
void s_xpl_init() { log("XPL_INIT"); }
void s_finishup() { log("FINISHUP"); }
void s_outputfile(int32 mode) {
  log("OUTPUTFILE " + std::to_string(mode));
  if (mode == 1) g_run.OutUnitBase = 50;
}
void s_outputfile_rec(int32 mode) { log("OUTPUTFILE_REC " + std::to_string(mode)); }
void s_meter_update() { log("METER_UPDATE"); }
void s_write_dims(int32 unit) { log("WRITEDIM " + std::to_string(unit)); }
bool s_link_ready() {
  log("LINK_READY");
  return false;
}
void s_run_header(int32 p) { log("RUN_HEADER " + std::to_string(p)); }
void s_step_start(bool waiting, bool&) { log(std::string("STEP_START") + (waiting ? " waiting" : "")); }
void s_step_end(bool print) { log("STEP_END " + std::to_string(print)); }
void s_end_of_run(bool&) { log("END_OF_RUN"); }
void s_progress_tick(bool linked) { log("PROGRESS_TICK " + std::to_string(g_run.StepCount) + (linked ? " linked" : "")); }
void s_write_snapshot() { log("WRITESNP " + std::to_string(g_run.StepCount)); }
std::vector<f64> g_gm;
void s_gm_view(int32 ss, RtArray<f64>& view) {
  log("SSV_GM " + std::to_string(ss));
  view.set_view(g_gm.data(), 2, 2);
}

class RunframeLoop : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    auto& S = g_seams_runframe;
    S.set_useklu = s_set_useklu;
    S.xpl_init = s_xpl_init;
    S.finishup = s_finishup;
    S.outputfile = s_outputfile;
    S.outputfile_rec = s_outputfile_rec;
    S.meter_update = s_meter_update;
    S.write_dims = s_write_dims;
    S.link_ready = s_link_ready;
    S.link_run_header = s_run_header;
    S.link_step_start = s_step_start;
    S.link_step_end = s_step_end;
    S.link_end_of_run = s_end_of_run;
    S.progress_tick = s_progress_tick;
    S.write_snapshot = s_write_snapshot;
    S.gm_view = s_gm_view;
    g_station = StationEntries{case_dsdyn, case_dsout, case_dsdyn_begin, case_dsout_begin};
    g_run.DELT = g_run.RunDelt = 1e-3;
    g_run.PRINT = 2e-3;
    g_run.RunSteps = 3;
    g_run.OutputEnabled = true;
    g_run.NumPgbNames = 1;
    rf::StartMode = "DATA";
    rf::NumSubsystems = 1;
    rf::BusCount.allocate_cleared(1);
    rf::BusCount(1) = 2;
    rf::GmDiagonal.allocate_cleared(2, 1);
    rf::ND(10) = 1000;
    rf::ND(27) = rf::ND(28) = rf::ND(29) = rf::ND(30) = 1000;
    g_gm = {1.0, 3.0, 2.0, 4.0};  // GM(1,1)=1, GM(2,1)=3, GM(1,2)=2, GM(2,2)=4
  }
  // Calls that the case and the services logged, from the first mark on.
  std::vector<std::string> calls_from(std::size_t k) const {
    return std::vector<std::string>(g_calls.begin() + static_cast<long>(k), g_calls.end());
  }
  bool stop_ = false;
};

TEST_F(RunframeLoop, OrderOfWorkInARunFromDataFiles) {
  g_run.LinkActive = true;
  rf::PRINT_DIMENSIONS = true;
  RUNLOOP(stop_, true);
  const std::vector<std::string> want = {
      "SET_USEKLU", "RUN_HEADER 2",
      // step 0: print step, read-data pass
      "LINK_READY", "STEP_START", "DSDYN_BEGIN", "DSOUT_BEGIN", "DSDYN 0 first readdata", "XPL_INIT", "SSV_GM 1",
      "FINISHUP", "OUTPUTFILE 1", "DSOUT", "METER_UPDATE", "WRITEDIM 6", "STEP_END 1", "PROGRESS_TICK 0 linked",
      "OUTPUTFILE 3",
      // step 1
      "STEP_START", "DSDYN 1", "FINISHUP", "DSOUT", "METER_UPDATE", "STEP_END 0",
      // step 2: print step
      "LINK_READY", "STEP_START", "DSDYN 2", "FINISHUP", "DSOUT", "METER_UPDATE", "STEP_END 1",
      "PROGRESS_TICK 2 linked", "OUTPUTFILE 3",
      // step 3: the last
      "STEP_START", "DSDYN 3 last", "FINISHUP", "DSOUT", "METER_UPDATE", "STEP_END 0",
      // after the loop
      "END_OF_RUN", "OUTPUTFILE 2"};
  EXPECT_EQ(g_calls, want);
  EXPECT_FALSE(stop_);
  EXPECT_EQ(g_run.FinalStep, 3);
  EXPECT_TRUE(g_run.LastStep);  // not cleared after the loop
  EXPECT_DOUBLE_EQ(g_run.TIME, 3e-3);
  // Time-zero GM step: each diagonal becomes its column sum, the old one is kept.
  EXPECT_EQ(g_gm, (std::vector<f64>{4.0, 3.0, 2.0, 6.0}));
  EXPECT_EQ(rf::GmDiagonal(1, 1), 1.0);
  EXPECT_EQ(rf::GmDiagonal(2, 1), 4.0);
  // The first step recorded what the case used.
  EXPECT_EQ(rf::NDUSED(10), 4);
  EXPECT_EQ(rf::NDUSED(29), 2);
  EXPECT_EQ(rf::NDUSED(63), 2);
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
  RUNLOOP(stop_, true);
  const auto& c = g_calls;
  EXPECT_EQ(std::count(c.begin(), c.end(), "DSDYN_BEGIN HarmCount 0"), 1);
  EXPECT_EQ(std::count(c.begin(), c.end(), "DSDYN CurCompRec 1"), 2);  // steps 0 and 1
  EXPECT_EQ(g_netctl.HarmCount, 2);
}

TEST_F(RunframeLoop, OrderOfWorkInARunFromASnapshot) {
  rf::StartMode = "SNAP";
  g_run.SNAP_IIISNP = 100;
  // The pointers as the snapshot reader restored them: where a step leaves them.
  rf::NEXC = 4;
  rf::NSTORF = 3;
  rf::NNODE = 1;
  rf::NRTCF = 3;
  g_run.OutputEnabled = false;
  RUNLOOP(stop_, false);
  const std::vector<std::string> want = {
      "DSDYN 101 first", "XPL_INIT", "FINISHUP", "DSOUT",  // no begin chains, no GM step
      "DSDYN 102", "FINISHUP", "DSOUT", "PROGRESS_TICK 102",  // the P-th step of the continuation
      "DSDYN 103", "FINISHUP", "DSOUT",
      "DSDYN 104 last", "FINISHUP", "DSOUT", "PROGRESS_TICK 104"};
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(g_gm, (std::vector<f64>{1.0, 3.0, 2.0, 4.0}));
  EXPECT_DOUBLE_EQ(g_run.TIME, 104 * 1e-3);
  EXPECT_DOUBLE_EQ(g_run.InterpTime, 103 * 1e-3);
}

TEST_F(RunframeLoop, SnapshotWhoseLayoutDiffersStopsAtTheEndOfTheFirstStep) {
  rf::StartMode = "SNAP";
  g_run.SNAP_IIISNP = 10;
  rf::NEXC = 3;  // the snapshot's run took one slot less
  rf::NSTORF = 3;
  rf::NNODE = 1;
  rf::NRTCF = 3;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END CHKNEXC 0");
  EXPECT_EQ(g_run.StepCount, 11);
  EXPECT_NE(console_.find("ERROR: Storage Pointers have become Corrupt!"), std::string::npos);
}

void dsdyn_uneven() {
  case_dsdyn();
  if (g_run.StepCount == 2) rf::NSTORF += 1;  // advanced inside one branch of a condition
}

TEST_F(RunframeLoop, PointerAdvancedOnlyUnderAConditionFailsInThatStep) {
  g_station.DSDYN = dsdyn_uneven;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END CHKNEXC 0");
  EXPECT_EQ(g_run.StepCount, 2);
  char row[64];
  std::snprintf(row, sizeof row, "%-13s%8d      %8d", "  NSTORF  = ", 3, 4);
  EXPECT_NE(console_.find(row), std::string::npos) << console_;
}

void dsout_moves_transfer() {
  case_dsout();
  rf::NSTXFRL += 1;
}

TEST_F(RunframeLoop, TransferPointerMovedByTheOutputCodeFailsInTheFirstStep) {
  g_station.DSOUT = dsout_moves_transfer;
  EXPECT_THROW(RUNLOOP(stop_, false), RunAbort);
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END CHKTXFRS 0");
  EXPECT_EQ(g_run.StepCount, 0);
}

TEST_F(RunframeLoop, ASingleStepRun) {
  g_run.RunSteps = 0;
  rf::NumSubsystems = 0;
  RUNLOOP(stop_, false);
  const std::vector<std::string> want = {"SET_USEKLU", "DSDYN_BEGIN", "DSOUT_BEGIN", "DSDYN 0 first readdata",
                                         "OUTPUTFILE 1", "DSOUT", "PROGRESS_TICK 0", "OUTPUTFILE 3", "OUTPUTFILE 2"};
  EXPECT_EQ(g_calls, want);  // no XPL_INIT, FINISHUP or GM step without subsystems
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
  RUNLOOP(stop_, false);
  std::vector<std::string> ticks;
  for (const auto& c : g_calls)
    if (c.rfind("PROGRESS_TICK", 0) == 0) ticks.push_back(c);
  EXPECT_EQ(ticks, (std::vector<std::string>{"PROGRESS_TICK 0", "PROGRESS_TICK 4", "PROGRESS_TICK 6",
                                              "PROGRESS_TICK 8"}));
}

TEST_F(RunframeLoop, TimeIsTheStepNumberTimesTheStep) {
  g_station = StationEntries{};
  rf::NumSubsystems = 0;
  g_run.OutputEnabled = false;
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
  rf::SnapshotEnabled = true;
  struct Case {
    f64 snap_time;
    int32 run_index, num_runs;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0.00012, 1, 1, {"WRITESNP 2"}},
      // Within 0.0001 DELT of the midpoint of steps 2 and 3: both steps qualify.
      {2.5 * 5e-5 + 0.00005 * 5e-5, 1, 1, {"WRITESNP 2", "WRITESNP 3"}},
      // Only in the last run of a multiple run.
      {0.00012, 1, 2, {}},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    rf::SnapTime = c.snap_time;
    g_run.RunIndex = c.run_index;
    g_run.NumRuns = c.num_runs;
    g_run.OutUnitBase = 0;
    RUNLOOP(stop_, false);
    std::vector<std::string> snaps;
    for (const auto& s : g_calls)
      if (s.rfind("WRITESNP", 0) == 0) snaps.push_back(s);
    EXPECT_EQ(snaps, c.want) << c.snap_time;
  }
}

TEST_F(RunframeLoop, OutputFilesOfRunsOtherThanTheLast) {
  g_run.RunIndex = 1;
  g_run.NumRuns = 3;
  RUNLOOP(stop_, false);
  for (const auto& c : g_calls) EXPECT_EQ(c.rfind("OUTPUTFILE", 0), std::string::npos) << c;
  g_calls.clear();
  g_run.NumMpgbs = 2;
  RUNLOOP(stop_, false);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "OUTPUTFILE 1"), g_calls.end());
  // The record output path instead of text files.
  g_calls.clear();
  g_run.OutputType = 1;
  g_run.OutUnitBase = 0;
  RUNLOOP(stop_, false);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "OUTPUTFILE_REC 3"), 2);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "OUTPUTFILE 1"), 0);
}

void stop_in_step_2(bool, bool& stop) {
  log("STEP_START " + std::to_string(g_run.StepCount));
  if (g_run.StepCount == 2) {
    stop = true;
    if (g_run.StepCount + 1 < g_run.FinalStep) g_run.FinalStep = g_run.StepCount + 1;  // as the run ending does
  }
}

TEST_F(RunframeLoop, StopAnswerEndsTheRunAfterOneMoreStep) {
  g_run.RunSteps = 10;
  g_seams_runframe.link_step_start = stop_in_step_2;
  RUNLOOP(stop_, true);
  std::vector<std::string> dyn;
  for (const auto& c : g_calls)
    if (c.rfind("DSDYN ", 0) == 0) dyn.push_back(c);
  EXPECT_EQ(dyn, (std::vector<std::string>{"DSDYN 0 first readdata", "DSDYN 1", "DSDYN 2", "DSDYN 3 last"}));
  EXPECT_TRUE(stop_);
  EXPECT_EQ(g_calls.back(), "OUTPUTFILE 2");
}

}  // namespace
}  // namespace korva
