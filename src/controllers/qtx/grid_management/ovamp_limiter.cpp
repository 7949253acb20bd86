// The grid-forming overcurrent limiter of the grid-management step: the
// measured current against the overload sections (leaky counters), three
// pulse detectors for the fast task, the ride-through latch and the filtered
// stack temperature feed the overcurrent chart; its limits are filtered and
// handed on with the stack current limits and, later in the step, the
// current limits of the fast task's current control and virtual impedance.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// Settings without a configuration key (their default values).
constexpr float kOvAmp_AmpDQLim = 1.0f;
constexpr float kOvAmp_DetLim[3] = {1.28f, 1.19f, 1.03f};
constexpr uint16_t kHw_StkAmpLimErr = 3200;
constexpr float kHys = 0.01f;
constexpr float kOfs = 0.03f;  // added to the section-4 watch limit and to the D/Q limit
constexpr uint32_t kPlsLen = 50;
constexpr uint32_t kAnyHold = 1000;
constexpr int32_t kGfmMode = 8;

uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

// A leaky counter of the current ratio r against threshold lim and time
// tm (steps): it grows by 10 per step above the threshold and sets the flag
// once it has reached 10·tm, falls by 5 per step below the threshold less
// the hysteresis and clears the flag at or below the threshold.
void leaky(uint32_t& c, uint16_t& flag, float r, float lim, uint64_t tm) {
  if (r > lim) {
    if (c >= 10u * tm)
      flag = 1;
    else
      c = c <= 4294967285u ? c + 10 : 4294967295u;
    return;
  }
  if (r <= lim - kHys) c = c > 5 ? c - 5 : 0;
  flag = 0;
}

// A float32 step count to uint32 by truncation: ≥ 2^31 gives 2^31 − 1,
// not positive gives 0.
uint32_t trunc_steps(float s) {
  if (!(s > 0.0f)) return 0;
  if (s >= 2147483648.0f) return 2147483647u;
  return static_cast<uint32_t>(s);
}

// One pulse detector: counting time det, hold hold (steps).
uint16_t detect(uint32_t& c, uint32_t& h, float r, float thr, uint32_t det, uint32_t hold) {
  if (h > 0) {
    const uint16_t pls = h > hold - kPlsLen + 1u ? 1 : 0;
    --h;
    return pls;
  }
  if (r > thr) {
    if (c >= 10ull * det) {
      c = 0;
      h = hold;
      return 1;
    }
    c = c <= 4294967285u ? c + 10 : 4294967295u;
    return 0;
  }
  if (r <= thr - kHys) c = c > 5 ? c - 5 : 0;
  return 0;
}

float mag(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

void reset_on_enable(QtxGriMngWork& g, QtxGriMngOvAmpExt& x) {
  x.OvAmp_VolFilFirst = x.OvAmp_TmpFilFirst = x.OvAmp_LimFilFirst = 1;
  x.OvAmp_VolFilPrev = 0.0f;
  g.OvAmp_TmpFil = 0.0f;
  for (int i = 0; i < 3; ++i) x.OvAmp_LimFilPrev[i] = 0.0f;
  x.OvAmp_VirtImpOnDl = x.OvAmp_FrtLatchDl = x.OvAmp_NormalFlgDl = 1;
  x.OvAmp_Sec3Cnt = x.OvAmp_Sec4ObsCnt = x.OvAmp_Sec2Cnt = x.OvAmp_AmpDQCnt = 0;
  x.OvAmp_Det1Cnt = x.OvAmp_Det1Hold = x.OvAmp_Det2Cnt = x.OvAmp_Det2Hold = 0;
  x.OvAmp_Det3Cnt = x.OvAmp_Det3Hold = 0;
  g.OvAmp_DetAnyHold = 0;
  g.OvAmp_Sec3Ovr = g.OvAmp_Sec4ObsOvr = g.OvAmp_Sec2Ovr = g.OvAmp_AmpDQOvr = 0;
  g.OvAmp_FrtLatch = 0;
  g.OvAmp_StateTm = g.OvAmp_RecovTm = 0;
  g.OvAmp_ChartState = 0;
  g.OvAmp_NormalSub = g.OvAmp_ReadySub = g.OvAmp_TransSub = 0;
  x.OvAmp_ChartEntered = 0;
  g.OvAmp_AmpMaxNom = g.OvAmp_AmpPsDMaxNom = g.OvAmp_AmpPsQMaxNom = g.OvAmp_AmpMaxNomInit = 0.0f;
  g.OvAmp_SecNum = 0;
  g.OvAmp_StatusCode = 0;
  g.OvAmp_NormalFlg = 0;
  g.OvAmp_OvLdSel = g.OvAmp_NormalLim = g.OvAmp_Sec1Sel = 0;
  g.OvAmp_Init = 1;
}

// The disabled block's outputs (set once when it stops, then held).
void disabled_outputs(QtxGriMngWork& g, QtxGriMngOvAmpExt& x) {
  x.OvAmp_AmpMaxNomOut = x.OvAmp_LimFil[0] = x.OvAmp_AmpPsDMaxNomOut = 1.0f;
  x.OvAmp_AmpPsQMaxNomOut = x.OvAmp_AmpMaxNomInitOut = 1.0f;
  g.OvAmp_OvLdSelOut = 0;
  g.OvAmp_NormalLimOut = 1;
  g.OvAmp_SecNumOut = 0;
  g.OvAmp_StatusCode = 0;
  for (uint16_t& d : x.OvAmp_DetPls) d = 0;
  g.OvAmp_Init = 0;
}

}  // namespace

void QTX_OvAmpInit(QtxInstanceBlock* b) {
  QtxGriMngOvAmpExt x = qtx_gmovamp_get(b);
  x.OvAmp_AmpMaxNomOut = x.OvAmp_AmpPsDMaxNomOut = x.OvAmp_AmpPsQMaxNomOut = x.OvAmp_AmpMaxNomInitOut = 1.0f;
  x.OvAmp_LimFil[0] = 1.0f;
  x.OvAmp_VolFilFirst = x.OvAmp_TmpFilFirst = x.OvAmp_LimFilFirst = 1;
  x.OvAmp_VirtImpOnDl = x.OvAmp_FrtLatchDl = x.OvAmp_NormalFlgDl = 1;
  x.GriMng_OpModBuf.Slot[0] = 1;
  x.GriMng_VolMagFilFirst = 1;
  x.WCtlLoHz_RmpFirst = 1;
  x.GriMng_HzFilFirst = 1;
  x.WCtlVol_LatchFlgPrev = 1;
  qtx_gmovamp_put(b, x);
  // The under-frequency breakpoints until task 3 first writes them.
  QtxT3Hz h = qtx_t3coef_get<QtxT3Hz>(b, offsetof(QtxTask3CoefExt, Hz));
  const float hz[4] = {3.0f, 2.0f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) h.WCtlLoHz_CrvHzPair.Slot[0][i] = hz[i];
  qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, Hz), h);
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  g.OvAmp_NormalLimOut = 1;
  qtx_rec_put(b, g);
}

void QTX_OvAmpLimiter(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(t.b, offsetof(QtxTask3CoefExt, GfmFrt));
  g.OvAmp_TmpIn = qtx_get<float>(t.b, kCmd_1076);
  const bool ena = static_cast<int32_t>(g.GriMngOut.CnvMod) == kGfmMode &&
                   (p.GriForm_OvAmpVirtImpEna == 1 || p.GriForm_OvAmpAcCtlEna == 1);
  if (ena) {
    if (!g.OvAmp_Init) reset_on_enable(g, x);
    // 2. The current ratio, positive and negative sequence.
    const float r = (mag(g.In.AmpGri_PsDQ) + mag(g.In.AmpGri_NsDQ)) / std::max(k.GriForm_OvAmp_AmpMax, 1.0f);
    // 3. The leaky counters of the overload sections.
    const uint64_t t1 = u32(p.GriForm_OvAmp_AmpMaxNomSec1Tm), t2 = u32(p.GriForm_OvAmp_AmpMaxNomSec2Tm);
    const uint64_t t3 = u32(p.GriForm_OvAmp_AmpMaxNomSec3Tm);
    leaky(x.OvAmp_Sec3Cnt, g.OvAmp_Sec3Ovr, r, p.GriForm_OvAmp_AmpMaxNomSec3, t1 + t2);
    leaky(x.OvAmp_Sec4ObsCnt, g.OvAmp_Sec4ObsOvr, r, p.GriForm_OvAmp_AmpMaxNomSec4Obs + kOfs, t1 + t2 + t3);
    leaky(x.OvAmp_Sec2Cnt, g.OvAmp_Sec2Ovr, r, p.GriForm_OvAmp_AmpMaxNomSec2, t1);
    // 4. The D/Q ratio at the filtered voltage of the previous step.
    const float u = std::max(x.OvAmp_VolFilFirst ? 1.0f : x.OvAmp_VolFilPrev, 0.01f);
    const float kd = std::max(k.GriForm_OvAmp_AmpBaseW / std::max(u, p.GriForm_AcCtl_AmpDLim_VolPsNomLim), 0.01f);
    const float rd = std::max(std::fabs(g.In.AmpGri_PsDQ[0]) / kd, r);
    const float kq = std::max(k.GriForm_OvAmp_AmpBaseVAr / std::max(u, p.GriForm_AcCtl_AmpQLim_VolPsNomLim), 0.01f);
    const float rq = std::fabs(g.In.AmpGri_PsDQ[1]) / kq;
    leaky(x.OvAmp_AmpDQCnt, g.OvAmp_AmpDQOvr, std::max(rd, rq), kOvAmp_AmpDQLim + kOfs, t1 + t2);
    // 5. The pulse detectors and their combination.
    const float s2 = static_cast<float>(p.GriForm_OvAmp_AmpMaxNomSec1Tm) + static_cast<float>(p.GriForm_OvAmp_AmpMaxNomSec2Tm);
    const float s3 = s2 + static_cast<float>(p.GriForm_OvAmp_AmpMaxNomSec3Tm);
    uint16_t* pls = x.OvAmp_DetPls;
    pls[1] = detect(x.OvAmp_Det1Cnt, x.OvAmp_Det1Hold, r, kOvAmp_DetLim[0], u32(p.GriForm_OvAmp_AmpMaxNomSec1Tm),
                    u32(p.GriForm_OvAmp_AmpMaxNomSec1Tm));
    pls[2] = detect(x.OvAmp_Det2Cnt, x.OvAmp_Det2Hold, r, kOvAmp_DetLim[1], trunc_steps(s2 / 3.0f),
                    trunc_steps(s2 * 2.0f / 3.0f));
    pls[3] = detect(x.OvAmp_Det3Cnt, x.OvAmp_Det3Hold, r, kOvAmp_DetLim[2], trunc_steps(s3 / 3.0f),
                    trunc_steps(s3 * 2.0f / 3.0f));
    if (g.OvAmp_DetAnyHold > 0) {
      pls[0] = g.OvAmp_DetAnyHold > kAnyHold - (kPlsLen - 1) ? 1 : 0;
      --g.OvAmp_DetAnyHold;
    } else if (pls[1] || pls[2] || pls[3]) {
      pls[0] = 1;
      g.OvAmp_DetAnyHold = kAnyHold;
    } else {
      pls[0] = 0;
    }
    // 6. The ride-through latch; 7. the temperature filter; 8. the timer.
    g.OvAmp_FrtLatch = x.OvAmp_VirtImpOnDl && (x.OvAmp_FrtLatchDl || x.OvAmp_NormalFlgDl) ? 1 : 0;
    const float tp = x.OvAmp_TmpFilFirst ? g.OvAmp_TmpIn : g.OvAmp_TmpFil;
    g.OvAmp_TmpFil = k.GriForm_OvAmp_FixCoef * (g.OvAmp_TmpIn - tp) + tp;
    if (g.OvAmp_StateTm < 4294967295u) ++g.OvAmp_StateTm;
    // 9. The chart.
    QTX_GriFormOvAmpChart(g.OvAmp_FrtLatch, &x.OvAmp_VirtImpOnDl, t, x.OvAmp_ChartEntered);
    // 10. The outputs and the filtered limits (total, D, Q).
    g.OvAmp_OvLdSelOut = g.OvAmp_OvLdSel;
    g.OvAmp_SecNumOut = g.OvAmp_SecNum;
    const float lim[3] = {g.OvAmp_AmpMaxNom, g.OvAmp_AmpPsDMaxNom, g.OvAmp_AmpPsQMaxNom};
    for (int i = 0; i < 3; ++i) {
      const float pv = x.OvAmp_LimFilFirst ? k.GriForm_OvAmp_SecIni : x.OvAmp_LimFilPrev[i];
      x.OvAmp_LimFil[i] = (lim[i] - pv) * k.GriForm_OvAmp_SecCoef + pv;
    }
    x.OvAmp_AmpPsDMaxNomOut = x.OvAmp_LimFil[1];
    x.OvAmp_AmpMaxNomInitOut = g.OvAmp_AmpMaxNomInit;
    x.OvAmp_AmpMaxNomOut = g.OvAmp_AmpMaxNom;
    x.OvAmp_AmpPsQMaxNomOut = x.OvAmp_LimFil[2];
    g.OvAmp_NormalLimOut = g.OvAmp_NormalLim;
    const float vp = x.OvAmp_VolFilFirst ? k.GriForm_OvAmp_VolPsIni : x.OvAmp_VolFilPrev;
    g.OvAmp_VolFil = k.GriForm_OvAmp_VolPsCoef * (g.Snap.PllInvOut.VolMagNom - vp) + vp;
  } else if (g.OvAmp_Init) {
    disabled_outputs(g, x);
  }
  // The stack current limits of the fast task's hardware supervision.
  const bool sel = p.Hw_OvAmpLimEna == 1 && g.OvAmp_OvLdSelOut > 0;
  qtx_pair_put(x.StkAmpLimOffBuf, sel ? p.GriForm_OvAmp_StkAmpLimOff : p.Hw_StkAmpLimOff);
  qtx_pair_put(x.StkAmpLimErrBuf, sel ? p.GriForm_OvAmp_StkAmpLimErr : kHw_StkAmpLimErr);
  qtx_pair_put(x.StkAmpLimOnBuf, sel ? p.GriForm_OvAmp_StkAmpLimOn : p.Hw_StkAmpLimOn);
  g.OvAmp_NormalLimN = g.OvAmp_NormalLimOut == 0 ? 1 : 0;
}

float QTX_OvAmpAmpBase(const QtxT1Step& t, const QtxGriMngOvAmpExt& x, float amp_max) {
  const QtxGriMngWork& g = t.g;
  if (g.OvAmp_NormalLimOut == 0) return amp_max;
  const float u = x.GriMng_VolMagFilFirst ? t.p.VolRtg : x.GriMng_VolMagFil;
  return std::min(g.GriMng_VAMax / (std::max(u, 15.0f) * 0.0015f), g.GriMng_AmpMax);
}

void QTX_OvAmpFastLimits(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxInstanceBlock* b = t.b;
  const QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(b, offsetof(QtxTask3CoefExt, GfmFrt));
  const int32_t mode = static_cast<int32_t>(g.GriMngOut.CnvMod);
  g.OvAmp_GfmAct = mode == kGfmMode && g.GriMngOut.GriMng_FeedMod != 0 && g.GriMng_TestEna == 0 ? 1 : 0;
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, OvAmp_GfmAct), g.OvAmp_GfmAct);
  // The current base over the maximum current (floored at 1e-9 so that a
  // rating of 0 gives finite limits).
  const float amp_max = k.GriForm_OvAmp_AmpMax;
  const float ratio = QTX_OvAmpAmpBase(t, x, amp_max) / qtx_rtg_div(amp_max);
  if (mode == kGfmMode) {
    const float c = x.OvAmp_AmpMaxNomOut * ratio;
    x.OvAmp_AcCtlAmpLim = p.GriForm_OvAmpAcCtlEna == 1 ? c : ratio;
    const bool sec = g.OvAmp_StatusCode == 30 || g.OvAmp_StatusCode == 20;
    x.OvAmp_VirtImpAmpLim = p.GriForm_OvAmpVirtImpEna == 1 ? (sec ? p.GriForm_OvAmp_AmpMaxNomSec1 : c)
                                                           : p.GriForm_Frt_AMaxNom * ratio;
    x.OvAmp_OpModWas8 = 1;
  } else if (x.OvAmp_OpModWas8) {
    x.OvAmp_AcCtlAmpLim = x.OvAmp_VirtImpAmpLim = 0.0f;
    x.OvAmp_OpModWas8 = 0;
  }
  const std::size_t in = offsetof(QtxFastWork, In);
  qtx_rec_field_put<QtxFastWork>(b, in + offsetof(QtxFastHandOver, Frt_ActOut),
                                 static_cast<uint8_t>(g.Frt_Act != 0 ? 1 : 0));
  // The mode word through its two-slot buffer; the fast task's plain
  // field holds the slot the index names.
  qtx_pair_put(x.GriMng_OpModBuf, mode);
  qtx_rec_field_put<QtxFastWork>(b, in + offsetof(QtxFastHandOver, GriMng_OpMod),
                                 x.GriMng_OpModBuf.Slot[x.GriMng_OpModBuf.Idx]);
  // The filtered total, D and Q limits for the fast task's current limiter.
  const float lims[3] = {x.OvAmp_LimFil[0], x.OvAmp_AmpPsDMaxNomOut, x.OvAmp_AmpPsQMaxNomOut};
  qtx_rec_field_put<QtxGriFormLimIn>(b, offsetof(QtxGriFormLimIn, OvAmp_LimFil), lims);
}

void QTX_OvAmpUpdate(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  if (g.OvAmp_Init) {
    x.OvAmp_VolFilPrev = g.OvAmp_VolFil;
    x.OvAmp_VolFilFirst = 0;
    x.OvAmp_TmpFilFirst = 0;
    x.OvAmp_VirtImpOnDl = g.GriForm_Frt_VirtImpOn;
    x.OvAmp_FrtLatchDl = g.OvAmp_FrtLatch;
    x.OvAmp_NormalFlgDl = g.OvAmp_NormalFlg;
    for (int i = 0; i < 3; ++i) x.OvAmp_LimFilPrev[i] = x.OvAmp_LimFil[i];
    x.OvAmp_LimFilFirst = 0;
  }
  const QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(t.b, offsetof(QtxTask3CoefExt, GfmFrt));
  const float y = x.GriMng_VolMagFilFirst ? t.p.VolRtg : x.GriMng_VolMagFil;
  x.GriMng_VolMagFil = y + (g.Snap.PllInvOut.VolMag - y) * k.GriForm_VolPsCoefT1;
  x.GriMng_VolMagFilFirst = 0;
}

}  // namespace korva
