// The stage chart of the QTX task 3 (the charge and discharge limits of the
// DC/DC units): its initialiser.
#include <cstddef>

#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

void QTX_Stage8Chart_Init(unsigned char* state) {
  state[offsetof(QtxStage8ChartState, RefFilInit)] = 1;
  state[offsetof(QtxStage8ChartState, LimTrkInit)] = 1;
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyC), 0);
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyB), 0);
  QTX_OffDelay8_Init(state + offsetof(QtxStage8ChartState, OffDlyA), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyC), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyB), 0);
  QTX_OnDelay8_Init(state + offsetof(QtxStage8ChartState, OnDlyA), 0);
}

}  // namespace korva
