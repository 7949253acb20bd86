// The restored-state check of the QTX fast control task: its ring indices,
// chart states and selectors are held to their ranges after a snapshot
// start.
#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

void check_ring(QtxInstanceBlock* b, const char* name, int16_t& idx) {
  if (idx >= 0 && idx <= 59) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(idx));
  idx = 0;
}

// A chart word whose states lie outside their ranges: the chart restarts
// from its first step.
void check_chart(QtxInstanceBlock* b, const char* name, uint32_t& word) {
  if (!qtx_pll_first_done(word)) return;
  const uint32_t top = qtx_pll_top(word), srch = qtx_pll_srch(word), lck = qtx_pll_lck(word);
  bool ok = top >= 1 && srch <= 5 && lck <= 4;
  if (ok && top == kPllSearch) ok = srch >= 1 && lck == 0;
  if (ok && top == kPllLocked) ok = lck >= 1 && srch == 0;
  if (ok && top == kPllOff) ok = srch == 0 && lck == 0;
  if (ok) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(top));
  word = 0;
}

// A turn-off delay chart with bits beyond its state and active bit: the
// chart starts again from its first call.
void check_off_delay(QtxInstanceBlock* b, const char* name, QtxOffDelayChart& c) {
  if ((c.Word & ~7u) == 0) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(c.Word));
  QTX_OffDelay_Init(&c);
}

// The modulation and pulse-release record: the way word, the shares, the
// duties and test angles, the four charts of the chart word.
void check_svm(QtxInstanceBlock* b) {
  QtxSvmWork v = qtx_rec_get<QtxSvmWork>(b);
  const uint8_t way = static_cast<uint8_t>(~v.SvmWayPrvInv);
  if (way != 0 && way != 1 && way != 255) {
    QTX_RestoreResetLog(b, "SvmWayPrv", static_cast<long long>(way));
    v.SvmWayPrvInv = 0;  // no way yet: the next step enters its way
  }
  const auto unit = [b](const char* name, float& x) {
    if (x >= 0.0f && x <= 1.0f) return;
    QTX_RestoreResetLog(b, name, static_cast<double>(x));
    x = 0.0f;
  };
  unit("SvmShareNorm", v.SvmShareNorm);
  unit("SvmShareTest", v.SvmShareTest);
  for (float& d : v.PwmDuty) unit("PwmDuty", d);
  for (float& t : v.SvmTestAng) {
    if (t >= -kQtxPi && t <= kQtxPi) continue;
    QTX_RestoreResetLog(b, "SvmTestAng", static_cast<double>(t));
    t = 0.0f;
    v.SvmTestFirstDone = 0;
  }
  static constexpr struct {
    int sh;
    uint32_t top;
    const char* name;
  } kCharts[] = {{kChFrtPro, 3, "FrtPro_Chart"},
                 {kChPkLim, 2, "VCtl_PkLimChart"},
                 {kChPkLimBlk, 3, "VCtl_PkLimBlkPwmChart"},
                 {kChFrtHiGra, 3, "FrtHiGra_Chart"}};
  for (const auto& c : kCharts) {
    const uint32_t st = qtx_ch_state(v.PlsChartWord, c.sh);
    const bool ok = qtx_ch_done(v.PlsChartWord, c.sh) ? (st >= 1 && st <= c.top) : st == 0;
    if (ok) continue;
    QTX_RestoreResetLog(b, c.name, static_cast<long long>(st));
    qtx_ch_clear(v.PlsChartWord, c.sh);
  }
  if (v.PlsChartWord >> 12) {
    QTX_RestoreResetLog(b, "FrtPro_Chart", static_cast<long long>(v.PlsChartWord));
    v.PlsChartWord &= 0xFFFu;
  }
  qtx_rec_put(b, v);
}

// A chart byte (the low `bits` bits the state, the next bit active): stray
// bits, or an active chart in no state or beyond its last, restart the chart.
void check_chart_byte(QtxInstanceBlock* b, const char* name, uint8_t& chart, unsigned bits, uint8_t last) {
  const unsigned active = 1u << bits;
  const unsigned st = chart & (active - 1u);
  if ((chart & ~(2u * active - 1u)) == 0 && (!(chart & active) || (st >= 1 && st <= last))) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(chart));
  chart = 0;
}

}  // namespace

void QTX_RestoreCheckFast(QtxInstanceBlock* b) {
  QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
  check_ring(b, "Pll_ErrAbsIdx", w.GriMonPll.Pll_ErrAbsIdx);
  check_ring(b, "Pll_ErrAbsIdx", w.InvPll.Pll_ErrAbsIdx);
  check_ring(b, "Nsp_ErrAbsIdx", w.Nsp_ErrAbsIdx);
  check_chart(b, "Pll_ChartTop", w.GriMonPll.Pll_ChartWord);
  check_chart(b, "Pll_ChartTop", w.InvPll.Pll_ChartWord);
  qtx_rec_put(b, w);
  // The carrier synchronisation's charts: the engage chart (0 cleared,
  // 1 Off, 2 On, 3 Engage with sub-states 1..3) and the window chart (1..7).
  QtxFastSyncWork y = qtx_rec_get<QtxFastSyncWork>(b);
  const bool sub_ok = y.Nsp_ChartTop == 3 ? (y.Nsp_ChartSub >= 1 && y.Nsp_ChartSub <= 3) : y.Nsp_ChartSub == 0;
  if (y.Nsp_ChartTop > 3 || !sub_ok) {
    QTX_RestoreResetLog(b, "Nsp_ChartTop", static_cast<long long>(y.Nsp_ChartTop));
    y.Nsp_ChartTop = y.Nsp_ChartSub = 0;
  }
  if (y.Nsp_WinDone && (y.Nsp_WinSt < 1 || y.Nsp_WinSt > 7)) {
    QTX_RestoreResetLog(b, "Nsp_WinSt", static_cast<long long>(y.Nsp_WinSt));
    y.Nsp_WinDone = 0;
  }
  qtx_rec_put(b, y);
  // The grid-forming branch: its ring and its chart (0 not started,
  // 1 Locked, 2 Off, 3 Search with sub-states 1..3).
  QtxGriFormSyncWork g = qtx_rec_get<QtxGriFormSyncWork>(b);
  check_ring(b, "GriForm_ErrAbsIdx", g.ErrAbsIdx);
  const bool gsub_ok = g.ChartTop == kPllSearch ? (g.ChartSub >= 1 && g.ChartSub <= 3) : g.ChartSub == 0;
  if (g.ChartTop > 3 || !gsub_ok) {
    QTX_RestoreResetLog(b, "GriForm_SyncChartTop", static_cast<long long>(g.ChartTop));
    g.ChartTop = g.ChartSub = 0;
  }
  qtx_rec_put(b, g);
  const uint8_t sel = qtx_work_get<uint8_t>(b, kW_SyncSrcSel);
  if (sel > 2 && sel != 0xFF) {
    QTX_RestoreResetLog(b, "SyncSrcSel", static_cast<long long>(sel));
    qtx_work_put<uint8_t>(b, kW_SyncSrcSel, 0xFF);
  }
  QtxAbEnaWork ab = qtx_rec_get<QtxAbEnaWork>(b);
  check_off_delay(b, "AcCtl_AmpABFrtDlyChart", ab.FrtDly);
  check_off_delay(b, "AcCtl_DQFrzInChart", ab.FrzIn);
  check_off_delay(b, "AcCtl_DQFrzOutChart", ab.FrzOut);
  qtx_rec_put(b, ab);
  // The vector-length block's band chart (state, active and hold bits) and
  // ramp chart (state and active bit): stray bits restart the chart.
  QtxVecLenWork vl = qtx_rec_get<QtxVecLenWork>(b);
  if (vl.BandChart & ~0x1Fu) {
    QTX_RestoreResetLog(b, "DcCtl_VecLenChart", static_cast<long long>(vl.BandChart));
    vl.BandChart = 0;
  }
  if (vl.RampChart & ~0x07u) {
    QTX_RestoreResetLog(b, "DcCtl_RefRampChart", static_cast<long long>(vl.RampChart));
    vl.RampChart = 0;
  }
  qtx_rec_put(b, vl);
  check_svm(b);
  // The ride-through test's chart (state 1..7, active bit 3) and the
  // high-dynamic gain chart (state 1..4, active bit 3).
  QtxFrtTestWork ft = qtx_rec_get<QtxFrtTestWork>(b);
  check_chart_byte(b, "FrtTest_Chart", ft.FrtTest_Chart, 3, 7);
  qtx_rec_put(b, ft);
  QtxAmpRefWork ar = qtx_rec_get<QtxAmpRefWork>(b);
  check_chart_byte(b, "AcCtl_HiDynChart", ar.HiDynChart, 3, 4);
  qtx_rec_put(b, ar);
  // The vector-length reference's limit chart (state 1..3, active bit 2).
  QtxVecLenRefWork vr = qtx_rec_get<QtxVecLenRefWork>(b);
  check_chart_byte(b, "DcCtl_DclVolLimChart", vr.DcCtl_DclVolLimChart, 2, 3);
  qtx_rec_put(b, vr);
  // The DC-side limits: the grid priority's hold charts and the
  // power-threshold chart (state 1..3, active bit 2).
  QtxFastDcsExt dx = qtx_fastdcs_get(b);
  check_off_delay(b, "Dcs_GriPriHold1Chart", dx.W.GriPri_Hold1);
  check_off_delay(b, "Dcs_GriPriHold2Chart", dx.W.GriPri_Hold2);
  check_chart_byte(b, "Dcs_PwrChart", dx.W.PwrChart, 2, 3);
  qtx_fastdcs_put(b, dx);
  // The droop's pre-freeze chart; the DC-side voltage control's hold and
  // delay charts, its limit-flag chart (state 1..3), its ceiling chart
  // (state 1..2) and its source chart (top state 1..2, Mode5's sub-state
  // 0..3, active bit 4).
  QtxFastFreqExt fx = qtx_fastfreq_get(b);
  check_off_delay(b, "GriForm_PreFrzChart", fx.Drp.PreFrzChart);
  check_off_delay(b, "Dcs_LimHoldChart", fx.Dv.LimHoldChart);
  check_off_delay(b, "Dcs_FrtDlyChart", fx.Dv.FrtDlyChart);
  check_off_delay(b, "DcsVol_OvChart", fx.Dv.OvChart);
  check_off_delay(b, "DcsVol_KiBoostChart", fx.Dv.KiBoostChart);
  check_chart_byte(b, "DcsVol_LimChart", fx.Dv.LimChart, 2, 3);
  check_chart_byte(b, "DcsAmp_CeilChart", fx.Dv.CeilChart, 2, 2);
  const uint8_t src = fx.Dv.SrcChart, top = src & 3u, sub = (src >> 2) & 3u;
  const bool src_ok = src == 0 || ((src & ~0x1Fu) == 0 && (src & 16u) && (top == 1 || (top == 2 && sub == 0)));
  if (!src_ok) {
    QTX_RestoreResetLog(b, "DcsSrc_Chart", static_cast<long long>(src));
    fx.Dv.SrcChart = 0;
  }
  qtx_fastfreq_put(b, fx);
}

}  // namespace korva
