// Output-channel files and the console progress displays.
//
// At every print step the channel values in PGB are written to text files:
// one ".inf" file describing the channels (one line each) and numbered ".out"
// files holding the output time and ten channels each. The files stay open
// for the whole run. Two console displays sit beside them: a progress line at
// every tenth of a run, and a character plot of up to ten channels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// Kept between calls of the displays and the file writer.
struct OutputFilesState {
  // PROGRESS_RULER: the heading is printed at the first call only.
  bool RulerHeading = true;
  // PROGRESS_TICK: the run for which the interval was computed, the interval
  // and the next step count at which a line is printed.
  int32 TickRun = 0;
  int32 TickInterval = 0;
  int32 TickNext = 0;
};

// The last field written in one column of the ".out" files: the value's
// bits and its text. Many channels hold their value from one print step to
// the next (flags, set-points, modes), and a value of the same bits writes
// the same characters.
struct OutputField {
  std::uint64_t bits = 0;
  bool kept = false;
  char text[23] = {};
};
// The writer's fields, one for each channel of the set.
struct OutputFieldMemo {
  std::vector<OutputField> Fields;
};
inline OutputFieldMemo g_outfields;
inline OutputFilesState g_outfiles;

// mode 1 opens the files and writes the ".inf" file and the title lines;
// mode 3 writes one record per ".out" file; mode 2 closes them; mode 0 lists
// the ".out" names of the run given by RunIndex and LastRun.
void OUTPUTFILE(int32 mode);
// Record output type: hands the samples of a print step (mode 3) to the
// record output writer.
void OUTPUTFILE_REC(int32 mode);
// Progress line at every tenth of the run; nothing when linked.
void PROGRESS_TICK(bool linked);
// Console plot of up to ten channels, one line per call.
void PROGRESS_RULER();

// Helpers of the writer, exposed for its tests.
// Base of the file names: the output name up to its first blank or '.',
// followed by "_r" and the five-digit run number in a multiple run with
// multiple-run channels.
std::string output_base_name(std::string_view output_name, int32 num_runs, int32 num_mpgbs, int32 run_index);
// Name of the k-th ".out" file: base, "_", two digits (three from 100), ".out".
std::string output_value_file_name(std::string_view base, int32 k);
// Number of ".out" files for nch channels: ten each, at most 999.
int32 output_file_count(int32 nch);
// Limits values in place: magnitudes up to 1e-99 become 0, values beyond
// +-1e99 become +-1e99; NaN is left alone.
void limit_channel_values(f64* values, int32 n);
// Ends the run when a channel of the output set is not a finite number
// (called on print steps, before the records are written).
void CHECK_CHANNEL_VALUES();
// Writes v as a G23.14 field at p (the kFieldScratch characters after it
// may be overwritten) and returns the end of the field: the text kept in f
// where v has the bits of the value that f holds, else the text written,
// which f then keeps.
char* put_value_field(char* p, f64 v, OutputField& f);
// The time written in the records.
f64 output_time();

}  // namespace korva
