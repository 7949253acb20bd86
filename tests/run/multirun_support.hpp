// Test frame of the multiple-run routines: a fresh working folder, clean
// state, a captured console, and a small run driver that steps the runs as
// the run loop does (RunIndex, FirstRun/LastRun, FirstStep/LastStep, DELT)
// and calls the case's multiple-run component in every step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "run/message_state.hpp"
#include "run/multirun_entries.hpp"
#include "run/multirun_state.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace korva::mrun_test {

namespace fs = std::filesystem;

inline std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  std::string s;
  while (std::getline(in, s)) lines.push_back(s);
  return lines;
}

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MultiRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::path(KORVA_TEST_BINARY_DIR) / ("multirun_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    g_run = RunControl{};
    g_run.DELT = 0.25;
    g_setup = RunSetup{};
    g_datafile = DataFileState{};
    g_msg = MessageState{};
    g_mrun = MultiRunWork{};
    MRUN_RESET_STATE();
    g_ptrs = StoragePointers{};
    g_stor.STORF.allocate_cleared(200);
    textio::set_console_capture(&console_);
  }
  void TearDown() override {
    textio::set_console_capture(nullptr);
    for (int u : {kMrunUnit, kMrunMergeUnit, kMrunInstanceUnit, 50, 51}) textio::close_unit(u);
    g_stor.STORF.release();
    fs::current_path(old_);
  }


 public:
  // Steps runs 1..NumRuns (NumRuns read again after every run, as the main
  // routine does) of steps 0..steps, calling step(run, step) in each.
  void run_all(int32 num_runs, int32 steps, const std::function<void(int32, int32)>& step) {
    auto& R = g_run;
    R.NumRuns = num_runs;
    for (R.RunIndex = 1; R.RunIndex <= R.NumRuns; ++R.RunIndex) {
      R.FirstRun = R.RunIndex == 1;
      R.LastRun = R.RunIndex == R.NumRuns;
      R.FinalStep = steps;
      R.LastStep = false;
      R.FirstStep = true;
      for (R.StepCount = 0; R.StepCount <= R.FinalStep; ++R.StepCount) {
        R.TIME = R.StepCount * R.DELT;
        g_ptrs.NSTORF = 1;
        step(R.RunIndex, R.StepCount);
        R.LastRun = R.RunIndex == R.NumRuns;
        R.FirstStep = false;
        if (R.StepCount + 1 == R.FinalStep) R.LastStep = true;
      }
    }
    // As after the run loop: the last run's counters stand.
    R.RunIndex = R.NumRuns;
  }

 protected:
  fs::path dir_, old_;
  std::string console_;
};

}  // namespace korva::mrun_test
