// The small functions through which the case's modules act on controller
// outputs and signals, driven by tables.
#include <gtest/gtest.h>

#include "case/modules.hpp"

namespace korva {
namespace {

TEST(AvgBridgeLogic, PulseEnableRoundsHalfAwayFromZero) {
  const struct {
    double e;
    int blocked;
  } table[] = {{0.0, 1}, {0.4, 1}, {-0.4, 1}, {0.49999, 1}, {0.5, 0}, {-0.5, 0}, {1.0, 0}, {-3.0, 0}};
  for (const auto& t : table) EXPECT_EQ(avg_bridge_blocked(t.e), t.blocked) << t.e;
}

TEST(QTxxxxLogic, TurningPoints) {
  const struct {
    int32 direction;
    double c, previous;
    bool turning;
    int32 next;
  } table[] = {
      {1, 0.5, 0.4, false, 1},   {1, 0.4, 0.5, true, 0},    {1, 0.5, 0.5, true, 0},
      {0, -0.5, -0.4, false, 0}, {0, -0.4, -0.5, true, 1},  {0, -0.5, -0.5, true, 1},
      {-1, 0.0, 0.1, false, -1}, {-1, -1.0 + 4e-11, -1.0, true, 1},
  };
  for (const auto& t : table) {
    const QtxTurn r = qtx_turning_point(t.direction, t.c, t.previous);
    EXPECT_EQ(r.turning, t.turning) << t.direction << " " << t.c << " " << t.previous;
    EXPECT_EQ(r.direction, t.next) << t.direction << " " << t.c << " " << t.previous;
  }
}

TEST(QTxxxxLogic, ModelCodeGroups) {
  const struct {
    int32 code;
    int32 group;
  } table[] = {
      {16641, 1}, {16643, 1}, {82177, 1}, {82179, 1}, {4, 1},   {6, 3},     {770, 3},  {768, 0},
      {1282, 0},  {1280, 3},  {256, 0},   {258, 0},   {66304, 0}, {17409, 2}, {83715, 2}, {0, 3},
  };
  for (const auto& t : table) EXPECT_EQ(qtx_model_group(t.code).group, t.group) << t.code;
  const QtxModelGroup g1 = qtx_model_group(16641), g3 = qtx_model_group(770);
  EXPECT_EQ(g1.C_ac, 266.0);
  EXPECT_EQ(g1.L, 6.4e-05);
  EXPECT_EQ(g1.C_dc, 17820.0);
  EXPECT_EQ(g1.K, 3.0);
  EXPECT_EQ(g3.High, 4998.0);
  EXPECT_EQ(g3.Low, 3999.0);
  EXPECT_EQ(qtx_model_group(17409).K, 2.0);
  EXPECT_EQ(qtx_model_group(256).C_dc, 22808.0);
}

TEST(QTxxxxLogic, CurrentSupervision) {
  const QtxModelGroup g1 = qtx_model_group(16641), g3 = qtx_model_group(770);
  // K > 0: the controller's values times K; K = 0: the fixed values.
  const QtxThresholds t1 = qtx_thresholds(g1, 3000.0, 2500.0);
  EXPECT_EQ(t1.high, 9000.0);
  EXPECT_EQ(t1.low, 7500.0);
  const QtxThresholds t3 = qtx_thresholds(g3, 3000.0, 2500.0);
  EXPECT_EQ(t3.high, 4998.0);
  EXPECT_EQ(t3.low, 3999.0);
  const QtxThresholds zero = qtx_thresholds(g1, 0.0, 0.0);
  const struct {
    double m;
    QtxThresholds t;
    QtxSupervision before, after;
  } table[] = {
      {0.0, zero, {0, 0}, {1, 1}},        // both tests hold: the low test decides
      {4998.0, t3, {0, 1}, {1, 0}},       // at high: latch, not OK
      {4500.0, t3, {1, 0}, {1, 0}},       // between: both kept
      {4500.0, t3, {0, 1}, {0, 1}},
      {3999.0, t3, {1, 0}, {1, 1}},       // at low: OK again, the latch kept
      {100.0, t3, {0, 0}, {0, 1}},
  };
  for (const auto& c : table) {
    const QtxSupervision s = qtx_supervise(c.m, c.t, c.before);
    EXPECT_EQ(s.latch, c.after.latch) << c.m;
    EXPECT_EQ(s.ok, c.after.ok) << c.m;
  }
}

TEST(QTxxxxLogic, BreakerStatesTruncateTowardZero) {
  const struct {
    double v;
    int32 state;
  } table[] = {{0.0, 0}, {0.9, 0}, {-0.9, 0}, {1.0, 1}, {-1.5, 1}, {2.7, 1}, {65535.0, 1}};
  for (const auto& t : table) EXPECT_EQ(qtx_breaker_state(t.v), t.state) << t.v;
}

}  // namespace
}  // namespace korva
