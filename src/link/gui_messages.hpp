// Run-time message handling: the design environment's messages while a
// linked run steps (step grants, pause, stop, continue, control values, push
// buttons, registrations, values and meter requests, print step, snapshot
// now, end of the multiple run, display refresh, transmitter values, the
// inter-project line table).
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Handles messages until none is waiting (allowance above 0) or until one
// raises the allowance and none is waiting; returns at once after a stop
// (stop state 1) or a continue (stop state 2). While it waits for the
// design environment and the link fails, the run ends with a message.
void GUI_MESSAGES(int32& allowance, int32& stop_state);

// The bodies of single messages, after their code has been read.
void SET_VAR();
void SET_BUTTON();
void GET_TXARRAY();
void CTRL_QUERY();
void SET_PRINTSTEP(f64 requested);
void SEND_STEPTIME(int32 n);
void CTRL_LIST(int32 command, int32 word);

// Ends the run because the link to the design environment failed (what
// names the point at which it failed).
[[noreturn]] void link_lost(const char* routine, const char* what);

}  // namespace korva
