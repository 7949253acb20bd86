// The RLC mode of operating command 16: the restart permission withdrawn,
// the stacks charged through the charge switch, the main switch closed and
// the charge switch opened again, the DC link checked against the AC peak
// and the permission given back; then the stacks join one by one while a
// DC-voltage setpoint rises from the lowest stack voltage towards the DC
// link, and the mode runs on the setpoint input once a stack is in start
// state 2. The standby-setpoint command pauses the run; loss of a
// phase-locked loop switches the stacks off and starts the checks again.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

bool rlc_plls_locked(const QtxOp& c) { return c.w.PllStt == 3 && c.w.PllStt2 == 3; }

void rlc_to_stk_off(QtxOp& c) {
  c.m.B.RlcStt = kRlcStkOff;
  QTX_OpSpecStkOffEntry(c);
}

void rlc_to_run(QtxOp& c) {
  c.m.B.RlcStt = kRlcRun;
  QTX_OpRlcRunEntry(c);
}

void rlc_chk_to(QtxOp& c, uint8_t nxt, int32_t code) {
  c.m.B.RlcChkStt = nxt;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = code;
}
void rlc_to_sw_on(QtxOp& c) {
  rlc_chk_to(c, kChkSwOn, 150);
  c.o.StartChkOk = 1;
}
void rlc_to_stk_cha(QtxOp& c) {
  rlc_chk_to(c, kChkStkCha, 148);
  c.o.SwCmd2 = 1;
}

}  // namespace

void QTX_OpRlcMod(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  const bool locked = rlc_plls_locked(c);
  switch (c.m.B.RlcStt) {
    case kRlcStkOff:
      if (c.w.PllStt == 3) {
        c.m.B.RlcStt = kRlcChk;
        rlc_chk_to(c, kChkFbOff, 147);
        o.RstPermit = 0;
      }
      break;
    case kRlcChk:
      QTX_OpRlcChk(c);
      break;
    case kRlcStkSel:
      QTX_OpRlcStkSel(c);
      break;
    case kRlcRun:
      if (!locked) {
        o.OpModAux = 0;
        rlc_to_stk_off(c);
      } else if (c.in.StbySptCmd == 1) {
        o.OpModAux = 0;
        c.m.B.RlcStt = kRlcPause;
        o.OpSttCode = 155;
        QTX_OpStkClear(c);
        o.CnvMod = 1;
      } else {
        o.DcVolSpt = c.in.DcVolSptCmd;
      }
      break;
    case kRlcPause:
      if (!locked)
        rlc_to_stk_off(c);
      else if (c.in.StbySptCmd == 0)
        rlc_to_run(c);
      break;
    default:
      c.m.B.RlcStt = 0;
      break;
  }
}

void QTX_OpRlcChk(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  const uint32_t tm = w.OpSttTm;
  switch (c.m.B.RlcChkStt) {
    case kChkFbOff:
      if (tm >= 10 && c.st.MeasInFlgA == 0) {
        if (QTX_OpAllStkCharged(c))
          rlc_to_sw_on(c);
        else
          rlc_to_stk_cha(c);
      }
      break;
    case kChkStkCha:
      if (QTX_OpAllStkCharged(c)) {
        w.StkChaTmo = 0;
        rlc_chk_to(c, kChkStkChaHold, 149);
      } else if (tm >= 60000) {
        w.StkChaTmo = 1;
      }
      break;
    case kChkStkChaHold:
      if (tm >= 100)
        rlc_to_sw_on(c);
      else if (!QTX_OpAllStkCharged(c))
        rlc_to_stk_cha(c);
      break;
    case kChkSwOn:
      if (tm >= 100 && (c.in.SupvWordA & (1u << 3)) != 0) {
        rlc_chk_to(c, kChkSwOff, 151);
        o.SwCmd2 = 0;
      }
      break;
    case kChkSwOff:
      if (tm >= 100 && w.PllStt2 == 3 && c.st.MeasInFlgD == 0) rlc_chk_to(c, kChkDcPk, 152);
      break;
    case kChkDcPk:
      if (tm >= 100 && c.t2.DcVol > c.st.AcPkMax + c.in.DcVolMarg) {
        w.StkSeqTmo = 0;
        c.m.B.RlcChkStt = kChkRlsWait;
        o.OpSttCode = 153;
        o.RstPermit = 1;
      } else if (w.PllStt2 != 3) {
        w.StkSeqTmo = 0;
        rlc_chk_to(c, kChkSwOff, 151);
        o.SwCmd2 = 0;
      } else if (tm >= 1000) {
        w.StkSeqTmo = 1;
      }
      break;
    case kChkRlsWait:
      if (c.st.MeasInFlgA == 1) {
        c.m.B.RlcChkStt = 0;
        c.m.B.RlcStt = kRlcStkSel;
        QTX_OpStkSelStart(c);
      }
      break;
    default:
      c.m.B.RlcChkStt = 0;
      break;
  }
}

void QTX_OpRlcStkSel(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  if (!rlc_plls_locked(c)) {
    w.StkStartMod = 0;
    rlc_to_stk_off(c);
    return;
  }
  if (QTX_OpAnySeq(c, 2)) {
    w.StkStartMod = 0;
    rlc_to_run(c);
    return;
  }
  QTX_OpStkSelStep(c);
}

void QTX_OpRlcRunEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 154;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  o.DcVolSpt = c.in.DcVolSptCmd;
  o.CnvMod = 5;
  o.OpModSel = 0;
  o.OpModAux = 2;
}

void QTX_OpRlcModExit(QtxOp& c) {
  QtxOpModeB& B = c.m.B;
  switch (B.RlcStt) {
    case kRlcChk:
      if (B.RlcChkStt == kChkDcPk) c.w.StkSeqTmo = 0;
      if (B.RlcChkStt == kChkStkCha) c.w.StkChaTmo = 0;
      B.RlcChkStt = 0;
      break;
    case kRlcRun:
      c.o.OpModAux = 0;
      break;
    case kRlcStkSel:
      c.w.StkStartMod = 0;
      break;
    default:
      break;
  }
  B.RlcStt = 0;
}

}  // namespace korva
