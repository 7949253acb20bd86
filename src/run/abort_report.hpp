// The abort reporter and the ending of a run.
//
// Every fatal error of the solver ends in ABNORMAL_END: it prints a framed
// report naming the failing routine (and, for failures of file reading, the
// last data line and the file names) and ends the run through the abort
// point. A linked run first tells the design environment that the run
// aborted; a run without link first releases every solver array. Both end
// with status 2000.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// The report's lines. name: the routine name (12 characters, blank-padded);
// mode: 0 nothing more, 1 data line and data file, 2 data line and map or
// snapshot file, 3 both file names; any other mode is as 0.
std::vector<std::string> abort_report_lines(std::string_view name, int32 mode,
                                            std::string_view data_line, std::string_view data_file,
                                            std::string_view map_file);

// Prints the report and ends the run. Does not return. The data file named
// is the file being read (data_file_being_read).
[[noreturn]] void ABNORMAL_END(std::string_view name, int32 mode);
// The same for a fault in a data file that has been closed already (a
// section sought up to the end of its file): the report names data_file.
[[noreturn]] void ABNORMAL_END_IN(std::string_view name, int32 mode, std::string_view data_file);

// Ends the current run (mode 0) or the simulation (mode 1) on request, by
// making the next step the run's last. Clears the component identity first.
void USER_END_RUN(int32 mode);
// The same, leaving the component identity as it is.
void USER_END_RUN_KEEP_ID(int32 mode);

// Ends the simulation from user-written component code. Does not return.
[[noreturn]] void KORVA_STOP();

}  // namespace korva
