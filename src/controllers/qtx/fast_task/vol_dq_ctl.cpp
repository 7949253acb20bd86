// The dq voltage controller: the feedback (the damped grid voltage, or in
// control mode 4 the grid loop's voltage through a rise-limited ramp) and a
// limited PI per axis in control modes 3, 6 and 7.
#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

void QTX_DQPi(const float* spt, const float* meas, float* fil, float* integ, float* out, uint8_t& done, float kp,
              float ki, float kaw, float fc, float L) {
  for (int k = 0; k < 2; ++k) {
    const float p = done ? fil[k] : spt[k];
    const float rf = (spt[k] - p) * fc + p;
    const float e = rf - meas[k];
    const float u = kp * e + integ[k];
    const float o = u > L ? L : (u < -L ? -L : u);
    out[k] = o;
    fil[k] = rf;
    integ[k] = integ[k] + (e - (u - o) * kaw) * ki;
  }
  done = 1;
}

void QTX_VolDQCtlStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxVolDQWork& v = s.vd;
  const QtxTask3Gains& g = s.t3g;
  const int32_t mode = w.In.GriMng_OpMod;
  // 1: the ramp settings (task 3's rise limit of the voltage setpoint and
  // its start value), once per task-3 period.
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt3) == 1) {
    w.VolDQRamp_RiseLim = g.AcCtl_VolDQSptRis;
    w.VolDQRamp_Start = g.AcCtl_VolDQSptIni;
  }
  // 2: the feedback.
  switch (qtx_block(v.RampRan, mode == 4)) {
    case QtxBlk::Enter:
      v.RampDone = 0;
      w.VolDQRamp_Out[0] = w.VolDQRamp_Out[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run:
      for (int k = 0; k < 2; ++k) {
        const float p = v.RampDone ? w.VolDQRamp_Out[k] : w.VolDQRamp_Start;
        float d = s.griMon.VolPsDQ[k] - p;
        if (d > w.VolDQRamp_RiseLim) d = w.VolDQRamp_RiseLim;  // rises only
        w.VolDQRamp_Out[k] = p + d;
      }
      v.RampDone = 1;
      v.AcCtl_VolDQMeas[0] = w.VolDQRamp_Out[0];
      v.AcCtl_VolDQMeas[1] = w.VolDQRamp_Out[1];
      break;
    case QtxBlk::Leave:
      w.VolDQRamp_Out[0] = w.VolDQRamp_Out[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Off:
      v.AcCtl_VolDQMeas[0] = w.ActDmp_VolPsDQ[0];
      v.AcCtl_VolDQMeas[1] = w.ActDmp_VolPsDQ[1];
      break;
  }
  // 3: the controller.
  switch (qtx_block(v.CtlRan, mode == 3 || mode == 6 || mode == 7)) {
    case QtxBlk::Enter:
      v.SptFilDone = 0;
      w.AcCtl_VolDQSptFil[0] = w.AcCtl_VolDQSptFil[1] = 0.0f;
      w.AcCtl_VolDQCtlInt[0] = w.AcCtl_VolDQCtlInt[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float spt[2] = {w.GriForm_VolPsDSpt, w.GriForm_VolPsQSpt};
      QTX_DQPi(spt, v.AcCtl_VolDQMeas, w.AcCtl_VolDQSptFil, w.AcCtl_VolDQCtlInt, w.AcCtl_VolDQCtlOut, v.SptFilDone,
               g.AcCtl_VolDQGain[0], g.AcCtl_VolDQGain[1], g.AcCtl_VolDQGain[2], 1.0f, s.b->par.AcCtl_VolDQOutLim);
      break;
    }
    case QtxBlk::Leave:
      w.AcCtl_VolDQCtlOut[0] = w.AcCtl_VolDQCtlOut[1] = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 4.
  v.AcCtl_VolDQCorr[0] = w.AcCtl_VolDQCtlOut[0];
  v.AcCtl_VolDQCorr[1] = w.AcCtl_VolDQCtlOut[1];
}

}  // namespace korva
