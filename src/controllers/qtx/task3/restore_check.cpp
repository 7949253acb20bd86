// The restored-state check of the QTX slow task 3: its ring indices, chart
// states and counters are held to their ranges after a snapshot start.
#include <cstdio>
#include <cstring>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// The stage charts' history index (40 entries).
void check_hist_idx(QtxInstanceBlock* b, std::size_t chart, const char* field) {
  // Work is a plain byte area here, so the index is addressed by the chart's offset plus the
  // field's and moved with memcpy, which needs no alignment.
  const std::size_t off = chart + offsetof(QtxStage8ChartState, HistIdx);
  uint32_t v;
  std::memcpy(&v, b->Work + off, sizeof v);
  // 39 is the last row that QTX_Stage8Chart can address in ActHist; 40 is logged and becomes 0,
  // and the history rows themselves stay as restored.
  if (v <= 39) return;
  QTX_RestoreResetLog(b, field, static_cast<long long>(v));
  v = 0;
  std::memcpy(b->Work + off, &v, sizeof v);
}

// The value is unsigned, so the upper bound suffices: a negative number converted to it turns into
// a huge one and fails.
bool in_range(unsigned v, unsigned hi) { return v <= hi; }

// A value pair's index names one of its two slots.
bool check_flag(QtxInstanceBlock* b, uint8_t& idx, const char* field) {
  // Returns true when the index was replaced, so that the caller knows its copy of the record has
  // to be written back.
  if (idx <= 1) return false;
  QTX_RestoreResetLog(b, field, static_cast<long long>(idx));
  idx = 0;
  return true;
}
// The pairs differ in the type of their slots; the template relies only on their common member
// Idx.
template <class P>
bool check_pair_idx(QtxInstanceBlock* b, P& p, const char* field) {
  return check_flag(b, p.Idx, field);
}

}  // namespace

// Works record by record: take a copy, correct it, and put it back only if something changed. A
// correction made after a record's put would be lost, so new checks belong before it. The history
// indices and the state-of-charge charts are instead corrected directly in Work.
void QTX_RestoreCheckTask3(QtxInstanceBlock* b) {
  check_hist_idx(b, kW_DcDc_ChaChart, "DcDc_ChaChart.HistIdx");
  check_hist_idx(b, kW_DcDc_DschChart, "DcDc_DschChart.HistIdx");

  QtxTask3Sup u = qtx_rec_get<QtxTask3Sup>(b);
  bool changed = false;
  // The DC/DC system chart: an entered chart holds one of its states.
  QtxDcDcSysChartState& ch = u.SysChart;
  // A chart that has not been entered is skipped, whatever its other fields hold.
  if (ch.Entered != 0) {
    const unsigned m = ch.Main;
    // Main has gaps: 2, 5 and 7 are rejected like anything above 8. The sub-steps are held to
    // their ranges whichever main state is active.
    const bool ok = (m == 1 || m == 3 || m == 4 || m == 6 || m == 8) && in_range(ch.SeqStep, 7) &&
                    in_range(ch.HsStep, 3) && in_range(ch.RunSub, 2) && in_range(ch.StopSub, 2);
    if (!ok) {
      QTX_RestoreResetLog(b, "DcDc_SysChart", static_cast<long long>(m));
      // Only the entered flag is dropped; Main and the sub-steps keep their restored values.
      ch.Entered = 0;
      changed = true;
    }
  }
  // The pulse charts: states 1..3 once entered.
  char field[40];
  // One index runs over both groups: k = 11 is Pulse2[3] and is logged as DcDc_PulseChart2[3].
  for (int k = 0; k < 16; ++k) {
    QtxPulseChartState& p = k < 8 ? u.Pulse1[k] : u.Pulse2[k - 8];
    // Bit 2 is the entered flag and bits 0-1 the state. An entered word with state 0 would reach
    // the default branch of QTX_PulseChart, which neither writes the output nor changes the state,
    // so the chart would stay stuck there. With the flag cleared, its next step enters Idle and
    // gives 0. Cnt needs no check, because the chart only compares it with limits and stops
    // counting at 63.
    if ((p.StateWord & 4u) != 0 && (p.StateWord & 3u) == 0) {
      std::snprintf(field, sizeof field, "DcDc_PulseChart%d[%d]", k < 8 ? 1 : 2, k % 8);
      QTX_RestoreResetLog(b, field, static_cast<long long>(p.StateWord));
      p.StateWord &= ~4u;
      changed = true;
    }
  }
  // One put covers the system chart and the pulse charts, since both live in the copy u.
  if (changed) qtx_rec_put(b, u);
  // The battery-priority chart (states 1..3 once entered) and the units'
  // state-of-health charts (running once entered).
  QtxTask3Lim l = qtx_rec_get<QtxTask3Lim>(b);
  bool lim_changed = false;
  // The bit layout is that of the pulse charts, but here the whole word is cleared, not just the
  // entered flag.
  if ((l.DcDc_BatPriChart & 4u) != 0 && (l.DcDc_BatPriChart & 3u) == 0) {
    QTX_RestoreResetLog(b, "DcDc_BatPriChart", static_cast<long long>(l.DcDc_BatPriChart));
    l.DcDc_BatPriChart = 0;
    lim_changed = true;
  }
  for (int k = 0; k < 8; ++k) {
    uint32_t& w = l.DcDc_UntSoh[k].StateWord;
    // Once entered, only state 1 is accepted: 5 passes, while 4, 6 and 7 are reset. A word without
    // bit 2 passes unchanged.
    if ((w & 4u) == 0 || (w & 3u) == 1) continue;
    std::snprintf(field, sizeof field, "DcDc_UntSoh[%d]", k);
    QTX_RestoreResetLog(b, field, static_cast<long long>(w));
    w = 0;
    lim_changed = true;
  }
  if (lim_changed) qtx_rec_put(b, l);
  // The one-minute averages' ring indices.
  static constexpr const char* kAvgNames[6] = {"Avg_WDcNeg", "Avg_WDcPos", "Avg_WAcNeg",
                                               "Avg_WAcPos", "Avg_VArNeg", "Avg_VArPos"};
  QtxTask3Avg a = qtx_t3avg_get(b);
  bool avg_changed = false;
  for (int i = 0; i < 6; ++i) {
    QtxAvg1MinState& st = a.Inst[i];
    // The two indices are judged separately, so a bad one restarts at 0 while the other keeps its
    // place. The last accepted values are 4 and 119.
    if (st.SmpIdx > 4) {
      std::snprintf(field, sizeof field, "%s.SmpIdx", kAvgNames[i]);
      QTX_RestoreResetLog(b, field, static_cast<long long>(st.SmpIdx));
      st.SmpIdx = 0;
      avg_changed = true;
    }
    if (st.BlkIdx > 119) {
      std::snprintf(field, sizeof field, "%s.BlkIdx", kAvgNames[i]);
      QTX_RestoreResetLog(b, field, static_cast<long long>(st.BlkIdx));
      st.BlkIdx = 0;
      avg_changed = true;
    }
  }
  if (avg_changed) qtx_t3avg_put(b, a);
  // The units' state-of-charge charts: 255 (not entered) or running (1).
  for (int k = 0; k < 8; ++k) {
    // s refers to the byte in Work itself, one chart every 20 bytes, so the correction takes
    // effect without a put.
    uint8_t& s = b->Work[kW_DcDc_UntChart + 20 * k];
    // 0 is no valid state here either; it is logged and becomes 255.
    if (s == 255 || s == 1) continue;
    std::snprintf(field, sizeof field, "DcDc_UntChart[%d]", k);
    QTX_RestoreResetLog(b, field, static_cast<long long>(s));
    s = 255;
  }
  // The modulation mode chart (a damaged state starts the chart afresh)
  // and the modulation pairs' indices.
  QtxTask3Svm v = qtx_rec_get<QtxTask3Svm>(b);
  bool svm_changed = false;
  // A word of 0 counts as consistent, being a chart that has not run. As an example, 3 (ran,
  // FIXED) passes, but 5 (ran, AUTO without a sub-state) fails. The reset also clears the merge
  // bit, so the next QTX_SvmMerge returns 1 as on its first run.
  if (!QTX_SvmChartStateOk(v.Svm_ChartState)) {
    QTX_RestoreResetLog(b, "Svm_ChartState", static_cast<long long>(v.Svm_ChartState));
    v.Svm_ChartState = 0;
    svm_changed = true;
  }
  // QTX_SvmModeChart stops counting at 63, so a larger value cannot come from counting.
  if (v.Svm_LoadCnt > 63) {
    QTX_RestoreResetLog(b, "Svm_LoadCnt", static_cast<long long>(v.Svm_LoadCnt));
    v.Svm_LoadCnt = 0;
    svm_changed = true;
  }
  // The |= evaluates its right side even when the flag is already true, so each pair is checked
  // and logged; a short-circuiting || would skip the pairs after the first bad one.
  svm_changed |= check_pair_idx(b, v.Svm_SecModPair, "Svm_SecModPair");
  svm_changed |= check_pair_idx(b, v.Svm_VarSelAPair, "Svm_VarSelAPair");
  svm_changed |= check_pair_idx(b, v.Svm_VarSelBPair, "Svm_VarSelBPair");
  svm_changed |= check_pair_idx(b, v.Svm_FixVecPair, "Svm_FixVecPair");
  svm_changed |= check_pair_idx(b, v.Svm_ReqModPair, "Svm_ReqModPair");
  svm_changed |= check_pair_idx(b, v.Svm_ActModPair, "Svm_ActModPair");
  svm_changed |= check_pair_idx(b, v.Svm_ChartModPair, "Svm_ChartModPair");
  svm_changed |= check_pair_idx(b, v.Svm_SwapActPair, "Svm_SwapActPair");
  if (svm_changed) qtx_rec_put(b, v);
  // The ride-through test's pairs.
  QtxTask3Coef c = qtx_rec_get<QtxTask3Coef>(b);
  bool frt_changed = check_pair_idx(b, c.FrtTest_FltStpPair, "FrtTest_FltStpPair");
  frt_changed |= check_pair_idx(b, c.FrtTest_WaitStpPair, "FrtTest_WaitStpPair");
  frt_changed |= check_pair_idx(b, c.FrtTest_FltCntPair, "FrtTest_FltCntPair");
  frt_changed |= check_pair_idx(b, c.FrtTest_FltTypAPair, "FrtTest_FltTypAPair");
  if (frt_changed) qtx_rec_put(b, c);
  // The pairs of task 3's second extension.
  QtxTask3CoefExt x = qtx_t3coef_get<QtxTask3CoefExt>(b, 0);
  bool x_changed = check_pair_idx(b, x.Drp.GriForm_AcCtl_DrpEnaPair, "GriForm_AcCtl_DrpEnaPair");
  x_changed |= check_pair_idx(b, x.GfmFrt.GriForm_Frt_ModPair, "GriForm_Frt_ModPair");
  x_changed |= check_pair_idx(b, x.GfmFrt.GriForm_Frt_SubEnaPair, "GriForm_Frt_SubEnaPair");
  char pair_field[48];
  for (int k = 0; k < 5; ++k) {
    // The name is formatted before it is known whether it is needed, because check_pair_idx logs
    // it itself. The buffer is reused for the falling ramp only after the rising pair has been
    // checked.
    std::snprintf(pair_field, sizeof pair_field, "GriForm_VolSptRisEnaPair[%d]", k);
    x_changed |= check_pair_idx(b, x.Ramp.GriForm_VolSptRisEnaPair[k], pair_field);
    std::snprintf(pair_field, sizeof pair_field, "GriForm_VolSptFalEnaPair[%d]", k);
    x_changed |= check_pair_idx(b, x.Ramp.GriForm_VolSptFalEnaPair[k], pair_field);
  }
  x_changed |= check_pair_idx(b, x.Dc.Dcs_HiDynRsInitStpPair, "Dcs_HiDynRsInitStpPair");
  x_changed |= check_pair_idx(b, x.Dc.Dcs_TmoStpPair, "Dcs_TmoStpPair");
  x_changed |= check_pair_idx(b, x.Hz.WCtlHz_CrvHzPair, "WCtlHz_CrvHzPair");
  x_changed |= check_pair_idx(b, x.Hz.WCtlLoHz_CrvHzPair, "WCtlLoHz_CrvHzPair");
  if (x_changed) qtx_t3coef_put(b, 0, x);
  // The slot flags of the ride-through test's buffers to task 1.
  QtxT3ToT1Spt k = qtx_rec_get<QtxT3ToT1Spt>(b);
  // QTX_T3RatePairs rewrites these flags only while xfer_rdy is set, so without this check a bad
  // index could stand until then and name a slot outside the two.
  bool k_changed = check_flag(b, k.FrtTest_TrgIdx, "FrtTest_TrgIdx");
  k_changed |= check_flag(b, k.FrtTest_TmIdx, "FrtTest_TmIdx");
  if (k_changed) qtx_rec_put(b, k);
}

}  // namespace korva
