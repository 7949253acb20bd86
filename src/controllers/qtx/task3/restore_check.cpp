// The restored-state check of the QTX slow task 3: its ring indices, chart
// states and counters are held to their ranges after a snapshot start.
#include <cstdio>
#include <cstring>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

namespace {

// The stage charts' history index (40 entries).
void check_hist_idx(QtxInstanceBlock* b, std::size_t chart, const char* field) {
  const std::size_t off = chart + offsetof(QtxStage8ChartState, HistIdx);
  uint32_t v;
  std::memcpy(&v, b->Work + off, sizeof v);
  if (v <= 39) return;
  QTX_RestoreResetLog(b, field, static_cast<long long>(v));
  v = 0;
  std::memcpy(b->Work + off, &v, sizeof v);
}

bool in_range(unsigned v, unsigned hi) { return v <= hi; }

}  // namespace

void QTX_RestoreCheckTask3(QtxInstanceBlock* b) {
  check_hist_idx(b, kW_DcDc_ChaChart, "DcDc_ChaChart.HistIdx");
  check_hist_idx(b, kW_DcDc_DschChart, "DcDc_DschChart.HistIdx");

  QtxTask3Sup u = qtx_rec_get<QtxTask3Sup>(b);
  bool changed = false;
  // The DC/DC system chart: an entered chart holds one of its states.
  QtxDcDcSysChartState& ch = u.SysChart;
  if (ch.Entered != 0) {
    const unsigned m = ch.Main;
    const bool ok = (m == 1 || m == 3 || m == 4 || m == 6 || m == 8) && in_range(ch.SeqStep, 7) &&
                    in_range(ch.HsStep, 3) && in_range(ch.RunSub, 2) && in_range(ch.StopSub, 2);
    if (!ok) {
      QTX_RestoreResetLog(b, "DcDc_SysChart", static_cast<long long>(m));
      ch.Entered = 0;
      changed = true;
    }
  }
  // The pulse charts: states 1..3 once entered.
  char field[40];
  for (int k = 0; k < 16; ++k) {
    QtxPulseChartState& p = k < 8 ? u.Pulse1[k] : u.Pulse2[k - 8];
    if ((p.StateWord & 4u) != 0 && (p.StateWord & 3u) == 0) {
      std::snprintf(field, sizeof field, "DcDc_PulseChart%d[%d]", k < 8 ? 1 : 2, k % 8);
      QTX_RestoreResetLog(b, field, static_cast<long long>(p.StateWord));
      p.StateWord &= ~4u;
      changed = true;
    }
  }
  if (changed) qtx_rec_put(b, u);
  // The units' state-of-charge charts: 255 (not entered) or running (1).
  for (int k = 0; k < 8; ++k) {
    uint8_t& s = b->Work[kW_DcDc_UntChart + 20 * k];
    if (s == 255 || s == 1) continue;
    std::snprintf(field, sizeof field, "DcDc_UntChart[%d]", k);
    QTX_RestoreResetLog(b, field, static_cast<long long>(s));
    s = 255;
  }
}

}  // namespace korva
