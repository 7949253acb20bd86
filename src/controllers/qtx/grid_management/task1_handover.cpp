// The grid-management task's hand-over to the other tasks: the fast task's
// plain fields of the DC side, the current references and the modes (each
// written into the field the fast task reads), the busy-flag buffers and
// plain fields of task 2 and task 3, the per-bridge phasor groups of task
// 2, and the previous-step values the next step hands on.
//
// Two-slot buffers of the fast task: within one model call the tasks run
// one after the other and the fast task reads its field only in its own
// step, so the value goes straight into the field it reads.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr std::size_t kIn = offsetof(QtxFastWork, In);

template <class T>
void fast_in(QtxInstanceBlock* b, std::size_t field, T v) {
  qtx_rec_field_put<QtxFastWork>(b, kIn + field, v);
}
template <class T>
void fast_w(QtxInstanceBlock* b, std::size_t field, T v) {
  qtx_rec_field_put<QtxFastWork>(b, field, v);
}
// A busy-flag buffer of a slower task: written only while its reader's
// flag is clear.
template <class T, class V>
void busy_put(T& buf, uint8_t busy, V v) {
  if (busy == 0) buf = static_cast<T>(v);
}

bool brg_running(const QtxOpOut& o) {
  return o.OpOut_BrgRunSt[0] == 2 || o.OpOut_BrgRunSt[1] == 2 || o.OpOut_BrgRunSt[2] == 2;
}

// The chart holds a stack's DC link at its own set-point (the stack
// selection and the DC source's ramp: mode 5 with the chart's set-point
// taken as it stands), before the stack's DC breaker closes: the bridge then
// charges or discharges that isolated link from the grid.
bool link_from_grid(const QtxOpOut& o) { return o.CnvMod == 5 && o.DcVolSpt_Mod == 4; }

// The d current that may charge such a link, per unit of the rated peak
// current: it bounds the power drawn from the grid while the DC breaker is
// open (some 20 kW at the rated voltage, many times what the set-point's
// ramp of 0.05 V/ms asks of the link's capacitors). Without it the lower d
// current of the DC-side voltage control stays at 0 outside a battery's
// charging (the d set-point of a unit that does not feed is the rated
// current), and the control could only lower the link.
constexpr float kLinkChaAmpFrac = 0.005f;
// The same for the link of a bridge connected on its AC side alone, which
// holds its link from the grid for as long as it gives reactive power at
// night (some 85 kW at the rated voltage).
constexpr float kAcOnlyChaAmpFrac = 0.02f;

float t3_val(const QtxInstanceBlock* b, std::size_t field) {
  return qtx_rec_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, ToT1) + field);
}

}  // namespace

void QTX_Task1OutAFast(QtxT1Step& t, const QtxGriMngCurSpt& c, const QtxGriMngOvAmpExt& ov) {
  const QtxT1Xfer& x = ov.Xfer;
  QtxGriMngWork& g = t.g;
  QtxInstanceBlock* b = t.b;
  const QtxOpOut& o = g.GriMngOut;
  const int32_t mode = static_cast<int32_t>(o.CnvMod);
  const bool dcmod = o.DcVolSpt_Mod != 0;
  // Current references, modes and selectors.
  fast_in(b, offsetof(QtxFastHandOver, AcCtl_HiDynReq), o.OpOut_HiDynReq);
  fast_in(b, offsetof(QtxFastHandOver, FrtTest_Ena), g.GriMng_TestEna);
  const float vmag = 0.0015f * std::max(ov.GriMng_VolMagFil, 15.0f);
  const float amp_va = g.GriMng_VAMax / vmag;
  const float base = std::min(amp_va, g.GriMng_AmpMax);
  fast_w(b, offsetof(QtxFastWork, VecLenAmpLimBase), base);
  fast_w(b, offsetof(QtxFastWork, VecLenSptIn), g.GriMng_VolSptOut);
  fast_in(b, offsetof(QtxFastHandOver, AcCtl_DQFrzTrgWord), o.OpOut_DQFrzTrg);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_HiDynEna), g.GriMng_HiDynEna);
  QtxAmpRefIn ar = qtx_rec_get<QtxAmpRefIn>(b);
  for (int k = 0; k < 2; ++k) {
    ar.AcCtl_AmpNsDQSptGm[k] = o.OpOut_AmpNsDQSpt[k];
    ar.AcCtl_AmpPsDQSptGm[k] = o.OpOut_AmpPsDQSpt[k];
  }
  qtx_rec_put(b, ar);
  fast_in(b, offsetof(QtxFastHandOver, AcCtl_AmpSptSel), static_cast<uint16_t>(o.OpOut_RefSrcSel));
  const QtxT3GfmFrt k = qtx_t3coef_get<QtxT3GfmFrt>(b, offsetof(QtxTask3CoefExt, GfmFrt));
  qtx_rec_field_put<QtxGriFormLimIn>(b, offsetof(QtxGriFormLimIn, GriForm_AmpMax),
                                     QTX_OvAmpAmpBase(t, ov, k.GriForm_OvAmp_AmpMax));
  g.CtlSetSel = static_cast<uint16_t>(o.OpOut_CtlSetSel);
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, CtlSetSel), g.CtlSetSel);
  g.AcCtl_AmpMaxByVAT1 = base == amp_va ? 1 : 0;
  // The DC side.
  QtxVecLenIn vl = qtx_rec_get<QtxVecLenIn>(b);
  g.DcCtl_DclVolCtlEna = mode == 7 && dcmod ? 1 : 0;
  vl.DcCtl_DclVolCtlEna = g.DcCtl_DclVolCtlEna;
  vl.DcCtl_DclVolSpt = g.GriMng_DcVolSpt;
  vl.DcCtl_DclVolMinSpt = g.GriMng_BatVolDynMin;
  vl.VADrt_WSpt = g.VADrt_WSpt;
  qtx_rec_put(b, vl);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_SrcSel), o.GriMng_DcCtlMod);
  g.Dcs_HpEna = o.OpOut_HpEna;
  g.Dcs_AmpEnaC = o.OpOut_AmpCeilEna;
  qtx_ext_field_put(b->FastFreqExt, offsetof(QtxFastFreqExt, DvIn) + offsetof(QtxDcsVolIn, Dcs_HpEna), g.Dcs_HpEna);
  qtx_ext_field_put(b->FastFreqExt, offsetof(QtxFastFreqExt, DvIn) + offsetof(QtxDcsVolIn, Dcs_AmpEnaC), g.Dcs_AmpEnaC);
  fast_in(b, offsetof(QtxFastHandOver, GriMng_DcMod), o.DcVolSpt_Mod);
  QtxDcBandIn db = qtx_rec_get<QtxDcBandIn>(b);
  g.DcCtl_DclVolLimEna = mode == 8 && dcmod ? 1 : 0;
  db.DcCtl_DclVolLimEna = g.DcCtl_DclVolLimEna;
  db.Dcs_DclVolMaxSpt = g.GriMng_BatVolDynMax;
  db.Dcs_DcAmpMaxM5 = g.GriMng_BatAmpDynMax;
  db.Dcs_DcAmpMinM5 = g.GriMng_BatAmpDynMin;
  qtx_rec_put(b, db);
  QtxDcsLimIn dl = qtx_ext_field_get<QtxDcsLimIn>(b->FastDcsExt, offsetof(QtxFastDcsExt, In));
  // The lower d current's upper bound: the chart's low-capacity current;
  // while the bridge holds an isolated link at the chart's set-point it may
  // also draw the small charging current that raises the link.
  // So may a bridge that the chart connected on its AC side alone (Connect's
  // ConnAcOnlyFlg, command 4's reactive power at night) while it holds its
  // link in converter mode 5 (FeedAlt's link at AcPkMax + DcVolSptOfs) with
  // its DC breaker open (no stack released): without the charging current the link stays where the
  // grid's diodes left it, below the line-to-line peak, and the bridge
  // over-modulates and absorbs a growing reactive power.
  // That link carries the bridge's own losses at its reactive current too
  // (some 43 kW at 0.3 of the rated reactive power absorbed), so the bound
  // is the larger kAcOnlyChaAmpFrac.
  const bool ac_only = mode == 5 && g.StkSeq_Rls[0] == 0 && g.StkSeq_Rls[1] == 0 && g.StkSeq_Rls[2] == 0 &&
                       qtx_rec_field_get<QtxOpChartWork, uint16_t>(b, offsetof(QtxOpChartWork, ConnAcOnlyFlg)) != 0;
  const float cha = ac_only ? kAcOnlyChaAmpFrac : link_from_grid(o) ? kLinkChaAmpFrac : 0.0f;
  dl.Dcs_AmpLoCapIn = cha > 0.0f ? std::min(o.OpOut_LoCapAmp, -cha * b->par.AmpRtgPk) : o.OpOut_LoCapAmp;
  dl.Dcs_DcAmpSpt2 = g.GriMng_DcAmpSpt;
  dl.Dcs_AmpMinIn = c.Dcs_AmpMinIn;
  dl.Dcs_PwrLo = t3_val(b, offsetof(QtxT3ToT1, T3Val_1));
  dl.Dcs_PwrMaxA = t3_val(b, offsetof(QtxT3ToT1, T3Val_2));
  dl.Dcs_PwrChaMax = g.DcDc_Val1;
  dl.Dcs_PwrMaxB = g.DcDc_Val2;
  // The DC current limit of the DC-side limits: the DC current's dynamic
  // maximum of the command area (a configuration key). The pass-through
  // command value that would otherwise stand here keeps its default of 2,
  // which as a limit in amperes would hold every unit at no power.
  dl.Dcs_DcAmpMax = g.GriMng_BatAmpDynMax;
  qtx_ext_field_put(b->FastDcsExt, offsetof(QtxFastDcsExt, In), dl);
  fast_w(b, offsetof(QtxFastWork, Dcs_PwrHi), g.DcDc_Sum);
  fast_in(b, offsetof(QtxFastHandOver, GriMng_DcSta), static_cast<int32_t>(g.GriMng_Tsk2Val3));
  fast_in(b, offsetof(QtxFastHandOver, Dcs_GriChaAct), g.GriMng_WNegEna);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_BrgNoMod2), static_cast<uint8_t>(brg_running(o) ? 0 : 1));
  fast_in(b, offsetof(QtxFastHandOver, Dcs_LimEnaA), static_cast<uint8_t>(mode == 5 && dcmod ? 1 : 0));
  fast_w(b, offsetof(QtxFastWork, Dcs_PwrRef), std::min(g.GriMng_WSptMax, o.GriMng_WSpt));
  fast_in(b, offsetof(QtxFastHandOver, Dcs_FrtIn), g.Frt_Act);
  g.Dcs_LoCapZero = static_cast<uint8_t>(o.OpOut_LoCapFlg);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_GriPriAct), g.GriMng_GriPriEna);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_ChaBits), g.GriMng_DcsCmd);
  fast_in(b, offsetof(QtxFastHandOver, Dcs_BrgMod), static_cast<uint16_t>(o.OpOut_BrgMod));
  fast_in(b, offsetof(QtxFastHandOver, Dcs_LimEnaB), o.OpOut_Lim2Ena);
  fast_w(b, offsetof(QtxFastWork, DcCtl_DclVolCtlMaxB), g.GriMng_VolSptOut);
  // The power-derived upper limit of the DC-link voltage control, only in
  // control mode 7 (held otherwise).
  if (mode == 7) {
    float a;
    if (x.DcCtlMax_AmpFilRan == 0) {
      a = x.DcCtlMax_AmpFilStart;
      if (kDcCtlMax_MagSel < 1) a = std::sqrt(2.0f * a * a);
    } else {
      a = g.DcCtlMax_AmpFil[0];
      if (kDcCtlMax_MagSel < 1)
        a = std::sqrt(g.DcCtlMax_AmpFil[0] * g.DcCtlMax_AmpFil[0] + g.DcCtlMax_AmpFil[1] * g.DcCtlMax_AmpFil[1]);
    }
    g.DcCtl_VolMaxByPwr = g.VADrt_WSpt / (0.0015f * std::max(a, 15.0f));
  }
  fast_w(b, offsetof(QtxFastWork, DcCtl_DclVolCtlMaxA), g.DcCtl_VolMaxByPwr);
}

void QTX_Task1OutA2(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxTask3HandIn h3 = qtx_rec_field_get<QtxTask3Work, QtxTask3HandIn>(t.b, offsetof(QtxTask3Work, HandIn));
  busy_put(h3.GriMng_SptLimChartEna, h3.GriMng_SptLimChartEna_Busy, g.GriMng_SptLimChartEna);
  busy_put(h3.GriEvt_Hold, h3.GriEvt_Hold_Busy, g.GriEvt_Hold);
  qtx_rec_field_put<QtxTask3Work>(t.b, offsetof(QtxTask3Work, HandIn), h3);
  // The bridges the modulation may release: all three in the open-loop
  // test way. The same way word selects the fast task's modulation and
  // pulse release. A bridge whose DC breaker is open (the stack sequence
  // has not released it) gets no pulses, except where the chart connects
  // the AC side alone or holds the isolated link at its set-point (the
  // DC-side voltage control then raises the link to its source within the
  // charging current above): any other modulation on the isolated DC link
  // draws the link down and power from the grid, and the breaker then
  // closes on a link far from its source.
  uint16_t run = g.GriMngOut.OpOut_RunEna;
  uint16_t closed = 0;
  for (int k = 0; k < 3; ++k)
    if (g.StkSeq_Rls[k] != 0) closed = static_cast<uint16_t>(closed | (1u << k));
  const bool ac_only = qtx_rec_field_get<QtxOpChartWork, uint16_t>(t.b, offsetof(QtxOpChartWork, ConnAcOnlyFlg)) != 0;
  const bool holds = link_from_grid(g.GriMngOut);
  if (!ac_only && !holds) run = static_cast<uint16_t>(run & (closed | ~7u));
  g.PwmBrgMask = kPwmWaySel == 1 ? kPwmBrgMask_Fix : run;
  // Released bridges that hold an isolated link: the fast task guards
  // them (it blocks their pulses once their current leaves its set-point).
  g.PwmLinkHold = kPwmWaySel != 1 && !ac_only && holds && (run & 7u & ~closed) != 0 ? 1 : 0;
  fast_in(t.b, offsetof(QtxFastHandOver, PwmWaySel), kPwmWaySel);
}

void QTX_Task1OutB(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const uint16_t run = g.GriMngOut.OpOut_RunEna;
  g.HzDevCor_EnaT1 = g.GriMng_HzDevCorMod == 1 && run != 0 ? 1 : 0;
  g.DcsHp_FilCoefScale = g.Frt_Act != 0 && g.GriMng_CurMod == 5 ? 10.0f : 1.0f;
}

void QTX_Task1OutC(QtxT1Step& t, const QtxT1Xfer& x) {
  QtxGriMngWork& g = t.g;
  QtxInstanceBlock* b = t.b;
  const QtxOpOut& o = g.GriMngOut;
  g.Pld_EnaT1 = g.GriMng_PldMod == 1 && o.OpOut_RunEna != 0 ? 1 : 0;
  // Task 2: the previous step's status values, the main switch's
  // feedback and the per-bridge phasor groups.
  QtxTask2HandIn h2 = qtx_rec_field_get<QtxTask2Work, QtxTask2HandIn>(b, offsetof(QtxTask2Work, HandIn));
  const int32_t opst = t.st.GriMng_OpStPrev;
  h2.GriMng_StaWordF = x.GriMng_StaWordFPrev;
  h2.GriMng_BrgRunFlg = x.BrgRunFlgPrev;
  h2.GriMng_OpStPlain = opst;
  h2.GriMng_StaWordB = x.GriMng_StaWordBPrev;
  busy_put(h2.Sw2_MainFb, h2.Sw2_MainFb_Busy, t.st.Sw2_MainFb);
  // The bridge current phasors as the fast task last published them.
  struct Fund {
    float v[3][6];
  };
  const Fund fund = qtx_rec_field_get<QtxInvAmpWork, Fund>(b, offsetof(QtxInvAmpWork, BrgAmp_Fund));
  QTX_Task2BufWrite(fund.v[0], fund.v[1], fund.v[2], g.Snap_VolLLFund, b->T2Ext);
  // The fast task's current processing.
  fast_in(b, offsetof(QtxFastHandOver, ActDmp_FilSel), static_cast<uint8_t>(opst == 10 ? 1 : 0));
  fast_in(b, offsetof(QtxFastHandOver, InvCtl_RunFlg), static_cast<uint16_t>(opst >= 2 ? 1 : 0));
  fast_in(b, offsetof(QtxFastHandOver, ImpAdpt_Act),
          static_cast<uint16_t>(t.p.ImpAdpt_Mod == 1 && x.StaRec_Sw1HoldPrev != 0 ? 1 : 0));
  fast_in(b, offsetof(QtxFastHandOver, CapCmp_Ena), t.st.Sw2_MainFb);
  // The previous step's values for the fast task and task 3.
  QtxTask3HandIn h3 = qtx_rec_field_get<QtxTask3Work, QtxTask3HandIn>(b, offsetof(QtxTask3Work, HandIn));
  h3.GriMng_SptLimChartEnaPrev = x.SptLimChartEnaPrev;
  qtx_rec_field_put<QtxTask3Work>(b, offsetof(QtxTask3Work, HandIn), h3);
  fast_in(b, offsetof(QtxFastHandOver, GriForm_HzRef), x.GriMng_HzSptOutPrev);
  fast_in(b, offsetof(QtxFastHandOver, SyncSrcMod), x.SyncSrcModPrev);
  fast_in(b, offsetof(QtxFastHandOver, DcVol_SrcSel), static_cast<uint16_t>(x.DcVol_SrcSelPrev));
  qtx_rec_field_put<QtxFastHandOverB>(b, offsetof(QtxFastHandOverB, FrtHiGra_Act), x.FrtHiGra_ActPrev);
  fast_in(b, offsetof(QtxFastHandOver, GriForm_CorrEna), x.GriForm_CorrEnaPrev);
  fast_in(b, offsetof(QtxFastHandOver, GriForm_PhsSeq), x.GriForm_PhsSeqPrev);
  // Task 2: the status record's word and the DC side's command word.
  busy_put(h2.StaRec_Tsk2OutA, h2.StaRec_Tsk2OutA_Busy, g.StaRec.StaRec_Tsk2OutA);
  busy_put(h2.Dcs_CmdWord, h2.Dcs_CmdWord_Busy, g.In.Dcs_CmdWord);
  qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, HandIn), h2);
  // The bridge flags task 2 passes on as its first three status outputs,
  // which come back as the bridges' feedback bytes: the stacks' releases.
  for (int k = 0; k < 3; ++k)
    qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, StaOut1) + k, o.OpOut_BrgBytes[k]);
  // Task 2's production flag and power means: the operating state, the
  // bridges' run flag and the filtered active power.
  qtx_ext_field_put(b->T2Ext, offsetof(QtxTask2Ext, OpStaT2), opst);
  qtx_ext_field_put(b->T2Ext, offsetof(QtxTask2Ext, BrRun), static_cast<uint16_t>(x.BrgRunFlgPrev));
  qtx_ext_field_put(b->T2Ext, offsetof(QtxTask2Ext, AcPwr), g.GriMng_WMeas);
  // The number of bridges in operation (those the chart runs): task 2
  // scales the largest and the smallest bridge DC current by it into the
  // totals that the DC side's current limits act on.
  qtx_ext_field_put(b->T2Ext, offsetof(QtxTask2Ext, BrCnt),
                    static_cast<uint16_t>(std::popcount(static_cast<unsigned>(o.OpOut_RunEna & 7u))));
  // The maximum-power-point tracker's command is the DC mode: below 2 it
  // waits, 2-4 track, 5 follows the chart's DC-link voltage setpoint and 6
  // holds, as the chart's modes 0/1 (stopped, ramped setpoint), 2 (feed-in
  // on the tracker), 3/4 (source and stack start), 5 (battery, grid
  // forming) and 6 (limited feed) use the DC link.
  qtx_ext_field_put(b->T2Ext, offsetof(QtxTask2Ext, MppCmd), o.DcVolSpt_Mod);
  qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, MppDcVolSpt), g.StaRec.DcVolSpt);
}

void QTX_Task1OutD(QtxT1Step& t) {
  QtxTask2HandIn h2 = qtx_rec_field_get<QtxTask2Work, QtxTask2HandIn>(t.b, offsetof(QtxTask2Work, HandIn));
  busy_put(h2.CtlOutWord_Copy, h2.CtlOutWord_Copy_Busy, t.st.CtlOutWord_Copy);
  qtx_rec_field_put<QtxTask2Work>(t.b, offsetof(QtxTask2Work, HandIn), h2);
}

void QTX_Task1XferClosing(QtxT1Step& t, QtxT1Xfer& x) {
  QtxGriMngWork& g = t.g;
  const QtxOpOut& o = g.GriMngOut;
  // The DC side's current filter.
  for (int k = 0; k < 2; ++k) {
    const float y = x.DcCtlMax_AmpFilRan == 0 ? x.DcCtlMax_AmpFilStart : g.DcCtlMax_AmpFil[k];
    g.DcCtlMax_AmpFil[k] = y + (g.In.AmpGri_PsDQ[k] - y) * x.DcCtlMax_AmpFilCoef;
  }
  x.DcCtlMax_AmpFilRan = 1;
  // Previous-step values for block C.
  x.GriMng_StaWordFPrev = o.GriMng_StaWordF;
  x.BrgRunFlgPrev = brg_running(o) ? 1 : 0;
  x.GriMng_StaWordBPrev = o.GriMng_StaWordB;
  x.StaRec_Sw1HoldPrev = o.OpOut_Sw1Hold;
  x.SptLimChartEnaPrev = g.GriMng_SptLimChartEna;
  x.GriMng_HzSptOutPrev = g.GriMng_HzSptOut;
  x.SyncSrcModPrev = o.SyncSrcMod;
  x.DcVol_SrcSelPrev = o.DcVol_SrcSel;
  x.FrtHiGra_ActPrev = o.FrtHiGra_Act;
  x.GriForm_CorrEnaPrev = o.GriForm_CorrEna;
  x.GriForm_PhsSeqPrev = o.GriForm_PhsSeq;
}

void QTX_Task2BufWrite(const float* a, const float* b, const float* c, const float* v,
                       uint8_t (&buf)[sizeof(QtxTask2Ext)]) {
  const float* src[4] = {a, b, c, v};
  for (int k = 0; k < 4; ++k) {
    if (buf[offsetof(QtxTask2Ext, PhsBuf_Busy) + k] != 0) continue;
    std::memcpy(buf + offsetof(QtxTask2Ext, PhsBuf) + k * 6 * sizeof(float), src[k], 6 * sizeof(float));
  }
}

}  // namespace korva
