/*
 * Asks the run settings one question at a time and stores the answers in g_setup and g_run. A step
 * repeats its question after a bad answer and returns false when the retry count reaches 3; DIALOG
 * then starts over from the defaults. The start mode is asked first because it decides what the
 * start-file step asks and whether the snapshot step runs at all. That step reads the snapshot's
 * time and time step through SNAP_OK, which uses the data-file stack and ends the run itself when
 * the file does not fit.
 */
#include "input/console_setup.hpp"

#include <cmath>
#include <string>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "run/abort_report.hpp"
#include "run/numbered_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

// Bad counts as a retry. End means the input has run out: the variable keeps its preset value, and
// the steps test for Bad only, so they go on with that preset as if it had been typed.
enum class Answer { Ok, Bad, End };

// Numbered message n; the dialogue's messages use at most a text and R1.
void message(int32 n, std::string_view text = {}, f64 r1 = 0.0) { OUTMSG(n, 0, 0, 0, r1, 0.0, text); }

// An integer answer, layout I6: the first six characters, blanks ignored (an
// empty answer reads as 0). At the end of the input the value is kept.
Answer read_int_answer(int32& v) {
  std::string rec;
  const IoResult res = textio::read_record(textio::kStdIn, rec);
  if (res == IoResult::End) return Answer::End;
  if (res == IoResult::Error) return Answer::Bad;
  std::string digits;
  // Only the first six columns count, blanks among them included: "  1 2 9" reads as 12, because
  // the 9 stands in column seven.
  for (std::size_t i = 0; i < rec.size() && i < 6; ++i)
    if (rec[i] != ' ') digits += rec[i];
  // An empty line is 0, not the preset value. At the question for the number of runs it is
  // therefore refused, while the end of the input gives 1 run.
  if (digits.empty()) {
    v = 0;
    return Answer::Ok;
  }
  long long x = 0;
  // The range is tested on the wide value, before the cast could change it.
  if (!textio::parse_int(digits, x) || x < -2147483648LL || x > 2147483647LL) return Answer::Bad;
  v = static_cast<int32>(x);
  return Answer::Ok;
}

// A text answer, layout A34.
Answer read_text_answer(std::string& v) {
  std::string rec;
  const IoResult res = textio::read_record(textio::kStdIn, rec);
  if (res == IoResult::End) return Answer::End;
  if (res == IoResult::Error) return Answer::Bad;
  // The padding guarantees a first character, so callers can test name[0] for a blank answer.
  v = textio::pad(rec, kFileNameWidth);
  return Answer::Ok;
}

// A real answer, free-format.
Answer read_real_answer(f64& v) {
  textio::ListReader r(textio::kStdIn);
  // Read into a copy, so that a failed or ended read leaves the caller's value as it was.
  f64 x = v;
  const IoResult res = r.read(x);
  r.finish();
  if (res == IoResult::End) return Answer::End;
  if (res == IoResult::Error) return Answer::Bad;
  v = x;
  return Answer::Ok;
}

// A non-valid answer: true when the dialogue must start again.
bool non_valid() {
  RETRY_PROMPT();
  // Only a count of exactly 3 restarts the dialogue. set_defaults does not reset the count, so it
  // carries over into the next pass.
  if (g_run.RetryCount == 3) {
    message(108);
    return true;
  }
  return false;
}

// Runs at the start of each pass, so that answers from an abandoned pass, such as a snapshot
// request or a multiple run, do not leak into the next one.
void set_defaults() {
  RunSetup& s = g_setup;
  s.StartMode = "DATA";
  set_file_slot(kSlotStartFile, "datafile");
  g_run.SnapRelativeTime = false;
  g_run.FINTIM = 0.5;
  // Provisional: RDDIM replaces it with the PGBS dimension.
  g_run.NumPgbNames = 10;
  g_run.OutputEnabled = false;
  set_file_slot(kSlotOutput, "out");
  s.ShowProgress = false;
  s.SnapshotEnabled = false;
  s.SnapshotTime = 1.0e6;
  set_file_slot(kSlotTimedSnap, "snap");
  set_file_slot(kSlotMultiRun, "mrun");
  s.SnapshotInterval = 1.0e6;
  s.IncrementalSnapshots = false;
  g_run.MultiRunFlag = false;
  s.ExtendRuns = false;
  g_run.NumRuns = 1;
  s.ProjectRole = 0;
  s.DisplaysOff = false;
  s.RunInstance = 0;
  s.RunInstanceCount = 0;
}

// Applies the map-name interpretation to a 34-character name.
void fix_map_name(std::string& name) {
  // A start index of 30 is the last at which four characters fit into 34. Only the first match is
  // replaced, and the new extension has the same length, so the name keeps its width.
  for (std::size_t i = 0; i + 4 <= name.size() && i < 31; ++i) {
    const std::string four = name.substr(i, 4);
    if (four != ".dat" && four != ".dta") continue;
    FreeLine().text("Warning: ").text(name.substr(0, i + 4)).text(" has been interpreted as").write();
    name.replace(i, 4, ".map");
    FreeLine().text("     >>> ").text(name.substr(0, i + 4)).text(" <<<").write();
    return;
  }
}

// The steps of the dialogue; each returns false when the dialogue restarts.
bool ask_start_mode() {
  for (;;) {
    message(301);
    int32 v = 0;
    if (read_int_answer(v) == Answer::Bad) {
      if (non_valid()) return false;
      continue;
    }
    g_setup.StartMode = v == 1 ? "SNAP" : "DATA";
    return true;
  }
}

bool ask_snapshots() {
  RunSetup& s = g_setup;
  int32 a = 0;
  for (;;) {
    message(302);
    a = 0;
    if (read_int_answer(a) == Answer::Bad) {
      if (non_valid()) return false;
      continue;
    }
    break;
  }
  // No snapshots: the defaults already describe this case.
  if (a == 0) return true;
  for (;;) {
    s.SnapshotEnabled = true;
    message(303);
    if (read_real_answer(s.SnapshotInterval) == Answer::Bad) {
      if (non_valid()) return false;
      continue;
    }
    if (s.SnapshotInterval > 0.0) {
      s.SnapshotTime = s.SnapshotInterval;
    } else {
      FreeLine().text("Warning: Invalid snap time.").write();
      FreeLine().text("Snap will be taken at the end of the run").write();
      s.SnapshotTime = g_run.FINTIM;
    }
    // -1 and -2 keep the interval for repeated snapshots; other answers ask for a single one, so
    // the interval goes back to its default. Answer 1 with 0.2 leaves SnapshotTime 0.2 and
    // SnapshotInterval 1.0e6; answer -1 with 0.2 leaves both at 0.2.
    if (a == -1)
      s.IncrementalSnapshots = false;
    else if (a == -2)
      s.IncrementalSnapshots = true;
    else
      s.SnapshotInterval = 1.0e6;
    message(304);
    std::string name = s.FileNameTable[kSlotTimedSnap];
    if (read_text_answer(name) == Answer::Bad || name[0] == ' ') {
      if (non_valid()) return false;
      // Goes back to the question for the time, not just to the one for the name.
      continue;
    }
    s.FileNameTable[kSlotTimedSnap] = name;
    return true;
  }
}

bool ask_start_file() {
  RunSetup& s = g_setup;
  // A start from a snapshot asks here only about relative time; its file name is asked for in
  // ask_snapshot_start.
  if (textio::text_equal(s.StartMode, "DATA")) {
    g_run.SnapRelativeTime = false;
    for (;;) {
      message(305);
      FreeLine().text("(case_name.map)").write();
      std::string name = s.FileNameTable[kSlotStartFile];
      if (read_text_answer(name) == Answer::Bad) {
        if (non_valid()) return false;
        continue;
      }
      s.FileNameTable[kSlotStartFile] = name;
      // The typed name is kept in its own slot before fix_map_name may change the start file's.
      s.FileNameTable[kSlotTypedMap] = name;
      g_datafile.DataLineText = text72(name);
      fix_map_name(s.FileNameTable[kSlotStartFile]);
      const std::string path(textio::rtrim(s.FileNameTable[kSlotStartFile]));
      const int32 unit = g_datafile.DataUnit;
      // A trial open on the current unit, closed again at once. OPENFILE would end the run on a
      // missing file and raise the level; here the user gets another try.
      if (!path.empty() && textio::open_unit(unit, path, textio::OpenStatus::Old)) {
        textio::close_unit(unit);
        s.FileNameTable[kSlotSnapMap] = s.FileNameTable[kSlotStartFile];
        return true;
      }
      // This failure is counted here instead of through non_valid: counts 1 and 2 ask again, 3
      // restarts the dialogue, and higher ones add message 402 and ask again.
      g_run.RetryCount += 1;
      message(103, s.FileNameTable[kSlotStartFile]);
      if (g_run.RetryCount == 3) {
        message(108);
        return false;
      }
      if (g_run.RetryCount > 3) message(402);
    }
  }
  for (;;) {
    message(306);
    int32 v = g_run.SnapRelativeTime ? 1 : 0;
    const Answer ans = read_int_answer(v);
    if (ans != Answer::Bad && (v == 0 || v == 1)) {
      g_run.SnapRelativeTime = v == 1;
      return true;
    }
    if (non_valid()) return false;
  }
}

bool ask_runs() {
  for (;;) {
    g_run.NumRuns = 1;
    message(310);
    int32 n = g_run.NumRuns;
    const Answer ans = read_int_answer(n);
    if (ans != Answer::Bad && n >= 1 && n <= 10000) {
      g_run.NumRuns = n;
      if (n > 1) g_run.MultiRunFlag = true;
      return true;
    }
    if (non_valid()) return false;
  }
}

bool ask_output() {
  for (;;) {
    message(307);
    // With the input at its end, output is switched on; an empty line reads as 0 and switches it
    // off.
    int32 v = 1;
    const Answer ans = read_int_answer(v);
    if (ans != Answer::Bad && v == 0) {
      g_run.OutputEnabled = false;
      return true;
    }
    if (ans != Answer::Bad && v == 1) {
      g_run.OutputEnabled = true;
      message(308);
      std::string name = g_setup.FileNameTable[kSlotOutput];
      if (read_text_answer(name) != Answer::Bad) {
        g_setup.FileNameTable[kSlotOutput] = name;
        return true;
      }
    }
    if (non_valid()) return false;
  }
}

bool ask_progress() {
  for (;;) {
    if (g_run.NumRuns > 1) message(316);
    message(309);
    int32 v = 1;
    const Answer ans = read_int_answer(v);
    if (ans != Answer::Bad && (v == 0 || v == 1)) {
      g_setup.ShowProgress = v == 1;
      return true;
    }
    if (non_valid()) return false;
  }
}

bool ask_snapshot_start() {
  RunSetup& s = g_setup;
  for (;;) {
    message(317);
    std::string name = s.FileNameTable[kSlotStartFile];
    if (read_text_answer(name) == Answer::Bad || name[0] == ' ') {
      if (non_valid()) return false;
      continue;
    }
    s.FileNameTable[kSlotStartFile] = name;
    break;
  }
  bool ok = false;
  f64 time = 0.0;
  // Must come before the question below, which needs TIME and DELT from the snapshot. ok is not
  // tested because SNAP_OK does not return on a file it refuses.
  SNAP_OK(ok, time);
  for (;;) {
    message(318, {}, g_run.TIME);
    FreeLine().text("How long do you want to run the case?").write();
    f64 fin = g_run.FINTIM;
    const Answer ans = read_real_answer(fin);
    // The run must last at least one time step of the snapshot.
    if (ans != Answer::Bad && !(fin < g_run.DELT)) {
      g_run.FINTIM = fin;
      return true;
    }
    if (non_valid()) return false;
  }
}

// Returns false when the dialogue restarts.
bool ask_substitution_variables() {
  for (;;) {
    message(311);
    int32 n = 0;
    const Answer ans = read_int_answer(n);
    if (ans == Answer::Bad || n < 0) {
      if (non_valid()) return false;
      continue;
    }
    if (n == 0) return true;
    RtArray<f64>& v = g_setup.GlobalSubstVars;
    v.allocate(n, 1, 1, 1, true);
    message(312);
    for (int32 i = 1; i <= n; ++i) {
      // The end of the input is not Bad: the loop runs on and the remaining entries stay as they
      // are.
      if (read_real_answer(v(i)) != Answer::Bad) continue;
      RETRY_PROMPT();
      if (g_run.RetryCount == 3) {
        message(108);
        return false;
      }
      return true;
    }
    return true;
  }
}

}  // namespace

void DIALOG() {
  for (;;) {
    set_defaults();
    if (!ask_start_mode()) continue;
    if (!ask_snapshots()) continue;
    if (!ask_start_file()) continue;
    if (!ask_runs()) continue;
    if (!ask_output()) continue;
    if (!ask_progress()) continue;
    if (textio::text_equal(g_setup.StartMode, "SNAP") && !ask_snapshot_start()) continue;
    if (!ask_substitution_variables()) continue;
    return;
  }
}

void MAPNAME_FIX() { fix_map_name(g_setup.FileNameTable[kSlotStartFile]); }

void SNAP_OK(bool& ok, f64& time) {
  DataFileState& d = g_datafile;
  SNAPFILE(1);
  RDCMNT();
  const std::string w = FIRSTWORD(d.DataLineText);
  // FIRSTWORD returns 72 characters even for a blank line, so w[0] can be read.
  if (w[0] != '5') {
    FreeLine().text("ERROR: KORVA: Incompatible snap-shot file").write();
    if (key_is(w, "******")) FreeLine().text("Seems like a HALDO V2 snap-shot file").write();
    if (w[0] == '3') FreeLine().text("Seems like a HALDO V3 snap-shot file").write();
    if (w[0] == '4') FreeLine().text("Seems like a HALDO V4 snap-shot file").write();
    ABNORMAL_END("SNAP_OK", 1);
  }
  f64 version = 0.0;
  {
    // RDCMNT left this data line unread, so the list reader starts at its first value: version,
    // time, time step.
    textio::ListReader r(d.DataUnit);
    IoResult res = r.read(version);
    if (res == IoResult::Ok) res = r.read(g_run.TIME);
    if (res == IoResult::Ok) res = r.read(g_run.DELT);
    r.finish();
    if (res != IoResult::Ok) {
      FreeLine().text(res == IoResult::End ? "KORVA: Unexpected End_Of_File" : "KORVA: Error while reading snap file:")
          .write();
      CLOSEFILE();
      ABNORMAL_END("SNAP_OK", 1);
    }
  }
  time = g_run.TIME;
  // A tolerance, because the version comes from text: a difference of 0.0000005 still passes.
  if (std::fabs(version - g_setup.SolverVersion) > 1e-6) {
    ok = false;
    CLOSEFILE();
    message(107, g_setup.FileNameTable[kSlotStartFile]);
    ABNORMAL_END("SNAP_OK", 1);
  }
  ok = true;
  // The snapshot time was given from the start of the run. With 0.2 asked for and a snapshot taken
  // at 0.5, it becomes 0.7. Each call adds TIME again, so call this once per set-up.
  if (g_setup.SnapshotEnabled) g_setup.SnapshotTime += g_run.TIME;
  CLOSEFILE();
}

}  // namespace korva
