// The record reader of map, page, module data and snapshot files, and small
// text helpers of the messages, file naming and multiple-run output.
//
// RDCMNT reads 72-character records from the innermost open data file
// (DataUnit), skips comment records, follows INCLUDE lines, handles the end
// keywords and section keys, and leaves a data record unread (the file is
// stepped back) for its caller to read with its own layout.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

void RDCMNT();
// RDCMNT that returns with "ENDPAGE:" as soon as an ENDPAGE record closes the
// file at level `stop_level` (the search of one module data file must not run
// on into the file below it).
void RDCMNT_WITHIN(int32 stop_level);

int32 LASTNB(std::string_view text);
bool NONBLANK72(std::string_view text);
std::string BLANK72();
std::string INT2TEXT(int32 n);
std::string INT2TEXT0(int32 digits, int32 n);
std::string REAL2TEXT(f64 x, std::string_view format);
f64 ROUND_SIG(f64 x);

}  // namespace korva
