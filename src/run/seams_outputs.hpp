// Seams of the output-channel files: state and routines that other parts of
// the solver own (channel arrays, data-file units, messages, the record output
// writer), held here until their owners provide them. Each default does the
// least that keeps the output files working on their own.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

struct OutputSeamState {
  // Data-file unit stack: the unit on top; 49 when no input file is open.
  int32 DataUnit = 49;
  std::string DataFileName;   // file to be opened next (72 characters)
  std::string DataLineText;   // last data line (72 characters)
  std::string OutputName;     // output name of the run (34 characters)
  bool SnapRelativeTime = false;
  int32 SNAP_IIISNP = 0;
  bool ShowProgress = false;
  f64 SCREEN_PMIN = -1.0;
  f64 SCREEN_PMAX = 1.0;
  int32 NumPgbNames = 0;
  int32 NumMpgbs = 0;
  int32 MsgArgs[2] = {0, 0};
};
inline OutputSeamState g_outseam;

namespace seam {
// Opens DataFileName on the unit above DataUnit and raises DataUnit; mode 0
// creates or replaces the file. A failure reports and ends the run.
void OPENFILE1(int32 mode);
// Closes unit DataUnit and lowers DataUnit.
void CLOSEFILE();
// Numbered message N.
void OUTMSG(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2, std::string_view TEXT);
void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 lines, std::string_view text);
void COMP_WARNING(int32 id1, int32 id2, int32 lines, std::string_view text);
[[noreturn]] void ABNORMAL_END(std::string_view name, int32 mode);
// Record output writer: one sample of a channel.
void outfile_add_sample(int32 channel, f64 value, f64 time);
}  // namespace seam

}  // namespace korva
