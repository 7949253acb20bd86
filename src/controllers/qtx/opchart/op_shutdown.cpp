// Shutdown: waits for the stacks to stop, then either sweeps the stacks at
// a low voltage until the DC voltages have fallen, or runs the DC
// discharge sequence; integrates the pre-charge resistor energy while a
// discharge is requested.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

// The highest configured stack DC voltage; StkLead becomes its stack.
float stk_umax(QtxOp& c) {
  const uint16_t m = c.in.StkCfgMsk;
  const float* v = c.x.StkDcVol;
  if (m == 0 || m > 7) {
    QTX_OpStkLeadSel(c);
    return 0.0f;
  }
  float u = 0.0f;
  if (m & 1u) {
    u = v[0];
    c.o.StkLead = 1;
  } else {
    c.o.StkLead = (m & 2u) ? 2 : (m & 4u) ? 3 : 1;
  }
  for (int k = 1; k < 3; ++k) {
    if ((m & (1u << k)) && v[k] > u) {
      u = v[k];
      c.o.StkLead = static_cast<uint16_t>(k + 1);
    }
  }
  return u;
}

void stacks_on(QtxOp& c) {
  c.o.StkActMsk = static_cast<uint16_t>((c.o.StkActMsk & ~7u) | (c.in.StkCfgMsk & 7u));
  QTX_OpStkShare(c);
  c.o.OpCtlTyp = 1;
  c.o.CnvMod = 2;
}

void stacks_off(QtxOp& c) {
  QTX_OpStkClear(c);
  c.o.OpHzSpt = c.in.HzSptIn;
  c.o.OpVolSpt = c.in.VolAmpNom;
}

// The two time-out end states: stacks off, request and pre-charge off.
void tmo_entry(QtxOp& c, uint16_t& flag) {
  stacks_off(c);
  c.w.DcDschReq = 0;
  c.o.DcChaEna = 0;
  QTX_OpPreChaFailCntUp(c);
  flag = 1;
  c.o.OpPermit = 0;
}

void sub_exit(QtxOp& c, uint32_t sub) {
  switch (sub) {
    case kShutWaitStk:
      c.o.RstPermit = 1;
      break;
    case kShutStkOff:
      c.o.StartMod = 0;
      break;
    case kDschDone:
      stacks_off(c);
      c.o.OpCtlTyp = 0;
      c.o.CnvMod = 1;
      break;
    case kDschWaitTmo:
      c.w.DschWaitTmoFlg = 0;
      break;
    case kDschTmo:
      c.w.DschTmoFlg = 0;
      break;
    default:
      break;
  }
}

void sub_entry(QtxOp& c, uint32_t sub) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  static constexpr int32_t kCode[18] = {0,   10,  11,  12,  14,  612, 612, 605, 611,
                                        606, 0,   0,   608, 609, 613, 13,  607, 610};
  if (kCode[sub] != 0) o.OpSttCode = kCode[sub];
  switch (sub) {
    case kShutWaitStk:
    case kDcVolFall:
    case kDcVolFallAll:
      w.OpSttTm = 0;
      break;
    case kDschDone:
      w.OpSttTm = 0;
      o.OpHzSpt = 25.0f;
      o.OpVolSpt = 10.0f;
      break;
    case kDschStk:
      w.OpSttTm = 0;
      stacks_on(c);
      o.OpHzSpt = static_cast<float>(c.in.DcDsch_Hz);
      o.OpVolSpt = 400.0f;
      break;
    case kDschWaitTmo:
      tmo_entry(c, w.DschWaitTmoFlg);
      break;
    case kDschTmo:
      tmo_entry(c, w.DschTmoFlg);
      break;
    case kAcSweep:
      w.OpSttTm = 0;
      w.DschSweepUp = 0;
      stacks_on(c);
      o.OpHzSpt = 25.0f;
      o.OpVolSpt = 100.0f;
      break;
    case kShutDone:
      QTX_OpSetN(o, 30);
      break;
    default:
      break;
  }
}

void go(QtxOp& c, uint32_t from, uint32_t to) {
  sub_exit(c, from);
  op_fld_set(c, kOpFldShut, to);
  sub_entry(c, to);
}

void to_stop(QtxOp& c) {
  c.w.DcDschReq = 0;
  op_fld_set(c, kOpFldShut, 0);
  c.w.DschResOvl = 0;
  op_top_set(c, kOpStop);
  QTX_OpEnterStop(c);
}

// Both DC voltages (the link's and the stacks' highest) below the limit
// less 5 V; the stack maximum is formed only when the link's test holds.
bool dc_low(QtxOp& c) {
  const float lim = c.in.DcDsch_DcVolLim - 5.0f;
  return lim > std::fabs(c.t2.DcVol) && lim > stk_umax(c);
}

}  // namespace

void QTX_OpShutdown(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  if (in.DcDsch_Dis_Trg == 1 || in.OpSubCmd == 12) {
    w.DcDschReq = 0;
    QTX_OpShutExit(c);
    w.DschResOvl = 0;
    op_top_set(c, kOpStop);
    QTX_OpEnterStop(c);
    return;
  }
  QTX_OpPreChaEgyStep(c);
  const uint32_t sub = op_fld(c, kOpFldShut);
  const uint32_t tm = w.OpSttTm;
  const float lim = in.DcDsch_DcVolLim;
  switch (sub) {
    case kShutWaitFb:
      if (c.st.MeasInFlgD == 0) go(c, sub, kShutWaitStk);
      break;
    case kShutWaitStk:
      if (tm >= 1500 && (in.SupvWordA & 4u) != 0) go(c, sub, kShutStkOff);
      break;
    case kShutStkOff:
      if (in.StkSeqStt[0] <= 1 && in.StkSeqStt[1] <= 1 && in.StkSeqStt[2] <= 1 && (c.t2.SptModBits & 3u) == 0)
        go(c, sub, w.DcDschReq != 1 ? kAcSweep : kPreChaWait);
      break;
    case kPreChaWait:
      if (w.DcPreChaWaitCnt == 0) {
        o.DcChaEna = 1;
        c.st.DcPreChaEgy = 0.0f;
        go(c, sub, kPreChaOn);
      }
      break;
    case kPreChaOn:
      if (c.t2.DcPreChaFb != 0) go(c, sub, kPreChaChk);
      break;
    case kPreChaChk:
      go(c, sub, dc_low(c) ? kDschDone : kDschStk);
      break;
    case kDschStk:
      if (dc_low(c))
        go(c, sub, kDschDone);
      else if (tm >= static_cast<uint32_t>(in.DcDsch_LimTm) * 1000u)
        go(c, sub, kDschTmo);
      break;
    case kAcSweep: {
      const float u = stk_umax(c);
      if (u < 50.0f) {
        go(c, sub, kDschDone);
      } else if (tm >= 25000) {
        stacks_off(c);
        to_stop(c);
      } else {
        if (o.OpHzSpt > 30.0f) w.DschSweepUp = 0;
        if (o.OpHzSpt < 20.0f) w.DschSweepUp = 1;
        o.OpHzSpt = w.DschSweepUp == 1 ? o.OpHzSpt + 0.01f : o.OpHzSpt - 0.01f;
      }
      break;
    }
    case kDschDone: {
      const float u = stk_umax(c);
      const bool high = std::fabs(c.t2.DcVol) > lim + 5.0f || u > lim + 5.0f;
      if (u > 50.0f && w.DcDschReq == 0) {
        go(c, sub, kAcSweep);
      } else if (high && w.DcDschReq == 1) {
        go(c, sub, kDschStk);
      } else if (tm >= 1000 && w.DcDschReq == 0) {
        sub_exit(c, sub);
        to_stop(c);
      } else if (tm >= 1000) {
        w.DcDschCmd1 = 1;
        w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
        o.RetryCnt = 0;
        o.RetryMod = 0;
        go(c, sub, kDschCmd1Wait);
      }
      break;
    }
    case kDschCmd1Wait:
      if (c.t2.DcDschFb1 != 0) {
        o.DcChaEna = 0;
        go(c, sub, kPreChaOffWait);
      }
      break;
    case kPreChaOffWait:
      if (c.t2.DcPreChaFb == 0) go(c, sub, kDcVolFall);
      break;
    case kDcVolFall:
      if (lim > std::fabs(c.t2.DcVol)) {
        w.DcDschCmd2 = 1;
        go(c, sub, kDschCmd2Wait);
      } else if (tm >= 5000) {
        go(c, sub, kDschWaitTmo);
      }
      break;
    case kDschCmd2Wait:
      if (c.t2.DcDschFb2 != 0) go(c, sub, kDcVolFallAll);
      break;
    case kDcVolFallAll:
      if (lim > std::fabs(c.t2.DcVol) && lim > std::fabs(c.t2.DcVolPos) && lim > std::fabs(c.t2.DcVolNeg))
        go(c, sub, kShutDone);
      else if (tm >= 5000)
        go(c, sub, kDschWaitTmo);
      break;
    case kDschWaitTmo:
    case kDschTmo:
    case kShutDone:
      break;
    default:
      op_fld_set(c, kOpFldShut, 0);
      break;
  }
}

void QTX_OpShutExit(QtxOp& c) {
  sub_exit(c, op_fld(c, kOpFldShut));
  op_fld_set(c, kOpFldShut, 0);
}

}  // namespace korva
