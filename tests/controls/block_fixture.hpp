// Shared set-up of the control-block tests: storage pools of a fixed size,
// cleared, and the time variables of one step.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::test {

inline constexpr int32 kPoolSize = 600;

inline void allocate_pools(int32 n = kPoolSize) {
  g_nodes.STOR.allocate_cleared(n);
  g_stor.STORF.allocate_cleared(n);
  g_stor.STORI.allocate_cleared(n);
  g_stor.STORL.allocate_cleared(n);
  g_stor.RTCF.allocate_cleared(n);
  g_stor.RTCI.allocate_cleared(n);
  g_stor.RTCL.allocate_cleared(n);
}

// Step k of a run from data files (k = 0 the read-data step): TIME = k DELT,
// the running pointers at their start values.
inline void at_step(int32 k) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = g_run.FirstStep = k == 0;
  g_ptrs = StoragePointers{};
}

// Captures the console while alive.
struct ConsoleCapture {
  std::string text;
  ConsoleCapture() { textio::set_console_capture(&text); }
  ~ConsoleCapture() { textio::set_console_capture(nullptr); }
};

// Pools allocated and cleared, DELT set, step 0 of a run from data files.
class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_run.DELT = 1e-3;
    g_msg.MsgArgs = {};
    allocate_pools();
    at_step(0);
  }
  void TearDown() override {
    g_run.ReadDataPass = g_run.FirstStep = false;
    g_ptrs = StoragePointers{};
  }
  static f64 DELT() { return g_run.DELT; }
};

}  // namespace korva::test
