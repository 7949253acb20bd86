// Run set-up from the design environment: GUIDIALOG takes the run's set-up
// as set-up messages over the link until the end-of-set-up message 19, then
// checks the start file (and, for a snapshot start, tells the design
// environment the snapshot's time).
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Row counters of the meter definitions, kept for the whole program.
struct LinkSetupState {
  int32 MeterDefCount = 0;   // messages 18 received
  int32 PowerMeterNext = 1;  // the power-meter row the next message 20 fills
};
inline LinkSetupState g_link_setup;

// Largest counts that set-up message 17 may give: the meter tables they size
// must stay within kMaxMeterTableElements elements each.
inline constexpr int64_t kMaxMeterTableElements = 16 * 1024 * 1024;

void GUIDIALOG();
// Clears the meter tables that set-up message 17 allocates.
void clear_meter_tables();
// Once the case is read: warns of every meter row of the set-up that names
// a subsystem, node or branch the case does not have (such a row reads 0 or
// leaves the element out, as the meters do).
void check_meter_rows();

}  // namespace korva
