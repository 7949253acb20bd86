// The restored-state check of the QTX grid-management task: its ring indices, chart
// states and counters are held to their ranges after a snapshot start.
#include <initializer_list>
#include <utility>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// A window index outside 0..299 restarts the window at slot 0.
void check_win_idx(const QtxInstanceBlock* b, const char* name, int16_t& idx) {
  if (idx >= 0 && idx < 300) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(idx));
  idx = 0;
}

// An entered chart whose state lies outside 1..n is left not entered, so
// the next step enters it afresh.
void check_chart(const QtxInstanceBlock* b, const char* name, uint8_t& entered, uint8_t& st, uint8_t n) {
  if (!entered || (st >= 1 && st <= n)) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(st));
  entered = 0;
  st = 0;
}

}  // namespace

void QTX_RestoreCheckGriMng(QtxInstanceBlock* b) {
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  QtxGriMngProt s = qtx_rec_get<QtxGriMngProt>(b);
  check_win_idx(b, "Aid_WinIdx", g.Aid_WinIdx);
  check_win_idx(b, "Pld_WinIdx", g.Pld_WinIdx);
  check_chart(b, "GriMon_ReconSt", g.GriMon_ReconInit, s.GriMon_ReconSt, 3);
  check_chart(b, "GriErr_LatchSt", g.GriErr_LatchInit, s.GriErr_LatchSt, 3);
  check_chart(b, "HzPrc_HiSt", g.HzPrc_HiInit, s.HzPrc_HiSt, 2);
  check_chart(b, "HzPrc_LoSt", g.HzPrc_LoInit, s.HzPrc_LoSt, 2);
  check_chart(b, "PllLock_St", g.PllLock_Init, s.PllLock_St, 3);
  check_chart(b, "InvVolMon_St", g.InvVolMon_Init, s.InvVolMon_St, 3);
  if (g.PllLockCnt > 127) {
    QTX_RestoreResetLog(b, "PllLockCnt", static_cast<long long>(g.PllLockCnt));
    g.PllLockCnt = 127;
  }
  if (g.InvVolMon_Cnt > 511) {
    QTX_RestoreResetLog(b, "InvVolMon_Cnt", static_cast<long long>(g.InvVolMon_Cnt));
    g.InvVolMon_Cnt = 511;
  }
  // The status handling's and the setpoint paths' charts.
  QtxGriMngStatus st = qtx_rec_get<QtxGriMngStatus>(b);
  check_chart(b, "ExtMon_St", g.ExtMon_Init, st.ExtMon_St, 2);
  check_chart(b, "VolBand_St", g.VolBand_Init, st.VolBand_St, 5);
  check_chart(b, "GriEvt_RptSt", g.GriEvt_RptInit, st.GriEvt_RptSt, 6);
  check_chart(b, "VirtImpLim_RptSt", g.VirtImpLim_RptInit, st.VirtImpLim_RptSt, 6);
  check_chart(b, "AmpLimPers_St", g.AmpLimPers_Init, st.AmpLimPers_St, 3);
  check_chart(b, "GriLimPers_St", g.GriLimPers_Init, st.GriLimPers_St, 3);
  check_chart(b, "GriEvtStrch_St", g.GriEvtStrch_Init, st.GriEvtStrch_St, 3);
  check_chart(b, "ExtInSupv_ChartStt", st.ExtInSupv_Init, st.ExtInSupv_ChartStt, 2);
  check_chart(b, "MainSw_PlSt", st.MainSw_Init, st.MainSw_PlSt, 3);
  check_chart(b, "MainSw_AgSt", st.MainSw_Init, st.MainSw_AgSt, 3);
  check_chart(b, "Sw2_Top", st.Sw2_Init, st.Sw2_Top, 2);
  if (st.MainSw_Init && (st.MainSw_ChartStt < 1 || st.MainSw_ChartStt > 6)) {
    QTX_RestoreResetLog(b, "MainSw_ChartStt", static_cast<long long>(st.MainSw_ChartStt));
    st.MainSw_ChartStt = 3;  // SwOpen
  }
  if (st.Sw2_Init && st.Sw2_SeqSt > 6) {
    QTX_RestoreResetLog(b, "Sw2_SeqSt", static_cast<long long>(st.Sw2_SeqSt));
    st.Sw2_Init = 0;
    st.Sw2_SeqSt = 0;
  }
  const struct {
    const char* name;
    QtxMismatchState& m;
  } sup[] = {{"Sw3Sup.St", st.Sw3Sup},   {"Aux1Sup.St", st.Aux1Sup},       {"Aux2Sup.St", st.Aux2Sup},
             {"Aux3Sup.St", st.Aux3Sup}, {"Sw2MainSup.St", st.Sw2MainSup}, {"Sw2PreSup.St", st.Sw2PreSup}};
  for (const auto& e : sup) check_chart(b, e.name, e.m.Init, e.m.St, 5);
  for (uint8_t& bs : st.BrgSup_St) check_chart(b, "BrgSup_St", g.BrgSup_Init, bs, 5);
  check_chart(b, "PldEna_St", g.PldEna_Init, st.PldEna_St, 5);
  check_chart(b, "HzDevCorEna_St", g.PldEna_Init, st.HzDevCorEna_St, 5);
  check_chart(b, "HzTest_St", g.HzTest_Init, st.HzTest_St, 3);
  for (QtxDebounceState* d : {&st.GriEvt_DbncSt, &st.VirtImpLim_DbncSt}) {
    if ((d->Flags & 4u) != 0 && (d->Flags & 3u) == 0) {
      QTX_RestoreResetLog(b, "QtxDebounceState.Flags", static_cast<long long>(d->Flags));
      d->Flags = 0;
    }
  }
  QtxGriMngHzDelay dl = qtx_rec_get<QtxGriMngHzDelay>(b);
  if (dl.WCtlHz_DlIdx > 499) {
    QTX_RestoreResetLog(b, "WCtlHz_DlIdx", static_cast<long long>(dl.WCtlHz_DlIdx));
    dl.WCtlHz_DlIdx = 0;
    qtx_rec_put(b, dl);
  }
  QtxGriMngVArDelay vdl = qtx_rec_get<QtxGriMngVArDelay>(b);
  if (vdl.VArCtlVol_DlIdx > 499) {
    QTX_RestoreResetLog(b, "VArCtlVol_DlIdx", static_cast<long long>(vdl.VArCtlVol_DlIdx));
    vdl.VArCtlVol_DlIdx = 0;
    qtx_rec_put(b, vdl);
  }
  // The power functions' charts (0 not entered): a state beyond its last
  // leaves the chart to be entered afresh in the next step.
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
  QtxGriMngCurSpt c = qtx_rec_get<QtxGriMngCurSpt>(b);
  const struct {
    const char* name;
    uint8_t& st;
    uint8_t n;
  } charts[] = {{"WRmp_St", w.WRmp_St, 2},           {"WSptLim_St", w.WSptLim_St, 3},
                {"WSptLim_Sub", w.WSptLim_Sub, 3},   {"Quiet_St", w.Quiet_St, 3},
                {"WRecon_St", w.WRecon_St, 2},       {"WRecon_Sub", w.WRecon_Sub, 2},
                {"WCtlHz_St", w.WCtlHz_St, 3},
                {"FrtRet_St", c.FrtRet_St, 4},       {"AmpDLim_St", c.AmpDLim_St, 2},
                {"GriEvtHold_St", c.GriEvtHold_St, 2}, {"StaBits_St", c.StaBits_St, 2},
                {"WLimCode_St", c.WLimCode_St, 4},   {"PwrZeroSup_St", c.PwrZeroSup_St, 4}};
  for (const auto& e : charts) {
    if (e.st <= e.n) continue;
    QTX_RestoreResetLog(b, e.name, static_cast<long long>(e.st));
    e.st = 0;
  }
  QtxGriMngVArExt vx = qtx_gmvar_get(b);
  check_chart(b, "VArLimChart_State", vx.VArLimChart_Active, vx.VArLimChart_State, 3);
  if (vx.VArLimChart_Sub > 3) check_chart(b, "VArLimChart_Sub", vx.VArLimChart_Active, vx.VArLimChart_Sub, 0);
  check_chart(b, "VArCtlVolWChart_State", vx.VArCtlVolWChart_Active, vx.VArCtlVolWChart_State, 4);
  check_chart(b, "VArCtlVolEnaChart_State", vx.VArCtlVolEnaChart_Active, vx.VArCtlVolEnaChart_State, 3);
  check_chart(b, "PFCtlWChart_State", vx.PFCtlWChart_Active, vx.PFCtlWChart_State, 4);
  qtx_gmvar_put(b, vx);
  if (w.WRmp_St == 0) w.WRmp_Entered = 0;
  if (w.WSptLim_St == 0) w.WSptLim_Entered = 0;
  qtx_rec_put(b, w);
  qtx_rec_put(b, c);
  // The droop chart: an unknown top state returns to Normal, an unknown
  // sub-state to its side's Droop.
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(b);
  if (h.WCtlHzLoHi_ChartStt > 3) {
    QTX_RestoreResetLog(b, "WCtlHzLoHi_ChartStt", static_cast<long long>(h.WCtlHzLoHi_ChartStt));
    h.WCtlHzLoHi_ChartStt = 1;
    h.WCtlHzLoHi_OvStt = h.WCtlHzLoHi_UnStt = 0;
  }
  for (const auto& [name, sub] : {std::pair<const char*, uint8_t*>{"WCtlHzLoHi_OvStt", &h.WCtlHzLoHi_OvStt},
                                  {"WCtlHzLoHi_UnStt", &h.WCtlHzLoHi_UnStt}}) {
    if (*sub <= 3) continue;
    QTX_RestoreResetLog(b, name, static_cast<long long>(*sub));
    *sub = 1;
  }
  // The external input supervision's sub-states: back to their first.
  for (const auto& [name, sub] : {std::pair<const char*, uint8_t*>{"ExtInSupv_InStt", &h.ExtInSupv_InStt},
                                  {"ExtInSupv_ReqArmStt", &h.ExtInSupv_ReqArmStt},
                                  {"ExtInSupv_ReqPhase", &h.ExtInSupv_ReqPhase}}) {
    if (*sub <= 2) continue;
    QTX_RestoreResetLog(b, name, static_cast<long long>(*sub));
    *sub = 1;
  }
  qtx_rec_put(b, h);
  // The stack start sequence: an unknown state is SeqOff with nothing
  // requested.
  if (g.BrgSup_Init && (st.StkSeq_ChartStt < 1 || st.StkSeq_ChartStt > 5)) {
    QTX_RestoreResetLog(b, "StkSeq_ChartStt", static_cast<long long>(st.StkSeq_ChartStt));
    st.StkSeq_ChartStt = 4;
    for (int k = 0; k < 3; ++k) g.StkSeq_Req[k] = g.StkSeq_Rls[k] = g.StkSeq_Code[k] = 0;
  }
  // The error chart: a state outside 1..4 returns it to ErrOk with the
  // words and the selection of its first-period entry.
  QtxGriMngChartWork ec = qtx_rec_get<QtxGriMngChartWork>(b);
  if (ec.MainSw_FbASupv > 3) {
    QTX_RestoreResetLog(b, "MainSw_FbASupv", static_cast<long long>(ec.MainSw_FbASupv));
    ec.MainSw_FbASupv = 3;  // FbAWait
  }
  if (ec.FrtDb_ChartStt > 5) {
    QTX_RestoreResetLog(b, "FrtDb_ChartStt", static_cast<long long>(ec.FrtDb_ChartStt));
    ec.FrtDb_ChartStt = 5;  // Idle
    g.FrtDb_Req = 0;
  }
  qtx_rec_put(b, ec);
  // The limiters' charts: an entered chart with an unknown state is entered afresh.
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);
  check_chart(b, "OvAmp_ChartState", ov.OvAmp_ChartEntered, g.OvAmp_ChartState, 9);
  check_chart(b, "VirtImpSw_St", ov.VirtImp_Ran, ov.VirtImpSw_St, 5);
  check_chart(b, "VirtImpDet_St", ov.VirtImp_Ran, ov.VirtImpDet_St, 3);
  qtx_gmovamp_put(b, ov);
  qtx_rec_put(b, g);
  qtx_rec_put(b, s);
  qtx_rec_put(b, st);
  if (g.ErrChart_Act && (ec.ErrChartStt < 1 || ec.ErrChartStt > 4)) {
    QTX_RestoreResetLog(b, "ErrChartStt", static_cast<long long>(ec.ErrChartStt));
    QTX_ErrChartRestoreEntry(b);
  }
}

}  // namespace korva
