// Shared helpers of the case-modules tests: a scratch folder holding the
// bundled case's page files and the test map, runs of the case-modules test
// case under a named scenario, and the rows of its ".out" files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "half_time_runs.hpp"
#include "probe_support.hpp"

namespace korva::casetest {

using e2e::Scratch;

// Time step and print step of tests/cases/case_modules/modules.map.
inline constexpr double kDelt = 1.0 / 8192.0;
inline constexpr double kPrint = 1.0 / 1024.0;
// Channels of the test case (1-based, as its source lists them).
enum Channel {
  kAngle = 1, kIa, kIb, kIc, kP, kQ, kV, kR, kL, kVa, kFprof, kPhA, kVprof, kDV, kV0, kRf, kLf, kCf,
  kOpen2, kOpen3, kOpen4, kOpen5, kOpen6, kOpen7, kOpen16, kOpen17, kOpen18, kFfile, kChannels = kFfile
};
inline constexpr int kOutFiles = 3;  // ten channels a file

// Replaces the first `from` in the file by `to`; false when it is not there.
inline bool replace_in(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = e2e::slurp(file);
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file) << text;
  return true;
}

// A scratch folder with the page files of examples/plant/run and the files
// of tests/cases/case_modules.
struct CaseFolder : Scratch {
  explicit CaseFolder(const std::string& name) : Scratch(name) {
    copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/*");
    copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_modules/*");
  }
  std::string path(const std::string& f) const { return dir + "/" + f; }
  // Replaces the first `from` in file f by `to`; false when it is not there.
  bool edit(const std::string& f, const std::string& from, const std::string& to) const {
    return replace_in(path(f), from, to);
  }
};

struct CaseRun {
  int status = -1;
  std::string console;
  std::vector<std::vector<double>> rows;  // time, then the channels
  // The printed row nearest to time t, within half the print interval;
  // null when there is none.
  const std::vector<double>* at(double t) const {
    if (rows.size() < 2) return nullptr;
    const double spacing = rows[1][0] - rows[0][0];
    const std::vector<double>* best = nullptr;
    for (const auto& r : rows)
      if (std::fabs(r[0] - t) < 0.5 * spacing) best = &r;
    return best;
  }
  double value(double t, int channel) const {
    const auto* r = at(t);
    EXPECT_NE(r, nullptr) << "no row at " << t;
    return r != nullptr ? (*r)[static_cast<std::size_t>(channel)] : NAN;
  }
};

// Runs exe stand-alone in dir with the given console answers and scenario.
inline CaseRun run_case(const std::string& exe, const std::string& dir, const std::string& answers,
                    const std::string& scenario, const std::string& base, int nfiles) {
  std::ofstream(dir + "/answers") << answers;
  const std::string cmd = "cd '" + dir + "' && CASE_MODULES_SCENARIO=" + scenario + " timeout -k 5 120 '" + exe +
                          "' -startup:alone < answers > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  CaseRun r;
  r.console = e2e::slurp(dir + "/console.txt");
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (!base.empty()) r.rows = e2e::read_out_files(dir + "/" + base, nfiles);
  return r;
}

// A linked run of exe in dir under the fake design environment (the script
// peer), which plays the scenario text; the record of the exchange and the
// run's console in record.txt, and the rows of base's output files.
inline CaseRun run_under_fake_peer(const std::string& peer, const std::string& exe, const std::string& dir,
                                   const std::string& scenario, int timeout_s, const std::string& base, int nfiles) {
  std::ofstream(dir + "/scenario") << scenario;
  const std::string cmd = "cd '" + dir + "' && python3 " + peer + " --timeout " + std::to_string(timeout_s) +
                          " scenario -- " + exe + " -v5 -locale english-us > record.txt 2>&1";
  std::system(cmd.c_str());
  CaseRun r;
  r.console = e2e::slurp(dir + "/record.txt");
  r.status = r.console.find("exit 0") != std::string::npos ? 0 : 1;
  if (!base.empty()) r.rows = e2e::read_out_files(dir + "/" + base, nfiles);
  return r;
}

// A run of the test case on modules.map (or map) from its data files.
inline CaseRun run_modules(const CaseFolder& f, const std::string& scenario, const std::string& map = "modules.map") {
  return run_case(KORVA_MODULES_CASE, f.dir, "0\n0\n" + map + "\n1\n1\nmc\n0\n0\n", scenario, "mc", kOutFiles);
}

// The lines of the console that hold prefix, each from after it, without it.
inline std::vector<std::string> lines_after(const std::string& console, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(console);
  for (std::string l; std::getline(in, l);) {
    const std::size_t at = l.find(prefix);
    if (at != std::string::npos) out.push_back(l.substr(at + prefix.size()));
  }
  return out;
}

// The pointers that a test case reports after a pass of its first step
// (tests/case/case/pointer_report.hpp), by name, and its transfer rows.
inline std::map<std::string, long> first_step_pointers(const std::string& console, const std::string& pass) {
  std::map<std::string, long> out;
  for (const std::string& l : lines_after(console, "first step " + pass + " ")) {
    std::istringstream in(l);
    std::string name;
    long v = 0;
    if (in >> name >> v) out[name] = v;
  }
  return out;
}
inline std::vector<std::string> transfer_rows(const std::string& console) {
  return lines_after(console, "transfer row ");
}

// A value of a controller's configuration file (the number after the key).
inline double config_value(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string k;
    double v = 0.0;
    if (s >> k && k == key && s >> v) return v;
  }
  ADD_FAILURE() << key << " not in " << file;
  return NAN;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number of times part stands in text.
inline int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// No report of the sanitizers in a console text.
inline void expect_no_sanitizer_report(const std::string& console) {
  EXPECT_FALSE(has(console, "Sanitizer")) << console;
  EXPECT_FALSE(has(console, "runtime error")) << console;
}

// One frame of the fake design environment's record (tests/tools/fake_peer):
// its code and its values as words, texts unquoted.
struct Frame {
  int code;
  std::vector<std::string> words;
};

// The frames the program sent, in order, from a record of the fake peer.
inline std::vector<Frame> frames(const std::string& record) {
  std::vector<Frame> out;
  std::istringstream in(record);
  for (std::string l; std::getline(in, l) && l != "--- stdout ---";) {
    std::istringstream w(l);
    std::string recv;
    Frame f{};
    if (!(w >> recv >> f.code) || recv != "recv") continue;
    for (std::string x; w >> x;) {
      // Texts come quoted.
      if (x.size() >= 2 && x.front() == '\'' && x.back() == '\'') x = x.substr(1, x.size() - 2);
      f.words.push_back(x);
    }
    out.push_back(f);
  }
  return out;
}

}  // namespace korva::casetest
