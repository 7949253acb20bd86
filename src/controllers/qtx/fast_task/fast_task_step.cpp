// The QTX fast control task: the step frame, its rate counters and the
// order of its sections.
#include <cstddef>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

// Section 1: the counters of the three slower tasks (periods 6, 60, 600).
void QTX_FastRateCounters(unsigned char* record) {
  static constexpr uint16_t kLast[3] = {5, 59, 599};
  for (int i = 0; i < 3; ++i) {
    unsigned char* p = record + (kRec_RateCnt1 - kRec) + 2 * i;
    uint16_t c;
    std::memcpy(&c, p, 2);
    c = c >= kLast[i] ? uint16_t(0) : uint16_t(c + 1);
    std::memcpy(p, &c, 2);
  }
}

QtxFastStep::QtxFastStep(QtxInstanceBlock* blk)
    : b(blk),
      w(qtx_rec_ref<QtxFastWork>(blk)),
      y(qtx_rec_ref<QtxFastSyncWork>(blk)),
      g(qtx_rec_ref<QtxGriFormSyncWork>(blk)),
      h(qtx_rec_ref<QtxFastHandOverB>(blk)),
      a(qtx_rec_ref<QtxInvAmpWork>(blk)),
      glIn(qtx_rec_ref<QtxGriFormLimIn>(blk)),
      gl(qtx_rec_ref<QtxGriFormLimWork>(blk)),
      ab(qtx_rec_ref<QtxAbEnaWork>(blk)),
      vlIn(qtx_rec_ref<QtxVecLenIn>(blk)),
      vl(qtx_rec_ref<QtxVecLenWork>(blk)),
      dbIn(qtx_rec_ref<QtxDcBandIn>(blk)),
      db(qtx_rec_ref<QtxDcBandWork>(blk)),
      nt(qtx_rec_ref<QtxNotchWork>(blk)),
      vd(qtx_rec_ref<QtxVolDQWork>(blk)),
      sv(qtx_rec_ref<QtxSvmWork>(blk)),
      pl(qtx_rec_ref<QtxPldWork>(blk)),
      arIn(qtx_rec_ref<QtxAmpRefIn>(blk)),
      ar(qtx_rec_ref<QtxAmpRefWork>(blk)),
      cc(qtx_rec_ref<QtxAmpDQCtlWork>(blk)),
      vn(qtx_rec_ref<QtxVolNsDQWork>(blk)),
      ft(qtx_rec_ref<QtxFrtTestWork>(blk)),
      vr(qtx_rec_ref<QtxVecLenRefWork>(blk)),
      dx(qtx_ext_ref<QtxFastDcsExt>(blk->FastDcsExt)),
      fx(qtx_ext_ref<QtxFastFreqExt>(blk->FastFreqExt)),
      fr(qtx_ext_ref<QtxFastFrtExt>(blk->FastFrtExt)),
      t3g(qtx_rec_ref<QtxTask3Gains>(blk)),
      snap(qtx_rec_ref<QtxFastSnapshot>(blk)),
      griMon(qtx_rec_ref<QtxPllOut>(blk)) {}


void QTX_Task0Step(unsigned char* record) {
  QTX_FastRateCounters(record);

  QtxFastStep s(QTX_BlockOfRecord(record));
  QtxInstanceBlock* b = s.b;
  if (!s.a.PubInit) {
    // The window mode words start at 1.
    s.a.Nsp_WinModOut = s.a.Nsp_WinCfgOut = s.a.Nsp_WinModLatch = s.a.Nsp_WinCfgLatch = 1;
    s.a.PubInit = 1;
  }
  s.pwmPrdRto = qtx_work_get<float>(b, kW_PwmPrdRto);
  // The grid loop's one-step-old limits and its chart's output limits are
  // placed fields; the loop record carries them through the step.
  s.w.GriMonPll.In.Pll_HzMax = qtx_work_get<float>(b, kW_PllGriMon_HzMaxIn);
  s.w.GriMonPll.In.Pll_HzMin = qtx_work_get<float>(b, kW_PllGriMon_HzMinIn);
  s.w.GriMonPll.Out.Pll_HzMax = qtx_work_get<float>(b, kW_PllGriMon_HzMaxOut);
  s.w.GriMonPll.Out.Pll_HzMin = qtx_work_get<float>(b, kW_PllGriMon_HzMinOut);

  QTX_NspOfsStep(s);        // 2
  QTX_MeasConv(s);          // 3
  QTX_GriSyncStep(s);       // 4
  QTX_VolGriMonStep(s);     // 5
  QTX_VolLLGriResStep(s);   // 6
  QTX_GriPointPublish(s);
  QTX_InvSyncStep(s);       // 7
  QTX_InvAmpStep(s);        // 8
  QTX_InvAmpPublish(s);
  QTX_VolLLResStep(s);      // 9
  QTX_DcVolSelStep(s);
  QTX_LineVolPublish(s);
  QTX_PwmPrdWord(s);
  QTX_GriFormInStage(s);    // 10, its input stage
  QTX_GriFormCurLim(s);
  QTX_VecLenCtlStep(s);
  QTX_GriFormDcBand(s);
  QTX_GriFormDroopStep(s);
  QTX_VecLenRefStep(s);     // 11, of its blocks the vector-length reference,
  QTX_FrtTestStep(s);       // the ride-through test,
  QTX_VolDQCtlStep(s);      // the dq voltage controller,
  QTX_AbEnaStep(s);         // the alpha-beta enable,
  QTX_DclNotchStep(s);      // the notch and the d current setpoint,
  QTX_DcsLimStep(s);        // the DC-side limits,
  QTX_DcsVolCtlStep(s);     // the DC-side voltage control,
  QTX_AmpRefStep(s);        // the current references,
  QTX_AmpDQCtlStep(s);      // the dq current control
  QTX_FrtBlkStep(s);        // 12
  QTX_HarmCtlStep(s);       // 13, the harmonic and DC-component controllers,
  QTX_AmpABCtlStep(s);      // the alpha-beta current control and the total reference,
  QTX_HzDevCorStep(s);      // the frequency correction
  QTX_PldStep(s);           // and the rotating-frame damping
  QTX_SvmStep(s);           // 14
  QTX_PulseRelStep(s);      // 15
  QTX_FastOutputs(s);       // 16
  // 17: the hand-overs with the snapshot and the step chart, the one-step-old values: the
  // inverter current that section 5 reads, the grid-forming branch's start
  // angle and chart state.
  QTX_FastHandOverA(s);
  QTX_SnapshotWrite(&s.snap, b->Work + kQtxAlloc[kRecGriMngWork].off + offsetof(QtxGriMngWork, SnapBuf));
  QTX_FrtHiGraStep(s);
  QTX_FastHandOverB(s);
  s.w.AmpInvPrv[0] = s.a.AmpInv_PsDQ[0];
  s.w.AmpInvPrv[1] = s.a.AmpInv_PsDQ[1];
  if (qtx_work_get<uint8_t>(b, kW_SyncSrcSel) == 0) {
    s.g.GriForm_AngStart = s.snap.PllGriMonPub.AngPsRad;
    s.g.PllStPrv = s.g.PllSt;
    s.g.PllStIdPrv = s.g.PllStId;
  }
  s.g.GriForm_HzDrp = s.fx.Drp.GriForm_HzDrp;
  s.g.GriForm_ThetaDrp = s.fx.Drp.GriForm_ThetaDrp;
  s.w.PllOut_ThetaPrv = s.a.PllInvOut.AngPsRad;
  s.w.DcCtl_VecLenAct = s.sv.ModIdxMon;
  s.w.VecLenRampPrv = s.w.VecLenRampOut;
  s.w.AcCtl_AmpABCtlActPrv = s.ab.AcCtl_AmpABCtlAct;
  s.w.AcCtl_DQFrzTrgPrv = s.w.AcCtl_DQFrzTrgSmp;
  // The DC-side reference at its upper limit, for the grid-priority
  // controller of the next step.
  s.w.Dcs_AmpAtMax = s.w.Dcs_AmpDRef >= qtx_static_get<float>(kSt_Dcs_AmpDMax) ? 1 : 0;
  QTX_PldClose(s);
  for (auto& h : s.sv.VolMagHist) {
    for (int i = 0; i < 5; ++i) h[i] = h[i + 1];
    h[5] = s.a.PllInvOut.VolMagRaw;
  }

  qtx_work_put<float>(b, kW_PllGriMon_HzMaxIn, s.w.GriMonPll.In.Pll_HzMax);
  qtx_work_put<float>(b, kW_PllGriMon_HzMinIn, s.w.GriMonPll.In.Pll_HzMin);
  qtx_work_put<float>(b, kW_PllGriMon_HzMaxOut, s.w.GriMonPll.Out.Pll_HzMax);
  qtx_work_put<float>(b, kW_PllGriMon_HzMinOut, s.w.GriMonPll.Out.Pll_HzMin);
  qtx_work_put<float>(b, kW_PwmPrdRto, s.pwmPrdRto);
}

}  // namespace korva
