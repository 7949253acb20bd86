/*
 * Opens and closes the nested data files, finds sections by their key lines and cuts words out of
 * records. Control passes through g_datafile: the caller sets DataFileName before an open or
 * DataSectionKey before a section search, and the open functions raise DataUnit, which CLOSEFILE
 * lowers again. The searches rely on RDCMNT consuming key lines but leaving data lines unread, so
 * they must drop each data line themselves. Failed opens and missing sections end the run, while
 * the word functions answer with blanks.
 */
#include "input/data_files.hpp"

#include "input/map_state.hpp"
#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

bool in_skip_set(char c) { return c == ' ' || c == '"' || c == '\'' || c == '#'; }
// The two sets differ: '=' ends a word but is not skipped before one, and '#' is skipped but does
// not end one. "#A=5" gives "A", while "=5" gives "=5", as a start column is not tested.
bool ends_word(char c) { return c == ' ' || c == '=' || c == '\'' || c == '"'; }

// The word that starts at or after column `from` (0-based): its first and
// last column. The start column is never tested as a word end.
void word_at(const std::string& t, std::size_t from, std::size_t& s, std::size_t& e) {
  // When nothing but skipped characters follows, the word is the last column alone, which is a
  // blank unless the line is full.
  s = kRecordWidth - 1;
  for (std::size_t c = from; c < kRecordWidth; ++c) {
    if (!in_skip_set(t[c])) {
      s = c;
      break;
    }
  }
  e = s;
  for (std::size_t c = s + 1; c < kRecordWidth; ++c) {
    if (ends_word(t[c])) break;
    e = c;
  }
}

std::string trimmed_name(const std::string& name) { return std::string(textio::rtrim(name)); }

[[noreturn]] void too_deep(const char* routine) {
  FreeLine().text("KORVA: Too many nested data files (more than ").integer(kMaxDataUnit - kNoDataUnit)
      .text(") opening: ").text(textio::rtrim(g_datafile.DataFileName)).write();
  FreeLine().text("An INCLUDE or MAP: line probably names its own file.").write();
  ABNORMAL_END(routine, 1);
}

}  // namespace

std::string text72(std::string_view s) { return textio::pad(s, kRecordWidth); }

bool key_is(const std::string& field, std::string_view key) { return textio::text_equal(field, key); }

// ------------------------------------------------------------ file stack ---

std::string data_file_being_read() {
  const DataFileState& d = g_datafile;
  if (d.DataUnit > kNoDataUnit && textio::unit_is_open(d.DataUnit)) return text72(textio::unit_path(d.DataUnit));
  return d.DataFileName;
}

namespace {

// A file read as records must be a regular file: a device or a pipe (a
// name such as /dev/zero) may never end.
void refuse_unless_regular(const char* routine, const std::string& name) {
  // Looks at the unit on top of the stack, so it must be called after the file is open and
  // DataUnit raised.
  if (textio::unit_is_regular_file(g_datafile.DataUnit)) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
               "KORVA: File for read is a device or a pipe, not a file: " + name);
  ABNORMAL_END(routine, 0);
}

}  // namespace

void OPENFILE() {
  DataFileState& d = g_datafile;
  // Units 50 to 113 can be used, 64 levels in all. The test comes before the level is raised, so
  // DataFileName is still the file that did not fit.
  if (d.DataUnit + 1 > kMaxDataUnit) too_deep("OPENFILE");
  // Raised before the open is tried. If that fails, no file is open on this unit and
  // data_file_being_read falls back on DataFileName, the name that failed.
  d.DataUnit += 1;
  const std::string name = trimmed_name(d.DataFileName);
  if (name.empty() || !textio::open_unit(d.DataUnit, name, textio::OpenStatus::Old)) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "KORVA: Error while opening file for read: " + name);
    ABNORMAL_END("OPENFILE", 0);
  }
  refuse_unless_regular("OPENFILE", name);
}

// Reading goes on in the file one level down. DataFileName is not restored, so a caller that needs
// the outer name must set it or ask data_file_being_read.
void CLOSEFILE() {
  DataFileState& d = g_datafile;
  if (d.DataUnit <= kNoDataUnit) return;  // nothing is open
  textio::close_unit(d.DataUnit);
  d.DataUnit -= 1;
}

// Mode 1 opens an existing file, 2 a new one, and other values either. The file joins the same
// stack as OPENFILE's, so CLOSEFILE closes it. Only mode 1 insists on a regular file.
void OPENFILE1(int32 mode) {
  DataFileState& d = g_datafile;
  if (d.DataUnit + 1 > kMaxDataUnit) too_deep("OPENFILE1");
  d.DataUnit += 1;
  const std::string name = trimmed_name(d.DataFileName);
  const textio::OpenStatus st = mode == 1   ? textio::OpenStatus::Old
                                : mode == 2 ? textio::OpenStatus::New
                                            : textio::OpenStatus::Unknown;
  if (!name.empty() && textio::open_unit(d.DataUnit, name, st)) {
    if (mode == 1) refuse_unless_regular("OPENFILE1", name);
    return;
  }

  const char* what = mode == 1   ? "KORVA: Error while opening file for read: "
                     : mode == 2 ? "KORVA: Error while opening file for write: "
                                 : "KORVA: Error while opening file: ";
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, std::string(what) + name);
  if (mode == 1) {
    // A missing line or cable constants file: tell how to produce it.
    const std::string t = text72(d.DataFileName);
    // Searched from the right, so that dots earlier in the path do not matter. Column 69 is the
    // last where a dot and three letters fit into 72. For "line1.tlo" the dot is in column 6 and
    // the name shown is "line1".
    for (std::size_t p = kRecordWidth; p >= 2; --p) {  // p: 1-based column
      if (t[p - 1] != '.' || p > 69) continue;
      const std::string ext = t.substr(p - 1, 4);
      if (ext != ".tlo" && ext != ".clo") continue;
      FreeLine().text("KORVA: Line/Cable Constants has not been").write();
      FreeLine().text("       solved for Line/Cable:").text(" ").text(t.substr(0, p - 1)).write();
      FreeLine().text("From HALDO:").write();
      FreeLine().text("  - Edit the Transmission Line or Cable.").write();
      FreeLine().text("  - Edit the sub-page.").write();
      FreeLine().text("  - Confirm Line Model Selection and Data.").write();
      FreeLine().text("  - Use the right button menu:").write();
      FreeLine().text("     - Create Input File").write();
      FreeLine().text("     - Solve Constants").write();
      FreeLine().text("     - Check for and Correct Errors.").write();
      break;
    }
  }
  ABNORMAL_END("OPENFILE1", 0);
}

void GOTOSECTION() {
  DataFileState& d = g_datafile;
  // The key field is both request and result: the reader overwrites it with each key line it
  // meets, so the request is copied first.
  const std::string sought = d.DataSectionKey;
  const int32 level = d.DataUnit;
  // The file searched: the report names it also when its end has closed it
  // (the file read on is then the one that opened it).
  const std::string file = data_file_being_read();
  // Without this, a data line ahead of the first key would leave the sought key in place and look
  // like a match.
  d.DataSectionKey = BLANK72();
  RDCMNT_WITHIN(level);
  for (;;) {
    // A lower DataUnit means this file has ended and been closed; searching on would read the file
    // that opened it.
    if (key_is(d.DataSectionKey, "ENDPAGE:") || d.DataUnit < level) {
      FreeLine().text("ERROR: Could not find section: ").text(sought).write();
      ABNORMAL_END_IN("GOTOSECTION", 1, file);
    }
    if (textio::text_equal(d.DataSectionKey, sought)) return;
    // Skip the section, but not past the end of this file.
    set_key(d.DataSectionKey, "NEXTKEY:");
    RDCMNT_WITHIN(level);
    while (key_is(d.DataSectionKey, "NEXTKEY:")) {
      std::string scratch;
      // Drops the waiting data line; otherwise the next call would stop at the same one again.
      const IoResult res = textio::read_record(d.DataUnit, scratch, kRecordWidth);
      if (res == IoResult::End) {
        FreeLine().text("NEXTKEY: Unexpected End_Of_File").write();
        break;
      }
      if (res == IoResult::Error) {
        FreeLine().text("NEXTKEY: Error while reading data").write();
        break;
      }
      RDCMNT_WITHIN(level);
    }
    // Reached with the marker still set only after one of the two breaks above.
    if (key_is(d.DataSectionKey, "NEXTKEY:")) {
      // The file ended inside the skipped section.
      FreeLine().text("ERROR: Could not find section: ").text(sought).write();
      ABNORMAL_END_IN("GOTOSECTION", 1, file);
    }
  }
}

// Skips the data lines up to the next key line, whose key is left in DataSectionKey. Unlike
// GOTOSECTION it does not end the run itself at a read failure: it returns with the key still
// "NEXTKEY:".
void GOTONEXTKEY() {
  DataFileState& d = g_datafile;
  set_key(d.DataSectionKey, "NEXTKEY:");
  RDCMNT();
  while (key_is(d.DataSectionKey, "NEXTKEY:")) {
    std::string scratch;
    const IoResult res = textio::read_record(d.DataUnit, scratch, kRecordWidth);
    if (res == IoResult::End) {
      FreeLine().text("NEXTKEY: Unexpected End_Of_File").write();
      return;
    }
    if (res == IoResult::Error) {
      FreeLine().text("NEXTKEY: Error while reading data").write();
      return;
    }
    RDCMNT();
  }
}

// -------------------------------------------------------- word functions ---

std::string_view first_word_view(std::string_view line) {
  // As word_at from column 0 over the line cut or padded to 72 columns:
  // the columns past the line's end are blanks.
  const std::size_t n = line.size() < kRecordWidth ? line.size() : kRecordWidth;
  std::size_t s = 0;
  while (s < n && in_skip_set(line[s])) ++s;
  if (s == n) {
    // Nothing but blanks and quotes: the word is the last column, a blank
    // unless the line fills it.
    return n == kRecordWidth ? line.substr(kRecordWidth - 1, 1) : std::string_view(" ");
  }
  // Starts one past s to match word_at, where the first character belongs to the word even if it
  // is '='.
  std::size_t e = s + 1;
  while (e < n && !ends_word(line[e])) ++e;
  return line.substr(s, e - s);
}

std::string FIRSTWORD(std::string_view line) { return text72(first_word_view(line)); }

std::string SECONDWORD(std::string_view line) {
  const std::string t = text72(line);
  std::size_t s1 = 0, e1 = 0;
  word_at(t, 0, s1, e1);
  // 0-based e1: the second word is searched from two columns after it.
  if (e1 + 2 > kRecordWidth - 1) return BLANK72();
  std::size_t s2 = 0, e2 = 0;
  // Two columns on steps over the character that ended the first word: "A=5" gives "5", but "A =
  // 5" gives "=".
  word_at(t, e1 + 2, s2, e2);
  return text72(t.substr(s2, e2 - s2 + 1));
}

std::string INCFNAME(std::string_view line) {
  const std::string t = text72(line);
  // The first capital E is taken as the end of the word INCLUDE, and the name is read from what
  // follows. A line without one gives blanks.
  const std::size_t p = t.find('E');
  if (p == std::string::npos) return BLANK72();
  textio::ListReader r = textio::ListReader::from_text(t.substr(p + 1));
  std::string name;
  if (r.read(name) != IoResult::Ok) return BLANK72();
  return text72(name);
}

bool ISKEYLINE(std::string_view word) {
  const std::string t = text72(word);
  return t[0] == '{' || t[0] == '}' || t.find(':') != std::string::npos;
}

bool is_key_word(std::string_view word) {
  // The empty test must come first, since word[0] needs at least one character.
  return !word.empty() && (word[0] == '{' || word[0] == '}' || word.find(':') != std::string_view::npos);
}

std::string AFTEREQUALS(std::string_view line) {
  const std::string t = text72(line);
  const std::size_t i = t.find('=');
  // Blanks for a missing '=' look the same as an empty value; RDDIM reports both as an empty
  // dimension.
  if (i == std::string::npos) return BLANK72();
  return text72(t.substr(i + 1));
}

void SKIPCMNT(int32 unit) {
  for (;;) {
    std::string rec;
    const IoResult res = textio::read_record(unit, rec, kRecordWidth);
    if (res == IoResult::End) {
      FreeLine().text("SKIPCMNT: Unexpected End_Of_File").write();
      return;
    }
    if (res == IoResult::Error) {
      FreeLine().text("SKIPCMNT: Error while reading data").write();
      return;
    }
    const std::string w = FIRSTWORD(rec);
    // A blank first word also covers lines that hold only quotes or '#'.
    if (w[0] == '!' || w[0] == ' ') continue;
    // Puts the record back, so that the caller's next read gets the first line that is not a
    // comment.
    textio::backspace_unit(unit);
    return;
  }
}

// Takes the text between the first two quotes, of either kind: 'a.txt' has them at 0 and 6 and
// gives the five characters between. When a quote is missing, a message is written and name keeps
// its old value, so the caller should set it beforehand.
void GET_FNAME(std::string_view line, std::string& name) {
  const std::string t = text72(line);
  auto is_quote = [](char c) { return c == '\'' || c == '"'; };
  std::size_t p = std::string::npos;
  for (std::size_t c = 0; c < 71; ++c)
    if (is_quote(t[c])) {
      p = c;
      break;
    }
  if (p == std::string::npos) {
    FreeLine().text("GET_FNAME 01: Cannot extract filename from ").text(t).write();
    return;
  }
  std::size_t q = std::string::npos;
  for (std::size_t c = p + 1; c < 72 && (c < 71 || c == p + 1); ++c)
    if (is_quote(t[c])) {
      q = c;
      break;
    }
  if (q == std::string::npos) {
    FreeLine().text("GET_FNAME 02: Cannot extract filename from ").text(t).write();
    return;
  }
  name = text72(t.substr(p + 1, q - p - 1));
}

// Link message 18 (the code alone) to the design environment on a linked run.
void SEND_CODE18() {
  if (!g_run.LinkActive) return;
  link_send_int(0, 18);
  link_send_message(0);
}

}  // namespace korva
