// The curve charts' nearest-breakpoint selection and the crossing chart's
// output.
#include <gtest/gtest.h>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace {

using namespace korva;

TEST(QtxNearBpSel, NearestLowerIndexOnTiesAndItsGuards) {
  const float x[8] = {0.9f, 1.0f, 1.1f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
  const float y[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  struct Row {
    uint16_t n;
    float u;
    float want;
  } rows[] = {
      {8, 1.12f, 30.0f},    // the tie of points 2 and 3: the lower index
      {8, 0.95f, 10.0f},    // 0.9 and 1.0 equally near: the first
      {8, 0.950004f, 10.0f},  // later point nearer by less than 1e-5: kept
      {8, 0.950008f, 20.0f},  // nearer by more: replaced
      {8, 0.96f, 20.0f},
      {8, 9.0f, 80.0f},
      {0, 1.5f, 10.0f},     // no points: y[0]
      {3, 1.5f, 30.0f},     // only the first three count
  };
  for (auto sel : {QTX_NearBpSel, QTX_NearBpSel2}) {
    for (const Row& r : rows) {
      QtxCrvChartState s{};
      s.CrvSelFlags = 2;
      const uint32_t now = 0;
      sel(&now, r.n, x, y, r.u, s);
      EXPECT_EQ(s.CrvSelNearY, r.want) << r.n << ' ' << r.u;
    }
    // Not selected yet, or not asked to: the value stays.
    QtxCrvChartState s{};
    s.CrvSelNearY = -1.0f;
    const uint32_t now = 0;
    const uint32_t later = 0xFFFFFFFFu;
    sel(&now, 8, x, y, 1.0f, s);
    EXPECT_EQ(s.CrvSelNearY, -1.0f);
    s.CrvSelFlags = 2;
    sel(&later, 8, x, y, 1.0f, s);
    EXPECT_EQ(s.CrvSelNearY, -1.0f);
  }
}

TEST(QtxCrossSelOut, LargerAfterAFallSmallerAfterARise) {
  struct Row {
    bool was_above;
    uint8_t above;
    float x, ref, want;
  } rows[] = {
      {true, 0, 5.0f, 5.0f, 5.0f},  // down to ref exactly: x
      {true, 0, 4.0f, 5.0f, 5.0f},  // fallen below: ref
      {false, 1, 6.0f, 5.0f, 5.0f}, // risen above: ref
      {true, 1, 6.0f, 5.0f, 6.0f},  // first entry above: x
      {false, 0, 4.0f, 5.0f, 4.0f}, // no crossing: x
  };
  for (const Row& r : rows) {
    QtxCrossSelState s{};
    s.Flags = r.was_above ? 8u : 0u;
    float out = -99.0f;
    QTX_CrossSel_Out(&r.above, r.x, r.ref, &out, s);
    EXPECT_EQ(out, r.want) << r.was_above << int(r.above) << ' ' << r.x;
  }
}

}  // namespace
