// The fuzz targets of the controllers' configuration readers: each input is
// written as a configuration file in a scratch folder of the target's own,
// entered at the first input, where the reader looks for it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace korva::test {

inline void write_config_input(const char* target, const char* file, const std::uint8_t* data, std::size_t size) {
  static const bool in_scratch = [target] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("korva_" + std::string(target) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return true;
  }();
  (void)in_scratch;
  if (FILE* f = std::fopen(file, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace korva::test
