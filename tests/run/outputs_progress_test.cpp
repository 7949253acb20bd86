// Console progress lines and the console plot of the channels.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "run/output_files.hpp"
#include "run/run_state.hpp"
#include "link/record_output.hpp"
#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "storage/node_arrays.hpp"
#include "textio/textio.hpp"

using namespace korva;

namespace {

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    g_run = RunControl{};
    g_run.DELT = 1e-4;
    g_run.CaseTitle = "Plot case";
    g_outfiles = OutputFilesState{};
    g_run.SNAP_IIISNP = 0;
    g_options.SCREEN_PMIN = -1.0;
    g_options.SCREEN_PMAX = 1.0;
    g_nodes.PGB.allocate_cleared(20);
    textio::set_console_capture(&console_);
  }
  void TearDown() override { textio::set_console_capture(nullptr); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::size_t a = 0;
    while (a < console_.size()) {
      std::size_t b = console_.find('\n', a);
      out.push_back(console_.substr(a, b - a));
      a = b + 1;
    }
    return out;
  }
  std::string console_;
};

// Position (1..51) of the character c in a plot line "I...I" after the
// eleven time columns.
int position_of(const std::string& plot, char c) {
  std::size_t at = plot.find(c, 12);
  return at == std::string::npos ? 0 : static_cast<int>(at) - 11;
}

}  // namespace

TEST_F(Progress, TickEveryTenthAtPrintSteps) {
  g_run.RunSteps = 100;
  for (int step = 0; step <= 100; step += 30) {
    g_run.StepCount = step;
    PROGRESS_TICK(false);
  }
  EXPECT_EQ(console_,
            " => This run is  30% complete.\n"
            " => This run is  60% complete.\n"
            " => This run is  90% complete.\n");
}

TEST_F(Progress, TickShortRunAndLinkedAndSnapshotStart) {
  g_run.RunSteps = 4;  // interval 0: every call prints
  for (int step = 0; step <= 2; ++step) {
    g_run.StepCount = step;
    PROGRESS_TICK(false);
  }
  EXPECT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[2], " => This run is  50% complete.");

  console_.clear();
  PROGRESS_TICK(true);
  EXPECT_EQ(console_, "");

  // A new run from a snapshot at step 1000: counted from the snapshot.
  g_run.RunIndex = 2;
  g_run.RunSteps = 200;
  g_run.SNAP_IIISNP = 1000;
  g_run.StepCount = 1001;
  PROGRESS_TICK(false);
  EXPECT_EQ(console_, "");
  g_run.StepCount = 1020;
  PROGRESS_TICK(false);
  EXPECT_EQ(console_, " => This run is  10% complete.\n");

  // A run without steps prints nothing and does not fail.
  console_.clear();
  g_run.RunIndex = 3;
  g_run.RunSteps = 0;
  PROGRESS_TICK(false);
  EXPECT_EQ(console_, "");
}

TEST_F(Progress, RulerHeadingOnceAndPositions) {
  g_run.NumPgbNames = 12;
  g_nodes.PGB(1) = -1.0;  // at the lower limit: position 1
  g_nodes.PGB(2) = 1.0;   // at the upper limit: 51
  g_nodes.PGB(3) = 0.0;   // middle: 26
  g_nodes.PGB(4) = 50.0;  // far above: edge 51, drawn over channel 2
  g_nodes.PGB(5) = std::numeric_limits<double>::quiet_NaN();  // position 1, over channel 1
  g_nodes.PGB(6) = -0.5;  // x = 12.5 -> 13 + 1 = 14
  g_nodes.PGB(7) = -7.0;  // far below: 1
  g_nodes.PGB(8) = 0.1;   // x = 27.5 -> 28 + 1 = 29
  g_nodes.PGB(9) = 0.52;  // x = 38 -> 39
  g_nodes.PGB(10) = 0.8;  // channel 10 is drawn as '0': x = 45 -> 46
  g_nodes.PGB(11) = 0.3;  // beyond ten channels: not drawn
  g_run.TIME = 0.0125;
  PROGRESS_RULER();
  auto l = lines();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], textio::pad("Plot case", 72));
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], std::string(10, ' ') + textio::fmt_G(-1.0, 10, 3) + std::string(39, ' ') + textio::fmt_G(1.0, 10, 3));
  EXPECT_EQ(l[3], std::string(11, ' ') + "I" + std::string(51, '-') + "I");
  const std::string& plot = l[4];
  EXPECT_EQ(plot.substr(0, 11), "   0.012500");
  ASSERT_EQ(plot.size(), 11u + 53u);
  EXPECT_EQ(plot[11], 'I');
  EXPECT_EQ(plot.back(), 'I');
  EXPECT_EQ(position_of(plot, '7'), 1);  // 1, 5 and 7 share position 1; 7 is last
  EXPECT_EQ(position_of(plot, '4'), 51);
  EXPECT_EQ(position_of(plot, '3'), 26);
  EXPECT_EQ(position_of(plot, '6'), 14);
  EXPECT_EQ(position_of(plot, '8'), 29);
  EXPECT_EQ(position_of(plot, '9'), 39);
  EXPECT_EQ(position_of(plot, '0'), 46);
  EXPECT_EQ(position_of(plot, '1'), 0);
  EXPECT_EQ(position_of(plot, '2'), 0);

  console_.clear();
  PROGRESS_RULER();
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(Progress, RulerMicrosecondNote) {
  g_run.DELT = 5e-7;
  g_run.NumPgbNames = 0;
  PROGRESS_RULER();
  auto l = lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], " ****  TIME IS PLOTTED IN MICROSECONDS ****");
  EXPECT_EQ(l[3], "");
}
