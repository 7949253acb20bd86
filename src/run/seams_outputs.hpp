// Seams of the output-channel files: state and routines that other parts of
// the solver own (channel arrays, data-file units, messages, the record output
// writer), held here until their owners provide them. Each default does the
// least that keeps the output files working on their own.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// The data-file unit stack (DataUnit), the last data line, the output name
// and the channel counts are those of the run control (g_run, rf::); the
// channel arrays are the storage subsystem's (g_nodes).
struct OutputSeamState {
  std::string DataFileName;  // file to be opened next (72 characters)
  f64 SCREEN_PMIN = -1.0;    // value range of the console plot
  f64 SCREEN_PMAX = 1.0;
};
inline OutputSeamState g_outseam;

namespace seam {
// Opens DataFileName on the unit above DataUnit and raises DataUnit; mode 0
// creates or replaces the file. A failure reports and ends the run.
void OPENFILE1(int32 mode);
// Closes unit DataUnit and lowers DataUnit.
void CLOSEFILE();
// Record output writer: one sample of a channel.
void outfile_add_sample(int32 channel, f64 value, f64 time);
}  // namespace seam

}  // namespace korva
