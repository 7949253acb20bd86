// Small helpers of the QTX frame's unit tests: a file's bytes, a text with
// every occurrence of a string replaced, and the console captured while a
// Console lives.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "textio/textio.hpp"

namespace korva::qtxtest {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
  return s;
}

struct Console {
  std::string text;
  Console() { textio::set_console_capture(&text); }
  ~Console() { textio::set_console_capture(nullptr); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
};

}  // namespace korva::qtxtest
