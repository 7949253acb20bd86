// The DC-source mode (operating command 5, SpecialMod sub-state 6): the
// stack start sequence brings the stacks up, the mode waits for the first
// phase-locked loop, charges the stacks with SwCmd2 on, closes the main
// switch, waits for the second loop and the restart permission, ramps the
// DC-voltage setpoint up from the lowest stack and then feeds with the
// commanded DC voltage; the standby setpoint pauses it, a lost loop sends
// it back to the loop wait.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

bool dcsrc_locked(const QtxOp& c) { return c.w.PllStt == 3 && c.w.PllStt2 == 3; }

// Bits 0-2 of StkActMsk from the configured stacks, the others kept.
void dcsrc_stk_cfg(QtxOp& c) {
  const uint16_t keep = c.o.StkActMsk & static_cast<uint16_t>(~7u);
  c.o.StkActMsk = static_cast<uint16_t>(keep | (c.in.StkCfgMsk & 7u));
  QTX_OpStkShare(c);
}

void dcsrc_mod6(QtxOp& c) {
  c.o.Mod6Out2 = c.in.Mod6Spt2;
  c.o.Mod6Out3 = c.in.Mod6Spt3;
  c.o.Mod6Out4 = c.in.Mod6Spt4;
}

void dcsrc_to_pll_wait(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.DcSrcStt = kDcSrcPllWait;
  c.w.OpSttTm = 0;
  o.OpSttCode = 29;
  o.OpCtlTyp = 2;
  o.StartChkOk = 0;
  o.RstPermit = 1;
  QTX_OpStkClear(c);
  o.CnvMod = 1;
}

void dcsrc_run_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.DcSrcStt = kDcSrcRun;
  o.OpSttCode = 38;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.DcVolSpt = c.in.DcVolSptCmd;
  o.CnvMod = 5;
  o.OpModSel = 3;
  o.OpModAux = 3;
  dcsrc_mod6(c);
}

void dcsrc_ramp_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  c.s.DcSrcStt = kDcSrcRamp;
  o.OpSttCode = 37;
  o.DcVolSpt = QTX_OpStkDcVolMin(c);
  dcsrc_stk_cfg(c);
  QTX_OpStkLeadSel(c);
  o.CnvMod = 5;
  o.OpModSel = 4;
}

// Into the pre-charge's stack wait: the stack start sequence runs.
void dcsrc_to_stk_wait(QtxOp& c) {
  c.s.DcSrcStt = kDcSrcPreCha;
  c.s.DcSrcPreChaStt = kDcPreChaStkWait;
  QTX_OpStkStartEnter(c, 28);
}

void dcsrc_precha(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  switch (c.s.DcSrcPreChaStt) {
    case kDcPreChaFbWait:
      if (w.OpSttTm >= 100 && !(c.in.StkSeqStt[0] == 0 && c.in.StkSeqStt[1] == 0 && c.in.StkSeqStt[2] == 0))
        dcsrc_to_stk_wait(c);
      break;
    case kDcPreChaStkWait:
      if (QTX_OpAnySeq(c, 2) || (w.OpSttTm >= 3000 && c.t2.DcVol > c.st.AcPkMax + c.in.DcVolMarg)) {
        w.StkStartMod = 0;
        w.StkSeqTmo = 0;
        c.s.DcSrcPreChaStt = 0;
        dcsrc_to_pll_wait(c);
        break;
      }
      QTX_OpStkStartWait(c, 100.0f);
      break;
    default:
      c.s.DcSrcPreChaStt = 0;
      break;
  }
}

void dcsrc_to_sw_wait(QtxOp& c) {
  c.s.DcSrcStartStt = kStrtSwWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 33;
  c.o.StartChkOk = 1;
}

void dcsrc_to_cha_wait(QtxOp& c) {
  c.s.DcSrcStartStt = kStrtChaWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 31;
  c.o.SwCmd2 = 1;
}

void dcsrc_to_strt_pll_wait(QtxOp& c) {
  c.s.DcSrcStartStt = kStrtPllWait;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 34;
  c.o.SwCmd2 = 0;
}

void dcsrc_start(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  const uint32_t tm = w.OpSttTm;
  switch (c.s.DcSrcStartStt) {
    case kStrtDcChk:
      if (tm >= 10 && c.st.MeasInFlgA == 0) {
        if (QTX_OpAllStkCharged(c))
          dcsrc_to_sw_wait(c);
        else
          dcsrc_to_cha_wait(c);
      }
      break;
    case kStrtChaWait:
      if (QTX_OpAllStkCharged(c)) {
        w.StkChaTmo = 0;
        c.s.DcSrcStartStt = kStrtChaHold;
        w.OpSttTm = 0;
        o.OpSttCode = 32;
      } else if (tm >= 60000) {
        w.StkChaTmo = 1;
      }
      break;
    case kStrtChaHold:
      if (tm >= 100)
        dcsrc_to_sw_wait(c);
      else if (!QTX_OpAllStkCharged(c))
        dcsrc_to_cha_wait(c);
      break;
    case kStrtSwWait:
      if (tm >= 100 && (c.in.SupvWordA & (1u << 3)) != 0) dcsrc_to_strt_pll_wait(c);
      break;
    case kStrtPllWait:
      if (tm >= 100 && w.PllStt2 == 3 && c.st.MeasInFlgD == 0) {
        c.s.DcSrcStartStt = kStrtPllHold;
        w.OpSttTm = 0;
        o.OpSttCode = 35;
      }
      break;
    case kStrtPllHold:
      if (tm >= 100) {
        // The timer runs on into the permission wait.
        c.s.DcSrcStartStt = kStrtPermitWait;
        o.OpSttCode = 36;
        o.RstPermit = 1;
      } else if (w.PllStt2 != 3) {
        dcsrc_to_strt_pll_wait(c);
      }
      break;
    case kStrtPermitWait:
      if (c.st.MeasInFlgA == 1) {
        c.s.DcSrcStartStt = 0;
        dcsrc_ramp_entry(c);
      }
      break;
    default:
      c.s.DcSrcStartStt = 0;
      break;
  }
}

// The lead stack while the stacks are still starting: from the first stack
// not yet released (code 10) that is fitted and, when every fitted stack
// counts, configured, the first configured stack going round from it.
uint16_t dcsrc_lead_cyclic(const QtxOp& c) {
  const uint16_t cfg = c.in.StkCfgMsk;
  const uint16_t hw = c.in.StkHwMsk;
  int pref = 0;
  for (int k = 0; k < 3; ++k) {
    const uint16_t bit = static_cast<uint16_t>(1u << k);
    if (c.in.StkSeqStt[k] != 10 && (hw & bit) != 0 && (c.o.StkCntAct != 1 || (cfg & bit) != 0)) {
      pref = k;
      break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const int k = (pref + i) % 3;
    if ((cfg & (1u << k)) != 0) return static_cast<uint16_t>(k + 1);
  }
  return 1;
}

void dcsrc_ramp(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (!dcsrc_locked(c)) {
    dcsrc_to_pll_wait(c);
    return;
  }
  const float vmin = QTX_OpStkDcVolMin(c);
  const bool released = QTX_OpAnySeq(c, 2);
  if (vmin > c.in.DcVolSptCmd - 10.0f && released) {
    dcsrc_run_entry(c);
    return;
  }
  o.DcVolSpt = o.DcVolSpt + c.in.DcVolSptStep;
  if (!released) {
    dcsrc_stk_cfg(c);
    if (o.DcVolSpt > c.t2.DcVol) o.DcVolSpt = c.t2.DcVol;
    o.StkLead = dcsrc_lead_cyclic(c);
  } else {
    // StkLead stays the stack with the lowest voltage.
    QTX_OpStkUpdFull(c);
    if (o.DcVolSpt > c.in.DcVolSptCmd) o.DcVolSpt = c.in.DcVolSptCmd;
  }
}

}  // namespace

void QTX_OpDcSrcMod(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  switch (c.s.DcSrcStt) {
    case kDcSrcStart:
      dcsrc_start(c);
      break;
    case kDcSrcPreCha:
      dcsrc_precha(c);
      break;
    case kDcSrcRun:
      if (!dcsrc_locked(c)) {
        o.OpModAux = 0;
        dcsrc_to_pll_wait(c);
      } else if (c.in.StbySptCmd == 1) {
        o.OpModAux = 0;
        c.s.DcSrcStt = kDcSrcPause;
        o.OpSttCode = 39;
        QTX_OpStkClear(c);
        o.CnvMod = 1;
      } else {
        o.DcVolSpt = c.in.DcVolSptCmd;
        dcsrc_mod6(c);
      }
      break;
    case kDcSrcPause:
      if (!dcsrc_locked(c))
        dcsrc_to_pll_wait(c);
      else if (c.in.StbySptCmd == 0)
        dcsrc_run_entry(c);
      break;
    case kDcSrcRamp:
      dcsrc_ramp(c);
      break;
    case kDcSrcPllWait:
      if (w.PllStt == 3) {
        c.s.DcSrcStt = kDcSrcStart;
        o.PrtLatchRls = 1;
        ++w.ErrOutTglCnt;
        c.s.DcSrcStartStt = kStrtDcChk;
        w.OpSttTm = 0;
        o.OpSttCode = 30;
        o.RstPermit = 0;
      } else if (w.OpSttTm >= 100 && c.st.AcPkMax + 20.0f > c.t2.DcVol && !QTX_OpAnySeq(c, 2)) {
        dcsrc_to_stk_wait(c);
      }
      break;
    default:
      c.s.DcSrcStt = 0;
      break;
  }
}

void QTX_OpDcSrcModExit(QtxOp& c) {
  QtxOpChartSub& s = c.s;
  switch (s.DcSrcStt) {
    case kDcSrcStart:
      if (s.DcSrcStartStt == kStrtChaWait) c.w.StkChaTmo = 0;
      s.DcSrcStartStt = 0;
      break;
    case kDcSrcPreCha:
      if (s.DcSrcPreChaStt == kDcPreChaStkWait) {
        c.w.StkStartMod = 0;
        c.w.StkSeqTmo = 0;
      }
      s.DcSrcPreChaStt = 0;
      break;
    case kDcSrcRun:
      c.o.OpModAux = 0;
      break;
    default:
      break;
  }
  s.DcSrcStt = 0;
}

}  // namespace korva
