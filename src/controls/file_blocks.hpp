// Blocks that read text files: the X-Y transfer function (points in the
// module data file), the file-driven source and the file-streamed X-Y table.
//
// The source and the table keep their files open from the second step of a
// run to its last step, each on a unit of its own (held in its STORI slot),
// so that the data-file unit stack of the case's own data files is left as
// it was. A file name is passed with its length (trailing blanks count);
// path flag 0 looks the name up in the parent of the working directory.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// First unit of the units the streamed files are opened on.
inline constexpr int32 kStreamUnitBase = 400;
inline constexpr int32 kStreamUnitCount = 200;

// Maps input through the points read in the first step of a run from data
// files from the calling module's open section (mode not 0: a count, then
// that many points; mode 0: an include record naming a points file of one
// point a record up to ENDFILE). STOR 1 + 2P: the footprint, then the points.
f64 XYFUNC(int32 mode, f64 input, int32 rule, f64 x_offset, f64 y_offset, f64 x_gain, f64 y_gain, int32 periodic);
// The same lookup on P points kept in RTCF 2P; x = (a + b) / x_gain.
void XYFUNC(int32 P, int32 rule, int32 periodic, f64 a, f64 y_offset, f64 x_gain, f64 y_gain, f64 b, f64& out);
// The STOR slots of a points-file XYFUNC (the first overload) taken without
// a lookup, for a call whose output is not used in the step. Never in the
// read-data step, which reads the points.
void xyfunc_pass_over();

// N signals (1 to 11) played back from a signal file, interpolated between
// records; end-of-file mode 0 holds, 1 loops, 2 extrapolates (STORF 35,
// STORI 3).
void FILEREAD(std::string_view name, int32 path, int32 N, int32 time_mode, int32 eof_mode, f64 fs, f64* out);
// The same from the start delay T0 on; before it the first record (before
// not 0) or zero; the first data line must hold N numbers.
void FILEREAD2(std::string_view name, int32 path, int32 N, int32 time_mode, int32 eof_mode, int32 before, f64 fs,
               f64 T0, f64* out);

// N outputs looked up at x in a table file (STORL 1, STORI 3, STORF 2N + 2);
// XYTABLE clears 10 output places first, XYTABLE2 N.
void XYTABLE(std::string_view name, int32 path, int32 N, int32 round, f64 x, f64* out);
void XYTABLE2(std::string_view name, int32 path, int32 N, int32 round, f64 x, f64* out);

}  // namespace korva
