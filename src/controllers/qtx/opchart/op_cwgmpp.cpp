// The command-10 mode (SpecialMod sub-state 3): the command-9 mode's start
// sequence with DC-voltage supervision. A nearly empty DC link releases
// every step, a DC link below the AC peak sends the mode into a DC wait,
// and the run stops on a standby request, a start inhibit or low mean
// power and restarts once the DC voltage has risen or after a delay, with
// the feeding states' retry bookkeeping.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// A nearly empty DC link releases every step.
bool mpp_empty(const QtxOp& c) { return c.t2.DcVol < 100.0f; }

bool mpp_retry_cause(uint32_t cause) { return cause == 4 || cause == 5 || cause == 6 || cause == 10; }

void mpp_restart_spt(QtxOp& c) {
  c.o.OpHzSpt = c.in.HzSptIn + 3.0f;
  c.o.OpVolSpt = c.in.VolAmpNom;
}

void mpp_feed_sub_sel(QtxOp& c) {
  const uint32_t mon = c.in.MonInWord0;
  if (mon != 0 && mon != 12) {
    if (c.in.FeedModIn == 3) c.o.FeedSubMod = 6;
  } else {
    c.o.FeedSubMod = 3;
  }
}

void mpp_to_ac_low_wait(QtxOp& c) {
  c.s.CwgMppStt = kMppAcLowWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 126;
  c.w.DcVolWaitTmo = 0;
}

void mpp_to_dc_sel(QtxOp& c) {
  c.s.CwgMppStt = kMppDcSel;
  c.o.OpSttCode = 123;
  c.w.SpcDcSelFlg = 1;
}

void mpp_to_dc_low_wait(QtxOp& c) {
  c.s.CwgMppStt = kMppDcLowWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 127;
}

void mpp_run_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.CwgMppStt = kMppRun;
  o.OpSttCode = 129;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.OpCtlTyp = 1;
  o.CnvMod = 7;
  o.CtlTypSel = 1;
  c.w.WGraReconAct = c.in.WGraReconMod == 1 ? 1 : 0;
  o.OpModSel = 2;
  mpp_feed_sub_sel(c);
  o.OpHzSpt = c.in.HzSptIn + 3.0f;
}

// Into the DC recovery wait (also its re-entry): the short restart delay
// and the retry counter cleared.
void mpp_to_dc_reco_wait(QtxOp& c) {
  c.s.CwgMppStt = kMppDcRecoWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 133;
  c.o.StartMod = 1;
  QTX_OpRetryReset(c);
  c.w.DcVolWaitTmo = 1;
}

// The stop's own leaves: back to the run, into the recovery wait, or into
// the DC wait, each with the restart setpoints.
void mpp_stop_leave(QtxOp& c, uint8_t to) {
  c.s.MppStopStt = 0;
  mpp_restart_spt(c);
  if (to == kMppRun)
    mpp_run_entry(c);
  else if (to == kMppDcRecoWait)
    mpp_to_dc_reco_wait(c);
  else
    mpp_to_dc_low_wait(c);
}

bool mpp_stop_req(const QtxOp& c) {
  return (c.t2.StbyChkReq == 1 && c.o.StartMod == 2) || c.in.StbySptCmd == 1 || c.in.StrInhCmd == 1;
}

void mpp_stop_enter(QtxOp& c, uint8_t sub, int32_t code) {
  QtxOpOut& o = c.o;
  o.CnvMod = 1;
  o.CtlTypSel = 1;
  o.OpModSel = 0;
  o.FeedSubMod = 1;
  c.s.CwgMppStt = kMppStop;
  QTX_StkMaskClr(c);
  c.s.MppStopStt = sub;
  c.w.OpSttTm = 0;
  o.OpSttCode = code;
}

void mpp_run(QtxOp& c) {
  const QtxT2ToT1& t2 = c.t2;
  if (mpp_stop_req(c)) {
    mpp_stop_enter(c, kStopDcWait, 130);
  } else if (c.in.StbyPwrLim > t2.PwrAvg3s && t2.PwrAvgCnt >= 60) {
    mpp_stop_enter(c, kStopLoPwr, 131);
    const float base = c.in.DcVolRiseBase;
    c.w.DcVolRiseStep = t2.PwrAvg3s < -1.0f ? 2.0f * base : base;
  } else {
    QTX_OpHzRamp(c, c.w.HzRmpCntB);
    c.o.OpVolSpt = c.in.VolAmpNom;
    QTX_RetrySel(c);
    mpp_feed_sub_sel(c);
  }
}

void mpp_stop(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  const float dc = c.t2.DcVol;
  const bool dc_low = QTX_OpCwgAcPk(c) + 20.0f > dc;
  const bool all = c.in.CwgStepSel == 4;
  switch (c.s.MppStopStt) {
    case 0:
      break;
    case kStopDcWait:
      if (!mpp_stop_req(c))
        mpp_stop_leave(c, kMppDcLowWait);
      else if (w.OpSttTm >= 30000 && dc_low)
        mpp_stop_leave(c, all ? kMppDcRecoWait : kMppDcLowWait);
      break;
    case kStopLoPwr:
      if (w.OpSttTm >= 4000) {
        w.DcVolRstLim = dc + w.DcVolRiseStep;
        c.s.MppStopStt = kStopDcRise;
        w.OpSttTm = 0;
        c.o.OpSttCode = 132;
      }
      break;
    case kStopDcRise:
      // The timer alone, or the DC voltage risen far enough.
      if (w.OpSttTm >= c.in.DcVolWaitTm || dc > w.DcVolRstLim) {
        w.DcVolWaitTmo = 0;
        mpp_stop_leave(c, kMppRun);
      } else if (!dc_low) {
        if (w.OpSttTm >= 1000) w.DcVolWaitTmo = 1;
      } else {
        w.DcVolWaitTmo = 0;
        mpp_stop_leave(c, all ? kMppDcRecoWait : kMppDcLowWait);
      }
      break;
    default:
      c.s.MppStopStt = 0;
      break;
  }
}

void mpp_dc_reco_wait(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  if (QTX_OpCwgAcPk(c) + c.in.DcVolMarg > c.t2.DcVol) {
    w.DcVolWaitTmo = 0;
    mpp_to_dc_reco_wait(c);
    return;
  }
  if (w.OpSttTm < c.in.FeedAltWaitTm) return;
  w.DcVolWaitTmo = 0;
  if (!mpp_retry_cause(c.in.StopCauseDef)) {
    mpp_to_dc_sel(c);
    return;
  }
  c.s.CwgMppStt = kMppRetryWait;
  w.OpSttTm = 0;
  c.o.OpSttCode = 134;
  // The short restart delay, then the retry step that keeps counting
  // below a retry limit of 1000.
  QTX_RetrySelHold(c);
}

}  // namespace

void QTX_OpCwgMppMod(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  QtxOpChartSub& s = c.s;
  if (QTX_OpCwgStep(c, s.CwgMppStt, kMppSteps, mpp_empty(c))) return;
  switch (s.CwgMppStt) {
    case kMppAcSel:
      if (QTX_OpCwgStepRel(c, 3, mpp_empty(c))) {
        w.SpcAcSelFlg = 0;
        mpp_to_ac_low_wait(c);
      }
      break;
    case kMppAcLowWait:
      if (QTX_OpCwgAcPk(c) > c.t2.DcVol) {
        w.AcLowTmo = 0;
        mpp_to_dc_low_wait(c);
      } else if (!QTX_OpCwgAcLow(c)) {
        w.AcLowTmo = 0;
        mpp_to_ac_low_wait(c);
      } else if (w.OpSttTm >= c.in.AcLowWaitTm) {
        w.AcLowTmo = 0;
        s.CwgMppStt = kMppRlsWait;
        w.OpSttTm = 0;
        o.OpSttCode = 128;
        o.StartChkOk = 1;
      }
      break;
    case kMppDcLowWait:
      if (c.t2.DcVol > QTX_OpCwgAcPk(c))
        mpp_to_ac_low_wait(c);
      else if (w.OpSttTm >= 600000 && c.in.CwgStepSel == 4)
        mpp_to_dc_reco_wait(c);
      else if (w.OpSttTm >= 1000)
        w.DcVolWaitTmo = 1;
      break;
    case kMppRlsWait:
      if (w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 3)) != 0 && c.in.StbySptCmd == 0) mpp_run_entry(c);
      break;
    case kMppRun:
      mpp_run(c);
      break;
    case kMppStop:
      mpp_stop(c);
      break;
    case kMppDcRecoWait:
      mpp_dc_reco_wait(c);
      break;
    case kMppRetryWait:
      if (w.OpSttTm >= c.t3.RecoTmLim) {
        QTX_RetrySel(c);
        mpp_to_dc_sel(c);
      }
      break;
    default:
      s.CwgMppStt = 0;
      break;
  }
}

void QTX_OpCwgMppModExit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  QtxOpChartSub& s = c.s;
  QTX_OpCwgStepExit(c, s.CwgMppStt, kMppSteps);
  switch (s.CwgMppStt) {
    case kMppRun:
      o.CnvMod = 1;
      o.CtlTypSel = 1;
      o.OpModSel = 0;
      o.FeedSubMod = 1;
      break;
    case kMppStop:
      if (s.MppStopStt == kStopDcRise)
        w.DcVolWaitTmo = 0;
      else if (s.MppStopStt == kStopLoPwr)
        w.DcVolRstLim = c.t2.DcVol + w.DcVolRiseStep;
      s.MppStopStt = 0;
      mpp_restart_spt(c);
      break;
    case kMppDcRecoWait:
      w.DcVolWaitTmo = 0;
      break;
    default:
      break;
  }
  s.CwgMppStt = 0;
}

}  // namespace korva
