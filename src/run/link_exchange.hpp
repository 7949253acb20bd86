// The run loop's exchanges with the design environment while a run is
// linked: the run header before the first step, the step-start exchange at
// the top of every step, the step-end exchange after the checks of every
// step and the end-of-run exchange after the last step. The run loop calls
// them only while LinkActive is set.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Before the first step. print_interval is the print step in steps at the
// run's start (at least 1).
void LINK_RUN_HEADER(int32& granted_steps, int32 print_interval);

// At the top of every step, after the print-step decision. message_waiting:
// a message was found waiting at this print step. A stop of the design
// environment sets stop_requested.
void LINK_STEP_START(int32& granted_steps, bool message_waiting, bool& stop_requested);

// After the checks, the meter update and the dimension report of a step.
void LINK_STEP_END(bool print_step);

// After the last step: meters, control values and end of run, then waits
// for the design environment's stop or continue.
void LINK_END_OF_RUN(int32& granted_steps, bool& stop_requested);

}  // namespace korva
