// Task 3's constants of the output filter and the gains of the fast task's
// current and voltage controllers in rotating coordinates, with the
// settings of the high-dynamic chart and the voltage setpoint's limits.
#include <cmath>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr float kTs0 = 0.00016666666f;

}  // namespace

void QTX_T3GainSet(float kp, float ki, float ts, float* set) {
  float pass = 0.0f;
  QTX_PiGainDesignB(1.0f, kp, ki, 1.0f, 0.0f, 1.0f, ts, 0.0f, &set[0], &set[1], &set[2], &set[3], &pass);
}

void QTX_T3CtlGains(const QtxParameters& p, QtxTask3Gains& g) {
  const float X = (6.2831855f * p.HzRtg) * p.Hw_SfInduc;
  const float R = p.Hw_SfRis;
  float Z = static_cast<float>(std::sqrt(static_cast<double>(X * X + R * R)));
  if (!(Z > 1e-5f)) Z = 1e-5f;
  g.Hw_SfRisCompOut = 1e-6f * p.Hw_SfRisComp;
  if (p.AcCtl_HiDynMod == SWITCH_STT_ENABLE) {
    g.Hw_SfImpSin = X / Z;
    g.Hw_SfImpCos = R / Z;
  } else {
    g.Hw_SfImpSin = 1.0f;
    g.Hw_SfImpCos = 0.0f;
  }
  g.Hw_SfReact = X;
  g.Hw_SfRisOut = R;
  g.Hw_SfRisLoAmpOut = p.Hw_SfRisLoAmp;
  const int32_t w1 = static_cast<int32_t>(static_cast<int64_t>(p.AcCtl_HiDynWaitTm1) * 6);
  const int32_t w2 = static_cast<int32_t>(static_cast<int64_t>(p.AcCtl_HiDynWaitTm2) * 6);
  const int32_t w3 = static_cast<int32_t>(static_cast<int64_t>(p.AcCtl_HiDynWaitTm3) * 6);
  g.AcCtl_HiDynKiTs = p.AcCtl_HiDynKi * kTs0;
  QTX_T3GainSet(p.AcCtl_AmpDQkp, p.AcCtl_AmpDQki, kTs0, g.AcCtl_AmpDQGain);
  g.AcCtl_HiDynDifLimOut = p.AcCtl_HiDynDifLim;
  g.AcCtl_HiDynKpOut = p.AcCtl_HiDynKp;
  qtx_pair_put(g.AcCtl_HiDynWaitCnt1Pair, w1);
  qtx_pair_put(g.AcCtl_HiDynWaitCnt2Pair, w2);
  qtx_pair_put(g.AcCtl_HiDynWaitCnt3Pair, w3);
  QTX_T3GainSet(p.AcCtl_VolDQKp, p.AcCtl_VolDQKi, kTs0, g.AcCtl_VolDQGain);
}

void QTX_T3VolDQSptLimits(const QtxParameters& p, QtxTask3Gains& g) {
  QTX_LimPairScaleEnaPass(1, 10.0f, 0, 15.0f, p.VolRtgPk, kTs0, 0.0f, &g.AcCtl_VolDQSptRisEna, &g.AcCtl_VolDQSptRis,
                          &g.AcCtl_VolDQSptFalEna, &g.AcCtl_VolDQSptFal, &g.AcCtl_VolDQSptIni);
}

}  // namespace korva
