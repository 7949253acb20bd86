// The operating chart's entry in the model's first task-1 period, and its
// step. The chart's states and transitions are not built yet: its step
// leaves the output record as the entry set it.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

void QTX_OpChartFirstEntry(QtxT1Step& t) {
  QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(t.b);
  QtxOpOut& o = oc.OpOut;
  // Top-level state Init; operating state 1 pushed into the six-deep
  // history (the oldest entry dropped).
  oc.OpChartStt = 10;
  o.OpSttNxt = 1;
  o.OpSttHist5 = o.OpSttHist4;
  o.OpSttHist4 = o.OpSttHist3;
  o.OpSttHist3 = o.OpSttHist2;
  o.OpSttHist2 = o.OpSttHist1;
  o.OpSttHist1 = o.OpStt;
  o.OpStt = 1;
  oc.ErrSelWord = 0;
  o.OpSttCode = 1;
  o.OpRampScale = 1.0f;
  o.StkActRat = 1.0f;
  o.StkActCnt = 0.0f;
  oc.RstPulse = 0;
  oc.RstWaitOut = 0;
  qtx_rec_put(t.b, oc);
}

void QTX_OpChart(QtxT1Step& t) { (void)t; }

}  // namespace korva
