// Shared fixture of the run-frame tests: the real program's routines on
// state blocks set up by the test. The case's Station entries record what
// they see at each call; the console is captured; files are written in a
// folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "network/net_arrays.hpp"
#include "run/output_files.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "run/station.hpp"
#include "run/storage_checks.hpp"
#include "storage/ss_matrices.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::rftest {

inline std::vector<std::string> g_calls;
inline void log(std::string s) { g_calls.push_back(std::move(s)); }

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RunframeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_station_ = g_station;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(KORVA_TEST_BINARY_DIR) /
           ("runframe_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    reset_state();
    g_calls.clear();
    console_.clear();
    textio::set_console_capture(&console_);
  }
  void TearDown() override {
    textio::set_console_capture(nullptr);
    for (int u = 49; u < 50 + 200; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    g_station = saved_station_;
    reset_state();
  }
  static void reset_state() {
    g_run = RunControl{};
    g_ptrs = StoragePointers{};
    g_netctl = NetworkScalars{};
    g_setup = RunSetup{};
    g_datafile = DataFileState{};
    g_map = MapReadState{};
    g_outfiles = OutputFilesState{};
    forget_pointer_records();
    FREE_ALL();
    FREE_GUIARR();
    int32 status = 0;
    FREE_SSARRAYS(status);
    g_ptrs = StoragePointers{};
    g_dims = Dimensions{};
    g_params = SolverParameters{};
  }
  // Console lines written so far.
  std::vector<std::string> console_lines() const { return lines_of(console_); }
  // Console lines that begin with the prefix.
  std::vector<std::string> console_lines_from(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : console_lines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // The run was ended by the abort reporter, named after the routine.
  bool aborted_by(const std::string& routine) const {
    return console_.find("ERROR: Abnormal termination of KORVA by " + textio::pad(routine, 12)) != std::string::npos;
  }
  std::string console_;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_dir_;
  StationEntries saved_station_{};
};

}  // namespace korva::rftest
