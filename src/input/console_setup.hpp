// Run set-up from the console: the question-and-answer dialogue of a
// stand-alone run, the check of an input snapshot's first record, and the
// interpretation of a data-file name as a map-file name.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

void DIALOG();
void SNAP_OK(bool& ok, f64& time);
void MAPNAME_FIX();

}  // namespace korva
