// GriFeed: its entry with the control-type check, the entry of its mode
// sub-chart FeedMod, the state function with its four ways out and the
// FeedMod step with the direction sub-charts of the battery modes.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

int16_t QTX_OpModChgChk(QtxOp& c) {
  const QtxOpOut& o = c.o;
  const int32_t cmd = c.in.OpCmd;
  int16_t r = 0;
  if (cmd == 18 && o.OpCtlTyp != 3 && o.OpSttHist1 != 10 && o.GriFormRsm == 0)
    r = 1;
  else if (cmd != 18 && o.OpCtlTyp != 2)
    r = 1;
  c.w.OpModChgFlg = static_cast<uint16_t>(r);
  return r;
}

void QTX_OpEnterGriFeed(QtxOp& c) {
  QTX_OpEnterN(c.o, 7);
  (void)QTX_OpModChgChk(c);
  QTX_OpStkUpdFull(c);
  QTX_OpStkLeadSel(c);
  c.w.WGraReconAct = c.in.WGraReconMod == 1 ? 1 : 0;
  c.w.FeedActFlg = 1;
  c.w.FeedEntrySel = 2;
  c.w.GriErrReconFlg = 0;
}

namespace {

uint16_t amp_gra(const QtxOp& c) { return c.in.AmpGraMod == 1 ? 1 : 0; }

// The direction state the command qualifier selects, with its code and
// BatDirSel (codes of the command-17 mode first, then of command 19).
void dir_enter(QtxOp& c, uint8_t& stt, bool cmd19) {
  const uint32_t q = c.in.CmdQual;
  if (q == 1) {
    stt = kDir1;
    c.o.OpSttCode = cmd19 ? 603 : 306;
    c.o.BatDirSel = 2;
  } else if (q == 2) {
    stt = kDir2;
    c.o.OpSttCode = cmd19 ? 604 : 307;
    c.o.BatDirSel = 1;
  } else {
    stt = kDirNone;
    c.o.OpSttCode = cmd19 ? 602 : 305;
    c.o.BatDirSel = 0;
  }
}

bool dir_holds(uint8_t stt, uint32_t q) {
  if (stt == kDir1) return q == 1;
  if (stt == kDir2) return q == 2;
  return q != 1 && q != 2;
}

// The common part of the two battery modes' entries.
void bat_mode_entry(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.CnvMod = 5;
  o.SptModStd = 0;
  o.AmpGraAct = 0;
  o.OpModSel = 5;
  o.RevAmpMaxAct = 0.0f;
  o.CtlTypSel = 2;
  o.DcVolSpt = c.in.DcVolSptCmd;
  o.GriFeedFlg = 0;
  o.BatModFlg = 1;
}

// The mode words the feeding modes take over from their settings.
void mode_words(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.VArOpModAct = static_cast<uint32_t>(c.in.VArOpMod);
  o.InvVArModAct = static_cast<uint32_t>(c.in.GriMng_InvVArMod);
  o.Pld_ModAct = static_cast<uint32_t>(c.in.Pld_Mod);
  o.Aid_ModAct = static_cast<uint32_t>(c.in.Aid_Mod);
}

void bat_mode_exit(QtxOp& c, uint8_t& dir) {
  QtxOpOut& o = c.o;
  if (dir == kDir1 || dir == kDir2) o.BatDirSel = 0;
  dir = 0;
  o.SptModStd = 1;
  o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
  o.BatModFlg = 0;
}

bool mode_selected(uint8_t stt, int32_t cmd) {
  switch (stt) {
    case kMod17: return cmd == 17;
    case kMod18: return cmd == 18;
    case kMod6: return cmd == 6;
    case kMod19: return cmd == 19;
    case kMod2: return cmd == 2;
    default: return cmd != 2 && cmd != 6 && cmd != 17 && cmd != 18;  // ModStd
  }
}

// The exit actions of the active FeedMod state; the state field is left to
// the caller.
void feed_mod_state_exit(QtxOp& c) {
  QtxOpOut& o = c.o;
  switch (c.s.FeedModStt) {
    case kMod17:
      bat_mode_exit(c, c.s.Dir17Stt);
      break;
    case kMod19:
      bat_mode_exit(c, c.s.Dir19Stt);
      break;
    case kMod18:
      o.CnvMod = 5;
      o.OpCtlTyp = 3;
      o.GriFormStart = 0;
      o.GriFormMod = 0;
      break;
    case kMod6:
      o.OpModAux = 0;
      break;
    case kModStd:
      o.FeedSubMod = 6;
      break;
    default:
      break;
  }
}

void dir_step(QtxOp& c, uint8_t& stt, bool cmd19) {
  if (stt == 0 || dir_holds(stt, c.in.CmdQual)) return;
  dir_enter(c, stt, cmd19);
}

}  // namespace

void QTX_OpGriFeedEntryCmd6(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.OpSttCode = 98;
  o.CnvMod = 5;
  o.OpModSel = 0;
  o.OpModAux = 1;
  o.Mod6Out1 = c.in.Mod6Spt1;
  o.Mod6Out2 = c.in.Mod6Spt2;
  o.Mod6Out3 = c.in.Mod6Spt3;
  o.Mod6Out4 = c.in.Mod6Spt4;
  o.GriFeedFlg = 0;
  o.AmpGraAct = 0;
  o.CtlTypSel = 1;
  o.BatDirSel = 0;
}

void QTX_OpGriFeedEntryCmd17(QtxOp& c) { dir_enter(c, c.s.Dir17Stt, false); }
void QTX_OpGriFeedEntryCmd19(QtxOp& c) { dir_enter(c, c.s.Dir19Stt, true); }

void QTX_OpEnterGriForm(QtxOp& c) {
  QtxOpOut& o = c.o;
  QTX_OpSetN(o, 24);
  o.OpSttCode = 501;
  o.CnvMod = 8;
  o.OpCtlTyp = 1;
  o.CtlTypSel = 3;
  o.OpModSel = 5;
  o.PrtLatchRls = 1;
  o.GriFormMod = 3;
  o.OpHzSpt = c.in.HzSptIn;
  o.OpVolSpt = c.in.VolAmpNom;
  o.VArOpModAct = 1;
  o.InvVArModAct = 0;
  o.Pld_ModAct = 2;
  o.Aid_ModAct = 2;
}

void QTX_OpFeedSubModSel(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint32_t mon = c.in.MonInWord0;
  const uint32_t fm = c.in.FeedModIn;
  if (mon != 0 && mon != 12 && (c.t2.SptModBits & 2u) == 0) {
    if (fm == 3) o.FeedSubMod = 6;
    if (mon == 3) {
      c.w.FeedModLatch = 1;
    } else {
      c.w.FeedModLatch = 0;
      o.AmpGraAct = 0;
    }
  } else {
    if (fm != 6) {
      c.w.FeedModLatch = 0;
      o.FeedSubMod = 3;
    } else {
      o.FeedSubMod = c.w.FeedModLatch == 1 ? 4 : 3;
    }
    o.AmpGraAct = amp_gra(c);
  }
  if (fm == 2) o.AmpGraAct = 0;
}

void QTX_OpGriFeedEntry(QtxOp& c) {
  QtxOpOut& o = c.o;
  switch (c.in.OpCmd) {
    case 2:
      c.s.FeedModStt = kMod2;
      o.OpSttCode = 96;
      o.CnvMod = 5;
      o.OpModSel = 1;
      o.DcVolSpt = c.in.DcVolSptCmd;
      o.GriFeedFlg = 1;
      o.CtlTypSel = 1;
      o.BatDirSel = 0;
      o.AmpGraAct = amp_gra(c);
      break;
    case 6:
      c.s.FeedModStt = kMod6;
      QTX_OpGriFeedEntryCmd6(c);
      break;
    case 17:
      c.s.FeedModStt = kMod17;
      bat_mode_entry(c);
      QTX_OpGriFeedEntryCmd17(c);
      break;
    case 18:
      c.s.FeedModStt = kMod18;
      QTX_OpEnterGriForm(c);
      if (o.GriFormRsm == 0 && o.OpSttHist1 != 10) {
        o.GriFormStart = 1;
      } else {
        o.GriFormStart = 0;
        o.GriFormRsm = 0;
      }
      break;
    case 19:
      c.s.FeedModStt = kMod19;
      bat_mode_entry(c);
      QTX_OpGriFeedEntryCmd19(c);
      break;
    default:
      c.s.FeedModStt = kModStd;
      o.OpSttCode = 97;
      o.CnvMod = 5;
      o.OpModSel = 2;
      QTX_OpFeedSubModSel(c);
      o.GriFeedFlg = 1;
      o.CtlTypSel = 1;
      o.BatDirSel = 0;
      o.AmpGraAct = amp_gra(c);
      break;
  }
}

void QTX_OpFeedModExit(QtxOp& c) {
  feed_mod_state_exit(c);
  c.s.FeedModStt = 0;
}

void QTX_OpFeedModStdAux(QtxOp& c) { c.o.SptModStd = (c.t2.SptModBits & 3u) != 0 ? 0 : 1; }

void QTX_OpFeedModStep(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint8_t stt = c.s.FeedModStt;
  if (stt < kMod17 || stt > kMod2) {
    c.s.FeedModStt = 0;
    return;
  }
  if (!mode_selected(stt, c.in.OpCmd)) {
    feed_mod_state_exit(c);
    QTX_OpGriFeedEntry(c);
    return;
  }
  switch (stt) {
    case kMod17:
    case kMod19:
      o.DcVolSpt = c.in.DcVolSptCmd;
      mode_words(c);
      if (stt == kMod17)
        dir_step(c, c.s.Dir17Stt, false);
      else
        dir_step(c, c.s.Dir19Stt, true);
      break;
    case kMod18:
      o.OpHzSpt = c.in.HzSptIn;
      o.OpVolSpt = c.in.VolAmpNom;
      break;
    case kMod6:
      mode_words(c);
      o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
      o.Mod6Out1 = c.in.Mod6Spt1;
      o.Mod6Out2 = c.in.Mod6Spt2;
      o.Mod6Out3 = c.in.Mod6Spt3;
      o.Mod6Out4 = c.in.Mod6Spt4;
      o.DcVolSpt = c.w.DcVolRefIn;
      break;
    case kModStd:
      mode_words(c);
      o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
      QTX_OpFeedSubModSel(c);
      QTX_OpFeedModStdAux(c);
      break;
    default:  // Mod2
      o.DcVolSpt = c.in.DcVolSptCmd;
      mode_words(c);
      o.RevAmpMaxAct = c.in.AcCtl_RevAmpMax;
      break;
  }
}

void QTX_OpGriFeedExit(QtxOp& c) {
  c.o.FeedSubMod = 6;
  c.w.WGraReconAct = 0;
  c.o.AmpGraAct = 0;
}

namespace {

void leave_grifeed(QtxOp& c, uint32_t top) {
  QTX_OpFeedModExit(c);
  QTX_OpGriFeedExit(c);
  op_top_set(c, top);
}

bool low_power(const QtxOp& c) {
  const QtxT2ToT1& t2 = c.t2;
  const int32_t cmd = c.in.OpCmd;
  const float lim = c.in.StbyPwrLim;
  if ((t2.SptModBits & 3u) == 0) {
    if ((cmd == 4 || c.in.LoPwrStbyDis == 1) && t2.PwrAvg3s < lim && t2.PwrAvgCnt >= 60) return true;
  } else if (t2.PwrAvgB < lim + 3.0f && t2.PwrAvgBCnt >= 60) {
    return true;
  }
  return cmd == 17 && (c.in.StrModWord & (1u << 7)) != 0;
}

}  // namespace

void QTX_OpToStartChk(QtxOp& c) {
  op_top_set(c, kOpStartChk);
  QTX_StartChkEntry(c);
  c.s.StartChkStt = kChkStart;
  c.w.OpSttTm = 0;
  c.o.OpSttCode = 84;
  c.o.RstPermit = 0;
}

void QTX_OpToGriFeed(QtxOp& c) {
  op_top_set(c, kOpGriFeed);
  QTX_OpEnterGriFeed(c);
  QTX_OpGriFeedEntry(c);
}

void QTX_OpGriFeed(QtxOp& c) {
  QtxOpOut& o = c.o;
  const QtxChartIn& in = c.in;
  if (in.FeedHoldReq != 0 || in.FeedHoldTrip != 0) {
    leave_grifeed(c, kOpFeedHold);
    c.w.OpSttTm = 0;
    QTX_OpEnterFeedHold(c);
    QTX_OpFeedHoldSubEntry(c);
    return;
  }
  if (low_power(c)) {
    leave_grifeed(c, kOpFeedAlt);
    QTX_FeedAltEntry(c);
    QTX_FeedAltSubEntry(c);
    return;
  }
  if (in.StkOffWLo < in.WAct && in.WAct < in.StkOffWHi && in.StkOffCmd != 0 && in.MonInWord0 == 0) {
    if (++c.w.StkOffCnt >= 1000) {
      c.w.StkOffCnt = 0;
      leave_grifeed(c, kOpStkOff);
      QTX_OpEnterStkOff(c);
      QTX_OpStkOffSubEntry(c);
      return;
    }
  } else {
    c.w.StkOffCnt = 0;
  }
  if (in.OpCmd == 19 && c.t2.BatStbyMod != 2) {
    o.StartMod = 1;
    o.CnvMod = 1;
    QTX_OpStkClear(c);
    o.PrtLatchRls = 1;
    leave_grifeed(c, kOpStartChk);
    QTX_OpToStartChk(c);
    return;
  }
  QTX_FrtModSel(c);
  QTX_OpStkUpdFull(c);
  QTX_RetrySel(c);
  QTX_OpFeedModStep(c);
}

}  // namespace korva
