// The run loop: one run in fixed time steps from its first step to its last,
// in the fixed order of the work inside a step.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Steps one run. StopRequested is cleared on entry and set when the design
// environment answers stop; Connected tells that the run is linked.
void RUNLOOP(bool& StopRequested, bool Connected);

// Pieces of the step, as routines of their own.
void RESET_DYNPTRS();  // the storage-pointer reset before the dynamics code
// The clear of the Norton currents and conductances in RESET_DYNPTRS: the
// subsystems that a model marked written since the last clear
// (mark_norton_rows) get zero bits in their rows in use.
void clear_norton_rows();
void RESET_OUTPTRS();  // the partial reset before the output code
void GM_DIAGSUM();     // time-zero step: each GM diagonal becomes its column sum
void STEP_BODY();      // dynamics reset through the meter update

// Print interval in steps: NINT(PRINT / DELT), at least 1.
int32 print_interval_steps(f64 print, f64 delt);

}  // namespace korva
