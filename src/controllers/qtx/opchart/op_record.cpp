// The operating-state record, the stack figures, the ride-through and
// retry selections and the error outputs of the operating chart.
#include <algorithm>
#include <bit>

#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpEnterN(QtxOpOut& o, int32_t n) {
  o.OpSttNxt = n;
  o.OpSttHist5 = o.OpSttHist4;
  o.OpSttHist4 = o.OpSttHist3;
  o.OpSttHist3 = o.OpSttHist2;
  o.OpSttHist2 = o.OpSttHist1;
  o.OpSttHist1 = o.OpStt;
  o.OpStt = o.OpSttNxt;
}

void QTX_OpSetN(QtxOpOut& o, int32_t n) {
  o.OpSttNxt = n;
  o.OpStt = n;
}

namespace {
int bits3(uint32_t m) { return std::popcount(m & 7u); }
}  // namespace

void QTX_OpStkShare(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint32_t cfg = c.in.StkCfgMsk;
  if (cfg == 0 || cfg > 7) {
    o.StkActRat = 1.0f;
    o.StkActCnt = 0.0f;
    return;
  }
  const int nr = bits3(c.in.StkRtgMsk);
  const int na = bits3(cfg & c.in.StkOkMsk);
  if (static_cast<uint32_t>(c.in.StkRtgMsk) == static_cast<uint32_t>(c.in.StkHwMsk)) {
    o.StkCnt = static_cast<uint16_t>(na);
    o.StkCntAct = 1;
  } else {
    o.StkCnt = static_cast<uint16_t>(bits3(c.in.StkHwMsk));
    o.StkCntAct = 0;
  }
  // nr is at least 1 whenever cfg is 1..7 (cfg is the AND with the rating mask).
  o.StkActRat = static_cast<float>(na) / static_cast<float>(nr);
  o.StkActCnt = static_cast<float>(na);
}

void QTX_OpStkUpdFull(QtxOp& c) {
  const uint16_t keep = c.o.StkActMsk & static_cast<uint16_t>(~7u);
  c.o.StkActMsk = static_cast<uint16_t>(keep | (c.in.StkCfgMsk & c.in.StkOkMsk & 7u));
  QTX_OpStkShare(c);
}

void QTX_OpStkClear(QtxOp& c) {
  c.o.StkActMsk = 0;
  QTX_OpStkShare(c);
}

void QTX_OpStkLeadSel(QtxOp& c) {
  const uint16_t m = c.in.StkCfgMsk;
  c.o.StkLead = (m & 1u) ? 1 : (m & 2u) ? 2 : (m & 4u) ? 3 : 1;
}

uint32_t QTX_OpRecoDly(uint32_t setting) { return setting > 30000u ? setting - 29000u : 2000u; }

void QTX_OpRetryReset(QtxOp& c) {
  c.w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
  c.o.RetryCnt = 0;
  c.o.RetryMod = 1;
}

void QTX_FrtModSel(QtxOp& c) {
  QtxOpOut& o = c.o;
  if (c.in.OpCmd == 18) {
    o.FrtModAct = 1;
  } else if (o.FrtModHoldCnt <= 1000u) {
    o.FrtModAct = 1;
    ++o.FrtModHoldCnt;
  } else {
    o.FrtModAct = o.OpStt == 11 ? 3 : c.in.Frt_Mod;
  }
}

void QTX_FrtModSelEntry(QtxOp& c) {
  if (c.in.OpCmd == 18) {
    c.o.FrtModAct = 1;
    return;
  }
  c.o.FrtModHoldCnt = 0;
  QTX_FrtModSel(c);
}

namespace {
// The retry step: counting while the stop cause allows a retry.
void retry_step(QtxOp& c) {
  const uint32_t cause = c.w.StopCause;
  if (cause == 4 || cause == 5 || cause == 6 || cause == 10) {
    c.o.RetryMod = 2;
    ++c.o.RetryCnt;
  } else {
    c.o.RetryMod = 1;
  }
}
void retry_off(QtxOp& c) {
  c.o.RetryEna = 0;
  c.o.RetryMod = 1;
}
}  // namespace

void QTX_RetrySel(QtxOp& c) {
  const uint32_t rt = c.t3.RetryTmLim;
  c.w.RecoDly = rt > 30000u ? rt - 29000u : QTX_OpRecoDly(c.t3.RecoTmLim);
  if (rt >= 1000u && c.o.RetryCnt <= rt && c.o.RetryEna != 0)
    retry_step(c);
  else
    retry_off(c);
}

void QTX_RetrySelHold(QtxOp& c) {
  const uint32_t rt = c.t3.RetryTmLim;
  c.w.RecoDly = QTX_OpRecoDly(c.t3.RecoTmLim);
  if ((rt < 1000u || c.o.RetryCnt <= rt) && c.o.RetryEna != 0)
    retry_step(c);
  else
    retry_off(c);
}

// The kept-bit groups of ErrOutC: the ErrSelWord bit and the bits it keeps.
namespace {
struct KeepGroup {
  uint32_t sel;
  uint32_t bits;
};
constexpr uint32_t range(int lo, int hi) { return ((hi >= 31 ? 0u : (1u << (hi + 1))) - (1u << lo)); }
constexpr KeepGroup kKeepC[] = {
    {1u << 4, range(17, 30)},
    {1u << 5, range(7, 11)},
    {1u << 6, range(2, 6)},
    {1u << 7, 1u << 14},
};
constexpr KeepGroup kKeepD[] = {
    {1u << 2, 1u << 0},
    {1u << 1, 1u << 1},
};
constexpr uint32_t kGriErrBit = 1u << 10;

// Keeps the selected, shown bits of one output; true when one was kept.
template <std::size_t N>
bool keep_bits(uint32_t sel, uint32_t& out, uint32_t& keep, uint32_t src, const KeepGroup (&g)[N]) {
  keep = 0;
  if (sel != 0) {
    for (const KeepGroup& k : g)
      if (sel & k.sel) keep |= out & k.bits;
    out = keep | src;
  }
  if (keep == 0) {
    out = src;
    return false;
  }
  return true;
}
}  // namespace

void QTX_OpErrOutRebuild(QtxOp& c) {
  QtxOpOut& o = c.o;
  const uint32_t flt = c.x.FltWord;
  if (o.ErrOutA & kGriErrBit) {
    o.ErrOutA = flt;
    const uint32_t sel = c.w.ErrSelWord;
    if (keep_bits(sel, o.ErrOutC, c.w.ErrOutCKeep, c.in.GriPrtWord, kKeepC)) o.ErrOutA |= kGriErrBit;
    if (keep_bits(sel, o.ErrOutD, c.w.ErrOutDKeep, c.in.IslDetWord, kKeepD)) o.ErrOutA |= kGriErrBit;
  } else {
    o.ErrOutC = c.in.GriPrtWord;
    c.w.ErrOutCKeep = 0;
    o.ErrOutD = c.in.IslDetWord;
    c.w.ErrOutDKeep = 0;
    o.ErrOutA = flt;
  }
  o.ErrOutB = c.x.FltWord2;
  o.ErrOutE = c.w.ErrWord;
  o.ErrOutF = 0;
  o.BatErrOut = static_cast<uint16_t>(c.in.BatErrWord & ~c.in.BatFltMsk);
}

void QTX_OpErrOutUpd(QtxOp& c) {
  c.o.PrtLatchRls = 1;
  ++c.w.ErrOutTglCnt;
  QTX_OpErrOutRebuild(c);
}

void QTX_OpErrOutRefresh(QtxOp& c) {
  c.o.PrtLatchRls = 1;
  QTX_OpErrOutRebuild(c);
}

void QTX_OpErrOutLatch(QtxOp& c) {
  QtxOpOut& o = c.o;
  o.ErrOutA |= c.x.FltWord;
  o.ErrOutB |= c.x.FltWord2;
  o.ErrOutC |= c.in.GriPrtWord;
  // A grid error of the fault word (bit 10) or of the standby word (bit 2)
  // whose source includes the grid-monitoring word: its cause, which no
  // protection stage names, in ErrOutC's free bit 31.
  if (((c.x.FltWord & kGriErrBit) != 0 || (c.w.ErrWord & 4u) != 0) && c.in.GriMonWord2 != 0)
    o.ErrOutC |= kErrOutC_GriMon;
  o.ErrOutD |= c.in.IslDetWord;
  o.ErrOutE |= c.w.ErrWord;
  o.ErrOutF |= c.in.SupvWordD;
  if ((c.x.FltWord & (1u << 31)) != 0 || (c.x.FltWord2 & (1u << 8)) != 0)
    o.BatErrOut = static_cast<uint16_t>(o.BatErrOut | c.in.BatErrWord);
}

void QTX_OpStbyLatchEntry(QtxOp& c) {
  c.o.OpSttCode = 103;
  c.w.FltAckPrev = c.in.FltAckIn;
  QTX_OpErrOutLatch(c);
}

void QTX_OpStbyOutUpd(QtxOp& c) { QTX_OpErrOutRebuild(c); }

void QTX_OpStbyDcVolWaitExit(QtxOp& c) {
  c.w.DcVolWaitTmo = 0;
  QTX_OpStbyOutUpd(c);
}

void QTX_OpStbyExit(QtxOp& c) {
  QTX_OpStbyOutUpd(c);
  c.o.Pld_ModAct = 2;
  c.o.Aid_ModAct = 2;
}

void QTX_OpDcCmdsOff(QtxOp& c) {
  c.o.DcChaEna = 0;
  c.w.DcDschCmd1 = 0;
  c.w.DcDschCmd2 = 0;
}

void QTX_OpStkOffWordUpd(QtxOp& c) {
  uint16_t w = c.w.StkOffWord;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    if (c.in.StkCfgMsk & bit)
      w = static_cast<uint16_t>(w & ~bit);
    else
      w = static_cast<uint16_t>(w | bit);
  }
  c.w.StkOffWord = static_cast<uint16_t>(w & ~(1u << 4));
}

void QTX_OpPreChaFailCntUp(QtxOp& c) {
  if (c.w.DcPreChaFailCnt < 65535) ++c.w.DcPreChaFailCnt;
}

void QTX_OpPreChaEgyStep(QtxOp& c) {
  const QtxChartIn& in = c.in;
  if ((in.OpCmd != 19 && c.w.DcDschReq != 1) || in.DcPreChaEgyEna == 0) return;
  const float a = c.t2.StkDcAmp[1];
  const float p = a * a * in.DcPreChaOhm;
  c.st.DcPreChaEgy = static_cast<float>(c.st.DcPreChaEgy + static_cast<float>(static_cast<double>(p) * 0.001));
  if (c.st.DcPreChaEgy > static_cast<float>(in.DcChrg_DcPreChaRis_En)) {
    c.o.DcChaEna = 0;
    QTX_OpPreChaFailCntUp(c);
    c.w.DschResOvl = 1;
    c.o.OpPermit = 0;
  }
}

float QTX_OpStkDcVolMin(QtxOp& c) {
  const uint16_t cfg = c.in.StkCfgMsk;
  const float* u = c.x.StkDcVol;
  float v = (cfg & 1u) ? u[0] : 1.0e7f;
  QTX_OpStkLeadSel(c);
  for (int b = 1; b < 3; ++b) {
    if ((cfg & (1u << b)) != 0 && u[b] < v) {
      v = u[b];
      c.o.StkLead = static_cast<uint16_t>(b + 1);
    }
  }
  return v;
}

// The stacks count as charged against the AC amplitude they will be
// connected to: the stacks' own AC voltage reads 0 while the main switch
// is open, so the grid point's amplitude (the grid-monitoring loop's phase
// peak, handed over as the synchronisation reference, taken to the
// line-to-line peak on which AcPkMax stands) stands for it when it is the
// larger; otherwise an empty link would pass and the start would close the
// switches onto it.
bool QTX_OpAllStkCharged(const QtxOp& c) {
  const uint16_t cfg = c.in.StkCfgMsk;
  const float lim = std::max(c.st.AcPkMax, 1.7320508f * c.w.SyncRefA) * c.in.StkChaFac;
  int n = 0;
  int k = 0;
  for (int b = 0; b < 3; ++b) {
    if ((cfg & (1u << b)) == 0) continue;
    ++n;
    if (c.x.StkDcVol[b] > lim) ++k;
  }
  return n > 0 && k == n;
}

bool QTX_OpAnySeq(const QtxOp& c, uint16_t code) {
  const uint16_t* s = c.in.StkSeqStt;
  return s[0] == code || s[1] == code || s[2] == code;
}

void QTX_OpStkStartWait(QtxOp& c, float thr) {
  if (c.w.OpSttTm >= 1000) c.w.StkSeqTmo = 1;
  QTX_OpStkStartModSel(c, thr);
}

void QTX_OpStkStartModSel(QtxOp& c, float thr) {
  const float* u = c.x.StkDcVol;
  const bool low = c.t2.DcVol < thr && u[0] < thr && u[1] < thr && u[2] < thr;
  c.w.StkStartMod = low ? uint16_t(1) : c.in.StkStartModCfg;
}

void QTX_OpStkStartEnter(QtxOp& c, int32_t code) {
  c.w.OpSttTm = 0;
  c.o.OpSttCode = code;
  c.o.StartMod = 2;
  c.w.StkStartMod = c.in.StkStartModCfg;
}

bool QTX_OpStkStartDone(QtxOp& c) {
  if (!QTX_OpAnySeq(c, 2)) {
    QTX_OpStkStartWait(c, 100.0f);
    return false;
  }
  c.w.StkStartMod = 0;
  c.w.StkSeqTmo = 0;
  return true;
}

void QTX_OpHzRamp(QtxOp& c, int16_t& cnt) {
  QtxOpOut& o = c.o;
  const float gra = c.t2.HzSptGra;
  const float d = c.in.HzSptIn - o.OpHzSpt;
  float step;
  if (static_cast<double>(gra) >= 0.1) {
    step = gra / 1000.0f;
  } else if (cnt >= 100) {
    cnt = 0;
    step = gra / 10.0f;
  } else {
    ++cnt;
    return;
  }
  if (d < -step)
    o.OpHzSpt = o.OpHzSpt - step;
  else if (d > step)
    o.OpHzSpt = o.OpHzSpt + step;
  else
    o.OpHzSpt = c.in.HzSptIn;
}

}  // namespace korva
