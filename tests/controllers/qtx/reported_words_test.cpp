// What the controller reports through the entry's outputs after a grid
// trip: the status words and their monitor values, driven through the
// entry alone (all four tasks, the grid-code set's own stages).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "controllers/qtx/qtx_frame.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_reported_words {

using namespace korva;
using namespace korva::qtxtest;

bool reach_feed_in(QtxFeedDrive& d) {
  for (long i = 0; i < 48000; ++i) {
    d.call();
    if (d.op_state() == 7) return true;
  }
  return false;
}

// Feeding, the grid voltage steps to a level between the first and the
// second stage of the grid-code set's over-voltage or under-voltage
// protection and stays there: the unit trips on a grid error after the
// first stage's time. Status word A (output field 2, monitor 1) carries the
// grid-error bit (10), status word B (field 3, monitor 19) the stage that
// tripped (bit 2 the first over-voltage stage, bit 7 the first
// under-voltage stage) and none of the other direction's stages, and the
// log names the stage under the grid error. While the unit fed at the
// rated voltage both words were 0.
TEST(QtxReportedWords, AGridTripShowsItsStageInStatusWordB) {
  constexpr uint32_t kGriErr = 1u << 10, kOverStages = 0x1Fu << 2, kUnderStages = 0x1Fu << 7;
  const struct {
    bool over;
    uint32_t bit;
    const char* line;
  } cases[] = {
      {true, 1u << 2, "!! Grid Err.: !! VCtl.Hi1Lim !!\n"},
      {false, 1u << 7, "!! Grid Err.: !! VCtl.Lo1Lim !!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    ASSERT_TRUE(reach_feed_in(d)) << d.console;
    for (int i = 0; i < 600; ++i) d.call();
    ASSERT_EQ(d.op_state(), 7);
    EXPECT_EQ(d.out.StatusA, 0u);
    EXPECT_EQ(d.out.StatusB, 0u);
    const QtxParameters& p = d.b()->par;
    const double lim1 = c.over ? p.VCtl_Hi1Lim : p.VCtl_Lo1Lim, lim2 = c.over ? p.VCtl_Hi2Lim : p.VCtl_Lo2Lim;
    ASSERT_NE(lim1, lim2);
    // The line voltage of the grid's measuring point per unit of the rated
    // line voltage: phase peak times sqrt(3/2).
    const double now = d.vol2_pk * std::sqrt(1.5) / p.VolRtg;
    const double want = 0.5 * (lim1 + lim2);
    d.vol1_pk *= want / now;
    d.vol2_pk *= want / now;
    for (int i = 0; i < 18000 && d.op_state() != 15; ++i) d.call();
    ASSERT_EQ(d.op_state(), 15) << d.console;
    const uint32_t a = d.out.StatusA, b = d.out.StatusB;
    EXPECT_EQ(a & kGriErr, kGriErr) << a;
    EXPECT_EQ(b & (kOverStages | kUnderStages), c.bit) << b;
    EXPECT_EQ(d.out.Mon[1], static_cast<double>(a));
    EXPECT_EQ(d.out.Mon[19], static_cast<double>(b));
    EXPECT_NE(d.console.find(c.line), std::string::npos) << d.console;
  }
}

}  // namespace qtx_reported_words
