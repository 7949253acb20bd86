// What the message reporters need of storage and of case input.
//
// The abort reporter releases every solver array on a run without link, the
// dimension report shows the available sizes, and the abort report and the
// numbered messages show the last data line and the file names. These are
// storage's and case input's own.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva::msgseam {

// Release routines, called in this order.
void FREE_ALL();
void FREE_GUIARR();
void FREE_SSARRAYS(int32& status);

// The available size ND(n), n = 1 to 73.
int32 ND(int32 n);

// Context texts of the record reader and the file openers.
std::string DataLineText();  // the last record read (72 characters)
std::string DataFileName();  // the data file being read (72 characters)
std::string MapFileName();   // the map or snapshot file of the run (34 characters)

}  // namespace korva::msgseam
