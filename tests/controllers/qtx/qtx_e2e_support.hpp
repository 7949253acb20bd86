// Support of the QTX end-to-end tests: a scratch folder in which a QTX test
// case runs stand-alone, and the rows of its ".out" file.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korva::qtxe2e {

inline const std::string kCases = std::string(KORVA_TEST_CASES_DIR) + "/qtx";

inline std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// <scratch>/run is the case's working folder, holding the given files of
// tests/cases/qtx; the configuration file lies in <scratch>.
struct Scratch {
  std::string dir;
  std::string exe;
  Scratch(const std::string& name, const std::string& case_exe, const std::string& cfg_file,
          std::initializer_list<std::string> run_files)
      : dir(std::string(KORVA_TEST_BINARY_DIR) + "/" + name + "_" + std::to_string(getpid())), exe(case_exe) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/run");
    std::filesystem::copy_file(kCases + "/" + cfg_file, dir + "/" + cfg_file);
    for (const std::string& f : run_files) std::filesystem::copy_file(kCases + "/" + f, dir + "/run/" + f);
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Runs the case with the answers on standard input; the exit status.
  int run(const std::string& answers, std::string& console) const {
    std::ofstream(dir + "/run/answers") << answers;
    const std::string cmd = "cd '" + dir + "/run' && timeout -k 5 120 '" + exe +
                            "' -startup:alone < answers > console.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    console = slurp(dir + "/run/console.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // The rows of <base>_01.out (or of a later part, which holds the channels
  // from 11 on) after its title line: time, then the channels.
  std::vector<std::vector<double>> rows(const std::string& base, const std::string& part = "01") const {
    std::ifstream f(dir + "/run/" + base + "_" + part + ".out");
    std::string line;
    std::getline(f, line);
    std::vector<std::vector<double>> out;
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (!v.empty()) out.push_back(v);
    }
    return out;
  }
};

// The rows of <base>_01.out and <base>_02.out by step (time / delt), the
// channels without the time: those of the first part, then the second's.
inline std::map<long, std::vector<double>> rows_by_step_both(const Scratch& s, const std::string& base, double delt) {
  std::map<long, std::vector<double>> out;
  for (const auto& r : s.rows(base)) out[std::lround(r[0] / delt)] = std::vector<double>(r.begin() + 1, r.end());
  for (const auto& r : s.rows(base, "02")) {
    auto& v = out[std::lround(r[0] / delt)];
    v.insert(v.end(), r.begin() + 1, r.end());
  }
  return out;
}

// The same over the first `parts` parts (<base>_01.out, _02.out, ...).
inline std::map<long, std::vector<double>> rows_by_step_parts(const Scratch& s, const std::string& base, double delt,
                                                              int parts) {
  std::map<long, std::vector<double>> out;
  for (int k = 1; k <= parts; ++k) {
    const std::string part = (k < 10 ? "0" : "") + std::to_string(k);
    for (const auto& r : s.rows(base, part)) {
      auto& v = out[std::lround(r[0] / delt)];
      v.insert(v.end(), r.begin() + 1, r.end());
    }
  }
  return out;
}

// A copy of a snapshot with STORI words changed: the values follow the
// "!STORI:" record, fifteen to a line.
// How often `what` stands in `text`.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// Every row of a continuation equals the first run's row of its step (time
// / delt) in the channels from `first` on.
inline void expect_rows_continue(const std::vector<std::vector<double>>& cont,
                                 const std::vector<std::vector<double>>& full, std::size_t first, double delt) {
  ASSERT_FALSE(cont.empty());
  for (const auto& r : cont) {
    const long step = std::lround(r[0] / delt);
    ASSERT_TRUE(step >= 0 && step < static_cast<long>(full.size())) << step;
    for (std::size_t c = first; c < r.size(); ++c)
      ASSERT_EQ(r[c], full[step][c]) << "step " << step << " channel " << c;
  }
}

inline void patch_stori(const std::string& from, const std::string& to,
                        const std::vector<std::pair<std::size_t, uint32_t (*)(uint32_t)>>& edits) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string line;
  long word = -1;  // the first word on this line, -1 before the record
  while (std::getline(in, line)) {
    if (word < 0) {
      out << line << "\n";
      if (line.find("!STORI:") != std::string::npos) word = 0;
      continue;
    }
    std::istringstream ls(line);
    std::vector<long long> v;
    for (long long x; ls >> x;) v.push_back(x);
    if (v.empty() || word >= 20000) {
      out << line << "\n";
      word = word >= 20000 ? word : 20000;
      continue;
    }
    for (std::size_t k = 0; k < v.size(); ++k)
      for (const auto& [at, f] : edits)
        if (static_cast<std::size_t>(word) + k == at)
          v[k] = static_cast<int32_t>(f(static_cast<uint32_t>(v[k])));
    char buf[16];
    for (long long x : v) {
      std::snprintf(buf, sizeof buf, "%11lld ", x);
      out << buf;
    }
    out << "\n";
    word += static_cast<long>(v.size());
  }
}

}  // namespace korva::qtxe2e
