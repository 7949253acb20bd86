// Fixture of the transformer tests: a small case read through the real map
// file reader (two subsystems of six nodes, room for four transformers of up
// to three windings) with a page file whose sections the test gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../input/input_test_util.hpp"
#include "input/map_file.hpp"
#include "input/map_state.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "transformers/transformers.hpp"

namespace korva::xfmrtest {

using korva::testing::aborts;
using korva::testing::ConsoleCapture;
using korva::testing::ScratchDir;

// The map file: one page whose nodes 1..nodes1 are local nodes 1..nodes1 of
// subsystem 1 and whose next three nodes are local nodes 1..3 of subsystem 2.
inline std::string map_text(int nodes1 = 6, int windings = 3, int trafos = 4, const std::string& delt = "50e-6") {
  std::string m = "DIMENSIONS:\n NODES = 6\n SUBSYS = 2\n WINDINGS = " + std::to_string(windings) +
                  "\n TRAFOS = " + std::to_string(trafos) +
                  "\n BRANCHES = 4\n NNODES = 20\n STOR = 100\n RTCF = 40\n STORF = 10\nPARAMETERS:\n TIME_STEP = " + delt +
                  "\nSUBSYSDIM:\n 2 " + std::to_string(nodes1) + " 3\nMAP: p.dta\n 0 " + std::to_string(nodes1 + 3);
  for (int n = 1; n <= nodes1; ++n) m += " " + std::to_string(n);
  m += " 1 2 3\n 0 2";
  for (int n = 1; n <= nodes1; ++n) m += " 1";
  m += " 2 2 2\n 0 0\nENDCASE\n";
  return m;
}

class XfmrCase : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::reset_reading_state();
    g_setup.StartMode = "DATA";
  }
  void TearDown() override {
    korva::testing::reset_reading_state();
    dir_.reset();
  }

  // Reads the case with the given page sections (ENDPAGE appended).
  void load(const std::string& page, const std::string& map = map_text()) {
    dir_.reset();
    dir_ = std::make_unique<ScratchDir>("xfmr");
    dir_->write("m.map", map);
    dir_->write("p.dta", page + "ENDPAGE\n");
    set_file_slot(kSlotStartFile, "m.map");
    READDATA();
  }
  // The same, expecting the run to end; returns the console text.
  std::string load_fails(const std::string& page, const std::string& map = map_text()) {
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { load(page, map); })) << page;
    return cap.text();
  }
  GmView& gm(int32 ss) {
    SSV_GM(ss, gm_);
    return gm_;
  }
  SpView& spars(int32 ss) {
    SSV_SPARS(ss, sp_);
    return sp_;
  }

  std::unique_ptr<ScratchDir> dir_;
  GmView gm_;
  SpView sp_;
};

// One line of the console text, exactly.
inline bool has_line(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0;
}

}  // namespace korva::xfmrtest
