// Calls from the storage subsystem into the run-control subsystem: the
// component message reporter, the abort reporter, the free-format message
// lines and the run's start mode.
#pragma once

#include <string_view>

namespace korva {

// Component message reporter: page, instance, severity (2 error, 1 warning),
// line count (n for the first line of n, 0 for middle lines, -1 for the
// last), text.
void storage_component_message(int page, int instance, int severity, int line_count, std::string_view text);

// Abort reporter: reports the routine name (blank-padded to 12 characters)
// and ends the run. Never returns.
[[noreturn]] void storage_abnormal_end(std::string_view routine, int context_mode);

// One free-format line on the message output (a leading blank is added).
void storage_free_line(std::string_view text);

// The run's start mode is not "DATA" (a start from a snapshot file).
bool storage_start_mode_is_snap();

}  // namespace korva
