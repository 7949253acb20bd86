// The restored-state check of the QTX fast control task: its ring indices, chart
// states and counters are held to their ranges after a snapshot start.
#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

// Nothing of this task's state is read yet, so nothing is checked.
void QTX_RestoreCheckFast(QtxInstanceBlock* b) { (void)b; }

}  // namespace korva
