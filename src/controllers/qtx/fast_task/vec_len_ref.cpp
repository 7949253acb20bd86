// The vector-length reference: the DC-link voltage controller, the choice
// of the reference, the current limiter and the ramp, whose sum with the
// reactive droop's part is the positive-sequence d voltage setpoint.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

// Both squares and their sum are formed in double, so large float components cannot overflow
// before the root narrows the result.
float mag(const float* x) {
  return static_cast<float>(std::sqrt(static_cast<double>(x[0]) * x[0] + static_cast<double>(x[1]) * x[1]));
}

}  // namespace

// Each stage steps through qtx_block: Enter clears the stage's memory and falls through to Run, so
// a stage already delivers a value in its first step. Leave clears the outputs only; integrators
// and filters keep their old values until the next Enter.
void QTX_VecLenRefStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxVecLenRefWork& v = s.vr;
  const QtxFastHandOver& in = w.In;
  const QtxParameters& par = s.b->par;
  const int32_t mode = in.GriMng_OpMod;
  const uint16_t set = s.h.CtlSetSel;
  // 1-3.
  const float rampStart = set == 1 ? 0.0f : w.ActDmp_VolPsDQ[0] - w.GriForm_VecLenDrp;
  const float spt = s.vlIn.DcCtl_DclVolSpt;
  // The higher of setpoint and minimum wins: a setpoint of 1100 with a minimum of 1150 gives 1150.
  w.DcCtl_DclVolRef = spt <= w.DcCtl_DclVolRefMin ? w.DcCtl_DclVolRefMin : spt;
  const float lmax = w.DcCtl_DclVolCtlMaxA < w.DcCtl_DclVolCtlMaxB ? w.DcCtl_DclVolCtlMaxA : w.DcCtl_DclVolCtlMaxB;
  // 4: the DC-link voltage controller.
  switch (qtx_block(v.CtlRan, s.vlIn.DcCtl_DclVolCtlEna != 0)) {
    case QtxBlk::Enter:
      v.CtlDone = 0;
      w.DcCtl_DclVolRefFil = w.DcCtl_DclVolCtlInt = 0.0f;
      v.DcCtl_DclVolLimChart = 0;
      w.DcCtl_DclVolLimFlag = 0;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float dc = s.y.DcVol;
      // The lower bound of 1 keeps the 1/vs of the anti-windup term finite when the DC link is
      // discharged.
      const float vs = dc > 1.0e6f ? 1.0e6f : (dc < 1.0f ? 1.0f : dc);
      const float r = w.DcCtl_DclVolRef;
      // With no filter history the filter starts on the reference itself, so the first step shows
      // no artificial error.
      const float p = v.CtlDone ? w.DcCtl_DclVolRefFil : r;
      const float rf = (r - p) * in.DcCtl_DclVolRefFilCoef + p;
      const float e = rf - dc;
      const float u = (in.DcCtl_DclVolCtlKp * e + w.DcCtl_DclVolCtlInt) * vs;
      w.DcCtl_DclVolCtlOut = u > lmax ? lmax : (u < 0.0f ? 0.0f : u);
      // The chart's input is true when the output sits on its upper limit, or when VecLenRefDev
      // reports a positive deviation.
      const bool c = lmax - w.DcCtl_DclVolCtlOut <= 0.0f || w.VecLenRefDev > 0.0f;
      qtx_lim_chart(v.DcCtl_DclVolLimChart, w.DcCtl_DclVolLimFlag, c);
      w.DcCtl_DclVolLim = w.DcCtl_DclVolLimFlag;
      v.CtlDone = 1;
      w.DcCtl_DclVolRefFil = rf;
      // The clipped part of u and VecLenRefDev are divided by vs to bring them back to the
      // integrator's scale. With u = 650, an output of 600, vs = 1000 and VecLenRefDev = 0, the
      // error is reduced by 0.05 times Kaw.
      w.DcCtl_DclVolCtlInt = w.DcCtl_DclVolCtlInt +
                             (e - ((u - w.DcCtl_DclVolCtlOut) + w.VecLenRefDev) * (1.0f / vs) * in.DcCtl_DclVolCtlKaw) *
                                 in.DcCtl_DclVolCtlKi;
      break;
    }
    case QtxBlk::Leave:
      w.DcCtl_DclVolLim = 0;
      w.DcCtl_DclVolCtlOut = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 5: the reference.
  const float sel = qtx_veclen_sel(w);
  // 6: the current limiter.
  const bool limEna = mode == 6 || mode == 7 || ((mode == 2 || mode == 3 || mode == 8) && set == 4);
  switch (qtx_block(v.LimRan, limEna)) {
    case QtxBlk::Enter:
      v.LimDone = 0;
      w.VecLenAmpLimFil = w.VecLenAmpLimInt = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      const QtxVecLenLimSets k = qtx_rec_get_statics<QtxVecLenLimSets>(g_qtxstatics.image);
      // Sets 0 and 2 share index 0, set 1 takes index 1, and every other set takes index 2 with
      // the parameterised current limit.
      const int ks = (set == 0 || set == 2) ? 0 : (set == 1 ? 1 : 2);
      const float I = ks == 0 ? 0.8944f * w.VecLenAmpLimBase
                              : (ks == 1 ? 0.57f * par.AmpRtg : par.GriForm_Frt_AMaxNom * w.VecLenAmpLimBase);
      const float p = v.LimDone ? w.VecLenAmpLimFil : I;
      const float If = (I - p) * k.FilCoef[ks] + p;
      // Adding the two sequence magnitudes bounds the phase peak whatever their relative angle:
      // (300, 400) and (0, 100) count as 600.
      const float e = If - (mag(w.AmpGri_PsDQ) + mag(w.AmpGri_NsDQ));
      const float u = k.Kp[ks] * e + w.VecLenAmpLimInt;
      // The limiter can only lower the reference, by at most 800; with current to spare it rests
      // at 0.
      w.VecLenAmpLimOut = u > 0.0f ? 0.0f : (u < -800.0f ? -800.0f : u);
      w.VecLenAmpLimAct = w.VecLenAmpLimOut < 0.0f ? 1 : 0;
      v.LimDone = 1;
      w.VecLenAmpLimFil = If;
      // While u is clipped at 0, the positive excess is subtracted from the error, so spare
      // current does not wind the integrator up and delay the next limitation.
      w.VecLenAmpLimInt = w.VecLenAmpLimInt + (e - (u - w.VecLenAmpLimOut) * k.Kaw[ks]) * k.Ki[ks];
      break;
    }
    case QtxBlk::Leave:
      w.VecLenAmpLimOut = 0.0f;
      w.VecLenAmpLimAct = 0;
      break;
    case QtxBlk::Off:
      break;
  }
  // 7: while the limiter pulls down by 5 V or more the reference may not
  // rise above the previous ramp output.
  w.VecLenSel = (sel <= w.VecLenRampPrv || w.VecLenAmpLimOut > -5.0f) ? sel : w.VecLenRampPrv;
  // 8: the ramp.
  switch (qtx_block(v.RampRan, mode == 2 || mode == 3 || mode == 6 || mode == 7 || mode == 8)) {
    case QtxBlk::Enter:
      v.RampDone = 0;
      v.RampStored = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      // The start value has the droop part taken off because the final sum adds it again; the ramp
      // thus begins at the applied d voltage, or at 0 for set 1.
      const float p = v.RampDone ? v.RampStored : rampStart;
      float d = w.VecLenSel - p;
      // Both limits are per step and signed. A fall limit of -2 turns d = -8 into -2.
      if (w.VecLenRiseEna != 0 && d > w.VecLenRiseLim) d = w.VecLenRiseLim;
      else if (w.VecLenFallEna != 0 && d < w.VecLenFallLim) d = w.VecLenFallLim;
      w.VecLenRampOut = p + d;
      v.RampStored = w.VecLenRampOut;
      v.RampDone = 1;
      break;
    }
    case QtxBlk::Leave:
      w.VecLenRampOut = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 9.
  w.VecLenRef = w.VecLenRampOut + w.VecLenAmpLimOut + w.GriForm_VecLenDrp;
  // VecLenRef itself may go negative through the limiter or the droop; this copy is floored at
  // zero.
  w.VecLenRefPos = w.VecLenRef > 0.0f ? w.VecLenRef : 0.0f;
}

}  // namespace korva
