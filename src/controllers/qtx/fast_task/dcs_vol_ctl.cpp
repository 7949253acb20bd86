// DC-link voltage control of the DC side: a PI controller on the DC-link
// voltage forms the converter's d current reference inside the limits the
// DC source chart sets, raised by an over-voltage correction, capped by a
// slowly rising current ceiling and complemented by a high-pass current
// injection; the chart's high-dynamic modes feed the controller forward
// with the current setpoint.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_numeric.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {

constexpr uint16_t kLimHoldSteps = 60, kFrtDlySteps = 600, kOvHoldSteps = 3000;
constexpr float kVolGap = 20.0f, kAmpSpan = 200.0f;
// The source chart's word.
constexpr uint8_t kSrcMode5 = 1, kSrcNormal = 2;
constexpr uint8_t kSubNeg = 1, kSubPos = 2, kSubSel1 = 3;
constexpr uint8_t kSrcActive = 16;
// The ceiling chart's states.
constexpr uint8_t kCeilTrack = 1, kCeilIdle = 2, kCeilActive = 4;

void src_set(QtxDcsVolWork& v, uint8_t top, uint8_t sub) {
  v.SrcChart = static_cast<uint8_t>(kSrcActive | top | (sub << 2));
}

uint16_t sat_inc(uint16_t n) { return n == 65535 ? n : static_cast<uint16_t>(n + 1); }

// The body of Pos: feeding holds the DC-link voltage at its lower bound.
void pos_body(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxDcsVolWork& v = s.fx.Dv;
  const float amp = w.Dcs_AmpDSpt;
  v.DcsSrc_AmpDMin = std::min(w.Dcs_AmpDMinSpt, -kAmpSpan);
  v.DcsSrc_AmpDMax = amp;
  v.DcsSrc_VolRef = w.DcCtl_DclVolLo;
  v.DcsSrc_HiDynMod = amp - w.DcsSrc_AmpPrv > 0.0f && w.DcCtl_DclVolNotch - w.DcCtl_DclVolLo > kVolGap ? 2 : 0;
  w.DcsSrc_AmpPrv = amp;
}

// The body of Neg: charging holds it at the upper voltage.
void neg_body(float vup, QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxDcsVolWork& v = s.fx.Dv;
  const float amp = w.Dcs_AmpDSpt;
  v.DcsSrc_AmpDMax = std::max(amp, kAmpSpan);
  v.DcsSrc_AmpDMin = w.Dcs_AmpDMinSpt;
  v.DcsSrc_VolRef = vup;
  v.DcsSrc_HiDynMod = amp - w.DcsSrc_AmpPrv < 0.0f && vup - w.DcCtl_DclVolNotch > kVolGap ? 2 : 0;
  w.DcsSrc_AmpPrv = amp;
}

// The body of Sel1 (mode 1 on its entry step only): the reference within
// the band [lower bound, upper voltage].
void sel1_body(float vup, uint16_t mode, QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxDcsVolWork& v = s.fx.Dv;
  v.DcsSrc_HiDynMod = mode;
  v.DcsSrc_AmpDMax = w.Dcs_AmpDSpt;
  v.DcsSrc_AmpDMin = w.Dcs_AmpDMinSpt;
  const float vmin = w.DcCtl_DclVolLo, vref = w.DcCtl_DclVolRef;
  if (vmin > vref) {
    v.DcsSrc_VolRef = vmin;
    w.DcsSrc_VolLimSel = 1;
  } else if (vref > vup) {
    v.DcsSrc_VolRef = vup;
    w.DcsSrc_VolLimSel = 2;
  } else {
    v.DcsSrc_VolRef = vref;
    w.DcsSrc_VolLimSel = 0;
  }
}

// The controller's feed-forward current of the chart's mode.
float feed_forward(const QtxFastStep& s, uint16_t mode, float refPrv) {
  const QtxFastWork& w = s.w;
  const QtxDcsVolWork& v = s.fx.Dv;
  const bool hiDyn = w.In.Dcs_HiDynEna != 0;
  if (mode == 1) {
    const float F = v.FirstDone ? v.DcsVol_Ff : (w.Dcs_FrtDly ? w.In.DcsVol_FfA : s.fx.DvIn.DcsVol_FfB);
    return (hiDyn ? F : refPrv) / v.DcsVol_Meas;
  }
  if (mode == 2) {
    const float amp = w.Dcs_AmpDSpt;
    return (w.DcsVol_FfSel == 1 && hiDyn ? w.DcsVol_FfFac * amp : amp) / v.DcsVol_Meas;
  }
  return 0.0f;
}

// The high-pass current injection near the limits (while the total excess
// is not 0).
void hp_injection(QtxFastStep& s, float X, float refFil) {
  const QtxFastWork& w = s.w;
  QtxDcsVolWork& v = s.fx.Dv;
  const QtxParameters& par = s.b->par;
  // The injection is the DC-link function whose filter coefficient and
  // start value task 3 refreshes while it runs (the 5 ms pair); on its
  // activation the guarded values restart from 0 until task 3's next run.
  constexpr std::size_t kRamp = offsetof(QtxTask3CoefExt, Ramp);
  switch (qtx_block(v.HpRan, X != 0.0f)) {
    case QtxBlk::Enter:
      v.HpDone = 0;
      v.HpFil[0] = v.HpFil[1] = 0.0f;
      qtx_t3coef_put<uint8_t>(s.b, kRamp + offsetof(QtxT3GfmRamp, DcLnk_Active), 1);
      for (std::size_t off : {offsetof(QtxT3GfmRamp, DcLnk_FilFastCoef), offsetof(QtxT3GfmRamp, DcLnk_FilFastIni),
                              offsetof(QtxT3GfmRamp, DcLnk_FilSlowCoef), offsetof(QtxT3GfmRamp, DcLnk_FilSlowIni)})
        qtx_t3coef_put<float>(s.b, kRamp + off, 0.0f);
      [[fallthrough]];
    case QtxBlk::Run: {
      // The coefficient: task 3's value times task 1's factor (10 during a
      // ride-through in current mode 5).
      const float start = qtx_t3coef_get<float>(s.b, kRamp + offsetof(QtxT3GfmRamp, DcLnk_FilFastIni));
      s.w.DcsHp_FilCoef = qtx_t3coef_get<float>(s.b, kRamp + offsetof(QtxT3GfmRamp, DcLnk_FilFastCoef)) *
                          qtx_rec_field_get<QtxGriMngWork, float>(s.b, offsetof(QtxGriMngWork, DcsHp_FilCoefScale));
      const float ceil = qtx_work_get<float>(s.b, kW_DcsAmp_Ceil);
      const float Lc = X < 0.0f ? v.DcsSrc_AmpDMin : std::min(v.DcsSrc_AmpDMax, ceil);
      const float h1 = X - (v.HpDone ? v.HpFil[0] : start);
      const float m = std::fabs(h1);
      float fV = 1.0f;
      if (par.DcCtl_DclHpVolFacEna == 1) {
        const float bp[2] = {qtx_static_get<float>(kSt_DcCtl_DclHpVolFacRef1),
                             qtx_static_get<float>(kSt_DcCtl_DclHpVolFacRef2)};
        static constexpr float kUp[2] = {0.0f, 1.0f};
        QTX_LookupF(&fV, kUp, v.DcsVol_Meas / std::max(w.Hw_DclVolMax, 1.0f), bp, 1);
      }
      const float bpA[2] = {qtx_static_get<float>(kSt_DcCtl_DclHpAmpFacRef1),
                            qtx_static_get<float>(kSt_DcCtl_DclHpAmpFacRef2)};
      static constexpr float kDown[2] = {1.0f, 0.0f};
      float fA = 1.0f;
      QTX_LookupF(&fA, kDown, std::fabs(Lc) / qtx_divisor_floor(par.AmpRtg), bpA, 1);
      const float k = refFil * w.In.DcsVol_Kp * v.DcsVol_Meas;
      const float h2 = k - (v.HpDone ? v.HpFil[1] : k);
      const float inj = std::clamp(h1 - h2, -m, m);
      s.w.DcsHp_Inj = fV * fA * 1.0f * inj;
      v.HpFil[0] = (v.HpDone ? v.HpFil[0] : start) + h1 * w.DcsHp_FilCoef;
      v.HpFil[1] = (v.HpDone ? v.HpFil[1] : k) + h2 * w.DcsHp_FilCoef;
      v.HpDone = 1;
      break;
    }
    case QtxBlk::Leave:
      s.w.DcsHp_Inj = 0.0f;
      qtx_t3coef_put<uint8_t>(s.b, kRamp + offsetof(QtxT3GfmRamp, DcLnk_Active), 0);
      break;
    case QtxBlk::Off:
      break;
  }
}

}  // namespace

void QTX_DcsSrc_Pos(QtxFastStep& s) {
  pos_body(s);
  s.w.DcsSrc_VolLimSel = 3;
}

void QTX_DcsSrc_Neg(const float* vup, QtxFastStep& s) {
  neg_body(*vup, s);
  s.w.DcsSrc_VolLimSel = 3;
}

void QTX_DcsSrc_Sel1(const float* vup, QtxFastStep& s) { sel1_body(*vup, 1, s); }

void QTX_DcsSrc_Normal(const int32_t* dcMod, const float* thr, const double* win, const uint8_t* hiDynEna,
                       QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxDcsVolWork& v = s.fx.Dv;
  const float amp = w.Dcs_AmpDSpt, vn = w.DcCtl_DclVolNotch, vref = w.DcCtl_DclVolRef;
  const bool negEna = qtx_static_get<uint8_t>(kSt_Dcs_HiDynRsNegEna) != 0;
  const bool frtDly = w.Dcs_FrtDly != 0;
  // 1.
  v.DcsSrc_AmpDMax = amp;
  v.DcsSrc_AmpDMin = w.Dcs_AmpDMinSpt;
  v.DcsSrc_VolRef = vref;
  // 2: a rise (or, where enabled, a fall) of the setpoint within the window.
  uint16_t mode = 0;
  if (*hiDynEna) {
    const float rise = w.DcsSrc_AmpRise;
    const bool R = rise > *thr || (-rise > *thr && (negEna || frtDly));
    if (R && vn - vref > -kVolGap && static_cast<double>(w.Hw_DclVolMax) - vn > 20.0) {
      if (frtDly) {
        mode = 1;
        w.DcsSrc_HoldB = 1;
        w.DcsSrc_HoldBCnt = 0;
      } else {
        mode = 2;
        w.DcsSrc_HoldA = 1;
        w.DcsSrc_HoldACnt = 0;
      }
    } else {
      w.DcsSrc_HoldA = w.DcsSrc_HoldB = 0;
    }
  }
  // 3: the holds (B after A, so that B wins).
  if (w.DcsSrc_HoldA == 1 || (w.DcsSrc_HoldACnt > 0 && *win > w.DcsSrc_HoldACnt)) {
    mode = 2;
    w.DcsSrc_HoldACnt = sat_inc(w.DcsSrc_HoldACnt);
  } else {
    w.DcsSrc_HoldACnt = 0;
  }
  if (w.DcsSrc_HoldB == 1 || (w.DcsSrc_HoldBCnt > 0 && *win > w.DcsSrc_HoldBCnt)) {
    mode = 1;
    w.DcsSrc_HoldBCnt = sat_inc(w.DcsSrc_HoldBCnt);
  } else {
    w.DcsSrc_HoldBCnt = 0;
  }
  // 4: the window.
  if (*win > w.DcsSrc_WinCnt) {
    w.DcsSrc_AmpRise += amp - w.DcsSrc_AmpPrv;
    w.DcsSrc_WinCnt = sat_inc(w.DcsSrc_WinCnt);
  } else {
    w.DcsSrc_WinCnt = 0;
    w.DcsSrc_AmpRise = 0.0f;
  }
  // 5: the gate.
  const bool fall = -w.DcsSrc_AmpRise > *thr;
  const bool keep = mode >= w.DcsSrc_HiDynModPrv && !(fall && !negEna) && (!v.Dcs_LimHold || *dcMod == 6);
  if (!keep && !frtDly) mode = 0;
  // 6.
  w.DcsSrc_AmpPrv = amp;
  w.DcsSrc_HiDynModPrv = mode;
  v.DcsSrc_HiDynMod = mode;
}

namespace {

// Enters Mode5's sub-state of the setpoint's sign: Neg when negative, else Pos.
void enter_sign(const float* vup, QtxFastStep& s) {
  if (s.w.Dcs_AmpDSpt < 0.0f) {
    src_set(s.fx.Dv, kSrcMode5, kSubNeg);
    QTX_DcsSrc_Neg(vup, s);
  } else {
    src_set(s.fx.Dv, kSrcMode5, kSubPos);
    QTX_DcsSrc_Pos(s);
  }
}

}  // namespace

void QTX_DcsSrc_Chart(const int32_t* dcMod, const uint16_t* sel, const float* vup, const float* thr, const double* win,
                      const uint8_t* hiDynEna, QtxFastStep& s) {
  QtxDcsVolWork& v = s.fx.Dv;
  const float amp = s.w.Dcs_AmpDSpt;
  const uint8_t top = v.SrcChart & 3u, sub = (v.SrcChart >> 2) & 3u;
  if (top == kSrcMode5) {
    if (*dcMod != 5) {
      s.w.DcsSrc_VolLimSel = 0;
      src_set(v, kSrcNormal, 0);
      QTX_DcsSrc_Normal(dcMod, thr, win, hiDynEna, s);
      return;
    }
    const bool toSel1 = *sel == 1;
    if (sub == kSubNeg) {
      if (toSel1) {
        src_set(v, kSrcMode5, kSubSel1);
        QTX_DcsSrc_Sel1(vup, s);
      } else if (amp > 0.0f) {
        src_set(v, kSrcMode5, kSubPos);
        QTX_DcsSrc_Pos(s);
      } else {
        neg_body(*vup, s);
      }
    } else if (sub == kSubPos) {
      if (toSel1) {
        src_set(v, kSrcMode5, kSubSel1);
        QTX_DcsSrc_Sel1(vup, s);
      } else if (amp < 0.0f) {
        src_set(v, kSrcMode5, kSubNeg);
        QTX_DcsSrc_Neg(vup, s);
      } else {
        pos_body(s);
      }
    } else if (toSel1) {  // Sel1, or no sub-state yet
      sel1_body(*vup, 0, s);
    } else {
      enter_sign(vup, s);
    }
    return;
  }
  if (*dcMod == 5) {
    if (*sel == 1) {
      src_set(v, kSrcMode5, kSubSel1);
      QTX_DcsSrc_Sel1(vup, s);
    } else {
      enter_sign(vup, s);
    }
    return;
  }
  src_set(v, kSrcNormal, 0);
  QTX_DcsSrc_Normal(dcMod, thr, win, hiDynEna, s);
}

void QTX_DcsAmpCeil(const float* step, const uint32_t* cntLim, QtxFastStep& s) {
  QtxDcsVolWork& v = s.fx.Dv;
  const float rtg = s.b->par.AmpRtg;
  const float ampD = v.DcsVol_AmpD;
  float ceil = qtx_work_get<float>(s.b, kW_DcsAmp_Ceil);
  v.DcsAmp_CeilCorr = 0.0f;
  if (ampD - ceil > *step - 0.02f * rtg) {
    if (static_cast<double>(*step) < 0.001) {
      // A step too small for the ceiling's precision grows 1000-fold on
      // every 1001st call.
      if (v.DcsAmp_CeilSub >= 1000) {
        ceil += 1000.0f * *step;
        v.DcsAmp_CeilSub = 0;
      } else {
        ++v.DcsAmp_CeilSub;
      }
    } else {
      ceil += *step;
    }
    v.DcsAmp_CeilIdle = 0;
    if (v.DcsVol_Err < -40.0f) {
      if (v.DcsAmp_CeilCnt != 4294967295u) ++v.DcsAmp_CeilCnt;
      v.DcsAmp_CeilCorr = -0.5f * v.DcsVol_Err;
    }
    if (v.DcsAmp_CeilCnt > *cntLim) v.DcsAmp_CeilFlg = 1;
  } else {
    v.DcsAmp_CeilFlg = 0;
    v.DcsAmp_CeilCnt = 0;
    if (v.DcsAmp_CeilIdle >= 9000) {
      ceil = ampD + 0.01f * rtg;
      v.DcsAmp_CeilIdle = 0;
    } else {
      v.DcsAmp_CeilIdle = ampD > ceil ? uint16_t(0) : sat_inc(v.DcsAmp_CeilIdle);
    }
  }
  qtx_work_put<float>(s.b, kW_DcsAmp_Ceil, ceil);
}

void QTX_DcsVolCtlStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  const QtxFastHandOver& h = w.In;
  QtxDcsVolWork& v = s.fx.Dv;
  const QtxDcsVolIn& in = s.fx.DvIn;
  const QtxParameters& par = s.b->par;
  switch (qtx_block(v.Ran, h.Dcs_LimEnaA != 0 || h.Dcs_LimEnaB != 0)) {
    case QtxBlk::Enter: {
      // 1.
      v = QtxDcsVolWork{};
      v.Ran = 1;
      w.Dcs_FrtDly = 0;
      w.DcsSrc_VolLimSel = 0;
      w.DcsSrc_AmpPrv = w.DcsSrc_AmpRise = 0.0f;
      w.DcsSrc_WinCnt = w.DcsSrc_HoldACnt = w.DcsSrc_HoldBCnt = 0;
      w.DcsSrc_HoldA = w.DcsSrc_HoldB = w.DcsSrc_HiDynModPrv = 0;
      w.DcsVol_RefFil = w.DcsVol_Int = 0.0f;
      w.DcsVol_LimFlag = 0;
      w.Dcs_AmpDRef = w.DcsHp_Inj = 0.0f;
      w.DcsVol_KiBoost = 0;
      qtx_work_put<float>(s.b, kW_DcsAmp_Ceil, 4737.6152f);
      [[fallthrough]];
    }
    case QtxBlk::Run:
      break;
    case QtxBlk::Leave:
      v.DcsVol_OvCorr = v.DcsVol_CtlOut = 0.0f;
      w.DcsHp_Inj = 0.0f;
      v.DcsVol_LimOut = 0;
      v.DcsAmp_CeilCorrOut = 0.0f;
      v.DcsAmp_CeilFlgOut = v.DcsSrc_HiDynModOut = v.DcsSrc_VolLimSelOut = 0;
      w.Dcs_AmpDRef = 0.0f;
      v.Dcs_HpOut = 0.0f;
      v.HpRan = 0;
      [[fallthrough]];
    case QtxBlk::Off:
      w.Dcs_AmpDRefTot = w.Dcs_AmpDRef + v.Dcs_HpOut;
      return;
  }
  const int32_t dcMod = h.GriMng_DcMod;
  const float refPrv = w.Dcs_AmpDRef;
  // 2.
  const float vn = w.DcCtl_DclVolNotch;
  v.DcsVol_Meas = vn > 1.0e6f ? 1.0e6f : (vn < 1.0f ? 1.0f : vn);
  const float meas = v.DcsVol_Meas;
  // 3, 4: the limit flag's hold and the ride-through delay.
  const bool H = w.Dcs_PwrHiFlg != 0.0f || v.DcsVol_Excess > 0.0f || h.GriMng_DcSta == 2;
  QTX_OffDelay(kLimHoldSteps, H ? 1 : 0, &v.Dcs_LimHold, &v.LimHoldChart);
  QTX_OffDelay(kFrtDlySteps, h.Dcs_FrtIn != 0 ? 1 : 0, &w.Dcs_FrtDly, &v.FrtDlyChart);
  // 5: the DC source chart.
  const float vup = s.dbIn.Dcs_DclVolMaxSpt;
  const double win = h.Dcs_HiDynWinSteps;  // a copy: the record holds it at a 4-aligned place
  if (!(v.SrcChart & kSrcActive)) {
    w.DcsSrc_WinCnt = w.DcsSrc_HoldACnt = w.DcsSrc_HoldBCnt = 0;
    w.DcsSrc_HoldA = w.DcsSrc_HoldB = 0;
    w.DcsSrc_AmpRise = 0.0f;
    w.DcsSrc_VolLimSel = 0;
    src_set(v, kSrcNormal, 0);
    QTX_DcsSrc_Normal(&dcMod, &in.Dcs_HiDynRsThr, &win, &h.Dcs_HiDynEna, s);
  } else {
    QTX_DcsSrc_Chart(&dcMod, &h.Dcs_SrcSel, &vup, &in.Dcs_HiDynRsThr, &win, &h.Dcs_HiDynEna, s);
  }
  const uint16_t mode = v.DcsSrc_HiDynMod;
  // 6: the reference filter.
  const bool first = !v.FirstDone;
  const float p = first ? meas : w.DcsVol_RefFil;
  const float c = mode != 0 ? 1.0f : h.DcsVol_RefFilCoef;
  const float refFil = (v.DcsSrc_VolRef - p) * c + p;
  v.DcsVol_Err = refFil - meas;
  // 7, 8.
  const float ff = feed_forward(s, mode, refPrv);
  const float I = mode == 0 && !first ? w.DcsVol_Int : ff;
  const float kpI = h.DcsVol_Kp * v.DcsVol_Err + I;
  v.DcsVol_CtlOut = kpI * meas;
  // 9: the over-voltage correction.
  const bool O = dcMod == 6 && (h.Dcs_BrgNoMod2 != 0 || h.Dcs_BrgMod < 2);
  QTX_OffDelay(kOvHoldSteps, O ? 1 : 0, &v.DcsVol_OvAct, &v.OvChart);
  v.DcsVol_OvCorr = v.DcsVol_OvAct ? -(std::min(v.DcsVol_Err + qtx_static_get<float>(kSt_DcVolSptOfsNoPv) + 15.0f,
                                                0.0f) *
                                       par.Dcs_OvVolCtlKp)
                                   : 0.0f;
  // 10, 11: the limits.
  v.DcsVol_AmpMax = v.DcsSrc_AmpDMax + v.DcsVol_OvCorr;
  const float ov7 = 0.7f * v.DcsVol_OvCorr;
  v.DcsVol_AmpMin = ov7 <= 0.0f ? v.DcsSrc_AmpDMin : std::min(v.DcsSrc_AmpDMin + ov7, 0.0f);
  v.DcsVol_AmpD = v.DcsVol_CtlOut > v.DcsVol_AmpMax ? v.DcsVol_AmpMax : std::max(v.DcsVol_CtlOut, v.DcsVol_AmpMin);
  v.DcsVol_Excess = v.DcsVol_CtlOut - v.DcsVol_AmpD;
  qtx_lim_chart(v.LimChart, w.DcsVol_LimFlag, v.DcsVol_Excess != 0.0f);
  // 12: the current ceiling. The ceiling bounds the d current, a peak
  // value, so while it idles it stands at the rated peak current: the rated
  // rms current there would hold the unit to 71 % of its rated power at
  // rated voltage. The chart's margins stay fractions of the rated current.
  const float rtg = par.AmpRtg;
  const float rtg_pk = par.AmpRtgPk;
  const bool C = in.Dcs_AmpEnaC != 0 && !v.FrzFlg;
  const auto idle = [&] {
    v.CeilChart = kCeilActive | kCeilIdle;
    qtx_work_put<float>(s.b, kW_DcsAmp_Ceil, rtg_pk);
    v.DcsAmp_CeilFlg = 0;
    v.DcsAmp_CeilCnt = 0;
    v.DcsAmp_CeilCorr = 0.0f;
  };
  if (!(v.CeilChart & kCeilActive)) {
    idle();
  } else if ((v.CeilChart & 3u) == kCeilTrack) {
    if (!C || v.DcsVol_AmpD < 0.01f * rtg) idle();
    else QTX_DcsAmpCeil(&in.DcsAmp_CeilStep, &h.DcsAmp_CeilCntLim, s);
  } else if (C && v.DcsVol_AmpD > 0.015f * rtg) {
    v.CeilChart = kCeilActive | kCeilTrack;
    v.DcsAmp_CeilIdle = 0;
    v.DcsAmp_CeilFlg = 0;
    qtx_work_put<float>(s.b, kW_DcsAmp_Ceil, v.DcsVol_AmpD);
  } else {
    qtx_work_put<float>(s.b, kW_DcsAmp_Ceil, rtg_pk);
  }
  // 13: the reference and the excesses.
  const float ceil = qtx_work_get<float>(s.b, kW_DcsAmp_Ceil);
  w.Dcs_AmpDRef = v.DcsVol_AmpD > ceil ? ceil : std::max(v.DcsVol_AmpD, v.DcsSrc_AmpDMin);
  const float dd = v.DcsVol_AmpD - w.Dcs_AmpDRef;
  const float X = v.DcsVol_Excess + dd;
  const float Xw = 10.0f * dd + v.DcsVol_Excess;
  // 14, 15.
  hp_injection(s, X, refFil);
  v.DcsVol_LimOut = w.DcsVol_LimFlag;
  v.DcsAmp_CeilFlgOut = v.DcsAmp_CeilFlg;
  v.DcsAmp_CeilCorrOut = v.DcsAmp_CeilCorr;
  v.DcsSrc_HiDynModOut = mode;
  v.DcsSrc_VolLimSelOut = w.DcsSrc_VolLimSel;
  v.Dcs_HpOut = in.Dcs_HpEna != 0 ? w.DcsHp_Inj : 0.0f;
  // 16: the Ki boost after a high-dynamic step.
  QTX_OffDelay(qtx_static_get<uint16_t>(kSt_Dcs_HiDynKiBoostStpTm),
               h.Dcs_HiDynEna != 0 && mode >= 1 && dcMod != 6 ? 1 : 0, &w.DcsVol_KiBoost, &v.KiBoostChart);
  // 17: the integrator.
  if (mode != 0) {
    w.DcsVol_Int = ff;
  } else {
    const bool frz = ((v.DcsVol_Err <= 0.0f) == (v.OutPos != 0)) && v.FrzFlg;
    const float e = frz ? 0.0f : v.DcsVol_Err - (1.0f / meas) * Xw * in.DcsVol_Kaw;
    const float ki = h.DcsVol_Ki * (w.DcsVol_KiBoost ? qtx_static_get<float>(kSt_Dcs_HiDynKiGain) : 1.0f);
    w.DcsVol_Int = ki * e + I;
  }
  // 18: stored for the next step, with the DC-side limits' reserve pair.
  const float F = v.FirstDone ? v.DcsVol_Ff : (w.Dcs_FrtDly ? h.DcsVol_FfA : in.DcsVol_FfB);
  v.DcsVol_Ff = F + (w.Dcs_FrtDly ? h.DcsVol_FfGainA : in.DcsVol_FfGainB) * (refPrv - F);
  w.DcsVol_RefFil = refFil;
  v.FrzFlg = w.DcsVol_LimFlag && h.Dcs_LimEnaB != 0;
  v.OutPos = kpI > 0.0f;
  v.FirstDone = 1;
  s.dx.W.ModePrv = mode;
  s.dx.W.RefPrv = w.Dcs_AmpDRef;
  w.Dcs_AmpDRefTot = w.Dcs_AmpDRef + v.Dcs_HpOut;
}

}  // namespace korva
