// A top state without a state function (only a restored or arranged value
// can reach one) keeps its state; the chart leaves it only by an event.
#include "controllers/qtx/opchart/opchart.hpp"

namespace korva {

void QTX_OpStateStandin(QtxOp& c, uint32_t top) {
  (void)c;
  (void)top;
}

}  // namespace korva
