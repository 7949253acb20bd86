// Task 3's design of the fast task's two phase-locked loops, the filter
// coefficients of the inverter-loop region and the pulse number with the
// gains of the carrier synchronisation loop.
//
// Each loop is a PI loop whose gains follow from a settling time T and a
// damping ratio D: wn = 4.74386/(T*D), kp = D*wn/pi, ki = wn^2*Ts0/(2*pi)
// per base-rate step. T and D are held at least 1e-9 in magnitude (sign
// kept), so a setting of 0 gives large but finite gains.
#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// All filter coefficients and loop gains built with this step hold only for code that runs once
// every 1/6000 s.
constexpr float kTs0 = 0.00016666666f;  // the base-rate step
constexpr double kTs0D = static_cast<double>(kTs0);
// Model constants of the loops' charts and filters.
constexpr float kPll_Inv_Off2OnSumFix = 0.5f;
constexpr float kPll_GriMon_Off2OnSumFix = 5.0f;
constexpr uint16_t kPll_CntLimFix = 30;
constexpr float kPll_Ini2Fix = 0.0f;
constexpr float kMeasFilTmFix = 0.05f;

}  // namespace

// Keeps a divisor away from zero without changing its sign: -2e-10 becomes -1e-9, and both zeros
// become +1e-9. A NaN fails the comparison and passes through unchanged.
float QTX_FloorMag(float x) {
  if (std::fabs(x) < 1e-9f) return x < 0.0f ? -1e-9f : 1e-9f;
  return x;
}

QtxPllGains QTX_PllDesign(float t, float d, float k) {
  t = QTX_FloorMag(t);
  d = QTX_FloorMag(d);
  QtxPllGains g;
  // wn falls with both t and d. In kp = d*wn/pi the damping cancels, which leaves 4.74386/pi =
  // 1.5100175 over t, so the damping ratio acts on ki alone.
  const float wn = (4.74386f / t) / d;
  g.kp = (1.5100175f / t) * k;
  g.ki = (((wn * wn) * kTs0) * 0.15915494f) * k;
  g.inv = 1.0f / (g.kp + g.ki);
  // The factor k cancels in ki/kp, so c depends only on t and d. For t = 0.1, d = 1 and k = 1, kp
  // is 15.1, ki about 0.0597 and c about 0.00395.
  g.c = 1.0f - static_cast<float>(std::exp(static_cast<double>(-((1.0f / g.kp) * g.ki))));
  return g;
}

// One loop's gains and chart thresholds; the two loops differ only in
// their keys and the fixed sum threshold.
struct PllKeys {
  // Both callers fill these fields by position, and neighbouring floats would swap without a
  // compile error, so a new or moved field must be changed in both initialisers too.
  float SetTm, DmpRto, HzFilTm, VolDQFilTm, HzGraLim, Off2OnVol, On2WtVol, Wt2OnVol, On2OffSum, On2SrchSum,
      On2SrchFac;
  uint16_t CntFrz;
};

static void pll_loop(const QtxParameters& p, const PllKeys& key, float off2on_sum, QtxPllCoef& k, float* kikp) {
  k.Pll_On2OffSum = key.On2OffSum;
  k.Pll_On2SrchSum = key.On2SrchSum;
  k.Pll_FrzSum = off2on_sum;
  k.Pll_BadCntMax = kPll_CntLimFix;
  k.Pll_FrzCntMax = key.CntFrz;
  const QtxPllGains g = QTX_PllDesign(key.SetTm, key.DmpRto, 1.0f);
  k.Pll_KiTs = g.ki;
  // The two thresholds that lead back to on are capped 0.1 below Frt_LoDb, while On2Wt may reach
  // Frt_LoDb itself. With Frt_LoDb = 0.9, a setting of 0.85 is cut to 0.8 for the first two and
  // kept for On2Wt. There is no lower bound.
  const float d = p.Frt_LoDb - 0.1f;
  k.Pll_Off2OnVol = key.Off2OnVol > d ? d : key.Off2OnVol;
  k.Pll_On2WtVol = key.On2WtVol > p.Frt_LoDb ? p.Frt_LoDb : key.On2WtVol;
  k.Pll_Wt2OnVol = key.Wt2OnVol > d ? d : key.Wt2OnVol;
  // Multiplying by 6000 takes the step time back out of ki, giving the gain per second. The limits
  // keep its reciprocal finite, and within them an error of Pll_ErrLim times this gain equals
  // HzGraLim.
  float gi = 6000.0f * g.ki;
  if (gi < 1e-6f) gi = 1e-6f;
  if (gi > 1e6f) gi = 1e6f;
  k.Pll_ErrLim = (1.0f / gi) * key.HzGraLim;
  k.Pll_On2SrchVol = key.On2SrchFac * p.VolRtgPk;
  QTX_Pt1CoefPass(key.VolDQFilTm, kTs0, 0.0f, &k.Pll_SeqFilCoef, &k.Pll_SeqFilInit);
  k.Pll_HzFilCoef = QTX_Pt1CoefD(static_cast<double>(key.HzFilTm), kTs0D);
  k.Pll_HzInit = 0.0f;
  k.Pll_AngInit = kPll_Ini2Fix;
  k.Pll_Kp = g.kp;
  // Equals g.inv here, because the design above was called with k = 1.
  k.Pll_Kaw = 1.0f / (k.Pll_Kp + k.Pll_KiTs);
  *kikp = g.c;
}

void QTX_T3PllInv(const QtxParameters& p, QtxFastHandOver& in, QtxFastHandOverB& hb, QtxTask3Coef& c) {
  const PllKeys key{p.Pll_Inv_SetTm,
                    p.Pll_Inv_DmpRto,
                    p.Pll_Inv_HzFilTm,
                    p.Pll_Inv_VolDQFilTm,
                    p.Pll_Inv_HzGraLim,
                    p.Pll_Inv_HzFilOff2On_Vol,
                    p.Pll_Inv_HzFilOn2Wt_Vol,
                    p.Pll_Inv_HzFilWt2On_Vol,
                    p.Pll_Inv_HzFilOn2Off_NomSum,
                    p.Pll_Inv_On2Srch_NomSum,
                    p.Pll_Inv_On2Srch_VolDQRtgFac,
                    p.Pll_Inv_HzFilOff2On_CntFrz};
  c.Pll_Inv_CntLim = kPll_CntLimFix;
  c.Pll_Inv_Ini3 = 0.0f;
  pll_loop(p, key, kPll_Inv_Off2OnSumFix, in.InvCoef, &c.Pll_Inv_KiKpCoef);
  // The filters of the inverter-loop region.
  QTX_Pt1Coef2Ts(p.Ctl_MeasFilTm, kTs0, 0.0f, &in.MeasFilCoef, &in.MeasFilTs, &in.MeasFilIni);
  QTX_HzCoef(p.ActDmp_FilCutOff, kTs0, 0.0f, &hb.ActDmp_FilCoef[0], &hb.ActDmp_FilInit);
  QTX_HzCoef(p.Ctl_ActDmpFilCutOff2, kTs0, 0.0f, &hb.ActDmp_FilCoef[1], &c.ActDmp_FilIni2);
  // Must come before the two copies into hb below, which take over this result so that both tasks
  // filter with the same values.
  QTX_Pt1CoefPass(p.Pll_Inv_AmpDQFilTm, kTs0, 0.0f, &c.Pll_Inv_AmpDQFilCoef, &c.Pll_Inv_AmpDQFilIni);
  // The fast task's sequence-current filter of the inverter current.
  hb.AmpInv_SeqFilCoef = c.Pll_Inv_AmpDQFilCoef;
  hb.AmpInv_FilInit = c.Pll_Inv_AmpDQFilIni;
  // This coefficient is for a 1 ms step; applied at the base rate, the filter would run six times
  // too fast.
  QTX_Pt1CoefPass(kMeasFilTmFix, 0.001f, 0.0f, &c.MeasFilCoefFix, &c.MeasFilIniFix);
  QTX_Pt1Coef2Ts(p.Ctl_MeasFilTmB, kTs0, 0.0f, &c.MeasFilCoefB, &c.MeasFilTsB, &c.MeasFilIniB);
  QTX_Pt1CoefPass(p.DclVolFilTm, kTs0, 0.0f, &in.DclVolFilCoef, &in.DclVolFilIni);
}

void QTX_T3PllInvB(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Work& t, QtxTask3Coef& c) {
  QTX_Pt1CoefDPass(static_cast<double>(p.Pll_Inv_HzFilTm), kTs0D, 16666.0, &t.Pll_Inv_HzFilCoefB,
                   &c.Pll_Inv_HzFilIniB);
  // Copies the value just computed, so a change to Pll_Inv_HzFilTm moves this filter as well.
  in.Nsp_PrdFilCoef = t.Pll_Inv_HzFilCoefB;
  c.Pll_Inv_HzFilIniPair[0] = 0.0f;
  c.Pll_Inv_HzFilIniPair[1] = 0.0f;
  // The first-order rule written out.
  const float tv = p.Pll_Inv_VolDQFilTm;
  // Written as a negation so that NaN also lands here, along with zero and negative times. A
  // coefficient of 1 lets the input through unfiltered.
  if (!(tv > 0.0f)) {
    in.Pll_Inv_VolDQFilCoefB = 1.0f;
  } else {
    const float tc = tv < 1e-9f ? 1e-9f : tv;
    // A time of 0.01 s gives 1 - exp(-0.016667), about 0.0165. At the 1e-9 floor the exponential
    // vanishes and the result meets the 1.0 of the branch above.
    in.Pll_Inv_VolDQFilCoefB = 1.0f - static_cast<float>(std::exp(static_cast<double>(-((1.0f / tc) * kTs0))));
  }
  QTX_Pt1CoefPass(p.Ctl_MeasFilTmC, kTs0, 0.0f, &c.MeasFilCoefC, &c.MeasFilIniC);
}

void QTX_T3PulseNumber(const QtxParameters& p, int32_t sel_mod, uint16_t cmd_flags, QtxFastHandOver& in,
                       QtxTask3Coef& c) {
  c.PwmSelModVal = sel_mod;
  bool red = false;
  // Command 0 follows the mode alone, 1 forces the normal pulse number, and other values reduce it
  // on either mode 2 or bit 16 of the flags.
  if (c.PwmPlsSelCmd == 0)
    red = sel_mod == 2;
  else if (c.PwmPlsSelCmd == 1)
    red = false;
  else
    red = sel_mod == 2 || (cmd_flags & 16u) != 0;
  const bool hi = p.HzRtg > 55.0f;
  const float tgt_f = red ? (hi ? p.Ctl_PwmPlsNumRed60Hz : p.Ctl_PwmPlsNumRed50Hz)
                          : (hi ? p.Ctl_PwmPlsNum60Hz : p.Ctl_PwmPlsNum50Hz);
  const uint16_t tgt = QTX_SatCast<uint16_t>(static_cast<double>(tgt_f));
  // A reference to stored state, so the number carries over between calls. From 0 it starts at 120
  // whatever the target, then moves by 2 per call: 120 to 144 takes twelve calls. The checks near
  // 0 and 65535 prevent wrap-around.
  uint16_t& n = c.PwmPlsNumAct;
  if (n == 0)
    n = 120;
  else if (tgt > n)
    n = n > 65533 ? 65535 : static_cast<uint16_t>(n + 2);
  else if (tgt < n)
    n = n < 2 ? 0 : static_cast<uint16_t>(n - 2);
  else
    n = tgt;
  const float N = static_cast<float>(n);
  in.PwmPlsNum = N;
  const float hz = QTX_FloorMag(p.HzRtg);
  // With N = 120 and 50 Hz, P is 16666.67 and K is 333.33. PwmPrdCnt takes P rounded down, 16666,
  // while K uses the unrounded value.
  const float P = (1e8f / N) / hz;
  const float K = P / hz;
  c.PwmPlsHz = 6000.0f / N;
  in.PwmPlsAng = (1.0f / N) * 6.2831855f;
  in.PwmPrdCnt = static_cast<float>(std::floor(static_cast<double>(P)));
  c.PwmPlsSel = red ? 2 : 1;
  c.PwmPll_Ini = 0.0f;
  // Because K contains N, the gains must be redesigned after each pulse number step. kp and ki
  // scale with K, the inverse gain with 1/K, and g.c stays the same.
  const QtxPllGains g = QTX_PllDesign(p.Ctl_PwmPllSetTm, p.Ctl_PwmPllDmpRto, K);
  in.PwmPll_Kp = g.kp;
  in.PwmPll_Ki = g.ki;
  in.PwmPll_GainInv = g.inv;
  c.PwmPll_KiKpCoef = g.c;
}

void QTX_T3PllGriMon(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Coef& c) {
  const PllKeys key{p.Pll_GriMon_SetTm,
                    p.Pll_GriMon_DmpRto,
                    p.Pll_GriMon_HzFilTm,
                    p.Pll_GriMon_VolDQFilTm,
                    p.Pll_GriMon_HzGraLim,
                    p.Pll_GriMon_HzFilOff2On_Vol,
                    p.Pll_GriMon_HzFilOn2Wt_Vol,
                    p.Pll_GriMon_HzFilWt2On_Vol,
                    p.Pll_GriMon_HzFilOn2Off_NomSum,
                    p.Pll_GriMon_On2Srch_NomSum,
                    p.Pll_GriMon_On2Srch_VolDQRtgFac,
                    p.Pll_GriMon_HzFilOff2On_CntFrz};
  c.Pll_GriMon_CntLim = kPll_CntLimFix;
  c.Pll_GriMon_Ini3 = 0.0f;
  pll_loop(p, key, kPll_GriMon_Off2OnSumFix, in.GriMonCoef, &c.Pll_GriMon_KiKpCoef);
  // Uses the same setting as the B measuring filter in QTX_T3PllInv, so changing Ctl_MeasFilTmB
  // affects both.
  QTX_Pt1Coef2Ts(p.Ctl_MeasFilTmB, kTs0, 0.0f, &in.Pll_GriMon_MeasFilCoef, &in.Pll_GriMon_MeasFilTs,
                 &in.Pll_GriMon_MeasFilIni);
}

}  // namespace korva
