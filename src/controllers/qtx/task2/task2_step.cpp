// The QTX task 2, run every 60th wrapper call (0.01 s): the DC quantities,
// the 60-sample power means, the rms currents from task 1's phasors, the
// supervision monitors and what the step hands to the other tasks.
//
// The step works on a copy of its extension record (taken whole at the
// start, put back at the end) and on its work record; it allocates nothing.
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_numeric.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task2/seq_chart.hpp"
#include "controllers/qtx/task2/task2.hpp"

namespace korva {

namespace {

// Model constants: the filter constants of the DC-side device's raw word.
constexpr float kMeasLinGain = 0.016788766f;
constexpr float kMeasLinOfs = -744.54547f;

template <class T>
void pair_put(QtxSlot2<T>& p, const T& v) {
  const uint8_t slot = p.Idx == 0 ? 1 : 0;
  p.Slot[slot] = v;
  p.Idx = slot;
}

uint16_t state12(uint8_t flag) { return flag != 0 ? 2 : 1; }

// What the sections of one step share.
struct Task2Run {
  QtxInstanceBlock* b;
  QtxTask2Ext e;
  QtxTask2Work t2;
  QtxSeqChart sc;
  bool sub1;  // the sub-rate counter reads 1: task 3's values are taken
  bool F;     // the inverter produces
  // Task 1's phasors: bridges 1-3 and the filter group.
  float pa[6], pb[6], pc[6], pv[6];
  float C1[3], C2[3], S1[3], S2[3];
  // The power filters: states and increments.
  float filAc, filDc, incAc, incDc;
  float mppPwr, mppInc;
  // The handshake setpoints in tenths and task 1's sequence inputs.
  uint16_t spt1, spt2;
  uint8_t opst29;
  int32_t seqCmd, seqErrMsk;
  uint16_t seqAck;
};

// Copies a field that task 1 writes, with its reading flag set around the copy.
template <class T>
T flagged(const T& field, uint8_t& busy) {
  busy = 1;
  const T v = field;
  busy = 0;
  return v;
}

// ------------------------------------------------ 1, 2: counter, status ---
void QTX_T2SubRate(Task2Run& r) {
  uint16_t c = qtx_get<uint16_t>(r.b, kRec_SubRate2Cnt);
  c = static_cast<uint16_t>(c + 1);
  if (c > 9) c = 0;
  qtx_put<uint16_t>(r.b, kRec_SubRate2Cnt, c);
  r.sub1 = c == 1;
}

void QTX_T2StatusOut(Task2Run& r) {
  const QtxTask2Work& t = r.t2;
  const uint8_t lo[3] = {t.StaOut1, t.StaOut2, t.StaOut3};
  for (int k = 0; k < 3; ++k) qtx_put<uint8_t>(r.b, kSta_868 + k, lo[k]);
  qtx_put<uint8_t>(r.b, kSta_883, t.StaOut11);
  const uint8_t mid[7] = {t.StaOut4, t.StaOut5, t.StaOut6, t.StaOut7, t.StaOut8, t.StaOut9, t.StaOut10};
  for (int k = 0; k < 7; ++k) qtx_put<uint8_t>(r.b, kSta_StaOut4 + k, mid[k]);
  const uint8_t hi[3] = {t.StaOut12, t.StaOut13, t.StaOut14};
  for (int k = 0; k < 3; ++k) qtx_put<uint8_t>(r.b, kSta_StaOut12 + k, hi[k]);
  qtx_put<uint32_t>(r.b, kSta_StaOut15, t.StaOut15);
  qtx_put<uint16_t>(r.b, kSta_StaOut16, t.StaOut16);
  qtx_put<uint16_t>(r.b, kSta_StaOut17, t.StaOut17);
}

// ------------------------------------------------ 3: the DC quantities ---
void QTX_T2DcQuantities(Task2Run& r) {
  QtxT2Snap& s = r.e.Cur;
  const float se = r.e.MeasSclE;
  const float sd = r.e.MeasSclD;
  s.DcAmp1 = static_cast<float>(qtx_get<int16_t>(r.b, kDc_Stk)) * se;
  s.DcAmp2 = static_cast<float>(qtx_get<int16_t>(r.b, kDc_Stk + 2)) * se;
  s.DcAmp3 = static_cast<float>(qtx_get<int16_t>(r.b, kDc_Stk + 4)) * se;
  s.DcAmp = s.DcAmp1 + s.DcAmp2 + s.DcAmp3;
  s.DcVol1 = static_cast<float>(qtx_get<int16_t>(r.b, kDc_In)) * sd;
  s.DcVol2 = static_cast<float>(qtx_get<int16_t>(r.b, kDc_568)) * sd;
  s.DcVol = s.DcVol1 + s.DcVol2;
  const float kv = s.DcVol * 0.001f;
  s.DcPwr1 = s.DcAmp1 * kv;
  s.DcPwr2 = s.DcAmp2 * kv;
  s.DcPwr3 = s.DcAmp3 * kv;
  s.DcPwr = s.DcPwr1 + s.DcPwr2 + s.DcPwr3;
  const int32_t op = r.e.OpStaT2;
  r.F = op == 7 || op == 11 || op == 29 || r.e.OpStaAlt == 129;
}

// ------------------------------------- 5, 6: phasors, snapshot, rms ---
void QTX_T2Phasors(Task2Run& r) {
  QTX_Task2PhasorRead(r.pa, r.pb, r.pc, r.pv, &r.e);
  r.e.AcFilCnt_Busy = 1;
  const uint16_t cnt = r.e.AcFilCnt;
  r.e.AcFilCnt_Busy = 0;
  const float k = static_cast<float>(cnt) * r.e.AcFilReactT2;
  float v[6];
  for (int i = 0; i < 6; ++i) v[i] = r.pv[i] * k;
  for (int p = 0; p < 3; ++p) {
    const int q = p == 0 ? 2 : p - 1;
    r.S1[p] = r.pa[p] + r.pb[p] + r.pc[p];
    r.S2[p] = r.pa[p + 3] + r.pb[p + 3] + r.pc[p + 3];
    r.C1[p] = r.S1[p] + v[p + 3] - v[q + 3];
    r.C2[p] = r.S2[p] - v[p] + v[q];
  }
}

void QTX_T2Snapshot(Task2Run& r) {
  QtxT2Snap& s = r.e.Cur;
  const QtxInstanceBlock* b = r.b;
  s.DcPwrAvg = r.e.DcPwrAvg.Avg;
  s.DcPwrAvgCnt = r.e.DcPwrAvg.Cnt;
  s.DcDevLvl = qtx_get<int16_t>(b, kDc_DcDevLvl);
  std::memset(s.Zero1, 0, sizeof s.Zero1);
  for (int k = 0; k < 3; ++k) (&s.BrFb1)[k] = qtx_get<uint8_t>(b, kDc_Sta + k);
  s.DcDevFlag1 = qtx_get<uint8_t>(b, kDc_DcDevFlag1);
  s.Zero2 = 0;
  s.DcDevIdle = qtx_get<uint8_t>(b, kDc_DcDevIdle);
  s.CmdDcTrip = qtx_get<uint8_t>(b, kCmd_CmdDcTrip);
  for (int k = 0; k < 5; ++k) (&s.DcDevFlag2)[k] = qtx_get<uint8_t>(b, kDc_DcDevFlag1 + 1 + k);
  s.DcDevFlt = qtx_get<uint8_t>(b, kDc_DcDevFlt);
  s.DcDevOn = qtx_get<uint8_t>(b, kDc_DcDevOn);
  s.DcDevSta = qtx_get<uint16_t>(b, kDc_DcDevSta);
  s.DcDevLim = static_cast<float>(qtx_get<uint16_t>(b, kDc_DcDevLim)) * 0.1f;
  s.DcDevWord1 = qtx_get<int16_t>(b, kDc_DcDevWord1);
  s.DcDevSptEcho2 = qtx_get<int16_t>(b, kDc_DcDevSptEcho2);
  s.DcDevSptEcho1 = qtx_get<int16_t>(b, kDc_DcDevSptEcho1);
  s.DcDevChkA = qtx_get<uint8_t>(b, kDc_DcDevChkA);
  s.DcDevChkB = qtx_get<uint8_t>(b, kDc_DcDevChkB);
  s.DcDevTgl = qtx_get<int32_t>(b, kDc_DcDevTgl);
  s.DcDevRaw = (static_cast<float>(qtx_get<uint16_t>(b, kDc_DcDevRaw)) + kMeasLinOfs) * kMeasLinGain;
  s.DcDevFlag7 = qtx_get<uint8_t>(b, kDc_DcDevFlag7);
  s.BrFbAux = qtx_get<uint8_t>(b, kDc_Sta883);
  s.DcDevWord2 = qtx_get<int32_t>(b, kDc_DcDevWord2);
  for (int k = 0; k < 3; ++k) (&s.DcDevFlag8)[k] = qtx_get<uint8_t>(b, kDc_DcDevFlag7 + 1 + k);
  // Three groups of six control-output words.
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 6; ++k) s.CtlOutWord[6 * g + k] = qtx_get<int16_t>(b, kCtlOut1584 + 12 * g + 2 * k);

  const float* br[3] = {r.pa, r.pb, r.pc};
  for (int n = 0; n < 3; ++n)
    for (int p = 0; p < 3; ++p) s.BrAmpRmsSnap[n][p] = QTX_T2Rms(br[n][p], br[n][p + 3]);
  // A rating of 0 would make the per-unit values infinite: its magnitude
  // is floored at 1e-9, its sign kept.
  float rtg = r.b->par.AmpRtg;
  if (!(std::fabs(rtg) >= 1e-9f)) rtg = std::signbit(rtg) ? -1e-9f : 1e-9f;
  for (int p = 0; p < 3; ++p) {
    s.GriAmpRmsRaw[p] = QTX_T2Rms(r.S1[p], r.S2[p]);
    s.GriAmpRms[p] = QTX_T2Rms(r.C1[p], r.C2[p]);
    s.GriAmpRmsPu[p] = s.GriAmpRms[p] / rtg;
  }
}

// ------------------------------------------------- 7, 8: to task 0 ---
void QTX_T2ToTask0(Task2Run& r) {
  const QtxT2Snap& s = r.e.Cur;
  QtxT2ToT0& o = r.e.ToT0;
  o.DcVolT0 = s.DcVol;
  o.DcVol1T0 = s.DcVol1;
  o.DcVol2T0 = s.DcVol2;
  for (int n = 0; n < 3; ++n)
    for (int p = 0; p < 3; ++p) o.BrAmpRms[3 * n + p] = s.BrAmpRmsSnap[2 - n][p];
  for (int p = 0; p < 3; ++p) o.GriAmpRmsT0[p] = s.GriAmpRms[p];
  o.DcAmpT0 = s.DcAmp;
  o.DcAmp1T0 = s.DcAmp1;
  o.DcAmp2T0 = s.DcAmp2;
  o.DcAmp3T0 = s.DcAmp3;
  o.DcPwrT0 = s.DcPwr;
  o.DcPwr1T0 = s.DcPwr1;
  o.DcPwr2T0 = s.DcPwr2;
  o.DcPwr3T0 = s.DcPwr3;
  const float cnt = static_cast<float>(r.e.BrCnt);
  o.DcAmpMaxTot = cnt * std::max(std::max(s.DcAmp1, s.DcAmp2), s.DcAmp3);
  o.DcAmpMinTot = cnt * std::min(std::min(s.DcAmp1, s.DcAmp2), s.DcAmp3);
  o.DcAmpT0b = s.DcAmp;
  if (r.e.GriAmpRmsHold_Busy == 0)
    for (int p = 0; p < 3; ++p) r.e.GriAmpRmsHold[p] = s.GriAmpRms[p];
  // The raw words: bridge currents, DC voltages, the level and raw words.
  const std::size_t words[7] = {kDc_Stk, kDc_Stk + 2, kDc_Stk + 4, kDc_In, kDc_568, kDc_DcDevLvl, kDc_DcDevRaw};
  for (int k = 0; k < 7; ++k) pair_put(o.DcInWordPair[k], qtx_get<int16_t>(r.b, words[k]));
}

// ------------------------------------------------- 9: power filters ---
void QTX_T2PowerFilters(Task2Run& r) {
  if (r.e.PwrFilFirst != 0) {
    r.filAc = r.e.Eff_PwrFilRst;
    r.filDc = r.e.Eff_PwrFilRst;
  } else {
    r.filAc = r.e.PwrFilAc;
    r.filDc = r.e.PwrFilDc;
  }
  QtxTask3Sup u = qtx_rec_get<QtxTask3Sup>(r.b);
  if (u.T2_WFilRdBusy == 0) {
    u.T2_WAcFil = r.filAc;
    u.T2_WDcFil = r.filDc;
    qtx_rec_put(r.b, u);
  }
  r.incAc = (r.e.AcPwrT0 - r.filAc) * r.e.Eff_PwrFilCoef;
  r.incDc = (r.e.Cur.DcPwr - r.filDc) * r.e.Eff_PwrFilCoef;
}

// ------------------------------------------------ 11: feedback flags ---
void QTX_T2Feedback(Task2Run& r) {
  const QtxT2Snap& s = r.e.Cur;
  QtxT2FrameToT1& o = r.e.ToT1;
  o.BrFbAny = (s.BrFb1 != 0 || s.BrFb2 != 0 || s.BrFb3 != 0) ? 1 : 0;
  o.BrFbAuxT1 = s.BrFbAux;
  pair_put(o.BrFbAuxState, state12(s.BrFbAux));
  o.DcDevFlag8T1 = s.DcDevFlag8;
  o.DcDevFlag9T1 = s.DcDevFlag9;
  pair_put(o.DcDevFlag8State, state12(s.DcDevFlag8));
  pair_put(o.DcDevFlag9State, state12(s.DcDevFlag9));
  o.BrFbAnyT1 = o.BrFbAny;
  // The same feedback in task 1's status record, where its switchgear
  // reads it as the three auxiliaries' feedback: their bytes (Aux_Fb),
  // their states (Aux_FbSt, 2 closed, 1 open) and the any-bridge flag
  // (Aux1_Fb2).
  QtxT2ToT1Status st = qtx_rec_get<QtxT2ToT1Status>(r.b);
  const uint8_t aux[3] = {s.BrFbAux, s.DcDevFlag8, s.DcDevFlag9};
  for (int k = 0; k < 3; ++k) {
    st.Aux_Fb[k] = aux[k];
    pair_put(st.Aux_FbSt[k], state12(aux[k]));
  }
  st.Aux1_Fb2 = o.BrFbAny;
  qtx_rec_put(r.b, st);
}

// ----------------------------------------- 12-16: the PV chart ---
void QTX_T2PvChart(Task2Run& r) {
  QtxTask2Ext& e = r.e;
  const QtxParameters& p = r.b->par;
  e.MppSrchReq_Busy = 1;
  const uint16_t srch = e.MppSrchReq;
  e.MppSrchReq_Busy = 0;
  if (r.sub1) e.MppPwrFilIni = e.MppFilIni;
  r.mppPwr = e.MppPwrFilFirst != 0 ? e.MppPwrFilIni : e.MppPwrFil;
  e.MppCmd_Busy = 1;
  const int32_t cmd = e.MppCmd;
  e.MppCmd_Busy = 0;
  const float vmin = std::max(e.MppVolMinSel != 0 ? e.MppVolMinT0 : e.MppVolMinT1, p.Mpp_PvVolMin);
  QtxMppChart& c = e.Mpp;
  if (r.sub1) {
    c.MppSwpStp = e.MppVolStp;
    c.MppTrkStp = e.MppVolStpB;
    c.MppDcStp = e.MppVolStpC;
    c.MppMeasSteps = e.MppCntA;
    c.MppSettleSteps = e.MppCntB;
  }
  if (r.t2.MppTmrSettle != UINT32_MAX) ++r.t2.MppTmrSettle;
  if (r.t2.MppTmrMeas != UINT32_MAX) ++r.t2.MppTmrMeas;
  const QtxMppIo io{r.mppPwr,     cmd,          e.MppVolCorr,  e.Cur.DcVol,   vmin,         p.Mpp_PvVolMax,
                    (srch & 3u) != 0, r.t2.MppDcVolSpt, p.Hw_Const05, p.Hw_Const06, p.Hw_Const03, p.Mpp_PvVolDifInLim};
  QTX_MppChart(&c, &r.t2, io);
}

void QTX_T2MppFilter(Task2Run& r) {
  if (r.sub1) r.e.MppPwrFilCoef = r.e.MppFilCoef;
  const float in = r.b->par.DcCfgMod == 2 ? r.e.Cur.DcPwr : r.e.AcPwrT0;
  r.mppInc = (in - r.mppPwr) * r.e.MppPwrFilCoef;
  QtxT2FrameToT1& o = r.e.ToT1;
  o.MppVolSptOut = r.t2.MppVolSpt;
  pair_put(o.MppModOut, r.e.Mpp.Mode);
  o.DcAmpT1a = r.e.Cur.DcAmp;
  o.DcAmpT1b = r.e.Cur.DcAmp;
}

// ----------------------------------------- 18-21: the monitors ---
void QTX_T2Monitors(Task2Run& r) {
  QtxT2Mon& m = r.e.Mon;
  const QtxParameters& p = r.b->par;
  const float dcvol = r.e.Cur.DcVol;
  QTX_T2VecHiMon(&m, r.t2.VecHiLim, r.t2.VecHiDly);
  QTX_T2DcVolLoMon(&m, &r.e.ChartWord, dcvol, p.DcCfgMod == 3 ? p.DcChrg_DcVolMinStr : p.VolRtg);
  QTX_T2DcVolNegMon(&m, &r.e.ChartWord, dcvol);
  if ((r.e.ChartWord & kT2ActDebounce) == 0) {
    r.e.ChartWord |= kT2ActDebounce;
  } else {
    m.LvlA_Busy = 1;
    const int16_t lvla = r.t2.LvlA;
    m.LvlA_Busy = 0;
    QTX_T2Debounce(&m.LvlAHiCnt, &m.LvlAHi, lvla);
    QTX_T2Debounce(&m.DcDevLvlHiCnt, &m.DcDevLvlHi, r.e.Cur.DcDevLvl);
  }
  QTX_T2TglCnt(&m, &r.e.ChartWord, r.e.Cur.DcDevTgl);

  // 19: to task 1.
  QtxT2FrameToT1& o = r.e.ToT1;
  QtxFloat3 g;
  for (int k = 0; k < 3; ++k) g.v[k] = r.e.Cur.GriAmpRms[k];
  pair_put(o.GriAmpRmsPub, g);
  pair_put(o.LvlAHi, m.LvlAHi);
  pair_put(o.DcDevLvlHi, m.DcDevLvlHi);
  pair_put(o.TglEvt, m.TglEvt);
  pair_put(o.VecHi, m.VecHi);
  pair_put(o.DcVolLo, m.DcVolLo);
  pair_put(o.DcVolNeg, m.DcVolNeg);
  // The six status words of task 1's status record, which its error-chart
  // record takes over: the low DC voltage flag (DcVolStr_Flg), the
  // negative one (DcVolNeg_Flg, which the error chart reads as the
  // reversed DC polarity), the two debouncers' flags (Tsk2_LimFlg1 of
  // LvlA, Tsk2_LimFlg2 of DcDevLvl), the double-toggle count of the
  // DC-side state word (Tsk2_CycCnt, 0..255, the error chart's fault
  // acknowledge counter) and the high-vector flag (Tsk2_MagFlg).
  {
    QtxT2ToT1Status st = qtx_rec_get<QtxT2ToT1Status>(r.b);
    pair_put(st.DcVolStr_Flg, m.DcVolLo);
    pair_put(st.DcVolNeg_Flg, m.DcVolNeg);
    pair_put(st.Tsk2_LimFlg1, m.LvlAHi);
    pair_put(st.Tsk2_LimFlg2, m.DcDevLvlHi);
    pair_put(st.Tsk2_CycCnt, m.TglEvt);
    pair_put(st.Tsk2_MagFlg, m.VecHi);
    qtx_rec_put(r.b, st);
  }
  o.DcAmpT1c = r.e.Cur.DcAmp;
  o.DcAmpT1d = r.e.Cur.DcAmp;
  o.DcVolT1 = dcvol;

  // 20, 21: the bridge gate, the setpoints and the run delay.
  const QtxT2Snap& s = r.e.Cur;
  r.opst29 = flagged(r.sc.OpStaSeq, r.sc.OpStaSeq_Busy) == 29 ? 1 : 0;
  r.t2.Seq_OpSt29 = r.opst29;
  r.t2.Seq_BrGate = QTX_T2BrGate(s.BrFb1, s.BrFb2, s.BrFb3, p.B5012);
  QTX_T2SptAlt(&m, &r.e.ChartWord, p.Hw_Const10, p.Hw_Const11);
  const uint32_t rd = flagged(r.t2.Seq_RunDlyT1, m.Seq_RunDlyT1_Busy);
  QTX_T2HandshakeSpt(&m, rd, &r.spt1, &r.spt2, &r.t2.Seq_RunDly);
}

// ------------------------------------------- 22-24: the sequence chart ---
void QTX_T2SeqChart(Task2Run& r) {
  QtxTask2Work& w = r.t2;
  QtxSeqChart& c = r.sc;
  r.seqCmd = flagged(w.Seq_Cmd, c.Seq_Cmd_Busy);
  r.seqAck = flagged(w.Seq_Ack, c.Seq_Ack_Busy);
  w.Seq_Hold = flagged(c.Seq_HoldT1, c.Seq_Hold_Busy);
  r.seqErrMsk = flagged(w.Seq_ErrMsk, c.Seq_ErrMsk_Busy);
  const uint16_t ena2 = flagged(w.Seq_Enable2, c.Seq_Enable2_Busy);
  w.Seq_Enable2 = ena2;
  w.Seq_MeasDly = flagged(c.Seq_MeasDlyT1, c.Seq_MeasDly_Busy);
  QTX_SeqAdvanceTimers(&w);
  // The DC-side device's inputs of this step.
  const QtxT2Snap& s = r.e.Cur;
  w.DcDevSta = s.DcDevSta;
  w.DcDevLim = s.DcDevLim;
  w.DcDevIdle = s.DcDevIdle;
  w.DcDevFlt = s.DcDevFlt;
  w.CmdDcTrip = s.CmdDcTrip;
  w.DcDevChkA = s.DcDevChkA;
  w.DcDevChkB = s.DcDevChkB;
  w.DcVol1 = s.DcVol1;
  w.DcVol2 = s.DcVol2;

  QtxSeq q{&w, &c, s.DcDevSptEcho1, s.DcDevSptEcho2};
  QTX_Task2SeqChart(&q, r.seqCmd, r.spt1, r.spt2, r.seqAck, r.seqErrMsk, r.opst29);

  pair_put(c.Seq_SptSendPub, w.Seq_SptSend);
  pair_put(c.Seq_Spt1Pub, w.Seq_Spt1);
  pair_put(c.Seq_Spt2Pub, w.Seq_Spt2);
  c.Seq_BusyT1 = w.Seq_Busy;
  c.Seq_ChkReqT1 = w.Seq_ChkReq;
  const int32_t req_t1 = flagged(c.Seq_ReqT1, c.Seq_ReqT1_Busy);
  pair_put(c.Seq_ReqPub, req_t1 != 0 ? req_t1 : w.Seq_Req);
  pair_put(c.Seq_WarnPub, w.Seq_Warn);
  c.Seq_DcLimT1 = w.Seq_DcLim;
  c.Seq_PulseT1 = w.Seq_Pulse;
  pair_put(c.Seq_CmdBitsPub, w.Seq_CmdBits);
}

// ------------------------------------- 24: the record of task 1's charts ---
// The DC quantities, the two 3-second means, the phase-current rms values,
// the sequence chart's check request and the per-bridge feedbacks, written
// into the slot that task 1 does not read; then that slot is named. The
// fields no value of this task feeds stay 0 (the release flags are task 1's
// own hand-over).
void QTX_T2RecToT1(Task2Run& r) {
  const QtxT2Snap& s = r.e.Cur;
  QtxT2ToT1 d{};
  d.DcVol = s.DcVol;
  d.DcVolPos = s.DcVol1;
  d.DcVolNeg = s.DcVol2;
  d.StkDcAmp[0] = s.DcAmp1;
  d.StkDcAmp[1] = s.DcAmp2;
  d.StkDcAmp[2] = s.DcAmp3;
  d.StkDcAmpSum = s.DcAmp;
  d.DcPwr = s.DcPwr;
  std::memcpy(d.StkSnsVal, s.CtlOutWord, sizeof d.StkSnsVal);
  d.BatRecFlg[0] = s.BrFb1;
  d.BatRecFlg[1] = s.BrFb2;
  d.BatRecFlg[2] = s.BrFb3;
  d.PwrAvg3s = r.e.AcPwrAvg.Avg;
  d.PwrAvgCnt = static_cast<uint32_t>(r.e.AcPwrAvg.Cnt);
  d.PwrAvgB = r.e.DcPwrAvg.Avg;
  d.PwrAvgBCnt = static_cast<uint32_t>(r.e.DcPwrAvg.Cnt);
  for (int p = 0; p < 3; ++p) d.AcAmpRms[p] = s.GriAmpRms[p];
  // RampDown's start: the phase currents per unit of the rated current,
  // so that the current limit ramps down from the present load.
  const float amp = r.b->par.AmpRtg > 1.0e-9f ? r.b->par.AmpRtg : 1.0e-9f;
  d.RampDnStartVal1 = s.GriAmpRms[0] / amp;
  d.RampDnStartVal2 = s.GriAmpRms[1] / amp;
  d.RampDnStartVal3 = s.GriAmpRms[2] / amp;
  d.StbyChkReq = r.t2.Seq_ChkReq;
  // The frequency set-point's gradient: the command value as task 3 clamps
  // it (1e-6 to 10000 Hz/s).
  d.HzSptGra = qtx_work_get<float>(r.b, kQtxAlloc[kRecTask3Work].off + offsetof(QtxTask3Work, CmdAuxValLim));
  d.BatDc_Vol = s.DcVol;
  d.BatDc_Amp = s.DcAmp;
  const uint8_t slot = r.t2.ToT1Idx == 0 ? 1 : 0;
  r.t2.ToT1[slot] = d;
  r.t2.ToT1Idx = slot;
}

// ----------------------------------- 25, 26: feedback words, filters ---
void QTX_T2End(Task2Run& r) {
  const QtxT2Snap& s = r.e.Cur;
  uint16_t* f = r.e.ToT0.FbWord;
  f[0] = static_cast<uint16_t>(s.BrFb1 << 8);
  f[1] = static_cast<uint16_t>(s.BrFb2 << 9);
  f[2] = static_cast<uint16_t>(s.BrFb3 << 10);
  f[3] = static_cast<uint16_t>(s.DcDevIdle << 11);
  f[4] = 0;
  f[5] = static_cast<uint16_t>(s.BrFbAux << 14);
  r.e.PwrFilFirst = 0;
  r.e.PwrFilAc = r.filAc + r.incAc;
  r.e.PwrFilDc = r.filDc + r.incDc;
  r.e.MppPwrFilFirst = 0;
  r.e.MppPwrFil = r.mppPwr + r.mppInc;
}

}  // namespace

// ------------------------------------------------------ shared blocks ---
void QTX_T2MovMean(QtxT2MovMean* m, uint32_t* chart, uint32_t bit, float x, bool run) {
  if ((*chart & bit) == 0) {
    *chart |= bit;
    m->Div = 1;
    m->Cnt = 1;
    m->Idx = 1;
    m->Sum = 0.0f;
    m->Avg = 0.0f;
    return;
  }
  m->Div = static_cast<uint16_t>(m->Div + 1);
  if (m->Div < 5) return;
  m->Div = 0;
  const uint16_t i = m->Idx <= 60 ? m->Idx : 0;
  m->Buf[i] = x;
  const uint16_t next = static_cast<uint16_t>(i + 1);
  const uint16_t oldest = next > 60 ? 0 : next;
  m->Sum = m->Sum + m->Buf[i] - m->Buf[oldest];
  m->Avg = m->Sum / 60.0f;
  m->Idx = next > 60 ? 0 : next;
  // The run counter is not bounded: it wraps by unsigned arithmetic.
  m->Cnt = run ? static_cast<int32_t>(static_cast<uint32_t>(m->Cnt) + 1u) : 0;
}

float QTX_T2Rms(float x, float y) {
  const float ss = y * y + x * x;
  return static_cast<float>(std::sqrt(static_cast<double>(ss))) * 0.70710677f;
}

void QTX_Task2PhasorRead(float* a, float* b, float* c, float* v, QtxTask2Ext* e) {
  float* out[4] = {a, b, c, v};
  for (int g = 0; g < 4; ++g) {
    e->PhsBuf_Busy[g] = 1;
    std::memcpy(out[g], e->PhsBuf[g], 6 * sizeof(float));
    e->PhsBuf_Busy[g] = 0;
  }
}

// ------------------------------------------------------------ the step ---
void QTX_Task2Step(unsigned char* record) {
  Task2Run r;
  r.b = QTX_BlockOfRecord(record);
  r.e = qtx_t2ext_get(r.b);
  r.t2 = qtx_rec_get<QtxTask2Work>(r.b);
  r.sc = qtx_rec_get<QtxSeqChart>(r.b);

  QTX_T2SubRate(r);
  if (r.sub1) {
    // Task 3's values for this task, all taken together.
    const QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(r.b);
    r.e.MeasSclD = t3.MeasSclD;
    r.e.MeasSclE = t3.MeasSclE;
    r.e.Eff_PwrFilCoef = t3.Eff_PwrFilCoef;
    r.e.Eff_PwrFilRst = t3.Eff_PwrFilRst;
    r.e.AcFilReactT2 = r.e.AcFilReact;
  }
  QTX_T2StatusOut(r);
  QTX_T2DcQuantities(r);
  QTX_T2MovMean(&r.e.DcPwrAvg, &r.e.ChartWord, kT2ActDcMean, r.e.Cur.DcPwr, r.F && r.e.BrRun != 0);
  QTX_T2Phasors(r);
  QTX_T2Snapshot(r);
  QTX_T2ToTask0(r);
  QTX_T2PowerFilters(r);
  QTX_T2MovMean(&r.e.AcPwrAvg, &r.e.ChartWord, kT2ActAcMean, r.e.AcPwr, (r.e.OpModeT2 == 12 || r.e.OpModeT2 == 0) && r.F);
  QTX_T2Feedback(r);
  QTX_T2PvChart(r);
  QTX_T2MppFilter(r);
  QTX_T2Monitors(r);
  QTX_T2SeqChart(r);
  pair_put(r.e.ToT1.Snap, r.e.Cur);
  QTX_T2RecToT1(r);
  QTX_T2End(r);

  qtx_rec_put(r.b, r.t2);
  qtx_rec_put(r.b, r.sc);
  qtx_t2ext_put(r.b, r.e);
}

}  // namespace korva
