// The fixture of the line reader tests: two subsystems of four nodes with
// room for lines of up to three conductors, 50 us time step; read() takes
// a map-file text that begins with a line-section key.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../input/input_test_util.hpp"
#include "two_subsystems.hpp"
#include "lines/lines.hpp"
#include "run/record_reader.hpp"

namespace korva {

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    g_linecount = LineCableCounters{};
    g_linread = LineReaderState{};
    g_linplan = LineStepPlan{};
    auto& u = g_dims.NDUSED;
    u[1] = 6;
    u[2] = 2;
    u[5] = 3;
    u[6] = 3;
    u[14] = 4;
    u[20] = 4;
    u[31] = 60;
    u[32] = 20;
    u[36] = 8;
    u[8] = 4;
    u[33] = 8;
    u[34] = 8;
    u[35] = 8;
    u[41] = 2;
    u[42] = 6;
    u[43] = 3;
    u[44] = 60;
    u[45] = 20;
    u[46] = 20;
    u[47] = 20;
    u[48] = 20;
    u[49] = 4;
    u[53] = 2;
    u[54] = 6;
    u[55] = 3;
    u[56] = 2;
    u[57] = 12;
    u[58] = 4;
    ASSERT_TRUE(testing::allocate_two_subsystems(6));
    g_nodes.BusCount(1) = 4;
    g_nodes.BusCount(2) = 4;
    g_run.DELT = 50e-6;
  }
  void TearDown() override { testing::reset_reading_state(); }
  void read(const std::string& text) {
    dir.write("case.map", text);
    testing::open_data_file("case.map");
    RDCMNT();
    int32 a = 0, b = 0, c = 0, d = 0;
    DSLINT(a, b, c, d);
  }
  f64 gm(int32 ss, int32 i, int32 j) {
    GmView v;
    SSV_GM(ss, v);
    return v(i, j);
  }
  testing::ScratchDir dir{"dslint"};
};

}  // namespace korva
