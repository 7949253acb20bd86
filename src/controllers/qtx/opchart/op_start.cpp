// The AC start: GriWait waits for the grid, StartChk charges the stacks and
// closes the main switch, Connect raises the DC link and gives the restart
// permission, Connected joins the stacks and hands over to feeding.
#include <cmath>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

enum : uint8_t { kCnctDcWait = 1, kCnctDcOk = 2, kCnctClose = 3, kCnctPreCha = 4, kCnctDly = 5 };
enum : uint8_t { kCnctPreChaChk = 1, kCnctPreChaTrip = 2, kCnctPreChaWait = 3 };
enum : uint8_t { kConnWait = 1, kConnStkSel = 2, kConnDcStart = 3 };

bool bat_err(const QtxOp& c) { return (c.in.BatErrWord & c.in.BatFltMsk) != 0; }
bool bit(uint32_t w, int b) { return (w & (1u << b)) != 0; }

// The DC level of the command against the AC peak: reached (strictly
// above) and, for CnctDcOk, lost (strictly below; under 17 and 18 only the
// release bit and the battery fault count). Every DC check of the start
// stands on AcPkMax, the stacks' line-to-line peak (891 V at 630 V): the
// level AcPkMax + DcVolMarg (991 V), under 17 and 18 AcPkMax x BatDcVolFac
// (the peak itself), under 19 AcPkMax x Cmd19DcVolFac x 0.9; CnctDly's
// pre-charge test 0.8 and CnctDcWait's retry 0.75 of the peak; Connected's
// exit the peak itself.
float dc_lvl19(const QtxOp& c) { return c.st.AcPkMax * c.in.Cmd19DcVolFac * 0.9f; }

bool dc_level_reached(const QtxOp& c) {
  const int32_t cmd = c.in.OpCmd;
  const float u = c.t2.DcVol;
  const float pk = c.st.AcPkMax;
  if (cmd == 17 || cmd == 18) return bit(c.in.StrModWord, 4) && u > pk * c.in.BatDcVolFac && !bat_err(c);
  if (cmd == 19) return u > dc_lvl19(c) && !bat_err(c);
  return u > pk + c.in.DcVolMarg;
}

bool dc_level_lost(const QtxOp& c) {
  const int32_t cmd = c.in.OpCmd;
  const float u = c.t2.DcVol;
  if (cmd == 17 || cmd == 18) return !bit(c.in.StrModWord, 4) || bat_err(c);
  if (cmd == 19) return u < dc_lvl19(c) || bat_err(c);
  return u < c.st.AcPkMax + c.in.DcVolMarg;
}

bool connect_retry_cause(uint32_t cause) { return cause == 4 || cause == 5 || cause == 6 || cause == 10; }

// The battery command waiting with its stacks off.
void bat_stacks_off(QtxOp& c) {
  c.o.StartMod = 1;
  c.o.CnvMod = 1;
  QTX_OpStkClear(c);
}

bool bat_waits(const QtxOp& c) { return c.in.OpCmd == 19 && c.t2.BatStbyMod != 2; }

}  // namespace

void QTX_OpToConnectDly(QtxOp& c) {
  op_top_set(c, kOpConnect);
  QTX_OpEnterN(c.o, 5);
  c.o.RstPermit = 0;
  c.o.DcChaEna = 0;
  c.s.CnctStt = kCnctDly;
  c.w.OpSttTm = 0;
  QTX_ConnectDlyEntry(c);
}

namespace {

void go_dc_ok(QtxOp& c) {
  QTX_RetrySel(c);
  c.s.CnctStt = kCnctDcOk;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 90;
}

void go_close(QtxOp& c) {
  c.s.CnctStt = kCnctClose;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 92;
  c.o.RstPermit = 1;
  c.w.RstWaitFlg = 1;
  c.w.RstWaitOut = 1;
}

void go_dly(QtxOp& c) {
  c.s.CnctStt = kCnctDly;
  c.w.OpSttTm = 0;
  QTX_ConnectDlyEntry(c);
}

void go_dc_wait(QtxOp& c) {
  c.s.CnctStt = kCnctDcWait;
  c.w.OpSttTm = 0;
  QTX_OpConnectRetry(c);
}

void pre_cha_trip(QtxOp& c) {
  c.s.CnctPreChaStt = kCnctPreChaTrip;
  c.o.DcChaEna = 0;
  QTX_OpPreChaFailCntUp(c);
  c.w.StkSelTmOutFlg = 1;
  c.o.OpPermit = 0;
}

void connected_exit(QtxOp& c) {
  if (c.s.ConnStt == kConnWait) c.o.OpStartFlg = 0;
  if (c.s.ConnStt == kConnStkSel) QTX_DcPreChaEgyRst(c);
  c.s.ConnStt = 0;
  c.w.DschResOvl = 0;
}

void connected_to_grifeed(QtxOp& c) {
  connected_exit(c);
  QTX_OpToGriFeed(c);
}

}  // namespace

void QTX_OpGriWait(QtxOp& c) {
  const QtxChartIn& in = c.in;
  const bool rel = c.w.PllStt == 3 && in.GriMonWord2 == 0 && in.CmdQualIs12 == 0 && in.StbySptCmd != 1 &&
                   in.StrInhCmd != 1 && in.StrInhFlg != 1;
  if (rel) {
    if (bat_waits(c)) {
      bat_stacks_off(c);
    } else {
      QTX_OpErrOutRefresh(c);
      QTX_OpToStartChk(c);
      return;
    }
  }
  QTX_OpErrOutRebuild(c);
}

void QTX_StartChk(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  uint8_t& sub = c.s.StartChkStt;
  if (w.PllStt != 3) {
    if (sub == kStkCharge) w.StkChaTmo = 0;
    sub = 0;
    op_top_set(c, kOpGriWait);
    QTX_GriWaitEntry(c);
    return;
  }
  const uint32_t tm = w.OpSttTm;
  auto to_sw_cls_wait = [&] {
    sub = kSwClsWait;
    w.OpSttTm = 0;
    o.OpSttCode = 87;
    o.StartChkOk = 1;
  };
  auto to_charge = [&] {
    sub = kStkCharge;
    w.OpSttTm = 0;
    o.OpSttCode = 85;
    o.SwCmd2 = 1;
  };
  // The stacks count as charged only on a grid inside the ride-through
  // deadband: charged through the charge switch against a dipped grid's
  // peak, they would meet the full one when breaker group D closes (D
  // closing onto 0.42 kV after a 0.5 pu dip: 0.36 MW through its charging
  // contact); they charge on once the grid is back.
  const bool charged = QTX_OpAllStkCharged(c) && (c.in.GriEvtBits & kGriEvtVolDev) == 0;
  switch (sub) {
    case kChaSwOff:
      if (w.PllStt2 == 3 && c.st.MeasInFlgD == 0) {
        sub = 0;
        QTX_OpToConnectDly(c);
      }
      break;
    case kSwClsWait:
      if (tm >= 100 && bit(c.in.SupvWordA, 3)) {
        sub = kChaSwOff;
        o.OpSttCode = 88;
        o.OpCtlTyp = c.in.OpCmd == 18 ? 3 : 2;
        o.SwCmd2 = 0;
      }
      break;
    case kChkStart:
      if (tm < 10 || c.st.MeasInFlgA != 0 || c.in.StbyStopSel == 1) break;
      if (charged || o.StartChkOk == 1)
        to_sw_cls_wait();
      else
        to_charge();
      break;
    case kStkCharge:
      if (charged) {
        w.StkChaTmo = 0;
        sub = kStkChaHold;
        w.OpSttTm = 0;
        o.OpSttCode = 86;
      } else if (tm >= 60000) {
        w.StkChaTmo = 1;
      }
      break;
    case kStkChaHold:
      if (tm >= 100)
        to_sw_cls_wait();
      else if (!charged)
        to_charge();
      break;
    default:
      sub = 0;
      break;
  }
}

void QTX_OpConnectRetry(QtxOp& c) {
  c.o.OpSttCode = 91;
  QTX_RetrySelHold(c);
}

void QTX_OpConnectExit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  switch (c.s.CnctStt) {
    case kCnctClose:
      w.RstWaitFlg = 0;
      w.RstWaitOut = 0;
      break;
    case kCnctPreCha:
      if (c.s.CnctPreChaStt == kCnctPreChaTrip) w.StkSelTmOutFlg = 0;
      if (c.s.CnctPreChaStt == kCnctPreChaWait) w.DcStartChkTmo = 0;
      c.s.CnctPreChaStt = 0;
      break;
    case kCnctDly:
      w.DcVolWaitTmo = 0;
      break;
    default:
      break;
  }
  c.s.CnctStt = 0;
}

void QTX_OpConnectDcChk(QtxOp& c) {
  const QtxChartIn& in = c.in;
  const float u = c.t2.DcVol;
  const float f = in.Cmd19DcVolFac;
  const float hi = in.StkDcVolFacHi;
  if (c.t2.DcPreChaFb != 0) {
    const float v = QTX_OpStkDcVolMin(c);
    if (u > f * v && hi * v > u && u > c.st.AcPkMax * f && c.t2.StbyChkReq != 1) {
      if (c.w.RetryReq != 0 && connect_retry_cause(in.StopCauseDef)) {
        c.s.CnctPreChaStt = 0;
        go_dc_wait(c);
        return;
      }
      if (dc_level_reached(c)) {
        c.s.CnctPreChaStt = 0;
        go_dc_ok(c);
        return;
      }
    }
  }
  const float v = QTX_OpStkDcVolMin(c);
  const uint32_t tm = c.w.OpSttTm;
  if (static_cast<double>(f) * 0.3 * static_cast<double>(v) > static_cast<double>(u) && tm >= in.StkSelTmLim) {
    pre_cha_trip(c);
    return;
  }
  if ((f * v > u || u > hi * v) && tm >= 2u * in.StkSelTmLim) pre_cha_trip(c);
}

void QTX_OpConnectSwitch(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  const int32_t cmd = in.OpCmd;
  const bool b7 = bit(in.StrModWord, 7);
  const uint32_t tm = w.OpSttTm;
  if (tm >= 100 && c.t2.DcVol > c.st.AcPkMax * 0.8f && c.t2.StbyChkReq != 1 &&
      !(cmd == 19 || ((cmd == 17 || cmd == 18) && b7))) {
    if (w.RetryReq != 0 && connect_retry_cause(in.StopCauseDef)) {
      w.DcVolWaitTmo = 0;
      go_dc_wait(c);
      return;
    }
    if (dc_level_reached(c)) {
      w.DcVolWaitTmo = 0;
      go_dc_ok(c);
      return;
    }
  }
  if (cmd == 19) {
    if (c.t2.BatStbyMod != 2) {
      bat_stacks_off(c);
    } else if (c.t2.StbyChkReq != 1) {
      w.DcVolWaitTmo = 0;
      c.s.CnctStt = kCnctPreCha;
      c.s.CnctPreChaStt = kCnctPreChaWait;
      w.OpSttTm = 0;
      o.OpSttCode = 600;
      o.RstPermit = 0;
      o.StartMod = 1;
      return;
    }
  }
  if (tm < 200) return;
  if (cmd == 4 || (cmd == 17 && b7)) {
    w.ConnAcOnlyFlg = 1;
    if (bit(in.SupvWordA, 4) || tm >= 5000) {
      w.DcVolWaitTmo = 0;
      go_close(c);
      return;
    }
  }
  if (tm >= 1000) w.DcVolWaitTmo = 1;
}

void QTX_OpConnect(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  const int32_t cmd = in.OpCmd;
  if (bat_waits(c)) {
    bat_stacks_off(c);
    if (o.OpSttCode != 89) {
      QTX_OpConnectExit(c);
      w.DschResOvl = 0;
      QTX_OpToStartChk(c);
      return;
    }
  }
  if (w.PllStt2 != 3) {
    QTX_OpConnectExit(c);
    w.DschResOvl = 0;
    op_top_set(c, kOpStartChk);
    QTX_StartChkEntry(c);
    c.s.StartChkStt = kChaSwOff;
    o.OpSttCode = 88;
    o.OpCtlTyp = cmd == 18 ? 3 : 2;
    o.SwCmd2 = 0;
    return;
  }
  QTX_OpPreChaEgyStep(c);
  const uint32_t tm = w.OpSttTm;
  const float u = c.t2.DcVol;
  const bool stby = c.t2.StbyChkReq == 1;
  switch (c.s.CnctStt) {
    case kCnctDcWait: {
      const bool low = cmd != 19 ? (c.st.AcPkMax * 0.75f > u || stby) : (dc_lvl19(c) > u || stby);
      if (low) {
        w.RetryReq = 1;
        o.RetryEna = 1;
        go_dly(c);
      } else if (!(bit(in.SupvWordB, 19) && tm < c.t3.RecoTmLim)) {
        w.RetryReq = 0;
        if (dc_level_reached(c)) go_dc_ok(c);
      }
      break;
    }
    case kCnctDcOk:
      if (dc_level_lost(c)) {
        go_dly(c);
      } else if (tm >= in.FeedAltWaitTm) {
        w.ConnAcOnlyFlg = 0;
        if (bit(in.SupvWordA, 4) || tm >= 5000) go_close(c);
      }
      break;
    case kCnctClose:
      if (tm >= in.RstRdyDly && c.st.MeasInFlgA == 1) {
        w.RstWaitFlg = 0;
        w.RstWaitOut = 0;
        c.s.CnctStt = 0;
        w.DschResOvl = 0;
        op_top_set(c, kOpConnected);
        QTX_OpEnterN(o, 6);
        o.InvVArModAct = 0;
        o.RevAmpMaxAct = in.AcCtl_RevAmpMax;
        QTX_FrtModSelEntry(c);
        c.s.ConnStt = kConnWait;
        w.OpSttTm = 0;
        o.OpSttCode = 93;
        o.ErrOutC = 0;
      }
      break;
    case kCnctPreCha:
      switch (c.s.CnctPreChaStt) {
        case kCnctPreChaChk:
          QTX_OpConnectDcChk(c);
          break;
        case kCnctPreChaTrip:
          break;
        case kCnctPreChaWait:
          if (c.t2.DcPreChaFb != 0 || (tm >= 40 && c.st.MeasInFlgA == 0 && w.DcPreChaWaitCnt == 0)) {
            w.DcStartChkTmo = 0;
            c.s.CnctPreChaStt = kCnctPreChaChk;
            w.OpSttTm = 0;
            o.OpSttCode = 601;
            c.st.DcPreChaEgy = 0.0f;
            o.DcChaEna = 1;
          } else if (tm >= 500) {
            w.DcStartChkTmo = 1;
          }
          break;
        default:
          c.s.CnctPreChaStt = 0;
          break;
      }
      break;
    case kCnctDly:
      QTX_OpConnectSwitch(c);
      break;
    default:
      c.s.CnctStt = 0;
      break;
  }
}

void QTX_ConnectedExit(QtxOp& c) { connected_exit(c); }

// Into a stack selection (code 95): start mode 2, the setpoint at the
// lowest configured stack, the stacks off, the stacks' own start mode.
void QTX_OpStkSelStart(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.StartMod = 2;
  o.OpSttCode = 95;
  o.DcVolSpt = QTX_OpStkDcVolMin(c);
  o.StkActMsk = 0;
  o.CnvMod = 1;
  o.OpModSel = 4;
  c.w.DcVolSptSetFlg = 0;
  c.w.StkStartMod = c.in.StkStartModCfg;
}

// One period of the stack selection while a stack is in start-sequence
// code 3: the setpoint pulled down to the lowest configured stack once
// (or when it lies more than 100 V above it), the stacks the setpoint has
// passed switched on with the configured ones close to them, the lead
// moved on from a stack in code 10, then the setpoint's rise toward the DC
// link.
void QTX_OpStkSelStep(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  if (!QTX_OpAnySeq(c, 3)) return;
  const float v = QTX_OpStkDcVolMin(c);
  if ((v < o.DcVolSpt && w.DcVolSptSetFlg == 0) || v + 100.0f < o.DcVolSpt) {
    o.DcVolSpt = v;
    w.DcVolSptSetFlg = 1;
  }
  const uint16_t cfg = in.StkCfgMsk;
  const uint16_t* seq = in.StkSeqStt;
  const float* u = c.x.StkDcVol;
  // The lead moves on from a stack in code 10 to the first of the other
  // two (in this order) that is configured and not in code 10.
  static constexpr int kNext[3][2] = {{2, 1}, {2, 0}, {1, 0}};
  for (int b = 2; b >= 0; --b) {
    if (seq[b] == 3 && o.DcVolSpt > u[b]) {
      uint16_t m = static_cast<uint16_t>(o.StkActMsk | (1u << b));
      o.CnvMod = 5;
      // Only configured stacks join: an absent stack reads 0 V.
      for (int k = 0; k < 3; ++k)
        if (k != b && bit(cfg, k) && std::fabs(u[b] - u[k]) < in.StkVolDifLim) m = static_cast<uint16_t>(m | (1u << k));
      o.StkActMsk = m;
    } else if (seq[b] == 10) {
      o.StkActMsk = static_cast<uint16_t>((o.StkActMsk & ~7u) | (cfg & 7u));
      QTX_OpStkShare(c);
      for (const int n : kNext[b]) {
        if (bit(cfg, n) && seq[n] != 10) {
          o.StkLead = static_cast<uint16_t>(n + 1);
          break;
        }
      }
    }
  }
  o.DcVolSpt = o.DcVolSpt + in.DcVolSptStep;
  if (o.DcVolSpt > c.t2.DcVol) o.DcVolSpt = c.t2.DcVol;
}

// The bridge that holds an isolated link (a stack it runs on with its DC
// breaker open) must stop when a grid event comes: the ride-through
// request, or the task step's grid events (the fast task's guard has
// blocked the pulses, or the grid's voltage is outside the ride-through
// deadband). A dip, a swell, a phase or frequency step drives hundreds of
// amperes through the bridge that the current control does not hold for
// some milliseconds, and on the isolated link that is megawatts drawn from
// or pumped into it through the open breaker within a few periods. (A
// link that has fallen more than 100 V below the set-point is the step's
// own case: it lowers the set-point to the link.)
bool isolated_link_lost(const QtxOp& c) {
  if (c.o.CnvMod != 5 || (c.o.StkActMsk & 7u) == 0) return false;
  return c.in.FeedHoldReq != 0 || c.in.GriEvtBits != 0;
}

void QTX_ConnectedStkSel(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  if (QTX_OpAnySeq(c, 2)) {
    connected_to_grifeed(c);
    return;
  }
  // A bridge that has lost its isolated link stops at once: back to
  // Connect's delay (the stacks off, no pulses), as for a DC voltage below
  // the AC peak, so that the link keeps what it holds and the start runs
  // again once the grid and the link stand.
  if (isolated_link_lost(c)) {
    connected_exit(c);
    QTX_OpToConnectDly(c);
    return;
  }
  QTX_OpStkSelStep(c);
  // The selection's time-out, under command 19 only: under the other
  // commands the bridge raises a link below its source's band along the
  // set-point's ramp, and the chart waits as long as that takes (a link
  // above the band waits without a fault, the report names it).
  if (w.OpSttTm >= in.StkSelTmLim && in.OpCmd == 19) {
    o.DcChaEna = 0;
    w.StkSelTmOutFlg = 1;
    o.OpPermit = 0;
  }
}

void QTX_Connected(QtxOp& c) {
  QtxOpOut& o = c.o;
  QtxOpChartWork& w = c.w;
  const QtxChartIn& in = c.in;
  const int32_t cmd = in.OpCmd;
  if (bat_waits(c)) {
    bat_stacks_off(c);
    connected_exit(c);
    QTX_OpToStartChk(c);
    return;
  }
  const float u = c.t2.DcVol;
  // "AC amplitude above the DC voltage": the line-to-line peak above the
  // link, where the bridge no longer forms the grid's voltage.
  const bool low = cmd != 19 ? c.st.AcPkMax > u : dc_lvl19(c) > u;
  if (low && w.ConnAcOnlyFlg == 0) {
    connected_exit(c);
    QTX_OpToConnectDly(c);
    return;
  }
  QTX_OpPreChaEgyStep(c);
  switch (c.s.ConnStt) {
    case kConnWait:
      if (w.OpSttTm >= 40 && QTX_OpAnySeq(c, 2)) {
        connected_to_grifeed(c);
      } else if (w.OpSttTm >= 40 && (QTX_OpAnySeq(c, 1) || QTX_OpAnySeq(c, 3))) {
        o.OpStartFlg = 0;
        c.s.ConnStt = kConnDcStart;
        o.OpSttCode = 94;
        o.FeedSubMod = 1;
      }
      break;
    case kConnStkSel:
      QTX_ConnectedStkSel(c);
      break;
    case kConnDcStart:
      if (w.ConnAcOnlyFlg == 0) {
        c.s.ConnStt = kConnStkSel;
        w.OpSttTm = 0;
        QTX_OpStkSelStart(c);
      } else {
        o.DcChaEna = 0;
        connected_exit(c);
        op_top_set(c, kOpFeedAlt);
        QTX_FeedAltEntry(c);
        QTX_FeedAltSubEntry(c);
      }
      break;
    default:
      c.s.ConnStt = 0;
      break;
  }
}

}  // namespace korva
