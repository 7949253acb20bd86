// The charts of the grid-management task step: the error chart and the
// operating chart with their first-period entry, and the request toggle.
// The chart functions work on the instance block, so the step's records
// are stored before them and loaded again after them.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

void QTX_ErrChart_Clear(QtxInstanceBlock* b) {
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  oc.ReconGraMod = 0;
  oc.ErrSelWord = g.ChartIn.ErrSelPar;
  g.ErrSelHoldCnt = 0;
  g.FltAckCntPrev = g.ChartIn.FltAckCnt;
  qtx_rec_put(b, oc);
  qtx_rec_put(b, g);
}

void QTX_Task1Charts(QtxT1Step& t) {
  QtxInstanceBlock* b = t.b;
  qtx_rec_put(b, t.g);
  qtx_rec_put(b, t.s);
  qtx_rec_put(b, t.st);
  QTX_OpChartHandover(b);
  {
    QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
    oc.OpChartEvt = -1;
    if (oc.OpSttTm < 4294967295u) ++oc.OpSttTm;
    if (oc.OpSubTm < 4294967295u) ++oc.OpSubTm;
    qtx_rec_put(b, oc);
  }
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  if (!g.Charts_Init) {
    // The first period: both charts entered, neither run.
    g.Charts_Init = g.Charts_Act = g.ErrChart_Act = 1;
    g.FltCode = 0;
    qtx_rec_put(b, g);
    QTX_ErrChart_Clear(b);
    g = qtx_rec_get<QtxGriMngWork>(b);
    g.OpChart_Act = 1;
    qtx_rec_put(b, g);
    QTX_OpChartFirstEntry(b);
  } else if (g.Charts_Act) {
    if (g.ErrChart_Act) QTX_ErrChart(b);
    if (g.OpChart_Act) QTX_OpChart(b);
  }
  // One request of the operating chart per step: its toggle inverts.
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
  if (oc.ErrOutTglCnt > 0) {
    oc.ErrOutTgl = oc.ErrOutTgl != 0 ? 0 : 1;
    --oc.ErrOutTglCnt;
    qtx_rec_put(b, oc);
  }
  t.g = qtx_rec_get<QtxGriMngWork>(b);
  t.s = qtx_rec_get<QtxGriMngProt>(b);
  t.st = qtx_rec_get<QtxGriMngStatus>(b);
}

}  // namespace korva
