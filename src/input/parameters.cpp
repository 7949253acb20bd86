#include "input/parameters.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

[[noreturn]] void read_failure(IoResult res) {
  if (res == IoResult::End)
    FreeLine().text("Unexpected End_Of_File").write();
  else
    FreeLine().text("Error while reading data from line:").write();
  ABNORMAL_END("RDPARM", 1);
}

bool blank(const std::string& s) { return textio::rtrim(s).empty(); }

// A real value: taken only when the value text is not blank.
bool read_real(const std::string& vt, f64& v) {
  if (blank(vt)) return false;
  f64 x = 0.0;
  textio::ListReader r = textio::ListReader::from_text(vt);
  const IoResult res = r.read(x);
  if (res == IoResult::Error) read_failure(res);
  if (res != IoResult::Ok) return false;  // a null value leaves the global unchanged
  v = x;
  return true;
}

bool read_int(const std::string& vt, int32& v) {
  if (blank(vt)) return false;
  int32 x = 0;
  textio::ListReader r = textio::ListReader::from_text(vt);
  const IoResult res = r.read(x);
  if (res == IoResult::Error) read_failure(res);
  if (res != IoResult::Ok) return false;
  v = x;
  return true;
}

[[noreturn]] void fatal(const char* text) {
  FreeLine().text(text).write();
  ABNORMAL_END("RDPARM", 1);
}

void unknown_option(const char* what, const std::string& word) { FreeLine().text(what).text(word).write(); }

// INTERPOLATE, REMOVE_CHATTER, DETECT_CHATTER, EXTRAPOLATE: "NO" switches the
// option off in every subsystem in use.
void subsystem_switch(const std::string& word, bool say, const char* disabling, const char* unknown,
                      RtArray<logical>& option) {
  if (key_is(word, "NO")) {
    if (say) FreeLine().text(disabling).write();
    for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) option(ss) = kFalse;
  } else if (!key_is(word, "YES")) {
    unknown_option(unknown, word);
  }
}

// PRINT_DIMENSIONS, PRINT_PARAMETERS, ECHO_DATA: "YES" turns it on.
void yes_switch(const std::string& word, const char* unknown, bool& flag) {
  if (key_is(word, "YES"))
    flag = true;
  else if (!key_is(word, "NO"))
    unknown_option(unknown, word);
}

// PRINT = n DELT, n the nearest whole number of steps (at least one).
void set_print_step(f64 x) {
  const f64 delt = g_run.DELT;
  if (delt > x) COMP_WARNING(0, 0, 1, "Print-step should be at least time-step");
  const f64 q = x / delt;
  long long n = 0;
  if (q >= -2147483648.0 && q <= 2147483647.0) {
    n = static_cast<long long>(q >= 0.0 ? q + 0.5 : q - 0.5);
    if (n > 2147483647LL || n < -2147483647LL - 1) n = 0;
  }
  g_run.PRINT = n > 0 ? delt * static_cast<f64>(n) : delt;
}

// The keys whose value the section's last line of the key sets: a second
// line of one of them overrides the first, which a map file edited by hand
// (a time step changed by adding a line) would do without a word.
bool value_key(const std::string& key) {
  for (const char* k : {"TITLE", "TIME_STEP", "PRINT_STEP", "FINISH_TIME", "SNAP_TIME", "SNAP_IIISNP", "SCREEN_PMAX",
                        "SCREEN_PMIN", "CHATTER_LEVEL", "SPARSE_LIMIT"})
    if (key_is(key, k)) return true;
  return false;
}

// A value key met again in the section: a warning naming the key, its lines
// and the file; the later line's value is the run's.
void repeated_key(const std::string& key, long long first, long long again) {
  const std::string k(textio::rtrim(key));
  COMP_WARNING(0, 0, 1, "RDPARM: " + k + " given twice in Map/Snap file");
  FreeLine()
      .text("WARNING: RDPARM: " + k + " is given on line " + std::to_string(first) + " and again on line " +
            std::to_string(again))
      .write();
  FreeLine().text("in data file: ").text(std::string(textio::rtrim(g_datafile.DataFileName))).write();
  FreeLine().text("... the value of line " + std::to_string(again) + " is used").write();
}

const char* yes_no(logical v) { return is_true(v) ? "YES" : "NO"; }
const char* yes_no(bool v) { return v ? "YES" : "NO"; }

}  // namespace

void RDPARM() {
  DataFileState& d = g_datafile;
  RunOptions& o = g_options;
  SolverParameters& p = g_params;
  RunControl& run = g_run;
  if (!key_is(d.DataSectionKey, "PARAMETERS:")) {
    FreeLine().text("Expecting section PARAMETERS: in map/snap file.").write();
    FreeLine().text("Instead found section: ").text(d.DataSectionKey).write();
    ABNORMAL_END("RDPARM", 2);
  }
  // The value keys read so far and the lines they stood on.
  std::vector<std::pair<std::string, long long>> given;
  for (;;) {
    RDCMNT();
    if (!key_is(d.DataSectionKey, "PARAMETERS:")) break;
    std::string rec;
    const IoResult res = textio::read_record(d.DataUnit, rec, kRecordWidth);
    if (res != IoResult::Ok) read_failure(res);
    const std::string key = FIRSTWORD(rec);
    const std::string vt = AFTEREQUALS(rec);
    const std::string word = FIRSTWORD(vt);
    const int32 nss = g_map.NumSubsystems;
    f64 x = 0.0;
    if (value_key(key)) {
      const long long line = textio::unit_line_number(d.DataUnit);
      const std::string k(textio::rtrim(key));
      bool seen = false;
      for (auto& [name, at] : given) {
        if (name != k) continue;
        repeated_key(key, at, line);
        at = line;
        seen = true;
      }
      if (!seen) given.emplace_back(k, line);
    }

    if (key_is(key, "TITLE")) {
      if (blank(vt)) {
        run.CaseTitle = text72("***Blank_Title***");
      } else {
        std::string title;
        textio::ListReader r = textio::ListReader::from_text(vt);
        // A quote that is not closed within the 72 columns reads as the end
        // of the data, as every other free-format value does.
        const IoResult tr = r.read(title);
        if (tr != IoResult::Ok) read_failure(tr);
        run.CaseTitle = text72(title);
      }
    } else if (key_is(key, "VERSION")) {
      read_real(vt, x);
    } else if (key_is(key, "TIME_STEP")) {
      if (read_real(vt, run.DELT) && run.DELT <= 0.0) fatal("ERROR: Undefined, Zero or Negative time-step");
    } else if (key_is(key, "PRINT_STEP")) {
      if (read_real(vt, x)) set_print_step(x);
    } else if (key_is(key, "FINISH_TIME")) {
      if (read_real(vt, run.FINTIM) && run.FINTIM <= 0.0) fatal("ERROR: Undefined, Zero or Negative finish time");
    } else if (key_is(key, "START_TIME")) {
      if (read_real(vt, x) && x < 0.0) COMP_WARNING(0, 0, 1, "WARNING!: Negative start time");
    } else if (key_is(key, "SNAP_TIME")) {
      if (read_real(vt, run.TIME) && run.TIME < 0.0) fatal("ERROR!: Negative snap time");
    } else if (key_is(key, "SNAP_IIISNP")) {
      if (read_int(vt, run.SNAP_IIISNP) && run.SNAP_IIISNP < 0) fatal("ERROR: Negative snap time");
    } else if (key_is(key, "SCREEN_PMAX")) {
      read_real(vt, o.SCREEN_PMAX);
    } else if (key_is(key, "SCREEN_PMIN")) {
      read_real(vt, o.SCREEN_PMIN);
    } else if (key_is(key, "SOLUTION")) {
      if (key_is(word, "TRAPEZOIDAL")) {
        if (run.FirstRun) FreeLine().text("Solution Method: Trapezoidal Integration").write();
      } else if (run.FirstRun) {
        COMP_WARNING(0, 0, 1, "Unrecognized Solution Method, Defaulting to Trapezoidal");
        FreeLine().text("################## WARNING ##################").write();
        FreeLine().text("Unrecognized Solution Method: ").text(word.substr(0, 30)).write();
        FreeLine().text("Defaulting to trapezoidal integration method.").write();
        FreeLine().text(std::string(45, '#')).write();
      }
      for (int32 ss = 1; ss <= nss; ++ss) g_solve.SsSolution(ss) = 0;
    } else if (key_is(key, "CHATTER_LEVEL")) {
      if (read_real(vt, x)) {
        const f64 level = x > 0.0 ? x : 0.001;
        for (int32 ss = 1; ss <= nss; ++ss) g_solve.SsChatterLevel(ss) = level;
      }
    } else if (key_is(key, "SHORT_CIRCUIT")) {
      if (read_real(vt, x) && x > 1.0e-8)
        for (int32 ss = 1; ss <= nss; ++ss) g_switch.SsShortCircuit(ss) = 1.0 / x;
    } else if (key_is(key, "INTERPOLATE")) {
      subsystem_switch(word, run.FirstRun, "Disabling network interpolation.", "Unknown option for INTERPOLATE: ",
                       g_solve.SsInterpolate);
    } else if (key_is(key, "REMOVE_CHATTER")) {
      subsystem_switch(word, run.FirstRun, "Disabling chatter removal.", "Unknown option for REMOVE_CHATTER: ",
                       g_solve.SsRemoveChatter);
    } else if (key_is(key, "DETECT_CHATTER")) {
      subsystem_switch(word, run.RunIndex == 1, "Disabling chatter detection.",
                       "Unknown option for DETECT_CHATTER: ", g_solve.SsDetectChatter);
    } else if (key_is(key, "PRINT_DIMENSIONS")) {
      yes_switch(word, "Unknown option for PRINT_DIMENSIONS: ", p.PRINT_DIMENSIONS);
    } else if (key_is(key, "USE_SUBSYSDIM")) {
      p.USE_SUBSYSDIM = false;
      yes_switch(word, "Unknown option for USE_SUBSYSDIM: ", p.USE_SUBSYSDIM);
    } else if (key_is(key, "PRINT_PARAMETERS")) {
      yes_switch(word, "Unknown option for PRINT_PARAMETERS: ", p.PRINT_PARAMETERS);
    } else if (key_is(key, "ECHO_DATA")) {
      yes_switch(word, "Unknown option for ECHO_DATA: ", p.ECHO_DATA);
    } else if (key_is(key, "EXTRAPOLATE")) {
      subsystem_switch(word, run.RunIndex == 1, "Disabling source extrapolation.",
                       "Unknown option for EXTRAPOLATE: ", g_solve.SsExtrapolate);
    } else if (key_is(key, "USE_MANA") || key_is(key, "USE_SPARSE")) {
      const bool mana = key_is(key, "USE_MANA");
      bool& flag = mana ? p.USE_MANA : p.USE_SPARSE;
      if (key_is(word, "YES"))
        flag = true;
      else if (key_is(word, "NO"))
        flag = false;
      else
        unknown_option(mana ? "Unknown option for USE_MANA: " : "Unknown option for USE_SPARSE: ", word);
    } else if (key_is(key, "SPARSE_LIMIT")) {
      read_int(vt, p.SPARSE_LIMIT);
    } else {
      COMP_WARNING(0, 0, 1, "RDPARM: Unresolved parameter in Map/Snap file");
      FreeLine().text("WARNING: RDPARM: Unresolved parameter: ").text(key).write();
      FreeLine().text("in data file: ").text(textio::pad(d.DataFileName, 34)).write();
      FreeLine().text("... continuing reading data").write();
    }
  }

  // End of the section.
  if (p.PRINT_PARAMETERS) WRITEPARM(run.MsgUnit);
  if (run.DELT <= 0.0) {
    // The message names a default, but no default is applied: the run ends.
    FreeLine().text("WARNING: Using default time step of 50 usec.").write();
    ABNORMAL_END("RDPARM", 1);
  }
  if (run.DELT > run.PRINT) {
    run.PRINT = run.DELT;
    COMP_WARNING(0, 0, 1, "Print time has been adjusted to DELT");
    FreeLine().text("WARNING: Print time has been adjusted to ").real(run.DELT).write();
  }
  if (run.PRINT > run.FINTIM) {
    run.FINTIM = run.PRINT;
    COMP_WARNING(0, 0, 1, "Finish time has been adjusted to PrintTime");
    FreeLine().text("WARNING: Finish time has been adjusted to ").real(run.PRINT).write();
  }
  if (g_dims.NDUSED[72] > 0 && !p.USE_MANA) {
    COMP_MESSAGE(0, 0, 2, 2, "Components that require MANA solution are detected. ");
    COMP_MESSAGE(0, 0, 2, -1, "However, MANA is disabled in Project Settings.");
    ABNORMAL_END("RDPARM", 1);
  }
}

void WRITEPARM(int32 unit) {
  const RunOptions& o = g_options;
  const SolverParameters& p = g_params;
  const RunControl& run = g_run;
  // Every record is checked; the unit is flushed at the end so that a write
  // the buffer held back is checked too.
  bool ok = true;
  auto put = [unit, &ok](std::string_view line) { ok = textio::write_record(unit, line) && ok; };
  auto real_rec = [&put](const char* label, f64 v) { put(textio::format("(A19,G24.16E3)", {label, v})); };
  auto int_rec = [&put](const char* label, int32 v) { put(textio::format("(A19,I12)", {label, v})); };
  auto quoted = [&put](const char* label, std::string_view v) {
    for (const std::string& l : FreeLine().text(label).text("'").text(v).text("'").lines()) put(l);
  };
  auto line = [&put](const char* text) {
    for (const std::string& l : FreeLine().text(text).lines()) put(l);
  };
  put("");
  line("PARAMETERS:");
  quoted(" TITLE          = ", textio::pad(run.CaseTitle, 50));
  real_rec(" VERSION        = ", g_setup.SolverVersion);
  real_rec(" TIME_STEP      = ", run.DELT);
  real_rec(" PRINT_STEP     = ", run.PRINT);
  real_rec(" SNAP_TIME      = ", run.TIME);
  int_rec(" SNAP_IIISNP    = ", g_setup.ManualSnapshot ? run.StepCount - 1 : run.StepCount);
  real_rec(" SCREEN_PMAX    = ", o.SCREEN_PMAX);
  real_rec(" SCREEN_PMIN    = ", o.SCREEN_PMIN);
  if (g_map.NumSubsystems > 0) {
    real_rec(" CHATTER_LEVEL  = ", g_solve.SsChatterLevel(1));
    const f64 g = g_switch.SsShortCircuit(1);
    real_rec(" SHORT_CIRCUIT  = ", g > 1.0e-10 ? 1.0 / g : 1.0e-5);
    quoted(" SOLUTION       = ", g_solve.SsSolution(1) == 0 ? "TRAPEZOIDAL" : "ROOTMATCHING_1");
    quoted(" DETECT_CHATTER = ", yes_no(g_solve.SsDetectChatter(1)));
    quoted(" REMOVE_CHATTER = ", yes_no(g_solve.SsRemoveChatter(1)));
    quoted(" INTERPOLATE    = ", yes_no(g_solve.SsInterpolate(1)));
    quoted(" EXTRAPOLATE    = ", yes_no(g_solve.SsExtrapolate(1)));
  }
  quoted(" USE_SUBSYSDIM  = ", yes_no(p.USE_SUBSYSDIM));
  quoted(" USE_MANA       = ", yes_no(p.USE_MANA));
  int_rec(" SPARSE_LIMIT   = ", p.SPARSE_LIMIT);
  line("END:");
  put("");
  textio::flush_unit(unit);
  if (!ok || textio::unit_write_failed(unit)) {
    COMP_MESSAGE(0, 0, 2, 1, "Error occurred while writing parameters to file");
    ABNORMAL_END("WRITEPARM", 0);
  }
}

}  // namespace korva
