// Seams of the output-channel files: state and routines that other parts of
// the solver own (channel arrays, data-file units, messages, the record output
// writer), held here until their owners provide them. Each default does the
// least that keeps the output files working on their own.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

namespace seam {
// Record output writer: one sample of a channel.
void outfile_add_sample(int32 channel, f64 value, f64 time);
}  // namespace seam

}  // namespace korva
