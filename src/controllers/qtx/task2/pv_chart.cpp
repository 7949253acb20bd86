// The PV operating-point chart of the QTX task 2: it waits on the
// open-circuit voltage, sweeps the setpoint down towards the maximum power
// point, tracks it by perturb and observe (a perturbed phase between two
// unperturbed ones), and leaves for the DC-voltage modes on task 1's
// command: follow task 1's setpoint, hold the base, or search downwards.
#include "controllers/qtx/task2/task2.hpp"

namespace korva {

namespace {

// Model constants: successes after which the large step is restored and
// after which the direction reverses, failures before the small step.
constexpr uint16_t kMpp_StpLrgCnt = 2;
constexpr uint16_t kMpp_RevCnt = 8;
constexpr uint16_t kMpp_StpSmlCnt = 4;

enum : uint8_t { kDcMode = 1, kInit = 2, kWait = 3, kSweep = 4, kTrack = 5 };
enum : uint8_t { kSubOff = 0, kMeasure = 1, kSettle = 2 };
enum : uint8_t { kDcFollow = 1, kDcSearch = 2, kDcHold = 3 };

uint16_t inc_sat(uint16_t v) { return v == 65535 ? v : static_cast<uint16_t>(v + 1); }
float signed_mag(float mag, float sign_of) { return sign_of > 0.0f ? mag : -mag; }

// Holds the setpoint to [lower, upper], the upper limit first; records the
// limit hit in MppLimSta. Returns true on a hit of the lower limit.
bool clamp_spt(QtxTask2Work* w, const QtxMppIo& io) {
  w->MppLimSta = 0;
  if (w->MppVolSpt > io.VolMax) {
    w->MppVolSpt = io.VolMax;
    w->MppLimSta = 1;
  }
  if (w->MppVolSpt < io.VolMin) {
    w->MppVolSpt = io.VolMin;
    w->MppLimSta = 2;
    return true;
  }
  return false;
}

void phases_off(QtxMppChart* c) {
  for (uint8_t& s : c->MppPhSub) s = kSubOff;
}

// Leaves tracking or the sweep for the DC-voltage modes.
void enter_dc_mode(QtxMppChart* c, QtxTask2Work* w, int32_t cmd, bool from_track) {
  c->MppState = kDcMode;
  w->MppDcSrchEnd = 0;
  if (cmd == 5) {
    c->MppDcSub = kDcFollow;
    c->Mode = 5;
  } else {
    c->MppDcSub = kDcHold;
    c->Mode = 6;
    if (from_track) w->MppVolSpt = w->MppVolBase;
  }
}

void dc_exit(QtxMppChart* c) {
  if (c->MppDcSub == kDcFollow || c->MppDcSub == kDcHold) {
    c->MppOkCnt = 0;
    c->MppFailCnt = 0;
  }
}

// The search start of DcFollow and DcHold; true when it started.
bool dc_search_start(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io) {
  const float spt = w->MppVolSpt;
  const bool near = io.DcVol > 0.0099f * spt - 5.0f && io.DcVol < 1.01f * spt + 5.0f;
  if (!(io.Cmd < 5 && (near || io.SrchReq))) return false;
  if (w->MppVolSpt > io.DcVol) w->MppVolSpt = io.DcVol;
  w->MppVolSpt = w->MppVolSpt - io.StpLrg;
  clamp_spt(w, io);
  dc_exit(c);
  c->MppDcSub = kDcSearch;
  c->Mode = 7;
  c->MppPwrAcc = 0.0f;
  w->MppPwrAccPrv = 0.0f;
  c->MppDcFallCnt = 0;
  c->MppPwrCnt = 0;
  w->MppDcSrchEnd = 0;
  return true;
}

}  // namespace

void QTX_MppEnterTrack(QtxMppChart* c, QtxTask2Work* w, float stp_lrg) {
  c->MppState = kTrack;
  c->Mode = 3;
  w->MppPertStp = stp_lrg;
  c->MppOkCnt = 0;
  c->MppFailCnt = 0;
  w->MppVolBase = w->MppVolSpt;
  c->MppPhase = 1;
  w->MppTmrMeas = 0;
  w->MppVolBase0 = w->MppVolBase;
  c->MppPhSub[0] = kSettle;
  w->MppTmrSettle = 0;
}

void QTX_MppChart(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io) {
  switch (c->MppState) {
    case 0:  // first activation
      c->MppState = kInit;
      c->Mode = 0;
      w->MppVolOc = 0.0f;
      w->MppVolBase = 0.0f;
      w->MppVolBase0 = 0.0f;
      c->MppPwrMean[0] = 0.0f;
      w->MppPertStp = 0.0f;
      c->MppPwrAcc = 0.0f;
      w->MppPwrAccPrv = 0.0f;
      c->MppOkCnt = 0;
      c->MppFailCnt = 0;
      w->MppLimSta = 0;
      w->MppDcSrchEnd = 0;
      c->MppDcFallCnt = 0;
      c->MppPwrCnt = 1;
      break;
    case kDcMode:
      QTX_MppDcVolMode(c, w, io);
      break;
    case kInit:
      c->MppState = kWait;
      c->Mode = 1;
      break;
    case kWait:
      c->Mode = 1;
      if (io.Cmd < 2) {
        w->MppVolOc = io.DcVol;
        w->MppVolSpt = io.DcVol;
      } else {
        c->MppState = kSweep;
        c->Mode = 2;
        w->MppVolSpt = io.DcVol - io.StpLrg;
        w->MppLimSta = 0;
      }
      break;
    case kSweep: {
      c->Mode = 2;
      if (io.Cmd < 2) {
        w->MppVolBase = w->MppVolSpt;
        c->MppState = kWait;
        c->Mode = 1;
        break;
      }
      if (io.Cmd >= 5) {
        w->MppVolBase = w->MppVolSpt;
        enter_dc_mode(c, w, io.Cmd, false);
        break;
      }
      const float floor = io.SwpMinFac * w->MppVolOc;
      if (floor + c->MppSwpStp >= w->MppVolSpt || w->MppLimSta == 2) {
        QTX_MppEnterTrack(c, w, io.StpLrg);
        break;
      }
      w->MppVolSpt = w->MppVolSpt - c->MppSwpStp;
      w->MppLimSta = 0;
      if (w->MppVolSpt < floor) w->MppVolSpt = floor;
      clamp_spt(w, io);
      break;
    }
    default:
      QTX_MppVolSpt(c, w, io);
      break;
  }
}

void QTX_MppVolSpt(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io) {
  c->Mode = 3;
  if (io.Cmd < 2) {
    phases_off(c);
    c->MppPhase = 0;
    c->MppState = kWait;
    c->Mode = 1;
    return;
  }
  if (io.Cmd >= 5) {
    phases_off(c);
    c->MppPhase = 0;
    enter_dc_mode(c, w, io.Cmd, true);
    return;
  }
  // The setpoint follows the base at MppTrkStp per step.
  const float stp = c->MppTrkStp;
  if (w->MppVolBase > w->MppVolSpt + stp)
    w->MppVolSpt = w->MppVolSpt + stp;
  else if (w->MppVolSpt - stp > w->MppVolBase)
    w->MppVolSpt = w->MppVolSpt - stp;
  else
    w->MppVolSpt = w->MppVolBase;
  if (w->MppVolSpt > io.VolMax) w->MppVolSpt = io.VolMax;
  if (w->MppVolSpt < io.VolMin) w->MppVolSpt = io.VolMin;

  const int n = c->MppPhase >= 1 && c->MppPhase <= 3 ? c->MppPhase - 1 : 0;
  uint8_t& sub = c->MppPhSub[n];
  if (w->MppTmrMeas >= c->MppMeasSteps) {
    c->MppPwrMean[n] = c->MppPwrAcc / static_cast<float>(c->MppPwrCnt);
    sub = kSubOff;
    w->MppTmrMeas = 0;
    w->MppTmrSettle = 0;
  } else {
    if (sub == kMeasure) {
      c->MppPwrAcc = c->MppPwrAcc + io.P;
      c->MppPwrCnt = inc_sat(c->MppPwrCnt);
    } else if (sub == kSettle && w->MppTmrSettle >= c->MppSettleSteps) {
      sub = kMeasure;
      c->MppPwrAcc = io.P;
      c->MppPwrCnt = 1;
    }
    return;
  }

  if (n == 0) {
    c->MppPhase = 2;
    c->MppPhSub[1] = kSettle;
    w->MppVolBase = w->MppVolBase + w->MppPertStp;
    w->MppLimSta = 0;
    if (w->MppVolBase > io.VolMax) {
      w->MppVolBase = io.VolMax - io.DifInLim;
      c->MppOkCnt = 0;
      c->MppFailCnt = 0;
      w->MppLimSta = 1;
    }
    if (w->MppVolBase < io.VolMin) {
      w->MppVolBase = io.VolMin + io.DifInLim;
      c->MppOkCnt = 0;
      c->MppFailCnt = 0;
      w->MppLimSta = 2;
    }
    w->MppVolPert = w->MppVolBase;
  } else if (n == 1) {
    c->MppPhase = 3;
    c->MppPhSub[2] = kSettle;
    w->MppVolBase = w->MppVolBase0;
  } else {
    const float m = (c->MppPwrMean[2] + c->MppPwrMean[0]) / 2.0f;
    bool accept = false;
    if (c->MppPwrMean[1] > m) {
      if (c->MppOkCnt < kMpp_StpLrgCnt) {
        accept = true;
      } else if (c->MppOkCnt < kMpp_RevCnt) {
        w->MppPertStp = signed_mag(io.StpLrg, w->MppPertStp);
        accept = true;
      }
    } else {
      c->MppFailCnt = inc_sat(c->MppFailCnt);
      if (c->MppFailCnt > kMpp_StpSmlCnt) {
        c->MppFailCnt = 0;
        w->MppPertStp = signed_mag(io.StpSml, w->MppPertStp);
      }
    }
    if (accept) {
      w->MppVolBase = w->MppVolPert;
      c->MppOkCnt = inc_sat(c->MppOkCnt);
      c->MppFailCnt = 0;
    } else {
      w->MppPertStp = -w->MppPertStp;
      c->MppOkCnt = 0;
    }
    w->MppVolBase = w->MppVolBase + io.Corr;
    c->MppPhase = 1;
    c->MppPhSub[0] = kSettle;
    w->MppVolBase0 = w->MppVolBase;
  }
}

void QTX_MppDcVolMode(QtxMppChart* c, QtxTask2Work* w, const QtxMppIo& io) {
  if (io.Cmd < 2) {
    dc_exit(c);
    c->MppDcSub = 0;
    w->MppVolBase = w->MppVolBase + io.Corr;
    c->MppState = kWait;
    c->Mode = 1;
    return;
  }
  if (w->MppDcSrchEnd == 1) {
    c->MppDcSub = 0;
    QTX_MppEnterTrack(c, w, io.StpLrg);
    return;
  }
  w->MppDcSrchEnd = io.Cmd == 4 ? 1 : 0;
  switch (c->MppDcSub) {
    case kDcFollow:
      c->Mode = 5;
      if (io.Cmd == 6) {
        dc_exit(c);
        c->MppDcSub = kDcHold;
        c->Mode = 6;
        w->MppVolSpt = w->MppVolBase;
      } else if (!dc_search_start(c, w, io)) {
        w->MppVolSpt = io.DcVolSpt;
        clamp_spt(w, io);
      }
      break;
    case kDcSearch:
      c->Mode = 7;
      if (io.Cmd == 5) {
        c->MppDcSub = kDcFollow;
        c->Mode = 5;
      } else if (io.Cmd == 6) {
        c->MppDcSub = kDcHold;
        c->Mode = 6;
        w->MppVolSpt = w->MppVolBase;
      } else {
        w->MppVolSpt = w->MppVolSpt - c->MppDcStp;
        if (clamp_spt(w, io)) w->MppDcSrchEnd = 1;
        c->MppPwrAcc = c->MppPwrAcc + io.P;
        c->MppPwrCnt = inc_sat(c->MppPwrCnt);
        if (c->MppPwrCnt >= 10) {
          if (w->MppPwrAccPrv > c->MppPwrAcc) {
            if (c->MppDcFallCnt >= 1)
              w->MppDcSrchEnd = 1;
            else
              c->MppDcFallCnt = inc_sat(c->MppDcFallCnt);
          } else {
            c->MppDcFallCnt = 0;
          }
          c->MppPwrCnt = 0;
          w->MppPwrAccPrv = c->MppPwrAcc;
          c->MppPwrAcc = 0.0f;
        }
      }
      break;
    case kDcHold:
    default:
      c->Mode = 6;
      if (io.Cmd == 5) {
        dc_exit(c);
        c->MppDcSub = kDcFollow;
        c->Mode = 5;
      } else {
        dc_search_start(c, w, io);
      }
      break;
  }
}

}  // namespace korva
