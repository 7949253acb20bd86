// What the fuzz targets share: a scratch folder to work in, the filter of
// inputs whose dimensions would size arrays beyond a fuzzing machine, and the
// reset of the reading state between inputs (the input tests' own).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../input_test_util.hpp"

namespace korva::fuzz {

// Makes a folder of this process under the system's temporary folder the
// current folder, once.
inline bool enter_scratch_dir(const char* what) {
  const std::filesystem::path d =
      std::filesystem::temp_directory_path() / (std::string("korva_fuzz_") + what + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  std::filesystem::current_path(d);
  return true;
}

// Dimension values above a small bound are passed over: they size the solver
// arrays, and a valid file may ask for more memory than the fuzzing machine
// has (the run then ends by design, or the arrays are had and take the
// machine's memory). Every number on a line with "=" before the PARAMETERS:
// text may be a dimension.
inline bool dimensions_are_small(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = text.find("PARAMETERS");
  for (std::size_t p = text.find('='); p != std::string::npos && p < end; p = text.find('=', p + 1)) {
    for (std::size_t q = p + 1; q < text.size() && text[q] != '\n';) {
      if (text[q] < '0' || text[q] > '9') {
        ++q;
        continue;
      }
      long long v = 0;
      while (q < text.size() && text[q] >= '0' && text[q] <= '9' && v < 1000000) v = v * 10 + (text[q++] - '0');
      if (v > 200) return false;
    }
  }
  return true;
}

// Closes the data units and releases every solver array, so that the next
// input is read as by a fresh process.
inline void reset_state() { testing::reset_reading_state(); }

}  // namespace korva::fuzz
