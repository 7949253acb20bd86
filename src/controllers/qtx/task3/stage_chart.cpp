// The stage chart of the QTX task 3 (the charge and discharge limits of the
// DC/DC units): its initialiser.
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

void QTX_Stage8Chart_Init(unsigned char* state) {
  state[1876] = 1;
  state[1877] = 1;
  QTX_OffDelay8_Init(state + 440, 0);
  QTX_OffDelay8_Init(state + 264, 0);
  QTX_OffDelay8_Init(state + 88, 0);
  QTX_OnDelay8_Init(state + 352, 0);
  QTX_OnDelay8_Init(state + 176, 0);
  QTX_OnDelay8_Init(state + 0, 0);
}

}  // namespace korva
