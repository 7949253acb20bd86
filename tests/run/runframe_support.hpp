// Shared fixture of the run-frame tests: saves and restores the service
// table and the state blocks, records calls, captures the console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "run/seams_runframe.hpp"
#include "run/station.hpp"
#include "run/storage_checks.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::rftest {

inline std::vector<std::string> g_calls;
inline void log(std::string s) { g_calls.push_back(std::move(s)); }

// An abort reporter that records its routine name and ends the run through
// the abort point.
[[noreturn]] inline void recording_abnormal_end(const std::string& name, int32 mode) {
  log("ABNORMAL_END " + std::string(textio::rtrim(name)) + " " + std::to_string(mode));
  end_run_through_abort_point(2000);
}

inline void recording_comp_message(int32 id1, int32 id2, int32 sev, int32 lines, const std::string& text) {
  log("COMP_MESSAGE " + std::to_string(id1) + " " + std::to_string(id2) + " " + std::to_string(sev) + " " +
      std::to_string(lines) + " " + text);
}

inline void recording_outmsg(int32 n, int32 i1, int32 i2, int32 i3, f64 r1, f64, const std::string&) {
  log("OUTMSG " + std::to_string(n) + " " + std::to_string(i1) + " " + std::to_string(i2) + " " + std::to_string(i3) +
      (r1 != 0.0 ? " " + std::to_string(r1) : std::string()));
}

class RunframeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_seams_ = g_seams_runframe;
    saved_station_ = g_station;
    reset_state();
    g_calls.clear();
    g_seams_runframe.abnormal_end = recording_abnormal_end;
    g_seams_runframe.comp_message = recording_comp_message;
    g_seams_runframe.outmsg = recording_outmsg;
    console_.clear();
    textio::set_console_capture(&console_);
  }
  void TearDown() override {
    textio::set_console_capture(nullptr);
    g_seams_runframe = saved_seams_;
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
  std::vector<std::string> console_lines() const {
    std::vector<std::string> out;
    std::string cur;
    for (char c : console_) {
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
  std::string console_;

 private:
  RunframeSeams saved_seams_{};
  StationEntries saved_station_{};
};

}  // namespace korva::rftest
