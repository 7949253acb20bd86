/*
 * Keeps one record-file library loaded in g_recordlib, which recordlib_load fills, recordlib_open
 * calls through and recordlib_unload resets.
 */
#include "link/record_lib.hpp"

namespace korva {

bool recordlib_load(const std::string& path) {
  RecordLibrary& L = g_recordlib;
  if (L.module != nullptr) return true;
  L.Failure.clear();
  platform::dynlib_t lib = platform::dynlib_open(path);
  if (lib == nullptr) {
    L.Failure = "cannot be loaded: " + platform::dynlib_error();
    return false;
  }
  void* a = platform::dynlib_symbol(lib, RF_OPEN_A_NAME);
  void* w = platform::dynlib_symbol(lib, RF_OPEN_W_NAME);
  if (a == nullptr || w == nullptr) {
    // When both names are missing, the message gives the first one only.
    L.Failure = std::string("has no entry point \"") + (a == nullptr ? RF_OPEN_A_NAME : RF_OPEN_W_NAME) + "\"";
    platform::dynlib_close(lib);
    return false;
  }
  // The table is filled only after both lookups succeed, so a failed load leaves it empty and a
  // later call tries again.
  L.module = lib;
  L.OpenA = reinterpret_cast<rf_open_a_fn>(a);
  L.OpenW = reinterpret_cast<rf_open_w_fn>(w);
  return true;
}

std::int32_t recordlib_open(const std::string& path, std::int32_t mode, const std::int32_t* options, void** out_file) {
  if (g_recordlib.OpenA == nullptr) return 65535;
  return g_recordlib.OpenA(path.c_str(), mode, options, out_file);
}

void recordlib_unload() {
  if (g_recordlib.module != nullptr) platform::dynlib_close(g_recordlib.module);
  // Also clears the function pointers, so a later open returns 65535 instead of calling into
  // unloaded code.
  g_recordlib = RecordLibrary{};
}

}  // namespace korva
