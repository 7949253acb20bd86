// Vector-length control and the DC-link voltage references: the PI that
// raises the DC-link reference while the applied vector length exceeds its
// setpoint, the references of the DC-side blocks, and in DC mode 5 the band
// and ramp charts with the optional reactive-power path.
#include <algorithm>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

// The low three bits hold the state. For example, 8 | 16 | 2 = 26 is state 2, active, with the
// hold bit set.
constexpr uint8_t kBandActive = 8, kBandHold = 16;
constexpr uint8_t kRampActive = 4;

// The band chart of mode 5: returns its next word; cnt saturates at 15.
uint8_t band_chart(uint8_t c, uint8_t& cnt, float e) {
  // Counting comes before the state is examined, so a state entered with cnt = 0 sees 1 on its
  // next call and times out on its tenth.
  if (cnt < 15) ++cnt;
  if (!(c & kBandActive)) return kBandActive | 4;
  switch (c & 7u) {
    case 1:
      // State 6 is a waiting state: a negative error returns to 1, while ten calls without one
      // lead through 5 to 4. State 3 mirrors this from 4 towards 1. Leaving needs 0.001 of error
      // but falling back only a sign change, which keeps noise around zero from switching the
      // band.
      if (e > 0.001f) cnt = 0, c = kBandActive | 6 | (c & kBandHold);
      return c;
    case 2:
      return kBandActive | 1;
    case 3:
      if (e > 0.0f) return kBandActive | 4;
      // The hold bit lasts one call, since state 2 returns to 1 without it, and state 5 to 4
      // likewise.
      if (cnt >= 10) return kBandActive | kBandHold | 2;
      return c;
    case 4:
      if (e < -0.001f) cnt = 0, c = kBandActive | 3 | (c & kBandHold);
      return c;
    case 5:
      return kBandActive | 4;
    default:
      if (e < 0.0f) return kBandActive | 1;
      if (cnt >= 10) return kBandActive | kBandHold | 5;
      return c;
  }
}

// The reactive path of mode 5 (while DcCtl_VArMod is nonzero).
void var_path(QtxFastStep& s, bool ctlAct) {
  QtxFastWork& w = s.w;
  QtxVecLenWork& v = s.vl;
  const QtxVecLenVArSet& k = v.Held;
  const float vaRtg = s.b->par.VARtg;
  switch (qtx_block(v.VArRan, w.DcCtl_VArMod != 0)) {
    case QtxBlk::Off:
      return;
    case QtxBlk::Leave:
      w.DcCtl_VArOut = 0.0f;
      return;
    case QtxBlk::Enter:
      // The ramp and its filter start from the held set's values, not from zero.
      w.DcCtl_VArFil = k.FilStart;
      w.DcCtl_VArRamp = k.LimAStart;
      break;
    case QtxBlk::Run:
      break;
  }
  // The floor of 1 prevents a division by zero when the rating is 0.
  v.DcCtl_VArErr = s.vlIn.VADrt_WSpt / std::max(vaRtg, 1.0f) - s.h.GriMng_WMeasNom;
  const float Rm = w.DcCtl_VArRamp;
  // The ramp follows the filter value of the previous step, because the filter is updated only
  // further down.
  const float Rn = Rm + qtx_rate_lim(k.LimA, w.DcCtl_VArFil - Rm);
  w.DcCtl_VArOut = Rn * vaRtg;
  float C = 0.0f;
  if (ctlAct) {
    QTX_LookupF(&C, k.CrvVal, std::max(v.DcCtl_VArErr, 0.0f), k.CrvBp, 2);
    C = -C;
  }
  const float D = s.h.GriMng_VArMeasNom - s.b->par.DcCtl_VecLen_VArLimAct - Rm;
  // Only a shortfall counts: a measured 0.3 against a limit of 0.4 with the ramp at 0 gives 0.1,
  // and a value above the limit gives zero.
  v.DcCtl_VArDev = D < 0.0f ? -D : -0.0f;
  v.DcCtl_VArLim = C > 0.0f ? 0.0f : std::max(v.DcCtl_VArDev, C);
  w.DcCtl_VArFil = w.DcCtl_VArFil + k.FilCoef * (v.DcCtl_VArLim - w.DcCtl_VArFil);
  w.DcCtl_VArRamp = Rn;
}

}  // namespace

// The PI yields a correction that is negative while the vector is too long, and subtracting it
// raises the DC references. Outside mode 5 the step ends early with a held setpoint; in mode 5 the
// band chart, the ramp chart and then the reactive path run, and the previous-step values are
// stored last because the charts read them first.
void QTX_VecLenCtlStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxVecLenWork& v = s.vl;
  const QtxVecLenIn& in = s.vlIn;
  // 1: the vector-length controller.
  const bool ena = in.DcCtl_DclVolCtlEna || w.In.Dcs_LimEnaA;
  const QtxBlk ph = qtx_block(v.CtlRan, ena);
  if (ph == QtxBlk::Enter) {
    w.DcCtl_VecLenInt = 0.0f;
    w.DcCtl_VecLenSptFil = s.b->par.DcCtl_VecLenSpt;
  }
  if (ena) {
    w.DcCtl_VecLenSptFil = s.b->par.DcCtl_VecLenSpt;  // a filter of coefficient 1
    const float e = w.DcCtl_VecLenSptFil - w.DcCtl_VecLenAct;
    // Below the setpoint the integrator moves at a fifth of the gain, so the correction fades more
    // slowly than it builds up.
    const float ki = e > 0.0f ? in.Ki * 0.2f : in.Ki;
    const float u = in.Kp * e + w.DcCtl_VecLenInt;
    v.DcCtl_VecLenCor = std::clamp(u, -700.0f, 0.001f);
    // With u = -750 the correction stops at -700, and the excess of -50 adds 50 times Kaw to the
    // error, which drives the integrator back.
    w.DcCtl_VecLenInt = w.DcCtl_VecLenInt + ki * (e - (u - v.DcCtl_VecLenCor) * in.Kaw);
  }
  // At the upper stop of 0.001 the correction is not negative, so the controller counts as
  // inactive there.
  w.DcCtl_VecLenCtlAct = ena && v.DcCtl_VecLenCor < 0.0f;
  const bool act = w.DcCtl_VecLenCtlAct != 0;
  // 2: the reactive path's set, held once per task-3 period.
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt3) == 1) v.Held = in.VArSet;
  // 3: the DC mode and its change out of mode 5.
  const uint8_t M = w.In.GriMng_DcMod == 5 ? 0 : 1;
  // The stored byte is inverted: 0 stands for mode 5 and 1 for any other mode.
  const uint8_t prev = qtx_work_get<uint8_t>(s.b, kW_DcCtl_DcMod5Prev);
  qtx_work_put<uint8_t>(s.b, kW_DcCtl_DcMod5Prev, M);
  // The early return below skips the ramp chart and var_path, so their leave actions have to be
  // done here.
  if (prev == 0 && M == 1) {
    if (v.RampRan) w.DcCtl_DclVolRefRamp = 0.0f, v.RampRan = 0;
    if (v.VArRan) w.DcCtl_VArOut = 0.0f, v.VArRan = 0;
    v.DcCtl_VArLimOut = 0.0f;
  }
  if (M == 1) {
    // 4: outside mode 5.
    if (prev != 1) w.DcCtl_DclVolRefHold = 0.0f;
    // The base is frozen while the controller acts, so only the correction moves the minimum: a
    // hold of 1100 and a correction of -30 give 1130.
    const float H = act ? w.DcCtl_DclVolRefHold : in.DcCtl_DclVolSpt;
    w.DcCtl_DclVolRefMin = H - v.DcCtl_VecLenCor;
    w.DcCtl_DclVolLo = in.DcCtl_DclVolMinSpt;
    w.DcCtl_DclVolRefHold = H;
    return;
  }
  // 5: mode 5.
  if (prev != 0) {
    w.DcCtl_DclVolLoPrev = w.DcCtl_VolSumPrev = 0.0f;
    w.DcCtl_RefRampDone = 0;
    v.BandChart = v.RampChart = 0;
    w.DcCtl_VecLenChartCnt = w.DcCtl_RefRampChartCnt = 0;
  }
  w.DcCtl_DclVolRefMin = in.DcCtl_DclVolSpt;
  const float e = s.b->par.DcCtl_VecLenSpt - w.DcCtl_VecLenAct;
  v.BandChart = band_chart(v.BandChart, w.DcCtl_VecLenChartCnt, e);
  // Despite its name, the hold bit releases V: while the controller acts, V keeps its previous
  // value except in the one step that carries the bit.
  const bool K = act && !(v.BandChart & kBandHold);
  const float V = K ? w.DcCtl_VolSumPrev : s.y.DcVol + v.DcCtl_VecLenCor;
  const float T = act && V > in.DcCtl_DclVolMinSpt ? V : in.DcCtl_DclVolMinSpt;
  // The ramp chart.
  if (w.DcCtl_RefRampChartCnt < 3) ++w.DcCtl_RefRampChartCnt;
  bool R = false, run = false, reset = false;
  uint8_t& rc = v.RampChart;
  if (!(rc & kRampActive)) {
    rc = kRampActive | 1;
    reset = true;
  } else if ((rc & 3u) == 1) {
    if (act) rc = kRampActive | 3;
    reset = true;
  } else if ((rc & 3u) == 2) {
    R = true;
    // The count forces at least two ramp steps, and the done flag comes from the previous step.
    // The controller's activity is not looked at in this state, so renewed activity waits for the
    // ramp to finish.
    if (w.DcCtl_RefRampChartCnt >= 2 && w.DcCtl_RefRampDone) {
      rc = kRampActive | 1;
      R = false;
      reset = true;
    } else {
      run = true;
    }
  } else if (!act) {
    rc = kRampActive | 2;
    w.DcCtl_RefRampChartCnt = 0;
    R = run = true;
  } else {
    reset = true;
  }
  if (run) {
    // The first ramp step starts from the previous target, which avoids a jump when the controller
    // lets go.
    const float base = v.RampRan ? w.DcCtl_DclVolRefRamp : w.DcCtl_DclVolLoPrev;
    v.RampRan = 1;
    w.DcCtl_DclVolRefRamp = base + qtx_rate_lim(v.Held.LimB, T - base);
  } else if (reset && v.RampRan) {
    w.DcCtl_DclVolRefRamp = 0.0f;
    v.RampRan = 0;
  }
  var_path(s, act);
  // With a fresh V of 1200 - 50 = 1150 the correction cancels and 1200 results; if V is then held
  // while the correction grows to -80, the reference rises to 1230.
  w.DcCtl_DclVolLo = (R ? w.DcCtl_DclVolRefRamp : T) - v.DcCtl_VecLenCor;
  // Other nonzero modes still compute the reactive output, but only mode 2 passes it on.
  v.DcCtl_VArLimOut = w.DcCtl_VArMod == 2 ? w.DcCtl_VArOut : 0.0f;
  w.DcCtl_DclVolLoPrev = T;
  w.DcCtl_VolSumPrev = V;
  w.DcCtl_RefRampDone = T == w.DcCtl_DclVolRefRamp;
}

}  // namespace korva
