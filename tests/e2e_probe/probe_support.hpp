// Shared helpers of the file-driven end-to-end tests: running a case
// executable stand-alone in a scratch folder and reading its ".out" files.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korva::e2e {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// s blank-padded (or cut) to n characters.
inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A scratch folder under the build tree, removed at the end.
struct Scratch {
  explicit Scratch(const std::string& name)
      : dir(std::string(KORVA_TEST_BINARY_DIR) + "/" + name + "_" + std::to_string(::getpid())) {
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  void copy_in(const std::string& from) const { std::system(("cp " + from + " '" + dir + "/'").c_str()); }
  std::string dir;
};

// Runs exe stand-alone in dir with the file answers on standard input;
// returns the exit status (-1 when it did not exit) and the console text. A
// run that has not ended after a minute is stopped (status 124).
inline int run_alone(const std::string& exe, const std::string& dir, const std::string& answers, std::string& console) {
  const std::string cmd =
      "cd '" + dir + "' && timeout -k 5 60 '" + exe + "' -startup:alone < " + answers + " > console.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  console = slurp(dir + "/console.txt");
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The rows of the ".out" files base_01.out, base_02.out, ... joined: each row
// is the time followed by every channel in order. The title line of each
// file is skipped.
inline std::vector<std::vector<double>> read_out_files(const std::string& base, int nfiles) {
  std::vector<std::vector<double>> rows;
  for (int k = 1; k <= nfiles; ++k) {
    std::ifstream f(base + "_" + (k < 10 ? "0" : "") + std::to_string(k) + ".out");
    std::string line;
    std::getline(f, line);  // title
    std::size_t r = 0;
    while (std::getline(f, line)) {
      std::istringstream in(line);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      if (v.empty()) continue;
      if (k == 1) {
        rows.push_back(v);
      } else if (r < rows.size()) {
        rows[r].insert(rows[r].end(), v.begin() + 1, v.end());
      }
      ++r;
    }
  }
  return rows;
}

}  // namespace korva::e2e
