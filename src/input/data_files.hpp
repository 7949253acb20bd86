// The stack of open data files and the word functions of 72-character
// records.
//
// Every reader of the case's text files (map file, page files, module data
// files, line constants, snapshots) reads through one stack of open files:
// DataUnit is the unit of the innermost open file and 49 means none is open.
// Each open takes DataUnit + 1 and each close returns one level.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// Texts of the data-file reading state are kept blank-padded to 72
// characters, as the abort report prints them.
inline constexpr int kRecordWidth = 72;
// No data file is open at this level.
inline constexpr int32 kNoDataUnit = 49;
// Deepest level a data file may be opened at: guards against a file that
// names itself on an INCLUDE or MAP: line (directly or through other files),
// which would otherwise nest without end. Only real nesting reaches it.
inline constexpr int32 kMaxDataUnit = kNoDataUnit + 64;

struct DataFileState {
  int32 DataUnit = kNoDataUnit;  // level (and unit) of the innermost open data file
  std::string DataFileName = std::string(kRecordWidth, ' ');    // file to open next / being read
  std::string DataSectionKey = std::string(kRecordWidth, ' ');  // key being read or sought
  std::string DataLineText = std::string(kRecordWidth, ' ');    // last record read by RDCMNT
  // Whether the last RDCMNT call returned on a data line that it left unread
  // (rather than on a key line it consumed); DataSectionKey is then the key
  // of the section before.
  bool DataLinePending = false;
};
inline DataFileState g_datafile;

// Blank-padded 72-character text.
std::string text72(std::string_view s);
// Sets a data-file text field (72 characters).
inline void set_key(std::string& field, std::string_view s) { field = text72(s); }
// Whether a 72-character key field holds the given key.
bool key_is(const std::string& field, std::string_view key);

// The name of the data file being read: that of the innermost open file of
// the stack, or DataFileName when none is open (the last file named). Once a
// page file has been closed, the file read on is the one that named it.
std::string data_file_being_read();

// File stack.
void OPENFILE();
void CLOSEFILE();
void OPENFILE1(int32 mode);
void GOTOSECTION();
void GOTONEXTKEY();

// Word functions; every result is 72 characters, blank-padded.
std::string FIRSTWORD(std::string_view line);
// The word FIRSTWORD gives, without its blank padding: a view into line (a
// single blank for a blank line). For the per-line tests of the readers.
std::string_view first_word_view(std::string_view line);
std::string SECONDWORD(std::string_view line);
std::string INCFNAME(std::string_view line);
bool ISKEYLINE(std::string_view word);
// ISKEYLINE of a word as first_word_view gives it.
bool is_key_word(std::string_view word);
std::string AFTEREQUALS(std::string_view line);
void SKIPCMNT(int32 unit);
void GET_FNAME(std::string_view line, std::string& name);
// On a linked run, sends the design environment link message 18 (the code alone).
void SEND_CODE18();

}  // namespace korva
