// The charts of the grid-management task step: the error chart and the
// operating chart with their first-period entry, the request toggle and
// the record's source modes.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

void QTX_Task1Charts(QtxT1Step& t) {
  QtxInstanceBlock* b = t.b;
  QtxGriMngWork& g = t.g;
  QTX_OpChartHandover(b, g);
  {
    // In place: the chart's record holds no 8-byte member.
    QtxOpChartWork& oc = qtx_rec_ref<QtxOpChartWork>(b);
    oc.OpChartEvt = -1;
    if (oc.OpSttTm < 4294967295u) ++oc.OpSttTm;
    if (oc.OpSubTm < 4294967295u) ++oc.OpSubTm;
  }
  if (!g.Charts_Init) {
    // The first period: both charts entered, neither run.
    g.Charts_Init = g.Charts_Act = g.ErrChart_Act = 1;
    QTX_ErrChart_Enter(t);
    g.OpChart_Act = 1;
    QTX_OpChartFirstEntry(t);
  } else if (g.Charts_Act) {
    if (g.ErrChart_Act) QTX_ErrChart(t);
    if (g.OpChart_Act) QTX_OpChart(t);
  }
  // One request of the operating chart per step: its toggle inverts.
  QtxOpChartWork& oc = qtx_rec_ref<QtxOpChartWork>(b);
  if (oc.ErrOutTglCnt > 0) {
    oc.ErrOutTgl = oc.ErrOutTgl != 0 ? 0 : 1;
    --oc.ErrOutTglCnt;
  }
  QTX_OpOutSrcModes(oc.OpOut);
}

}  // namespace korva
