// Main's GridSource and FaultBlock values for the test variant of the case
// executable (emtcase_variant, tests/case/CMakeLists.txt): the bundled case
// with another grid event or fault, for the tests that take the plant
// through dips, swells and phase jumps. The variant compiles the case's own
// sources with this folder ahead of src, so that this header stands in for
// src/case/main_values.hpp; the parameter records are built as the case
// builds them (case/main_params.hpp), from the two argument lists that the
// file "main_values.txt" of the run's folder gives at start:
//
//   GridSource v1 .. v87    (GridSource's 87 arguments in order)
//   FaultBlock v1 .. v93    (FaultBlock's 93 arguments in order)
//
// on one or more lines each, blanks or line ends between the values, lines
// from "!" on comments. The case executable itself keeps its values in its
// code (src/case/main_values.hpp).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "case/main_params.hpp"

namespace korva {

namespace variant {

struct MainValues {
  f64 gs[87];
  f64 fb[93];
};

[[noreturn]] inline void bad_values(const std::string& why) {
  std::fprintf(stderr, "emtcase_variant: main_values.txt: %s\n", why.c_str());
  std::exit(1);
}

// Reads the two lists; ends the program with a message when the file is
// missing, a name is unknown, a list is short or long, or a value is not a
// finite number.
inline MainValues read_main_values() {
  std::ifstream in("main_values.txt");
  if (!in) bad_values("not found in the run's folder");
  std::string text;
  for (std::string line; std::getline(in, line);) text += line.substr(0, line.find('!')) + '\n';
  MainValues v{};
  bool seen_gs = false, seen_fb = false;
  std::istringstream words(text);
  std::string w, name;
  f64* list = nullptr;
  int n = 0, want = 0;
  auto close = [&] {
    if (list != nullptr && n != want)
      bad_values(name + " has " + std::to_string(n) + " values, not " + std::to_string(want));
  };
  while (words >> w) {
    if (w == "GridSource" || w == "FaultBlock") {
      close();
      bool& seen = w == "GridSource" ? seen_gs : seen_fb;
      if (seen) bad_values(w + " given twice");
      seen = true;
      name = w;
      list = w == "GridSource" ? v.gs : v.fb;
      want = w == "GridSource" ? 87 : 93;
      n = 0;
      continue;
    }
    if (list == nullptr) bad_values("\"" + w + "\" before GridSource or FaultBlock");
    char* end = nullptr;
    const f64 x = std::strtod(w.c_str(), &end);
    if (*end != '\0' || !(x - x == 0.0)) bad_values(name + ": \"" + w + "\" is not a finite number");
    if (n == want) bad_values(name + " has more than " + std::to_string(want) + " values");
    list[n++] = x;
  }
  close();
  if (!seen_gs || !seen_fb) bad_values(std::string("no ") + (seen_gs ? "FaultBlock" : "GridSource") + " list");
  return v;
}

inline const MainValues& main_values() {
  static const MainValues v = read_main_values();
  return v;
}

}  // namespace variant

// The values of the run, in argument order.
inline const f64 (&kMainGs)[87] = variant::main_values().gs;
inline const f64 (&kMainFb)[93] = variant::main_values().fb;

}  // namespace korva
