// The states of the operating chart that this model does not run yet
// (Standby's sub-chart and the special modes): their state functions keep
// the state as it is, so the chart leaves them only by an event; their
// exits clear what the root knows of them.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpStateStandin(QtxOp& c, uint32_t top) {
  (void)c;
  (void)top;
}

void QTX_OpRelClrChk(QtxOp& c) { (void)c; }

// Standby's sub-state exits: the latching sub-states rebuild the outputs.
void QTX_OpStbySubExit(QtxOp& c) {
  const uint32_t sub = op_fld(c, kOpFldStby);
  if (sub == kStbyLatch || sub == kStbyErrWait) QTX_OpStbyOutUpd(c);
  op_fld_set(c, kOpFldStby, 0);
}

void QTX_OpSubExitStandin(QtxOp& c, uint32_t top) {
  if (top == kOpSpecialMod) op_fld_set(c, kOpFldSpc, 0);
}

}  // namespace korva
