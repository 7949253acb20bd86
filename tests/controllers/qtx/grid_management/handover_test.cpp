// The task's hand-over to the fast task, task 2 and task 3: each value in
// the field its reader reads, the busy-flag buffers kept while their
// reader's flag is set, the values of the previous step one step late,
// the chart's source modes, and task 3's power-control coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "controllers/qtx/task3/task3.hpp"
#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

struct Hand : Sections {
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);
  Hand() {
    // Task 3's power-control set as task 3 forms it.
    QtxT3PwrCtl pc{};
    QtxFastHandOverB hb = qtx_rec_get<QtxFastHandOverB>(b);
    QTX_T3PwrCtl(p, pc, hb);
    qtx_t3coef_put(b, offsetof(QtxTask3CoefExt, PwrCtl), pc);
    QTX_CurSptCoef(t, c, ov.Xfer);
    c.Meas_First = 1;
  }
  QtxFastHandOver in() const { return qtx_rec_get<QtxFastWork>(b).In; }
  QtxTask2HandIn h2() const { return qtx_rec_field_get<QtxTask2Work, QtxTask2HandIn>(b, offsetof(QtxTask2Work, HandIn)); }
  void put_h2(const QtxTask2HandIn& h) { qtx_rec_field_put<QtxTask2Work>(b, offsetof(QtxTask2Work, HandIn), h); }
  QtxTask3HandIn h3() const { return qtx_rec_field_get<QtxTask3Work, QtxTask3HandIn>(b, offsetof(QtxTask3Work, HandIn)); }
};

TEST(QtxT1HandOver, BlockAValuesInTheFieldsTheFastTaskReads) {
  Hand x;
  QtxOpOut& o = x.g.GriMngOut;
  o.CnvMod = 5;
  o.DcVolSpt_Mod = 3;
  o.GriMng_DcCtlMod = 2;
  o.OpOut_HiDynReq = 11;
  o.OpOut_DQFrzTrg = 12;
  o.OpOut_RefSrcSel = 13;
  o.OpOut_CtlSetSel = 3;
  o.OpOut_HpEna = 1;
  o.OpOut_AmpCeilEna = 1;
  o.OpOut_Lim2Ena = 15;
  o.OpOut_BrgMod = 16;
  o.OpOut_LoCapAmp = 17.5f;
  o.OpOut_BrgRunSt[0] = 1;
  o.OpOut_BrgRunSt[1] = 2;
  o.OpOut_AmpNsDQSpt[0] = 1.5f;
  o.OpOut_AmpNsDQSpt[1] = -2.5f;
  o.OpOut_AmpPsDQSpt[0] = 3.5f;
  o.OpOut_AmpPsDQSpt[1] = -4.5f;
  o.GriMng_WSpt = 900.0f;
  x.g.GriMng_WSptMax = 800.0f;
  x.g.GriMng_TestEna = 1;
  x.g.GriMng_HiDynEna = 1;
  x.g.GriMng_WNegEna = 1;
  x.g.GriMng_GriPriEna = 1;
  x.g.GriMng_DcsCmd = 21;
  x.g.GriMng_Tsk2Val3 = 22;
  x.g.Frt_Act = 1;
  x.g.GriMng_DcVolSpt = 700.0f;
  x.g.GriMng_BatVolDynMin = 600.0f;
  x.g.GriMng_BatVolDynMax = 800.0f;
  x.g.GriMng_BatAmpDynMin = -30.0f;
  x.g.GriMng_BatAmpDynMax = 40.0f;
  x.g.GriMng_DcAmpSpt = 12.0f;
  x.g.GriMng_CmdVal = 55.0f;
  x.g.GriMng_VolSptOut = 1.02f;
  x.g.DcDc_Sum = 5.0f;
  x.g.DcDc_Val1 = 6.0f;
  x.g.DcDc_Val2 = 7.0f;
  x.g.VADrt_WSpt = 450.0f;
  x.g.GriMngOut.GriMng_FeedMod = 0;
  x.g.GriMng_AmpMax = 100.0f;
  x.g.GriMng_VAMax = 1.0e6f;
  QTX_Task1OutA(x.t, x.c, x.ov);
  const QtxFastHandOver in = x.in();
  EXPECT_EQ(in.AcCtl_HiDynReq, 11);
  EXPECT_EQ(in.AcCtl_DQFrzTrgWord, 12);
  EXPECT_EQ(in.AcCtl_AmpSptSel, 13);
  EXPECT_EQ(in.FrtTest_Ena, 1);
  EXPECT_EQ(in.Dcs_SrcSel, 2);
  EXPECT_EQ(in.GriMng_DcMod, 3);
  EXPECT_EQ(in.Dcs_LimEnaA, 1);  // mode 5 with a DC mode
  EXPECT_EQ(in.Dcs_BrgNoMod2, 0);  // bridge 2 runs
  EXPECT_EQ(in.Dcs_HiDynEna, 1);
  EXPECT_EQ(in.Dcs_GriChaAct, 1);
  EXPECT_EQ(in.Dcs_GriPriAct, 1);
  EXPECT_EQ(in.Dcs_ChaBits, 21);
  EXPECT_EQ(in.GriMng_DcSta, 22);
  EXPECT_EQ(in.Dcs_FrtIn, 1);
  EXPECT_EQ(in.Dcs_BrgMod, 16);
  EXPECT_EQ(in.Dcs_LimEnaB, 15);
  EXPECT_EQ(qtx_rec_get<QtxFastHandOverB>(x.b).CtlSetSel, 3);
  const QtxAmpRefIn ar = qtx_rec_get<QtxAmpRefIn>(x.b);
  EXPECT_EQ(ar.AcCtl_AmpNsDQSptGm[1], -2.5f);
  EXPECT_EQ(ar.AcCtl_AmpPsDQSptGm[0], 3.5f);
  const QtxVecLenIn vl = qtx_rec_get<QtxVecLenIn>(x.b);
  EXPECT_EQ(vl.DcCtl_DclVolCtlEna, 0);  // mode 7 only
  EXPECT_EQ(vl.DcCtl_DclVolSpt, 700.0f);
  EXPECT_EQ(vl.DcCtl_DclVolMinSpt, 600.0f);
  EXPECT_EQ(vl.VADrt_WSpt, 450.0f);
  const QtxDcBandIn db = qtx_rec_get<QtxDcBandIn>(x.b);
  EXPECT_EQ(db.DcCtl_DclVolLimEna, 0);  // mode 8 only
  EXPECT_EQ(db.Dcs_DclVolMaxSpt, 800.0f);
  EXPECT_EQ(db.Dcs_DcAmpMinM5, -30.0f);
  EXPECT_EQ(db.Dcs_DcAmpMaxM5, 40.0f);
  const QtxFastDcsExt de = qtx_fastdcs_get(x.b);
  EXPECT_EQ(de.In.Dcs_AmpLoCapIn, 17.5f);
  EXPECT_EQ(de.In.Dcs_DcAmpSpt2, 12.0f);
  EXPECT_EQ(de.In.Dcs_DcAmpMax, 40.0f);  // the DC current's dynamic maximum, not the pass-through value
  EXPECT_EQ(de.In.Dcs_PwrChaMax, 6.0f);
  EXPECT_EQ(de.In.Dcs_PwrMaxB, 7.0f);
  EXPECT_EQ(de.In.Dcs_AmpMinIn, -std::min(100.0f, x.p.AmpRtgPk));
  const QtxFastFreqExt fe = qtx_fastfreq_get(x.b);
  EXPECT_EQ(fe.DvIn.Dcs_HpEna, 1);
  EXPECT_EQ(fe.DvIn.Dcs_AmpEnaC, 1);
  const QtxFastWork fw = qtx_rec_get<QtxFastWork>(x.b);
  EXPECT_EQ(fw.Dcs_PwrHi, 5.0f);
  EXPECT_EQ(fw.Dcs_PwrRef, 800.0f);  // the smaller of the maximum and the set-point
  EXPECT_EQ(fw.DcCtl_DclVolCtlMaxB, 1.02f);
  EXPECT_EQ(fw.DcCtl_DclVolCtlMaxA, 0.0f);  // 0 until control mode 7 is first reached

  // The vector length's current base: the apparent-power current when it
  // is the smaller (flag 1), else the current limit (flag 0).
  struct Row {
    float vamax, ampmax, vmag;
  } rows[] = {{300.0f, 1.0e6f, 400.0f}, {300.0f, 1.0f, 400.0f}, {300.0f, 1.0e6f, 3.0f}};
  for (const Row& r : rows) {
    x.g.GriMng_VAMax = r.vamax;
    x.g.GriMng_AmpMax = r.ampmax;
    x.ov.GriMng_VolMagFil = r.vmag;
    QTX_Task1OutA(x.t, x.c, x.ov);
    const float ia = r.vamax / (0.0015f * std::max(r.vmag, 15.0f));
    EXPECT_EQ(qtx_rec_get<QtxFastWork>(x.b).VecLenAmpLimBase, std::min(ia, r.ampmax)) << r.ampmax << " " << r.vmag;
    EXPECT_EQ(x.g.AcCtl_AmpMaxByVAT1, ia <= r.ampmax ? 1 : 0) << r.ampmax << " " << r.vmag;
  }

  // Control mode 7: the power-derived voltage limit from the DC side's
  // current filter (its start value on the first step), held after it.
  o.CnvMod = 7;
  x.ov.Xfer.DcCtlMax_AmpFilStart = 20.0f;
  QTX_Task1OutA(x.t, x.c, x.ov);
  EXPECT_EQ(qtx_rec_get<QtxVecLenIn>(x.b).DcCtl_DclVolCtlEna, 1);
  EXPECT_FLOAT_EQ(x.g.DcCtl_VolMaxByPwr, 450.0f / (0.0015f * 20.0f));
  x.ov.Xfer.DcCtlMax_AmpFilRan = 1;
  x.g.DcCtlMax_AmpFil[0] = 5.0f;  // below the floor of 15
  QTX_Task1OutA(x.t, x.c, x.ov);
  EXPECT_FLOAT_EQ(x.g.DcCtl_VolMaxByPwr, 450.0f / (0.0015f * 15.0f));
  o.CnvMod = 8;
  x.g.VADrt_WSpt = 1.0f;
  QTX_Task1OutA(x.t, x.c, x.ov);
  EXPECT_FLOAT_EQ(x.g.DcCtl_VolMaxByPwr, 450.0f / (0.0015f * 15.0f));
  EXPECT_EQ(qtx_rec_get<QtxFastWork>(x.b).DcCtl_DclVolCtlMaxA, x.g.DcCtl_VolMaxByPwr);
  EXPECT_EQ(qtx_rec_get<QtxDcBandIn>(x.b).DcCtl_DclVolLimEna, 1);
}

TEST(QtxT1HandOver, BusyFlagBuffersKeepTheirValueWhileTheReaderCopies) {
  Hand x;
  x.g.GriMng_SptLimChartEna = 1;
  x.g.GriEvt_Hold = 9;
  x.st.Sw2_MainFb = 1;
  x.st.CtlOutWord_Copy = 77;
  x.g.StaRec.StaRec_Tsk2OutA = 78;
  x.g.In.Dcs_CmdWord = 79;
  for (uint8_t busy : {1, 0}) {
    QtxTask3HandIn h3 = x.h3();
    h3.GriMng_SptLimChartEna_Busy = h3.GriEvt_Hold_Busy = busy;
    qtx_rec_field_put<QtxTask3Work>(x.b, offsetof(QtxTask3Work, HandIn), h3);
    QtxTask2HandIn h2 = x.h2();
    h2.Sw2_MainFb_Busy = h2.CtlOutWord_Copy_Busy = h2.StaRec_Tsk2OutA_Busy = h2.Dcs_CmdWord_Busy = busy;
    x.put_h2(h2);
    QTX_Task1OutA2(x.t);
    QTX_Task1OutC(x.t, x.ov.Xfer);
    QTX_Task1OutD(x.t);
    const uint32_t want = busy ? 0 : 1;
    EXPECT_EQ(x.h3().GriMng_SptLimChartEna, want);
    EXPECT_EQ(x.h3().GriEvt_Hold, busy ? 0 : 9);
    EXPECT_EQ(x.h2().Sw2_MainFb, want);
    EXPECT_EQ(x.h2().CtlOutWord_Copy, busy ? 0u : 77u);
    EXPECT_EQ(x.h2().StaRec_Tsk2OutA, busy ? 0u : 78u);
    EXPECT_EQ(x.h2().Dcs_CmdWord, busy ? 0u : 79u);
  }
  // The four phasor groups: a busy group keeps its words.
  float a[6], c3[6], v[6];
  for (int i = 0; i < 6; ++i) {
    a[i] = 1.0f + i;
    c3[i] = 20.0f + i;
    v[i] = 30.0f + i;
  }
  QtxTask2Ext e = qtx_t2ext_get(x.b);
  e.PhsBuf_Busy[1] = 1;
  for (float& f : e.PhsBuf[1]) f = -1.0f;
  qtx_t2ext_put(x.b, e);
  QTX_Task2BufWrite(a, a, c3, v, x.b->T2Ext);
  e = qtx_t2ext_get(x.b);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(e.PhsBuf[0][i], a[i]);
    EXPECT_EQ(e.PhsBuf[1][i], -1.0f);
    EXPECT_EQ(e.PhsBuf[2][i], c3[i]);
    EXPECT_EQ(e.PhsBuf[3][i], v[i]);
  }
}

TEST(QtxT1HandOver, PreviousStepValuesReachTheReadersOneStepLate) {
  Hand x;
  QtxOpOut& o = x.g.GriMngOut;
  // Step 1 ends with these values; block C of step 2 hands them on.
  o.GriMng_StaWordF = 0x10001;
  o.GriMng_StaWordB = 0x20002;
  o.OpOut_BrgRunSt[2] = 2;
  o.OpOut_Sw1Hold = 1;
  o.SyncSrcMod = 3;
  o.DcVol_SrcSel = 2;
  o.FrtHiGra_Act = 1;
  o.GriForm_CorrEna = 1;
  o.GriForm_PhsSeq = -1;
  x.g.GriMng_HzSptOut = 50.2f;
  x.g.GriMng_SptLimChartEna = 1;
  x.st.GriMng_OpStPrev = 10;
  x.p.ImpAdpt_Mod = 1;
  QTX_Task1OutC(x.t, x.ov.Xfer);  // still the values before step 1
  EXPECT_EQ(x.in().SyncSrcMod, 0);
  EXPECT_EQ(x.h2().GriMng_StaWordF, 0u);
  QTX_Task1XferClosing(x.t, x.ov.Xfer);
  o = QtxOpOut{};
  x.g.GriMng_HzSptOut = 0.0f;
  QTX_Task1OutC(x.t, x.ov.Xfer);
  const QtxFastHandOver in = x.in();
  EXPECT_EQ(in.SyncSrcMod, 3);
  EXPECT_EQ(in.DcVol_SrcSel, 2);
  EXPECT_EQ(in.GriForm_CorrEna, 1);
  EXPECT_EQ(in.GriForm_PhsSeq, -1);
  EXPECT_EQ(in.GriForm_HzRef, 50.2f);
  EXPECT_EQ(qtx_rec_get<QtxFastHandOverB>(x.b).FrtHiGra_Act, 1);
  EXPECT_EQ(in.ImpAdpt_Act, 1);
  EXPECT_EQ(in.ActDmp_FilSel, 1);  // operating state 10
  EXPECT_EQ(in.InvCtl_RunFlg, 1);
  EXPECT_EQ(x.h3().GriMng_SptLimChartEnaPrev, 1u);
  const QtxTask2HandIn h2 = x.h2();
  EXPECT_EQ(h2.GriMng_StaWordF, 0x10001u);
  EXPECT_EQ(h2.GriMng_StaWordB, 0x20002u);
  EXPECT_EQ(h2.GriMng_BrgRunFlg, 1);
  EXPECT_EQ(h2.GriMng_OpStPlain, 10);
  // Operating states 0 and 1 leave the inverter's current processing off.
  x.st.GriMng_OpStPrev = 1;
  QTX_Task1OutC(x.t, x.ov.Xfer);
  EXPECT_EQ(x.in().InvCtl_RunFlg, 0);
  EXPECT_EQ(x.in().ActDmp_FilSel, 0);
}

// Task 2's production flag, DC mean run flag and AC power mean read the
// previous step's operating state, bridge run flag and active power; its
// first three status outputs, which come back as the bridge feedback
// bytes, carry the stacks' releases of this step.
TEST(QtxT1HandOver, TaskTwosStateRunFlagPowerAndBridgeFlags) {
  Hand x;
  x.st.GriMng_OpStPrev = 7;
  x.ov.Xfer.BrgRunFlgPrev = 1;
  x.g.GriMng_WMeas = -4.5f;
  const uint8_t rls[3] = {1, 0, 1};
  for (int k = 0; k < 3; ++k) x.g.GriMngOut.OpOut_BrgBytes[k] = rls[k];
  QTX_Task1OutC(x.t, x.ov.Xfer);
  const QtxTask2Ext e = qtx_t2ext_get(x.b);
  EXPECT_EQ(e.OpStaT2, 7);
  EXPECT_EQ(e.BrRun, 1);
  EXPECT_EQ(e.AcPwr, -4.5f);
  const QtxTask2Work w = qtx_rec_get<QtxTask2Work>(x.b);
  EXPECT_EQ(w.StaOut1, 1);
  EXPECT_EQ(w.StaOut2, 0);
  EXPECT_EQ(w.StaOut3, 1);
  EXPECT_EQ(w.StaOut4, 0);  // the other status fields have no source
}

// The chart's synchronisation source and feed mode in the record its
// readers copy, from its control type and control-type selection; what
// stood in the two fields before does not survive the step.
TEST(QtxT1HandOver, ChartSourceModesFromItsControlTypes) {
  const struct {
    int32_t ctl_typ;
    uint16_t typ_sel;
  } rows[] = {{0, 0}, {1, 3}, {2, 1}, {2, 2}, {3, 1}};
  for (const auto& r : rows) {
    Hand x;
    // The charts entered before, not run in this step.
    x.g.Charts_Init = 1;
    x.g.Charts_Act = 0;
    QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(x.b);
    oc.OpOut.OpCtlTyp = r.ctl_typ;
    oc.OpOut.CtlTypSel = r.typ_sel;
    oc.OpOut.SyncSrcMod = 9;
    oc.OpOut.GriMng_FeedMod = 9;
    qtx_rec_put(x.b, oc);
    QTX_Task1Charts(x.t);
    QTX_StatusRecord(x.t);
    EXPECT_EQ(x.g.StaRec.SyncSrcMod, r.ctl_typ) << r.ctl_typ << " " << r.typ_sel;
    EXPECT_EQ(x.g.StaRec.GriMng_FeedMod, r.typ_sel) << r.ctl_typ << " " << r.typ_sel;
    oc = qtx_rec_get<QtxOpChartWork>(x.b);
    EXPECT_EQ(oc.OpOut.SyncSrcMod, r.ctl_typ);
    EXPECT_EQ(oc.OpOut.GriMng_FeedMod, r.typ_sel);
    EXPECT_EQ(oc.OpOut.OpCtlTyp, r.ctl_typ);  // the chart's own fields kept
    EXPECT_EQ(oc.OpOut.CtlTypSel, r.typ_sel);
  }
}

TEST(QtxT1HandOver, TaskThreesFilterCoefficientsAndTheDcCurrentFilter) {
  Hand x;
  const QtxT3PwrCtl pc = qtx_t3coef_get<QtxT3PwrCtl>(x.b, offsetof(QtxTask3CoefExt, PwrCtl));
  ASSERT_GT(pc.PwrCtl_VolDQFilCoef, 0.0f);
  EXPECT_EQ(x.c.PwrCtl_VolDQFilCoef, pc.PwrCtl_VolDQFilCoef);
  EXPECT_EQ(x.ov.Xfer.PwrCtl_VolDQFilCoefFrt, std::min(3.0f * pc.PwrCtl_VolDQFilCoef, 1.0f));
  EXPECT_NEAR(x.ov.Xfer.PwrCtl_VolDQFilCoefHiDyn, -std::expm1(-0.001 / 0.03), 1e-6);
  EXPECT_NEAR(x.ov.Xfer.DcCtlMax_AmpFilCoef, -std::expm1(-0.001 / 0.1), 1e-6);
  // The voltage filter's coefficient by mode: high-dynamic, quiet, after
  // a ride-through.
  struct Row {
    int32_t hidyn;
    uint8_t frt_prev;
    float want;
  } rows[] = {{1, 0, x.ov.Xfer.PwrCtl_VolDQFilCoefHiDyn},
              {2, 0, pc.PwrCtl_VolDQFilCoef},
              {2, 1, x.ov.Xfer.PwrCtl_VolDQFilCoefFrt}};
  for (const Row& r : rows) {
    x.p.AcCtl_HiDynMod = r.hidyn;
    x.w.Frt_ActPrev = r.frt_prev;
    QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
    EXPECT_EQ(x.c.AcCtl_VolDQFilK, r.want) << r.hidyn << " " << int(r.frt_prev);
  }
  // The DC side's current filter: y_n = i + (s - i)(1 - k)^n from its start
  // value s.
  const float s0 = 3.0f, i = 40.0f, k = x.ov.Xfer.DcCtlMax_AmpFilCoef;
  x.ov.Xfer.DcCtlMax_AmpFilStart = s0;
  x.g.In.AmpGri_PsDQ[0] = i;
  x.g.In.AmpGri_PsDQ[1] = -i;
  for (int n = 1; n <= 300; ++n) {
    QTX_Task1XferClosing(x.t, x.ov.Xfer);
    const double want = i + (s0 - i) * std::pow(1.0 - k, n);
    ASSERT_NEAR(x.g.DcCtlMax_AmpFil[0], want, 1e-4 * i) << n;
    ASSERT_NEAR(x.g.DcCtlMax_AmpFil[1], -i + (s0 + i) * std::pow(1.0 - k, n), 1e-4 * i) << n;
  }
}

TEST(QtxT1HandOver, BridgeMaskAndFlagsForTheFastTask) {
  Hand x;
  x.g.GriMngOut.OpOut_RunEna = 5;
  // Stacks 1 and 3 released by the stack sequence (their DC breakers
  // closed): the normal modulation way releases them.
  x.g.StkSeq_Rls[0] = x.g.StkSeq_Rls[2] = 1;
  QTX_Task1OutA2(x.t);
  EXPECT_EQ(x.g.PwmBrgMask, 5);
  // A stack whose DC breaker is open gets no pulses, unless the chart
  // connects the AC side alone.
  x.g.StkSeq_Rls[2] = 0;
  QTX_Task1OutA2(x.t);
  EXPECT_EQ(x.g.PwmBrgMask, 1);
  qtx_rec_field_put<QtxOpChartWork>(x.b, offsetof(QtxOpChartWork, ConnAcOnlyFlg), uint16_t{1});
  QTX_Task1OutA2(x.t);
  EXPECT_EQ(x.g.PwmBrgMask, 5);
  qtx_rec_field_put<QtxOpChartWork>(x.b, offsetof(QtxOpChartWork, ConnAcOnlyFlg), uint16_t{0});
  x.g.StkSeq_Rls[2] = 1;
  x.g.GriMng_HzDevCorMod = 1;
  x.g.GriMng_PldMod = 1;
  x.g.Frt_Act = 1;
  x.g.GriMng_CurMod = 5;
  QTX_Task1OutB(x.t);
  QTX_Task1OutC(x.t, x.ov.Xfer);
  EXPECT_EQ(x.g.HzDevCor_EnaT1, 1);
  EXPECT_EQ(x.g.Pld_EnaT1, 1);
  EXPECT_EQ(x.g.DcsHp_FilCoefScale, 10.0f);
  x.g.GriMngOut.OpOut_RunEna = 0;
  x.g.GriMng_CurMod = 4;
  QTX_Task1OutB(x.t);
  QTX_Task1OutC(x.t, x.ov.Xfer);
  EXPECT_EQ(x.g.HzDevCor_EnaT1, 0);
  EXPECT_EQ(x.g.Pld_EnaT1, 0);
  EXPECT_EQ(x.g.DcsHp_FilCoefScale, 1.0f);
}


TEST(QtxT1HandOver, RideThroughHoldsTheVoltageFilterAndReportsTheHeldPowers) {
  Hand x;
  x.p.VARtg = 1000.0f;
  x.g.GriMngOut.GriMng_FeedMod = 1;
  const float k = x.c.PwrCtl_VolDQFilCoef;
  ASSERT_GT(k, 0.0f);
  // rows: ride-through in the previous step, virtual impedance in the
  // previous step; a quiet step filters and reports the derated limits,
  // any other holds the filter and reports the powers of the last quiet
  // step.
  struct Row {
    uint8_t frt, vimp;
  } rows[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Row& r : rows) {
    // A quiet step first: its powers are held.
    x.w.Frt_ActPrev = x.w.VirtImpOnPrev = 0;
    x.g.GriMng_WMeas = 300.0f;
    x.g.GriMng_VArMeas = -200.0f;
    QTX_Task1PwrLimits(x.t, x.c, x.w);
    x.c.VolDQUsed[0] = 320.0f;
    x.c.VolDQUsed[1] = 4.0f;
    x.c.AcCtl_VolDQFilIn[0] = 330.0f;
    x.c.AcCtl_VolDQFilIn[1] = 0.0f;
    QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
    QTX_Task1PwrClosing(x.t, x.c, x.w);
    EXPECT_EQ(x.g.GriMng_PQHold[0], 300.0f);
    EXPECT_EQ(x.g.GriMng_PQHold[1], 200.0f);
    // Then the row's step, with other measured powers.
    x.w.Frt_ActPrev = r.frt;
    x.w.VirtImpOnPrev = r.vimp;
    x.g.GriMng_WMeas = 50.0f;
    x.g.GriMng_VArMeas = 60.0f;
    QTX_Task1PwrLimits(x.t, x.c, x.w);
    const bool quiet = r.frt == 0 && r.vimp == 0;
    float vlim[5];
    std::memcpy(vlim, x.b->Work + kW_VADrt_Lim, sizeof vlim);
    EXPECT_EQ(x.g.GriMng_PQLimNom[0], quiet ? vlim[3] / 1000.0f : 0.3f) << int(r.frt) << int(r.vimp);
    EXPECT_EQ(x.g.GriMng_PQLimNom[1], quiet ? vlim[4] / 1000.0f : 0.2f) << int(r.frt) << int(r.vimp);
    x.c.AcCtl_VolDQFilIn[0] = 330.0f;
    x.c.AcCtl_VolDQFilIn[1] = 0.0f;
    const float frt_k = std::min(3.0f * k, 1.0f);
    QTX_Task1MeasPower(x.t, x.c, x.w, x.ov.Xfer);
    QTX_Task1PwrClosing(x.t, x.c, x.w);
    if (quiet) {
      EXPECT_FLOAT_EQ(x.g.AcCtl_VolDQFil[0], 320.0f + 10.0f * k);
      EXPECT_FLOAT_EQ(x.g.AcCtl_VolDQFil[1], 4.0f - 4.0f * k);
    } else {
      EXPECT_EQ(x.g.AcCtl_VolDQFil[0], 320.0f) << int(r.frt) << int(r.vimp);
      EXPECT_EQ(x.g.AcCtl_VolDQFil[1], 4.0f) << int(r.frt) << int(r.vimp);
    }
    EXPECT_EQ(x.c.AcCtl_VolDQFilK, r.frt ? frt_k : k);
    // The held powers stay those of the quiet step while it lasts.
    if (!quiet) {
      EXPECT_EQ(x.g.GriMng_PQHold[0], 300.0f);
      EXPECT_EQ(x.g.GriMng_PQHold[1], 200.0f);
    }
  }
}

}  // namespace
