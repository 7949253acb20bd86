// The output-filter constants and the controller gain sets of task 3:
// against their closed forms, the listed edge values, and the pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "task3_test_block.hpp"

namespace qtx_ctl_gains_test {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kTs0 = static_cast<double>(0.00016666666f);

QtxParameters defaults() { return qtx_t3_defaults(); }

TEST(QtxCtlGains, FilterAngleAndGainSetsFollowTheirClosedForms) {
  QtxParameters p = defaults();
  p.HzRtg = 50.0f;
  p.Hw_SfInduc = 48e-6f;
  p.Hw_SfRis = 0.003f;
  p.AcCtl_HiDynMod = SWITCH_STT_ENABLE;
  p.AcCtl_AmpDQkp = 0.4f;
  p.AcCtl_AmpDQki = 120.0f;
  QtxTask3Gains g{};
  QTX_T3CtlGains(p, g);
  const double X = 2.0 * 3.14159265358979323846 * 50.0 * double(48e-6f);
  const double Z = std::hypot(X, double(0.003f));
  EXPECT_NEAR(g.Hw_SfReact, X, 1e-6 * X);
  EXPECT_NEAR(g.Hw_SfImpSin, X / Z, 1e-6);
  EXPECT_NEAR(g.Hw_SfImpCos, 0.003 / Z, 1e-6);
  EXPECT_EQ(g.Hw_SfRisCompOut, 1e-6f * p.Hw_SfRisComp);
  // Gain sets: kp, ki Ts0, 1/(kp + ki Ts0) and 1.
  struct Case {
    const float* set;
    double kp, ki;
  };
  for (const Case& c : {Case{g.AcCtl_AmpDQGain, 0.4, 120.0}, Case{g.AcCtl_VolDQGain, p.AcCtl_VolDQKp, p.AcCtl_VolDQKi}}) {
    EXPECT_NEAR(c.set[0], c.kp, 1e-6 * c.kp);
    EXPECT_NEAR(c.set[1], c.ki * kTs0, 1e-6 * c.ki * kTs0);
    EXPECT_NEAR(double(c.set[2]) * (double(c.set[0]) + c.set[1]), 1.0, std::ldexp(1.0, -23));
    EXPECT_EQ(c.set[3], 1.0f);
  }
  EXPECT_EQ(p.AcCtl_VolDQKp, 0.3f);
  EXPECT_EQ(p.AcCtl_VolDQKi, 3.1f);
  EXPECT_NEAR(g.AcCtl_HiDynKiTs, 0.6 * kTs0, 1e-6 * 0.6 * kTs0);
  EXPECT_EQ(g.AcCtl_HiDynDifLimOut, 100.0f);
  EXPECT_EQ(g.AcCtl_HiDynKpOut, 0.002f);
  // The waiting counts in base-rate steps, written to the free slot.
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt1Pair.Idx, 1);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt1Pair.Slot[1], 120);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt2Pair.Slot[1], 600);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt3Pair.Slot[1], 3000);
  p.AcCtl_HiDynWaitTm1 = 0;
  QTX_T3CtlGains(p, g);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt1Pair.Idx, 0);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt1Pair.Slot[0], 0);
  EXPECT_EQ(g.AcCtl_HiDynWaitCnt1Pair.Slot[1], 120);
}

TEST(QtxCtlGains, EdgeValues) {
  QtxParameters p = defaults();
  QtxTask3Gains g{};
  // No filter: Z = 1e-5, sine and cosine 0 with the chart enabled.
  p.Hw_SfInduc = 0.0f;
  p.Hw_SfRis = 0.0f;
  p.AcCtl_HiDynMod = SWITCH_STT_ENABLE;
  QTX_T3CtlGains(p, g);
  EXPECT_EQ(g.Hw_SfImpSin, 0.0f);
  EXPECT_EQ(g.Hw_SfImpCos, 0.0f);
  // Disabled: a purely inductive angle whatever the filter.
  p.Hw_SfInduc = 1e-3f;
  p.Hw_SfRis = 5.0f;
  p.AcCtl_HiDynMod = SWITCH_STT_DISABLE;
  QTX_T3CtlGains(p, g);
  EXPECT_EQ(g.Hw_SfImpSin, 1.0f);
  EXPECT_EQ(g.Hw_SfImpCos, 0.0f);
  // Negative gains are 0 and give an inverse of 0.
  p.AcCtl_AmpDQkp = -1.0f;
  p.AcCtl_AmpDQki = -5.0f;
  QTX_T3CtlGains(p, g);
  EXPECT_EQ(g.AcCtl_AmpDQGain[0], 0.0f);
  EXPECT_EQ(g.AcCtl_AmpDQGain[1], 0.0f);
  EXPECT_EQ(g.AcCtl_AmpDQGain[2], 0.0f);
  // The setpoint limits: VolRtgPk 400 gives 10 * 400 / 6000 and -15 * 400 / 6000.
  p.VolRtgPk = 400.0f;
  QTX_T3VolDQSptLimits(p, g);
  EXPECT_EQ(g.AcCtl_VolDQSptRis, 10.0f * (400.0f * 0.00016666666f));
  EXPECT_EQ(g.AcCtl_VolDQSptFal, -15.0f * (400.0f * 0.00016666666f));
  EXPECT_NEAR(g.AcCtl_VolDQSptRis, 0.6667, 1e-4);
  EXPECT_NEAR(g.AcCtl_VolDQSptFal, -1.0, 1e-6);
  EXPECT_EQ(g.AcCtl_VolDQSptRisEna, 1);
  EXPECT_EQ(g.AcCtl_VolDQSptFalEna, 0);
  EXPECT_EQ(g.AcCtl_VolDQSptIni, 0.0f);
}

}  // namespace qtx_ctl_gains_test
