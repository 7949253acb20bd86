// Alpha-beta control enable and DQ freeze with the turn-off delay chart the
// later blocks of the task share; the DC-link notch and the d setpoint.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {
constexpr uint32_t kOdOff = 1, kOdHold = 2, kOdOn = 3, kOdActive = 4;
}

void QTX_OffDelay_Init(QtxOffDelayChart* c) {
  c->Cnt = 0;
  c->Word = 0;
}

void QTX_OffDelay(uint16_t delay, uint8_t in, uint8_t* out, QtxOffDelayChart* c) {
  if (c->Cnt != 65535) ++c->Cnt;
  if (!(c->Word & kOdActive)) {
    c->Word = kOdActive | kOdOff;
    *out = 0;
    return;
  }
  switch (c->Word & 3u) {
    case kOdOff:
      if (in) {
        c->Word = kOdActive | kOdOn;
        *out = 1;
      }
      break;
    case kOdHold:
      if (in) {
        c->Word = kOdActive | kOdOn;
        *out = 1;
      } else if (c->Cnt >= delay) {
        c->Word = kOdActive | kOdOff;
        *out = 0;
      }
      break;
    default:  // On, and the state 0 of an active chart
      if (!in) {
        c->Word = kOdActive | kOdHold;
        c->Cnt = 0;
      }
      break;
  }
}

void QTX_AbEnaStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxAbEnaWork& ab = s.ab;
  const bool rate1 = qtx_get<uint16_t>(s.b, kRec_RateCnt1) == 1;
  if (rate1) w.AcCtl_AmpABFrtIn = w.In.Frt_ActOut;
  QTX_OffDelay(qtx_static_get<uint16_t>(kSt_AcCtl_AmpABEnaDly), w.AcCtl_AmpABFrtIn, &w.AcCtl_AmpABFrtDly, &ab.FrtDly);
  ab.AcCtl_AmpABCtlAct = s.b->par.AcCtl_AmpABCtlEna == 1 &&
                         (qtx_static_get<uint16_t>(kSt_AcCtl_AmpABCtlFrt) == 0 || w.AcCtl_AmpABFrtDly != 0);
  QTX_OffDelay(qtx_static_get<uint16_t>(kSt_AcCtl_AmpABDQFrzTm_FrtIn),
               ab.AcCtl_AmpABCtlAct != w.AcCtl_AmpABCtlActPrv, &w.AcCtl_DQFrzIn, &ab.FrzIn);
  if (rate1) w.AcCtl_DQFrzTrgSmp = w.In.AcCtl_DQFrzTrgWord;
  QTX_OffDelay(qtx_static_get<uint16_t>(kSt_AcCtl_AmpABDQFrzTm_FrtOut),
               w.AcCtl_DQFrzTrgSmp != w.AcCtl_DQFrzTrgPrv, &w.AcCtl_DQFrzOut, &ab.FrzOut);
  ab.AcCtl_AmpABDQFrz = ab.AcCtl_AmpABCtlAct && (w.AcCtl_DQFrzIn || w.AcCtl_DQFrzOut);
  w.AcCtl_AmpDQKiEff = qtx_static_get<uint16_t>(kSt_AcCtl_AmpABCtlDQFrz) != 0 && ab.AcCtl_AmpABDQFrz
                           ? 0.0f
                           : s.t3g.AcCtl_AmpDQGain[1];
}

}  // namespace korva

namespace korva {

// The DC-link voltage notch (a resonator whose first state estimates the
// component at the resonance) and the d current setpoint with its optional
// filter.
void QTX_DclNotchStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxNotchWork& n = s.nt;
  const QtxFastHandOver& in = w.In;
  // Task 3's filter round the rated frequency: its 2Ts coefficient, step,
  // start value and centre frequency.
  const QtxT3DcCoef k =
      qtx_t3coef_get<QtxT3DcCoef>(s.b, offsetof(QtxTask3CoefExt, Dc));
  switch (qtx_block(n.NotchRan, w.DcCtl_DclNotchEna == 1)) {
    case QtxBlk::Off:
      break;
    case QtxBlk::Leave:
      w.DcCtl_DclRipple = 0.0f;
      break;
    case QtxBlk::Enter:
      n.NotchXDone = n.NotchYDone = 0;
      w.DcCtl_DclNotchX = w.DcCtl_DclNotchY = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float wr = k.Dcs_HzFilTs * k.Dcs_HzFilFrq * 6.2831855f;
      const float x = n.NotchXDone ? w.DcCtl_DclNotchX : k.Dcs_HzFilIni;
      w.DcCtl_DclRipple = x;
      const float q = n.NotchYDone ? w.DcCtl_DclNotchY : k.Dcs_HzFilIni;
      const float y = wr * x + q;
      w.DcCtl_DclNotchX = ((s.y.DcVol - x) * k.Dcs_HzFilCoef + x) - wr * y;
      w.DcCtl_DclNotchY = y;
      n.NotchXDone = n.NotchYDone = 1;
      break;
    }
  }
  w.DcCtl_DclVolNotch = s.y.DcVol - w.DcCtl_DclRipple;
  if (in.AcCtl_AmpDSptFilEna && in.AcCtl_HiDynAct) {
    const float p = n.AmpDSptFilDone ? w.AcCtl_AmpDSptFilSt : in.AcCtl_AmpDSptIn;
    w.AcCtl_AmpDSptFilSt = (in.AcCtl_AmpDSptIn - p) * in.AcCtl_AmpDSptFilCoef + p;
    n.AmpDSptFilDone = 1;
    w.AcCtl_AmpDSptAct = p;
  } else {
    w.AcCtl_AmpDSptAct = in.AcCtl_AmpDSptIn;
  }
  w.AcCtl_AmpDSptAbs = static_cast<float>(std::fabs(static_cast<double>(w.AcCtl_AmpDSptAct)));
}

}  // namespace korva
