// Checks shared by the machine models: data records read from the module
// data file, storage footprints that must fit their arrays, and data that
// must not be zero because the model divides by them.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// Reads one data record of `count` reals into values[0..count-1]: RDCMNT,
// then one free-format read. A missing record (a section key met instead),
// a short one (the file ends inside the read) or a malformed value ends the
// run with a message naming the record, under `name`, context mode 1.
void MACHINE_RECORD(std::string_view name, int32 record, std::string_view what, f64* values, int32 count);

// Ends the run under `name` when slots first..last do not lie inside the
// array (`array` names it in the message).
void MACHINE_FOOTPRINT(std::string_view name, std::string_view array, int32 first, int32 last, int32 size);

// Ends the run under `name` when the datum is zero (or not a number).
void MACHINE_NONZERO(std::string_view name, std::string_view datum, f64 value);

}  // namespace korva
