// SpecialMod: the commissioning and test modes the operating command
// selects instead of a normal start. The state function holds the chart
// here while the command stays a special one, returns to Stop otherwise and
// runs the active mode; the command-13 mode's small sub-chart runs here too.
// The V-loop, ride-through test, test and RLC modes' own sub-charts are not
// run by this model yet: their sub-states hold until the chart leaves
// SpecialMod.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

namespace {

bool special_cmd(int32_t cmd) {
  switch (cmd) {
    case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 16:
      return true;
    default:
      return false;
  }
}

bool grid_good(const QtxOp& c) {
  return c.in.GriPrtWord == 0 && c.in.IslDetWord == 0 && c.in.GriMonWord2 == 0 && c.w.PllStt == 3;
}

void spc19_err(QtxOp& c) {
  c.w.Spc19Stt = kSpc19ErrWait;
  QTX_OpSpc19ErrEntry(c);
}

void spc19(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  QtxOpOut& o = c.o;
  switch (w.Spc19Stt) {
    case kSpc19FbWait:
      if (w.OpSttTm >= 10 && c.st.MeasInFlgA == 1) {
        w.Spc19Stt = kSpc19StkWait;
        QTX_OpStkStartEnter(c, 77);
      }
      break;
    case kSpc19StkWait:
      if (QTX_OpStkStartDone(c)) {
        w.Spc19Stt = kSpc19FbOffWait;
        w.OpSttTm = 0;
        o.OpSttCode = 78;
      }
      break;
    case kSpc19FbOffWait:
      if (w.OpSttTm >= 10 && (c.in.SupvWordA & (1u << 2)) != 0) spc19_err(c);
      break;
    case kSpc19Run:
      if (!grid_good(c)) {
        spc19_err(c);
      } else if (c.in.StbySptCmd == 1) {
        w.Spc19Stt = kSpc19Pause;
        QTX_OpSpc19PauseEntry(c);
      }
      break;
    case kSpc19Pause:
      if (!grid_good(c)) {
        spc19_err(c);
      } else if (c.in.StbySptCmd == 0) {
        w.Spc19Stt = kSpc19Run;
        QTX_OpSpc19RunEntry(c);
      }
      break;
    case kSpc19ErrWait:
      QTX_OpSpc19ErrWait(c);
      break;
    default:
      w.Spc19Stt = 0;
      break;
  }
}

}  // namespace

void QTX_OpSpc19RunEntry(QtxOp& c) {
  c.o.OpSttCode = 80;
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  c.o.OpCtlTyp = 3;
  c.o.CnvMod = 4;
}

void QTX_OpSpc19PauseEntry(QtxOp& c) {
  c.o.OpSttCode = 81;
  QTX_OpStkClear(c);
  c.o.CnvMod = 1;
}

void QTX_OpSpc19ErrEntry(QtxOp& c) {
  c.o.OpSttCode = 79;
  QTX_OpStkClear(c);
  c.o.CnvMod = 1;
  c.o.PrtLatchRls = 0;
  QTX_OpErrOutLatch(c);
}

void QTX_OpSpc19ErrWait(QtxOp& c) {
  if (c.w.PllStt == 3 && c.in.GriMonWord2 == 0) {
    QTX_OpErrOutRefresh(c);
    if (c.in.StbySptCmd == 1) {
      c.w.Spc19Stt = kSpc19Pause;
      QTX_OpSpc19PauseEntry(c);
    } else {
      c.w.Spc19Stt = kSpc19Run;
      QTX_OpSpc19RunEntry(c);
    }
    return;
  }
  QTX_OpErrOutLatch(c);
}

void QTX_OpSpc19Exit(QtxOp& c) {
  QtxOpChartWork& w = c.w;
  if (w.Spc19Stt == kSpc19StkWait) {
    w.StkStartMod = 0;
    w.StkSeqTmo = 0;
  } else if (w.Spc19Stt == kSpc19ErrWait) {
    QTX_OpErrOutRefresh(c);
  }
  w.Spc19Stt = 0;
}

void QTX_OpSpc19ExitErrOut(QtxOp& c) {
  c.o.OpStartFlg = 0;
  // The refresh without its release of the protection latch.
  const uint16_t rls = c.o.PrtLatchRls;
  QTX_OpErrOutRefresh(c);
  c.o.PrtLatchRls = rls;
}

void QTX_OpSpecialModExit(QtxOp& c) {
  QtxOpOut& o = c.o;
  switch (op_fld(c, kOpFldSpc)) {
    case 1:
      QTX_OpCtlModExit(c);
      o.OpStartFlg = 0;
      break;
    case 2:
      QTX_OpCwgModExit(c);
      o.OpStartFlg = 0;
      break;
    case 10:
      o.OpStartFlg = 0;
      break;
    case 3:
      QTX_OpCwgMppModExit(c);
      o.OpStartFlg = 0;
      o.GriFormMod = 0;
      break;
    case 4:
      QTX_OpSpc19Exit(c);
      QTX_OpSpc19ExitErrOut(c);
      break;
    case 5:
      if (c.s.Spc18Stt == kSpc18StkWait) {
        c.w.StkStartMod = 0;
        c.w.StkSeqTmo = 0;
      }
      c.s.Spc18Stt = 0;
      o.OpStartFlg = 0;
      break;
    case 6:
      QTX_OpDcSrcModExit(c);
      o.OpStartFlg = 0;
      c.w.SpcModStartFlg = 0;
      o.BatDirSel = 0;
      break;
    case 7:
    case 11:
      o.OpStartFlg = 0;
      c.w.SpcModStartFlg = 0;
      break;
    case 8:
      c.w.TstModFlg = 0;
      break;
    default:
      break;
  }
  op_fld_set(c, kOpFldSpc, 0);
}

void QTX_OpSpecialMod(QtxOp& c) {
  if (!special_cmd(c.in.OpCmd) || c.in.StrInhCmd == 2) {
    QTX_OpSpecialModExit(c);
    c.w.RstWaitFlg = 0;
    op_top_set(c, kOpStop);
    QTX_OpEnterStop(c);
    return;
  }
  switch (op_fld(c, kOpFldSpc)) {
    case 1:
      QTX_OpCtlMod(c);
      break;
    case 2:
      QTX_OpCwgMod(c);
      break;
    case 3:
      QTX_OpCwgMppMod(c);
      break;
    case 4:
      spc19(c);
      break;
    case 5:
      QTX_OpSpc18Mod(c);
      break;
    case 6:
      QTX_OpDcSrcMod(c);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      break;
    default:
      op_fld_set(c, kOpFldSpc, 0);
      break;
  }
}

}  // namespace korva
