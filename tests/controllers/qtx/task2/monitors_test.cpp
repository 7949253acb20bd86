// The QTX task-2 supervision monitors, each stepped on its own: the counts
// at which their flags rise and fall (one step short and on the count), the
// thresholds themselves, the bridge gate's mask and the setpoint
// alternation with the handshake setpoints.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "controllers/qtx/task2/task2.hpp"

namespace {

using namespace korva;

QtxT2Mon fresh() {
  QtxT2Mon m;
  std::memset(&m, 0, sizeof m);
  return m;
}

// Calls a step n times.
void run(int n, const std::function<void()>& f) {
  for (int i = 0; i < n; ++i) f();
}

TEST(QtxTask2Monitors, HighVectorRisesAfterTenThousandAndOneStepsAndFallsAtOnce) {
  QtxT2Mon m = fresh();
  m.VecT1[0] = 400.5f;
  auto step = [&] { QTX_T2VecHiMon(&m, 400.0f, 10000); };
  run(10000, step);
  EXPECT_EQ(m.VecHi, 0);
  EXPECT_EQ(m.VecHiCnt, 100000u);
  step();
  EXPECT_EQ(m.VecHi, 1);
  // Between the limit and one below it: the flag falls, the count stays.
  m.VecT1[0] = 399.5f;
  step();
  EXPECT_EQ(m.VecHi, 0);
  EXPECT_EQ(m.VecHiCnt, 100000u);
  // Below: it runs down by 100 a step, to 0.
  m.VecT1[0] = 0.0f;
  m.VecT1[1] = 300.0f;
  step();
  EXPECT_EQ(m.VecHiCnt, 99900u);
  m.VecHiCnt = 100;
  step();
  EXPECT_EQ(m.VecHiCnt, 0u);
}

TEST(QtxTask2Monitors, LowDcVoltageAfterFiveHundredStepsBelowAndBackAfterFiveAbove) {
  QtxT2Mon m = fresh();
  uint32_t chart = 0;
  const float u = 1000.0f;
  float dc = 900.0f;
  auto step = [&] { QTX_T2DcVolLoMon(&m, &chart, dc, u); };
  step();  // first activation: Normal
  EXPECT_EQ(m.DcVolLoSt, 1);
  step();  // below: Pending, count 0
  EXPECT_EQ(m.DcVolLoSt, 2);
  run(499, step);
  EXPECT_EQ(m.DcVolLo, 0);
  step();
  EXPECT_EQ(m.DcVolLo, 1);
  EXPECT_EQ(m.DcVolLoSt, 3);
  // The threshold itself neither leaves Low nor restarts its count.
  dc = u;
  run(3, step);
  dc = 1100.0f;
  step();  // the count reads 4
  EXPECT_EQ(m.DcVolLo, 1);
  step();
  EXPECT_EQ(m.DcVolLo, 0);
  EXPECT_EQ(m.DcVolLoSt, 1);
  // ... nor starts Pending.
  dc = u;
  step();
  EXPECT_EQ(m.DcVolLoSt, 1);
  // A step above while Pending goes back to Normal.
  dc = 900.0f;
  step();
  dc = 1100.0f;
  step();
  EXPECT_EQ(m.DcVolLoSt, 1);
}

TEST(QtxTask2Monitors, NegativeDcVoltageAfterTwoHundredSteps) {
  QtxT2Mon m = fresh();
  uint32_t chart = 0;
  float dc = -60.0f;
  auto step = [&] { QTX_T2DcVolNegMon(&m, &chart, dc); };
  run(2, step);  // first activation, then Pending
  EXPECT_EQ(m.DcVolNegSt, 2);
  run(199, step);
  EXPECT_EQ(m.DcVolNeg, 0);
  step();
  EXPECT_EQ(m.DcVolNeg, 1);
  dc = -50.0f;
  step();
  EXPECT_EQ(m.DcVolNeg, 1);
  dc = -49.0f;
  step();
  EXPECT_EQ(m.DcVolNeg, 0);
  EXPECT_EQ(m.DcVolNegSt, 1);
  // The counter holds at 255.
  run(300, step);
  EXPECT_EQ(m.DcVolNegCnt, 255);
}

TEST(QtxTask2Monitors, DebouncerRisesAfterTheCountReaches101AndFallsAtZero) {
  uint32_t cnt = 0;
  uint16_t flag = 0;
  run(101, [&] { QTX_T2Debounce(&cnt, &flag, 7500); });
  EXPECT_EQ(cnt, 101u);
  EXPECT_EQ(flag, 0);
  QTX_T2Debounce(&cnt, &flag, 7500);
  EXPECT_EQ(flag, 1);
  run(101, [&] { QTX_T2Debounce(&cnt, &flag, 7499); });
  EXPECT_EQ(cnt, 0u);
  EXPECT_EQ(flag, 1);
  QTX_T2Debounce(&cnt, &flag, -32768);
  EXPECT_EQ(flag, 0);
}

TEST(QtxTask2Monitors, DoubleToggleCountsSequencesWithinAThousandStepsAndWrapsAfter255) {
  QtxT2Mon m = fresh();
  uint32_t chart = 0;
  auto in = [&](int32_t v) { QTX_T2TglCnt(&m, &chart, v); };
  in(0);  // first activation
  for (int n = 1; n <= 256; ++n) {
    for (int32_t v : {2, 1, 2, 1}) in(v);
    EXPECT_EQ(m.TglEvt, n % 256) << n;
  }
  // A gap of more than 999 steps in a sequence re-arms it.
  in(2);  // Armed
  in(1);  // FirstLow
  run(999, [&] { in(1); });
  EXPECT_EQ(m.TglSt, 4);
  in(1);
  EXPECT_EQ(m.TglSt, 2);
  for (int32_t v : {1, 2, 1}) in(v);
  EXPECT_EQ(m.TglEvt, 1);
}

TEST(QtxTask2Monitors, BridgeGateFollowsTheEnabledBridgesFeedback) {
  struct Row {
    uint8_t fb[3];
    uint8_t mask;
    double gate;
  };
  const Row rows[] = {
      {{1, 1, 1}, 7, 1.0}, {{1, 0, 1}, 7, 0.0}, {{1, 0, 1}, 5, 1.0},
      {{0, 1, 1}, 6, 1.0}, {{0, 0, 0}, 0, 1.0}, {{1, 1, 0}, 4, 0.0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(QTX_T2BrGate(r.fb[0], r.fb[1], r.fb[2], r.mask), r.gate) << int(r.mask) << int(r.fb[1]);
}

TEST(QtxTask2Monitors, SetpointAlternatesEvery12000StepsAndTheHandshakeValuesFollow) {
  QtxT2Mon m = fresh();
  uint32_t chart = 0;
  uint16_t s1 = 0, s2 = 0;
  uint32_t dly = 0;
  auto step = [&] {
    QTX_T2SptAlt(&m, &chart, 50.0f, 1.0f);
    QTX_T2HandshakeSpt(&m, 25, &s1, &s2, &dly);
  };
  step();
  EXPECT_EQ(s1, 500);
  EXPECT_EQ(s2, 10);
  EXPECT_EQ(dly, 3u);  // 2.5 rounds away from zero
  run(11999, step);
  EXPECT_EQ(s1, 500);
  step();
  EXPECT_EQ(s1, 498);
  run(12000, step);
  EXPECT_EQ(s1, 500);
  // Values beyond 16 bits saturate.
  QTX_T2SptAlt(&m, &chart, 1.0e6f, -5.0f);
  m.SptAltTmr = 20000;
  QTX_T2SptAlt(&m, &chart, 1.0e6f, -5.0f);
  QTX_T2HandshakeSpt(&m, 0, &s1, &s2, &dly);
  EXPECT_EQ(s1, 65535);
  EXPECT_EQ(s2, 0);
}

}  // namespace
