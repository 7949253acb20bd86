// Binding of the record-file library named by "-outwriter": loaded at run
// time once, its two open entry points looked up by name.
#pragma once

#include <cstdint>
#include <string>

#include "link/record_file_abi.h"
#include "platform/dynlib.hpp"

namespace korva {

struct RecordLibrary {
  platform::dynlib_t module = nullptr;
  rf_open_a_fn OpenA = nullptr;
  rf_open_w_fn OpenW = nullptr;
  // What the last load failed on (empty after a success).
  std::string Failure;
};

inline RecordLibrary g_recordlib;

// Loads the library (later calls return true at once) and finds both open
// entry points; true only when both are found. On false nothing stays loaded
// and Failure tells why.
bool recordlib_load(const std::string& path);
// Opens a record file through "OpenRecordFileHandleA"; 0 on success, 65535
// when the library is not loaded.
std::int32_t recordlib_open(const std::string& path, std::int32_t mode, const std::int32_t* options, void** out_file);
// Unloads the library (the program's end; tests).
void recordlib_unload();

}  // namespace korva
